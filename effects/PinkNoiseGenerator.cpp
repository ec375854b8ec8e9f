#include "effects/PinkNoiseGenerator.h"

#include <algorithm>

int PinkNoiseGenerator::rowForCounter (std::uint32_t value) noexcept
{
    if (value == 0)
        return numRows; // all rows

    return std::min (__builtin_ctz (value), numRows - 1); // trailing zero bits
}

inline float PinkNoiseGenerator::next() noexcept
{
    // sqrt (3 / 16): scales the sum of sixteen uniform rows to unit variance.
    static constexpr float unitVarianceScale = 0.4330127f;
    static constexpr float outputLevel = 0.2f;

    ++counter;
    const int row = rowForCounter (counter);
    if (row == numRows)
    {
        // Every 2^32 calls: redraw all rows, which also discards the running
        // sum's accumulated rounding drift.
        sum = 0.0f;
        for (auto& r : rows)
        {
            r = nextUniform();
            sum += r;
        }
    }
    else
    {
        const float fresh = nextUniform();
        auto& r = rows[static_cast<size_t> (row)];
        sum += fresh - r;
        r = fresh;
    }
    return unitVarianceScale * sum * outputLevel;
}

float PinkNoiseGenerator::nextSample() noexcept
{
    return next();
}

void PinkNoiseGenerator::nextSamples (float* destination, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        destination[i] = next();
}
