/*
 * Checks the small parts effects are built from, one at a time: filters, a multi-channel smoother
 * and a low-frequency oscillator. Coefficients and curves are compared with values worked out by
 * hand or with the framework's own filter design. The parts keep separate state per channel, and
 * the tests use this by driving one channel while another stays fresh. The gain helper sees a
 * filter only as a function from sample to sample, so the caller must set and prepare it
 * beforehand.
 */
#include "effects/IirFilter.h"
#include "effects/MultiChannelLfo.h"
#include "effects/OnePoleLowpass.h"
#include "effects/SmoothedValueArray.h"
#include "effects/SvfSection.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Peak level of a unit sine at the frequency after the filter has settled.
float sineGain (const std::function<float (float)>& filter, double frequencyHz, double sampleRate)
{
    const int settle = static_cast<int> (sampleRate); // one second
    // A tenth of a second holds three full cycles of 30 Hz, the lowest frequency measured here, so
    // a peak is sure to fall inside.
    const int measure = static_cast<int> (sampleRate / 10.0);
    float peak = 0.0f;
    for (int n = 0; n < settle + measure; ++n)
    {
        const float y = filter (static_cast<float> (std::sin (2.0 * pi * frequencyHz * n / sampleRate)));
        if (n >= settle)
            peak = std::max (peak, std::abs (y));
    }
    return peak;
}
} // namespace

TEST (OnePoleLowpass, CoefficientAtThousandHertz)
{
    OnePoleLowpass f;
    // With g = tan (pi * 1000 / 44100) = 0.0713587 the coefficient is g / (1 + g) = 0.0666058.
    // Preparing at 44.1 kHz must not change it, so construction already assumes that rate.
    EXPECT_NEAR (f.getCoefficient(), 0.0666058f, 1e-7f);
    f.prepare (44100.0);
    EXPECT_NEAR (f.getCoefficient(), 0.0666058f, 1e-7f);
}

TEST (OnePoleLowpass, ModesSettleOnConstantsAndMeetAtTheCutoff)
{
    struct Case { OnePoleLowpass::Mode mode; float settledOnOne; };
    for (const auto c : { Case { OnePoleLowpass::Mode::lowPass, 1.0f }, Case { OnePoleLowpass::Mode::highPass, 0.0f } })
    {
        const auto name = c.mode == OnePoleLowpass::Mode::lowPass ? "low-pass" : "high-pass";
        OnePoleLowpass f;
        f.prepare (48000.0);
        f.setCutoff (2000.0f);
        f.setMode (c.mode);

        // A constant passes the low-pass in full and is removed by the high-pass, so one second of
        // ones settles on 1 or 0.
        float y = 0.0f;
        for (int n = 0; n < 48000; ++n)
            y = f.processSample (1, 1.0f);
        EXPECT_NEAR (y, c.settledOnOne, 1e-5f) << name;

        // Prewarped: exactly -3 dB at the cutoff, either way.
        f.prepare (48000.0);
        // At 48 kHz a 2000 Hz sine has 24 samples per cycle. The filter shifts it by 45 degrees at
        // the cutoff, exactly 3 samples, so a sample falls on the true peak and the narrow
        // tolerance can hold.
        EXPECT_NEAR (sineGain ([&f] (float x) { return f.processSample (0, x); }, 2000.0, 48000.0), 0.70710677f, 2e-3f) << name;
    }
}

TEST (SvfSection, ConstructionCoefficients)
{
    SvfSection s;
    // K is 1 / Q, here sqrt (2) for a Q of 0.7071, and G is tan (pi * 1000 / 44100). A1 then comes
    // to about 0.904.
    EXPECT_FLOAT_EQ (s.getK(), 1.4142135f);
    EXPECT_NEAR (s.getG(), 0.0713587f, 1e-7f);
    EXPECT_FLOAT_EQ (s.getA1(), 1.0f / (1.0f + s.getG() * (s.getG() + s.getK())));
}

TEST (SvfSection, LowPassGainIsOneBelowAndQAtTheCutoff)
{
    for (const float q : { 0.50979558f, 0.70710677f, 2.5629154f })
    {
        SvfSection s;
        s.setQ (q);
        s.setCutoff (3000.0f);
        s.prepare (48000.0, 2);
        // The gain of this low-pass at its cutoff equals Q, so the tolerance is relative to Q. The
        // 90 degree shift is 4 of the 16 samples per cycle, which again puts a sample on the peak.
        EXPECT_NEAR (sineGain ([&s] (float x) { return s.processSample (1, x); }, 3000.0, 48000.0), q, 0.01f * q) << "Q " << q;
        EXPECT_NEAR (sineGain ([&s] (float x) { return s.processSample (0, x); }, 30.0, 48000.0), 1.0f, 1e-3f) << "Q " << q;
    }
}

TEST (IirFilter, SilentUntilPreparedAndTransparentAtUnityGain)
{
    IirFilter f;
    f.setFrequency (300.0f);
    // Exact zero: setting a frequency does not make the filter run before prepare.
    for (const float x : { 1.0f, -0.5f, 0.25f })
        EXPECT_EQ (f.processSample (0, x), 0.0f);

    // A shelf gain of 1 makes numerator and denominator equal, so input and output differ by
    // rounding alone.
    f.setGain (1.0f);
    f.prepare (44100.0, 2);
    for (const float x : { 1.0f, -0.5f, 0.25f, 0.0f, 0.75f })
        EXPECT_NEAR (f.processSample (1, x), x, 1e-6f);
}

TEST (IirFilter, LowShelfMatchesTheFrameworkDesign)
{
    // The gain is a linear factor, not decibels: 0.50118723 is -6 dB.
    struct Case { double sampleRate; float frequencyHz; float q; float gain; };
    const Case cases[] = {
        { 44100.0, 3.0f, 0.1f, 0.50118723f },
        { 48000.0, 3.2653062f, 0.1f, 0.50118723f },
        { 96000.0, 1000.0f, 0.70710677f, 4.0f },
        { 22050.0, 250.0f, 2.0f, 0.1f },
        { 44100.0, 0.5f, 0.5f, 0.25f }, // below the 2 Hz floor
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.sampleRate) + " Hz, " + juce::String (c.frequencyHz) + " Hz shelf, gain " + juce::String (c.gain);
        auto reference = juce::dsp::IIR::Coefficients<float>::makeLowShelf (c.sampleRate, c.frequencyHz, c.q, c.gain);
        const float* r = reference->getRawCoefficients(); // b0 b1 b2 a1 a2, over a0

        // Designed late, through the pending redesign at the next sample.
        IirFilter f;
        f.prepare (c.sampleRate, 2);
        f.setFrequency (c.frequencyHz);
        f.setQ (c.q);
        f.setGain (c.gain);
        // The setters only mark the design as outdated, so one sample has to run before the
        // coefficients can be read. It goes to channel 0, which leaves channel 1 in its starting
        // state for the comparison with a new reference filter.
        f.processSample (0, 0.0f);

        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (f.getNumerator()[i], r[i], 1e-6f) << name << ", b" << i;
        // The framework leaves out a0 after dividing by it, so its a1 is at index 3, while this
        // filter's denominator keeps a place for a0 at index 0.
        EXPECT_NEAR (f.getDenominator()[1], r[3], 1e-6f) << name << ", a1";
        EXPECT_NEAR (f.getDenominator()[2], r[4], 1e-6f) << name << ", a2";

        juce::dsp::IIR::Filter<float> filter (reference);
        juce::Random random (7);
        for (int n = 0; n < 2000; ++n)
        {
            const float x = random.nextFloat() * 2.0f - 1.0f;
            const float expected = filter.processSample (x);
            // The tolerance grows with the output, since a shelf gain of 4 also enlarges the
            // rounding differences.
            ASSERT_NEAR (f.processSample (1, x), expected, 1e-4f + 1e-4f * std::abs (expected)) << name << ", sample " << n;
        }
    }
}

TEST (IirFilter, ResetSetsEveryState)
{
    IirFilter f;
    f.setGain (0.5f);
    f.prepare (48000.0, 2);
    for (int n = 0; n < 100; ++n)
        f.processSample (0, 1.0f);

    // The filter still holds state from 100 samples of 1.0. Silence in must now give exact silence
    // out; any remainder would ring on.
    f.reset (0.0f);
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ (f.processSample (0, 0.0f), 0.0f);
}

TEST (SmoothedValueArray, RampsLinearlyOverTheResetLength)
{
    SmoothedValueArray s;
    s.reset (44100.0, 0.05, 2);
    // 44100 * 0.05 = 2205.
    EXPECT_EQ (s.getRampLengthSamples(), 2205);

    s.setTargetValue (1.0f);
    for (int n = 1; n <= 2205; ++n)
    {
        // The first call already returns one step, 1 / 2205, not the start value. Each channel is
        // stepped by its own call, so both must show the same value at the same n.
        const float expected = static_cast<float> (n) / 2205.0f;
        ASSERT_NEAR (s.getNextValue (0), expected, 1e-4f) << "step " << n;
        ASSERT_NEAR (s.getNextValue (1), expected, 1e-4f) << "step " << n;
    }
    // Exactly 1: the ramp must land on the target itself, not on the rounded sum of 2205 steps.
    EXPECT_EQ (s.getCurrentValue (0), 1.0f);
    EXPECT_EQ (s.getNextValue (0), 1.0f);
}

TEST (SmoothedValueArray, NewChannelsAimAtTheFirstTargetAndZeroLengthJumps)
{
    SmoothedValueArray s;
    s.reset (1000.0, 0.0, 1);
    s.setTargetValue (0.75f); // no ramp: jumps
    EXPECT_EQ (s.getNextValue (0), 0.75f);

    // Growing from one channel to three: the added channels take the first one's target as target
    // and current value, so they do not ramp up from zero.
    s.reset (1000.0, 0.01, 3);
    for (int ch = 0; ch < 3; ++ch)
    {
        EXPECT_EQ (s.getTargetValue (ch), 0.75f) << "channel " << ch;
        EXPECT_EQ (s.getCurrentValue (ch), 0.75f) << "channel " << ch;
    }
}

TEST (MultiChannelLfo, ShapesAtKeyPhases)
{
    using W = MultiChannelLfo::Waveform;
    struct Case { W waveform; double phase; float expected; };
    // Both shapes start at their lowest point and peak at pi. The sine is -cos (phase), so pi / 2
    // gives 0.
    const Case cases[] = {
        { W::triangle, 0.0, -1.0f }, { W::triangle, pi / 2.0, 0.0f }, { W::triangle, pi, 1.0f }, { W::triangle, 1.5 * pi, 0.0f },
        { W::sine, 0.0, -1.0f },     { W::sine, pi / 2.0, 0.0f },     { W::sine, pi, 1.0f },
    };

    for (const auto& c : cases)
    {
        MultiChannelLfo lfo;
        lfo.prepare (48000.0, 2);
        lfo.reset (0.0);
        lfo.setWaveform (c.waveform);
        lfo.setPhase (1, c.phase);
        EXPECT_NEAR (lfo.tick (1), c.expected, 1e-6f)
            << (c.waveform == W::sine ? "sine" : "triangle") << " at phase " << c.phase;
    }
}

TEST (MultiChannelLfo, ChannelsAdvanceOnTheirOwnAndWrap)
{
    MultiChannelLfo lfo;
    lfo.prepare (1000.0, 2);
    lfo.reset (0.0);
    lfo.setFrequency (10.0f); // 100 samples per cycle
    lfo.setPhase (1, pi);

    // 250 ticks are 2.5 cycles, which wrap to half a cycle or pi. Channel 1 is not ticked and must
    // keep the phase it was given.
    for (int n = 0; n < 250; ++n)
        lfo.tick (0);
    EXPECT_NEAR (lfo.getPhase (0), pi, 1e-9);
    EXPECT_NEAR (lfo.getPhase (1), pi, 1e-12);

    // From half a cycle, 60 ticks lead to 1.1 cycles, which wrap to 0.1 cycle or 0.2 * pi.
    for (int n = 0; n < 60; ++n)
        lfo.tick (1);
    EXPECT_NEAR (lfo.getPhase (1), 0.2 * pi, 1e-9);

    // 7.0 lies above 2 * pi = 6.283 and is held there; wrapping would have given about 0.717.
    lfo.reset (7.0); // clamped to a cycle
    EXPECT_NEAR (lfo.getPhase (0), 2.0 * pi, 1e-12);
}
