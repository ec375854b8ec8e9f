// labels: gui
#include "notifications/CorvelTopNotificationAmount.h"
#include "notifications/NotificationIcons.h"
#include "notifications/NotificationWindow.h"
#include "widgets/CorvelLookAndFeel.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace tavo::test;

namespace
{
constexpr int editorWidth = 1200;
constexpr int editorHeight = 625;
// Where the top bar anchors the panel: its notifications button at (1105, 12).
constexpr int anchorRight = 1124;
constexpr int anchorTop = 15;
// With the anchor at (1124, 15) the panel starts at (824, 39). The 300 is its full width, which is
// painted only when the scroll bar shows.
constexpr int panelX = anchorRight - 300;
constexpr int panelY = anchorTop + 24;

const juce::Colour shade (0x73000000);
// The snapshot holds the translucent panel already blended onto the shade, so the expected pixel
// is the blend and not the panel's own colour.
const juce::Colour panelOverShade = shade.overlaidWith (juce::Colour (0xf2d2d2d2));
const juce::Colour rowText (0xff202020);
const juce::Colour hoverFill (0xf2d5d5d5);

// Builds a left button event for handlers that the tests call directly, so no real pointer has to
// move. The mouseEnter and mouseExit calls use it too.
juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, position, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

// The window as its owner keeps it: a hidden child covering an editor-sized parent.
struct WindowFixture : GuiTest
{
    WindowFixture()
    {
        editor.setSize (editorWidth, editorHeight);
        window.setLookAndFeel (&lookAndFeel);
        editor.addChildComponent (window);
        window.setBounds (editor.getLocalBounds());
        window.setAnchor (anchorRight, anchorTop);
        // Replaces the launcher, so pressed links are collected in opened and a test can compare
        // them.
        window.getList().setLinkLauncher ([this] (const juce::String& link) { opened.add (link); });
    }

    // Runs before the members are destroyed, so the window no longer refers to the look and feel
    // when that goes.
    ~WindowFixture() override { window.setLookAndFeel (nullptr); }

    // Starts from an empty list, so a test can call it repeatedly with other counts. It returns
    // after the fade in, because the pixel checks expect the final colours and a half faded window
    // would fail them.
    void showRows (int rows)
    {
        window.clearNotifications();
        for (int i = 0; i < rows; ++i)
            window.addNotification ("Title " + juce::String (i), "Message", "https://example.org/" + juce::String (i),
                                    "update-" + juce::String (i));
        window.show();
        ASSERT_TRUE (runMessageLoopUntil ([this] { return window.getAlpha() == 1.0f; }, 2000)) << "faded in";
    }

    // Members are destroyed in reverse order: the window goes before the editor that is its parent
    // and before the look and feel it was given.
    CorvelLookAndFeel lookAndFeel;
    juce::Component editor;
    NotificationWindow window;
    juce::StringArray opened;
};
} // namespace

TEST_F (WindowFixture, PanelGrowsWithItsRowsAndScrollsFromTheThird)
{
    struct Case { int rows; int paintedWidth; int panelHeight; bool scrollBar; };
    // A row is 64 high and the panel adds 2, giving 66 for one row and 130 for two. The third row
    // adds no height; it brings the scroll bar and the 10 extra pixels of width instead.
    for (const auto c : { Case { 1, 290, 66, false }, Case { 2, 290, 130, false }, Case { 3, 300, 130, true } })
    {
        showRows (c.rows);
        const auto what = juce::String (c.rows) + " rows";
        EXPECT_TRUE (window.isVisible()) << what;
        // The area is one pixel smaller than the painted size and shifted by half a pixel, so that
        // an outline runs through pixel centres. One row gives (824.5, 39.5) with a size of 289 by
        // 65.
        EXPECT_EQ (window.getPanelArea(), (juce::Rectangle<int> (panelX, panelY, c.paintedWidth - 1, c.panelHeight - 1)
                                               .toFloat() + juce::Point<float> (0.5f, 0.5f)))
            << what;

        auto& viewport = window.getViewport();
        // The viewport keeps its width of 294 for every row count; only the painted panel gets
        // narrower.
        EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (panelX + 4, panelY + 4, 294, c.panelHeight - 8)) << what;
        // The list is 6 taller than the viewport even for one row, 64 against 58, and still no
        // scroll bar may show before the third.
        EXPECT_EQ (viewport.getVerticalScrollBar().isVisible(), c.scrollBar) << what;
        EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible()) << what;
        EXPECT_EQ (window.getList().getBounds(), juce::Rectangle<int> (0, 0, 282, 64 * c.rows)) << what;

        const auto image = snapshot (window);
        writePng (image, "notification-window-" + juce::String (c.rows) + "-rows");
        EXPECT_TRUE (pixelIs (image, 10, 300, shade)) << what << ": the editor is darkened";
        EXPECT_TRUE (pixelIs (image, panelX + 2, panelY + c.panelHeight / 2, panelOverShade)) << what;
        EXPECT_TRUE (pixelIs (image, panelX + c.paintedWidth / 2, panelY + c.panelHeight + 2, shade)) << what << ": below";
        // Column 295 lies outside a panel 290 wide but inside one 300 wide, so this pixel tells
        // the two widths apart.
        EXPECT_TRUE (pixelIs (image, panelX + 295, panelY + c.panelHeight - 10, c.scrollBar ? panelOverShade : shade))
            << what << ": the panel is 10 narrower without a scroll bar";
        // Compares two booleans: the thumb's colour has to be there with three rows and must be
        // missing with one or two. It is looked for near the top because the list has not been
        // scrolled.
        EXPECT_EQ (pixelIs (image, panelX + 295, panelY + 10, juce::Colour (0xffa1a1a1)), c.scrollBar)
            << what << ": the scroll bar's thumb";

        // The separator of the first row lies 3 above its bottom, inside the viewport.
        const int separatorY = panelY + 4 + 61;
        // The last row has no separator, so a single row gives 0 matching pixels and more rows
        // give the full 100.
        EXPECT_EQ (countPixels (image, { panelX + 150, separatorY, 100, 1 }, rowText), c.rows > 1 ? 100 : 0) << what;
        EXPECT_EQ (countPixels (image, { panelX + 150, separatorY - 1, 100, 1 }, rowText), 0) << what << ": one pixel";
    }
}

TEST_F (WindowFixture, RowsShowHoverSeparatorIconAndCursorByLink)
{
    window.clearNotifications();
    // The three rows cover a real link, the "#" placeholder and an empty link. Only the first may
    // show the hand cursor and open something.
    window.addNotification ("Update", "Get it", "https://example.org/a", "update-2");
    window.addNotification ("Plain", "No link", "#", plainNoticeKeyword);
    window.addNotification ("Empty", "No link", "", "other");
    auto& list = window.getList();
    ASSERT_EQ (list.getNumRows(), 3);

    auto* first = list.getRow (0);
    // Each added row has to take the last mark away from the row before it.
    EXPECT_FALSE (first->isLast);
    EXPECT_FALSE (list.getRow (1)->isLast);
    EXPECT_TRUE (list.getRow (2)->isLast);

    const auto plain = snapshot (*first);
    // The same corner is checked before, during and after the hover, so a fill that stays behind
    // is noticed.
    EXPECT_TRUE (isTransparent (plain, { 278, 30, 4, 4 })) << "no fill until the mouse is over it";
    EXPECT_EQ (countPixels (plain, { 0, 61, 282, 1 }, rowText), 282) << "separator";
    EXPECT_GT (countPixels (plain, { 5, 5, 15, 15 }, rowText, 40), 20) << "the symbol in its corner";
    EXPECT_GT (countPixels (plain, { 26, 4, 252, 20 }, rowText, 60), 10) << "the title";

    first->mouseEnter (pressAt (*first, { 100.0f, 20.0f }));
    const auto hovered = snapshot (*first);
    writePng (hovered, "notification-row-hovered");
    EXPECT_TRUE (pixelIs (hovered, 279, 30, hoverFill));
    EXPECT_TRUE (pixelIs (hovered, 150, 57, hoverFill)) << "the fill ends 6 above the bottom";
    EXPECT_TRUE (isTransparent (hovered, { 100, 58, 100, 3 }));
    // A y of 80 lies below the row, as it would when the mouse has left it.
    first->mouseExit (pressAt (*first, { 100.0f, 80.0f }));
    EXPECT_TRUE (isTransparent (snapshot (*first), { 278, 30, 4, 4 }));

    struct Case { int row; juce::MouseCursor::StandardCursorType cursor; bool opens; };
    for (const auto c : { Case { 0, juce::MouseCursor::PointingHandCursor, true },
                          Case { 1, juce::MouseCursor::NormalCursor, false },
                          Case { 2, juce::MouseCursor::NormalCursor, false } })
    {
        auto* row = list.getRow (c.row);
        EXPECT_TRUE (row->getMouseCursor() == juce::MouseCursor (c.cursor)) << "row " << c.row;
        // Emptied for each row, or the first row's link would still be there when the rows without
        // links are checked.
        opened.clear();
        row->mouseDown (pressAt (*row, { 100.0f, 20.0f }));
        EXPECT_EQ (opened, c.opens ? juce::StringArray ("https://example.org/a") : juce::StringArray()) << "row " << c.row;
    }
}

TEST (NotificationIcons, PickedByTheIdentifier)
{
    // Case does not matter here. "update" anywhere wins over "notice", as "notice-update" shows,
    // and an empty or unknown identifier falls back to the newspaper.
    struct Case { const char* identifier; NotificationIcon icon; };
    for (const auto c : { Case { "update-130", NotificationIcon::download }, Case { "UPDATE", NotificationIcon::download },
                          Case { "notice-update", NotificationIcon::download }, Case { "Notice", NotificationIcon::notice },
                          Case { "news", NotificationIcon::newspaper }, Case { "", NotificationIcon::newspaper } })
        EXPECT_EQ (notificationIconFor (c.identifier), c.icon) << c.identifier;

    struct Art { NotificationIcon icon; float width; };
    // Three cells of 72, each with a 64 pixel icon and a margin of 4 on both sides, so the icons
    // start at x 4, 76 and 148.
    juce::Image sheet (juce::Image::ARGB, 3 * 72, 72, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::white);
    float x = 4.0f;
    for (const auto a : { Art { NotificationIcon::download, 512.0f }, Art { NotificationIcon::notice, 496.0f },
                          Art { NotificationIcon::newspaper, 576.0f } })
    {
        const auto drawable = createNotificationIcon (a.icon);
        ASSERT_NE (drawable, nullptr);
        drawable->drawWithin (g, { x, 4.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
        x += 72.0f;
        EXPECT_EQ (notificationIconViewBox (a.icon), (juce::Rectangle<float> (a.width, 512.0f)));
        const auto bounds = drawable->getDrawableBounds();
        // Both checks are needed: art in the wrong scale either leaves the view box or stays below
        // 80 percent of its width, which is 409.6 for a width of 512.
        EXPECT_TRUE (juce::Rectangle<float> (a.width, 512.0f).contains (bounds)) << "inside its view box";
        EXPECT_GT (bounds.getWidth(), a.width * 0.8f) << "and filling most of it";
    }
    writePng (sheet, "notification-icons");
}

TEST (NotificationLinks, OnlyPlainWebAddressesGoToTheBrowser)
{
    // Every link here must be refused, either because it is no web address or, under https,
    // because it holds a quote, blank, backslash, backtick or $( sequence.
    for (const char* link : { "", "#", "file:///etc/passwd", "javascript:alert(1)", "https://example.org/\"; true",
                              "https://example.org/$(id)", "https://example.org/`id`", "https://example.org/a b",
                              "https://example.org/\\x", "https://example.org/'" })
        EXPECT_FALSE (openLinkInBrowser (link)) << link;
}

TEST_F (WindowFixture, APressOutsideTheRowsClosesItAfterTheFade)
{
    // Without a display the editor stays off the desktop. The checks of the fading snapshot are
    // then skipped, while those of the hiding itself still run.
    const bool onDesktop = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    if (onDesktop)
        editor.addToDesktop (0);
    editor.setVisible (true);

    showRows (1);
    // Counted while the window is shown. Hiding does not remove it from its parent, so one more
    // child afterwards can only be the snapshot.
    const int childrenBefore = editor.getNumChildComponents();
    // The point (10, 300) lies on the shade, far left of the panel at 824.
    window.mouseDown (pressAt (window, { 10.0f, 300.0f }));
    EXPECT_FALSE (window.isVisible()) << "hidden at once";
    if (onDesktop)
    {
        EXPECT_EQ (editor.getNumChildComponents(), childrenBefore + 1) << "a snapshot fades in its place";
        EXPECT_TRUE (runMessageLoopUntil ([&] { return editor.getNumChildComponents() == childrenBefore; }, 2000))
            << "and goes when the fade is over";
    }

    // Shown again, then hidden by its owner the same way; a hidden window stays hidden.
    showRows (2);
    window.hide();
    EXPECT_FALSE (window.isVisible());
    // The second call finds the window already hidden and must not show it again.
    window.hide();
    EXPECT_FALSE (window.isVisible());
    runMessageLoopFor (100);
    if (onDesktop)
        editor.removeFromDesktop();
}

TEST_F (WindowFixture, BadgeShowsTheUnseenCountAndLetsClicksThrough)
{
    editor.setVisible (true);
    juce::TextButton bell;
    editor.addAndMakeVisible (bell);
    bell.setBounds (1105, 12, 20, 20);
    CorvelTopNotificationAmount badge;
    editor.addAndMakeVisible (badge);
    badge.setBounds (1117, 9, 10, 20);

    badge.setAmount (0);
    // setAmount() replaces the 10 by 20 given above with 11 by 16 and leaves the top left corner
    // alone.
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (1117, 9, 11, 16)) << "keeps its place, takes its size";
    // An amount of 0 paints nothing at all.
    EXPECT_TRUE (isTransparent (snapshot (badge), badge.getLocalBounds()));

    badge.setAmount (1);
    const auto image = snapshot (badge);
    writePng (image, "notification-badge-1");
    const juce::Colour red (0xffe74f47);
    EXPECT_TRUE (pixelIs (image, 2, 2, red));
    EXPECT_TRUE (pixelIs (image, 9, 13, red));
    EXPECT_TRUE (isTransparent (image, { 0, 0, 11, 1 })) << "one pixel clear all round";
    EXPECT_GT (countPixels (image, { 2, 2, 7, 12 }, juce::Colour (0xfff2f2f2), 100), 3) << "a light figure";

    // The point lies inside both components, and the badge was added later and so is on top. The
    // bell is found only if the badge declines the hit.
    EXPECT_EQ (editor.getComponentAt (1120, 15), &bell) << "a click on the badge reaches the button";
}
