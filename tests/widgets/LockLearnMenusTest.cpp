// labels: gui
#include "WidgetTestSupport.h"
#include "widgets/CorvelBox.h"
#include "widgets/CorvelButton.h"
#include "widgets/CorvelKnob.h"

using namespace corvel;
using namespace tavo::test;

namespace
{
struct ControlSet
{
    ControlSet()
    {
        panel.setSize (400, 300);
        panel.addAndMakeVisible (knob);
        panel.addAndMakeVisible (button);
        panel.addAndMakeVisible (box);
        knob.setValueDisplayMode (CorvelKnob::BubbleKnob, &panel);
        knob.setup (host.level, makeFilmStrip (129, 40, 40), 129, 10, 10, juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setImageScale (2);
        // The three controls are spread across the panel because the click test aims at the centre
        // of each and must not hit a neighbour.
        button.setup (host.toggle, solidImage (40, 40, juce::Colours::grey), solidImage (40, 40, juce::Colours::red), 100, 10);
        button.setImageScale (2);
        // Item ids start at 1 because a combo box uses 0 for no selection: DOWN is 1, NORMAL is 2
        // and UP is 3.
        for (const auto& item : host.octave->getItems())
            box.addItem (item, box.getNumItems() + 1);
        box.setup (host.octave, 200, 10, 80);
        // The controls have different widget types, so the casts to their shared base are needed
        // to put them in one list. The window is registered here for action messages alone, not
        // for value changes.
        for (LockLearnControl* c : { static_cast<LockLearnControl*> (&knob), static_cast<LockLearnControl*> (&button),
                                     static_cast<LockLearnControl*> (&box) })
            c->addActionListener (&window);
    }

    ParameterHost host;
    juce::Component panel;
    CorvelKnob knob;
    CorvelButton button;
    CorvelBox box;
    WindowStandIn window;
};

// The order of the bases matters: GuiTest is constructed before the controls and destroyed after
// them. ControlSet stays free of the test base so that a test can create further sets itself.
struct Controls : GuiTest, ControlSet
{
};

void setLearn (LockLearnControl& c, MidiLearnState state, int controller = -1)
{
    // Writes the fields directly and leaves the menu as it was, so a caller that reads the menu
    // must have it rebuilt first. A controller of -1 stands for none, as 0 is a valid number.
    c.learnEnabled = true;
    c.learnState = state;
    c.learnedController = controller;
}
} // namespace

TEST_F (Controls, MenusFollowTheLockAndLearnState)
{
    // Each line of a described menu holds the text, the id in brackets and any icon or disabled
    // mark; submenu items are indented. The knob and the button use ids 1 to 4 for locking, while
    // the box uses 5 to 8 because its 1 to 4 act on the random lock. Its learn ids move up by four
    // as well, from 5, 6, 7 to 9, 10, 11.
    const juce::String knobLockSub = "Parameter Lock >\n  Lock [1] icon\n  ---\n  Lock All [3]\n  Unlock All [4]\n";
    const juce::String knobUnlockSub = "Parameter Lock >\n  Unlock [2] icon\n  ---\n  Lock All [3]\n  Unlock All [4]\n";
    const juce::String boxLockSub = "Parameter Lock >\n  Lock [5] icon\n  ---\n  Lock All [7]\n  Unlock All [8]\n";

    struct Case
    {
        const char* name;
        std::function<void (ControlSet&)> arrange;
                juce::String expected;
    };
    // The layouts differ by control. The knob puts learn before lock and keeps lock in a submenu
    // even when learn is off. The button and the box put lock first, and list its items directly
    // until learn is enabled, when they move into a submenu. A learn submenu is followed by a
    // separator even at the end of the menu, whereas Edit Value gets one just when something
    // follows it.
    const Case cases[] = {
        { "knob: edit, lock", [] (ControlSet&) {}, "Edit Value [8]\n---\n" + knobLockSub },
        { "knob: edit only", [] (ControlSet& c) { c.knob.enableLock (false); }, "Edit Value [8]\n" },
        { "knob: learn, no lock, no edit",
          [] (ControlSet& c) { c.knob.enableLock (false); c.knob.enableEditValue (false); setLearn (c.knob, MidiLearnState::idle); },
          "MIDI Learn >\n  Learn... [5]\n---\n" },
        { "knob: learning, locked",
          [] (ControlSet& c) { setLearn (c.knob, MidiLearnState::learning); c.knob.setParameterLocked (true); }, 
          "Edit Value [8]\n---\nMIDI Learn >\n  Learning... [5] disabled\n  Stop Learning [6]\n---\n" + knobUnlockSub },
        { "knob: learned 74", [] (ControlSet& c) { setLearn (c.knob, MidiLearnState::learned, 74); }, 
          "Edit Value [8]\n---\nMIDI Learn >\n  Remove CC(74) [7]\n---\n" + knobLockSub },
        { "knob: unknown learn state gives an empty submenu",
          [] (ControlSet& c) { setLearn (c.knob, static_cast<MidiLearnState> (7)); c.knob.enableEditValue (false); c.knob.enableLock (false); },
          "MIDI Learn > disabled\n---\n" }, // the framework greys an empty submenu
        { "button: lock only", [] (ControlSet&) {}, "Lock [1] icon\n---\nLock All [3]\nUnlock All [4]\n" },
        { "button: lock and learn, learned 0", [] (ControlSet& c) { setLearn (c.button, MidiLearnState::learned, 0); },
          knobLockSub + "---\nMIDI Learn >\n  Remove CC(0) [7]\n---\n" },
        { "box: lock only", [] (ControlSet&) {}, "Lock [5] icon\n---\nLock All [7]\nUnlock All [8]\n" },
        { "box: lock and learn", [] (ControlSet& c) { setLearn (c.box, MidiLearnState::idle); },
          boxLockSub + "---\nMIDI Learn >\n  Learn... [9]\n---\n" },
        { "box: learning", [] (ControlSet& c) { setLearn (c.box, MidiLearnState::learning); },
          boxLockSub + "---\nMIDI Learn >\n  Learning... [9] disabled\n  Stop Learning [10]\n---\n" },
        { "box: learned 127, locked",
          [] (ControlSet& c) { setLearn (c.box, MidiLearnState::learned, 127); c.box.setParameterLocked (true); }, 
          "Parameter Lock >\n  Unlock [6] icon\n  ---\n  Lock All [7]\n  Unlock All [8]\n---\nMIDI Learn >\n  Remove CC(127) [11]\n---\n" },
    };

    for (const auto& c : cases)
    {
        // A new set for each case keeps flags set by one arrange step out of the next.
        ControlSet fresh;
        c.arrange (fresh);
        const juce::String name (c.name);
        // The first word of the case name picks the control, and a name starting with neither knob
        // nor button goes to the box, so new cases must be named accordingly.
        LockLearnControl& control = name.startsWith ("knob") ? static_cast<LockLearnControl&> (fresh.knob)
                                  : name.startsWith ("button") ? static_cast<LockLearnControl&> (fresh.button)
                                                               : static_cast<LockLearnControl&> (fresh.box);
        // The arrange steps may have changed bare fields, which reach the menu through this
        // rebuild.
        control.rebuildPopupMenu();
        EXPECT_EQ (describeMenu (control.getContextMenu()), c.expected) << c.name;
    }
}

TEST_F (Controls, UnboundControlsOfferNoLock)
{
    CorvelKnob bare;
    bare.setup (nullptr, makeFilmStrip (3, 20, 20), 3, 0, 0, juce::Slider::LinearVertical);
    bare.rebuildPopupMenu();
    // With a parameter, the same default settings give Edit Value and the lock submenu; without
    // one, both are gone.
    EXPECT_EQ (describeMenu (bare.getContextMenu()), "");
    EXPECT_EQ (bare.getTextFromValue (0.5), "na");

    CorvelBox unbound;
    unbound.setup (nullptr, 0, 0, 50);
    unbound.rebuildPopupMenu();
    // The box was not told to disable locking; having no parameter is what turns it off.
    EXPECT_FALSE (unbound.lockEnabled);
    EXPECT_EQ (describeMenu (unbound.getContextMenu()), "");
}

TEST_F (Controls, ChosenIdsChangeFlagsAndSendTheirMessage)
{
    struct Case
    {
        const char* control;
        int id;
        const char* message; // nullptr: nothing is sent
        std::function<void (ControlSet&)> arrange;
        std::function<bool (ControlSet&)> flagsHold;
    };
    // Locking and unlocking send the same message, so a receiver has to read the control's flag to
    // tell them apart. The Lock All and Unlock All ids send their message and leave the knob's own
    // flag alone. On the box, ids 1 and 2 change the random lock by itself, while 5 sets both
    // locks. Id 0 is what a menu reports when it is dismissed, and 99 belongs to no item; both
    // must do nothing. Id 8 opens typed entry on the knob but means nothing to the button.
    const Case cases[] = {
        { "knob", 1, "LockParameterUpdate", {}, [] (ControlSet& c) { return c.knob.locked && c.knob.randomLocked && c.knob.getLockIcon().isVisible(); } },
        { "knob", 2, "LockParameterUpdate", [] (ControlSet& c) { c.knob.setParameterLocked (true); },
          [] (ControlSet& c) { return ! c.knob.locked && ! c.knob.randomLocked && ! c.knob.getLockIcon().isVisible(); } },
        { "knob", 3, "LockParameterAll", {}, [] (ControlSet& c) { return ! c.knob.locked; } },
        { "knob", 4, "unLockParameterAll", {}, [] (ControlSet& c) { return ! c.knob.locked; } },
        { "knob", 5, "midiLearning", {}, [] (ControlSet& c) { return c.knob.learnState == MidiLearnState::learning; } },
        { "knob", 6, "midiLearnCancel", [] (ControlSet& c) { c.knob.learnState = MidiLearnState::learning; },
          [] (ControlSet& c) { return c.knob.learnState == MidiLearnState::idle; } },
        { "knob", 7, "removeMidiLearned", [] (ControlSet& c) { setLearn (c.knob, MidiLearnState::learned, 74); },
          [] (ControlSet& c) { return c.knob.learnState == MidiLearnState::idle && c.knob.removeRequested; } },
        { "knob", 8, nullptr, {}, [] (ControlSet& c) { return c.knob.getEditBubble() != nullptr; } },
        { "knob", 0, nullptr, {}, [] (ControlSet& c) { return ! c.knob.locked; } },
        { "knob", 99, nullptr, {}, [] (ControlSet& c) { return ! c.knob.locked; } },
        { "button", 1, "LockParameterUpdate", {}, [] (ControlSet& c) { return c.button.locked && c.button.getLockIcon().isVisible(); } },
        { "button", 5, "midiLearning", {}, [] (ControlSet& c) { return c.button.learnState == MidiLearnState::learning; } },
        { "button", 7, "removeMidiLearned", {}, [] (ControlSet& c) { return c.button.removeRequested; } },
        { "button", 8, nullptr, {}, [] (ControlSet&) { return true; } },
        { "box", 1, "LockRandomUpdate", {}, [] (ControlSet& c) { return c.box.randomLocked && ! c.box.locked; } },
        { "box", 2, "LockRandomUpdate", [] (ControlSet& c) { c.box.setRandomLocked (true); }, [] (ControlSet& c) { return ! c.box.randomLocked; } },
        { "box", 3, "LockRandomAll", {}, [] (ControlSet&) { return true; } },
        { "box", 4, "unLockRandomAll", {}, [] (ControlSet&) { return true; } },
        { "box", 5, "LockParameterUpdate", {}, [] (ControlSet& c) { return c.box.locked && c.box.randomLocked && c.box.getLockIcon().isVisible(); } },
        { "box", 6, "LockParameterUpdate", [] (ControlSet& c) { c.box.setParameterLocked (true); }, [] (ControlSet& c) { return ! c.box.locked; } },
        { "box", 7, "LockParameterAll", {}, [] (ControlSet&) { return true; } },
        { "box", 8, "unLockParameterAll", {}, [] (ControlSet&) { return true; } },
        { "box", 9, "midiLearning", {}, [] (ControlSet& c) { return c.box.learnState == MidiLearnState::learning; } },
        { "box", 10, "midiLearnCancel", {}, [] (ControlSet& c) { return c.box.learnState == MidiLearnState::idle; } },
        { "box", 11, "removeMidiLearned", {}, [] (ControlSet& c) { return c.box.removeRequested; } },
        { "box", 0, nullptr, {}, [] (ControlSet&) { return true; } },
        { "box", 99, nullptr, {}, [] (ControlSet&) { return true; } },
    };

    for (const auto& c : cases)
    {
        ControlSet fresh;
        // Most cases give an empty function here, and calling one would throw.
        if (c.arrange)
            c.arrange (fresh);
        // Arranging can itself post messages. They are let through and then cleared, so the list
        // checked below holds just what the chosen id sent.
        runMessageLoopFor (5);
        fresh.window.messages.clear();

        const juce::String kind (c.control);
        LockLearnControl& control = kind == "knob" ? static_cast<LockLearnControl&> (fresh.knob)
                                  : kind == "button" ? static_cast<LockLearnControl&> (fresh.button)
                                                     : static_cast<LockLearnControl&> (fresh.box);
        // Goes through the callback that receives a menu's result, so no menu has to be opened.
        control.makeMenuCallback() (c.id);
        const auto label = kind + " id " + juce::String (c.id);
        if (c.message != nullptr)
        {
            EXPECT_TRUE (runMessageLoopUntil ([&] { return ! fresh.window.messages.isEmpty(); })) << label;
            // Comparing the whole joined list also catches an extra message that came with the
            // expected one.
            EXPECT_EQ (fresh.window.messages.joinIntoString (","), juce::String (c.message)) << label;
        }
        else
        {
            // An absent message cannot be waited for, so the loop runs for a fixed time in which
            // one would have arrived.
            runMessageLoopFor (30);
            EXPECT_TRUE (fresh.window.messages.isEmpty()) << label << " sent " << fresh.window.messages.joinIntoString (",");
        }
        EXPECT_TRUE (c.flagsHold (fresh)) << label;
    }
}

TEST_F (Controls, AResultForADeletedControlIsDropped)
{
    auto doomed = std::make_unique<CorvelKnob>();
    doomed->setup (host.level, makeFilmStrip (129, 40, 40), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);
    doomed->addActionListener (&window);
    // The callback is taken while the knob lives and used after its deletion, as when a control
    // disappears with its menu still open. It must therefore notice that its knob is gone.
    const auto callback = doomed->makeMenuCallback();
    doomed.reset();
    // On a live knob, id 1 sends a message and id 8 opens the edit bubble, so the two calls try
    // both kinds of effect.
    callback (1);
    callback (8);
    runMessageLoopFor (30);
    EXPECT_TRUE (window.messages.isEmpty());
}

// A touchpad's two-finger tap: the press and the release arrive together, so when the
// press handler runs the display server already reports no button held. The press
// event still carries it.
TEST_F (Controls, AnInstantRightClickOpensTheMenuOfEveryControl)
{
    // Being on the desktop gives the panel a native peer, and events handed to that peer take the
    // toolkit's normal route to the control under the pointer.
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto* peer = panel.getPeer();
    ASSERT_NE (peer, nullptr);
    auto eventTime = juce::Time::currentTimeMillis();
    const auto click = [&] (juce::Component& c, juce::ModifierKeys pressed) {
        // The controls are direct children of the panel, and the panel is the peer's own
        // component, so their bounds already are positions within the peer.
        const auto at = c.getBounds().getCentre().toFloat();
        eventTime += 1000; // far apart: never a double click
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, pressed,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
        // The release carries no buttons and comes 1 ms after the press, with no message loop run
        // in between.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime + 1);
    };
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier), left (juce::ModifierKeys::leftButtonModifier);
    // The case being tested depends on the live button state being empty, so a button physically
    // held down would invalidate the run.
    ASSERT_FALSE (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown()) << "no button held at any time";

    struct Case { const char* name; juce::Component* control; bool leftHanded; juce::ModifierKeys button; };
    const Case cases[] = {
        { "knob", &knob, false, right },        { "button", &button, false, right },   { "selector", &box, false, right },
        { "knob, left-handed", &knob, true, left }, { "button, left-handed", &button, true, left },
        { "selector, left-handed", &box, true, left },
    };
    for (const auto& c : cases)
    {
        // Set on all three controls in each pass, so the right-handed and left-handed cases do not
        // depend on their order.
        knob.setLeftHanded (c.leftHanded);
        button.setLeftHanded (c.leftHanded);
        box.setLeftHanded (c.leftHanded);
        // The recorders live for one pass and are attached before the click, so any write it
        // causes is counted against the right case.
        HostRecorder level (*host.level), toggle (*host.toggle), octave (*host.octave);
        click (*c.control, c.button);
        // The call returns true if there was a menu to dismiss, so it proves that one opened and
        // also closes it for the next case.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << c.name << ": its menu opened";
        runMessageLoopFor (30); // a dismissed menu goes asynchronously
        EXPECT_EQ (level.joined() + toggle.joined() + octave.joined(), "") << c.name << ": no value written";
    }
}

TEST_F (Controls, StartingALearnCancelsEveryOtherLearningControl)
{
    knob.learnEnabled = button.learnEnabled = box.learnEnabled = true;
    // Id 5 is the knob's learn item; the box's is 9, as used below.
    knob.menuItemChosen (5);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window.messages.size() == 1; }));
    box.menuItemChosen (9);
    // The second choice adds two messages, the knob's cancel and the box's start. The button was
    // not learning and so contributes none.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window.messages.size() == 3; }));

    // The cancel reaches the window before the new learn, so the box is the one armed.
    EXPECT_EQ (window.messages.joinIntoString (","), "midiLearning,midiLearnCancel,midiLearning");
    EXPECT_EQ (knob.learnState, MidiLearnState::idle);
    EXPECT_EQ (box.learnState, MidiLearnState::learning);
    knob.rebuildPopupMenu();
    // The dots tell the two states apart: a knob still learning would show "Learning...", which
    // does not contain "Learn...".
    EXPECT_TRUE (describeMenu (knob.getContextMenu()).contains ("Learn... [5]\n")) << "the knob's menu offers a new learn";
}

TEST_F (Controls, SetLearnedCCFollowsTheBinding)
{
    struct Case { MidiLearnState before; int beforeCC; int cc; MidiLearnState after; };
    // A number of 0 or more that differs from the old one ends in learned, and -1 ends in idle.
    // Going from 74 to 20 therefore stays learned and takes the new number.
    const Case cases[] = {
        { MidiLearnState::learning, -1, 74, MidiLearnState::learned },
        { MidiLearnState::learned, 74, -1, MidiLearnState::idle },
        { MidiLearnState::learned, 74, 20, MidiLearnState::learned },
        { MidiLearnState::learning, 74, 74, MidiLearnState::learning }, // unchanged number: state kept, menu rebuilt
    };
    for (const auto& c : cases)
    {
        setLearn (knob, c.before, c.beforeCC);
        // The line before changes fields without touching the menu, so the learn entry looked for
        // below depends on the rebuild done in this call.
        knob.setLearnedCC (c.cc);
        EXPECT_EQ (knob.learnState, c.after) << c.cc;
        EXPECT_EQ (knob.learnedController, c.cc);
        EXPECT_TRUE (describeMenu (knob.getContextMenu()).contains ("MIDI Learn >")) << "menu rebuilt";
    }
}

TEST_F (Controls, LockIconFollowsVisibilityAndSitsAtTheTopLeft)
{
    knob.setParameterLocked (true);
    EXPECT_TRUE (knob.getLockIcon().isVisible());
    // The knob's icon is a child of the panel, beside the knob and not inside it. Hiding the knob
    // does not hide it automatically, so the knob has to pass its visibility on.
    EXPECT_EQ (knob.getLockIcon().getParentComponent(), &panel);
    // These are panel coordinates: for a knob at (10, 10) the icon starts at (12, 12).
    EXPECT_EQ (knob.getLockIcon().getBounds(), juce::Rectangle<int> (knob.getX() + 2, knob.getY() + 2, 13, 13));
    knob.setVisible (false);
    EXPECT_FALSE (knob.getLockIcon().isVisible());
    knob.setVisible (true);
    EXPECT_TRUE (knob.getLockIcon().isVisible());

    // The flag and the icon are separate: with locking disabled the control can still be marked as
    // locked, but nothing is shown for it.
    knob.enableLock (false);
    knob.setParameterLocked (true);
    EXPECT_TRUE (knob.locked);
    EXPECT_FALSE (knob.getLockIcon().isVisible()) << "locking disabled keeps the icon hidden";

    box.setParameterLocked (true);
    EXPECT_EQ (box.getLockIcon().getParentComponent(), &box);
    // The box holds its icon as its own child, so the same 2-pixel inset is measured from the
    // box's corner and not from the panel's.
    EXPECT_EQ (box.getLockIcon().getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
    EXPECT_TRUE (box.getLockIcon().isVisible());
}
