// labels: threads gui
// The life a host gives an instance it switches off: built, its editor opened and
// closed (every other instance), its state set (which releases it), released again
// and destroyed, never prepared and never processed.
// Many instances go through it at once, restored and released on several threads
// while their notice fetches (at the test's closed loopback port) run; none of them
// may start the convolution threads.
#include "InstanceLives.h"
#include "editor/VeskProcessorUi.h"
#include "processor/VeskProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
constexpr int threadCount = 4;
// Must stay even: the editor count is compared with exactly half of it.
constexpr int instanceCount = 12;

// Builds a state that differs from the defaults, so a restore that did nothing would be noticed.
// The source processor is gone on return; only the bytes are shared, and the tests just read them.
juce::MemoryBlock stateWithChanges()
{
    VeskProcessor source { corvel::makeVeskProcessorUi };
    source.getParameterMember (VeskParam::vcfFrequency)->setValueNotifyingHost (0.25f);
    source.getParameterMember (VeskParam::springEnable)->setValueNotifyingHost (1.0f);
    source.getParameterMember (VeskParam::voices)->setValueNotifyingHost (0.5f);
    source.setRequestedEffectOrder ({ 3, 2, 1, 0 });
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

} // namespace

TEST (NeverPreparedProcessor, ManyInstancesOnSeveralThreadsStartNoBackgroundWork)
{
    // Declared first so that it is destroyed last, after every processor and editor that needs
    // JUCE's message system.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto state = stateWithChanges();

    // Atomic because the restore callback adds to them from several threads.
    std::atomic<int> wrongStates { 0 };
    std::atomic<int> threadsSeen { 0 };
    int editorsShown = 0, builtSoFar = 0;
    const int built = runInstanceLives<VeskProcessor> (
        instanceCount, threadCount,
        [&] {
            auto p = std::make_unique<VeskProcessor> (corvel::makeVeskProcessorUi);
            // Numbers 0, 2, 4 and so on open an editor, six of the twelve; for the odd ones the &&
            // stops before the call. Both counters are plain ints, so this callback must run on
            // one thread at a time.
            if (builtSoFar++ % 2 == 0 && openAndCloseEditor (*p))
                ++editorsShown;
            threadsSeen += corvel::ConvolverBackgroundThread::getLiveCount();
            return p;
        },
        [&] (VeskProcessor& p) {
            p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            // The restored order is only a request at this point: the order in use stays 0, 1, 2,
            // 3 because no block has been rendered.
            if (std::abs (p.getParameterMember (VeskParam::vcfFrequency)->getValue() - 0.25f) > 1.0e-6f
                || p.getEffectOrderInUse() != corvel::EffectOrder { 0, 1, 2, 3 }
                || p.getRequestedEffectOrder() != corvel::EffectOrder { 3, 2, 1, 0 })
                ++wrongStates;
            p.releaseResources();
            p.reset();
            threadsSeen += corvel::ConvolverBackgroundThread::getLiveCount();
        });

    EXPECT_EQ (built, instanceCount);
    EXPECT_EQ (editorsShown, instanceCount / 2);
    EXPECT_EQ (wrongStates.load(), 0);
    EXPECT_EQ (threadsSeen.load(), 0) << "no convolution thread while no instance was prepared";

    // The counter-check: without it, a live count that was stuck at zero would let the expectation
    // above pass.
    VeskProcessor prepared { corvel::makeVeskProcessorUi };
    prepared.setPlayConfigDetails (0, 2, 48000.0, 256);
    prepared.prepareToPlay (48000.0, 256);
    EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), 2) << "the first prepare starts them";
}

TEST (NeverPreparedProcessor, ABlockAskedForBeforeThePrepareIsSilent)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto state = stateWithChanges(); // the spring reverb on

    VeskProcessor p { corvel::makeVeskProcessorUi };
    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // Sets the layout and rate only; prepareToPlay is left out on purpose.
    p.setPlayConfigDetails (0, 2, 48000.0, 512);
    for (int channels : { 2, 1 })
    {
        juce::AudioBuffer<float> buffer (channels, 512);
        // Filled with a non-zero level, so silence afterwards means processBlock cleared the
        // buffer itself.
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
        p.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f) << channels << " channels";
        EXPECT_TRUE (midi.isEmpty());
    }
    EXPECT_EQ (corvel::ConvolverBackgroundThread::getLiveCount(), 0);
}

TEST (NeverPreparedProcessor, ReleasedAndRestoredBeforeItsFirstPrepareItStillPlays)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto state = stateWithChanges();

    VeskProcessor p { corvel::makeVeskProcessorUi };
    // Released before anything was prepared, and again after the restore; neither may keep the
    // later prepare from working.
    p.releaseResources();
    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    p.releaseResources();
    p.setPlayConfigDetails (0, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    float peak = 0.0f;
    // 40 blocks of 256 samples are 10240 samples, about 213 ms at 48 kHz, with the note held
    // throughout.
    for (int b = 0; b < 40; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
            {
                // Checked sample by sample because std::max (peak, NaN) returns peak, so a NaN
                // would pass the peak test unseen.
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
                peak = std::max (peak, std::abs (buffer.getSample (c, i)));
            }
    }
    EXPECT_GT (peak, 1.0e-4f);
    EXPECT_EQ (p.getEffectOrderInUse(), (corvel::EffectOrder { 3, 2, 1, 0 })) << "the restored order runs";
}
