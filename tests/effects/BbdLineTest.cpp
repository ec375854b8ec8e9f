#include "effects/BbdLine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

struct Line
{
    Line (double sampleRate, double clockHz)
    {
        line.setStages (256);
        line.prepare (sampleRate, 512);
        line.setClock (clockHz);
    }

    float step (float x)
    {
        line.updateClock (0);
        const float y = line.read (0);
        line.write (0, x);
        return y;
    }

    BbdLine line;
};
} // namespace

TEST (BbdLine, ClockSetsDelayReconstructionCutoffAndHoldPeriod)
{
    struct Case { double sampleRate; double clockHz; double delayMs; float cutoffHz; int holdPeriod; };
    const Case cases[] = {
        { 44100.0, 77108.4, 1.66, 21609.0f, 1 },   // cutoff capped at 0.49 x the rate
        { 44100.0, 23925.2, 5.35, 16149.5f, 1 },
        { 48000.0, 23925.2, 5.35, 16149.5f, 2 },
        { 96000.0, 23925.2, 5.35, 16149.5f, 4 },   // floor (4.0125)
        { 44100.0, 50000.0, 2.56, 21609.0f, 1 },   // clock above the rate
        { 48000.0, 1000.0, 128.0, 675.0f, 48 },
        { 48000.0, 4000.0, 32.0, 2700.0f, 11 },    // power law lands just under a whole ratio
        { 96000.0, 1000.0, 128.0, 675.0f, 95 },
        { 48000.0, 10.0, 12800.0, 20.0f, 100 },    // cutoff floor and longest hold
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.sampleRate) + " Hz rate, " + juce::String (c.clockHz) + " Hz clock";
        Line l (c.sampleRate, c.clockHz);
        l.line.updateClock (1);
        EXPECT_NEAR (l.line.getDelaySeconds (1) * 1000.0, c.delayMs, 1e-3 * c.delayMs) << name;
        EXPECT_NEAR (l.line.getReconstructionCutoff(), c.cutoffHz, 0.1f) << name;
        EXPECT_EQ (l.line.getHoldPeriod(), c.holdPeriod) << name;
    }
}

TEST (BbdLine, ShelfCornerFollowsTheRate)
{
    BbdLine line;
    line.prepare (48000.0, 256);
    EXPECT_NEAR (line.getShelfFrequency(), 3.2653f, 1e-4f);
}

TEST (BbdLine, ImpulseArrivesAfterTheClockedDelay)
{
    // Clocks chosen for whole-sample delays, so nothing leaks out earlier.
    struct Case { double sampleRate; double clockHz; int delaySamples; int holdPeriod; };
    const Case cases[] = {
        { 48000.0, 61440.0, 100, 1 },
        { 44100.0, 22050.0, 256, 2 },
        { 96000.0, 48000.0, 256, 2 },
        { 48000.0, 12000.0, 512, 4 },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.sampleRate) + " Hz rate, " + juce::String (c.clockHz) + " Hz clock";
        Line l (c.sampleRate, c.clockHz);
        int firstSound = -1;
        int loudest = -1;
        float peak = 0.0f;
        for (int n = 0; n < 2 * c.delaySamples + 200; ++n)
        {
            const float y = l.step (n == 0 ? 1.0f : 0.0f);
            if (y != 0.0f && firstSound < 0)
                firstSound = n;
            if (std::abs (y) > peak)
            {
                peak = std::abs (y);
                loudest = n;
            }
        }
        // The held value renews within one period of the arrival, and the
        // reconstruction filter's own delay is a few samples.
        EXPECT_GE (firstSound, c.delaySamples) << name;
        EXPECT_LT (firstSound, c.delaySamples + c.holdPeriod) << name;
        EXPECT_GE (loudest, c.delaySamples) << name;
        EXPECT_LT (loudest, c.delaySamples + c.holdPeriod + 8) << name;
    }
}

TEST (BbdLine, SaturatesToUnityAndPassesSmallSignals)
{
    struct Case { float amplitude; float minPeak; float maxPeak; };
    const Case cases[] = {
        { 0.01f, 0.0095f, 0.0105f }, // close to unity gain
        { 20.0f, 0.9f, 1.0f },       // never past +-1
    };

    for (const auto& c : cases)
    {
        Line l (48000.0, 61440.0);
        float peak = 0.0f;
        for (int n = 0; n < 48000; ++n)
        {
            const float y = l.step (c.amplitude * static_cast<float> (std::sin (2.0 * pi * 1000.0 * n / 48000.0)));
            if (n > 24000)
                peak = std::max (peak, std::abs (y));
        }
        EXPECT_GE (peak, c.minPeak) << "amplitude " << c.amplitude;
        EXPECT_LE (peak, c.maxPeak) << "amplitude " << c.amplitude;
    }
}

TEST (BbdLine, HoldKeepsRenewingWhenThePeriodShrinksUnderItsCounter)
{
    // Period 2, then 1 from the next sample on: the counter already stands at
    // the new period and must not run away from it.
    Line l (48000.0, 23000.0);
    for (int n = 0; n < 1001; ++n)
        l.step (0.5f * static_cast<float> (std::sin (2.0 * pi * 440.0 * n / 48000.0)));
    ASSERT_EQ (l.line.getHoldPeriod(), 2);

    l.line.setClock (25000.0);
    float lowest = 1.0f, highest = -1.0f;
    for (int n = 1001; n < 1001 + 4800; ++n)
    {
        const float y = l.step (0.5f * static_cast<float> (std::sin (2.0 * pi * 440.0 * n / 48000.0)));
        if (n > 2000)
        {
            lowest = std::min (lowest, y);
            highest = std::max (highest, y);
        }
    }
    EXPECT_EQ (l.line.getHoldPeriod(), 1);
    EXPECT_GT (highest - lowest, 0.5f);
}

TEST (BbdLine, ResetSilencesTheHeldValue)
{
    // A long hold period, so a value held before the reset would sound for
    // dozens of samples of silence after it.
    Line l (48000.0, 1000.0); // 6144 samples of delay
    for (int n = 0; n < 8000; ++n)
        l.step (0.5f * static_cast<float> (std::sin (2.0 * pi * 440.0 * n / 48000.0)));
    ASSERT_EQ (l.line.getHoldPeriod(), 48);

    l.line.reset();
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ (l.step (0.0f), 0.0f) << "sample " << n << " after the reset";
}
