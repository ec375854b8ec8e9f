/*
 * Checks the choice of the oversampling factor and the decimator that brings oversampled blocks
 * back to the host rate. The filter kernel is written out in double precision and summed directly,
 * and the decimator's block-by-block output must match that sum. A constant input then checks the
 * level it settles at.
 */
#include "engine/down.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The decimator's kernel written out: 29 taps per phase, 32 phases per host sample.
double kernel (int phase, int tap)
{
    // Taps outside the kernel weigh nothing. This lets the direct sum run over the whole input,
    // including samples later than the output, whose tap number is negative.
    if (tap < 0 || tap > 28)
        return 0.0;
    const double x = tap - 13.5 - phase / 32.0;
    const double u = tap + 1.5 - phase / 32.0;
    const double y = 0.9 * pi * x;
    // At phase 16 and tap 14, x is 14 - 13.5 - 0.5 = 0 and the quotient would be 0 / 0, so the
    // limit 1 is used. The window is also at its peak of 1 there, and the kernel returns 0.9.
    const double sinc = y == 0.0 ? 1.0 : std::sin (y) / y;
    const double w = 0.3839061756645 - 0.4896540480355 * std::cos (2.0 * pi * u / 30.0)
                     + 0.118186103398 * std::cos (4.0 * pi * u / 30.0) - 0.0082536729025 * std::cos (6.0 * pi * u / 30.0);
    return 0.9 * sinc * w;
}
} // namespace

TEST (Oversampling, FactorBringsTheVoiceRateTo170kHz)
{
    struct Case { float hostRate; int factor; float voiceRate; };
    // The factor doubles until the voice rate is high enough, but stops at 8: 44100 * 2 is only
    // 88200, so 4 is taken, while 8000 stays at 64000.
    const Case cases[] = {
        { 8000.0f, 8, 64000.0f }, { 22050.0f, 8, 176400.0f }, { 44100.0f, 4, 176400.0f }, { 48000.0f, 4, 192000.0f },
        { 88200.0f, 2, 176400.0f }, { 96000.0f, 2, 192000.0f }, { 192000.0f, 1, 192000.0f },
    };
    for (const auto& c : cases)
    {
        const auto o = chooseOversampling (c.hostRate);
        EXPECT_EQ (o.factor, c.factor) << c.hostRate;
        EXPECT_EQ (o.oversampledRate, c.voiceRate) << c.hostRate;
    }
}

TEST (Downsampler, SetFactorRoundsUpToAPowerOfTwo)
{
    struct Case { int requested; int factor; };
    // Requests below 1 become 1 and those above 32 become 32.
    for (const auto c : { Case { -3, 1 }, Case { 0, 1 }, Case { 1, 1 }, Case { 3, 4 }, Case { 8, 8 }, Case { 9, 16 }, Case { 64, 32 } })
    {
        Downsampler d;
        d.setFactor (c.requested);
        EXPECT_EQ (d.getFactor(), c.factor) << c.requested;
    }
}

TEST (Downsampler, OutputEqualsTheDirectFormula)
{
    constexpr int blocks = 6; // longer than the kernel, so the carried sums matter
    for (const int factor : { 1, 2, 4, 8 })
    {
        std::mt19937 rng (static_cast<unsigned> (factor));
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        const int numIn = blocks * subBlockSize * factor;
        std::vector<float> in (static_cast<size_t> (numIn));
        for (auto& v : in)
            v = dist (rng);

        Downsampler d;
        d.setFactor (factor);
        std::vector<float> out (blocks * subBlockSize);
        // One Downsampler handles the blocks in order, because a block's input still affects
        // outputs of later blocks.
        for (int b = 0; b < blocks; ++b)
            d.process (in.data() + b * subBlockSize * factor, out.data() + b * subBlockSize);

        // The 32 phases are shared out evenly among the inputs of one host sample. At factor 4 the
        // stride is 8, so input 5 uses phase (5 % 4) * 8 = 8 and is delayed from host sample 5 / 4
        // = 1.
        const int stride = 32 / factor;
        for (int n = 0; n < blocks * subBlockSize; ++n)
        {
            double y = 0.0;
            for (int m = 0; m < numIn; ++m)
                y += in[static_cast<size_t> (m)] * kernel ((m % factor) * stride, n - m / factor);
            y /= factor;
            ASSERT_NEAR (out[static_cast<size_t> (n)], y, 2.0e-5) << "factor " << factor << " output " << n;
        }
    }
}

TEST (Downsampler, ConstantInputSettlesAtTheKernelsDcGain)
{
    for (const int factor : { 1, 2, 4, 8 })
    {
        Downsampler d;
        d.setFactor (factor);
        const std::vector<float> ones (static_cast<size_t> (subBlockSize * factor), 1.0f);
        float out[subBlockSize];
        d.process (ones.data(), out);
        // The first output reaches only tap 0, at the faint outer end of the kernel.
        EXPECT_LT (out[0], 0.01f) << "factor " << factor; // starts from an empty pipeline
        for (int b = 0; b < 2; ++b)                       // 28 outputs until every tap sees input
            d.process (ones.data(), out);
        for (float v : out)
            EXPECT_NEAR (v, 1.00006f, 5.0e-5f) << "factor " << factor;
    }
}
