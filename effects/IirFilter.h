#pragma once

// IirFilter: a filter in transposed direct form II with one state vector per
// channel. Its one design is a second-order low shelf; frequency, Q and gain
// may change at any time between samples and take effect, redesigned, at the
// next processSample.

#include <array>
#include <cstddef>
#include <vector>

class IirFilter
{
public:
    IirFilter() noexcept = default;

    // Designs, sizes and clears every channel's state; may allocate.
    void prepare (double newSampleRate, int channels);

    // Sets every state of every channel to the value (0 clears them).
    void reset (float value) noexcept;

    // Each marks the design as pending for the next processSample.
    void setFrequency (float newFrequencyHz) noexcept;
    void setQ (float newQ) noexcept;
    void setGain (float newGainFactor) noexcept;

    // Returns 0 until prepared.
    float processSample (int channel, float x) noexcept;

    static constexpr size_t order = 2;
    using Coefficients = std::array<float, order + 1>;
    using State = std::array<float, order>;

    // A loop over one channel takes the pending design first, keeps the state in
    // a local and steps it with tick, the same arithmetic as processSample.
    void takePendingDesign() noexcept;
    State getState (int channel) const noexcept { return states[static_cast<size_t> (channel)]; }
    void setState (int channel, const State& s) noexcept { states[static_cast<size_t> (channel)] = s; }

    float tick (float x, State& s) const noexcept
    {
        const float y = b[0] * x + s[0];
        for (size_t i = 0; i + 1 < order; ++i)
            s[i] = b[i + 1] * x - a[i + 1] * y + s[i + 1];
        s[order - 1] = b[order] * x - a[order] * y;
        return y;
    }

    float getFrequency() const noexcept { return frequencyHz; }
    const Coefficients& getNumerator() const noexcept { return b; }   // b0..bN over a0
    const Coefficients& getDenominator() const noexcept { return a; } // 1, a1..aN over a0

private:
    void design() noexcept;

    double sampleRate = 44100.0;
    bool prepared = false;
    bool designPending = false;
    float frequencyHz = 1000.0f;
    float q = 0.70710677f;
    float gainFactor = 1.0f; // linear

    Coefficients b { 1.0f, 0.0f, 0.0f };
    Coefficients a { 1.0f, 0.0f, 0.0f };
    std::vector<std::array<float, order>> states;
};
