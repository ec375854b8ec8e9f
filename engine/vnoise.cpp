/*
 * Makes noise by letting a phase accumulator decide when a shift register steps, holding the
 * resulting level between steps and smoothing it.
 */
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
    // The step is a fraction of 2^32: at 176400 Hz it carries about every 4.41 samples. At 40 kHz
    // or below the quotient wouldn't fit in 32 bits, so the largest step is used.
    clockStep = oversampledRate > static_cast<float> (noiseClockHz)
                    ? static_cast<uint32_t> (4294967296.0 * noiseClockHz / static_cast<double> (oversampledRate))
                    : 0xFFFFFFFFu;
    smoothing = 1.0f - std::pow (0.4f, 44100.0f / oversampledRate);
    smoothed1 = 0.0f;
    smoothed2 = 0.0f;
}

void VoiceNoise::renderBlock (float* block, float level) noexcept
{
    // Locals: stores into the block could otherwise alias the members.
    const float a = smoothing;
    const uint32_t step = clockStep;
    uint32_t clock = clockAccumulator, bits = lfsr;
    float v = value, y1 = smoothed1, y2 = smoothed2;
    for (int i = 0; i < subBlockSize; ++i)
    {
        const uint32_t before = clock;
        clock += step;
        if (clock < before) // carry: one noise tick
        {
            const bool top = (bits & lfsrTopBit) != 0;
            v = top ? level : -level;
            // The taps include the lowest bit, so a set top bit that is shifted out can't leave
            // the register at zero, where it would stick.
            bits = (bits << 1) ^ (top ? lfsrTaps : 0u);
        }
        y1 += a * (v - y1);
        y2 += a * (y1 - y2);
        block[i] += y2;
    }
    clockAccumulator = clock;
    lfsr = bits;
    value = v;
    smoothed1 = y1;
    smoothed2 = y2;
}
