// labels: threads gui
// The built plug-ins in a host that automates them on its audio thread while its
// main thread loads states, as DAWs do when a song or a snapshot is recalled during
// playback: Hold, Voices, VCF Frequency and more change in every block, applied by
// the plug-in's wrapper before the block takes the processor's callback lock. Run
// under ThreadSanitizer, this is where two writers of the engine would show.
#include "ClapTestHost.h"
#include "targets/HostedPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 256;
// The loads are at least 1 ms apart, so they spread over 40 ms or more while blocks are being
// processed.
constexpr int loadCount = 40;
// Each test looks these up by name, so the list does not depend on parameter indices. Every name
// has to match exactly one parameter, or the size checks in the tests fail.
const char* const automatedNames[] = { "Hold", "Voices", "VCF Frequency", "Monophonic", "Arpeggiator Enable",
                                       "Arpeggiator Rate", "Age", "Unison Fat", "Legato", "Octave", "Echo Mix" };

// A value in 0..1 that changes from block to block and differs between parameters.
double automationValue (int blockIndex, int parameter)
{
    // Block 1 gives parameter 0 the value 7 % 11 = 7, so 0.7, and parameter 2 the value 13 % 11 =
    // 2, so 0.2. As 11 is prime, a parameter takes all eleven steps from 0.0 to 1.0 in eleven
    // blocks, and the eleven automated parameters all differ within one block.
    return static_cast<double> ((blockIndex * 7 + parameter * 3) % 11) / 10.0;
}
} // namespace

// The test's main thread loads states while a second thread sets parameters and processes blocks.
// Preparing the plug-in, finding the parameters and saving the states all happen before that
// thread starts, and the resources are released only after it has ended.
TEST (StateLoadUnderAutomation, Vst3)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    auto plugin = loadPlugin (format, TAVO_VST3_PATH, rate, block);
    ASSERT_NE (plugin, nullptr);
    plugin->setPlayConfigDetails (0, 2, rate, block);
    plugin->prepareToPlay (rate, block);

    const auto& parameters = plugin->getParameters();
    std::vector<juce::AudioProcessorParameter*> automated;
    for (const char* name : automatedNames)
        for (auto* p : parameters)
            if (p->getName (100) == name)
                automated.push_back (p);
    // A name the plug-in does not have leaves the list short and stops the test here, before any
    // thread runs.
    ASSERT_EQ (automated.size(), std::size (automatedNames));

    // Three states with every automated parameter at 0, 0.5 and 1, so successive loads really move
    // the values.
    std::vector<juce::MemoryBlock> states (3);
    for (size_t s = 0; s < states.size(); ++s)
    {
        for (auto* p : automated)
            p->setValueNotifyingHost (static_cast<float> (s) / 2.0f);
        plugin->getStateInformation (states[s]);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // A plain bool is enough: only the audio thread touches it while that thread runs, and join
    // orders its last write before the check below.
    bool finite = true;
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        // Runs until stop is set, but for no fewer than 20 blocks, so even a very quick set of
        // loads leaves some audio to check.
        for (int b = 0; ! stop.load() || b < 20; ++b)
        {
            juce::MidiBuffer midi;
            if (b % 8 == 0)
                for (int note : { 48, 55, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note + b % 12, static_cast<juce::uint8> (100)), 0);
            // A chord started in block b ends five blocks later with the same transposition. Block
            // 8 starts 56, 63 and 72 (b % 12 is 8); block 13 ends them, because (13 - 5) % 12 is 8
            // again.
            if (b % 8 == 5)
                for (int note : { 48, 55, 64 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note + (b - 5) % 12), 0);
            // setValue changes the parameter without notifying listeners, unlike the
            // setValueNotifyingHost used for the saved states.
            for (size_t i = 0; i < automated.size(); ++i)
                automated[i]->setValue (static_cast<float> (automationValue (b, static_cast<int> (i))));
            plugin->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    finite = finite && std::isfinite (buffer.getSample (c, i));
            ++blocks;
        }
    });

    for (int i = 0; i < loadCount; ++i)
    {
        // The states take turns: load 0, 1, 2, then 0 again, up to load 39, which uses state 0.
        const auto& state = states[static_cast<size_t> (i) % states.size()];
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // Everything after this needs the audio thread to be gone. Between its start and the join
    // nothing may return early, since destroying a joinable std::thread ends the process.
    stop.store (true);
    audio.join();

    EXPECT_TRUE (finite);
    // More than 20, because 20 is what the loop guarantees by itself. The block with index 20
    // starts only if stop is not yet set, so blocks did run alongside the loads.
    EXPECT_GT (blocks.load(), 20);
    plugin->releaseResources();
}

// The same contest through the CLAP interface, without JUCE's hosting: automation arrives as
// events inside each process call, and states go through the plug-in's state extension.
TEST (StateLoadUnderAutomation, Clap)
{
    clap_test::ClapLibrary library (TAVO_CLAP_PATH);
    ASSERT_TRUE (library.initialised()) << library.error;
    clap_test::ClapTestHost host (library);
    ASSERT_NE (host.plugin(), nullptr);
    const auto* params = host.extension<clapabi::PluginParams> (clapabi::ids::params);
    const auto* state = host.extension<clapabi::PluginState> (clapabi::ids::state);
    ASSERT_NE (params, nullptr);
    ASSERT_NE (state, nullptr);

    std::vector<clapabi::ParamInfo> automated;
    for (const char* name : automatedNames)
        for (uint32_t i = 0; i < params->count (host.plugin()); ++i)
        {
            clapabi::ParamInfo info {};
            if (params->get_info (host.plugin(), i, &info) && std::strcmp (info.name, name) == 0)
                automated.push_back (info);
        }
    ASSERT_EQ (automated.size(), std::size (automatedNames));
    // CLAP values are in the parameter's own range, so the 0..1 value is scaled: 0.5 in a range
    // from 1 to 9 gives 5.
    const auto valueOf = [] (const clapabi::ParamInfo& info, double unit) {
        return info.min_value + (info.max_value - info.min_value) * unit;
    };

    std::vector<clap_test::MemoryStreams> states (3);
    for (size_t s = 0; s < states.size(); ++s)
    {
        clap_test::EventList events;
        for (const auto& info : automated)
            events.paramValue (0, info.id, valueOf (info, static_cast<double> (s) / 2.0));
        // The states are made before activation, when no process call could carry the events, so
        // they go through a flush.
        host.flush (&events);
        auto out = states[s].output();
        ASSERT_TRUE (state->save (host.plugin(), &out));
    }
    ASSERT_TRUE (host.activate (rate, 1, static_cast<uint32_t> (block)));

    // The host's audio loop: one block after another, each with its automation and notes.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread driver ([&] {
        for (int b = 0; ! stop.load() || b < 20; ++b)
        {
            clap_test::EventList events;
            if (b % 8 == 0)
                for (int key : { 48, 55, 64 })
                    events.note (true, 0, key + b % 12);
            // Parameter i changes at sample i of the block, samples 0 to 10. CLAP wants a block's
            // events in time order, which is why note starts at 0 are added before this loop and
            // note ends at 100 after it.
            for (size_t i = 0; i < automated.size(); ++i)
                events.paramValue (static_cast<uint32_t> (i), automated[i].id,
                                   valueOf (automated[i], automationValue (b, static_cast<int> (i))));
            if (b % 8 == 5)
                for (int key : { 48, 55, 64 })
                    events.note (false, 100, key + (b - 5) % 12);
            // Any result other than "continue" counts as a failure too and shares the flag with
            // samples that are not finite.
            if (host.process (static_cast<uint32_t> (block), &events) != clapabi::processContinue)
                finite.store (false);
            for (size_t i = 0; i < host.left.size(); ++i)
                if (! std::isfinite (host.left[i]) || ! std::isfinite (host.right[i]))
                    finite.store (false);
            ++blocks;
        }
    });

    for (int i = 0; i < loadCount; ++i)
    {
        auto& streams = states[static_cast<size_t> (i) % states.size()];
        // Each stream is loaded many times; without going back to the start, the second load would
        // begin where the first one stopped reading.
        streams.readPosition = 0;
        auto in = streams.input();
        // EXPECT and not ASSERT: an early return here would leave the driver thread unjoined.
        EXPECT_TRUE (state->load (host.plugin(), &in)) << i;
        host.pump (std::chrono::milliseconds (1));
    }
    stop.store (true);
    // Processing has to be over before the plug-in is deactivated.
    driver.join();
    host.deactivate();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 20);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE (host.wrongThreadCalls.empty()) << host.wrongThreadCalls.front();
}
