/*
 * Computes low-shelf coefficients and runs samples through them. The setters only store a value
 * and raise a flag, so several changes between two samples cost one redesign, made by the next
 * processSample. Redesigning leaves the channel states alone; prepare clears them.
 */
#include "effects/IirFilter.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

void IirFilter::prepare (double newSampleRate, int channels)
{
    sampleRate = newSampleRate;
    design();
    designPending = false;
    states.assign (static_cast<size_t> (channels), {});
    prepared = true;
}

void IirFilter::reset (float value) noexcept
{
    for (auto& s : states)
        s.fill (value);
}

void IirFilter::setFrequency (float newFrequencyHz) noexcept
{
    frequencyHz = newFrequencyHz;
    designPending = true;
}

void IirFilter::setQ (float newQ) noexcept
{
    q = newQ;
    designPending = true;
}

void IirFilter::setGain (float newGainFactor) noexcept
{
    gainFactor = newGainFactor;
    designPending = true;
}

void IirFilter::design() noexcept
{
    // Second-order low shelf, in single precision throughout.
    constexpr float lowestFrequencyHz = 2.0f;
    // The shelf's gain at the lowest frequencies is A squared, hence the root: a factor of 4 gives
    // A = 2. A negative factor makes sqrt return NaN, which max turns into 0 only because 0 is its
    // first argument.
    const float A = std::max (0.0f, std::sqrt (gainFactor));
    const float aMinus1 = A - 1.0f;
    const float aPlus1 = A + 1.0f;
    // Frequencies below 2 Hz, zero and negative ones included, are designed as 2 Hz, which keeps
    // omega above zero.
    const float omega = 2.0f * juce::MathConstants<float>::pi * std::max (frequencyHz, lowestFrequencyHz)
                        / static_cast<float> (sampleRate);
    const float cosOmega = std::cos (omega);
    // Divides by q, which must not be 0.
    const float beta = std::sin (omega) * std::sqrt (A) / q;
    const float aMinus1TimesCos = aMinus1 * cosOmega;

    const float b0 = A * (aPlus1 - aMinus1TimesCos + beta);
    const float b1 = A * 2.0f * (aMinus1 - aPlus1 * cosOmega);
    const float b2 = A * (aPlus1 - aMinus1TimesCos - beta);
    const float a0 = aPlus1 + aMinus1TimesCos + beta;
    const float a1 = -2.0f * (aMinus1 + aPlus1 * cosOmega);
    const float a2 = aPlus1 + aMinus1TimesCos - beta;

    const float a0Inverse = 1.0f / a0;
    // Dividing by a0 makes the leading denominator coefficient 1, so tick can leave it out. At
    // gain 1 both sets are equal and the signal passes unchanged.
    b = { b0 * a0Inverse, b1 * a0Inverse, b2 * a0Inverse };
    a = { 1.0f, a1 * a0Inverse, a2 * a0Inverse };
}

void IirFilter::takePendingDesign() noexcept
{
    if (designPending)
    {
        designPending = false;
        design(); // the order is fixed, so the states keep their size
    }
}

float IirFilter::processSample (int channel, float x) noexcept
{
    // states is empty before prepare, so indexing it would be out of range.
    if (! prepared)
        return 0.0f;

    takePendingDesign();
    return tick (x, states[static_cast<size_t> (channel)]);
}
