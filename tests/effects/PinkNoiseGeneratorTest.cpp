/*
 * Checks a pink noise source that keeps a set of held random rows, renews one per call and outputs
 * their scaled sum. The row choice is tested alone, then the rows are watched call by call, then
 * level and spectrum are measured over a long run. The last test rebuilds the generator from
 * juce::Random and demands bit-identical output from single calls and from blocks, which share one
 * running call counter.
 */
#include "effects/PinkNoiseGenerator.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr int numRows = PinkNoiseGenerator::numRows;

// Returns a copy, so a snapshot taken before a call can be compared with one taken after it.
std::array<float, numRows> rowsOf (const PinkNoiseGenerator& g)
{
    std::array<float, numRows> rows {};
    for (int k = 0; k < numRows; ++k)
        rows[static_cast<size_t> (k)] = g.getRow (k);
    return rows;
}
} // namespace

TEST (PinkNoiseGenerator, RowRenewedByEachCall)
{
    struct Case { std::uint32_t counter; int row; };
    // The row is the number of trailing zero bits in the counter, capped at 15: 12 is binary 1100,
    // giving row 2, while 65536 has sixteen zeros and still gives 15. Low rows therefore change
    // often and high rows rarely.
    const Case cases[] = {
        { 1, 0 }, { 2, 1 }, { 3, 0 }, { 4, 2 }, { 8, 3 }, { 12, 2 }, { 16384, 14 },
        { 32768, 15 }, { 65536, 15 }, { 98304, 15 }, { 0x80000000u, 15 }, { 0xffffffffu, 0 },
        { 0, numRows }, // the wrap renews every row
    };
    for (const auto& c : cases)
        EXPECT_EQ (PinkNoiseGenerator::rowForCounter (c.counter), c.row) << "counter " << c.counter;
}

TEST (PinkNoiseGenerator, EachCallRenewsOneRowAndSumsThem)
{
    PinkNoiseGenerator g (1234);
    auto before = rowsOf (g);
    for (const float r : before)
        ASSERT_EQ (r, 0.0f);

    // Three times 32768 calls renew the slowest row, 15, three times, so its replacement is
    // checked as well as its first draw.
    for (std::uint32_t call = 1; call <= 3u * 32768u; ++call)
    {
        const float y = g.nextSample();
        const auto after = rowsOf (g);

        float sum = 0.0f;
        for (int k = 0; k < numRows; ++k)
        {
            const auto i = static_cast<size_t> (k);
            const bool renewed = k == PinkNoiseGenerator::rowForCounter (call);
            ASSERT_EQ (after[i] != before[i], renewed) << "call " << call << ", row " << k;
            ASSERT_GE (after[i], -1.0f);
            ASSERT_LT (after[i], 1.0f);
            sum += after[i];
        }
        // The tolerance allows for rounding: this sum is formed afresh on each call, and adding
        // floats in another order can change the last digits.
        ASSERT_NEAR (y, 0.4330127f * sum * 0.2f, 1e-4f) << "call " << call;
        before = after;
    }
}

TEST (PinkNoiseGenerator, LevelAndSpectralSlope)
{
    constexpr int fftOrder = 12;
    constexpr int fftSize = 1 << fftOrder;
    constexpr int frames = 1024; // about 95 s at 44.1 kHz
    constexpr int warmUp = 32768; // until every row has been drawn

    PinkNoiseGenerator g (42);
    // Row 15 is first drawn at call 32768. Measuring earlier would include rows still at zero and
    // read too low a level.
    for (int n = 0; n < warmUp; ++n)
        g.nextSample();

    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // JUCE's frequency-only transform needs twice the FFT size as working space, although the
    // input fills just the first half.
    std::vector<float> buffer (2 * fftSize);
    std::vector<double> power (fftSize / 2 + 1, 0.0);
    double sumOfSquares = 0.0;

    for (int frame = 0; frame < frames; ++frame)
    {
        for (int n = 0; n < fftSize; ++n)
        {
            const float y = g.nextSample();
            sumOfSquares += static_cast<double> (y) * y;
            buffer[static_cast<size_t> (n)] = y;
        }
        window.multiplyWithWindowingTable (buffer.data(), fftSize);
        fft.performFrequencyOnlyForwardTransform (buffer.data());
        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += static_cast<double> (buffer[bin]) * buffer[bin];
    }

    const double rms = std::sqrt (sumOfSquares / (static_cast<double> (frames) * fftSize));
    EXPECT_NEAR (rms, 0.2, 0.01);

    // Octave bands from bin 8 to bin 512 (86 Hz to 5.5 kHz at 44.1 kHz): a
    // pink spectrum puts the same power in each, so the density falls 3 dB
    // per octave. A least-squares line through the band densities.
    std::vector<double> octave, densityDb;
    for (int low = 8; low < 512; low *= 2)
    {
        double bandPower = 0.0;
        for (int bin = low; bin < 2 * low; ++bin)
            bandPower += power[static_cast<size_t> (bin)];
        octave.push_back (std::log2 (static_cast<double> (low)));
        // A band starting at bin low is also low bins wide, so this division gives the mean power
        // per bin. Equal band powers then drop by 10 log10(2), about 3 dB, from one band to the
        // next.
        densityDb.push_back (10.0 * std::log10 (bandPower / low));
    }
    const auto count = static_cast<double> (octave.size());
    double meanX = 0.0, meanY = 0.0;
    for (size_t i = 0; i < octave.size(); ++i)
    {
        meanX += octave[i] / count;
        meanY += densityDb[i] / count;
    }
    double covariance = 0.0, variance = 0.0;
    for (size_t i = 0; i < octave.size(); ++i)
    {
        covariance += (octave[i] - meanX) * (densityDb[i] - meanY);
        variance += (octave[i] - meanX) * (octave[i] - meanX);
    }
    // The x values are base-2 logarithms of the bin, one apart per octave, so the slope is already
    // in dB per octave.
    EXPECT_NEAR (covariance / variance, -3.0, 0.5) << "dB per octave";
}

TEST (PinkNoiseGenerator, InstancesRunTheirOwnSequences)
{
    PinkNoiseGenerator a, b;
    bool differ = false;
    for (int n = 0; n < 16 && ! differ; ++n)
        differ = a.nextSample() != b.nextSample();
    EXPECT_TRUE (differ);
}

// The generator draws juce::Random's uniform sequence for its seed (its own copy
// of the generator, for speed), and a block gives what single calls give.
TEST (PinkNoiseGenerator, DrawsJuceRandomsSequenceOneCallOrABlockAtATime)
{
    for (const juce::int64 seed : { juce::int64 { 1 }, juce::int64 { 7 }, juce::int64 { 0x123456789ab } })
    {
        juce::Random random (seed);
        std::array<float, numRows> rows {};
        float sum = 0.0f;
        PinkNoiseGenerator single (seed), blocks (seed);
        std::vector<float> block;
        int n = 0;
        // The uneven lengths make blocks start at odd points of the row pattern, and their total
        // of 71134 calls passes the renewals of row 15 at 32768 and 65536.
        for (int length : { 1, 5, 128, 1000, 70000 })
        {
            block.resize (static_cast<size_t> (length));
            blocks.nextSamples (block.data(), length);
            for (int i = 0; i < length; ++i)
            {
                const int row = PinkNoiseGenerator::rowForCounter (static_cast<std::uint32_t> (++n));
                const float fresh = random.nextFloat() * 2.0f - 1.0f;
                // The sum is updated by the difference instead of being added up again. The
                // comparisons below are exact, so this order of float operations has to match the
                // generator's.
                sum += fresh - rows[static_cast<size_t> (row)];
                rows[static_cast<size_t> (row)] = fresh;
                const float expected = 0.4330127f * sum * 0.2f;
                ASSERT_EQ (single.nextSample(), expected) << "seed " << seed << ", call " << n;
                ASSERT_EQ (block[static_cast<size_t> (i)], expected) << "seed " << seed << ", call " << n << " in a block";
            }
        }
    }
}
