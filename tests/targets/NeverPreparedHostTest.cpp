// labels: threads gui
// The built plug-ins, loaded through JUCE's hosting, in the life a host gives an
// instrument it switches off: loaded, its editor opened and closed (every other
// VST3 instance), its state set, released, destroyed, never prepared and never
// processed. Many instances at once: the message thread loads them, shows their
// editors and destroys them, as hosts do, while worker threads restore and
// release them.
#include "InstanceLives.h"
#include "targets/HostedPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
constexpr int threadCount = 4;
constexpr int instanceCount = 12;
constexpr double rate = 44100.0;
constexpr int block = 512;

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const char* path)
{
    return loadPlugin (format, path, rate, block);
}

struct NeverPreparedHost : ::testing::TestWithParam<HostedFormat>
{
    const juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Formats, NeverPreparedHost, ::testing::ValuesIn (hostedFormats),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });

TEST_P (NeverPreparedHost, ManyInstancesRestoredReleasedAndDestroyedOnSeveralThreads)
{
    const HostedFormat& f = GetParam();
    auto format = f.make();
    auto source = load (*format, f.path);
    ASSERT_NE (source, nullptr) << f.path;
    const auto& sourceParameters = source->getParameters();
    sourceParameters[17]->setValueNotifyingHost (0.25f); // VCF Frequency
    sourceParameters[55]->setValueNotifyingHost (1.0f);  // Spring Enable
    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    std::atomic<int> restoredWrong { 0 };
    std::atomic<int> used { 0 };
    // JUCE's VST2 hosting embeds the editor's window in one of its own; closing it
    // with a second copy of JUCE in this process ends the process with an X error
    // (BadWindow). The same editor is opened directly on the processor in
    // tests/processor/NeverPreparedProcessorTest.cpp.
    const bool showEditors = std::string (f.what) == "VST3";
    int editorsShown = 0, builtSoFar = 0;
    const int built = runInstanceLives<juce::AudioPluginInstance> (
        instanceCount, threadCount,
        [&] {
            auto p = load (*format, f.path);
            if (showEditors && p != nullptr && builtSoFar++ % 2 == 0 && openAndCloseEditor (*p))
                ++editorsShown;
            return p;
        },
        [&] (juce::AudioPluginInstance& p) {
            p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            for (int i : { 17, 55 })
                if (std::abs (p.getParameters()[i]->getValue() - sourceParameters[i]->getValue()) > 1.0e-6f)
                    ++restoredWrong;
            p.releaseResources();
            ++used;
        });

    EXPECT_EQ (built, instanceCount);
    EXPECT_EQ (editorsShown, showEditors ? instanceCount / 2 : 0);
    EXPECT_EQ (used.load(), instanceCount);
    EXPECT_EQ (restoredWrong.load(), 0);
    source.reset();
}

// JUCE's VST2 wrapper tells hosts it can bypass, but the host's bypass call never
// reaches it in this build; a host that believes it switches the instrument off
// instead. The plug-in says it cannot, and still answers everything else as JUCE does.
TEST (NeverPreparedHostVst2, SaysItCannotBypass)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::VSTPluginFormat format;
    auto p = load (format, TAVO_VST2_PATH);
    ASSERT_NE (p, nullptr);
    auto* effect = vst2EffectOf (*p);
    ASSERT_NE (effect, nullptr);

    auto canDo = [effect] (const char* what) {
        return effect->dispatcher (effect, effCanDo, 0, 0, const_cast<char*> (what), 0.0f);
    };
    EXPECT_EQ (canDo ("bypass"), -1);
    EXPECT_EQ (canDo ("receiveVstMidiEvent"), 1);
    EXPECT_EQ (canDo ("sendVstMidiEvent"), -1);

    constexpr int hostSetBypassOpcode = 44;
    EXPECT_EQ (effect->dispatcher (effect, hostSetBypassOpcode, 0, 1, nullptr, 0.0f), 0)
        << "the call the answer above keeps hosts from making";
}
