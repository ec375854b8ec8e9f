#pragma once

// WavetableLfo: the low-frequency oscillator of the echo and the phaser. A phase
// steps through tables of 1024 points per cycle, a sine and a two-step random
// table redrawn at every cycle start, and a 100 Hz one-pole softens the output.
// An instance is read through one of the three ticks only.

#include "engine/parameter.h"

#include <juce_core/juce_core.h>

#include <array>

class WavetableLfo
{
public:
    static constexpr int tableSize = 1024; // points per cycle; the tables hold one more

    WavetableLfo();

    void prepare (double newSampleRate) noexcept;
    void setRate (float hz) noexcept;       // at least 0.01 Hz
    void setAmplitude (float a) noexcept;   // ramped over 10 ms

    float tickRandom() noexcept;            // -amplitude .. +amplitude
    float tickRandomUnipolar() noexcept;    // 0 .. amplitude
    float tickSine() noexcept;              // 0 .. 1, drawn towards 0.5 below amplitude 1

    // Draws the two steps of the random table.
    void buildTable() noexcept;

    // Reseeds the generator and redraws the random table, so two instances can
    // be made to run the same sequence.
    void setSeed (juce::int64 seed) noexcept;

    float getRate() const noexcept { return rateHz; }
    float getIncrement() const noexcept { return increment; }

private:
    static constexpr float lowestRateHz = 0.01f;
    static constexpr double smoothingHz = 100.0;

    static const std::array<float, tableSize + 1>& sineTable();
    float drawUniform() noexcept { return generator.nextFloat() * 2.0f - 1.0f; }
    int nextRandomIndex() noexcept; // steps the phase, redrawing at each cycle start

    std::array<float, tableSize + 1> randomTable {};
    juce::Random generator;
    float phase = 0.0f;            // table points, 0 <= phase < tableSize between ticks
    float increment = 0.0f;        // table points per sample
    float rateHz = 1.0f;
    float requestedRateHz = 99.0f; // so the first setRate always applies
    double sampleRate = 44100.0;
    double smoothingPole = 0.0591645; // exp(-2 pi 0.45) until prepared
    double smoothed = 0.0;
    LinearSmoother amplitude;
};
