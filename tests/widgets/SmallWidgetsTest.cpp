/*
 * Drives small widgets directly through their mouse and timer callbacks, then checks their state
 * and the pixels of a snapshot. Sample points and rectangles are tied to the sizes set in each
 * test, so a changed size or layout means choosing new ones. The message loop is run where a
 * result arrives later, from a timer or a change broadcaster. Look-and-feel objects are declared
 * before the components that use them and are detached again before the test ends.
 */
#include "widgets/CorvelBubble.h"
#include "widgets/CorvelLookAndFeel.h"
#include "widgets/SmallWidgets.h"

#include "GuiTestSupport.h"

using namespace corvel;
using namespace tavo::test;

namespace
{
// Change messages are delivered through the message loop, so the count is meaningful after the
// loop has run, not straight after the triggering call.
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

// False needs both flags off: a box that ignored clicks itself but let its children take them
// would still count as intercepting.
bool interceptsClicks (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self || children;
}
} // namespace

using SmallWidgets = GuiTest;

TEST_F (SmallWidgets, LabelAndClickAreaCallOnlyWhenGivenACallback)
{
    CorvelLabel label ("caption", "LFO");
    ClickArea area;
    EXPECT_EQ (area.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Taken before the pointer enters, so the later comparison shows whether entering changed the
    // cursor.
    const auto normal = label.getMouseCursor();
    label.mouseEnter (mouseEventFor (label));
    label.mouseDown (mouseEventFor (label));
    area.mouseDown (mouseEventFor (area));
    EXPECT_EQ (label.getMouseCursor(), normal) << "no callback: the cursor is left alone";

    int labelClicks = 0, areaClicks = 0;
    label.onClick = [&] { ++labelClicks; };
    area.onClick = [&] { ++areaClicks; };
    label.mouseEnter (mouseEventFor (label));
    label.mouseDown (mouseEventFor (label));
    area.mouseDown (mouseEventFor (area));
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (labelClicks, 1);
    EXPECT_EQ (areaClicks, 1);
    area.setSize (10, 10);
    EXPECT_TRUE (isTransparent (snapshot (area), area.getLocalBounds())) << "it paints nothing";
}

TEST_F (SmallWidgets, RoundedBoxBodyAndItsTwoOutlines)
{
    // Each colour uses a single channel: green for the fill, red for the outline, blue for the
    // lower edge. One channel of a pixel then tells which part was painted there.
    const juce::Colour fill (0xff00c000), outline (0xffc00000), lower (0xff0000c0);
    RoundedBox box;
    box.setColours (outline, lower, fill);
    box.setCornerSize (2);
    box.setSize (40, 20);
    EXPECT_FALSE (interceptsClicks (box));

    const auto image = snapshot (box);
    EXPECT_TRUE (pixelIs (image, 20, 10, fill));
    // The body's outline ends at y 17.5; the lower outline reaches one row further.
    EXPECT_EQ (image.getPixelAt (20, 19).getRed(), 0);
    EXPECT_GT (image.getPixelAt (20, 19).getBlue(), 60) << "the lower edge shows below the body";
    // With the outline ending at 17.5, row 17 is partly covered, hence a threshold instead of an
    // exact colour.
    EXPECT_GT (image.getPixelAt (20, 17).getRed(), 60) << "the outline closes the body";

    box.setColours (outline, lower, juce::Colours::transparentBlack);
    const auto hollow = snapshot (box);
    EXPECT_TRUE (pixelIs (hollow, 20, 10, juce::Colours::transparentBlack)) << "a transparent fill draws only outlines";

    box.setSize (40, 3);
    const auto flat = snapshot (box);
    EXPECT_EQ (countPixels (flat, flat.getBounds(), fill, 60), 0) << "no body at height 3";
    EXPECT_FALSE (isTransparent (flat, flat.getBounds())) << "the outlines still show";

    CorvelTopBox top;
    top.setSize (40, 20);
    top.fillColour = fill;
    EXPECT_TRUE (pixelIs (snapshot (top), 20, 10, fill));
    EXPECT_FALSE (interceptsClicks (top));
}

TEST_F (SmallWidgets, LoadingDotsCycleAndCarryOnAfterBeingHidden)
{
    LoadingOverlay overlay;
    overlay.setSize (600, 300);
    // Four steps make a cycle, with the empty string as the fourth; the fifth entry proves that it
    // starts over. Calling the timer callback by hand keeps the steps independent of real time.
    const char* expected[] = { ".", "..", "...", "", "." };
    for (const auto* dots : expected)
    {
        overlay.timerCallback();
        EXPECT_EQ (overlay.getDots(), dots);
    }
    overlay.setVisible (true);
    overlay.setVisible (false);
    overlay.setVisible (true);
    // The loop left one dot, so the next step gives two. Had showing the overlay cleared the dots,
    // this step would give one.
    overlay.timerCallback();
    EXPECT_EQ (overlay.getDots(), "..") << "showing again does not reset the dots";

    const auto image = snapshot (overlay);
    EXPECT_TRUE (pixelIs (image, 300, 40, juce::Colour (0x8cc9c9c9), 3)) << "translucent cover";
    EXPECT_GT (countPixels (image, { 60, 125, 290, 50 }, juce::Colour (0xff3d3d3d), 30), 100) << "the caption";
    EXPECT_FALSE (pixelIs (image, 7, 8, juce::Colour (0x8cc9c9c9), 3)) << "the dashed frame";
}

TEST_F (SmallWidgets, DebugOverlayRefreshesFromItsTimer)
{
    CorvelLookAndFeel lookAndFeel;
    DebugOverlay overlay;
    overlay.setLookAndFeel (&lookAndFeel);
    EXPECT_EQ (overlay.getWidth(), 200);
    EXPECT_EQ (overlay.getHeight(), 100);
    EXPECT_TRUE (overlay.isAlwaysOnTop());
    int calls = 0;
    overlay.callback = [&] { overlay.text = "ticks " + juce::String (++calls); };
    // Waiting for a second call shows that the timer repeats and does not fire just once.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return calls >= 2; }));
    const auto image = snapshot (overlay);
    EXPECT_TRUE (pixelIs (image, 3, 3, juce::Colour (0xff808080)));
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colour (0xff202020), 40), 10);
    overlay.setLookAndFeel (nullptr);
}

TEST_F (SmallWidgets, BubbleHidesOnlyOnceShownAndTellsItsListeners)
{
    CorvelLookAndFeel lookAndFeel;
    juce::Component parent;
    parent.setLookAndFeel (&lookAndFeel);
    parent.setSize (300, 200);
    CorvelBubble bubble (0.99f);
    // Added without being made visible, so the bubble starts hidden, and it takes its look from
    // the parent.
    parent.addChildComponent (bubble);
    bubble.setBounds (10, 10, 120, 30);
    EXPECT_TRUE (bubble.isAlwaysOnTop());
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 0.0f);

    ChangeCounter listener;
    bubble.addChangeListener (&listener);
    bubble.hide();
    // A change message would arrive asynchronously, so the loop gets time to deliver one before
    // the count is trusted to be zero.
    runMessageLoopFor (50);
    EXPECT_EQ (listener.count, 0) << "never shown: no message";

    bubble.setText ("Hello");
    bubble.setAlpha (1.0f);
    bubble.setVisible (true);
    const auto image = snapshot (bubble);
    EXPECT_TRUE (pixelIs (image, 5, 15, juce::Colour (0xf2d2d2d2)));
    EXPECT_GT (countPixels (image, { 30, 5, 60, 20 }, juce::Colour (0xff202020), 40), 5);

    bubble.mouseDown (mouseEventFor (bubble));
    // Hiding is immediate, while the listener hears of it later through the message loop.
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return listener.count == 1; }, 2000));
    // The listener is destroyed before the bubble, so it must be removed while both exist.
    bubble.removeChangeListener (&listener);
    parent.setLookAndFeel (nullptr);
}
