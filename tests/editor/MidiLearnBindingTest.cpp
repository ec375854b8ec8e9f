// labels: gui threads
// MIDI learn from a control's menu to the sound and back: the window arms the
// parameter, a controller arriving on an audio thread binds it, the refresh tick shows
// the binding in the control's menu, and removal unbinds it in both directions and in
// the file. Also two controls asking at once, and a learn completing mid-tick.
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
namespace P = VeskParam;
using corvel::MidiLearnState;
using tavo::test::runMessageLoopUntil;

// Knob menu result ids.
constexpr int learnId = 5, stopLearningId = 6, removeId = 7;

// Fixture with a prepared processor and an open editor. Tests name parameters by their VeskParam
// id, while the learn map works with indices into getParameters(), so ids go through indexOf
// before they are compared with it.
struct LearnTest : tavo::test::GuiTest
{
    EditorFixture f;
    // Belongs to the editor that f holds, so it has to be fetched again after f.close() and
    // f.open().
    VeskPluginWindow* w = nullptr;

    void SetUp() override
    {
        // Prepared for 512 samples, the block size that sendController later hands to
        // processBlock.
        f.processor->prepareToPlay (44100.0, 512);
        f.open();
        w = &f.window();
    }
    void TearDown() override { f.processor->releaseResources(); }

    corvel::MidiLearnMap& map() { return f.processor->getMidiLearn(); }
    int indexOf (int parameter) { return f.processor->getParameters().indexOf (f.processor->getParameterMember (parameter)); }

    // Matches on the parameter object itself. It throws when no knob carries the parameter,
    // because a returned reference has no way to say "not found".
    corvel::CorvelKnob& knob (int parameter)
    {
        for (auto* k : w->knobControls)
            if (k->getParameter() == f.processor->getParameterMember (parameter))
                return *k;
        throw std::runtime_error ("no knob");
    }

    // One block with a controller, on a thread of its own as a host's audio thread.
    void sendController (int cc, int value)
    {
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
            f.processor->processBlock (buffer, midi);
        });
        // Joining makes the call synchronous: once it returns the block is done, so a test may
        // read the map and the parameter values at once.
        audio.join();
    }

    // Describes the submenu as the knob last built it and rebuilds nothing, so a test first calls
    // rebuildPopupMenu or runs a tick that does. The fallback text makes a missing submenu fail
    // with a readable difference.
    juce::String learnMenu (corvel::CorvelKnob& k)
    {
        for (const auto& item : tavo::test::modelOf (k.getContextMenu()))
            if (item.text == "MIDI Learn")
                return tavo::test::describeMenu (item.subMenu);
        return "no MIDI Learn submenu";
    }

    // Null when the file is missing or is not valid XML, hence the ASSERT_NE before the result is
    // used.
    std::unique_ptr<juce::XmlElement> learnFile()
    {
        return juce::XmlDocument::parse (juce::File (f.processor->settings.getMidiLearnFile()));
    }
};
} // namespace

TEST_F (LearnTest, LearnFromTheMenuBindsAControllerAndRemovalUndoesIt)
{
    auto& frequency = knob (P::vcfFrequency);
    const int index = indexOf (P::vcfFrequency);

    frequency.menuItemChosen (learnId);
    // The menu choice reaches the window through the message loop, so the armed index is polled
    // while the loop runs.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().armedParameter.load() == index; }, 2000));
    frequency.rebuildPopupMenu(); // as the next right-click does
    EXPECT_EQ (learnMenu (frequency), "Learning... [5] disabled\nStop Learning [6]\n");

    sendController (74, 100);
    EXPECT_EQ (map().getControllerOfParameter (index), 74);
    // The event that makes the binding also sets the value: 100 of 127 is about 0.787.
    EXPECT_FLOAT_EQ (f.processor->getParameterMember (P::vcfFrequency)->getValue(), 100.0f / 127.0f);
    // The audio thread has changed the map, and the tick carries that over to the knob. No
    // rebuildPopupMenu follows, so the tick has to renew the menu text as well.
    f.tick();
    EXPECT_EQ (frequency.learnState, MidiLearnState::learned);
    EXPECT_EQ (frequency.learnedController, 74);
    EXPECT_EQ (learnMenu (frequency), "Remove CC(74) [7]\n");
    // Writes the save the learn left pending, so that the file read below holds the new binding.
    f.processor->flushPendingMidiLearnSave();
    auto saved = learnFile();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("VCFFrequency", -1), 74);

    frequency.menuItemChosen (removeId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().getControllerOfParameter (index) == -1; }, 2000));
    EXPECT_EQ (map().getParameterOfController (74), -1) << "unbound both ways";
    EXPECT_FALSE (frequency.removeRequested);
    EXPECT_EQ (frequency.learnedController, -1);
    // No flush here, unlike after the learn: the removal is expected to be in the file as soon as
    // the knob shows it.
    saved = learnFile();
    ASSERT_NE (saved, nullptr);
    EXPECT_FALSE (saved->hasAttribute ("VCFFrequency")) << "the file lost the binding";
    f.tick();
    EXPECT_EQ (learnMenu (frequency), "Learn... [5]\n");

    // A surviving binding would turn 127 into 1.0, well away from the 0.2 set here.
    f.processor->getParameterMember (P::vcfFrequency)->setValueNotifyingHost (0.2f);
    sendController (74, 127);
    EXPECT_FLOAT_EQ (f.processor->getParameterMember (P::vcfFrequency)->getValue(), 0.2f) << "CC 74 no longer moves it";
}

TEST_F (LearnTest, TheControlThatAskedLastIsArmedAndStopLearningDisarmsOnlyWhenNoneWaits)
{
    auto& frequency = knob (P::vcfFrequency);
    auto& resonance = knob (P::vcfResonance);
    // Calls the window's listener directly instead of posting, so each expectation can follow its
    // message without running the loop.
    const auto send = [this] (const char* message) { w->actionListenerCallback (message); };

    send ("midiLearning");
    EXPECT_EQ (map().armedParameter.load(), -1) << "no control learning: nothing armed";

    // As the window hears it, whatever the controls did first.
    frequency.learnState = MidiLearnState::learning;
    send ("midiLearning");
    EXPECT_EQ (map().armedParameter.load(), indexOf (P::vcfFrequency));
    resonance.learnState = MidiLearnState::learning;
    send ("midiLearning");
    EXPECT_EQ (map().armedParameter.load(), indexOf (P::vcfResonance));
    EXPECT_EQ (frequency.learnState, MidiLearnState::idle) << "the first one no longer shows Learning...";

    send ("midiLearnCancel");   // a late cancel while Resonance still waits
    EXPECT_EQ (map().armedParameter.load(), indexOf (P::vcfResonance));
    // With Resonance idle no knob waits any more, so the same message that was ignored above now
    // disarms.
    resonance.learnState = MidiLearnState::idle;
    send ("midiLearnCancel");
    EXPECT_EQ (map().armedParameter.load(), -1);

    // The same from the menus.
    frequency.menuItemChosen (learnId);
    resonance.menuItemChosen (learnId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().armedParameter.load() == indexOf (P::vcfResonance); }, 2000));
    // Two knobs have posted messages. Running the loop a little longer gives a late one from the
    // first knob the chance to disarm or re-arm wrongly before the state is checked again.
    tavo::test::runMessageLoopFor (50);
    EXPECT_EQ (map().armedParameter.load(), indexOf (P::vcfResonance));
    EXPECT_EQ (frequency.learnState, MidiLearnState::idle);
    resonance.menuItemChosen (stopLearningId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().armedParameter.load() == -1; }, 2000));

    sendController (20, 64);
    EXPECT_EQ (map().getParameterOfController (20), -1) << "nothing was waiting";
}

TEST_F (LearnTest, ALearnCompletingWhileTheTickReadsTheControlsShowsOnTheNextTick)
{
    auto& frequency = knob (P::vcfFrequency);
    frequency.menuItemChosen (learnId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().armedParameter.load() == indexOf (P::vcfFrequency); }, 2000));
    // With the window's refresh timer stopped, the two explicit ticks below are the ones that
    // count, and no timer tick can take the changed flag between them.
    w->stopTimer (VeskPluginWindow::refreshTimerId);

    // Some other binding changed; while the tick reads the controls the audio
    // thread completes the learn.
    map().changed.store (true);
    bool learnt = false;
    // Runs inside the tick, after the knobs' state has been read. The learnt flag keeps the second
    // tick from sending the controller again.
    w->afterLearnSync = [&] {
        if (! learnt)
            sendController (74, 10);
        learnt = true;
    };
    f.tick();
    ASSERT_TRUE (learnt);
    EXPECT_EQ (map().getControllerOfParameter (indexOf (P::vcfFrequency)), 74);
    EXPECT_EQ (frequency.learnState, MidiLearnState::learning) << "read before the learn";
    // The learn raised the changed flag in the middle of the previous tick. If that tick cleared
    // the flag after reading the controls instead of before, this one would see nothing to do and
    // the knob would stay at "Learning...".
    f.tick();
    EXPECT_EQ (frequency.learnState, MidiLearnState::learned) << "not lost";
    EXPECT_EQ (frequency.learnedController, 74);
    // The hook captures local variables by reference, and the window outlives this test body.
    w->afterLearnSync = nullptr;

    frequency.menuItemChosen (removeId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().getParameterOfController (74) == -1; }, 2000));
}

TEST_F (LearnTest, AnEditorThatOpensShowsTheBindingsThatExist)
{
    knob (P::vcfFrequency).menuItemChosen (learnId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().armedParameter.load() == indexOf (P::vcfFrequency); }, 2000));
    sendController (74, 100);
    f.tick(); // this editor takes the changed flag
    ASSERT_EQ (knob (P::vcfFrequency).learnedController, 74);

    // The tick above has used up the changed flag, so the next editor cannot wait for it and has
    // to read the existing bindings from the map while it opens.
    f.close();
    f.open();
    w = &f.window();
    auto& reopened = knob (P::vcfFrequency);
    EXPECT_EQ (reopened.learnState, MidiLearnState::learned) << "before any tick";
    EXPECT_EQ (reopened.learnedController, 74);
    reopened.rebuildPopupMenu(); // as a right-click does
    knob (P::vcfResonance).rebuildPopupMenu();
    EXPECT_EQ (learnMenu (reopened), "Remove CC(74) [7]\n");
    EXPECT_EQ (learnMenu (knob (P::vcfResonance)), "Learn... [5]\n");

    reopened.menuItemChosen (removeId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().getParameterOfController (74) == -1; }, 2000));
    EXPECT_EQ (map().getControllerOfParameter (indexOf (P::vcfFrequency)), -1) << "removable without learning again";
}

TEST_F (LearnTest, ClosingTheEditorTakesBackTheLearnItArmed)
{
    const int index = indexOf (P::vcfFrequency);
    knob (P::vcfFrequency).menuItemChosen (learnId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().armedParameter.load() == index; }, 2000));

    // Nothing runs the message loop between closing and the check, so the index has to be disarmed
    // during the close itself.
    f.close();
    EXPECT_EQ (map().armedParameter.load(), -1);
    sendController (64, 127); // a sustain pedal
    EXPECT_EQ (map().getParameterOfController (64), -1) << "nothing was waiting";
    EXPECT_EQ (map().getControllerOfParameter (index), -1);
    EXPECT_FALSE (map().isSavePending()) << "no file write for a learn nobody saw";

    // A learn that completed before the close stays, and an index armed by no window
    // is left alone.
    f.open();
    w = &f.window();
    knob (P::vcfResonance).menuItemChosen (learnId);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return map().armedParameter.load() == indexOf (P::vcfResonance); }, 2000));
    sendController (71, 10);
    // Stands for an index armed from elsewhere. Resonance's learn is already complete, so the
    // closing window has to compare the armed index with its own before it resets it; a plain
    // store of -1 would wipe this one.
    map().armedParameter.store (indexOf (P::vcfFrequency));
    f.close();
    EXPECT_EQ (map().getControllerOfParameter (indexOf (P::vcfResonance)), 71);
    EXPECT_EQ (map().armedParameter.load(), indexOf (P::vcfFrequency));
    // The close left both the armed index and the binding in place, so they are undone by hand.
    map().armedParameter.store (-1);
    map().removeBinding (indexOf (P::vcfResonance));
}
