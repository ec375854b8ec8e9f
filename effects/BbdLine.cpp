#include "effects/BbdLine.h"

#include <algorithm>
#include <cmath>

namespace
{
// A very broad (Q 0.1) low shelf of -6 dB; its corner is a fixed fraction of the rate.
constexpr float shelfFrequencyAt44100Hz = 3.0f;
constexpr float shelfQ = 0.1f;

float shelfGain() noexcept { return std::pow (10.0f, -0.3f); } // -6 dB

// Four sections of Q = 1 / (2 cos ((2i + 1) pi / 16)) make an eighth-order Butterworth.
float butterworthQ (int section) noexcept
{
    constexpr int order = 8;
    return static_cast<float> (1.0 / (2.0 * std::cos ((2.0 * section + 1.0) * juce::MathConstants<double>::pi / (2.0 * order))));
}

constexpr int shortestHoldSamples = 1;
constexpr int longestHoldSamples = 100;
constexpr float preGain = juce::MathConstants<float>::halfPi;
constexpr float postGain = 2.0f / juce::MathConstants<float>::pi;
} // namespace

BbdLine::BbdLine()
{
    designFilters();
}

void BbdLine::designFilters() noexcept
{
    shelf.setFrequency (shelfFrequencyAt44100Hz);
    shelf.setQ (shelfQ);
    shelf.setGain (shelfGain());

    for (int i = 0; i < numSections; ++i)
        sections[static_cast<size_t> (i)].setQ (butterworthQ (i));
    prewarpedCutoffHz = -1.0f;

    hold = SampleHold {};
}

void BbdLine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    delay.prepare ({ sampleRate, static_cast<juce::uint32> (std::max (1, maximumBlockSize)), numChannels });

    shelf.setFrequency (static_cast<float> (sampleRate) * shelfFrequencyAt44100Hz / 44100.0f);
    shelf.prepare (sampleRate, numChannels);

    for (auto& s : sections)
        s.prepare (sampleRate, numChannels);
    prewarpedCutoffHz = -1.0f;

    prepared = true;
    reset();
}

void BbdLine::reset()
{
    if (! prepared)
        return;

    delay.reset();
    shelf.reset (0.0f);
    delaySeconds.fill (static_cast<double> (stages) / (2.0 * clockHz));
    for (auto& s : sections)
        s.reset();
    // A value held from before would sound on into the silence after.
    hold.counter.fill (0);
    hold.held.fill (0.0f);
}

void BbdLine::updateClock (int channel) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    const double seconds = static_cast<double> (stages) / (clockHz * 2.0);
    delaySeconds[ch] = seconds;
    // Reading before writing, a delay of one sample is the shortest there is.
    delay.setDelay (std::min (std::max (1.0f, static_cast<float> (seconds * sampleRate)),
                              static_cast<float> (delay.getMaximumDelayInSamples())));

    // The chip's reconstruction filter follows its clock, between 20 Hz and
    // just under the host's Nyquist frequency.
    constexpr float lowestCutoffHz = 20.0f;
    const float highestCutoffHz = static_cast<float> (0.49 * sampleRate);
    float cutoffHz = highestCutoffHz;
    if (cutoffFactor > 0.0f)
    {
        const float x = static_cast<float> (clockHz) * 0.5f * cutoffFactor;
        cutoffHz = x < lowestCutoffHz ? lowestCutoffHz : std::min (highestCutoffHz, x);
    }
    // The cutoff rests at its ceiling for much of the sweep: the tangent and the
    // sections' coefficients are taken again only when it moves.
    if (! (cutoffHz == prewarpedCutoffHz && sampleRate == prewarpedRate))
    {
        const float g = SvfSection::prewarp (cutoffHz, sampleRate);
        for (auto& s : sections)
            s.setPrewarpedCutoff (cutoffHz, g);
        prewarpedCutoffHz = cutoffHz;
        prewarpedRate = sampleRate;
    }

    hold.periodSamples = holdPeriodFor (clockHz);
}

int BbdLine::holdPeriodFor (double clock) const noexcept
{
    // The power below is the ratio of rate to clock within a few parts in 10^7; away
    // from a whole ratio its floor is that of the ratio itself, taken without
    // logarithms. At a clock at or above the rate the power is of 0: period 1.
    constexpr double certainMargin = 1.0e-4;
    if (clock >= sampleRate)
        return shortestHoldSamples;
    const double ratio = sampleRate / clock;
    if (ratio > 1.0 && ratio < static_cast<double> (longestHoldSamples) - 1.0)
    {
        const double whole = std::floor (ratio);
        if (ratio - whole > certainMargin * ratio && whole + 1.0 - ratio > certainMargin * ratio)
            return static_cast<int> (whole);
    }

    // One held value per clock period, as the chip's buckets step the signal:
    // samples per clock, 1 to 100, through its logarithm. The single-precision
    // power may land just under a whole ratio, and the floor keeps that.
    double position = 0.0;
    if (clock < sampleRate)
        position = std::clamp ((std::log10 (sampleRate / clock) - std::log10 (static_cast<double> (shortestHoldSamples)))
                                   / (std::log10 (static_cast<double> (longestHoldSamples)) - std::log10 (static_cast<double> (shortestHoldSamples))),
                               0.0, 1.0);
    const float logShortest = std::log10 (static_cast<float> (shortestHoldSamples));
    const float logLongest = std::log10 (static_cast<float> (longestHoldSamples));
    const float periodSamples = std::pow (10.0f, static_cast<float> (logShortest + (logLongest - logShortest) * position));
    return static_cast<int> (std::floor (periodSamples));
}

float BbdLine::read (int channel) noexcept
{
    const auto ch = static_cast<size_t> (channel);
    float y = delay.popSample (channel);

    y = sections[0].processSample (channel, y);

    // At or past the period, not only at it: the period shrinks while the clock
    // speeds up, and a counter left above it must still renew the held value.
    if (++hold.counter[ch] >= hold.periodSamples)
    {
        hold.counter[ch] = 0;
        hold.held[ch] = y;
    }
    y = hold.held[ch];

    for (size_t i = 1; i < sections.size(); ++i)
        y = sections[i].processSample (channel, y);
    y = shelf.processSample (channel, y);

    return std::atan (y * preGain) * postGain;
}

void BbdLine::write (int channel, float x) noexcept
{
    delay.pushSample (channel, x);
}
