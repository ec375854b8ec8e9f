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
        phases[ch] = std::clamp (phaseRadians, 0.0, twoPi);
    }
}

void MultiChannelLfo::setFrequency (float newFrequencyHz) noexcept
{
    frequencyHz = newFrequencyHz;
    phaseIncrement = twoPi * static_cast<double> (frequencyHz) / sampleRate;
}

float MultiChannelLfo::tick (int channel) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    double p = phases[ch];

    if (skew != 0.5f)
    {
        const auto s = static_cast<double> (skew);
        p = p < s * twoPi ? p / (2.0 * s)
                          : twoPi - (twoPi - p) / ((1.0 - s) * 2.0);
    }

    constexpr double pi = juce::MathConstants<double>::pi;
    double shape = 0.0;
    if (waveform == Waveform::sine)
        shape = -std::cos (p);
    else
        shape = p < pi ? 2.0 * p / pi - 1.0 : 3.0 - 2.0 * p / pi;

    double next = phases[ch] + phaseIncrement;
    while (next >= twoPi)
        next -= twoPi;
    phases[ch] = next;

    return static_cast<float> (shape) * amplitudes[ch].getNextValue (0);
}

void MultiChannelLfo::tick (int channel, float* values, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        values[i] = tick (channel);
}
