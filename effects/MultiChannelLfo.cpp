/*
 * Keeps one phase per channel and turns it into a sine or triangle value, scaled by that channel's
 * amplitude ramp. Both tick versions read the shape first and advance afterwards, so a phase just
 * set is the first one heard. The step per sample depends on frequency and rate, so a change of
 * either recomputes it.
 */
#include "effects/MultiChannelLfo.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
}

MultiChannelLfo::MultiChannelLfo()
{
    createAmplitudeRamps (1);
    phases.assign (1, 0.0);
    setFrequency (frequencyHz);
}

void MultiChannelLfo::createAmplitudeRamps (size_t channels)
{
    amplitudes.assign (channels, SmoothedValueArray {});
    for (auto& ramp : amplitudes)
        ramp.setCurrentAndTargetValue (amplitude);
}

void MultiChannelLfo::prepare (double newSampleRate, int channels)
{
    sampleRate = newSampleRate;
    const auto count = static_cast<size_t> (channels);
    // With a new count the ramps are rebuilt, while surviving channels keep their phases and added
    // ones start at 0.
    if (count != phases.size())
    {
        createAmplitudeRamps (count);
        phases.resize (count, 0.0);
    }
    setFrequency (frequencyHz);
}

void MultiChannelLfo::reset (double phaseRadians)
{
    constexpr double amplitudeRampSeconds = 0.05;
    for (size_t ch = 0; ch < phases.size(); ++ch)
    {
        amplitudes[ch].reset (sampleRate, amplitudeRampSeconds, 1);
        // The clamp lets exactly 2 pi through; both shapes give -1 there, as at 0, and the next
        // advance wraps it.
        phases[ch] = std::clamp (phaseRadians, 0.0, twoPi);
    }
}

void MultiChannelLfo::setFrequency (float newFrequencyHz) noexcept
{
    frequencyHz = newFrequencyHz;
    phaseIncrement = twoPi * static_cast<double> (frequencyHz) / sampleRate;
}

inline double MultiChannelLfo::shapeAt (double p) const noexcept
{
    if (skew != 0.5f)
    {
        const auto s = static_cast<double> (skew);
        // Bends the phase so that the peak, at pi, is reached after the fraction s of the cycle.
        // With s = 0.25, p = pi / 2 maps to pi; the rest of the cycle is stretched over the
        // falling half.
        p = p < s * twoPi ? p / (2.0 * s)
                          : twoPi - (twoPi - p) / ((1.0 - s) * 2.0);
    }

    constexpr double pi = juce::MathConstants<double>::pi;
    if (waveform == Waveform::sine)
        return -std::cos (p);
    // Rises from -1 at 0 through 0 at pi / 2 to 1 at pi, then falls back to -1 at 2 pi.
    return p < pi ? 2.0 * p / pi - 1.0 : 3.0 - 2.0 * p / pi;
}

inline double MultiChannelLfo::advanced (double phase) const noexcept
{
    double next = phase + phaseIncrement;
    // A loop, because a step can exceed a whole turn when the frequency is above the sample rate.
    // Only the upper end is wrapped.
    while (next >= twoPi)
        next -= twoPi;
    return next;
}

float MultiChannelLfo::tick (int channel) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    const double shape = shapeAt (phases[ch]);
    phases[ch] = advanced (phases[ch]);
    return static_cast<float> (shape) * amplitudes[ch].getNextValue (0);
}

void MultiChannelLfo::tick (int channel, float* values, int numSamples) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    double phase = phases[ch];
    auto& ramp = amplitudes[ch];
    for (int i = 0; i < numSamples; ++i)
    {
        const double shape = shapeAt (phase);
        phase = advanced (phase);
        values[i] = static_cast<float> (shape) * ramp.getNextValue (0);
    }
    // The loop works on a local copy; without this store the next block would start at the old
    // phase.
    phases[ch] = phase;
}
