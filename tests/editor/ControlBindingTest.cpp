// labels: gui
// The window's side of every control: what a drag, a click and a pick write (seen as
// a host sees it), how host automation, a restored state and a preset load reach the
// controls on the refresh tick, the lock list the lock messages build, the wheels,
// and the synced rate knobs' stops.
#include "EditorFixture.h"
#include "widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
namespace P = VeskParam;
using juce::ModifierKeys;
using tavo::test::HostRecorder;
using tavo::test::mouseEventFor;
using tavo::test::runMessageLoopUntil;

const ModifierKeys leftButton (ModifierKeys::leftButtonModifier);

// A mouse event at a given moment: the slider takes a wheel step only once per event time.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> at, int tick)
{
    // Tick 0 and tick 1 are one millisecond apart, which is enough to count as two wheel steps.
    const auto when = juce::Time (juce::int64 (1'000'000) + tick);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, when, at, when, 1, false);
}

// The window is opened by open() and not by the fixture, so a test can prepare the processor
// first; w is null until then. The helpers find a control by the parameter it is bound to and hand
// it mouse events directly, without a real pointer. Control changes are seen in the parameter at
// once, while changes made on the processor's side reach the controls when f.tick() runs the
// refresh.
struct BindingTest : tavo::test::GuiTest
{
    EditorFixture f;
    VeskPluginWindow* w = nullptr;

    void open()
    {
        f.open();
        w = &f.window();
    }
    // applyPage takes no argument, so the page has to be in the editor state before it is called.
    void showPage (int page)
    {
        f.processor->editorState.page = page;
        w->applyPage();
    }

    // Matches by the address of the parameter, so it finds the control whatever page it is on. The
    // result is a reference and can't say "none"; the exception makes a missing control fail the
    // test.
    corvel::CorvelKnob& knob (int index)
    {
        for (auto* k : w->knobControls)
            if (k->getParameter() == &f.parameter (index))
                return *k;
        throw std::runtime_error ("no knob");
    }
    corvel::CorvelButton& button (int index)
    {
        for (auto* b : w->buttonControls)
            if (b->getParameter() == &f.parameter (index))
                return *b;
        throw std::runtime_error ("no button");
    }
    corvel::CorvelBox& box (int index)
    {
        for (auto* b : w->boxControls)
            if (b->getParameter() == &f.parameter (index))
                return *b;
        throw std::runtime_error ("no box");
    }

    // The first point is the press, the others are moves, and the release comes at the last one
    // without the button modifier. The path needs at least one point.
    void drag (corvel::CorvelKnob& k, std::initializer_list<juce::Point<float>> path)
    {
        auto point = path.begin();
        k.mouseDown (mouseEventFor (k, *point, leftButton));
        for (++point; point != path.end(); ++point)
            k.mouseDrag (mouseEventFor (k, *point, leftButton));
        k.mouseUp (mouseEventFor (k, *(path.end() - 1)));
    }
    void click (corvel::CorvelButton& b)
    {
        b.mouseDown (mouseEventFor (b, { 5.0f, 5.0f }, leftButton));
        b.mouseUp (mouseEventFor (b, { 5.0f, 5.0f }));
    }

    // The names besides the controls' own: buttons that are locked for good.
    juce::StringArray permanentLocks()
    {
        juce::StringArray names;
        // lockEnabled is false for a control whose lock can't be changed, so this picks the ones
        // that stay in the list after "unlock all".
        for (auto* b : w->buttonControls)
            if (b->getParameter() != nullptr && ! b->lockEnabled && b->locked)
                names.add (b->getParameter()->getName (50));
        return names;
    }
    // Puts the permanent locks after the given names: "VCF Resonance" becomes "VCF
    // Resonance|Bypass". The window lists knobs, then buttons, then selectors, so this fits knob
    // names given in the window's order.
    juce::String lockText (juce::StringArray names)
    {
        names.addArray (permanentLocks());
        return names.joinIntoString ("|");
    }
    // A lock message is handled on the message loop, so the text is polled for up to two seconds
    // and not read at once.
    void waitForLockText (const juce::String& expected)
    {
        EXPECT_TRUE (runMessageLoopUntil ([&] { return f.processor->editorState.parameterLockText == expected; }, 2000))
            << "lock text " << f.processor->editorState.parameterLockText << ", expected " << expected;
    }
};

int count (const HostRecorder& r, const char* what)
{
    return static_cast<int> (std::count (r.events.begin(), r.events.end(), juce::String (what)));
}
} // namespace

TEST_F (BindingTest, EachControlWritesInGesturesAsAHostSeesThem)
{
    open();

    {   // fader drag: one begin, a value per move, one end
        auto& fader = knob (P::vcfFrequency);
        HostRecorder recorder (f.parameter (P::vcfFrequency));
        int moves = 0;
        fader.onValueChange = [&] { ++moves; };
        drag (fader, { { 20.0f, 100.0f }, { 20.0f, 80.0f }, { 20.0f, 60.0f }, { 20.0f, 40.0f } });
        // The callback refers to the local counter, so it must go before the block ends.
        fader.onValueChange = nullptr;
        ASSERT_GE (recorder.events.size(), 3u) << recorder.joined();
        EXPECT_EQ (recorder.events.front(), "begin") << recorder.joined();
        EXPECT_EQ (recorder.events.back(), "end") << recorder.joined();
        EXPECT_EQ (count (recorder, "begin"), 1) << recorder.joined();
        EXPECT_EQ (count (recorder, "end"), 1) << recorder.joined();
        // Without begin and end, each recorded event has to match one change of the slider: no
        // change is lost and none is written twice.
        EXPECT_EQ (static_cast<int> (recorder.events.size()) - 2, moves) << recorder.joined();
        EXPECT_GE (moves, 3);
        EXPECT_FLOAT_EQ (f.parameter (P::vcfFrequency).getValue(), static_cast<float> (fader.getValue()));
    }

    // A click on a switch: one gesture with the new state.
    for (int p : { P::dcoPulse, P::dcoPulse, P::lfoTrigger, P::lfoTrigger, P::vcfEnvelopeMode })
    {
        // A switch listed twice is clicked there and back, so both written values are seen.
        HostRecorder recorder (f.parameter (p));
        const bool wasOn = button (p).getToggleState();
        click (button (p));
        EXPECT_EQ (recorder.joined(), wasOn ? "begin, set 0.000, end" : "begin, set 1.000, end") << f.parameter (p).getName (50);
        EXPECT_NE (button (p).getToggleState(), wasOn);
    }

    {   // a pick in a selector: one gesture; an empty selection writes nothing
        auto& wave = box (P::lfoWave);
        HostRecorder recorder (f.parameter (P::lfoWave));
        wave.setSelectedId (3, juce::sendNotificationSync);
        // Ids count from 1 and there are six waves, so id 3 is (3 - 1) / 5 = 0.4.
        EXPECT_EQ (recorder.joined(), "begin, set 0.400, end");
        recorder.events.clear();
        auto& voices = box (P::voices);
        const int voicesShown = voices.getSelectedId();
        // Changed without a tick, so the selector still shows the old value. Had the empty
        // selection below refreshed the selectors, this one would jump.
        f.parameter (P::voices).setValueNotifyingHost (1.0f);
        wave.setSelectedId (0, juce::sendNotificationSync);
        EXPECT_TRUE (recorder.events.empty()) << recorder.joined();
        EXPECT_EQ (voices.getSelectedId(), voicesShown) << "nor refreshes the other selectors";
    }
}

TEST_F (BindingTest, AMomentaryLfoTriggerWritesItsOwnPressAndRelease)
{
    f.processor->productSettings.lfoTriggerMomentary = true;
    open();
    HostRecorder recorder (f.parameter (P::lfoTrigger));
    click (button (P::lfoTrigger));
    EXPECT_EQ (recorder.joined(), "begin, set 1.000, end") << "the press, from the button itself";
    EXPECT_TRUE (runMessageLoopUntil ([&] { return recorder.events.size() >= 6; }, 2000));
    // Six events are already there; the extra time gives a stray write from the window the chance
    // to show up.
    tavo::test::runMessageLoopFor (150);
    EXPECT_EQ (recorder.joined(), "begin, set 1.000, end, begin, set 0.000, end") << "and its release, nothing from the window";
}

TEST_F (BindingTest, ExternalChangesShowWithinOneTickExceptOnAHeldKnob)
{
    open();
    auto& frequency = knob (P::vcfFrequency);
    auto& pulse = button (P::dcoPulse);
    auto& wave = box (P::lfoWave);

    const auto expectShown = [&] (float frequencyValue, bool pulseOn, int waveId, const char* what) {
        EXPECT_NEAR (frequency.getValue(), frequencyValue, 1.0e-6) << what;
        EXPECT_EQ (pulse.getToggleState(), pulseOn) << what;
        EXPECT_EQ (wave.getSelectedId(), waveId) << what;
    };

    // Host automation.
    f.parameter (P::vcfFrequency).setValueNotifyingHost (0.25f);
    f.parameter (P::dcoPulse).setValueNotifyingHost (0.0f);
    // The last wave: 1 + 1.0 * 5 is id 6, as expected below.
    f.parameter (P::lfoWave).setValueNotifyingHost (1.0f);
    f.tick();
    expectShown (0.25f, false, 6, "automation");

    // A restored host state.
    juce::MemoryBlock state;
    f.parameter (P::vcfFrequency).setValueNotifyingHost (0.75f);
    f.parameter (P::dcoPulse).setValueNotifyingHost (1.0f);
    f.parameter (P::lfoWave).setValueNotifyingHost (0.2f);
    f.processor->getStateInformation (state);
    f.parameter (P::vcfFrequency).setValueNotifyingHost (0.1f);
    f.parameter (P::dcoPulse).setValueNotifyingHost (0.0f);
    f.parameter (P::lfoWave).setValueNotifyingHost (0.0f);
    // Lets the controls show the other values first, so the values expected after the restore
    // can't be left over from before.
    f.tick();
    f.processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    f.tick();
    expectShown (0.75f, true, 2, "host state");

    // A preset picked in the chooser.
    const auto preset = f.processor->settings.getPresetsFolder().getChildFile ("Bright.vlp");
    // Saves the values just restored. They are then changed again, so only loading the preset can
    // bring 0.75, on and wave 2 back.
    ASSERT_TRUE (f.processor->savePresetFile (preset.getFullPathName()).isEmpty());
    f.parameter (P::vcfFrequency).setValueNotifyingHost (0.1f);
    f.parameter (P::dcoPulse).setValueNotifyingHost (0.0f);
    f.parameter (P::lfoWave).setValueNotifyingHost (0.0f);
    f.tick();
    w->presetChooser.setCurrentPreset (preset.getFullPathName(), false, true);
    ASSERT_EQ (w->presetChooser.getCurrentPresetPath(), preset.getFullPathName());
    // Called directly, so the load happens now and does not wait for the chooser's own change
    // message.
    w->changeListenerCallback (&w->presetChooser);
    EXPECT_EQ (f.processor->editorState.currentPresetPath, preset.getFullPathName());
    f.tick();
    expectShown (0.75f, true, 2, "preset");

    // A knob the user holds keeps its place until released.
    frequency.mouseDown (mouseEventFor (frequency, { 20.0f, 60.0f }, leftButton));
    const double heldAt = frequency.getValue();
    // Picks the far side: the new value is at least 0.45 away from the held one, so a knob that
    // followed it could not go unnoticed.
    f.parameter (P::vcfFrequency).setValueNotifyingHost (heldAt > 0.5 ? 0.05f : 0.95f);
    f.tick();
    EXPECT_EQ (frequency.getValue(), heldAt) << "held";
    frequency.mouseUp (mouseEventFor (frequency, { 20.0f, 60.0f }));
    f.tick();
    // Press and release without a move leave the host's value in place, and the next tick shows
    // it.
    EXPECT_NEAR (frequency.getValue(), f.parameter (P::vcfFrequency).getValue(), 1.0e-6) << "released";
}

TEST_F (BindingTest, LockMessagesBuildTheLockList)
{
    // Restored with the host state before the editor opens.
    f.processor->editorState.parameterLockList = juce::StringArray { "VCF Frequency", "DCO Pulse", "LFO Wave" };
    f.processor->editorState.parameterLockText = "VCF Frequency|DCO Pulse|LFO Wave";
    open();
    // Runs the timer's work at once; it is this step that puts the restored lock list on the
    // controls.
    w->timerCallback (VeskPluginWindow::lockMarksTimerId);
    EXPECT_EQ (w->buttonControls.getFirst(), &w->bypassButton) << "the top bar's switch comes first";
    EXPECT_EQ (permanentLocks(), juce::StringArray ("Bypass")) << "locked for good";
    EXPECT_TRUE (knob (P::vcfFrequency).locked);
    EXPECT_TRUE (knob (P::vcfFrequency).getLockIcon().isVisible());
    EXPECT_TRUE (button (P::dcoPulse).locked);
    EXPECT_TRUE (box (P::lfoWave).locked);
    EXPECT_FALSE (knob (P::vcfResonance).locked);

    // Unlock all, lock one, lock all, unlock all; each from a control's menu.
    knob (P::lfoRate).menuItemChosen (4);
    // With no names given, the expected text is just the permanent lock, which "unlock all" leaves
    // alone.
    waitForLockText (lockText ({}));
    EXPECT_FALSE (knob (P::vcfFrequency).getLockIcon().isVisible());

    knob (P::vcfResonance).menuItemChosen (1);
    waitForLockText (lockText ({ "VCF Resonance" }));
    // The list and the text hold the same names in the same order; the text joins them with a bar.
    EXPECT_EQ (f.processor->editorState.parameterLockList, juce::StringArray::fromTokens (lockText ({ "VCF Resonance" }), "|", ""));

    // Item numbers belong to each kind of control: "unlock all" is 4 on a knob but 8 on a
    // selector.
    button (P::dcoSaw).menuItemChosen (3);
    // Built in the window's own order, because the text is compared as a whole. Buttons are not
    // filtered by lockEnabled as knobs are, since a permanently locked button is in the list as
    // well.
    juce::StringArray all;
    for (auto* k : w->knobControls)
        if (k->getParameter() != nullptr && k->lockEnabled)
            all.add (k->getParameter()->getName (50));
    for (auto* b : w->buttonControls)
        if (b->getParameter() != nullptr)
            all.add (b->getParameter()->getName (50));
    for (auto* b : w->boxControls)
        all.add (b->getParameter()->getName (50));
    waitForLockText (all.joinIntoString ("|"));
    EXPECT_TRUE (knob (P::glide).locked && knob (P::glide).randomLocked);

    box (P::voices).menuItemChosen (8);
    waitForLockText (lockText ({}));
    EXPECT_FALSE (knob (P::glide).locked || knob (P::glide).randomLocked);
}

TEST_F (BindingTest, AHostRestoringLocksWhileTheEditorIsOpenIsNotOverwritten)
{
    open();
    knob (P::vcfResonance).menuItemChosen (1);
    waitForLockText (lockText ({ "VCF Resonance" }));

    // The host puts back a session whose only lock is LFO Rate.
    juce::MemoryBlock state;
    // Only the text is changed before the state is taken, so the saved session carries a lock that
    // the open controls do not show yet.
    f.processor->editorState.parameterLockText = "LFO Rate";
    f.processor->getStateInformation (state);
    f.processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    f.tick();
    EXPECT_TRUE (knob (P::lfoRate).locked);
    EXPECT_FALSE (knob (P::vcfResonance).locked);

    knob (P::vcfFrequency).menuItemChosen (1);
    // The new lock joins the restored one, and VCF Resonance from before the restore stays gone.
    // The names come in the window's order, not in the order they were locked.
    waitForLockText (lockText ({ "VCF Frequency", "LFO Rate" }));
}

TEST_F (BindingTest, APastedOrRestoredEffectOrderReachesTheOpenStripAndAClickKeepsIt)
{
    const auto describe = [] (const corvel::EffectOrder& o) {
        return juce::String (o[0]) + "," + juce::String (o[1]) + "," + juce::String (o[2]) + "," + juce::String (o[3]);
    };
    // A state whose order is the given one, as the host keeps it and as "Copy Preset" writes it.
    const auto stateWithOrder = [] (const corvel::EffectOrder& order) {
        // A processor of its own makes the state, so the order of the one under test changes only
        // through the paste or the restore.
        VeskProcessor other { corvel::makeVeskProcessorUi };
        other.setRequestedEffectOrder (order);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        return std::make_pair (state, other.createSettingsXml()->toString());
    };
    struct Case { const char* how; corvel::EffectOrder order; };
    // No effect has the same slot in both orders, so the second case has to move every panel from
    // where the first left it.
    const Case cases[] = { { "paste", { 3, 2, 1, 0 } }, { "host restore", { 1, 3, 0, 2 } } };

    open();
    showPage (2);
    for (const auto& c : cases)
    {
        const auto [state, text] = stateWithOrder (c.order);
        if (juce::String (c.how) == "paste")
        {
            juce::SystemClipboard::copyTextToClipboard (text);
            w->pastePresetFromClipboard();
        }
        else
            f.processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        ASSERT_EQ (describe (f.processor->getRequestedEffectOrder()), describe (c.order)) << c.how;

        f.tick();
        // Panels slide to their slots, so the animation is brought to its end before positions are
        // read.
        w->routingWindow.finishAnimations();
        EXPECT_EQ (describe (w->routingWindow.getSlotOrder()), describe (c.order)) << c.how;
        // order[s] is the effect shown in slot s: with 3, 2, 1, 0 the panel of effect 3 stands at
        // the first slot.
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ (w->routingWindow.getModule (c.order[static_cast<size_t> (s)]).getX(), RoutingWindow::slotX (s))
                << c.how << ", slot " << s;

        // A click on a panel that moves nothing writes the order it shows.
        auto& panel = w->routingWindow.getModule (c.order[1]);
        // The release writes the strip's order back to the processor. A strip that had not
        // followed the new order would overwrite it here with the old one.
        panel.mouseDown (mouseEventFor (panel, { 20.0f, 20.0f }, leftButton));
        panel.mouseUp (mouseEventFor (panel, { 20.0f, 20.0f }));
        w->routingWindow.finishAnimations();
        EXPECT_EQ (describe (f.processor->getRequestedEffectOrder()), describe (c.order)) << c.how << ": after a click";
    }

    // While a panel is held the tick leaves the strip alone; the release writes what it shows.
    auto& held = w->routingWindow.getModule (0);
    held.mouseDown (mouseEventFor (held, { 20.0f, 20.0f }, leftButton));
    // Taken during the hold: this is the order that must survive both the tick and the processor's
    // change below.
    const auto shown = w->routingWindow.getSlotOrder();
    f.processor->setRequestedEffectOrder ({ 0, 1, 2, 3 });
    f.tick();
    EXPECT_EQ (describe (w->routingWindow.getSlotOrder()), describe (shown)) << "not while dragged";
    held.mouseUp (mouseEventFor (held, { 20.0f, 20.0f }));
    w->routingWindow.finishAnimations();
    EXPECT_EQ (describe (f.processor->getRequestedEffectOrder()), describe (shown));
}

TEST_F (BindingTest, WheelsDriveTheEngineWithNoAudioRunning)
{
    open();
    showPage (1);
    auto& pitch = w->wheels[0];
    auto& modulation = w->wheels[1];

    {
        pitch.mouseDown (mouseEventFor (pitch, { 60.0f, 15.0f }, leftButton));
        pitch.mouseDrag (mouseEventFor (pitch, { 60.0f, -10.0f }, leftButton));
        const auto v = static_cast<float> (pitch.getValue());
        EXPECT_GT (v, 0.55f);
        // The wheel runs from 0 to 1 with its rest at 0.5, the bend from -1 to 1: a wheel at 0.75
        // gives 0.5, and at rest 0.
        EXPECT_FLOAT_EQ (f.processor->getPitchBendValue(), v * 2.0f - 1.0f);
        f.tick();
        EXPECT_FLOAT_EQ (static_cast<float> (pitch.getValue()), v) << "a held wheel stays where it is";
        pitch.mouseUp (mouseEventFor (pitch, { 60.0f, -10.0f }));
    }
    // Read before a tick on purpose: the release itself clears the bend, and only the drawn wheel
    // waits for the refresh.
    EXPECT_EQ (f.processor->getPitchBendValue(), 0.0f) << "released: no bend at once";
    f.tick();
    EXPECT_FLOAT_EQ (static_cast<float> (pitch.getValue()), 0.5f) << "and the wheel centred within a tick";

    drag (modulation, { { 60.0f, 15.0f }, { 60.0f, -20.0f } });
    const auto m = static_cast<float> (modulation.getValue());
    EXPECT_GT (m, 0.1f);
    EXPECT_FLOAT_EQ (f.processor->getModWheelValue(), m);
    // Ticks after the release would bring a pitch wheel back to the centre; this one has to keep
    // its value.
    f.tick();
    f.tick();
    EXPECT_FLOAT_EQ (static_cast<float> (modulation.getValue()), m) << "the modulation wheel stays put";
}

TEST_F (BindingTest, EverySyncedDivisionIsReachableByDragAndWheel)
{
    open();
    const struct { const char* what; int sync, rate; int page; const char* const* names; int count; } rates[] = {
        { "LFO Rate", P::lfoSync, P::lfoRate, 0, corvel::lfoSyncNames, corvel::numLfoSyncSteps },
        { "Arpeggiator Rate", P::arpSync, P::arpRate, 0, corvel::arpSyncNames, corvel::numArpSyncSteps },
        { "Echo Rate", P::echoSync, P::echoRate, 2, corvel::echoSyncNames, corvel::numEchoSyncSteps },
    };
    for (const auto& r : rates)
    {
        showPage (r.page);
        f.parameter (r.sync).setValueNotifyingHost (1.0f);
        // The knob takes its stops from the sync switch on a tick, so none of the dragging below
        // would be stepped without this one.
        f.tick();
        auto& k = knob (r.rate);
        auto& p = f.parameter (r.rate);
        // Comparing whole sets checks both ways: each division is reached, and no text outside the
        // table appears.
        const std::set<juce::String> all (r.names, r.names + r.count);

        std::set<juce::String> dragged;
        {
            const bool rotary = k.getSliderStyle() != juce::Slider::LinearVertical;
            // A fader from below its bottom to above its top; a knob 300 pixels upwards.
            const float from = rotary ? 0.0f : static_cast<float> (k.getHeight()) + 5.0f;
            // A fader 100 pixels high is dragged from 105 up to -5, which covers both ends. One
            // move per pixel keeps the drag from jumping over a division.
            const int steps = rotary ? 300 : k.getHeight() + 10;
            // Starts from the lowest value, since the knob's drag goes upwards only.
            k.setValue (0.0, juce::sendNotificationSync);
            k.mouseDown (mouseEventFor (k, { 10.0f, from }, leftButton));
            for (int i = 0; i <= steps; ++i)
            {
                k.mouseDrag (mouseEventFor (k, { 10.0f, from - static_cast<float> (i) }, leftButton));
                dragged.insert (p.getCurrentValueAsText());
            }
            k.mouseUp (mouseEventFor (k, { 10.0f, from - static_cast<float> (steps) }));
        }
        EXPECT_EQ (dragged, all) << r.what << " by dragging";

        std::set<juce::String> wheeled;
        k.setValue (0.0, juce::sendNotificationSync);
        wheeled.insert (p.getCurrentValueAsText());
        // The first division is already in the set, so one step fewer than there are divisions
        // must end exactly on the last name. A step that skipped or stuck would miss it.
        for (int i = 0; i < r.count - 1; ++i)
        {
            // The loop index gives each step its own event time; with equal times the slider would
            // take just the first.
            k.mouseWheelMove (eventAt (k, { 10.0f, 10.0f }, i), tavo::test::wheel (0.05f));
            wheeled.insert (p.getCurrentValueAsText());
        }
        EXPECT_EQ (wheeled, all) << r.what << " by the wheel, one division a step";
        EXPECT_EQ (p.getCurrentValueAsText(), r.names[r.count - 1]) << r.what;

        f.parameter (r.sync).setValueNotifyingHost (0.0f);
        f.tick();
        // Compared with a small limit and not with zero, so a very fine interval counts as
        // continuous too.
        EXPECT_LT (k.getInterval(), 1.0e-6) << r.what << ": continuous again";
    }
}

TEST_F (BindingTest, EchoSyncChangesTheEchoRateStopsOnlyOnTheFxPage)
{
    open();
    auto& echoRate = knob (P::echoRate);
    f.parameter (P::echoSync).setValueNotifyingHost (0.0f);
    showPage (2);
    f.tick();
    EXPECT_LT (echoRate.getInterval(), 1.0e-6);
    showPage (0);
    f.parameter (P::echoSync).setValueNotifyingHost (1.0f);
    f.tick();
    // The tick leaves the stops of this knob alone while its page is hidden; the first tick after
    // the page is back catches up.
    EXPECT_LT (echoRate.getInterval(), 1.0e-6) << "another page shows";
    showPage (2);
    f.tick();
    // Steps of 0.05 from 0 to 1 make 21 stops.
    EXPECT_DOUBLE_EQ (echoRate.getInterval(), 0.05);
}

TEST_F (BindingTest, AgeSetsTheTextureAndTheFxMasterFollowsTheEnables)
{
    open();
    struct Case { float age; float opacity; };
    // The expected opacity is 0.005 + 0.105 * age: an age of 0.5 gives 0.0575.
    for (const auto c : { Case { 1.0f, 0.11f }, Case { 0.0f, 0.005f }, Case { 0.5f, 0.0575f } })
    {
        f.parameter (P::age).setValueNotifyingHost (c.age);
        f.tick();
        EXPECT_NEAR (w->textureOverlay.getOpacity(), c.opacity, 1.0e-6f) << c.age;
    }

    showPage (2);
    for (int p : { P::driveEnable, P::phaserEnable, P::echoEnable, P::springEnable })
        f.parameter (p).setValueNotifyingHost (0.0f);
    f.tick();
    // All four effects have to be off for the master to go dark; one is enough to light it again.
    EXPECT_FALSE (w->fxMaster.getToggleState());
    f.parameter (P::springEnable).setValueNotifyingHost (1.0f);
    f.tick();
    EXPECT_TRUE (w->fxMaster.getToggleState()) << "switching an effect on in its panel lights the master";
    // Entry 3 is the spring, the last of the four. The tick only shows the enables on the master,
    // so lighting it must not count as a click on it.
    EXPECT_FALSE (f.processor->editorState.storedEffectEnables[3]) << "without storing anything";
}
