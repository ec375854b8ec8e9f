#pragma once

// VoiceEnvelope: one exponential envelope, stepped once per voice block. The stage
// numbers order the envelope's urgency; voice stealing compares stage + level.
// EnvelopeRates: the per-block coefficients of one envelope, from its four rows.

struct EnvelopeRates
{
    float attack = 1.0f;   // fraction of the distance to 2 per block
    float decay = 1.0f;    // fraction of the distance to sustain per block
    float sustain = 0.0f;  // level 0..1
    float release = 0.0f;  // level multiplier per block

    // Rows 0..10 (ENVA..ENVR or ENV2A..ENV2R), at the oversampled rate.
    void set (float attackRow, float decayRow, float sustainRow, float releaseRow, float oversampledRate) noexcept;

    static float timeSeconds (float row) noexcept;   // halving time of the distance
    static float decayCoefficient (float row, float oversampledRate) noexcept;
    static float attackCoefficient (float row, float oversampledRate) noexcept;
};

struct VoiceEnvelope
{
    enum Stage : int
    {
        idle = 0,
        fastRelease = 1,
        release = 2,
        decaySustain = 3,
        jumpToSustain = 4,
        attack = 5,
        startAttack = 6,
    };

    int stage = idle;
    float level = 0.0f;

    // One block; returns the new level.
    float step (const EnvelopeRates& rates) noexcept;
};
