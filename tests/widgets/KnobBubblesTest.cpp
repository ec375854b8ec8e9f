// labels: gui
#include "WidgetTestSupport.h"
#include "widgets/CorvelKnob.h"
#include "widgets/CorvelKnobBubbles.h"

using namespace corvel;
using namespace tavo::test;
using juce::ModifierKeys;

namespace
{
// Drives one bubble-mode knob through simulated mouse and key events and checks the two bubbles it
// puts on the panel: one showing the value and one taking typed entry. A press or a show call
// opens a bubble, typed text goes through its editor to the parameter, and a recorder notes what
// the host sees. Hiding, fading and the editor's Return key depend on timers and posted messages,
// so the tests must run the message loop before reading their results. Two tests also build a knob
// of their own for the popup display and the value label.
struct BubbleTest : GuiTest
{
    BubbleTest()
    {
        panel.setSize (400, 300);
        panel.addAndMakeVisible (knob);
        knob.setValueDisplayMode (CorvelKnob::BubbleKnob, &panel);
        // The strip is 80 pixels wide and 129 * 80 = 10320 tall, one frame under another, so the
        // frame count given to setup has to match the one the strip was made with.
        knob.setup (host.level, makeFilmStrip (129, 80, 80), 129, 100, 50, juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setImageScale (2);
        knob.addListeners (&window, &window);
        // The window looks its parameter up by component; without this entry its slider callbacks
        // find none and write nothing to the host.
        window.bind (knob, *host.level);
    }

    void press (ModifierKeys mods = ModifierKeys (ModifierKeys::leftButtonModifier))
    {
        // Calls the handler directly, so no on-screen window is needed. Press and release use the
        // same point, which keeps a click from counting as a drag.
        knob.mouseDown (mouseEventFor (knob, { 20.0f, 20.0f }, mods));
    }
    void release() { knob.mouseUp (mouseEventFor (knob, { 20.0f, 20.0f })); }

    // Milliseconds until the condition holds (or -1 after five seconds). Timers never
    // fire early, but a loaded machine delivers them late: upper bounds below only
    // tell one hide interval from the next longer one.
    static int msUntil (const std::function<bool()>& condition)
    {
        const auto start = juce::Time::getMillisecondCounter();
        // Waiting runs the message loop, which is what lets the hide timers fire. The -1 of a
        // timeout passes an upper bound but fails the callers' lower bounds, so each caller needs
        // both.
        if (! runMessageLoopUntil (condition, 5000))
            return -1;
        // Both readings are unsigned 32-bit values, so the difference stays right even if the
        // counter wraps between them.
        return static_cast<int> (juce::Time::getMillisecondCounter() - start);
    }

    // The host and the panel are declared before the knob and so are destroyed after it; the knob
    // does not outlive its parameter or its parent.
    ParameterHost host;
    juce::Component panel;
    CorvelKnob knob;
    WindowStandIn window;
};

void typeAndReturn (CorvelKnob::CorvelBubbleEditValueKnob& bubble, const juce::String& text)
{
    // Setting the text silently leaves the Return key as the one step that submits it.
    bubble.getTextEditor().setText (text, juce::dontSendNotification);
    bubble.getTextEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    runMessageLoopFor (20); // the editor posts its return key
}
} // namespace

TEST_F (BubbleTest, ValueBubbleSitsCentredUnderTheKnob)
{
    for (const auto offsetY : { 0.0f, 20.0f })
    {
        // The 7 pixels across are expected to have no effect: the bubble stays centred on the
        // knob, and just the vertical offset moves it.
        knob.setBubbleOffset (7.0f, offsetY);
        knob.showBubbleKnob (false);
        auto* bubble = knob.getValueBubble();
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (bubble->getParentComponent(), &panel);
        const auto font = knob.getLookAndFeel().getSliderPopupFont (knob);
        const auto textWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (bubble->getText())));
        // The value bubble uses the parameter's text with a length limit of 4, while the
        // typed-entry bubble allows 12.
        EXPECT_EQ (bubble->getText(), host.level->getText (host.level->getValue(), 4));
        EXPECT_EQ (bubble->getWidth(), textWidth + 21);
        // The product is cut to a whole number before use: a font height of 14 gives 22.4, so 22,
        // and a bubble 25 high.
        EXPECT_EQ (bubble->getHeight(), 3 + static_cast<int> (1.6f * font.getHeight()));
        EXPECT_EQ (bubble->getY(), knob.getBottom() + 5 + static_cast<int> (offsetY));
        // Halving odd widths in whole pixels can shift a centre by one, hence the tolerance.
        EXPECT_NEAR (bubble->getBounds().getCentreX(), knob.getBounds().getCentreX(), 1) << "centred";
    }
}

TEST_F (BubbleTest, TypedEntryBubbleWidthAndPlace)
{
    struct Case { int knobWidth; int setWidth; int width; int xFromKnob; };
    const Case cases[] = {
        { 40, -1, 50, -5 },   // at least 50, centred
        { 80, -1, 80, 0 },    // the knob's width
        { 40, 120, 120, -40 } // a width given by the editor
    };
    for (const auto& c : cases)
    {
        // The same knob serves all cases, so each show has to work out the size and place again
        // and not keep those of the case before.
        knob.setSize (c.knobWidth, 40);
        knob.setEditBubbleWidth (c.setWidth);
        knob.setBubbleOffset (0.0f, 10.0f);
        knob.showEditValueBubble();
        auto* bubble = knob.getEditBubble();
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (knob.getX() + c.xFromKnob, knob.getBottom() + 5 + 10, c.width, 28))
            << c.knobWidth << " / " << c.setWidth;
        EXPECT_EQ (bubble->getTextEditor().getText(), host.level->getText (host.level->getValue(), 12));
    }
}

TEST_F (BubbleTest, TypedTextIsCheckedBeforeItReachesTheHost)
{
    struct Case { const char* typed; float expected; const char* host; };
    const Case cases[] = {
        { "nan", 0.25f, "" },
        { "inf", 0.25f, "" },
        { "-inf", 0.25f, "" },
        { " INF %", 0.25f, "" },
        { "abc", 0.0f, "begin, set 0.000, end" },
        { "50%", 0.5f, "begin, set 0.500, end" },
        { "250", 1.0f, "begin, set 1.000, end" },
    };
    for (const auto& c : cases)
    {
        // Each case starts from 0.25, so a rejected entry shows as an unchanged value. This write
        // must come before the recorder exists, or it would appear in the recorded events.
        host.level->setValueNotifyingHost (0.25f);
        knob.showEditValueBubble();
        HostRecorder recorder (*host.level);
        typeAndReturn (*knob.getEditBubble(), c.typed);
        EXPECT_FLOAT_EQ (host.level->getValue(), c.expected) << c.typed;
        EXPECT_EQ (recorder.joined(), juce::String (c.host)) << c.typed;
        EXPECT_EQ (knob.getEditBubble()->getTextEditor().getText(), host.level->getText (host.level->getValue(), 12))
            << c.typed << ": the bubble shows what was applied";
        // The knob's own position must agree with the parameter once it has been refreshed from
        // it.
        knob.updateFromParameter();
        EXPECT_FLOAT_EQ (static_cast<float> (knob.getValue()), host.level->getValue()) << c.typed;
    }
}

TEST_F (BubbleTest, ReturnTwiceAppliesTwiceAndStaysOpen)
{
    knob.showEditValueBubble();
    HostRecorder recorder (*host.level);
    typeAndReturn (*knob.getEditBubble(), "40%");
    typeAndReturn (*knob.getEditBubble(), "40%");
    // The second Return enters the value already set, yet it still makes a complete gesture; equal
    // values are not skipped.
    EXPECT_EQ (recorder.joined(), "begin, set 0.400, end, begin, set 0.400, end");
    EXPECT_TRUE (knob.getEditBubble()->isVisible());
    EXPECT_FALSE (knob.getEditBubble()->isHideTimerRunning());
}

TEST_F (BubbleTest, HideTimings)
{
    press();
    auto* bubble = knob.getValueBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isVisible()) << "a press shows the value bubble";
    release();
    EXPECT_EQ (bubble->getHideTimerInterval(), 500);
    // The pointer is read after the bubble has gone from view, so hiding must keep the object
    // alive, unlike the popup display tested further down.
    const auto valueHidden = msUntil ([&] { return ! bubble->isVisible(); });
    // The bound lies a little under the 500 ms interval to allow for the clock readings on either
    // side of the wait.
    EXPECT_GE (valueHidden, 450);
    EXPECT_LT (valueHidden, 1800);

    knob.showEditValueBubble();
    // This pointer is used again after later shows, so the knob has to reopen the same bubble and
    // not replace it.
    auto* edit = knob.getEditBubble();
    edit->getTextEditor().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    const auto afterEscape = msUntil ([&] { return ! edit->isVisible(); });
    EXPECT_GE (afterEscape, 200);
    EXPECT_LT (afterEscape, 1200);

    knob.showEditValueBubble();
    knob.hideEditValueBubbleSoon();
    const auto soon = msUntil ([&] { return ! edit->isVisible(); });
    EXPECT_GE (soon, 80);
    EXPECT_LT (soon, 900);

    knob.showEditValueBubble();
    press();
    EXPECT_EQ (edit->getHideTimerInterval(), 250) << "a press in bubble mode";
    // The drag point is 10 pixels from the press. It arrives while the 250 ms timer is still
    // pending and must close the bubble without waiting for it.
    knob.mouseDrag (mouseEventFor (knob, { 30.0f, 20.0f }, ModifierKeys (ModifierKeys::leftButtonModifier)));
    EXPECT_FALSE (edit->isVisible()) << "dragging closes typed entry at once";
    release();
}

TEST_F (BubbleTest, ShowingDuringAFadeOutMakesTheBubbleVisible)
{
    panel.addToDesktop (0); // a fade-out runs through a proxy only on screen
    panel.setVisible (true);
    knob.showEditValueBubble();
    auto* edit = knob.getEditBubble();
    // The fade-in has to be finished first, so that the alpha check after hide() shows what hide()
    // itself does.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return edit->getAlpha() >= 0.94f; }));
    edit->hide(); // a 300 ms fade through a proxy; the bubble keeps its alpha meanwhile
    const auto hiddenAt = juce::Time::getMillisecondCounter();
    ASSERT_GT (edit->getAlpha(), 0.9f);

    knob.mouseDown (mouseEventFor (knob, {}, ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier)));
    knob.mouseUp (mouseEventFor (knob));
    EXPECT_TRUE (edit->isVisible()) << "a Shift-click within the fade shows the bubble again";
    EXPECT_TRUE (runMessageLoopUntil ([&] { return edit->getAlpha() >= 0.94f; }));
    // This is just a delay past the 300 ms fade, counted from hide(), so its result is not
    // checked.
    runMessageLoopUntil ([&] { return juce::Time::getMillisecondCounter() > hiddenAt + 350; });
    EXPECT_TRUE (edit->isVisible()) << "the fade-out's end does not hide it afterwards";
}

TEST_F (BubbleTest, PopupBubbleGoesAwayAndComesBackNew)
{
    CorvelKnob popupKnob;
    panel.addAndMakeVisible (popupKnob);
    popupKnob.setValueDisplayMode (CorvelKnob::PopupBubble, &panel);
    popupKnob.setPopupPlacement (juce::BubbleComponent::below);
    popupKnob.setup (host.level, makeFilmStrip (129, 80, 80), 129, 200, 50, juce::Slider::RotaryHorizontalVerticalDrag);
    popupKnob.setImageScale (2);

    popupKnob.mouseDown (mouseEventFor (popupKnob, {}, ModifierKeys (ModifierKeys::leftButtonModifier)));
    auto* popup = popupKnob.getPopupDisplay();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), &panel);
    EXPECT_GE (popup->getY(), popupKnob.getBottom()) << "placed below the knob";
    popupKnob.mouseUp (mouseEventFor (popupKnob));
    // The popup display is deleted and not merely hidden, so the earlier pointer must not be used
    // from here on.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return popupKnob.getPopupDisplay() == nullptr; }, 1500));

    popupKnob.mouseDown (mouseEventFor (popupKnob));
    // A new object may get the old one's address, so the test asks whether there is a popup and
    // does not compare pointers.
    EXPECT_NE (popupKnob.getPopupDisplay(), nullptr) << "a later press makes a new one";
    popupKnob.mouseUp (mouseEventFor (popupKnob));
}

TEST_F (BubbleTest, TypedEntryOpensWithTheValueSelectedAndTheCaretAtItsEnd)
{
    panel.addToDesktop (0); // the editors as on screen
    panel.setVisible (true);
    const auto selectedWithCaretAtEnd = [] (juce::TextEditor& editor)
    {
        const int length = editor.getTotalNumChars();
        // An empty editor would pass the range and caret checks trivially, with 0 to 0 selected
        // and the caret at 0, so some text is required.
        return length > 0 && editor.getHighlightedRegion() == juce::Range<int> (0, length) && editor.getCaretPosition() == length;
    };

    knob.showEditValueBubble();
    auto& editor = knob.getEditBubble()->getTextEditor();
    EXPECT_TRUE (selectedWithCaretAtEnd (editor)) << "caret " << editor.getCaretPosition();
    typeAndReturn (*knob.getEditBubble(), "40%");
    // Return replaces the typed text with the applied value, and the selection has to be made
    // afresh for it.
    EXPECT_TRUE (selectedWithCaretAtEnd (editor)) << "after Return, caret " << editor.getCaretPosition();

    // The value label's own editor (a knob showing its value below) opens alike.
    CorvelKnob labelled;
    panel.addAndMakeVisible (labelled);
    labelled.setup (host.level, makeFilmStrip (129, 80, 80), 129, 200, 50, juce::Slider::RotaryHorizontalVerticalDrag);
    labelled.getValueLabel().showEditor();
    auto* labelEditor = labelled.getValueLabel().getCurrentTextEditor();
    ASSERT_NE (labelEditor, nullptr);
    EXPECT_TRUE (selectedWithCaretAtEnd (*labelEditor)) << "caret " << labelEditor->getCaretPosition();
    // Passing true discards the editor's contents, so closing it enters no value.
    labelled.getValueLabel().hideEditor (true);
}
