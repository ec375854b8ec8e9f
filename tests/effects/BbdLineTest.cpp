/*
 * Checks the clocked delay line on its own: the values it derives from a clock, the arrival of an
 * impulse, saturation, sample-and-hold renewal, reset, its two math approximations, and block
 * against per-sample processing. A clock is stored with setClock and takes effect for a channel at
 * updateClock; read then yields the delayed output and write stores the new input. The Line helper
 * wraps that sequence for a single channel. The delay in seconds is stages / (2 x clock), which is
 * 128 / clock for the 256 stages used here.
 */
#include "effects/BbdLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <limits>
#include <iterator>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// A prepared line with a fixed clock, for tests that need just the left channel. Tests reach
// through to the public member to change the clock or read derived values.
struct Line
{
    Line (double sampleRate, double clockHz)
    {
        line.setStages (256);
        line.prepare (sampleRate, 512);
        line.setClock (clockHz);
    }

    // Advances one sample in the order the line expects: the clock first, so that the read uses
    // its delay, and the write last, so that x can't appear in the output of the same step.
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
    // The cutoff is 0.675 x clock, held between 20 Hz and 0.49 x the sample rate: 23925.2 Hz gives
    // 16149.5 Hz, and 10 Hz would give 6.75 and is raised to 20. The hold period is about rate /
    // clock rounded down, kept from 1 to 100: 48000 / 23925.2 = 2.006 gives 2. Whole ratios may
    // land one lower, as 48000 / 4000 does with 11.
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
        // setClock alone derives nothing for the channel; this call does, and channel 1 is the one
        // whose delay is read below.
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
    // Equal to 3 Hz x 48000 / 44100. No clock is set, so the corner depends on the sample rate
    // given to prepare.
    EXPECT_NEAR (line.getShelfFrequency(), 3.2653f, 1e-4f);
}

TEST (BbdLine, ImpulseArrivesAfterTheClockedDelay)
{
    // Clocks chosen for whole-sample delays, so nothing leaks out earlier.
    struct Case { double sampleRate; double clockHz; int delaySamples; int holdPeriod; };
    // The delay in samples is 128 x rate / clock: 128 x 48000 / 61440 = 100, and 128 x 48000 /
    // 12000 = 512.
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
        // Stays -1 if no sound comes out, which then fails the lower bounds below.
        int firstSound = -1;
        int loudest = -1;
        float peak = 0.0f;
        for (int n = 0; n < 2 * c.delaySamples + 200; ++n)
        {
            const float y = l.step (n == 0 ? 1.0f : 0.0f);
            // Tests for an exact non-zero, so even a faint leak ahead of the delay counts as the
            // first sound.
            if (y != 0.0f && firstSound < 0)
                firstSound = n;
            // Strictly greater, so the earliest of several equal peaks is kept.
            if (std::abs (y) > peak)
            {
                peak = std::abs (y);
                loudest = n;
            }
        }
        // The held value renews within one period of the arrival, and the
        // reconstruction filter's own delay is a few samples.
        EXPECT_GE (firstSound, c.delaySamples) << name;
        // With a delay of 512 and a hold of 4, the first sound may fall on samples 512 to 515.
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
            // The first half second is left out, so the start-up of the delay and filters doesn't
            // count towards the peak.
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
    // An odd number of steps, so with a period of 2 the hold counter is stopped partway and not on
    // a renewal. 48000 / 23000 = 2.09 gives that period.
    for (int n = 0; n < 1001; ++n)
        l.step (0.5f * static_cast<float> (std::sin (2.0 * pi * 440.0 * n / 48000.0)));
    ASSERT_EQ (l.line.getHoldPeriod(), 2);

    // 48000 / 25000 = 1.92, so the period drops to 1 at the next step, without a reset in between.
    l.line.setClock (25000.0);
    float lowest = 1.0f, highest = -1.0f;
    for (int n = 1001; n < 1001 + 4800; ++n)
    {
        const float y = l.step (0.5f * static_cast<float> (std::sin (2.0 * pi * 440.0 * n / 48000.0)));
        // Leaves about 1000 samples after the change before measuring, so movement left over from
        // before it can't hide a frozen hold.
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
    // More steps than the 6144 samples of delay, so the line is already sounding when it is reset.
    for (int n = 0; n < 8000; ++n)
        l.step (0.5f * static_cast<float> (std::sin (2.0 * pi * 440.0 * n / 48000.0)));
    ASSERT_EQ (l.line.getHoldPeriod(), 48);

    l.line.reset();
    // 200 samples span four hold periods. Old content of the delay memory would also show up here,
    // as it lies within reach of the 6144-sample delay.
    for (int n = 0; n < 200; ++n)
        ASSERT_EQ (l.step (0.0f), 0.0f) << "sample " << n << " after the reset";
}

// The reconstruction filter's prewarp and the saturation are polynomials of
// their own: each stays within float rounding of the library function.
TEST (BbdLine, PrewarpAndSaturationFollowTheLibraryFunctions)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // Steps by 0.1 %, which spreads the test points evenly over the octaves up to the highest
        // cutoff the line uses.
        for (double cutoff = 20.0; cutoff <= 0.49 * rate; cutoff *= 1.001)
        {
            const auto hz = static_cast<float> (cutoff);
            // The product is rounded to float before it is widened, so the reference tangent works
            // on the float argument and the tolerance, about one float epsilon, is left for the
            // approximation.
            const double expected = std::tan (static_cast<double> (hz * juce::MathConstants<float>::pi) / rate);
            ASSERT_NEAR (BbdLine::prewarp (hz, rate), expected, 1.2e-7 * expected) << hz << " Hz at " << rate << " Hz";
        }
    }

    for (double x = 1.0e-6; x < 1.0e6; x *= 1.0007)
    {
        // Both signs are tried. The tolerance is absolute, about two float steps near pi / 2.
        for (const float v : { static_cast<float> (x), -static_cast<float> (x) })
            ASSERT_NEAR (BbdLine::arctangent (v), std::atan (static_cast<double> (v)), 2.5e-7) << v;
    }

    constexpr float infinity = std::numeric_limits<float>::infinity();
    EXPECT_FLOAT_EQ (BbdLine::arctangent (infinity), juce::MathConstants<float>::halfPi);
    EXPECT_FLOAT_EQ (BbdLine::arctangent (-infinity), -juce::MathConstants<float>::halfPi);
    // NaN compares unequal to itself, so it needs its own check.
    EXPECT_TRUE (std::isnan (BbdLine::arctangent (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (BbdLine::arctangent (0.0f), 0.0f);
    // -0.0f equals 0.0f in a comparison, so the sign bit has to be looked at directly.
    EXPECT_TRUE (std::signbit (BbdLine::arctangent (-0.0f)));
}

// A block of both channels gives, bit for bit, what the per-sample calls give,
// while the clocks sweep through hold periods, the cutoff's ceiling and chunk
// boundaries, and the channels' clocks differ.
TEST (BbdLine, BlocksGiveExactlyWhatSampleCallsGive)
{
    // Brackets 64 from both sides. Four passes over the list make 3352 samples, more than one
    // 3000-sample clock sweep.
    const int lengths[] = { 1, 3, 63, 64, 65, 130, 512 };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        Line bySample (rate, 30000.0), byBlock (rate, 30000.0);
        std::vector<double> clocks[2];
        std::vector<float> input[2], output[2];
        int n = 0;
        for (int round = 0; round < 28; ++round)
        {
            const int length = lengths[round % static_cast<int> (std::size (lengths))];
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto c = static_cast<size_t> (ch);
                clocks[c].resize (static_cast<size_t> (length));
                input[c].resize (clocks[c].size());
                output[c].resize (clocks[c].size());
            }
            std::vector<float> expected[2] = { output[0], output[1] };
            for (int i = 0; i < length; ++i, ++n)
            {
                const auto s = static_cast<size_t> (i);
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto c = static_cast<size_t> (ch);
                    // 1 kHz to 100 kHz and back, the channels half a sweep apart.
                    const double sweep = std::sin (2.0 * pi * (n / 3000.0 + 0.5 * ch));
                    // Both channels start near 10 kHz; at sample 750 the left reaches 100 kHz
                    // while the right is at 1 kHz.
                    clocks[c][s] = std::pow (10.0, 4.0 + sweep);
                    input[c][s] = (ch == 0 ? 1.2f : 0.3f) * static_cast<float> (std::sin (2.0 * pi * 0.0173 * n * (ch + 1)));

                    // The line holds one clock for both channels, so it must be set again before
                    // each channel's update.
                    bySample.line.setClock (clocks[c][s]);
                    bySample.line.updateClock (ch);
                    expected[c][s] = bySample.line.read (ch);
                    bySample.line.write (ch, input[c][s]);
                }
            }
            const double* clockChannels[] = { clocks[0].data(), clocks[1].data() };
            const float* in[] = { input[0].data(), input[1].data() };
            float* out[] = { output[0].data(), output[1].data() };
            // Input and output are separate buffers here, with one clock value per sample and
            // channel.
            byBlock.line.process (clockChannels, in, out, length);

            for (size_t c = 0; c < 2; ++c)
                for (size_t s = 0; s < output[c].size(); ++s)
                    ASSERT_EQ (output[c][s], expected[c][s]) << rate << " Hz, channel " << c << ", round " << round << ", sample " << s;
            ASSERT_EQ (byBlock.line.getHoldPeriod(), bySample.line.getHoldPeriod()) << rate << " Hz, round " << round;
            ASSERT_EQ (byBlock.line.getReconstructionCutoff(), bySample.line.getReconstructionCutoff()) << rate << " Hz, round " << round;
            ASSERT_EQ (byBlock.line.getDelaySeconds (0), bySample.line.getDelaySeconds (0)) << rate << " Hz, round " << round;
            ASSERT_EQ (byBlock.line.getDelaySeconds (1), bySample.line.getDelaySeconds (1)) << rate << " Hz, round " << round;
            // Per-sample calls leave the right channel's last clock in the line, and the block
            // call must end the same way.
            ASSERT_EQ (byBlock.line.getClock(), bySample.line.getClock()) << rate << " Hz, round " << round;
        }
    }
}
