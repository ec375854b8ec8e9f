#include "effects/PhaserEffect.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

PhaserEffect::PhaserEffect() noexcept
{
    constexpr float initialRateHz = 0.07f;
    lfo.setRate (initialRateHz);
}

void PhaserEffect::prepare (double newSampleRate) noexcept
{
    lfo.prepare (newSampleRate);
    sampleRate = newSampleRate;
    feedback.prepare (sampleRate, 0.01);
    reset();
}

void PhaserEffect::reset() noexcept
{
    feedbackMemory[0] = feedbackMemory[1] = 0.0f;
    for (auto& channel : stages)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
}

void PhaserEffect::setFeedback (float gain) noexcept
{
    feedback.setTargetValue (gain);
}

float PhaserEffect::coefficient (float sweep, double rate) noexcept
{
    constexpr float lowestHz = 80.0f;
    constexpr float sweepSpanHz = 7920.0f; // up to 8 kHz
    constexpr float highestFraction = 0.99f;
    constexpr float spread = 0.666f;

    const float w = std::min (highestFraction, (sweep * sweepSpanHz + lowestHz) / static_cast<float> (rate * 0.5));
    return (1.0f - w) / (1.0f + w) * spread;
}

void PhaserEffect::process (float* left, float* right, int numSamples,
                            LinearSmoother& mix, LinearSmoother& enable) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    if (enable.isSmoothing())
        render<true> (left, right, numSamples, mix, enable);
    else if (enable.getCurrentValue() > 0.0f)
        render<false> (left, right, numSamples, mix, enable);
}

template <bool crossfade>
void PhaserEffect::render (float* left, float* right, int numSamples,
                           LinearSmoother& mix, LinearSmoother& enable) noexcept
{
    // 1.8 rather than 2: each gain is 0.9 just short of the middle and jumps to 1 there.
    constexpr float mixSlope = 1.8f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mix.getNextValue();
        const float dryL = left[i];
        const float dryR = right[i];

        float l = dryL, r = dryR;
        processFrame (l, r);

        const float wetGain = m >= 0.5f ? 1.0f : mixSlope * m;
        const float dryGain = m <= 0.5f ? 1.0f : mixSlope * (1.0f - m);
        l = wetGain * l + dryGain * dryL;
        r = wetGain * r + dryGain * dryR;
        if constexpr (crossfade)
        {
            const float e = enable.getNextValue();
            l = (1.0f - e) * dryL + e * l;
            r = (1.0f - e) * dryR + e * r;
        }
        left[i] = l;
        right[i] = r;
    }
}

void PhaserEffect::processFrame (float& left, float& right) noexcept
{
    const float c = coefficient (lfo.tickSine(), sampleRate);
    const float u = feedback.getNextValue();

    float y[2] = { left + u * feedbackMemory[0], right + u * feedbackMemory[1] };
    for (int ch = 0; ch < 2; ++ch)
    {
        float v = y[ch];
        for (float& s : stages[ch])
        {
            const float out = s - c * v;
            s = c * out + v;
            v = out;
        }
        y[ch] = v;
        feedbackMemory[ch] = std::tanh (v);
    }
    left = y[0];
    right = y[1];
}
