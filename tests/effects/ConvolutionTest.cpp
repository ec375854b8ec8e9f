// labels: threads
#include "effects/Convolver.h"
#include "effects/DoubleConvolver.h"
#include "effects/SingleConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
// Repeatable noise: the same seed gives the same samples. The envelope shrinks after each sample,
// so sample i is scaled by (1 - decayPerSample) to the power i. With 0.002, sample 1000 is down to
// about 0.135; with the default 0 the level stays.
std::vector<float> noise (size_t n, unsigned seed, float decayPerSample = 0.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);
    float envelope = 1.0f;
    for (auto& v : x)
    {
        v = dist (rng) * envelope;
        envelope *= 1.0f - decayPerSample;
    }
    return x;
}

// The plain sum of ir[k] * x[n - k], in double precision, is the reference for the fast
// convolvers. The result is as long as x, so what would ring on after the input is left out.
std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& ir)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
    {
        double sum = 0.0;
        // Keeps n - k from going under zero, which would wrap in size_t: at n = 2 a response of 40
        // samples uses three taps.
        const size_t taps = std::min (ir.size(), n + 1);
        for (size_t k = 0; k < taps; ++k)
            sum += static_cast<double> (ir[k]) * static_cast<double> (x[n - k]);
        y[n] = sum;
    }
    return y;
}

using Process = std::function<void (const float*, float*, int)>;

// Feeds x in calls of random sizes from 1 to maxCall.
std::vector<float> runInRandomCalls (const Process& process, const std::vector<float>& x, unsigned seed,
                                     int maxCall = 700)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> callSize (1, maxCall);
    std::vector<float> y (x.size(), 0.0f);
    size_t done = 0;
    while (done < x.size())
    {
        // The last call is cut to what remains. The sizes depend on the seed and maxCall, so two
        // runs with the same arguments make the same calls.
        const auto k = std::min (static_cast<size_t> (callSize (rng)), x.size() - done);
        process (x.data() + done, y.data() + done, static_cast<int> (k));
        done += k;
    }
    return y;
}

// Largest deviation relative to the reference's peak.
double relativeError (const std::vector<float>& y, const std::vector<double>& reference)
{
    // The reference must be at least as long as y and must not be silent, since its peak is the
    // divisor.
    double peak = 0.0, error = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        peak = std::max (peak, std::abs (reference[i]));
        error = std::max (error, std::abs (static_cast<double> (y[i]) - reference[i]));
    }
    return error / peak;
}
} // namespace

TEST (SingleConvolver, EqualsDirectConvolutionForAnyCallSizes)
{
    struct Case { int block; size_t irLength; int maxCall; };
    const Case cases[] = {
        { 512, 1000, 700 },  // last partition zero-padded
        { 64, 1000, 700 },   // calls span many blocks
        { 16, 300, 1 },      // one sample per call
        { 1, 40, 3 },        // FFT of two points
    };

    for (const auto& c : cases)
    {
        const auto ir = noise (c.irLength, 1, 0.002f);
        const auto x = noise (4000, 2);
        corvel::SingleConvolver convolver;
        ASSERT_TRUE (convolver.init (c.block, ir.data(), static_cast<int> (ir.size())));
        // The response is cut into blocks and the count rounded up: 1000 samples in blocks of 512
        // give (1000 + 511) / 512 = 2, and in blocks of 64 they give 16.
        EXPECT_EQ (convolver.getSegmentCount(), static_cast<int> ((c.irLength + static_cast<size_t> (c.block) - 1)
                                                                  / static_cast<size_t> (c.block)));

        const auto y = runInRandomCalls ([&] (const float* in, float* out, int n) { convolver.process (in, out, n); },
                                         x, 3, c.maxCall);
        EXPECT_LT (relativeError (y, directConvolution (x, ir)), 1e-5)
            << "block " << c.block << " ir " << c.irLength << " calls up to " << c.maxCall;
    }
}

TEST (SingleConvolver, WritesNothingBeforeInitOrForNoSamples)
{
    const std::vector<float> x (64, 1.0f);
    // 7 is a marker: it is neither silence nor a copy of the ones in x, so an untouched buffer can
    // be told from one filled with zeros.
    std::vector<float> y (64, 7.0f);

    corvel::SingleConvolver fresh;
    fresh.process (x.data(), y.data(), 64);
    EXPECT_EQ (y, std::vector<float> (64, 7.0f));

    const float unit = 1.0f;
    corvel::SingleConvolver ready;
    ready.init (32, &unit, 1);
    ready.process (x.data(), y.data(), 0);
    EXPECT_EQ (y, std::vector<float> (64, 7.0f));
}

TEST (DoubleConvolver, EqualsDirectConvolutionAcrossAllThreeStages)
{
    struct Case { int head; int tail; size_t irLength; size_t signalLength; };
    // The tail block size divides the response: up to that length the head does all the work,
    // beyond it the middle joins, and beyond twice that length the tail. With a tail block of 128,
    // a response of 200 lies between 128 and 256 and needs head and middle only.
    const Case cases[] = {
        { 32, 256, 1500, 8000 },   // head, middle and tail
        { 64, 512, 3000, 12000 },  // calls larger than a head block
        { 1, 16, 100, 2000 },      // head block of one sample
        { 16, 128, 200, 2000 },    // head and middle only
        { 64, 512, 300, 2000 },    // head only
    };

    for (const auto& c : cases)
    {
        // The decay is scaled to the length, so each response ends near exp(-3), about 5 percent
        // of its start, and the late stages still weigh in the error.
        const auto ir = noise (c.irLength, 11, 3.0f / static_cast<float> (c.irLength));
        const auto x = noise (c.signalLength, 12);
        corvel::DoubleConvolver convolver;
        ASSERT_TRUE (convolver.init (c.head, c.tail, ir.data(), static_cast<int> (ir.size())));
        EXPECT_EQ (convolver.hasMiddleStage(), c.irLength > static_cast<size_t> (c.tail)) << c.irLength;
        EXPECT_EQ (convolver.hasTailStage(), c.irLength > 2 * static_cast<size_t> (c.tail)) << c.irLength;

        const auto y = runInRandomCalls ([&] (const float* in, float* out, int n) { convolver.process (in, out, n); },
                                         x, 13);
        EXPECT_LT (relativeError (y, directConvolution (x, ir)), 1e-5)
            << "head " << c.head << " tail " << c.tail << " ir " << c.irLength;
    }
}

// A tail job still running at its hand-over: the block after it and the next play
// without the tail, head and middle untouched, and from then on the tail is the
// convolution of the input since the hand-over after the late one, in step again.
TEST (DoubleConvolver, ALateTailJobCostsTwoBlocksOfTailAndNothingElse)
{
    // Makes lateness a matter of counting instead of timing: the hook answers no at hand-over
    // number lateAt and yes at the others. The count is raised before it is compared and so starts
    // at 1; the default lateAt of 0 matches none.
    struct LateTailJob final : corvel::DoubleConvolver
    {
        int handOvers = 0;
        int lateAt = 0;
        bool waitForTailJob() override { return ++handOvers != lateAt; }
    };

    constexpr int head = 32, tail = 256;
    constexpr int lateHandOver = 4;  // the end of tail block 3
    const auto ir = noise (1500, 21, 3.0f / 1500.0f);
    const auto x = noise (8000, 22);

    LateTailJob convolver;
    convolver.lateAt = lateHandOver;
    ASSERT_TRUE (convolver.init (head, tail, ir.data(), static_cast<int> (ir.size())));
    ASSERT_TRUE (convolver.hasTailStage());
    const auto y = runInRandomCalls ([&] (const float* in, float* out, int n) { convolver.process (in, out, n); },
                                     x, 23);

    // The response is split in two parts that add up to the whole: its first 512 samples, and the
    // rest with zeros in front, so that those taps keep their delay.
    const std::vector<float> headAndMiddle (ir.begin(), ir.begin() + 2 * tail);
    std::vector<float> tailOnly (ir);
    std::fill (tailOnly.begin(), tailOnly.begin() + 2 * tail, 0.0f);
    // The late hand-over ends tail block 3; the tail is missing from there, and the
    // next hand-over restarts it with block 4, the first input the new tail hears.
    const size_t restart = static_cast<size_t> (lateHandOver) * tail;
    // restart is 4 * 256 = 1024. With the input before it silenced and the first 512 taps zero,
    // the restarted tail can't sound before 1024 + 512 = 1536, which leaves the two blocks without
    // a tail.
    std::vector<float> inputSinceRestart (x);
    std::fill (inputSinceRestart.begin(), inputSinceRestart.begin() + static_cast<std::ptrdiff_t> (restart), 0.0f);

    const auto withoutTail = directConvolution (x, headAndMiddle);
    const auto fullTail = directConvolution (x, tailOnly);
    const auto restartedTail = directConvolution (inputSinceRestart, tailOnly);
    std::vector<double> expected (x.size()), unaffected (x.size());
    for (size_t n = 0; n < x.size(); ++n)
    {
        expected[n] = withoutTail[n] + (n < restart ? fullTail[n] : restartedTail[n]);
        unaffected[n] = withoutTail[n] + fullTail[n];
    }
    EXPECT_LT (relativeError (y, expected), 1e-5);
    // Shows that the loss is far larger than the tolerance above, so the two outcomes can't be
    // mistaken for each other.
    EXPECT_GT (relativeError (y, unaffected), 1e-2) << "the late job must have cost some tail";
}

TEST (Convolver, UnitImpulseDelaysByItsPositionInEveryStage)
{
    constexpr int head = 32, tail = 256;
    struct Case { const char* stage; int position; };
    // The response is one sample longer than the position, which puts the cases on both sides of
    // each border: 255 gives 256 samples and stays in the head, 256 gives 257 and needs the
    // middle, 512 gives 513 and needs the tail.
    const Case cases[] = {
        { "head", 0 }, { "head", 37 }, { "head end", tail - 1 },
        { "middle", tail }, { "middle", tail + 100 }, { "middle end", 2 * tail - 1 },
        { "tail", 2 * tail }, { "tail", 2 * tail + 777 },
    };
    const auto x = noise (6000, 21);

    for (const auto& c : cases)
    {
        std::vector<float> ir (static_cast<size_t> (c.position) + 1, 0.0f);
        // A single 1 at the end makes the convolution a pure delay, so the input itself is the
        // reference and no direct convolution is needed.
        ir.back() = 1.0f;
        corvel::Convolver convolver;
        convolver.init (head, tail, ir.data(), static_cast<int> (ir.size()));

        const auto y = runInRandomCalls ([&] (const float* in, float* out, int n) { convolver.process (in, out, n); },
                                         x, static_cast<unsigned> (c.position), 45);  // 45 doesn't divide 32
        double worst = 0.0;
        for (size_t n = 0; n < x.size(); ++n)
        {
            // Silence is expected until the delay has passed; the condition also keeps the
            // unsigned difference from wrapping.
            const float expected = n >= static_cast<size_t> (c.position) ? x[n - static_cast<size_t> (c.position)] : 0.0f;
            worst = std::max (worst, static_cast<double> (std::abs (y[n] - expected)));
        }
        EXPECT_LT (worst, 1e-5) << c.stage << " at " << c.position;
    }
}

TEST (Convolver, ThreadedTailIsBitIdenticalToTheSynchronousOne)
{
    struct Case { int head; int tail; size_t irLength; size_t signalLength; };
    const Case cases[] = {
        { 32, 256, 5000, 30000 },
        { 512, 8192, 40000, 90000 },
    };

    for (const auto& c : cases)
    {
        const auto ir = noise (c.irLength, 31, 4.0f / static_cast<float> (c.irLength));
        const auto x = noise (c.signalLength, 32);

        corvel::DoubleConvolver synchronous;
        corvel::Convolver threaded;
        synchronous.init (c.head, c.tail, ir.data(), static_cast<int> (ir.size()));
        threaded.init (c.head, c.tail, ir.data(), static_cast<int> (ir.size()));
        ASSERT_TRUE (threaded.hasTailStage());

        // Both runs use seed 33, so the two convolvers get the same samples in the same pieces,
        // and their outputs are compared without any tolerance.
        const auto expected = runInRandomCalls (
            [&] (const float* in, float* out, int n) { synchronous.process (in, out, n); }, x, 33);
        const auto actual = runInRandomCalls (
            [&] (const float* in, float* out, int n) { threaded.process (in, out, n); }, x, 33);
        EXPECT_TRUE (expected == actual) << "head " << c.head << " tail " << c.tail;
    }
}

TEST (DoubleConvolver, TrimsTheSilentEndAndRoundsBlockSizes)
{
    auto ir = noise (3000, 41);
    // Untrimmed, the 13000 samples would be longer than a tail block of 8192 and need a middle
    // stage; trimmed to 3000 they fit in the head.
    ir.resize (13000, 0.9e-6f);  // 10000 trailing samples below the threshold
    corvel::DoubleConvolver trimmed;
    trimmed.init (0, 8192, ir.data(), static_cast<int> (ir.size()));
    EXPECT_EQ (trimmed.getIrLength(), 3000);
    EXPECT_EQ (trimmed.getHeadBlockSize(), 1);
    EXPECT_EQ (trimmed.getTailBlockSize(), 8192);
    EXPECT_FALSE (trimmed.hasMiddleStage());

    struct Rounding { int requestedHead; int requestedTail; int head; int tail; };
    // Sizes go up to the next power of two and are at least 1: 100 becomes 128, 513 becomes 1024,
    // 9000 becomes 16384 and -4 becomes 1. A power of two stays as it is.
    for (const auto r : { Rounding { 1, 100, 1, 128 }, Rounding { 513, 8192, 1024, 8192 },
                          Rounding { -4, 9000, 1, 16384 } })
    {
        corvel::DoubleConvolver convolver;
        convolver.init (r.requestedHead, r.requestedTail, ir.data(), 3000);
        EXPECT_EQ (convolver.getHeadBlockSize(), r.head) << r.requestedHead;
        EXPECT_EQ (convolver.getTailBlockSize(), r.tail) << r.requestedTail;
    }

    // The samples are negative, so the threshold has to look at the magnitude. Nothing is left
    // after trimming, yet init reports success; isReady tells the difference, and process then
    // leaves the output alone.
    const std::vector<float> quiet (5000, -0.5e-6f);
    corvel::Convolver silent;
    EXPECT_TRUE (silent.init (64, 256, quiet.data(), static_cast<int> (quiet.size())));
    EXPECT_FALSE (silent.isReady());
    const std::vector<float> x (300, 1.0f);
    std::vector<float> y (300, 7.0f);
    silent.process (x.data(), y.data(), 300);
    EXPECT_EQ (y, std::vector<float> (300, 7.0f));
}

TEST (Convolver, OwnsOneBackgroundThreadFromItsStartUntilDestroyed)
{
    // The count covers the whole process, so the test works with differences from what was there
    // before.
    const int before = corvel::ConvolverBackgroundThread::getLiveCount();
    {
        corvel::Convolver a, b;
        EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), before) << "built, not started";
        EXPECT_FALSE (a.getBackgroundThread().isThreadRunning());

        a.startBackgroundThread();
        b.startBackgroundThread();
        a.startBackgroundThread();
        EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), before + 2) << "a second start adds none";
        EXPECT_TRUE (a.getBackgroundThread().isThreadRunning());
        EXPECT_EQ (a.getBackgroundThread().getThreadName(), juce::String ("ConvolutionBackground"));

        // Destroyed right after a job was handed over: the job ends, then the thread.
        const auto ir = noise (2000, 51);
        a.init (16, 128, ir.data(), static_cast<int> (ir.size()));
        // 128 samples fill exactly one tail block, and a response of 2000 is longer than 256 and
        // has a tail stage, so this single call reaches a hand-over.
        const auto x = noise (128, 52);
        std::vector<float> y (128);
        a.process (x.data(), y.data(), 128);
    }
    EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), before);
}

TEST (Convolver, TailJobsRunOnTheCallerUntilTheThreadStarts)
{
    const auto ir = noise (3000, 61, 0.001f);
    const auto x = noise (2000, 62);
    std::vector<float> threaded (x.size()), onCaller (x.size());
    corvel::Convolver withThread, withoutThread;
    // Started on this convolver only; the other one's thread stays unstarted to the end, which the
    // last check confirms.
    withThread.startBackgroundThread();
    for (auto* c : { &withThread, &withoutThread })
        c->init (16, 128, ir.data(), static_cast<int> (ir.size()));
    // The whole signal goes in one call. It completes 15 tail blocks of 128, so the caller meets
    // one hand-over after another without returning in between.
    withThread.process (x.data(), threaded.data(), static_cast<int> (x.size()));
    withoutThread.process (x.data(), onCaller.data(), static_cast<int> (x.size()));
    EXPECT_EQ (threaded, onCaller) << "the same jobs, on either thread";
    EXPECT_FALSE (withoutThread.getBackgroundThread().isThreadRunning());
}
