// labels: threads
// The rendering thread makes no call that can block or take unbounded time (no
// allocation or release, no lock, no file call; the few named exceptions are listed
// in RealtimeGuard.h), while the host automates every parameter on it, MIDI learn
// binds and plays controllers, every effect runs in every order, and another thread
// loads states, presets and pasted settings and plays the on-screen keyboard.
#include "editor/VeskProcessorUi.h"
#include "notifications/PluginNotifications.h"
#include "processor/VeskProcessor.h"

#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <array>
#include <mutex>
#include <set>
#include <thread>

#include "RealtimeGuard.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

std::string firstFew (const std::vector<std::string>& found)
{
    std::string text;
    for (size_t i = 0; i < std::min<size_t> (found.size(), 4); ++i)
        text += found[i] + "\n";
    return text;
}

struct GuardFixture : ::testing::Test
{
    void SetUp() override
    {
        realtime_guard::prepare();
        realtime_guard::forget();
    }
};
} // namespace

// The guard itself: each kind of call it watches is seen on an armed thread, and
// only there.
TEST_F (GuardFixture, SeesEveryWatchedCallOnTheArmedThreadOnly)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("guard-probe.bin");
    ASSERT_TRUE (file.replaceWithText ("probe"));
    const std::string path = file.getFullPathName().toStdString();
    std::mutex mutex;

    // Keeps the compiler from taking out an allocation whose memory is not used.
    const auto use = [] (void* p) { asm volatile ("" : : "r"(p) : "memory"); };
    const auto off = [] { realtime_guard::armed = false; };
    const auto on = [] { realtime_guard::armed = true; };
    struct Probe { const char* what; std::function<void()> call; };
    const Probe probes[] = {
        { "malloc", [&] { void* p = malloc (64); use (p); off(); free (p); } },
        { "free", [&] { off(); void* p = malloc (64); use (p); on(); free (p); } },
        { "calloc", [&] { void* p = calloc (4, 16); use (p); off(); free (p); } },
        { "realloc", [&] { off(); void* p = malloc (8); use (p); on(); p = realloc (p, 4096); use (p); off(); free (p); } },
        { "posix_memalign", [&] { void* p = nullptr; if (posix_memalign (&p, 64, 256) == 0) { use (p); off(); free (p); } } },
        { "aligned_alloc", [&] { void* p = aligned_alloc (64, 256); use (p); off(); free (p); } },
        { "operator new", [&] { void* p = ::operator new (128); use (p); off(); ::operator delete (p); } },
        { "pthread_mutex_lock", [&mutex] { const std::lock_guard<std::mutex> held (mutex); } },
        { "pthread_mutex_lock", [] { juce::CriticalSection section; const juce::ScopedLock held (section); } },
        { "fopen", [&] { FILE* f = fopen (path.c_str(), "rb"); off(); if (f != nullptr) fclose (f); } },
        { "open", [&] { const int fd = ::open (path.c_str(), O_RDONLY); off(); if (fd >= 0) ::close (fd); } },
        { "read", [&] { off(); const int fd = ::open (path.c_str(), O_RDONLY); char c = 0;
                        on(); const auto got = ::read (fd, &c, 1); (void) got; off(); ::close (fd); } },
        { "write", [&] { off(); int fds[2]; if (pipe (fds) != 0) return;
                         on(); const auto put = ::write (fds[1], "x", 1); (void) put; off(); ::close (fds[0]); ::close (fds[1]); } },
    };
    for (const auto& probe : probes)
    {
        realtime_guard::forget();
        {
            const realtime_guard::Armed armed;
            probe.call();
        }
        const auto found = realtime_guard::unexcusedViolations();
        EXPECT_FALSE (found.empty()) << probe.what << " was not seen";
        // Under a sanitizer its hooks see every allocation as "malloc" and every release as "free".
        const std::string what = probe.what;
        const bool allocating = what.find ("lock") == std::string::npos && what != "fopen" && what != "open"
                                && what != "read" && what != "write";
        const bool named = std::any_of (found.begin(), found.end(), [&] (const std::string& s) {
            if (s.rfind (what, 0) == 0 || (what == "operator new" && s.rfind ("malloc", 0) == 0))
                return true;
            return realtime_guard::sanitizerOwnsMalloc && allocating && (s.rfind ("malloc", 0) == 0 || s.rfind ("free", 0) == 0);
        });
        EXPECT_TRUE (named) << probe.what << ":\n" << firstFew (found);
    }

    realtime_guard::forget();
    std::thread other ([] { void* p = malloc (64); free (p); });
    {
        const realtime_guard::Armed armed;
        other.join();
    }
    // join itself may wait; only what the other thread did must not be counted.
    for (const auto& s : realtime_guard::unexcusedViolations())
        EXPECT_EQ (s.rfind ("malloc", 0), std::string::npos) << s;
    file.deleteFile();
}

TEST_F (GuardFixture, TheRenderingThreadNeitherAllocatesNorLocksNorTouchesFiles)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VeskProcessor p { corvel::makeVeskProcessorUi };
    ASSERT_TRUE (p.getNotifications().waitForThreadToExit (20000));
    for (int enable : { VeskParam::echoEnable, VeskParam::driveEnable, VeskParam::phaserEnable, VeskParam::springEnable,
                        VeskParam::chorus1, VeskParam::chorus2 })
        p.getParameterMember (enable)->setValueNotifyingHost (1.0f);
    auto& learn = p.getMidiLearn();
    learn.assign (VeskParam::vcfFrequency, 74);
    learn.assign (VeskParam::voices, 75);
    p.flushPendingMidiLearnSave();

    // What the other thread loads: two states and a preset, all with every effect on.
    std::vector<juce::MemoryBlock> states (2);
    p.getParameterMember (VeskParam::hold)->setValueNotifyingHost (1.0f);
    p.getStateInformation (states[0]);
    p.getParameterMember (VeskParam::hold)->setValueNotifyingHost (0.0f);
    p.getParameterMember (VeskParam::monophonic)->setValueNotifyingHost (0.0f);
    p.getStateInformation (states[1]);
    const auto preset = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("guard-preset.vlp");
    ASSERT_EQ (p.savePresetFile (preset.getFullPathName()), juce::String());
    const auto pasted = corvel::SettingsXml::toPresetText (*p.createSettingsXml());

    p.setPlayConfigDetails (0, 2, rate, block);
    p.prepareToPlay (rate, block);

    std::vector<corvel::EffectOrder> orders;
    corvel::EffectOrder order { 0, 1, 2, 3 };
    do
        orders.push_back (order);
    while (std::next_permutation (order.begin(), order.end()));

    // Each order runs for some blocks; blocks that fall in a load render nothing, so
    // an order stays until it has run that often (within a bound, for a slow machine).
    constexpr int blocksPerOrder = 8;
    constexpr int blockLimit = 20000;
    auto& parameters = p.getParameters();
    std::set<corvel::EffectOrder> ordersRun;
    std::atomic<bool> rendering { true };
    std::atomic<int> loads { 0 };

    std::thread loader ([&] {
        for (int i = 0; rendering.load(); ++i)
        {
            switch (i % 4)
            {
                case 0: p.setStateInformation (states[0].getData(), static_cast<int> (states[0].getSize())); break;
                case 1: p.loadPresetFile (preset.getFullPathName()); break;
                case 2: p.pasteSettingsFromText (pasted); break;
                default: p.setStateInformation (states[1].getData(), static_cast<int> (states[1].getSize())); break;
            }
            p.keyboardState.noteOn (1, 60 + i % 12, 0.8f);
            p.keyboardState.noteOff (1, 60 + (i + 5) % 12, 0.0f);
            p.requestAllNotesOff();
            p.setModWheelFromEditor (static_cast<float> (i % 10) / 10.0f);
            p.flushPendingMidiLearnSave();
            ++loads;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        size_t current = 0;
        int runsOfCurrent = 0;
        for (int b = 0; b < blockLimit && current < orders.size(); ++b)
        {
            midi.clear();
            if (b % 8 == 0)
                for (int note = 40; note < 72; ++note)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (90)), note - 40);
            if (b % 8 == 6)
                for (int note = 40; note < 72; ++note)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), note - 40);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, b % 128), 100);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 75, (b * 5) % 128), 110);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (b * 3) % 128), 120);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 4096 + b), 130);
            if (b % 64 == 32) // a learn the next controller completes
                learn.armedParameter.store (VeskParam::unisonFat);
            p.setRequestedEffectOrder (orders[current]);

            // The first blocks run unwatched, as a host's first callbacks after a prepare.
            const bool watched = b >= 16;
            if (watched)
                realtime_guard::armed = true;
            // The host's automation, applied on the audio thread before the block, as
            // JUCE's VST3 wrapper does: every parameter, the on switch kept on.
            for (int i = 0; i < parameters.size(); ++i)
            {
                const float value = i == VeskParam::bypass ? 1.0f : static_cast<float> ((b * 13 + i * 7) % 100) / 100.0f;
                parameters[i]->setValue (value);
                parameters[i]->sendValueChangedMessageToListeners (value);
            }
            p.processBlock (buffer, midi);
            realtime_guard::armed = false;
            if (watched && p.getEffectOrderInUse() == orders[current])
            {
                ordersRun.insert (orders[current]);
                if (++runsOfCurrent == blocksPerOrder)
                {
                    ++current;
                    runsOfCurrent = 0;
                }
            }
        }
        rendering.store (false);
    });

    audio.join();
    loader.join();
    preset.deleteFile();

    EXPECT_GT (loads.load(), 0);
    EXPECT_EQ (ordersRun.size(), orders.size()) << "every order ran";
    std::vector<std::string> excused;
    const auto found = realtime_guard::unexcusedViolations (&excused);
    EXPECT_TRUE (found.empty()) << found.size() << " calls, the first ones:\n" << firstFew (found);
    for (const auto& e : excused)
        std::cout << "excused: " << e << "\n";
}
