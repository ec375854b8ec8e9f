/*
 * Measures the phaser from outside: one test checks the static sweep-to-coefficient mapping, the
 * other two run whole blocks in place through a prepared instance. The frequency test feeds a
 * single impulse and evaluates the Fourier sum of the output at chosen frequencies, so the impulse
 * response yields the gain directly. Mix and enable live in smoothers owned by the test and are
 * handed to each process call.
 */
#include "effects/PhaserEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

TEST (PhaserEffect, CoefficientAtTheSweepEnds)
{
    struct Case { float sweep; double rate; float expected; };
    const Case cases[] = {
        { 0.0f, 44100.0, 0.66118f },   // 80 Hz
        { 1.0f, 44100.0, 0.31139f },   // 8 kHz
        { 0.0f, 16000.0, 0.65281f },
        { 1.0f, 16000.0, 0.0033467f }, // 8 kHz is the Nyquist frequency: held at 0.99 of it
    };
    for (const auto& c : cases)
        EXPECT_NEAR (PhaserEffect::coefficient (c.sweep, c.rate), c.expected, 1e-5f)
            << "sweep " << c.sweep << " at " << c.rate << " Hz";
}

TEST (PhaserEffect, ChainIsAllPassWithoutFeedbackAndColouredWithIt)
{
    // The LFO at its slowest barely moves over the measurement, so the chain is
    // effectively time-invariant; the wet-only mix shows the chain alone.
    constexpr double rate = 48000.0;
    constexpr int length = 8192;
    const double probesHz[] = { 50.0, 300.0, 1000.0, 2500.0, 7000.0, 15000.0, 22000.0 };

    struct Case { const char* name; float feedback; bool flat; };
    for (const auto c : { Case { "no feedback", 0.0f, true }, Case { "feedback 0.9", 0.9f, false } })
    {
        // A new phaser per case keeps the all-pass and feedback state of one run out of the next.
        PhaserEffect phaser;
        phaser.setFeedback (c.feedback);
        phaser.prepare (rate);
        phaser.getLfo().setRate (0.0f); // raised to 0.01 Hz
        phaser.reset();
        LinearSmoother mix, enable;
        for (auto* s : { &mix, &enable })
        {
            // The target comes before prepare, which jumps to it. Set afterwards, it would start a
            // ramp, and the impulse at sample 0 would meet a partly dry mix.
            s->setTargetValue (1.0f);
            s->prepare (rate, 0.01);
        }

        std::vector<float> left (length), right (length);
        left[0] = right[0] = 0.01f; // small enough for the tanh to stay linear
        phaser.process (left.data(), right.data(), length, mix, enable);

        double lowestDb = 1e9, highestDb = -1e9;
        for (const double hz : probesHz)
        {
            std::complex<double> sum;
            for (int n = 0; n < length; ++n)
                sum += static_cast<double> (left[static_cast<size_t> (n)]) * std::polar (1.0, -2.0 * M_PI * hz * n / rate);
            // Dividing by the impulse height of 0.01 turns the sum into a gain, so a magnitude of
            // 0.01 reads as 0 dB.
            const double db = 20.0 * std::log10 (std::abs (sum) / 0.01);
            lowestDb = std::min (lowestDb, db);
            highestDb = std::max (highestDb, db);
        }
        if (c.flat)
        {
            // Bounding the two extremes bounds all seven probes.
            EXPECT_NEAR (lowestDb, 0.0, 0.01) << c.name;
            EXPECT_NEAR (highestDb, 0.0, 0.01) << c.name;
        }
        else
        {
            EXPECT_GT (highestDb - lowestDb, 6.0) << c.name;
        }
        EXPECT_EQ (left, right) << c.name;
    }
}

TEST (PhaserEffect, SilenceStaysSilent)
{
    PhaserEffect phaser;
    phaser.setFeedback (0.99f);
    phaser.prepare (44100.0);
    LinearSmoother mix, enable;
    mix.setTargetValue (0.5f);
    enable.setTargetValue (1.0f); // ramping in from 0.01
    std::vector<float> left (4096), right (4096);
    phaser.process (left.data(), right.data(), 4096, mix, enable);
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float x) { return x == 0.0f; }));
}
