/*
 * Produces a modulation signal sample by sample from a phase running through a table, either a
 * sine or two random levels redrawn every cycle. The tick methods share the phase, the one-pole
 * smoother and the amplitude ramp, so each call moves all three by one sample. prepare and setRate
 * derive the phase increment, and prepare also sets the smoother's pole.
 */
#include "effects/WavetableLfo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
}

// Built on first use and shared by all instances; the constructor calls it so that the sines are
// not computed in a first tick. The extra last entry closes the cycle, letting interpolation read
// idx + 1 without wrapping.
const std::array<float, WavetableLfo::tableSize + 1>& WavetableLfo::sineTable()
{
    static const auto table = []
    {
        std::array<float, tableSize + 1> t {};
        const float twoPiF = std::atan (1.0f) * 4.0f * 2.0f;
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = std::sin (static_cast<float> (i) * (1.0f / static_cast<float> (tableSize)) * twoPiF);
        return t;
    }();
    return table;
}

WavetableLfo::WavetableLfo()
    : generator (juce::Time::currentTimeMillis())
{
    sineTable();
    buildTable();
    setRate (1.0f);
    amplitude.setTargetValue (1.0f);
}

void WavetableLfo::prepare (double newSampleRate) noexcept
{
    rateHz = requestedRateHz;
    sampleRate = newSampleRate;
    increment = static_cast<float> (rateHz / sampleRate * tableSize);
    amplitude.prepare (sampleRate, 0.01);
    smoothingPole = std::exp (-twoPi * (smoothingHz / sampleRate));
}

void WavetableLfo::setRate (float hz) noexcept
{
    if (hz == requestedRateHz)
        return;

    rateHz = std::max (lowestRateHz, hz);
    requestedRateHz = rateHz;
    increment = static_cast<float> (rateHz / sampleRate * tableSize);
}

void WavetableLfo::setAmplitude (float a) noexcept
{
    amplitude.setTargetValue (a);
}

// Each half of the table holds one level, so at 1 Hz the value changes every half second.
void WavetableLfo::buildTable() noexcept
{
    const float first = drawUniform();
    const float second = drawUniform();
    constexpr size_t half = tableSize / 2;
    std::fill (randomTable.begin(), randomTable.begin() + half, first);
    std::fill (randomTable.begin() + half, randomTable.end(), second);
}

void WavetableLfo::setSeed (juce::int64 seed) noexcept
{
    // Redrawn at once, so the levels in use already follow the new seed.
    generator.setSeed (seed);
    buildTable();
}

int WavetableLfo::nextRandomIndex() noexcept
{
    if (phase >= static_cast<float> (tableSize))
    {
        // Subtracting rather than zeroing keeps the overshoot, so the average rate stays exact.
        phase -= static_cast<float> (tableSize);
        if (phase > static_cast<float> (tableSize)) // only at rates above the sample rate
            phase = 0.0f;
        buildTable();
    }
    const int i = static_cast<int> (phase);
    phase += increment;
    return i;
}

float WavetableLfo::tickRandom() noexcept
{
    const int i = nextRandomIndex();
    // Rounds off the steps between levels. With a pole of 0.99, a jump from 0 to 1 gives 0.01,
    // then 0.0199.
    smoothed = smoothingPole * smoothed + (1.0 - smoothingPole) * randomTable[static_cast<size_t> (i)];
    return static_cast<float> (smoothed) * amplitude.getNextValue();
}

float WavetableLfo::tickRandomUnipolar() noexcept
{
    const int i = nextRandomIndex();
    smoothed = smoothingPole * smoothed + (1.0 - smoothingPole) * randomTable[static_cast<size_t> (i)];
    // Shifted before scaling, so a smaller amplitude shrinks the signal towards 0: -0.5 becomes
    // 0.25, and 0.125 at amplitude 0.5.
    return static_cast<float> ((smoothed + 1.0) * 0.5) * amplitude.getNextValue();
}

float WavetableLfo::tickSine() noexcept
{
    const auto& sine = sineTable();
    if (phase >= static_cast<float> (tableSize))
    {
        phase -= static_cast<float> (tableSize);
        if (phase >= static_cast<float> (tableSize)) // rate above the sample rate
            phase = 0.0f;
    }
    const int i = static_cast<int> (phase);
    const float frac = phase - static_cast<float> (i);
    phase += increment;

    const auto idx = static_cast<size_t> (i);
    const float v = (1.0f - frac) * sine[idx] + frac * sine[idx + 1];
    smoothed = smoothingPole * smoothed + (1.0 - smoothingPole) * v;

    const float a = amplitude.getNextValue();
    // Here amplitude scales around the centre, as sine[0] is 0 and gives a resting value of 0.5. A
    // smoothed peak of 1 at amplitude 0.5 yields 0.25 + 0.5 = 0.75.
    return (sine[0] + 1.0f) * 0.5f * (1.0f - a) + static_cast<float> ((smoothed + 1.0) * 0.5) * a;
}
