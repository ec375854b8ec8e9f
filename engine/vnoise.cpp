#include "engine/vnoise.h"

#include "engine/blocksize.h"

#include <cmath>

namespace
{
constexpr double noiseClockHz = 40000.0;
constexpr uint32_t lfsrTopBit = 0x80000000u;
constexpr uint32_t lfsrTaps = 0x46000001u;
} // namespace

VoiceNoise::VoiceNoise() noexcept
{
    setSampleRate (44100.0f);
}

void VoiceNoise::setSampleRate (float oversampledRate) noexcept
{
    clockStep = oversampledRate > static_cast<float> (noiseClockHz)
                    ? static_cast<uint32_t> (4294967296.0 * noiseClockHz / static_cast<double> (oversampledRate))
                    : 0xFFFFFFFFu;
    smoothing = 1.0f - std::pow (0.4f, 44100.0f / oversampledRate);
    smoothed1 = 0.0f;
    smoothed2 = 0.0f;
}

void VoiceNoise::renderBlock (float* block, float level) noexcept
{
    const float a = smoothing;
    for (int i = 0; i < subBlockSize; ++i)
    {
        const uint32_t before = clockAccumulator;
        clockAccumulator += clockStep;
        if (clockAccumulator < before) // carry: one noise tick
        {
            const bool top = (lfsr & lfsrTopBit) != 0;
            value = top ? level : -level;
            lfsr <<= 1;
            if (top)
                lfsr ^= lfsrTaps;
        }
        smoothed1 += a * (value - smoothed1);
        smoothed2 += a * (smoothed1 - smoothed2);
        block[i] += smoothed2;
    }
}
