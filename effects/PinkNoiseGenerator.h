#pragma once

// PinkNoiseGenerator: pink noise by the Voss-McCartney method. Sixteen rows of
// uniform white noise are summed; row k is renewed half as often as row k - 1,
// chosen by the trailing zero bits of a call counter. The output has an RMS
// level of 0.2 once every row has been drawn (after 32768 calls).

#include <array>
#include <cstdint>

#include <juce_core/juce_core.h>

class PinkNoiseGenerator
{
public:
    static constexpr int numRows = 16;

    // Seeds itself randomly, so every instance gives its own sequence.
    PinkNoiseGenerator() = default;
    // A fixed sequence, for reproducible runs.
    explicit PinkNoiseGenerator (juce::int64 seed) : random (seed) {}

    float nextSample() noexcept;

    // The row that the call with this counter value renews (0 renews them all).
    static int rowForCounter (std::uint32_t counter) noexcept;
    float getRow (int row) const noexcept { return rows[static_cast<size_t> (row)]; }

private:
    float nextUniform() noexcept { return random.nextFloat() * 2.0f - 1.0f; }

    juce::Random random;
    std::array<float, numRows> rows {};
    float sum = 0.0f;
    std::uint32_t counter = 0; // calls so far, wrapping at 2^32
};
