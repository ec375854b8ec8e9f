#pragma once

// The spring reverb's pre-delay: a stereo line of 2^17 samples written backwards
// and read with linear interpolation at a delay that glides over 0.1 s to each new
// value. A delay of 0 returns the sample just written, so the line adds no latency.

#include "engine/parameter.h"

#include <juce_audio_basics/juce_audio_basics.h>

class PreDelayLine
{
public:
    PreDelayLine();

    // Keeps the line's contents; the delay jumps to its target.
    void prepare (double newSampleRate) noexcept;

    // New target delay in samples; glides there over the ramp.
    void setDelay (float samples) noexcept { delaySamples.setTargetValue (samples); }

    void process (float* left, float* right, int numSamples) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getRampSteps() const noexcept { return delaySamples.getStepsToTarget(); }

    static constexpr int lineLength = 1 << 17;

private:
    static constexpr int indexMask = lineLength - 1;
    static constexpr float rampSeconds = 0.1f;  // widened from float: 4410 steps at 44.1 kHz

    juce::AudioBuffer<float> line { 2, lineLength };
    int writeIndex = indexMask;  // always within the line, moving down one per frame
    double sampleRate = 44100.0;
    LinearSmoother delaySamples;
};
