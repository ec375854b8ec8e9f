// labels: threads
#include "effects/ConvolverEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The frame count comes from the first channel alone, so no later channel may be longer, and the
// list must hold at least one channel. { { 1.0f }, { 2.0f } } gives two channels of one sample.
juce::AudioBuffer<float> impulseOf (std::initializer_list<std::vector<float>> channels)
{
    juce::AudioBuffer<float> ir (static_cast<int> (channels.size()), static_cast<int> (channels.begin()->size()));
    int c = 0;
    for (const auto& samples : channels)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            ir.setSample (c, static_cast<int> (i), samples[i]);
        ++c;
    }
    return ir;
}

// Sum of squares, added up in double so that thousands of small terms are not rounded away against
// a growing float total.
double energy (const juce::AudioBuffer<float>& b, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < b.getNumSamples(); ++i)
        sum += static_cast<double> (b.getSample (channel, i)) * b.getSample (channel, i);
    return sum;
}
} // namespace

TEST (ConvolverEngine, SizesHeadAndTailBlocksFromTheProcessingBlock)
{
    // Expected head sizes round a positive block up to a power of two: 100 gives 128, 4097 gives
    // 8192. Block 0 counts like 1, while -5 gives 128. The tail is 8192 except where the head is
    // itself 8192 and the tail is twice that. The scratch length is 4096 except for block 4097,
    // which does not fit and gives 4098.
    struct Case { double block; int head; int tail; int scratch; };
    const Case cases[] = {
        { 512, 512, 8192, 4096 }, { 4097, 8192, 16384, 4098 }, { 0, 1, 8192, 4096 },
        { 1, 1, 8192, 4096 },     { -5, 128, 8192, 4096 },     { 100, 128, 8192, 4096 },
    };
    auto ir = impulseOf ({ { 1.0f, 0.5f } });
    for (const auto& c : cases)
    {
        corvel::ConvolverEngine engine;
        engine.loadImpulse (ir, 48000.0, 48000.0, c.block, 1.0f);
        EXPECT_EQ (engine.getHeadBlockSize(), c.head) << "block " << c.block;
        EXPECT_EQ (engine.getTailBlockSize(), c.tail) << "block " << c.block;
        EXPECT_EQ (engine.getScratchLength(), c.scratch) << "block " << c.block;
        EXPECT_TRUE (engine.isLoaded());
    }
}

TEST (ConvolverEngine, AutomaticLevelFollowsTheLouderChannelWithinBounds)
{
    // A gain of zero or less asks for the automatic level. The expected levels follow 1 / sqrt
    // (energy of the louder channel), held between 0.005 and 2: energy 4 gives 0.5, energy 0.01
    // would give 10 and is held at 2, energy 90000 would give 0.0033 and is held at 0.005.
    struct Case { const char* name; juce::AudioBuffer<float> ir; float gain; float expectedLevel; };
    Case cases[] = {
        { "energies 1 and 4", impulseOf ({ { 1.0f }, { 2.0f } }), -1.0f, 0.5f },
        { "energy 0.01 clamps at 2", impulseOf ({ { 0.1f }, { 0.1f } }), -1.0f, 2.0f },
        { "energy 90000 clamps at 0.005", impulseOf ({ { 300.0f }, { 300.0f } }), 0.0f, 0.005f },
        { "mono counts its one channel", impulseOf ({ { 0.5f } }), -1.0f, 2.0f },
        { "given gain", impulseOf ({ { 1.0f }, { 2.0f } }), 0.3f, 0.3f },
    };
    for (auto& c : cases)
    {
        corvel::ConvolverEngine engine;
        engine.loadImpulse (c.ir, 44100.0, 44100.0, 64, c.gain);
        const auto& out = engine.getResampledImpulse();
        for (int ch = 0; ch < c.ir.getNumChannels(); ++ch)
            EXPECT_FLOAT_EQ (out.getSample (ch, 0), c.ir.getSample (ch, 0) * c.expectedLevel) << c.name;
    }

    // A mono response feeds both channels.
    corvel::ConvolverEngine engine;
    auto mono = impulseOf ({ { 0.0f, 0.0f, 0.5f } });
    engine.loadImpulse (mono, 48000.0, 48000.0, 16, 1.0f);
    // The response is 0.5 at index 2, so a unit impulse at index 0 must come out at index 2 of the
    // same block: the convolution may add no latency.
    juce::AudioBuffer<float> block (2, 16);
    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);
    engine.process (block, 16);
    EXPECT_FLOAT_EQ (block.getSample (0, 2), 0.5f);
    EXPECT_FLOAT_EQ (block.getSample (1, 2), 0.5f);
}

TEST (ConvolverEngine, ResamplesTheResponseToTheProcessingRate)
{
    struct Case { double rate; int length; };
    // Each length is six seconds at its rate, as 6 * 44100 = 264600.
    const Case cases[] = { { 48000.0, 288000 }, { 44100.0, 264600 }, { 96000.0, 576000 }, { 22050.0, 132300 } };
    for (const auto c : cases)
    {
        corvel::ConvolverEngine engine;
        engine.loadBuiltInImpulse (c.rate, 512, 1.0f);
        EXPECT_EQ (engine.getResampledImpulse().getNumChannels(), 2) << c.rate;
        EXPECT_EQ (engine.getResampledImpulse().getNumSamples(), c.length) << c.rate;
    }

    // Every sample is scaled by the rate ratio, so a slow sine's energy scales by
    // 48000 / rate; at the response's own rate it is copied unchanged.
    constexpr int length = 4800;
    juce::AudioBuffer<float> sine (1, length);
    for (int i = 0; i < length; ++i)
        sine.setSample (0, i, std::sin (2.0f * juce::MathConstants<float>::pi * 100.0f * static_cast<float> (i) / 48000.0f));

    for (const auto c : cases)
    {
        corvel::ConvolverEngine engine;
        engine.loadImpulse (sine, 48000.0, c.rate, 64, 1.0f);
        const auto& resampled = engine.getResampledImpulse();
        // At 96 kHz there are twice as many samples, each scaled by 0.5 and so a quarter in
        // square: 2 * 0.25 = 0.5 = 48000 / 96000.
        const double expected = 48000.0 / c.rate;
        EXPECT_NEAR (energy (resampled, 0) / energy (sine, 0), expected, 0.01 * expected) << c.rate;
        if (c.rate == 48000.0)
        {
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (resampled.getSample (0, i), sine.getSample (0, i)) << i;
        }
    }
}

TEST (ConvolverEngine, PassesTheBlockThroughUntilAResponseIsLoaded)
{
    juce::AudioBuffer<float> block (2, 64);
    // Opposite signs per channel and a different value at each index make a swapped channel or a
    // shifted sample visible.
    for (int i = 0; i < 64; ++i)
    {
        block.setSample (0, i, static_cast<float> (i));
        block.setSample (1, i, -static_cast<float> (i));
    }
    juce::AudioBuffer<float> original;
    original.makeCopyOf (block);

    corvel::ConvolverEngine fresh;
    fresh.process (block, 64);

    const char notAnAudioFile[] = "neither WAV, AIFF nor Ogg";
    corvel::ConvolverEngine unreadable;
    EXPECT_FALSE (unreadable.loadImpulseFromMemory (notAnAudioFile, sizeof (notAnAudioFile), 48000.0, 64, -1.0f));
    EXPECT_FALSE (unreadable.isLoaded());
    // The block has already passed through the first engine, so the one comparison below covers
    // both.
    unreadable.process (block, 64);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.getSample (ch, i), original.getSample (ch, i)) << ch << " " << i;

    // A response silent after trimming: the block passes, scaled only by the wet gain.
    corvel::ConvolverEngine silent;
    auto quiet = impulseOf ({ std::vector<float> (100, 0.0f) });
    silent.loadImpulse (quiet, 48000.0, 48000.0, 64, -1.0f);
    EXPECT_TRUE (silent.isLoaded());
    silent.wetGain.setTargetValue (0.5f);
    // The target is set before prepare and the ramp time is zero, so the gain has reached 0.5 by
    // sample 10: 10 * 0.5 = 5.
    silent.wetGain.prepare (48000.0, 0.0);
    silent.process (block, 64);
    EXPECT_FLOAT_EQ (block.getSample (0, 10), 5.0f);
    EXPECT_FLOAT_EQ (block.getSample (1, 10), -5.0f);
}
