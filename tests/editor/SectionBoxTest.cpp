// The section frame: its bands in the section colour, title text dark or light by the
// colour's brightness, side lines, the narrower band of the last frame in a row, the
// double-click zones that open the colour editor and the editor's three answers; and
// the dot texture laid over frames and panel.
#include "GuiTestSupport.h"
#include "editor/SectionBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using tavo::test::countPixels;
using tavo::test::paintToImage;
using tavo::test::pixelIs;
using SectionFrame = tavo::test::GuiTest;

namespace
{
const juce::Colour clear = juce::Colours::transparentBlack;
// The expected colours come from SectionBox's own constants, so these tests check where and when a
// colour is used, not its value.
const juce::Colour sideLine (SectionBox::sideLineArgb);
const juce::Colour darkText (SectionBox::darkTextArgb);
const juce::Colour lightText (SectionBox::lightTextArgb);

// Calls paint directly, which leaves out child components. The textures are therefore absent and
// the bands can be compared with their plain colour.
juce::Image paintFrame (SectionBox& box)
{
    return paintToImage (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) { box.paint (g); });
}

// Builds the event by hand with a click count of 2, no drag and equal press and release positions.
// Only y varies, since the zones are horizontal bands.
juce::MouseEvent doubleClickAt (SectionBox& box, int y)
{
    const juce::Point<float> at (20.0f, static_cast<float> (y));
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &box, &box, now, at, now, 2, false);
}
} // namespace

TEST_F (SectionFrame, PaintsBandsTitleAndSideLinesByColourAndRowPosition)
{
    // The text colour turns on perceived brightness, where green counts most. Grey 0x9a is 154 /
    // 255 = 0.604 and takes dark text; 0x98 is 0.596 and takes light. Pure green comes to about
    // 0.83, red 0.49 and blue 0.26.
    struct Case { juce::uint32 colour; bool last; juce::Colour text; const char* why; };
    const Case cases[] = {
        { 0xff8f3233, false, lightText, "start colour: light text" },
        { 0xfff0f0f0, false, darkText, "light grey: dark text" },
        { 0xff9a9a9a, true, darkText, "grey just above 0.6 brightness" },
        { 0xff989898, true, lightText, "grey just below 0.6 brightness" },
        { 0xff00ff00, false, darkText, "green weighs most" },
        { 0xffff0000, true, lightText, "red weighs little" },
        { 0xff0000ff, false, lightText, "blue weighs least" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        SectionBox box;
        box.setBounds (0, 0, 120, 190);
        box.setColour (juce::Colour (c.colour));
        box.setTitle ("OSCILLATOR");
        box.setLastInRow (c.last);
        const auto image = paintFrame (box);
        const juce::Colour band (c.colour);

        EXPECT_TRUE (pixelIs (image, 4, 12, band));
        EXPECT_TRUE (pixelIs (image, 10, 183, band)) << "bottom band";
        // Transparent, not merely dark: whatever lies behind the frame has to show through.
        EXPECT_TRUE (pixelIs (image, 10, 30, clear)) << "frame inside stays open";
        // The band ends 4 pixels short of the right edge, 6 when the frame is last in its row.
        EXPECT_TRUE (pixelIs (image, c.last ? 116 : 118, 12, band));
        // Together with the line before, this fixes the band's edge to the pixel: 118 is its last
        // column in an ordinary frame, 116 in the last of a row.
        EXPECT_TRUE (pixelIs (image, c.last ? 117 : 119, 12, clear));

        EXPECT_TRUE (pixelIs (image, 1, 25, sideLine));
        EXPECT_TRUE (pixelIs (image, 1, 177, sideLine));
        // The left line stops after y 177, above the bottom band.
        EXPECT_TRUE (pixelIs (image, 1, 178, clear));
        EXPECT_TRUE (pixelIs (image, 119, 100, c.last ? sideLine : clear)) << "right side line only when last";

        const juce::Rectangle<int> titleArea (2, 1, 118, 23);
        const auto other = c.text == darkText ? lightText : darkText;
        // Glyph edges are blended with the band, so only pixels close to the full text colour are
        // counted, and the limit is a modest one.
        EXPECT_GT (countPixels (image, titleArea, c.text, 8), 40);
        // When the band is about as bright as the unused text colour, its own pixels could be
        // counted as text, so the check is left out for such bands.
        if (std::abs (band.getPerceivedBrightness() - other.getPerceivedBrightness()) > 0.1f)
        {
            EXPECT_EQ (countPixels (image, titleArea, other, 8), 0);
        }
    }
}

TEST_F (SectionFrame, TitleIsShortenedWhenTooWide)
{
    SectionBox wide, narrow;
    wide.setBounds (0, 0, 400, 60);
    narrow.setBounds (0, 0, 40, 60);
    // Both frames get the same dark colour and title and differ in width alone, so any difference
    // in text pixels is due to the shortening.
    for (auto* box : { &wide, &narrow })
    {
        box->setColour (juce::Colour (0xff202020));
        box->setTitle ("ARPEGGIATOR");
    }
    const auto wideImage = paintFrame (wide), narrowImage = paintFrame (narrow);
    // The shortened title stays inside its band and keeps clear of the side line.
    EXPECT_GT (countPixels (narrowImage, { 2, 1, 38, 23 }, lightText, 8), 5);
    // Columns 0 and 1 belong to the side line; text there would mean that the title had spilled
    // out to the left.
    EXPECT_EQ (countPixels (narrowImage, { 0, 0, 2, 25 }, lightText, 8), 0);
    // More light pixels in the wide frame mean that more of the title was drawn there.
    EXPECT_GT (countPixels (wideImage, { 2, 1, 398, 23 }, lightText, 8), countPixels (narrowImage, { 2, 1, 38, 23 }, lightText, 8));
}

TEST_F (SectionFrame, TexturesCoverTheTwoBands)
{
    SectionBox box;
    box.setBounds (52, 54, 468, 190);
    // Asserted because the children are fetched by index next.
    ASSERT_EQ (box.getNumChildComponents(), 2);
    // The texture starts at x 2 like the band and is 3 pixels narrower than the 468 pixel frame,
    // so it stays off the side line.
    EXPECT_EQ (box.getChildComponent (0)->getBounds(), juce::Rectangle<int> (2, 1, 465, 23));
    EXPECT_EQ (box.getChildComponent (1)->getBounds(), juce::Rectangle<int> (2, 179, 465, 8));
    for (auto* child : box.getChildren())
    {
        auto* texture = dynamic_cast<TextureOverlay*> (child);
        ASSERT_NE (texture, nullptr);
        EXPECT_TRUE (texture->isVisible());
        EXPECT_FLOAT_EQ (texture->getOpacity(), 0.03f);
    }
    // Neither setter has been called, so these are the values a new frame starts with.
    EXPECT_EQ (box.getTitle(), "NA");
    EXPECT_EQ (box.getColour(), juce::Colour (0xff8f3233));
}

TEST_F (SectionFrame, OnlyTheBandsOpenTheColourEditorAndItsAnswersReachTheFrame)
{
    SectionBox box;
    box.setBounds (0, 0, 77, 190);
    int requests = 0;
    box.onColourEditRequested = [&] (SectionBox& b) { EXPECT_EQ (&b, &box); ++requests; };

    // The zones are slightly taller than the painted bands. In a frame 190 high, y 25 still opens
    // the editor and 26 does not; at the bottom the zone begins at 176, which is 14 pixels from
    // the lower edge.
    struct Case { int y; bool opens; };
    for (const auto c : { Case { 0, true }, Case { 25, true }, Case { 26, false }, Case { 100, false },
                          Case { 175, false }, Case { 176, true }, Case { 189, true } })
    {
        // Counting the difference per click shows both a missing request and a doubled one.
        const int before = requests;
        box.mouseDoubleClick (doubleClickAt (box, c.y));
        EXPECT_EQ (requests - before, c.opens ? 1 : 0) << "y " << c.y;
    }

    std::vector<juce::Colour> committed;
    box.onColourChange = [&] (juce::Colour c) { committed.push_back (c); };
    box.setColour (juce::Colour (0xff112233));
    // Opening the editor is the moment at which the frame remembers its colour; the later cancel
    // goes back to this one.
    box.mouseDoubleClick (doubleClickAt (box, 5));
    // A preview recolours the frame at once but is not reported through onColourChange, so a
    // cancelled edit leaves no trace with the listener.
    box.previewColour (juce::Colour (0xff445566));
    EXPECT_EQ (box.getColour(), juce::Colour (0xff445566));
    box.cancelColourEdit();
    EXPECT_EQ (box.getColour(), juce::Colour (0xff112233)) << "cancel restores the colour at opening";
    EXPECT_TRUE (committed.empty());

    box.mouseDoubleClick (doubleClickAt (box, 5));
    box.previewColour (juce::Colour (0xff445566));
    // A commit may differ from the last preview, and its alpha of 0x80 is kept. The listener hears
    // of it once, with the committed colour.
    box.commitColour (juce::Colour (0x80778899));
    EXPECT_EQ (box.getColour(), juce::Colour (0x80778899));
    ASSERT_EQ (committed.size(), 1u);
    EXPECT_EQ (committed[0], juce::Colour (0x80778899));

    // Both callbacks are left unset here, so the frame has to check them before calling; the
    // colour must still change.
    SectionBox unhooked;
    unhooked.setBounds (0, 0, 77, 190);
    unhooked.mouseDoubleClick (doubleClickAt (unhooked, 5)); // no editor yet: nothing happens
    unhooked.commitColour (juce::Colour (0xff010203));
    EXPECT_EQ (unhooked.getColour(), juce::Colour (0xff010203));
}

TEST_F (SectionFrame, TextureDrawsTheSameDotsEveryTime)
{
    // The number of dots is area times opacity, with opacity limited to 0 to 1 and the fraction
    // dropped. 100 x 50 at 0.03 gives 150, 40 x 10 at 1.7 counts as 1.0 and gives 400, and 10 x 10
    // at 0.009 gives 0.9 and so none.
    struct Case { int w, h; float opacity; int dots; };
    const Case cases[] = {
        { 100, 50, 0.03f, 150 }, { 1200, 580, 0.005f, 3480 }, { 40, 10, 1.7f, 400 },
        { 100, 50, 0.0f, 0 },    { 0, 50, 0.5f, 0 },          { 10, 10, 0.009f, 0 },
        { 10, 10, -1.0f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + " at " + juce::String (c.opacity));
        TextureOverlay overlay (c.opacity);
        EXPECT_GE (overlay.getOpacity(), 0.0f);
        EXPECT_LE (overlay.getOpacity(), 1.0f);
        overlay.setSize (c.w, c.h);
        // An overlay without width has no pixels to compare; the case covers construction and
        // resizing only.
        if (c.w == 0)
            continue;
        const auto paint = [&] { return paintToImage (c.w, c.h, [&] (juce::Graphics& g) { overlay.paint (g); }); };
        // Painted twice from one overlay: each paint must start again from the seed, or the dots
        // would move at every repaint.
        const auto first = paint(), second = paint();

        std::map<std::pair<int, int>, int> dots; // hits per pixel
        // Replays the overlay's draws. Seed, order and number of calls per dot must match its
        // paint code exactly, as one differing call shifts every later dot.
        juce::Random random (TextureOverlay::seed);
        for (int i = 0; i < c.dots; ++i)
        {
            const int x = random.nextInt (c.w), y = random.nextInt (c.h);
            // The value is not needed, but the overlay draws a float here for each dot, so the
            // generator has to advance by the same amount.
            random.nextFloat();
            ++dots[{ x, y }];
        }
        int marked = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                const auto pixel = first.getPixelAt (x, y);
                // Asserted so that a mismatch stops at the first pixel and does not report
                // thousands.
                ASSERT_EQ (pixel.getARGB(), second.getPixelAt (x, y).getARGB()) << x << ", " << y;
                if (pixel.getAlpha() == 0)
                {
                    EXPECT_EQ (dots.count ({ x, y }), 0u) << "missing dot at " << x << ", " << y;
                    continue;
                }
                ++marked;
                ASSERT_EQ (dots.count ({ x, y }), 1u) << "stray dot at " << x << ", " << y;
                // One dot is 1 to 4 % white.
                const int hits = dots[{ x, y }];
                // One percent of 255 is about 2.55, so the faintest dot still has an alpha of 2.
                EXPECT_GE (pixel.getAlpha(), 2);
                // Four percent of 255 is 10.2, rounded up to 11 for each hit. Dots on the same
                // pixel add up, so two hits allow 22.
                EXPECT_LE (pixel.getAlpha(), hits * 11) << hits << " hits";
                EXPECT_GE (pixel.getBrightness(), 0.99f);
            }
        // Compared with the number of different pixels, not of draws, because several dots can
        // fall on one pixel.
        EXPECT_EQ (marked, static_cast<int> (dots.size()));
    }
}

TEST_F (SectionFrame, TexturesLetClicksThrough)
{
    juce::Component parent;
    parent.setSize (200, 200);
    // The lookups below skip invisible components, and this parent is never put on screen, so it
    // is made visible explicitly.
    parent.setVisible (true);
    juce::Component control;
    SectionBox box;
    TextureOverlay overlay (0.5f);
    // The order of adding is the stacking order: control at the bottom, the frame above it and the
    // overlay on top of both.
    parent.addAndMakeVisible (control);
    parent.addAndMakeVisible (box);
    parent.addAndMakeVisible (overlay);
    control.setBounds (0, 0, 200, 200);
    box.setBounds (0, 0, 100, 100);
    overlay.setBounds (0, 0, 200, 200);

    // This point is outside the frame, so only the overlay lies between it and the control.
    EXPECT_EQ (parent.getComponentAt (150, 150), &control) << "the overlay passes clicks on";
    EXPECT_EQ (parent.getComponentAt (50, 10), &box) << "a band's texture passes clicks to its frame";
    // The open middle is transparent to the eye only: clicks there still belong to the frame, not
    // to the control behind it.
    EXPECT_EQ (parent.getComponentAt (50, 50), &box);
}
