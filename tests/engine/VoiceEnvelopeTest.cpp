/*
 * Checks how envelope rows become per-block coefficients and how the envelope's stages follow from
 * them. A coefficient is the share of the remaining distance left after one block, so 0 arrives at
 * once and values near 1 move slowly. The stage tests place an envelope directly in a stage and
 * level, step it a set number of blocks and compare where it ends up.
 */
#include "engine/venv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float rate = 176400.0f;
// The envelope steps once per 16 samples, 11025 times a second at this rate.
constexpr float blocksPerSecond = rate / 16.0f;
} // namespace

TEST (EnvelopeRates, TimesComeFromTheTableAndHalveTheDistance)
{
    struct Case { float row; float seconds; };
    // Rows outside 0..10 take the time of the nearest end.
    const Case cases[] = { { -1.0f, 0.00045f }, { 0.0f, 0.00045f }, { 3.0f, 0.025f }, { 4.5f, 0.1585f },
                           { 10.0f, 4.2f }, { 12.0f, 4.2f } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (EnvelopeRates::timeSeconds (c.row), c.seconds, 1.0e-6f) << c.row;
        // After one time's worth of blocks, the remaining distance has halved.
        const float perBlock = EnvelopeRates::decayCoefficient (c.row, rate);
        // For row 3, 0.025 s is about 275.6 blocks, so the coefficient raised to that power must
        // give one half.
        EXPECT_NEAR (std::pow (perBlock, c.seconds * blocksPerSecond), 0.5f, 1.0e-3f) << c.row;
    }
    EXPECT_EQ (EnvelopeRates::attackCoefficient (0.0f, rate), 0.0f);
    // A short attack is scaled by its row: at 0.5 the coefficient is half the decay's, which makes
    // 0 instant. At row 3 the two are equal.
    EXPECT_FLOAT_EQ (EnvelopeRates::attackCoefficient (0.5f, rate), 0.5f * EnvelopeRates::decayCoefficient (0.5f, rate));
    EXPECT_FLOAT_EQ (EnvelopeRates::attackCoefficient (3.0f, rate), EnvelopeRates::decayCoefficient (3.0f, rate));
}

TEST (VoiceEnvelope, StagesMoveAsNotesStartAndEnd)
{
    struct Case
    {
        const char* name;
        float a, d, s, r;      // rows 0..10
        int startStage;
        float startLevel;
        int blocks;
        int stage;             // after that many blocks
        float level;
        // A tolerance of 0 demands the exact level, so those stages must land on their end value
        // and not merely approach it.
        float tolerance;
    };
    const Case cases[] = {
        { "attack 0 is instant", 0, 0, 10, 0, VoiceEnvelope::startAttack, 0.0f, 1, VoiceEnvelope::decaySustain, 1.0f, 0.0f },
        { "sustain 10 holds full level", 0, 5, 10, 0, VoiceEnvelope::startAttack, 0.0f, 5000, VoiceEnvelope::decaySustain, 1.0f, 0.0f },
        { "decay settles on sustain 5", 0, 2, 5, 0, VoiceEnvelope::startAttack, 0.0f, 5000, VoiceEnvelope::decaySustain, 0.5f, 1.0e-4f },
        { "sustain 0 decays away", 0, 0, 0, 0, VoiceEnvelope::startAttack, 0.0f, 100, VoiceEnvelope::decaySustain, 0.0f, 1.0e-4f },
        { "slow attack still climbing", 8, 0, 10, 0, VoiceEnvelope::startAttack, 0.0f, 1000, VoiceEnvelope::attack, 0.0821f, 0.001f },
        { "attack from the current level", 0, 0, 5, 0, VoiceEnvelope::attack, 0.8f, 1, VoiceEnvelope::decaySustain, 1.0f, 0.0f },
        { "jump to sustain", 0, 9, 3, 0, VoiceEnvelope::jumpToSustain, 1.0f, 1, VoiceEnvelope::decaySustain, 0.3f, 1.0e-6f },
        { "release 0 reaches idle", 0, 0, 10, 0, VoiceEnvelope::release, 1.0f, 100, VoiceEnvelope::idle, 0.0f, 0.0f },
        { "release 10 still sounding", 0, 0, 10, 10, VoiceEnvelope::release, 1.0f, static_cast<int> (4.2f * blocksPerSecond),
          VoiceEnvelope::release, 0.5f, 1.0e-3f },
        { "fast release reaches idle", 0, 0, 10, 10, VoiceEnvelope::fastRelease, 1.0f, 600, VoiceEnvelope::idle, 0.0f, 0.0f },
        { "idle stays put", 0, 0, 10, 0, VoiceEnvelope::idle, 0.25f, 10, VoiceEnvelope::idle, 0.25f, 0.0f },
    };
    for (const auto& c : cases)
    {
        EnvelopeRates rates;
        rates.set (c.a, c.d, c.s, c.r, rate);
        VoiceEnvelope env;
        // Stage and level are written directly, so a case can begin mid-note without playing up to
        // that point.
        env.stage = c.startStage;
        env.level = c.startLevel;
        float last = 0.0f;
        for (int i = 0; i < c.blocks; ++i)
            last = env.step (rates);
        EXPECT_EQ (env.stage, c.stage) << c.name;
        EXPECT_NEAR (env.level, c.level, c.tolerance) << c.name;
        // step returns the level it has just stored, not the one before the update.
        EXPECT_EQ (last, env.level) << c.name;
    }
}
