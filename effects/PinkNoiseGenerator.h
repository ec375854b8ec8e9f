#pragma once

// PinkNoiseGenerator: pink noise by the Voss-McCartney method. Sixteen rows of
// uniform white noise are summed; row k is renewed half as often as row k - 1,
// chosen by the trailing zero bits of a call counter. The output has an RMS
// level of 0.2 once every row has been drawn (after 32768 calls).

#include <array>
#include <cstdint>
#include <limits>

#include <juce_core/juce_core.h>

class PinkNoiseGenerator
{
public:
    static constexpr int numRows = 16;

    // Seeds itself randomly, so every instance gives its own sequence.
    PinkNoiseGenerator() : seed (juce::Random().getSeed()) {}
    // A fixed sequence, for reproducible runs.
    explicit PinkNoiseGenerator (juce::int64 seedValue) : seed (seedValue) {}

    float nextSample() noexcept;
    // nextSample for each of a block.
    void nextSamples (float* destination, int numSamples) noexcept;

    // The row that the call with this counter value renews (0 renews them all).
    static int rowForCounter (std::uint32_t counter) noexcept;
    float getRow (int row) const noexcept { return rows[static_cast<size_t> (row)]; }

private:
    inline float next() noexcept;

    // juce::Random's nextFloat, step for step, kept here so that the loop inlines it.
    float nextUniform() noexcept
    {
        seed = static_cast<juce::int64> ((static_cast<std::uint64_t> (seed) * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        constexpr float twoTo32 = 4294967296.0f;
        float u = static_cast<float> (static_cast<std::uint32_t> (seed >> 16)) / twoTo32;
        if (u == 1.0f)
            u = 1.0f - std::numeric_limits<float>::epsilon();
        return u * 2.0f - 1.0f;
    }

    juce::int64 seed; // of juce::Random's generator
    std::array<float, numRows> rows {};
    float sum = 0.0f;
    std::uint32_t counter = 0; // calls so far, wrapping at 2^32
};
