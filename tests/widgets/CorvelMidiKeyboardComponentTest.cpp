// labels: gui
#include "GuiTestSupport.h"
#include "processor/VeskProcessor.h"
#include "widgets/CorvelMidiKeyboardComponent.h"

#include <set>

using namespace corvel;
using namespace tavo::test;

namespace
{
// Two octaves of keys over a bare keyboard state. The held set stands in for the physical computer
// keys: a test inserts a key code to press it and clears the set to let go, and the component
// finds out through the query.
struct KeyboardTest : GuiTest
{
    KeyboardTest()
    {
        keyboard.setKeyDownQuery ([this] (const juce::KeyPress& k) { return held.count (k.getKeyCode()) > 0; });
        keyboard.setScrollButtonsVisible (false);
        keyboard.setAvailableRange (48, 71); // two octaves from C
        // The range holds 14 white keys and 14 x 20 = 280, the width given below, so the keys fill
        // the component exactly.
        keyboard.setKeyWidth (20.0f);
        keyboard.setBlackNoteLengthProportion (0.6f);
        keyboard.setSize (280, 80);
        keyboard.setVisible (true);
    }

    // down is a fraction of the key's height. Black keys take 0.6 of it, so white keys are probed
    // at 0.85 or 0.9, where no black neighbour can overlap the point.
    juce::Point<int> keyCentre (int note, float down = 0.5f) const
    {
        const auto r = keyboard.getRectangleForKey (note);
        return { static_cast<int> (r.getCentreX()), static_cast<int> (r.getY() + r.getHeight() * down) };
    }

    // Declared before the keyboard, which is built on it and, being declared later, is destroyed
    // first.
    juce::MidiKeyboardState state;
    CorvelMidiKeyboardComponent keyboard { state };
    std::set<int> held;
};
} // namespace

TEST_F (KeyboardTest, KeysGapsAndTheTopLine)
{
    state.noteOn (1, 52, 1.0f); // E, white
    state.noteOn (1, 54, 1.0f); // F sharp, black
    keyboard.refresh();
    const auto image = snapshot (keyboard);
    writePng (image, "corvel-keyboard");

    const juce::Colour white (CorvelMidiKeyboardComponent::whiteKeyColour), orange (CorvelMidiKeyboardComponent::pressedKeyColour),
        gap (CorvelMidiKeyboardComponent::backgroundColour), black (juce::Colours::black);
    const auto c = keyCentre (48, 0.85f);
    const auto whiteC = keyboard.getRectangleForKey (48);
    const auto blackFs = keyboard.getRectangleForKey (54);
    struct Probe { const char* name; juce::Point<int> at; juce::Colour colour; };
    // The pressed F sharp is probed twice: orange in the middle, yet black one pixel in from its
    // left edge, so the pressed colour must leave a border. The last probe reads row 79, the
    // bottom row of the 80 pixel high component, which no key may cover.
    const Probe probes[] = {
        { "white key", c, white },
        { "pressed white key", keyCentre (52, 0.85f), orange },
        { "black key", keyCentre (49), black },
        { "pressed black key inside", keyCentre (54), orange },
        { "pressed black key edge", { static_cast<int> (blackFs.getX()) + 1, static_cast<int> (blackFs.getCentreY()) }, black },
        { "gap between white keys", { static_cast<int> (whiteC.getRight()), static_cast<int> (whiteC.getBottom() - 10.0f) }, gap },
        { "line along the top", { 5, 0 }, black },
        { "below the keys", { static_cast<int> (whiteC.getCentreX()), 79 }, gap },
    };
    for (const auto& p : probes)
        EXPECT_TRUE (pixelIs (image, p.at.x, p.at.y, p.colour, 8)) << p.name;
}

TEST_F (KeyboardTest, LabelsOnTheCKeysOnly)
{
    EXPECT_FLOAT_EQ (CorvelMidiKeyboardComponent::labelFontHeightForKeyWidth (36.0f), 12.0f);
    // A third of 10 would be 3.3, so on narrow keys the height no longer follows the width as it
    // does in 36 to 12.
    EXPECT_FLOAT_EQ (CorvelMidiKeyboardComponent::labelFontHeightForKeyWidth (10.0f), 9.0f);
    EXPECT_EQ (keyboard.getWhiteNoteText (60), "C3");
    EXPECT_EQ (keyboard.getWhiteNoteText (62), "");
    keyboard.setOctaveForMiddleC (4);
    EXPECT_EQ (keyboard.getWhiteNoteText (48), "C3");
}

TEST_F (KeyboardTest, OctaveButtonArrowsBrightenWhenHoveredAndPressed)
{
    struct Case { bool over, pressed; int alpha; };
    // The alphas are 40, 60 and 100 percent of 255. The expected colour is that white laid over
    // the button's own translucent grey.
    for (const auto& c : { Case { false, false, 102 }, Case { true, false, 153 }, Case { true, true, 255 } })
    {
        const auto image = paintToImage (12, 40, [&] (juce::Graphics& g) { keyboard.drawUpDownButton (g, 12, 40, c.over, c.pressed, true); });
        const auto expected = juce::Colour (0xd9555555).overlaidWith (juce::Colours::white.withAlpha (static_cast<juce::uint8> (c.alpha)));
        EXPECT_TRUE (pixelIs (image, 5, 20, expected, 6)) << c.alpha;
    }
}

TEST_F (KeyboardTest, MouseNotesOnChannelOne)
{
    juce::Component window; // a press finds its key only where the key can be hit on screen
    window.setSize (300, 100);
    // The window goes out of scope before the fixture's keyboard; a JUCE parent only detaches its
    // children, so the keyboard outlives it.
    window.addAndMakeVisible (keyboard);
    window.addToDesktop (0);
    window.setVisible (true);
    const auto at = keyCentre (50, 0.9f).toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent down (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &keyboard, &keyboard, now, at, now, 1, false);
    keyboard.mouseDown (down);
    EXPECT_TRUE (state.isNoteOn (1, 50));
    keyboard.mouseUp (down);
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 50));
}

TEST (CorvelMidiKeyboard, ComputerKeyAPlaysNote72IntoTheProcessor)
{
    // A plain TEST has no GuiTest fixture, so JUCE is started here, and declared first so that it
    // shuts down after the processor and the component are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    VeskProcessor processor;
    std::set<int> held;
    CorvelMidiKeyboardComponent keyboard (processor.keyboardState);
    keyboard.setKeyDownQuery ([&] (const juce::KeyPress& k) { return held.count (k.getKeyCode()) > 0; });

    // Nothing is held yet: this only checks that the component claims the key. The note itself is
    // looked for after keyStateChanged.
    EXPECT_TRUE (keyboard.keyPressed (juce::KeyPress ('a', 0, 0)));
    held.insert ('a');
    EXPECT_TRUE (keyboard.keyStateChanged (true));
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 72));
    held.insert ('w');
    keyboard.keyStateChanged (true);
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 73));
    // Both keys go up before a single state change, which must end both notes.
    held.clear();
    keyboard.keyStateChanged (false);
    EXPECT_FALSE (processor.keyboardState.isNoteOnForChannels (0xffff, 72));
    EXPECT_FALSE (processor.keyboardState.isNoteOnForChannels (0xffff, 73));
}

TEST_F (KeyboardTest, AHeldKeyOutlivesAFocusChangeAndEndsWhenReleasedElsewhere)
{
    held.insert ('a');
    keyboard.keyStateChanged (true);
    ASSERT_TRUE (state.isNoteOn (1, 72));

    keyboard.focusLost (juce::Component::focusChangedByMouseClick); // the musician reaches for a knob
    keyboard.refresh();
    EXPECT_TRUE (state.isNoteOn (1, 72)) << "still held: still sounding";

    held.clear(); // released while the knob had the focus: the keyboard sees no key event
    // No key event is sent, so only a timer can notice the release, and it fires only while the
    // message loop runs.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! state.isNoteOn (1, 72); }, 1000)) << "the 50 ms refresh ends it";
}
