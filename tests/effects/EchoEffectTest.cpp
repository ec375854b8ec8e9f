/*
 * Checks the echo's delay time first as a reported number, then as the arrival of an impulse, and
 * last the stability of its feedback loop. A Setting is pushed through setUp, after which process
 * runs in place over blocks with mix and enable smoothers owned by the test. Mix is held at 1, so
 * the output holds the echoes without the dry input. The delay is not steady right after
 * preparation, so the arrival test runs silence through the effect before it sends its impulse.
 */
#include "effects/EchoEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The buffer-limit cases subtract this from the longest delay, so it has to equal the depth the
// effect itself keeps free.
constexpr float wowDepthSeconds = 0.0008f;

// Target first, then prepare, so the smoother starts at rest on the value. The rate is a parameter
// because the cases run at different sample rates.
void settle (LinearSmoother& s, float value, double rate)
{
    s.setTargetValue (value);
    s.prepare (rate, 0.01);
}

// With sync on, the time comes from division and tempo; with sync off, from rate. The synced cases
// still set rate to division / 20, as 7 / 20 = 0.35.
struct Setting
{
    bool sync = false;
    int division = 0;
    float rate = 0.0f;   // normalised "Echo Rate"
    double tempo = 120.0;
    float feedback = 0.0f;
};

// Set up as the processor does: prepare, the parameter push, then reset.
void setUp (EchoEffect& echo, double sampleRate, const Setting& s)
{
    echo.prepare (sampleRate);
    echo.setTempo (s.tempo);
    echo.setSync (s.sync);
    echo.setDivision (s.division);
    echo.setTime (s.rate);
    echo.setFeedback (s.feedback);
    echo.setEnabled (1.0f);
    echo.reset();
}
} // namespace

TEST (EchoEffect, DelayTimeFromRateDivisionAndTempo)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The longest delay in seconds at 44.1 kHz. The wow depth is taken off so that the delay still
    // fits into the buffer when the wow lengthens it.
    const double buffer441 = (EchoEffect::bufferLength - 2) / 44100.0 - wowDepthSeconds;

    struct Case { const char* name; Setting setting; double seconds; };
    // Free times follow 1 - 0.999 * rate, so 0.5 gives 0.5005 s. Synced times are beats * 60 /
    // tempo: 2 bars are 8 beats, or 4 s at 120. The triplet is expected as the rounded 0.0208, not
    // the exact 0.020833, and the tolerance of 1e-6 tells them apart. A tempo of 1e-300 is finite
    // and positive, so it does not fall back to 120 but gives an enormous time that must be held.
    const Case cases[] = {
        { "free, rate 0", { false, 0, 0.0f }, 1.0 },
        { "free, rate 0.5", { false, 0, 0.5f }, 0.5005 },
        { "free, rate 1", { false, 0, 1.0f }, 0.001 },
        { "sync, 2 bars at 120", { true, 0, 0.0f, 120.0 }, 4.0 },
        { "sync, 1 beat at 120", { true, 7, 0.35f, 120.0 }, 0.5 },
        { "sync, 1/64 triplet at 120", { true, 20, 1.0f, 120.0 }, 0.0208 },
        { "sync, 1 beat at 90", { true, 7, 0.35f, 90.0 }, 60.0 / 90.0 },
        { "sync, tempo NaN counts as 120", { true, 7, 0.35f, nan }, 0.5 },
        { "sync, tempo 0 counts as 120", { true, 7, 0.35f, 0.0 }, 0.5 },
        { "sync, negative tempo counts as 120", { true, 7, 0.35f, -40.0 }, 0.5 },
        { "sync, infinite tempo counts as 120", { true, 7, 0.35f, inf }, 0.5 },
        { "sync, 2 bars at 50 is held to the buffer", { true, 0, 0.0f, 50.0 }, buffer441 },
        { "sync, tiny tempo is held to the buffer", { true, 0, 0.0f, 1e-300 }, buffer441 },
    };
    for (const auto& c : cases)
    {
        EchoEffect echo;
        setUp (echo, 44100.0, c.setting);
        EXPECT_NEAR (echo.getTimeSeconds(), c.seconds, 1e-6) << c.name;
    }

    // Rate 0 keeps 0.001 as its last value: a tempo change recomputes the free time from it.
    EchoEffect echo;
    echo.setTime (0.0f);
    EXPECT_FLOAT_EQ (echo.getTimeSeconds(), 1.0f);
    echo.setTempo (100.0);
    // With the kept rate of 0.001 the time is 1 - 0.999 * 0.001 = 0.999001, no longer the 1.0 that
    // rate 0 gave.
    EXPECT_NEAR (echo.getTimeSeconds(), 0.999001, 1e-6);
}

TEST (EchoEffect, ImpulseArrivesAfterTheDelayTime)
{
    struct Case { const char* name; double sampleRate; Setting setting; double seconds; };
    const Case cases[] = {
        { "free, rate 0", 44100.0, { false, 0, 0.0f }, 1.0 },
        { "free, rate 0.5", 44100.0, { false, 0, 0.5f }, 0.5005 },
        { "free, rate 1", 44100.0, { false, 0, 1.0f }, 0.001 },
        { "sync, 1 beat at 120", 48000.0, { true, 7, 0.35f, 120.0 }, 0.5 },
        // 4 s do not fit into the buffer at 96 kHz: the echo comes at its end, not wrapped round.
        { "sync, 2 bars at 120 and 96 kHz", 96000.0, { true, 0, 0.0f, 120.0 },
          (EchoEffect::bufferLength - 2) / 96000.0 - wowDepthSeconds },
    };
    for (const auto& c : cases)
    {
        EchoEffect echo;
        setUp (echo, c.sampleRate, c.setting);
        LinearSmoother mix, enable;
        settle (mix, 1.0f, c.sampleRate); // wet only
        settle (enable, 1.0f, c.sampleRate);

        // Right after prepare the wow's amplitude ramps down from 1 s to its depth,
        // which pulls the glided delay far off; the glide brings it back within 2.5 s.
        const auto settleFrames = static_cast<int> (2.5 * c.sampleRate);
        const auto delayFrames = c.seconds * c.sampleRate;
        // The extra 50 ms leave room for an echo that arrives late through the wow and the
        // filters.
        const auto total = settleFrames + static_cast<int> (delayFrames + 0.05 * c.sampleRate);
        std::vector<float> left (static_cast<size_t> (total)), right (static_cast<size_t> (total));
        left[static_cast<size_t> (settleFrames)] = 0.5f;
        right[static_cast<size_t> (settleFrames)] = 0.5f;
        // The last block is shortened, since the total is not a multiple of 512 in general and
        // process must not run past the vectors.
        for (int start = 0; start < total; start += 512)
            echo.process (left.data() + start, right.data() + start, std::min (512, total - start), mix, enable);

        // The search starts at the impulse's own frame, which skips whatever came out while the
        // delay settled. The strict comparison keeps the earliest of equal peaks.
        size_t peak = static_cast<size_t> (settleFrames);
        for (size_t i = peak; i < left.size(); ++i)
            if (std::abs (left[i]) > std::abs (left[peak]))
                peak = i;
        const double arrival = static_cast<double> (peak) - settleFrames;
        // At 48 kHz this is 0.0008 * 48000 + 3 = 41.4 frames.
        const double tolerance = wowDepthSeconds * c.sampleRate + 3.0; // wow, and the write filters' delay
        EXPECT_NEAR (arrival, delayFrames, tolerance) << c.name;
        EXPECT_GT (std::abs (left[peak]), 0.05f) << c.name; // well above the write noise
    }
}

TEST (EchoEffect, HighestFeedbackStaysBoundedOver30Seconds)
{
    constexpr double rate = 44100.0;
    EchoEffect echo;
    setUp (echo, rate, { false, 0, 0.9f, 120.0, 1.15f }); // 100 ms: three hundred round trips
    LinearSmoother mix, enable;
    settle (mix, 1.0f, rate);
    settle (enable, 1.0f, rate);

    juce::Random random (42);
    constexpr int blockSize = 512;
    std::vector<float> left (blockSize), right (blockSize);
    // 30 * 44100 / 512 rounds down to 2583 whole blocks.
    const int blocks = static_cast<int> (30.0 * rate) / blockSize;
    float peak = 0.0f;
    double lastSecondEnergy = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // Four blocks are 2048 samples or 46 ms, less than one delay time. After that the
            // input is silent, so sound can only come from the loop. A factor of 1.15 per trip
            // would grow to about 1e18 over 30 s if nothing held it.
            const bool burst = b < 4;
            left[static_cast<size_t> (i)] = burst ? random.nextFloat() - 0.5f : 0.0f;
            right[static_cast<size_t> (i)] = burst ? random.nextFloat() - 0.5f : 0.0f;
        }
        echo.process (left.data(), right.data(), blockSize, mix, enable);
        for (int i = 0; i < blockSize; ++i)
        {
            const float l = left[static_cast<size_t> (i)], r = right[static_cast<size_t> (i)];
            // Checked before the peak is updated, because std::max with the old peak first would
            // silently pass over a NaN.
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "block " << b;
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
            // 44100 / 512 rounds down to 86 blocks, about the last second.
            if (b >= blocks - static_cast<int> (rate) / blockSize)
                lastSecondEnergy += l * l;
        }
    }
    EXPECT_LT (peak, 2.0f);
    // The loop gain is above 1, so the echoes are still there, held by the saturation.
    EXPECT_GT (lastSecondEnergy / rate, 1e-3);
}
