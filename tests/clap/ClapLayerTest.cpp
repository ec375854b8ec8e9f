// The CLAP layer linked into the test, driven by our test host: what needs the
// processor in reach (a gesture made on the plug-in side) or every call of the
// host's audio thread watched.
// labels: threads
#include "RealtimeGuard.h"
#include "ClapTestHost.h"
#include "processor/VeskProcessor.h"
#include "targets/clap/ClapPlugin.h"

#include <gtest/gtest.h>

#include <cstring>

// Loads the plug-in through its CLAP entry and drives it as a host does, along three paths: a
// gesture on the main thread that has to come out in the host's output events, a value event from
// the host that has to reach a parameter listener on the message thread, and process calls that
// must not allocate. The fixture builds library, host and plug-in before each test, and the tests
// reach the processor behind the same plug-in to act as its editor would. When a test ends,
// TearDown turns any wrong-thread call the host noted into a failure.
extern "C" const clapabi::Entry clap_entry;

using namespace clap_test;

namespace
{
constexpr double rate = 48000.0;
constexpr uint32_t maxFrames = 1024;

struct ClapLayer : ::testing::Test
{
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, which uses the plug-in without
        // checking it again; TearDown still runs.
        ASSERT_TRUE (library.initialised());
        ASSERT_NE (host.plugin(), nullptr);
        params = host.extension<clapabi::PluginParams> (clapabi::ids::params);
    }
    void TearDown() override
    {
        if (! host.wrongThreadCalls.empty())
            ADD_FAILURE() << "called on a wrong thread: " << host.wrongThreadCalls.front();
    }

    juce::AudioProcessor& processor() { return tavo::clap::ClapPlugin::from (host.plugin())->getProcessor(); }
    // The tests pass a JUCE parameter index, so this relies on the CLAP layer listing its
    // parameters in the processor's order.
    clapabi::Id idAt (int index) const
    {
        // EXPECT_TRUE does not stop the function, so the struct starts zeroed to keep the returned
        // id defined when get_info fails.
        clapabi::ParamInfo info {};
        EXPECT_TRUE (params->get_info (host.plugin(), static_cast<uint32_t> (index), &info));
        return info.id;
    }

    // Must stay above host: members are destroyed in reverse order, so the library outlives the
    // host built on it.
    ClapLibrary library { clap_entry };
    ClapTestHost host { library };
    const clapabi::PluginParams* params = nullptr;
};
} // namespace

TEST_F (ClapLayer, AnEditorGestureReachesTheHostAsBeginValueEnd)
{
    constexpr int frequency = 17; // "VCF Frequency"
    auto* parameter = processor().getParameters()[frequency];
    // Ties the index to its name, so a reordered parameter list stops the test here and not in a
    // puzzling event check.
    ASSERT_EQ (parameter->getName (100), "VCF Frequency");
    const clapabi::Id id = idAt (frequency);

    for (const bool active : { true, false })
    {
        SCOPED_TRACE (active ? "active, sent from process" : "inactive, sent from flush");
        if (active)
            ASSERT_TRUE (host.activate (rate, 1, maxFrames));
        else
            host.deactivate();
        const int flushRequests = host.flushRequests;

        // What an editor's knob does over one drag, on the main thread.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (0.2f);
        parameter->setValueNotifyingHost (0.4f);
        parameter->endChangeGesture();
        EXPECT_GT (host.flushRequests, flushRequests) << "the host is asked to collect them";

        if (active)
            host.process (256);
        else
            host.flush();
        const auto& events = host.outputEvents;
        // Begin, two values and end: both values of the drag are kept, not merged into the last.
        // Fatal, because the entries are indexed below.
        ASSERT_EQ (events.size(), 4u);
        EXPECT_EQ (events[0].type, clapabi::eventParamGestureBegin);
        EXPECT_EQ (events[1].type, clapabi::eventParamValue);
        EXPECT_NEAR (events[1].value, 0.2, 1.0e-6);
        EXPECT_EQ (events[2].type, clapabi::eventParamValue);
        EXPECT_NEAR (events[2].value, 0.4, 1.0e-6);
        EXPECT_EQ (events[3].type, clapabi::eventParamGestureEnd);
        for (const auto& e : events)
            EXPECT_EQ (e.paramId, id);

        host.process (256);
        EXPECT_TRUE (host.outputEvents.empty()) << "sent once";
    }
}

TEST_F (ClapLayer, TheEditorHearsOfHostValuesOnTheMainThread)
{
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            value = v;
        }
        void parameterGestureChanged (int, bool) override {}
        // Outside the 0 to 1 range of parameter values, so -1 means that no callback has come.
        float value = -1.0f;
        bool onMessageThread = false;
    } listener;
    auto* parameter = processor().getParameters()[17];
    parameter->addListener (&listener);

    ASSERT_TRUE (host.activate (rate, 1, maxFrames));
    EventList events;
    events.paramValue (0, idAt (17), 0.6);
    host.process (256, &events);
    EXPECT_EQ (listener.value, -1.0f) << "not from the audio thread";
    host.pump (std::chrono::milliseconds (50));
    EXPECT_NEAR (listener.value, 0.6f, 1.0e-6f);
    EXPECT_TRUE (listener.onMessageThread);
    parameter->removeListener (&listener);

    // A value that came from the host must not be sent back to it as if the editor had made it.
    host.process (256);
    EXPECT_TRUE (host.outputEvents.empty());
}

TEST_F (ClapLayer, ProcessAllocatesNothing)
{
    ASSERT_TRUE (host.activate (rate, 1, maxFrames));
    clapabi::TransportEvent transport {};
    transport.header = { sizeof (transport), 0, clapabi::coreEventSpace, clapabi::eventTransport, 0 };
    transport.flags = clapabi::transportHasTempo | clapabi::transportHasBeatsTimeline | clapabi::transportIsPlaying;
    transport.tempo = 128.0;

    // Note 48 starts in block 0 and is released in block 12, so notes overlap across blocks. In
    // the shortest block of the loop, 17 frames, the times 3, 8 and 16 still lie inside.
    const auto block = [&] (int b, uint32_t frames)
    {
        EventList events;
        events.note (true, 3, 48 + b % 24, 0.9);
        events.note (false, frames / 2, 48 + (b + 12) % 24);
        events.midi (frames - 1, 0xB0, 1, static_cast<uint8_t> (b % 128));
        events.paramValue (0, idAt (17), (b % 10) / 10.0);
        events.paramValue (1, idAt (50), b % 2);
        // Moves half a beat per block whatever its length, also when no transport is passed: block
        // 3 has none, and block 4 is a full beat after block 2.
        transport.song_pos_beats += static_cast<int64_t> (0.5 * clapabi::fixedPointFactor);
        host.process (frames, &events, b % 3 == 0 ? nullptr : &transport);
    };
    for (int b = 0; b < 8; ++b)
        block (b, maxFrames); // the processor's first blocks may settle its own buffers

    // The guard watches the host's audio thread for the length of each process call.
    realtime_guard::prepare();
    realtime_guard::forget();
    // Set only after the eight warm-up blocks, so what those allocate is not held against process.
    host.beforeProcess = [] { realtime_guard::armed = true; };
    host.afterProcess = [] { realtime_guard::armed = false; };
    for (int b = 0; b < 64; ++b)
        block (b, b % 4 == 0 ? 17u : maxFrames);
    // An editor gesture waiting for the host is sent from process as well.
    auto* parameter = processor().getParameters()[18];
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (0.5f);
    parameter->endChangeGesture();
    block (0, 64);
    host.beforeProcess = host.afterProcess = nullptr;
    EXPECT_EQ (realtime_guard::describe(), "");
    // Begin, one value and end from the gesture; the two parameter values the host sent in this
    // block are not among them.
    EXPECT_EQ (host.outputEvents.size(), 3u);
}
