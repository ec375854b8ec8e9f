/*
 * Checks a stereo delay-line chorus by the readings of its oscillator and clock, by the samples it
 * returns and by the allocations it makes. Most tests set it up through one helper and then feed
 * it frame by frame, the left channel first. That order matters: a changed mode or model stays
 * pending until the next left sample, which applies it and places the right oscillator before the
 * left one advances. The block test sends the same input through both ways of processing and
 * compares samples and inner state exactly.
 */
#include "effects/BbdChorus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "RealtimeGuard.h"

namespace
{
} // namespace

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

const char* modeName (int mode)
{
    // Indexed without a range check, so mode has to be 0, 1 or 2.
    static const char* names[] = { "I", "II", "I+II" };
    return names[mode];
}

// Prepared as the processor prepares it.
void prepareChorus (BbdChorus& chorus, double sampleRate, int mode, bool q60, float rate = 0.5f)
{
    chorus.prepare (sampleRate, 512);
    chorus.setStages (256);
    chorus.setStereoPhase (1.0f);
    chorus.setDepth (0.5f);
    // The corner stays 1 Hz under half the sample rate where 6020 Hz wouldn't fit: 48000 Hz keeps
    // 6020, while 11025 Hz would give 5511.5.
    chorus.setOutputCutoff (sampleRate / 2.0 > 6020.0 ? 6020.0f : static_cast<float> (sampleRate / 2.0 - 1.0));
    chorus.setMode (mode);
    chorus.setRate (rate);
    chorus.setModel (q60);
    // Last, so that a run starts from a reset chorus with its settings already made.
    chorus.reset();
}

double phaseApart (const BbdChorus& chorus)
{
    const auto& lfo = chorus.getModulator();
    // Right minus left is negative when only the right one has wrapped: left at 1.5 pi and right
    // at 0.5 pi give -pi, which one added turn makes pi. A difference of a turn or more would be
    // left as it is.
    double d = lfo.getPhase (1) - lfo.getPhase (0);
    while (d < 0.0)
        d += 2.0 * pi;
    return d;
}
} // namespace

TEST (BbdChorus, ModulationOfEachModeAndModel)
{
    using W = MultiChannelLfo::Waveform;
    struct Case { int mode; bool q60; float rateHz; W waveform; double fastestClockHz; double slowestClockHz; double phaseApart; };
    // By the usual relation for bucket-brigade lines, delay = stages / (2 * clock), the 256 stages
    // set in prepareChorus give about 1.66 ms at 77108.4 Hz and 5.35 ms at 23925.2 Hz; the third
    // mode sweeps between 3.3 and 3.7 ms. The model changes the oscillator's rate but not the
    // sweep, so the two rows of a mode share their clocks.
    const Case cases[] = {
        { 0, true, 0.513f, W::triangle, 77108.4, 23925.2, pi },
        { 0, false, 0.4f, W::triangle, 77108.4, 23925.2, pi },
        { 1, true, 0.863f, W::triangle, 77108.4, 23925.2, pi },
        { 1, false, 0.67f, W::triangle, 77108.4, 23925.2, pi },
        { 2, true, 9.75f, W::sine, 38787.9, 34594.6, 0.0 },
        { 2, false, 8.06f, W::sine, 38787.9, 34594.6, 0.0 },
    };

    constexpr double sampleRate = 48000.0;
    for (const auto& c : cases)
    {
        const auto name = juce::String ("mode ") + modeName (c.mode) + (c.q60 ? ", Q60" : ", Q6");
        BbdChorus chorus;
        prepareChorus (chorus, sampleRate, c.mode, c.q60);

        // One sample on each channel first, because settings take effect with the samples and not
        // in the setters.
        chorus.processSample (0, 0.0f);
        chorus.processSample (1, 0.0f);
        EXPECT_FLOAT_EQ (chorus.getModulator().getFrequency(), c.rateHz) << name;
        EXPECT_EQ (chorus.getModulator().getWaveform(), c.waveform) << name;
        EXPECT_NEAR (phaseApart (chorus), c.phaseApart, 1e-9) << name;

        double fastest = 0.0, slowest = 1.0e9;
        // One whole cycle meets both turning points; the two extra samples cover the rounding
        // down. 48000 / 9.75 is 4923.08, which gives 4925.
        const int cycle = static_cast<int> (sampleRate / c.rateHz) + 2;
        for (int n = 0; n < cycle; ++n)
        {
            chorus.processSample (0, 0.0f);
            fastest = std::max (fastest, chorus.getLine().getClock());
            slowest = std::min (slowest, chorus.getLine().getClock());
            chorus.processSample (1, 0.0f);
        }
        // The oscillator steps past its turning points by less than one increment.
        EXPECT_NEAR (fastest, c.fastestClockHz, 2e-5 * c.fastestClockHz) << name;
        EXPECT_NEAR (slowest, c.slowestClockHz, 2e-5 * c.slowestClockHz) << name;
    }
}

TEST (BbdChorus, RateScalesTheModelRates)
{
    struct Case { float rate; int mode; bool q60; float multiplier; float lfoHz; };
    // The multipliers lie on two straight lines that meet at the middle setting: 0.1 + 1.8 * rate
    // up to 0.5, and 1 + 6 * (rate - 0.5) above it. A rate of 0.75 gives 2.5, and 2.5 times the
    // 8.06 Hz of mode I+II on the Q6 gives 20.15 Hz.
    const Case cases[] = {
        { 0.0f, 0, false, 0.1f, 0.04f },
        { 0.25f, 1, true, 0.55f, 0.47465f },
        { 0.5f, 1, false, 1.0f, 0.67f },
        { 0.75f, 2, false, 2.5f, 20.15f },
        { 1.0f, 2, true, 4.0f, 39.0f },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String ("rate ") + juce::String (c.rate) + ", mode " + modeName (c.mode);
        BbdChorus chorus;
        prepareChorus (chorus, 44100.0, c.mode, c.q60, c.rate);
        chorus.processSample (0, 0.0f);
        EXPECT_FLOAT_EQ (chorus.getRateMultiplier(), c.multiplier) << name;
        EXPECT_NEAR (chorus.getModulator().getFrequency(), c.lfoHz, 1e-5f) << name;
    }
}

TEST (BbdChorus, SettingsBetweenTwoSamplesApplyTogetherOnce)
{
    BbdChorus chorus;
    prepareChorus (chorus, 48000.0, 0, true);
    for (int n = 0; n < 1000; ++n)
    {
        chorus.processSample (0, 0.0f);
        chorus.processSample (1, 0.0f);
    }

    chorus.setMode (1);
    chorus.setModel (false);
    EXPECT_FLOAT_EQ (chorus.getModulator().getFrequency(), 0.513f); // nothing recomputed yet
    EXPECT_TRUE (chorus.isUpdatePending());

    chorus.processSample (0, 0.0f);
    EXPECT_FALSE (chorus.isUpdatePending());
    // Both changes have arrived: the mode alone would give 0.863 Hz and the model alone 0.4 Hz.
    EXPECT_FLOAT_EQ (chorus.getModulator().getFrequency(), 0.67f);

    // The right channel is placed half a cycle from the left once, before the
    // left advanced; a second recomputation would move it by one increment.
    chorus.processSample (1, 0.0f);
    // One increment at 0.67 Hz is 2 pi * 0.67 / 48000, about 8.8e-5 radians, far more than the
    // tolerance, so a second placement would show.
    EXPECT_NEAR (phaseApart (chorus), pi, 1e-12);
}

TEST (BbdChorus, SilenceGivesExactZerosAndConstantsDecay)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        // Zero input must give exact zeros from the first sample on. The constant 0.5 must fade
        // instead, since the output may carry no steady level.
        for (const float level : { 0.0f, 0.5f })
        {
            BbdChorus chorus;
            prepareChorus (chorus, 48000.0, mode, true);
            // The broad low shelf's slowest mode lasts about half a second.
            float lastPeak = 0.0f;
            for (int n = 0; n < 4 * 48000; ++n)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float y = chorus.processSample (ch, level);
                    if (level == 0.0f)
                    {
                        ASSERT_EQ (y, 0.0f) << "mode " << modeName (mode) << ", sample " << n;
                    }
                    // Only the last tenth of a second counts, from sample 187200 on; until then
                    // the constant may still be fading.
                    if (n >= 4 * 48000 - 4800)
                        lastPeak = std::max (lastPeak, std::abs (y));
                }
            }
            EXPECT_LT (lastPeak, 1e-5f) << "mode " << modeName (mode) << ", constant " << level;
        }
    }
}

TEST (BbdChorus, LowRatesKeepCornersUnderNyquist)
{
    // Each prepare starts from the chosen corners, so a corner lowered for a
    // low rate opens again at a higher one; the owner's output cutoff among
    // them. 0: no earlier prepare, or no output cutoff set.
    struct Case { double earlierRate; float outputCutoffHz; double sampleRate; float firstOutputHz; float secondOutputHz; };
    // At the two low rates both corners are expected at half the rate less 1 Hz, 11024 and 5511.5,
    // also with 6020 set. At 48000 Hz the chosen values fit: 18000 for the first, and for the
    // second 14500 or the 6020 that was set.
    const Case cases[] = {
        { 0.0, 0.0f, 22050.0, 11024.0f, 11024.0f },
        { 0.0, 0.0f, 11025.0, 5511.5f, 5511.5f },
        { 0.0, 0.0f, 48000.0, 18000.0f, 14500.0f },
        { 22050.0, 0.0f, 48000.0, 18000.0f, 14500.0f },
        { 0.0, 6020.0f, 22050.0, 11024.0f, 11024.0f },
        { 22050.0, 6020.0f, 48000.0, 18000.0f, 6020.0f },
        { 48000.0, 6020.0f, 11025.0, 5511.5f, 5511.5f },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.sampleRate) + " Hz after " + juce::String (c.earlierRate)
                          + " Hz, output cutoff " + juce::String (c.outputCutoffHz);
        BbdChorus chorus;
        if (c.outputCutoffHz > 0.0f)
            chorus.setOutputCutoff (c.outputCutoffHz);
        if (c.earlierRate > 0.0)
            chorus.prepare (c.earlierRate, 256);
        chorus.prepare (c.sampleRate, 256);
        EXPECT_FLOAT_EQ (chorus.getFirstOutputCutoff(), c.firstOutputHz) << name;
        EXPECT_FLOAT_EQ (chorus.getOutputCutoff(), c.secondOutputHz) << name;
    }
}

TEST (BbdChorus, ProcessingAllocatesNothing)
{
    BbdChorus chorus;
    prepareChorus (chorus, 48000.0, 0, true);

    // A guard that saw nothing would pass the real check for the wrong reason, so it has to report
    // a deliberate allocation first. The pointer lives to the end of the test, so its release
    // falls outside both armed stretches.
    realtime_guard::prepare();
    realtime_guard::forget();
    realtime_guard::armed = true;
    auto probe = std::make_unique<int> (1);
    realtime_guard::armed = false;
    ASSERT_NE (realtime_guard::describe(), "") << "the guard must see this one";

    realtime_guard::prepare();
    realtime_guard::forget();
    realtime_guard::armed = true;
    for (int mode = 0; mode < 3; ++mode)
    {
        chorus.setMode (mode);
        chorus.setModel (mode != 1);
        chorus.setRate (0.3f * static_cast<float> (mode));
        for (int n = 0; n < 48000; ++n)
            for (int ch = 0; ch < 2; ++ch)
                chorus.processSample (ch, 0.5f * static_cast<float> (std::sin (2.0 * pi * 440.0 * n / 48000.0)));

        // The initialiser sets the first sample of each channel and leaves the other 511 at zero.
        // The arrays are input and output at once, so each later block gets the previous output.
        // 94 blocks of 512 are 48128 samples, about a second.
        float left[512] = { 0.5f }, right[512] = { -0.5f };
        float* block[] = { left, right };
        for (int b = 0; b < 94; ++b)
            chorus.process (block, block, 512);
    }
    // Disarmed before the check, since building strings and test messages may allocate.
    realtime_guard::armed = false;
    EXPECT_EQ (realtime_guard::describe(), "");
}

// The processor renders the chorus a block at a time; every block length must
// give, bit for bit, what the per-sample calls give, across chunk boundaries and
// a change of mode between blocks.
TEST (BbdChorus, BlocksGiveExactlyWhatSampleCallsGive)
{
    // A single sample, lengths just under, at and just over 128, and longer blocks. Over 40 rounds
    // each of the seven comes up at least five times.
    const int lengths[] = { 1, 7, 127, 128, 129, 300, 512 };
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int mode = 0; mode < 3; ++mode)
        {
            const auto name = juce::String ("mode ") + modeName (mode) + ", " + juce::String (sampleRate) + " Hz";
            juce::ScopedNoDenormals noDenormals;
            BbdChorus bySample, byBlock;
            prepareChorus (bySample, sampleRate, mode, mode != 1);
            prepareChorus (byBlock, sampleRate, mode, mode != 1);

            std::vector<float> left, right, expectedLeft, expectedRight;
            int n = 0;
            for (int round = 0; round < 40; ++round)
            {
                // The change falls between two blocks, before either chorus gets its next sample.
                // Since 20 % 7 is 6, the longest block, 512, is the first in the new mode.
                if (round == 20)
                    for (auto* c : { &bySample, &byBlock })
                        c->setMode ((mode + 1) % 3);

                const int length = lengths[round % static_cast<int> (std::size (lengths))];
                left.resize (static_cast<size_t> (length));
                right.resize (left.size());
                expectedLeft.resize (left.size());
                expectedRight.resize (left.size());
                for (size_t i = 0; i < left.size(); ++i, ++n)
                {
                    // Loud enough to reach the saturation's outer branches.
                    left[i] = 1.5f * static_cast<float> (std::sin (2.0 * pi * 440.0 * n / sampleRate));
                    right[i] = 0.7f * static_cast<float> (std::sin (2.0 * pi * 1234.5 * n / sampleRate));
                    // The expected samples are taken first, because the block call below works in
                    // place and overwrites its input.
                    expectedLeft[i] = bySample.processSample (0, left[i]);
                    expectedRight[i] = bySample.processSample (1, right[i]);
                }
                float* channels[] = { left.data(), right.data() };
                byBlock.process (channels, channels, length);

                for (size_t i = 0; i < left.size(); ++i)
                {
                    ASSERT_EQ (left[i], expectedLeft[i]) << name << ", left, round " << round << ", sample " << i;
                    ASSERT_EQ (right[i], expectedRight[i]) << name << ", right, round " << round << ", sample " << i;
                }
            }
            // Equal samples could still hide a different inner state that would show only later,
            // so the state of the two lines is compared as well.
            EXPECT_EQ (byBlock.getLine().getHoldPeriod(), bySample.getLine().getHoldPeriod()) << name;
            EXPECT_EQ (byBlock.getLine().getReconstructionCutoff(), bySample.getLine().getReconstructionCutoff()) << name;
            EXPECT_EQ (byBlock.getLine().getDelaySeconds (0), bySample.getLine().getDelaySeconds (0)) << name;
            EXPECT_EQ (byBlock.getLine().getDelaySeconds (1), bySample.getLine().getDelaySeconds (1)) << name;
        }
    }
}

// Every window of 100 ms of the wet signal moves: a sample-and-hold that stops
// renewing freezes the output on one value.
struct FreezeCase { double sampleRate; int mode; bool q60; };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FreezeCase. Without it a failure would show the parameter as bytes.
void PrintTo (const FreezeCase& c, std::ostream* out)
{
    *out << "mode " << modeName (c.mode) << (c.q60 ? ", Q60, " : ", Q6, ") << c.sampleRate << " Hz";
}

class BbdChorusNeverFreezes : public ::testing::TestWithParam<FreezeCase> {};

TEST_P (BbdChorusNeverFreezes, OverAMinuteOfSine)
{
    const auto c = GetParam();
    juce::ScopedNoDenormals noDenormals;
    BbdChorus chorus;
    prepareChorus (chorus, c.sampleRate, c.mode, c.q60);

    // A tenth of a second is 4800 samples at 48000 Hz and holds 44 periods of the sine; 600 such
    // windows make the minute.
    const int window = static_cast<int> (c.sampleRate / 10.0);
    const int windows = 600;
    const double phaseStep = 2.0 * pi * 440.0 / c.sampleRate;
    double phase = 0.0;

    for (int w = 0; w < windows; ++w)
    {
        // Inverted start values: output between -1 and 1 replaces them at once, and a window stuck
        // on one such value ends with high equal to low.
        float low[2] = { 1.0f, 1.0f }, high[2] = { -1.0f, -1.0f };
        for (int n = 0; n < window; ++n)
        {
            const float x = 0.5f * static_cast<float> (std::sin (phase));
            phase += phaseStep;
            for (int ch = 0; ch < 2; ++ch)
            {
                const float y = chorus.processSample (ch, x);
                low[ch] = std::min (low[ch], y);
                high[ch] = std::max (high[ch], y);
            }
        }
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_GT (high[ch] - low[ch], 0.1f) << "window at " << (w / 10.0) << " s, channel " << ch;
    }
}

std::string freezeCaseName (const ::testing::TestParamInfo<FreezeCase>& param)
{
    const auto& c = param.param;
    // Test names may hold only letters, digits and underscores, so modeName's "I+II" can't be used
    // and the rate is cut to a whole number: mode 2 on the Q60 at 48000 Hz becomes
    // IandII_Q60_48000.
    const char* const modes[] = { "I", "II", "IandII" };
    return std::string (modes[c.mode]) + (c.q60 ? "_Q60_" : "_Q6_") + std::to_string (static_cast<int> (c.sampleRate));
}

INSTANTIATE_TEST_SUITE_P (ModesModelsAndRates, BbdChorusNeverFreezes,
    ::testing::Values (FreezeCase { 48000.0, 0, true }, FreezeCase { 48000.0, 0, false },
                       FreezeCase { 48000.0, 1, true }, FreezeCase { 48000.0, 1, false },
                       FreezeCase { 48000.0, 2, true }, FreezeCase { 48000.0, 2, false },
                       FreezeCase { 96000.0, 0, true }, FreezeCase { 96000.0, 0, false },
                       FreezeCase { 96000.0, 1, true }, FreezeCase { 96000.0, 1, false },
                       FreezeCase { 96000.0, 2, true }, FreezeCase { 96000.0, 2, false }),
    freezeCaseName);
