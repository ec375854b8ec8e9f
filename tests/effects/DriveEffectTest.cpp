/*
 * Checks the drive's saturation curve and tone cutoff as plain numbers, then its in-place stereo
 * processing. The caller owns the mix and enable smoothers and hands them to process, so the tests
 * first bring them to rest at known values. Seeded noise serves as input, and a copy of it is kept
 * because process overwrites its buffers. Dry output is compared bit for bit, and the fade is
 * rebuilt from the dry input and a second unit that is fully on.
 */
#include "effects/DriveEffect.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// Preparing after the target is set leaves the smoother at rest on that value. A target set later
// then ramps over 10 ms, which is 480 samples at 48 kHz.
void settle (LinearSmoother& s, float value)
{
    s.setTargetValue (value);
    s.prepare (rate, 0.01);
}

std::vector<float> noise (int n, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> v (static_cast<size_t> (n));
    for (auto& x : v)
        x = random.nextFloat() * 2.0f - 1.0f;
    return v;
}
} // namespace

TEST (DriveEffect, SaturationCurve)
{
    const float limit = std::erf (1.25f); // 0.92290
    // The expected curve is erf (1.25 * v / (1 + |v|)) with v = gain * x. For x = 0.1 at drive 1,
    // v = 0.45, v / 1.45 = 0.310 and the result is about 0.417. For huge input the fraction tends
    // to 1, which is why erf (1.25) is the limit.
    struct Case { const char* name; float x; float drive; float expected; float tolerance; };
    const Case cases[] = {
        { "huge input, no drive", 1e6f, 0.0f, limit, 1e-5f },
        { "huge negative input, full drive", -1e6f, 1.0f, -limit, 1e-5f },
        { "loud input, held drive of 10", 1e4f, 10.0f, limit, 1e-5f },
        { "small input, no drive: slope 1.25 * 2 / sqrt(pi)", 1e-6f, 0.0f, 1.4104739e-6f, 1e-10f },
        { "drive 1 is a gain of 4.5", 0.1f, 1.0f, std::erf (1.25f * 0.45f / 1.45f), 1e-6f },
        { "drive 1, negative", -0.1f, 1.0f, -std::erf (1.25f * 0.45f / 1.45f), 1e-6f },
        { "silence", 0.0f, 1.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (DriveEffect::shape (c.x, c.drive), c.expected, c.tolerance) << c.name;

    // Starts below the curve's lowest value, -0.923, so the first comparison holds.
    float previous = -1.0f;
    for (float x = -4.0f; x <= 4.0f; x += 0.01f)
    {
        const float y = DriveEffect::shape (x, 0.5f);
        ASSERT_GE (y, previous) << "monotonic at " << x;
        ASSERT_LT (std::abs (y), limit + 1e-6f) << x;
        previous = y;
    }
}

TEST (DriveEffect, ToneSetsTheLowPassCutoff)
{
    struct Case { float tone; float hz; };
    // The cutoff follows 500 * 10^tone, so the middle setting is the geometric mean: 500 * sqrt
    // (10) = 1581.14 Hz.
    for (const auto c : { Case { 0.0f, 500.0f }, Case { 0.5f, 1581.1388f }, Case { 1.0f, 5000.0f } })
    {
        DriveEffect drive;
        drive.setTone (c.tone);
        EXPECT_NEAR (drive.getToneCutoff(), c.hz, 0.01f) << "tone " << c.tone;
    }
}

TEST (DriveEffect, MixZeroReturnsTheDrySignalExactly)
{
    for (const float amount : { 0.0f, 0.5f, 1.0f })
    {
        DriveEffect drive;
        drive.prepare (rate);
        drive.setDrive (amount);
        LinearSmoother mix, enable;
        settle (mix, 0.0f);
        settle (enable, 1.0f);

        // Different seeds per channel, so that swapped channels would fail the comparison.
        const auto inL = noise (2048, 1), inR = noise (2048, 2);
        auto left = inL, right = inR;
        drive.process (left.data(), right.data(), 2048, mix, enable);
        EXPECT_EQ (left, inL) << "drive " << amount;
        EXPECT_EQ (right, inR) << "drive " << amount;
    }
}

TEST (DriveEffect, SwitchingOnCrossfadesFromDryToTheEffectOverTheRamp)
{
    DriveEffect fading, on;
    for (auto* d : { &fading, &on })
    {
        d->prepare (rate);
        d->setDrive (0.4f);
    }
    LinearSmoother mixA, mixB, enableA, enableB;
    settle (mixA, 1.0f);
    settle (mixB, 1.0f);
    settle (enableA, 0.0f);
    settle (enableB, 1.0f);
    enableA.setTargetValue (1.0f);

    // Longer than the 480-sample ramp, so the last sample lies well after the fade.
    const int n = 1024;
    const auto dry = noise (n, 3);
    auto fadedL = dry, fadedR = dry, wetL = dry, wetR = dry;
    fading.process (fadedL.data(), fadedR.data(), n, mixA, enableA);
    on.process (wetL.data(), wetR.data(), n, mixB, enableB);

    // A third smoother with the same history repeats the enable curve. It must be stepped exactly
    // once per sample to stay aligned with the one inside process.
    LinearSmoother ramp;
    settle (ramp, 0.0f);
    ramp.setTargetValue (1.0f);
    for (size_t i = 0; i < static_cast<size_t> (n); ++i)
    {
        const float e = ramp.getNextValue();
        ASSERT_NEAR (fadedL[i], (1.0f - e) * dry[i] + e * wetL[i], 1e-6f) << "sample " << i;
    }
    EXPECT_EQ (fadedL[static_cast<size_t> (n - 1)], wetL[static_cast<size_t> (n - 1)]); // done after 10 ms
}
