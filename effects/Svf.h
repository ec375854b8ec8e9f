#pragma once

// Svf: the effects' two-pole state-variable filter in zero-delay-feedback (TPT)
// form, with stereo state, a low-pass or high-pass output and a cutoff that
// glides linearly to each new value over 10 ms. Coefficients are recomputed on
// every frame of a glide; an idle filter only filters.

#include "engine/parameter.h"

class Svf
{
public:
    static constexpr int lowPass = 0;
    static constexpr int highPass = 2;

    Svf() noexcept;

    // Returns at once when the rate is unchanged, so a running glide survives.
    void prepare (double newSampleRate) noexcept;
    // Clears the state and ends any glide at its target.
    void reset (bool recompute) noexcept;

    // Limited to 1 Hz .. maxCutoff; glides from the current cutoff.
    void setCutoff (float hz) noexcept;

    // Channel 0 advances the glide by one frame: a stereo caller processes
    // channel 0 before channel 1 of each frame, a mono caller channel 0 only.
    float processSample (int channel, float x) noexcept;
    void processBlock (float* left, float* right, int numSamples) noexcept;

    void updateCoefficients() noexcept;

    float getCutoff() const noexcept { return cutoff; }
    float getTargetCutoff() const noexcept { return cutoffRamp.getTargetValue(); }
    float getMaxCutoff() const noexcept { return maxCutoff; }

    int mode = lowPass; // set by the owner right after construction

private:
    static constexpr float highestCutoffHz = 22000.0f;
    static constexpr float lowestCutoffHz = 1.0f;
    static constexpr float rampSeconds = 0.01f; // single precision: floor(0.01f * 44100) = 440 frames

    void advanceGlide() noexcept;

    float cutoff = 1000.0f;  // Hz, in use
    float resonance = 0.5f;  // 0..1
    float q = 1.0f;
    double sampleRate = 44100.0;
    float g = 1.0f;          // integrator gain tan(pi * cutoff / sampleRate)
    float damping = 0.5f;    // 1 / (2q)
    float state[4] {};       // first integrator ch 0, 1; second integrator ch 0, 1
    LinearSmoother cutoffRamp; // Hz
    float maxCutoff = highestCutoffHz;
};
