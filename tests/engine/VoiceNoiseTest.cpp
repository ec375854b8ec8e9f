/*
 * Renders a block holding a constant through a fresh noise source at four sample rates and checks
 * what was added for its bound, mean and RMS.
 */
#include "engine/vnoise.h"

#include "engine/blocksize.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (VoiceNoise, AddsBoundedZeroMeanNoiseAtEveryRate)
{
    constexpr float level = 0.25f;
    constexpr float offset = 1.0f; // the noise is added to what the block holds
    for (const float rate : { 32000.0f, 40000.0f, 176400.0f, 384000.0f })
    {
        VoiceNoise noise;
        noise.setSampleRate (rate);
        double sum = 0.0, sumSquares = 0.0;
        int samples = 0;
        float block[subBlockSize];
        for (int b = 0; b < 20000; ++b)
        {
            std::fill (std::begin (block), std::end (block), offset);
            noise.renderBlock (block, level);
            for (float v : block)
            {
                const double x = v - offset;
                // The extra 1.0e-6 covers the float rounding that adding noise to an offset of 1.0
                // brings.
                ASSERT_LE (std::abs (x), level + 1.0e-6) << rate;
                sum += x;
                sumSquares += x * x;
                ++samples;
            }
        }
        const double mean = sum / samples;
        const double rms = std::sqrt (sumSquares / samples);
        EXPECT_NEAR (mean, 0.0, 0.01) << rate;
        // Silence would pass the bound and the mean, so the RMS must also exceed 0.25 * 0.25 =
        // 0.0625.
        EXPECT_GT (rms, 0.25 * level) << rate;
    }
}
