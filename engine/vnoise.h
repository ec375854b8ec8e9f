#pragma once

// VoiceNoise: a 32-bit LFSR clocked at about 40 kHz, each bit giving +level or
// -level, smoothed by two one-pole stages. Adds into the voice's block.

#include <cstdint>

class VoiceNoise
{
public:
    VoiceNoise() noexcept;

    void setSampleRate (float oversampledRate) noexcept;

    // Adds subBlockSize samples of noise at the given level into the block.
    void renderBlock (float* block, float level) noexcept;

private:
    uint32_t lfsr = 0x11111111u;
    uint32_t clockAccumulator = 0;
    uint32_t clockStep = 0xFFFFFFFFu;  // a carry per noise tick
    float value = 0.0f;
    float smoothing = 0.0f;
    float smoothed1 = 0.0f;
    float smoothed2 = 0.0f;
};
