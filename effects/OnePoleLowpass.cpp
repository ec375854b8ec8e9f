/*
 * Turns cutoff and sample rate into the filter's single coefficient, recomputed when either
 * changes, and steps one state per channel. Before prepare there is state for channel 0 only.
 */
#include "effects/OnePoleLowpass.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

OnePoleLowpass::OnePoleLowpass() noexcept
{
    updateCoefficient();
}

void OnePoleLowpass::prepare (double newSampleRate)
{
    constexpr size_t channelCount = 2;
    sampleRate = newSampleRate;
    state.assign (channelCount, 0.0f);
    updateCoefficient();
}

void OnePoleLowpass::reset() noexcept
{
    std::fill (state.begin(), state.end(), 0.0f);
}

void OnePoleLowpass::setCutoff (float newCutoffHz) noexcept
{
    cutoffHz = newCutoffHz;
    updateCoefficient();
}

void OnePoleLowpass::updateCoefficient() noexcept
{
    // tan corrects the frequency warping of the trapezoidal rule. A cutoff at a quarter of the
    // rate gives g = 1 and a coefficient of 0.5.
    const double g = std::tan (juce::MathConstants<double>::pi * static_cast<double> (cutoffHz) / sampleRate);
    coefficientG = static_cast<float> (g / (1.0 + g));
}

float OnePoleLowpass::processSample (int channel, float x) noexcept
{
    return tick (x, state[static_cast<size_t> (channel)]);
}
