/*
 * Sweeps a chain of all-pass stages with one LFO and feeds its output back into its input. The LFO
 * and the feedback ramp advance once per frame, so both channels share the same coefficient and
 * gain but keep their own stage states and feedback memory. reset clears those signal states and
 * leaves the LFO alone.
 */
#include "effects/PhaserEffect.h"

#include "effects/EffectBlock.h"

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

    // w is the sweep frequency as a fraction of half the rate. At 44.1 kHz a sweep of 0.5 gives
    // 4040 Hz, w = 0.183 and a coefficient of about 0.46. The limit of 0.99 keeps the coefficient
    // positive at low rates.
    const float w = std::min (highestFraction, (sweep * sweepSpanHz + lowestHz) / static_cast<float> (rate * 0.5));
    return (1.0f - w) / (1.0f + w) * spread;
}

void PhaserEffect::process (float* left, float* right, int numSamples,
                            LinearSmoother& mix, LinearSmoother& enable) noexcept
{
    effect_block::process<effect_block::SplitMix> (left, right, numSamples, mix, enable,
                                                   [this] (float& l, float& r) { processFrame (l, r); });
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
            // One state per stage is enough for an all-pass: the output is formed from the old
            // state, then the state is rebuilt from that output and the input. v must still hold
            // the input when s is updated.
            const float out = s - c * v;
            s = c * out + v;
            v = out;
        }
        y[ch] = v;
        // tanh bounds only the fed-back copy, so feedback adds less than the gain's magnitude to
        // the next input; the output itself is not saturated.
        feedbackMemory[ch] = std::tanh (v);
    }
    left = y[0];
    right = y[1];
}
