// labels: gui
// The about overlay: its panel and lines in the 1200 x 625 editor, what it draws,
// and what a run of presses does (logo clicks bringing up the bubble and its
// remarks, the press that closes it, reopening, a press during the fade-in).
#include "EditorFixture.h"
#include "editor/AboutWindow.h"
#include "widgets/CorvelLookAndFeel.h"

#include <gtest/gtest.h>

using tavo::test::runMessageLoopUntil;

namespace
{
// The about window inside an editor-sized parent, as the content window holds it.
struct AboutHost : juce::Component
{
    // Declared before the about window, so it is destroyed after it. The Component base outlives
    // both, which is why the destructor takes the look-and-feel off first.
    corvel::CorvelLookAndFeel look;
    AboutWindow about;

    AboutHost()
    {
        setLookAndFeel (&look);
        setSize (1200, 625);
        // Added hidden, unlike addAndMakeVisible: the tests start from a closed window and open it
        // with show().
        addChildComponent (about);
        about.setBounds (getLocalBounds());
    }
    ~AboutHost() override { setLookAndFeel (nullptr); }
    // An opaque backdrop for pictures of the host. A snapshot of the about window alone does not
    // contain it, which the transparency checks rely on.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2c2c2du)); }
};

class AboutWindowTest : public tavo::test::GuiTest
{
protected:
    AboutHost host;
    // Refers into host, so it has to stay declared after it.
    AboutWindow& about = host.about;

    // Runs the message loop until the window is fully opaque and gives false after two seconds.
    bool fadedIn() { return runMessageLoopUntil ([this] { return about.getAlpha() == 1.0f; }, 2000); }

    // A press and release through the window's peer, so the framework picks the
    // component under the mouse as it does for a user.
    void press (juce::Point<int> at)
    {
        // A peer exists once the host is on the desktop, so putOnDesktop() has to come first. The
        // ASSERT leaves press() alone; the test itself goes on.
        auto* peer = host.getPeer();
        ASSERT_NE (peer, nullptr);
        eventTime += 1000;    // far apart: never a double click
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                eventTime);
        // The same position without a button held is the release, 10 ms after the press.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                eventTime + 10);
    }

    // Gives the host a native window, and with it the peer that press() sends its events through.
    void putOnDesktop()
    {
        host.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        host.setVisible (true);
    }

    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// Points in editor coordinates: 600 is the middle of the 1200 wide editor and 127 the panel's top.
// This one, at y = 157, lies in the logo zone, which spans 138 to 186.
const juce::Point<int> logoPoint { 600, 127 + 30 };
// y = 224, inside the bubble's 205 to 243.
const juce::Point<int> bubblePoint { 600, 127 + 97 };
// Left of the panel, which starts at x = 480.
const juce::Point<int> outsidePoint { 100, 100 };
const juce::Point<int> panelTextPoint { 600, 127 + 150 };    // the first entry's text
} // namespace

TEST_F (AboutWindowTest, PanelLinesAndBubbleSitInTheMiddleOfTheEditor)
{
    EXPECT_TRUE (about.isAlwaysOnTop());
    EXPECT_FALSE (about.isVisible());
    // Centred: (1200 - 240) / 2 = 480 across, and (625 - 370) / 2 = 127.5 down, cut to 127.
    EXPECT_EQ (about.getPanelBounds(), juce::Rectangle<int> (480, 127, 240, 370));
    EXPECT_EQ (about.getLogoZone(), juce::Rectangle<int> (480, 138, 240, 48));

    // One row per label in the order of about.labels, with y counted from the panel's top. The
    // boxes may overlap: the third runs from 125 to 147 and the fourth starts at 141.
    struct Line { int y, height; float font; bool bold; };
    const Line lines[] = { { 73, 20, 16, true }, { 93, 20, 12, false }, { 125, 22, 14, true },
                           { 141, 22, 14, false }, { 170, 22, 14, true }, { 186, 32, 14, false },
                           { 225, 22, 14, true }, { 241, 22, 14, false }, { 270, 22, 14, true },
                           { 286, 22, 14, false }, { 318, 42, 14, false } };
    for (size_t i = 0; i < std::size (lines); ++i)
    {
        const auto& label = about.labels[i];
        SCOPED_TRACE ("line " + std::to_string (i) + ": " + label.getText().toStdString());
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (480, 127 + lines[i].y, 240, lines[i].height));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), lines[i].font);
        EXPECT_EQ (label.getFont().isBold(), lines[i].bold);
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_FALSE (label.getText().isEmpty());
        // Both start as true, so the check fails unless the label clears them. Presses then pass
        // through the text to the window behind, which is how a press on a line can close it.
        bool self = true, children = true;
        label.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }
    EXPECT_EQ (about.labels[0].getText(), "TAVO");
    // Pins the version and the closing bracket; the text between them is left open.
    EXPECT_TRUE (about.labels[1].getText().contains (" 1.2.0 ")) << about.labels[1].getText();
    EXPECT_TRUE (about.labels[1].getText().endsWith (")"));

    EXPECT_EQ (about.bubble.getBounds(), juce::Rectangle<int> (495, 205, 210, 38));
    EXPECT_EQ (about.bubble.getText(), AboutWindow::bubbleStartText);
    EXPECT_FALSE (about.bubble.isVisible());
    ASSERT_NE (about.logo, nullptr);
    const auto logoBounds = about.logo->getBoundsInParent();
    // One pixel of slack on each side for rounding when the logo is fitted into its zone.
    EXPECT_TRUE (about.getLogoZone().expanded (1).contains (logoBounds)) << logoBounds.toString();
    EXPECT_NEAR (logoBounds.getCentreX(), 600, 1);
}

TEST_F (AboutWindowTest, DrawsTheLightPanelAndNothingElse)
{
    about.show();
    ASSERT_TRUE (fadedIn());
    // Taken of the about window and not of the host, so whatever it leaves undrawn stays
    // transparent.
    const auto image = tavo::test::snapshot (about);
    // Between the last entry and the copyright line: the panel's fill only.
    EXPECT_TRUE (tavo::test::pixelIs (image, 490, 127 + 312, juce::Colour (AboutWindow::panelFillArgb)));
    EXPECT_TRUE (tavo::test::pixelIs (image, 710, 127 + 200, juce::Colour (AboutWindow::panelFillArgb)));
    // The grey outline darkens the panel's left edge; the rounded corner is left open.
    EXPECT_LT (image.getPixelAt (481, 300).getBrightness(), juce::Colour (AboutWindow::panelFillArgb).getBrightness() - 0.02f)
        << tavo::test::describeColour (image.getPixelAt (481, 300));
    EXPECT_TRUE (tavo::test::isTransparent (image, { 480, 127, 2, 2 }));
    // With the next three lines this covers everything around the panel: left, right, above and
    // below, where 127 + 370 = 497 is the panel's bottom.
    EXPECT_TRUE (tavo::test::isTransparent (image, { 0, 0, 480, 625 }));
    EXPECT_TRUE (tavo::test::isTransparent (image, { 720, 0, 480, 625 }));
    EXPECT_TRUE (tavo::test::isTransparent (image, { 480, 0, 240, 127 }));
    EXPECT_TRUE (tavo::test::isTransparent (image, { 480, 497, 240, 128 }));
    // The lines are drawn in the label colour, the logo too.
    const juce::Colour text (0xff202020);
    // Low floors: they show that something is drawn in this colour without tying the test to exact
    // glyph shapes.
    EXPECT_GT (tavo::test::countPixels (image, { 480, 127 + 73, 240, 20 }, text, 30), 20);
    EXPECT_GT (tavo::test::countPixels (image, about.getLogoZone(), text, 30), 50);
    tavo::test::writePng (tavo::test::snapshot (host), "about-window");
}

TEST_F (AboutWindowTest, PressesOpenTheBubbleChangeItsRemarkAndClose)
{
    putOnDesktop();
    about.show();
    ASSERT_TRUE (fadedIn());

    enum Action { logo, bubble, outside, panelText, reopen };
    // A row repeats its action and then checks the state once, so what happens between its presses
    // is not checked. A null text skips the text check.
    struct Step { Action action; int times; bool windowShown, bubbleShown; const char* text; };
    const char* start = AboutWindow::bubbleStartText;
    // State carries over from row to row, so an added row shifts the click counts of those below.
    // Summed up, the bubble opens on click 4 and changes on click 6; its next texts are there by
    // clicks 8 and 10. Click 37 still shows the text of click 10, click 38 brings a new one, and
    // the last is there by click 42. After a reopen the count starts again, so three clicks leave
    // the bubble hidden.
    const Step steps[] = {
        { logo, 3, true, false, start },
        { logo, 1, true, true, start },          // 4
        { logo, 1, true, true, start },          // 5
        { logo, 1, true, true, "Still clicking?" },
        { logo, 2, true, true, "There is nothing more to see here." },
        { logo, 2, true, true, "Really, nothing at all." },
        { logo, 27, true, true, "Really, nothing at all." },    // 37
        { logo, 1, true, true, "Patience is a virtue, they say." },
        { logo, 4, true, true, "That is the answer. Now go and play!" },
        { logo, 5, true, true, "That is the answer. Now go and play!" },    // counting on, nothing new
        { bubble, 1, true, false, "That is the answer. Now go and play!" },
        { outside, 1, false, false, nullptr },
        { reopen, 1, true, false, start },
        { logo, 3, true, false, start },
        { logo, 1, true, true, start },
        { panelText, 1, false, false, nullptr },
        { reopen, 1, true, false, start },
        { outside, 1, false, false, nullptr },
    };

    int stepIndex = 0;
    for (const auto& step : steps)
    {
        // The click count in the trace is the one before this step's presses.
        SCOPED_TRACE ("step " + std::to_string (stepIndex++) + ", logo clicks " + std::to_string (about.getLogoClicks()));
        for (int i = 0; i < step.times; ++i)
        {
            switch (step.action)
            {
                case logo: press (logoPoint); break;
                case bubble:
                    // Once its fade-in has begun: until then the bubble ignores presses.
                    runMessageLoopUntil ([this] { return about.bubble.getAlpha() > 0.0f; }, 2000);
                    press (bubblePoint);
                    break;
                case outside: press (outsidePoint); break;
                case panelText: press (panelTextPoint); break;
                case reopen:
                    // Let the last fade-out finish, as a user reopening it from the menu would.
                    runMessageLoopUntil ([this] { return about.getAlpha() == 0.0f; }, 2000);
                    about.show();
                    // The next row may press at once, and a press before the window is drawn would
                    // not close it.
                    ASSERT_TRUE (fadedIn());
                    break;
            }
        }
        // Checked right after the press, without waiting for the fade-out: visibility has to drop
        // at once, while the alpha is still on its way to 0.
        EXPECT_EQ (about.isVisible(), step.windowShown);
        // isShowing also looks at the parents, so a bubble left open in a closed window counts as
        // not shown.
        EXPECT_EQ (about.bubble.isShowing(), step.bubbleShown);
        if (step.text != nullptr)
        {
            EXPECT_EQ (about.bubble.getText(), juce::String (step.text));
        }
    }
}

TEST_F (AboutWindowTest, PressDuringTheFadeInIsCountedAndTheNextStillCloses)
{
    putOnDesktop();
    about.show();
    // The message loop has not run since show(), so the fade cannot have moved on.
    ASSERT_EQ (about.getAlpha(), 0.0f) << "the fade has not started yet";
    press (outsidePoint);
    EXPECT_TRUE (about.isVisible()) << "a window not yet drawn does not close";
    ASSERT_TRUE (fadedIn());
    // The same press at the same place now closes: the early one must leave nothing behind that
    // blocks it.
    press (outsidePoint);
    EXPECT_FALSE (about.isVisible());
}

TEST_F (AboutWindowTest, ContentWindowHoldsItHiddenOverTheWholeEditor)
{
    // A real editor in place of this fixture's own host, to check how the content window holds the
    // overlay.
    EditorFixture fixture;
    fixture.open();
    auto& window = fixture.window();
    auto& aboutWindow = window.aboutWindow;
    EXPECT_EQ (aboutWindow.getParentComponent(), &window);
    EXPECT_EQ (aboutWindow.getBounds(), window.getLocalBounds());
    EXPECT_FALSE (aboutWindow.isVisible());
    // Child indices grow from back to front, so the loading overlay lies above the about window.
    EXPECT_LT (window.getIndexOfChildComponent (&aboutWindow),
               window.getIndexOfChildComponent (&window.loadingOverlay));
    window.showAboutWindow();
    EXPECT_TRUE (aboutWindow.isVisible());
    // A label is showing only if its whole parent chain is. Where the editor window itself is not
    // showing, the second half lets the check pass.
    EXPECT_TRUE (aboutWindow.labels[0].isShowing() || ! window.isShowing());
    fixture.close();    // closing with the window open and fading in
}
