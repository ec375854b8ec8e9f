/*
 * Checks the filter along two lines: how its cutoff moves and what it does to a signal. The glide
 * tests set a target, end the glide with reset (true) where they need a known start, and then
 * count frames on channel 0, which drives the ramp. The response tests settle the cutoff first and
 * measure the gain with a sine or a constant input. Cutoffs are compared exactly where a glide has
 * to land on its target, gains within a tolerance.
 */
#include "effects/Svf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

// Steady-state gain for a sine whose period is a whole number of samples.
double gainAt (Svf& f, double sampleRate, double hz)
{
    // The probe's true frequency is sampleRate / period, so hz should divide the rate: 44100 / 441
    // gives 100 samples, 96000 / 24000 gives 4.
    const int period = static_cast<int> (std::lround (sampleRate / hz));
    // Samples skipped so that the start-up transient has died away before measuring.
    const int settle = 20000;
    double sumSin = 0.0, sumCos = 0.0;
    for (int n = 0; n < settle + 64 * period; ++n)
    {
        const double phase = 2.0 * pi * n / period;
        const float y = f.processSample (0, static_cast<float> (std::sin (phase)));
        if (n >= settle)
        {
            sumSin += y * std::sin (phase);
            sumCos += y * std::cos (phase);
        }
    }
    // Over whole periods, an output of amplitude A sums to A * N / 2 across the sine and cosine
    // parts, with N = 64 * period. Scaling by 2 / N returns A whatever the phase shift.
    return 2.0 * std::hypot (sumSin, sumCos) / (64.0 * period);
}
} // namespace

TEST (Svf, GlideLandsExactlyOnTargetAfterTheRampLength)
{
    // A fresh filter keeps the ramp's default length until its first reset or new rate.
    struct Case { double rate; bool fresh; int frames; };
    // About 10 ms each. At 44.1 kHz a fresh filter needs 441 frames, while one that has been reset
    // needs 440.
    const Case cases[] = { { 44100.0, false, 440 }, { 48000.0, false, 479 }, { 44100.0, true, 441 } };
    for (const auto& c : cases)
    {
        Svf f;
        f.prepare (c.rate);
        if (! c.fresh)
        {
            f.setCutoff (1000.0f);
            f.reset (true);
            ASSERT_EQ (f.getCutoff(), 1000.0f) << c.rate;
        }

        f.setCutoff (2000.0f);
        for (int n = 1; n < c.frames; ++n)
        {
            f.processSample (0, 0.0f);
            f.processSample (1, 0.0f); // channel 1 does not step the glide
        }
        EXPECT_LT (f.getCutoff(), 2000.0f) << c.rate << " Hz, fresh " << c.fresh << ", one frame early";
        // With even steps the glide moves about 2.3 Hz a frame from 1000 Hz, or 4.5 Hz from near
        // zero in the fresh case. One frame early it is then within 10 Hz of the target.
        EXPECT_GT (f.getCutoff(), 1990.0f) << c.rate << " Hz, fresh " << c.fresh << ", one frame early";
        f.processSample (0, 0.0f);
        EXPECT_EQ (f.getCutoff(), 2000.0f) << c.rate << " Hz, fresh " << c.fresh << ", after " << c.frames << " frames";
        float left[4] {}, right[4] {};
        // Once arrived, processing by block must not push the cutoff past the target either.
        f.processBlock (left, right, 4);
        EXPECT_EQ (f.getCutoff(), 2000.0f) << c.rate << " Hz stays";
    }
}

TEST (Svf, PrepareWithTheSameRateLeavesARunningGlideAlone)
{
    Svf f;
    f.prepare (48000.0);
    f.setCutoff (1000.0f);
    f.reset (true);
    f.setCutoff (3000.0f);
    // Stops after 100 of the 479 frames, so the glide is clearly under way when prepare is called
    // again.
    for (int n = 0; n < 100; ++n)
        f.processSample (0, 0.0f);
    const float midGlide = f.getCutoff();
    f.prepare (48000.0);
    EXPECT_EQ (f.getCutoff(), midGlide);
    f.processSample (0, 0.0f);
    EXPECT_GT (f.getCutoff(), midGlide);
}

TEST (Svf, CutoffLimits)
{
    struct Case { double rate; float requested; float expected; };
    // The lower limit is 1 Hz. The upper one is the smaller of 22000 Hz and 1 Hz below half the
    // rate: 32000 / 2 - 1 = 15999, while 44100 / 2 - 1 = 22049 leaves 22000 in force.
    const Case cases[] = {
        { 44100.0, 0.5f, 1.0f },
        { 44100.0, 30000.0f, 22000.0f },
        { 32000.0, 30000.0f, 15999.0f },
        { 32000.0, 15000.0f, 15000.0f },
    };
    for (const auto& c : cases)
    {
        Svf f;
        f.prepare (c.rate);
        f.setCutoff (c.requested);
        // Ends the glide, as getCutoff returns the current value and not the target.
        f.reset (true);
        EXPECT_EQ (f.getCutoff(), c.expected) << c.rate << " Hz asking " << c.requested;
    }

    Svf at32k;
    at32k.prepare (32000.0);
    EXPECT_EQ (at32k.getMaxCutoff(), 15999.0f);
    Svf at441k;
    at441k.prepare (44100.0);
    EXPECT_EQ (at441k.getMaxCutoff(), 22000.0f);
}

TEST (Svf, BeforeAnyCutoffPrepareAndResetUseTheRampsInitialTarget)
{
    Svf f;
    f.prepare (48000.0);
    // This start value lies below the 1 Hz limit that setCutoff applies, so it has not passed
    // through that limit.
    EXPECT_FLOAT_EQ (f.getCutoff(), 0.01f);
    Svf g;
    g.reset (true);
    EXPECT_FLOAT_EQ (g.getCutoff(), 0.01f);
}

TEST (Svf, ResponseAtCutoffAndAtDc)
{
    // The TPT form is prewarped: with the default damping of 0.5 both outputs
    // have a gain of exactly 1 at the cutoff. DC passes the low-pass only.
    struct Case { const char* name; int mode; double rate; float cutoffHz; double gain; };
    // A gain of -1 marks the row whose expected value is computed in the loop from the probe at 24
    // kHz.
    const Case cases[] = {
        { "low-pass at 1.5 kHz", Svf::lowPass, 48000.0, 1500.0f, 1.0 },
        { "low-pass at 6 kHz", Svf::lowPass, 48000.0, 6000.0f, 1.0 },
        { "high-pass at 441 Hz", Svf::highPass, 44100.0, 441.0f, 1.0 },
        { "high-pass at 11.025 kHz", Svf::highPass, 44100.0, 11025.0f, 1.0 },
        { "low-pass at 12 kHz, probed at 24 kHz", Svf::lowPass, 96000.0, 12000.0f, -1.0 },
    };
    for (const auto& c : cases)
    {
        Svf f;
        f.mode = c.mode;
        f.prepare (c.rate);
        f.setCutoff (c.cutoffHz);
        f.reset (true);
        if (c.gain > 0.0)
        {
            EXPECT_NEAR (gainAt (f, c.rate, c.cutoffHz), c.gain, 1e-3) << c.name;
        }
        else
        {
            // One octave above: |H| = 1 / sqrt((1 - r^2)^2 + r^2) with r the prewarped ratio.
            const double r = std::tan (pi * 24000.0 / c.rate) / std::tan (pi * c.cutoffHz / c.rate);
            // For 12 kHz at 96 kHz, r = tan (pi / 4) / tan (pi / 8) = 2.414, which gives an
            // expected gain of about 0.185. At the cutoff r is 1 and the same formula gives 1.
            const double expected = 1.0 / std::hypot (1.0 - r * r, r);
            EXPECT_NEAR (gainAt (f, c.rate, 24000.0), expected, 1e-3) << c.name;
        }
    }

    for (const int mode : { Svf::lowPass, Svf::highPass })
    {
        Svf f;
        f.mode = mode;
        f.prepare (44100.0);
        f.setCutoff (200.0f);
        f.reset (true);
        float y = 0.0f;
        // One second of constant input, long enough at a cutoff of 200 Hz for the output to settle
        // within the tolerance.
        for (int n = 0; n < 44100; ++n)
            y = f.processSample (0, 0.75f);
        EXPECT_NEAR (y, mode == Svf::lowPass ? 0.75f : 0.0f, 1e-5f) << "DC, mode " << mode;
    }
}
