/*
 * Runs known signals in place through a stereo delay line and compares the result with delays
 * computed directly from a saved dry copy. A delay set before prepare applies at once, while one
 * set afterwards is approached gradually, and the tests use that order to pick settled or gliding
 * behaviour.
 */
#include "effects/PreDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> ramp (int n, float offset)
{
    std::vector<float> x (static_cast<size_t> (n));
    // Neighbouring values differ by 1, so a read one sample off is obvious, and the repeat every
    // 1000 keeps values small enough for the float tolerance.
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t> (i)] = offset + static_cast<float> (i % 1000);
    return x;
}
} // namespace

TEST (PreDelayLine, DelaysBothChannelsWithLinearInterpolation)
{
    struct Case { float delay; };
    for (const auto c : { Case { 0.0f }, Case { 1.0f }, Case { 37.0f }, Case { 2.25f }, Case { 24000.5f } })
    {
        PreDelayLine line;
        line.setDelay (c.delay);
        line.prepare (48000.0);  // jumps to the delay

        // Longer than the line, so the indices wrap around it.
        constexpr int n = PreDelayLine::lineLength + 5000;
        auto left = ramp (n, 0.0f), right = ramp (n, 0.5f);
        const auto dryLeft = left, dryRight = right;
        line.process (left.data(), right.data(), n);

        const auto whole = static_cast<int> (std::floor (c.delay));
        const float f = c.delay - static_cast<float> (whole);
        auto expected = [&] (const std::vector<float>& x, int i)
        {
            // Positions before the start read as zero, matching a line that is empty after
            // prepare.
            auto at = [&] (int k) { return k >= 0 ? x[static_cast<size_t> (k)] : 0.0f; };
            // A delay of 2.25 takes 0.75 of the sample two back and 0.25 of the one three back.
            return (1.0f - f) * at (i - whole) + f * at (i - whole - 1);
        };
        for (int i = 0; i < n; i += 7)
        {
            ASSERT_NEAR (left[static_cast<size_t> (i)], expected (dryLeft, i), 1e-3f) << "delay " << c.delay << " at " << i;
            ASSERT_NEAR (right[static_cast<size_t> (i)], expected (dryRight, i), 1e-3f) << "delay " << c.delay << " at " << i;
        }
    }
}

TEST (PreDelayLine, ChangesGlideOverATenthOfASecond)
{
    struct Case { double rate; int steps; };
    for (const auto c : { Case { 44100.0, 4410 }, Case { 48000.0, 4800 } })
    {
        PreDelayLine line;
        line.prepare (c.rate);
        EXPECT_EQ (line.getRampSteps(), c.steps) << c.rate;
        EXPECT_EQ (line.getSampleRate(), c.rate);
    }

    // A constant input reads the same through any delay; a step input shows where
    // the read position is: halfway through the glide it lies between the two delays.
    PreDelayLine line;
    line.setDelay (0.0f);
    line.prepare (44100.0);
    std::vector<float> left (20000), right (20000);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = static_cast<float> (i);
    line.setDelay (1000.0f);
    line.process (left.data(), right.data(), static_cast<int> (left.size()));

    // The glide steps before each read, so index 1000 has had 1001 of the 4410 steps. With input
    // equal to its index, the output there is about 773.02.
    const float delayAt1000 = 1000.0f * 1001.0f / 4410.0f;                 // 226.98 samples
    EXPECT_NEAR (left[1000], 1000.0f - delayAt1000, 0.01f);                // fractional, mid-glide
    EXPECT_FLOAT_EQ (left[10000], 9000.0f);                                // settled
}
