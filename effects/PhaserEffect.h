#pragma once

// PhaserEffect: each channel passes a chain of sixteen first-order all-pass
// stages sharing one coefficient, swept by a sine LFO through a nominal
// 80 Hz .. 8 kHz; the chain's output, saturated with tanh, is fed back into its
// input. Mixed with the dry signal and crossfaded by the enable switch.

#include "effects/WavetableLfo.h"
#include "engine/parameter.h"

class PhaserEffect
{
public:
    static constexpr int stageCount = 16;

    PhaserEffect() noexcept;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    void setFeedback (float gain) noexcept; // -0.99 .. +0.99, 10 ms ramp

    // The sweep's rate is set on this LFO (WavetableLfo::setRate, in Hz).
    WavetableLfo& getLfo() noexcept { return lfo; }

    // Advances mix and enable by one step per sample. Switched off and settled,
    // the block and every internal state, the LFO included, stay as they are.
    void process (float* left, float* right, int numSamples,
                  LinearSmoother& mix, LinearSmoother& enable) noexcept;

    // The all-pass coefficient for a sweep position of 0..1.
    static float coefficient (float sweep, double sampleRate) noexcept;

private:
    void processFrame (float& left, float& right) noexcept;

    float stages[2][stageCount] {};
    LinearSmoother feedback; // gain
    float feedbackMemory[2] {};
    WavetableLfo lfo;
    double sampleRate = 44100.0;
};
