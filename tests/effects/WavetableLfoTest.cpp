/*
 * Ticks a low-frequency oscillator one sample at a time and checks its table step, its sine output
 * and its stepped random output. Rate, amplitude and seed are set around prepare, and each tick
 * then advances the phase and returns a smoothed value. Long runs over whole cycles give the
 * range, timing and number of distinct steps.
 */
#include "effects/WavetableLfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

TEST (WavetableLfo, RateAndIncrement)
{
    struct Case { const char* name; double sampleRate; float requested; float rate; float increment; };
    // The increment is the distance moved per sample through a cycle of 1024 table positions: 3 /
    // 44100 * 1024 is about 0.0697.
    const Case cases[] = {
        { "3 Hz at 44.1 kHz", 44100.0, 3.0f, 3.0f, 0.0696599f },
        { "0 Hz is raised to 0.01", 44100.0, 0.0f, 0.01f, 0.01f / 44100.0f * 1024.0f },
        { "20 Hz at 48 kHz", 48000.0, 20.0f, 20.0f, 20.0f / 48000.0f * 1024.0f },
    };
    for (const auto& c : cases)
    {
        WavetableLfo lfo;
        lfo.prepare (c.sampleRate);
        lfo.setRate (c.requested);
        EXPECT_FLOAT_EQ (lfo.getRate(), c.rate) << c.name;
        EXPECT_NEAR (lfo.getIncrement(), c.increment, 1e-7f) << c.name;
    }

    // A rate set before prepare is kept and applied to the new rate.
    WavetableLfo early;
    early.setRate (5.0f);
    early.prepare (32000.0);
    EXPECT_FLOAT_EQ (early.getIncrement(), 5.0f / 32000.0f * 1024.0f);
}

TEST (WavetableLfo, SineSpansZeroToOneAndAmplitudeDrawsItToTheMiddle)
{
    constexpr double rate = 48000.0;
    struct Case { float amplitude; float low; float high; };
    for (const auto c : { Case { 1.0f, 0.0f, 1.0f }, Case { 0.5f, 0.25f, 0.75f }, Case { 0.0f, 0.5f, 0.5f } })
    {
        WavetableLfo lfo;
        lfo.setAmplitude (c.amplitude);
        lfo.prepare (rate);
        lfo.setRate (2.0f);
        float low = 1e9f, high = -1e9f;
        int peakAt = 0;
        for (int n = 0; n < 24000; ++n) // one cycle
        {
            const float v = lfo.tickSine();
            low = std::min (low, v);
            // The comparison has to precede the update of high, so that peakAt records the first
            // sample reaching the maximum.
            if (v > high)
                peakAt = n;
            high = std::max (high, v);
        }
        EXPECT_NEAR (low, c.low, 2e-3f) << "amplitude " << c.amplitude;
        EXPECT_NEAR (high, c.high, 2e-3f) << "amplitude " << c.amplitude;
        // At amplitude 0 the output stays at the middle and has no meaningful peak position.
        if (c.amplitude > 0.0f)
        {
            // A quarter cycle, plus the smoothing's lag of about 1.6 ms.
            EXPECT_NEAR (peakAt, 6000 + 76, 20) << "amplitude " << c.amplitude;
        }
    }
}

TEST (WavetableLfo, RandomHoldsTwoStepsPerCycleAndBothMappingsShareTheSequence)
{
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.1f;
    WavetableLfo bipolar, unipolar;
    for (auto* lfo : { &bipolar, &unipolar })
    {
        // Equal seeds and equal tick counts keep the two oscillators on the same random values, so
        // their outputs can be compared sample by sample.
        lfo->setSeed (77);
        lfo->setAmplitude (amplitude);
        lfo->prepare (rate);
        lfo->setRate (3.0f); // a step every 8000 samples
    }

    std::vector<float> steps;
    for (int n = 1; n <= 8 * 16000; ++n)
    {
        const float b = bipolar.tickRandom();
        const float u = unipolar.tickRandomUnipolar();
        ASSERT_LE (std::abs (b), amplitude) << n;
        // The unipolar form maps -0.1 to 0.1 onto 0 to 0.1, so 0.04 becomes 0.07.
        ASSERT_NEAR (u, (b / amplitude + 1.0f) * 0.5f * amplitude, 1e-6f) << n;
        if (n % 8000 == 7990) // settled at the end of a step
            steps.push_back (b);
    }
    // Sorting brings equal values together, as std::unique drops adjacent repeats only. The 128000
    // samples hold 16 steps of 8000, and all must differ.
    std::sort (steps.begin(), steps.end());
    EXPECT_EQ (std::unique (steps.begin(), steps.end()) - steps.begin(), 16) << "a fresh value at every step";
}
