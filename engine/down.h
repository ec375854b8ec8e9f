#pragma once

// Downsampler: brings factor x 16 oversampled samples back to 16 host samples with
// a polyphase windowed-sinc low-pass (29 taps per host sample, corner at 0.9 of the
// host Nyquist frequency, 13.5 host samples of delay). Partial sums of the next 28
// outputs carry from one call to the next.
// chooseOversampling: the power-of-two factor (at most 8) that brings the voice rate
// to at least 170 kHz.

#include "engine/blocksize.h"

struct Oversampling
{
    int factor = 1;               // 1, 2, 4 or 8
    float oversampledRate = 0.0f; // host rate x factor
};

Oversampling chooseOversampling (float hostRate) noexcept;

// 32 phases of the kernel, then the same phases delayed by 1, 2 and 3 taps (rows
// 32q + p), so a group of four outputs takes each input with one aligned row.
// Built once per process, const afterwards.
struct DownsamplerKernel
{
    static constexpr int numPhases = 32;
    static constexpr int numTaps = 32;   // taps 29..31 are zero
    static constexpr int numRows = 4 * numPhases;

    float rows[numRows][numTaps];

    static const DownsamplerKernel& get();
};

class Downsampler
{
public:
    static constexpr int pipelineLength = 28;
    static constexpr int maxFactor = 32;

    Downsampler() noexcept;

    // Rounds up to a power of two (1..32) and clears the pipeline.
    void setFactor (int newFactor) noexcept;
    int getFactor() const noexcept { return factor; }

    // factor x subBlockSize inputs, subBlockSize outputs.
    void process (const float* input, float* output) noexcept;
    // Every pending partial sum is 0: silent input gives silent output and leaves it so.
    bool isSettled() const noexcept;

private:
    const DownsamplerKernel& kernel;
    int factor = 2;
    int phaseStride = 16;   // 32 / factor
    float gain = 0.5f;      // 1 / factor
    float pipeline[pipelineLength] {};
};
