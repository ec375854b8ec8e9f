#pragma once

// The spring reverb of the post chain: a copy of the stereo block runs through
// the pre-delay, the convolution with the built-in spring response and the tone
// filters (a low-pass, then a high-pass), and is mixed back in by the mix
// parameter (wet share = mix squared) and faded in and out by the enable
// parameter. Switched off and settled, a block costs nothing and no state moves.

#include "effects/ConvolverEngine.h"
#include "effects/PreDelayLine.h"
#include "effects/Svf.h"
#include "engine/parameter.h"

#include <juce_audio_basics/juce_audio_basics.h>

class SpringReverb
{
public:
    // Already loads the response for 44.1 kHz and blocks of 512; the convolution
    // threads start with the first prepare.
    SpringReverb();

    // While no audio runs. Reloads the response only when the rate or the block
    // size changed; numSamples passed to process must not exceed blockSize.
    void prepare (double sampleRate, double blockSize);

    // Clears the tone filters.
    void reset() noexcept;

    // In place. mix and enable are the parameters' smoothers, stepped once per frame.
    void process (float* left, float* right, int numSamples, LinearSmoother& mix, LinearSmoother& enable) noexcept;

    // Parameter push, normalised 0 to 1: pre-delay up to 0.5 s; tone darkens
    // below the middle (low-pass down to 1 kHz) and thins above it (high-pass up to 1 kHz).
    void setPreDelay (float normalised) noexcept;
    void setTone (float normalised) noexcept;

    const corvel::ConvolverEngine& getConvolverEngine() const noexcept { return convolverEngine; }
    const PreDelayLine& getPreDelay() const noexcept { return preDelay; }
    const Svf& getToneLowPass() const noexcept { return toneLowPass; }
    const Svf& getToneHighPass() const noexcept { return toneHighPass; }

    static constexpr float outputGain = 0.666f;

private:
    void loadBuiltInImpulse();

    double sampleRate = 44100.0;
    double blockSize = 512.0;  // the largest block process will see
    juce::AudioBuffer<float> wetBuffer;
    corvel::ConvolverEngine convolverEngine;
    PreDelayLine preDelay;
    Svf toneLowPass;
    Svf toneHighPass;
};
