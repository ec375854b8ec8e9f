/*
 * Decodes the embedded WAV bytes by hand and checks first the header, then the sound. channel()
 * turns the interleaved 24-bit samples into doubles, and energy() and decayTimeSeconds() reduce
 * those to figures the second test can bound. The readers use fixed offsets, with the samples
 * starting at byte 44, so they depend on the layout the header test pins down.
 */
#include "resources/SynthResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int sampleRate = 48000;
// Six seconds at 48000 Hz; at 6 bytes a frame that is 1728000 bytes of samples, plus 44 of header.
constexpr size_t frames = 288000;

// The top byte is widened before the shift, because 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t read32 (const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t (p[3]) << 24); }
uint32_t read16 (const unsigned char* p) { return p[0] | (p[1] << 8); }

std::vector<double> channel (int c)
{
    std::vector<double> x (frames);
    const unsigned char* data = tavo::resources::dunmarshStereoWav + 44;
    for (size_t i = 0; i < frames; ++i)
    {
        const unsigned char* s = data + i * 6 + static_cast<size_t> (c) * 3;
        auto v = static_cast<int32_t> (s[0] | (s[1] << 8) | (s[2] << 16));
        // Sign-extends from 24 bits: 0xFFFFFF is 16777215, less 16777216 gives -1.
        if (v & 0x800000)
            v -= 0x1000000;
        x[i] = v / 8388607.0;
    }
    return x;
}

double energy (const std::vector<double>& x, double fromSeconds, double toSeconds)
{
    double sum = 0.0;
    for (auto i = static_cast<size_t> (fromSeconds * sampleRate); i < static_cast<size_t> (toSeconds * sampleRate); ++i)
        sum += x[i] * x[i];
    return sum;
}

// Time for the backward-integrated energy to fall from -5 to -35 dB, doubled.
double decayTimeSeconds (const std::vector<double>& x)
{
    // The extra zero at the end gives the last sample a successor to add to.
    std::vector<double> remaining (x.size() + 1, 0.0);
    for (size_t i = x.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + x[i] * x[i];
    auto timeAt = [&] (double db)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (10.0 * std::log10 (remaining[i] / remaining[0]) < db)
                return static_cast<double> (i) / sampleRate;
        // If only -35 dB is never reached, the result is huge and fails the upper bound.
        return 1.0e9;
    };
    return 2.0 * (timeAt (-35.0) - timeAt (-5.0));
}
} // namespace

TEST (SpringImpulseResource, IsACanonicalStereo24BitWaveFile)
{
    ASSERT_EQ (tavo::resources::dunmarshStereoWavSize, 1728044u);
    const unsigned char* h = tavo::resources::dunmarshStereoWav;

    EXPECT_EQ (std::memcmp (h, "RIFF", 4), 0);
    // The RIFF size leaves out its own first 8 bytes: 1728044 - 8.
    EXPECT_EQ (read32 (h + 4), 1728036u);
    EXPECT_EQ (std::memcmp (h + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ (read32 (h + 16), 16u);       // fmt chunk size
    EXPECT_EQ (read16 (h + 20), 1u);        // integer PCM
    EXPECT_EQ (read16 (h + 22), 2u);        // channels
    EXPECT_EQ (read32 (h + 24), 48000u);    // frames per second
    EXPECT_EQ (read32 (h + 28), 288000u);   // bytes per second
    EXPECT_EQ (read16 (h + 32), 6u);        // bytes per frame
    EXPECT_EQ (read16 (h + 34), 24u);       // bits per sample
    EXPECT_EQ (std::memcmp (h + 36, "data", 4), 0);
    EXPECT_EQ (read32 (h + 40), 1728000u);
}

TEST (SpringImpulseResource, SoundsLikeTwoDifferentDecayingSprings)
{
    const std::vector<double> channels[] = { channel (0), channel (1) };

    double difference = 0.0;
    for (size_t i = 0; i < frames; ++i)
        difference += std::abs (channels[0][i] - channels[1][i]);
    EXPECT_GT (difference, 1.0) << "the channels must differ";

    for (int c = 0; c < 2; ++c)
    {
        const auto& x = channels[c];
        const double total = energy (x, 0.0, 6.0);
        // 1 / sqrt (energy) must fall inside the automatic level's bounds (0.005 to 2).
        EXPECT_GT (total, 0.25) << "channel " << c;
        // 1 / sqrt (40000) is 0.005, and 1 / sqrt (0.25) is 2.
        EXPECT_LT (total, 40000.0) << "channel " << c;

        const double early = energy (x, 0.0, 0.2);
        const double late = energy (x, 5.0, 5.2);
        EXPECT_GT (10.0 * std::log10 (early / std::max (late, 1e-300)), 60.0) << "channel " << c;

        const double decay = decayTimeSeconds (x);
        EXPECT_GE (decay, 2.5) << "channel " << c;
        EXPECT_LE (decay, 3.0) << "channel " << c;
    }
}
