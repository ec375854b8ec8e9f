// labels: threads
#include "effects/SpringReverb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "RealtimeGuard.h"

namespace
{
} // namespace

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int signalLength = 40 * block;  // reaches past two tail blocks, so all stages play

struct Stereo
{
    std::vector<float> left, right;
};

// Alternates 3000 frames of noise with 3000 of silence, starting with noise. In the gaps the dry
// signal is zero, so what comes out there is the reverb's tail alone. Frame 2999 is noise, frame
// 3000 is silent and frame 6000 is noise again. The same seed gives the same signal.
Stereo noiseBursts (unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    Stereo s { std::vector<float> (signalLength), std::vector<float> (signalLength) };
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        const bool on = (i / 3000) % 2 == 0;
        s.left[i] = on ? dist (rng) : 0.0f;
        s.right[i] = on ? dist (rng) : 0.0f;
    }
    return s;
}

void settle (LinearSmoother& s, float value)
{
    s.setTargetValue (value);
    s.prepare (rate, 0.01);
}

// A reverb prepared at 48 kHz with the tone wide open and no pre-delay.
struct Fixture
{
    // Tone and pre-delay have to be set before prepare and reset, which end their glides. Set
    // afterwards, they would still be moving during the first blocks, and the exact comparisons
    // below would fail.
    Fixture (float mixValue, float enableValue = 1.0f)
    {
        reverb.setTone (0.5f);
        reverb.setPreDelay (0.0f);
        reverb.prepare (rate, block);  // the delay jumps to its target
        reverb.reset();                // so do the filters' cutoffs
        settle (mix, mixValue);
        settle (enable, enableValue);
    }

    // Processes blocks [first, last) of the signal in place.
    void run (Stereo& s, int firstBlock, int lastBlock)
    {
        // The reverb and both smoothers keep their state between calls, so running 0 to 12 and
        // then 12 to 40 equals one run over all blocks. The signal must hold at least lastBlock *
        // block frames.
        for (int b = firstBlock; b < lastBlock; ++b)
        {
            const auto offset = static_cast<size_t> (b * block);
            reverb.process (s.left.data() + offset, s.right.data() + offset, block, mix, enable);
        }
    }

    SpringReverb reverb;
    LinearSmoother mix, enable;
};

constexpr int totalBlocks = signalLength / block;
} // namespace

TEST (SpringReverb, MixSquaredIsTheWetShare)
{
    const auto dry = noiseBursts (1);
    // At mix 1 the wet share is 1, so this run yields the pure wet signal that the expected mixes
    // below are computed from.
    Fixture wetOnly (1.0f);
    auto wet = dry;
    wetOnly.run (wet, 0, totalBlocks);

    double wetPeak = 0.0;
    for (const auto v : wet.left)
        wetPeak = std::max (wetPeak, static_cast<double> (std::abs (v)));
    // With a silent wet signal the comparisons would say little about the reverb, so the test
    // stops here in that case.
    ASSERT_GT (wetPeak, 0.01);

    // The wet share is the mix squared and the dry share is the rest: mix 0.5 gives 0.25 wet and
    // 0.75 dry, mix 0.8 gives 0.64 and 0.36.
    struct Case { float mix; float wetShare; };
    for (const auto c : { Case { 0.0f, 0.0f }, Case { 0.5f, 0.25f }, Case { 0.8f, 0.64f } })
    {
        Fixture f (c.mix);
        auto out = dry;
        f.run (out, 0, totalBlocks);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], c.wetShare * wet.left[i] + (1.0f - c.wetShare) * dry.left[i], 1e-6f)
                << "mix " << c.mix << " at " << i;
            ASSERT_NEAR (out.right[i], c.wetShare * wet.right[i] + (1.0f - c.wetShare) * dry.right[i], 1e-6f)
                << "mix " << c.mix << " at " << i;
        }
        // The tolerance above would let small rounding errors through. At mix 0 the samples have
        // to be identical.
        if (c.mix == 0.0f)
        {
            EXPECT_TRUE (out.left == dry.left && out.right == dry.right) << "mix 0 leaves the block exactly";
        }
    }
}

TEST (SpringReverb, SwitchedOffItHoldsStillAndFadesBackIn)
{
    const auto dry = noiseBursts (2);
    // The reverb is off for blocks 12 to 19, which are frames 6144 to 10239.
    constexpr int offFrom = 12, onFrom = 20;

    Fixture uninterrupted (0.7f);
    auto reference = dry;
    uninterrupted.run (reference, 0, offFrom);

    Fixture toggled (0.7f);
    auto out = dry;
    toggled.run (out, 0, offFrom);

    // Settling at zero skips the fade-out. The reverb's state therefore stops exactly at the end
    // of block 11, and the very first frame while off must already equal the dry signal.
    settle (toggled.enable, 0.0f);
    toggled.run (out, offFrom, onFrom);
    for (size_t i = offFrom * block; i < onFrom * block; ++i)
        ASSERT_TRUE (out.left[i] == dry.left[i] && out.right[i] == dry.right[i]) << "off, at " << i;

    // On again: the state continues where it stopped, faded in over 10 ms.
    // The uninterrupted reverb sees the same input for the blocks it missed
    // only from here on, so feed it the later blocks in the same order.
    auto later = dry;
    // Goes from block 11 straight to block 20, so this reverb has the same input history as the
    // toggled one, which took in nothing while it was off.
    uninterrupted.run (later, onFrom, totalBlocks);
    // Sets the target without prepare, so this time the enable value ramps.
    toggled.enable.setTargetValue (1.0f);
    toggled.run (out, onFrom, totalBlocks);

    constexpr int rampFrames = 480;
    for (int i = 0; i < (totalBlocks - onFrom) * block; ++i)
    {
        const auto n = static_cast<size_t> (onFrom * block + i);
        // The ramp steps before it is applied: frame 0 has 1/480 of the processed signal, frame
        // 239 has one half, and from frame 479 on it is all processed signal.
        const float e = i < rampFrames ? static_cast<float> (i + 1) / rampFrames : 1.0f;
        ASSERT_NEAR (out.left[n], e * later.left[n] + (1.0f - e) * dry.left[n], 1e-5f) << "at " << i;
        ASSERT_NEAR (out.right[n], e * later.right[n] + (1.0f - e) * dry.right[n], 1e-5f) << "at " << i;
    }
}

TEST (SpringReverb, WithoutPreDelayTheConvolutionSeesTheDrySignal)
{
    // The same chain built by hand: engine, low-pass, high-pass, no delay line.
    corvel::ConvolverEngine engine;
    // Uses the same rate and block size as the fixture, because the response is loaded for both.
    engine.loadBuiltInImpulse (rate, block, -1.0f);
    engine.wetGain.setTargetValue (SpringReverb::outputGain);
    engine.wetGain.prepare (rate, 0.01);  // as after the reverb's reload at a new rate
    Svf lowPass, highPass;
    highPass.mode = Svf::highPass;
    for (auto* f : { &lowPass, &highPass })
        f->prepare (rate);
    // These cutoffs are what the reverb derives from tone 0.5, the fixture's setting: 20 kHz for
    // the low-pass and 20 Hz for the high-pass.
    lowPass.setCutoff (20000.0f);
    highPass.setCutoff (20.0f);
    // Ends the glides at their targets. A filter still gliding would give other samples than the
    // reverb's settled ones.
    for (auto* f : { &lowPass, &highPass })
        f->reset (true);

    const auto dry = noiseBursts (3);
    auto expected = dry;
    // The engine and both filters work in place on this one buffer, so the order of the calls is
    // the order of the chain.
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < totalBlocks; ++b)
    {
        const auto offset = static_cast<size_t> (b * block);
        buffer.copyFrom (0, 0, expected.left.data() + offset, block);
        buffer.copyFrom (1, 0, expected.right.data() + offset, block);
        engine.process (buffer, block);
        lowPass.processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), block);
        highPass.processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), block);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, expected.left.data() + offset);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + block, expected.right.data() + offset);
    }

    Fixture f (1.0f);
    auto out = dry;
    f.run (out, 0, totalBlocks);
    // Equality is exact: a pre-delay of zero must pass the signal on without interpolating or
    // rounding it.
    EXPECT_TRUE (out.left == expected.left && out.right == expected.right);
}

TEST (SpringReverb, ToneAndPreDelayFollowTheirKnobs)
{
    SpringReverb reverb;
    reverb.prepare (rate, block);

    struct Case { float tone; float lowPassHz; float highPassHz; };
    // The lower half of the knob moves the low-pass from 1 to 20 kHz and the upper half moves the
    // high-pass from 20 Hz to 1 kHz, while the other filter rests at its open end. Tone 0.25 is
    // halfway through the lower half: 1000 + 0.5 * 19000 = 10500.
    const Case cases[] = { { 0.0f, 1000.0f, 20.0f }, { 0.25f, 10500.0f, 20.0f }, { 0.5f, 20000.0f, 20.0f },
                           { 0.75f, 20000.0f, 510.0f }, { 1.0f, 20000.0f, 1000.0f } };
    for (const auto& c : cases)
    {
        // No audio runs between the steps, so the filters have not glided anywhere yet. That is
        // why the targets are read and not the current cutoffs.
        reverb.setTone (c.tone);
        EXPECT_FLOAT_EQ (reverb.getToneLowPass().getTargetCutoff(), c.lowPassHz) << "tone " << c.tone;
        EXPECT_FLOAT_EQ (reverb.getToneHighPass().getTargetCutoff(), c.highPassHz) << "tone " << c.tone;
    }

    Fixture f (1.0f);
    f.reverb.setPreDelay (0.2f);  // 4800 frames
    f.reverb.prepare (rate, block);  // ends the glide
    Stereo clickAtZero { std::vector<float> (signalLength), std::vector<float> (signalLength) };
    clickAtZero.left[0] = clickAtZero.right[0] = 1.0f;
    auto delayed = clickAtZero;
    f.run (delayed, 0, totalBlocks);
    // Within the block that holds the click, the FFT leaves rounding noise only.
    double before = 0.0, after = 0.0;
    // The conditional picks which peak is updated: before for frames up to 4799, after from 4800
    // on. The delayed click falls in block 9, which starts at frame 4608, so frames 4608 to 4799
    // are where the rounding noise can appear.
    for (size_t i = 0; i < delayed.left.size(); ++i)
        (i < 4800 ? before : after) = std::max (i < 4800 ? before : after, static_cast<double> (std::abs (delayed.left[i])));
    EXPECT_LT (before, 1e-6);
    EXPECT_GT (after, 1e-3);
}

TEST (SpringReverb, LoadsTheResponseOnlyWhenRateOrBlockSizeChange)
{
    SpringReverb reverb;
    const auto& engine = reverb.getConvolverEngine();
    // The constructor itself loads the response once, so the counts below start at 1.
    EXPECT_EQ (engine.getLoadCount(), 1);

    struct Step { double rate; double block; int loads; int headBlock; };
    // The steps run in order on one reverb, and loads is the running total. A new rate or a new
    // block size adds one, a repeated pair adds none.
    const Step steps[] = {
        { 44100.0, 512.0, 1, 512 },  // as built
        { 48000.0, 512.0, 2, 512 },
        { 48000.0, 512.0, 2, 512 },
        { 48000.0, 256.0, 3, 256 },
        { 48000.0, 256.0, 3, 256 },
    };
    for (const auto& s : steps)
    {
        reverb.prepare (s.rate, s.block);
        EXPECT_EQ (engine.getLoadCount(), s.loads) << s.rate << " / " << s.block;
        EXPECT_EQ (engine.getHeadBlockSize(), s.headBlock) << s.rate << " / " << s.block;
    }
}

TEST (SpringReverb, OwnsExactlyTwoBackgroundThreadsOncePrepared)
{
    // Counts are compared with this starting value, so threads that exist elsewhere in the process
    // do not matter.
    const int before = corvel::ConvolverBackgroundThread::getLiveCount();
    {
        SpringReverb reverb;
        EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), before) << "built, never prepared";

        // Uses the rate and block size the reverb is built with, so nothing is reloaded. The
        // threads have to start all the same.
        reverb.prepare (44100.0, 512.0);
        EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), before + 2) << "prepared, no reload";
        for (const auto* c : { &reverb.getConvolverEngine().getLeftConvolver(),
                               &reverb.getConvolverEngine().getRightConvolver() })
        {
            EXPECT_TRUE (c->getBackgroundThread().isThreadRunning());
            EXPECT_EQ (c->getBackgroundThread().getThreadName(), juce::String ("ConvolutionBackground"));
        }

        // A reload must not leave threads of the previous response behind, so the total stays at
        // two.
        reverb.prepare (96000.0, 128.0);
        EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), before + 2) << "after a reload";

        SpringReverb second;
        second.prepare (48000.0, 256.0);
        EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), before + 4) << "two reverbs";
    }
    // Read right after the closing brace, so the threads have to be gone by the time the
    // destructors return.
    EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), before) << "after destruction";
}

TEST (SpringReverb, ProcessingAllocatesNothing)
{
    Fixture f (0.6f);
    auto s = noiseBursts (4);
    // Set after the fixture's prepare, so the pre-delay and both filters are gliding while the
    // guard is armed.
    f.reverb.setPreDelay (0.1f);
    f.reverb.setTone (0.3f);

    realtime_guard::prepare();
    realtime_guard::forget();
    realtime_guard::armed = true;
    f.run (s, 0, totalBlocks);
    f.enable.setTargetValue (0.0f);  // through the fade-out as well
    // The fade ends after 480 frames, inside the first of these four blocks. The other three cover
    // the switched-off path.
    f.run (s, 0, 4);
    realtime_guard::armed = false;
    EXPECT_EQ (realtime_guard::describe(), "");
}

#ifndef NDEBUG
namespace
{
// Built inside the function that dies, so the reverb and its threads exist in the child process
// and not in the test's own. The vectors do hold block + 1 frames: the check on the size has to
// end the process, not an overrun.
void processOneFrameTooMany()
{
    Fixture f (0.5f);
    std::vector<float> left (block + 1);
    std::vector<float> right (block + 1);
    f.reverb.process (left.data(), right.data(), block + 1, f.mix, f.enable);
}
} // namespace

TEST (SpringReverbDeathTest, RefusesBlocksLargerThanPrepared)
{
    // The threadsafe style runs the test binary anew for the child instead of only forking, which
    // matters in a process that may have other threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (processOneFrameTooMany(), "numSamples");
}
#endif
