#pragma once

// VeskOsc: the voice's band-limited oscillator. A sawtooth, a variable-width pulse,
// or both, plus a square sub-oscillator one, two or three octaves down. Every
// discontinuity adds a band-limited step residual (a BlepTable row) into a
// 256-sample ring, and the naive waveform is written 8 samples ahead of the output,
// so the output lags the naive waveform by 8 samples. Free-running: nothing resets
// the phase at a note start.

#include "engine/blocksize.h"

#include <cstdint>

// Residuals (band-limited unit step minus naive unit step) for a discontinuity
// r/256 of a sample before the current sample; tap k lands k samples after the
// current ring position. Built once per process, const afterwards.
struct BlepTable
{
    static constexpr int numRows = 256;
    static constexpr int numTaps = 16;

    float rows[numRows][numTaps];

    static const BlepTable& get();

    // Row index for a sub-sample offset given in row units (offset x 256 / increment),
    // clamped to 0..255 whatever the input (a moved pulse edge or rounding can leave
    // the table otherwise).
    static int rowFor (float offsetInRows) noexcept;
};

class VeskOsc
{
public:
    // Variant of VeskOsc::renderBlock: DCOPULSE x 2 + DCOSAW.
    enum Variant : int { subOnly = 0, saw = 1, pulse = 2, sawAndPulse = 3 };

    // Random warm-up (0..7 blocks) gives each voice its own starting phase.
    VeskOsc();

    void setSampleRate (float oversampledRate) noexcept;
    void setPitch (float noteNumber) noexcept;        // recomputes only when it changes
    void setPulseWidth (float width) noexcept;        // clamped to 0.01..0.99
    void setSub (float level, int octaveIndex) noexcept; // index: SUBDIV's byte

    // Writes subBlockSize samples.
    void renderBlock (float* destination, int variant) noexcept;

    // Gain that offsets the level the sub-oscillator adds (DCOSUBVOL 0..10).
    static float subCompensationGain (float subVolume) noexcept;

    float getIncrement() const noexcept { return increment; }
    float getPhase() const noexcept { return phase; }
    float getPulseWidth() const noexcept { return pulseWidth; }

private:
    static constexpr int ringSize = 256;
    static constexpr uint8_t naiveLeadSamples = 8;

    template <int variant>
    void render (float* destination) noexcept;

    void addResidual (uint8_t ringPos, int row, float scale) noexcept;
    void subStep (uint8_t ringPos, int row) noexcept;
    void computeIncrement (float noteNumber) noexcept;

    const BlepTable* blep;        // built with the first oscillator, never on the audio thread
    float ring[ringSize] {};
    uint8_t position = 0;

    float pulseWidth = 0.5f;
    float pulseState = -0.5f;
    float phase = 0.0f;           // 0..1 per cycle
    float increment = 0.0f;       // phase step per sample
    float rowsPerPhase = 0.0f;    // 256 / increment

    float subLevel = 0.0f;
    float subValue = 0.0f;
    int32_t subCounter = 0;
    int32_t subDivider = 4;
    bool armed = true;            // the half-cycle point lies ahead in this cycle

    float sampleRate = 44100.0f;
    float pitchScale = 0.0f;      // 1 / (rate x 0.1223122): note 0's increment
    float lastPitch = 1000.0f;
};
