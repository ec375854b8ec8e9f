// The editor's art as the build embeds it: every image at its stated size and frame
// count, readable positions across the frames, icons that parse with pure black
// fills, and the two faces. A contact sheet in the build folder shows it all.
#include "resources/EditorResources.h"
#include "widgets/CorvelLookAndFeel.h"

#include "GuiTestSupport.h"

using tavo::resources::findEditorResource;

namespace
{
// One row of the table every image is checked against. A strip stacks its frames vertically in a
// single image, so height covers all of them and must divide evenly by frames: main_knob_png is
// 14190 / 129 = 110 pixels per frame. Single pictures use frames = 1.
struct ImageRole
{
    const char* name;
    int width, height, frames;
};

// Pixel sizes are twice the on-screen sizes.
constexpr ImageRole imageRoles[] = {
    { "background_png", 2400, 1250, 1 },
    { "main_knob_png", 110, 14190, 129 },
    { "main_knob2_png", 94, 12126, 129 },
    { "sync_on_png", 40, 40, 1 },
    { "sync_off_png", 40, 40, 1 },
    { "keys_on_png", 67, 112, 1 },
    { "keys_off_png", 67, 112, 1 },
    { "scews_x2_png", 1864, 358, 1 },
    { "phaser_png", 460, 290, 1 },
    { "echo_png", 460, 290, 1 },
    { "overdrive_png", 460, 290, 1 },
    { "spring_png", 460, 290, 1 },
    { "phase_knob_png", 119, 15222, 129 },
    { "overdrive_knob_png", 120, 16512, 129 },
    { "tone_knob_png", 106, 13416, 129 },
    { "echo_knob_png", 118, 15222, 129 },
    { "spring_knob_png", 90, 11352, 129 },
    { "stomp_on_png", 70, 51, 1 },
    { "stomp_off_png", 70, 51, 1 },
    { "fx_on_png", 54, 128, 1 },
    { "fx_off_png", 54, 128, 1 },
    { "bender_png", 246, 7998, 129 },
    { "white_on_png", 100, 166, 1 },
    { "white_off_png", 100, 166, 1 },
    { "white2_on_png", 100, 166, 1 },
    { "white2_off_png", 100, 166, 1 },
    { "white3_on_png", 100, 166, 1 },
    { "white3_off_png", 100, 166, 1 },
    { "lfo_off_png", 132, 76, 1 },
    { "lfo_on_png", 132, 76, 1 },
    { "_4way_switch_png", 58, 640, 4 },
    { "_3way_switch_png", 58, 480, 3 },
    { "_3way_switch_small_horiz_png", 160, 174, 3 },
    { "_2way_on_png", 58, 120, 1 },
    { "_2way_off_png", 58, 120, 1 },
    { "slider_png", 104, 30960, 129 },
    { "indent_png", 212, 30, 1 },
    { "prev_off_2x_png", 42, 24, 1 },
    { "prev_on_2x_png", 42, 24, 1 },
    { "next_off_2x_png", 42, 24, 1 },
    { "next_on_2x_png", 42, 24, 1 },
    { "save_off_2x_png", 62, 50, 1 },
    { "save_on_2x_png", 62, 50, 1 },
    { "delete_off_2x_png", 62, 50, 1 },
    { "delete_on_2x_png", 62, 50, 1 },
    { "random_off_2x_png", 62, 50, 1 },
    { "random_on_2x_png", 62, 50, 1 },
    { "bell_off_2x_png", 40, 40, 1 },
    { "bell_on_2x_png", 40, 40, 1 },
    { "more_off_2x_png", 40, 40, 1 },
    { "more_on_2x_png", 40, 40, 1 },
    { "bypass_off_2x_png", 40, 40, 1 },
    { "bypass_on_2x_png", 40, 40, 1 },
};

// Icons are listed apart from the images because they are vector files: they have no pixel size to
// state, and decode() is not used on them.
constexpr const char* iconNames[] = {
    "velmoralogo_svg", "tavo_title_svg", "cogwheel_svg",
    "discord_svg", "instagram_svg", "bluesky_svg", "facebook_svg", "youtube_svg",
    "notice_download_svg", "notice_face_svg", "notice_news_svg",
};

// Gives an invalid image both for an unknown name and for bytes that no image format accepts, so a
// caller has to check isValid() or demand some visible pixels. Reading a pixel of an invalid image
// gives transparent black instead of failing.
juce::Image decode (const char* name)
{
    const auto* resource = findEditorResource (name);
    return resource != nullptr ? juce::ImageFileFormat::loadFrom (resource->data, resource->size) : juce::Image();
}

// Frame k counts from 0 at the top of the strip. The clipped image has its own origin, so callers
// use coordinates from 0 to h - 1 whatever k is. The integer division is exact only when the strip
// height is a multiple of frames, which the size test checks for every table row.
juce::Image frameOf (const juce::Image& strip, int frames, int k)
{
    const int h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, k * h, strip.getWidth(), h });
}

// Pixels of the area where two frames differ clearly.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // Brightness runs from 0 to 1 and alpha from 0 to 255, hence the two different limits.
            // Either one is enough: a part that moves over a transparent area may show in alpha
            // alone, and one that moves over an opaque body in brightness alone. Small
            // antialiasing differences stay below both.
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getBrightness() - q.getBrightness()) > 0.2f || std::abs (p.getAlpha() - q.getAlpha()) > 50)
                ++count;
        }
    return count;
}

int opaquePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    // Above 200 rather than exactly 255, so slightly translucent edge pixels still count while
    // soft shadows and glows do not.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 200 ? 1 : 0;
    return count;
}
} // namespace

using EditorArt = tavo::test::GuiTest;

TEST_F (EditorArt, EveryImageDecodesAtItsStatedSizeAndFrameCount)
{
    // Invalid images stop the test at once, because the size checks after them would only repeat
    // the same failure. A wrong size lets the loop go on, so one run reports every mismatch, and
    // the trace names the image.
    for (const auto& role : imageRoles)
    {
        SCOPED_TRACE (role.name);
        const auto image = decode (role.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), role.width);
        EXPECT_EQ (image.getHeight(), role.height);
        // frameOf() relies on this. With a remainder, the cut would drift further from the real
        // frame border with each k.
        EXPECT_EQ (role.height % role.frames, 0);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

TEST_F (EditorArt, ControlsLetThePanelShowAroundThemAndPanelsCoverTheirArea)
{
    const auto background = decode ("background_png");
    // The four outermost pixels and one near the middle. The last valid coordinates are 2399 and
    // 1249; one further would read as transparent and fail for the wrong reason.
    for (const auto corner : { juce::Point<int> (0, 0), { 2399, 0 }, { 0, 1249 }, { 2399, 1249 }, { 1200, 600 } })
        EXPECT_EQ (background.getPixelAt (corner.x, corner.y).getAlpha(), 255) << corner.toString();

    for (const auto* name : { "main_knob_png", "phase_knob_png", "slider_png", "_4way_switch_png", "bender_png",
                              "white_on_png", "sync_off_png", "stomp_on_png", "prev_off_2x_png" })
    {
        const auto image = decode (name);
        // An image that failed to decode would pass this check too, since it reads as transparent.
        // The count of opaque pixels after it is what fails in that case.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << name;
        EXPECT_GT (opaquePixels (image, image.getBounds()), 0) << name;
    }
}

TEST_F (EditorArt, TheLowerBandHasNoDividerThroughTheKeysPageControls)
{
    // The lower band's controls left of the keyboard ("LFO TRIG" among them) span
    // x = 180, where the upper rows have a section boundary: no groove runs there.
    const auto background = decode ("background_png");
    // Counts rows where a line is visible, so that even one row of a leftover divider fails the
    // test. The rows are on-screen 455 to 610 doubled to image pixels: 910 up to 1219, 310 rows.
    int darkRows = 0;
    for (int y = 2 * 455; y < 2 * 610; ++y)
    {
        // On-screen x = 180 falls on the border between image columns 359 and 360. Taking the
        // darker of the two finds a groove on either side of it, and column 350 in the same row
        // serves as the plain panel to compare with, so shading from top to bottom does not
        // matter.
        const float groove = juce::jmin (background.getPixelAt (359, y).getBrightness(), background.getPixelAt (360, y).getBrightness());
        darkRows += background.getPixelAt (350, y).getBrightness() - groove > 0.05f ? 1 : 0;
    }
    EXPECT_EQ (darkRows, 0);
    // The section boundary of the upper row at x = 520 keeps its groove.
    EXPECT_GT (background.getPixelAt (1030, 2 * 150).getBrightness() - background.getPixelAt (1039, 2 * 150).getBrightness(), 0.05f);
}

TEST_F (EditorArt, KnobPointersTurnFromLowerLeftAtTheMinimumToLowerRightAtTheMaximum)
{
    for (const auto* name : { "main_knob_png", "main_knob2_png", "phase_knob_png", "overdrive_knob_png",
                              "tone_knob_png", "echo_knob_png", "spring_knob_png" })
    {
        SCOPED_TRACE (name);
        const auto strip = decode (name);
        // The 129 frames are numbered 0 to 128, so 64 is the exact centre and 128 the maximum.
        const auto first = frameOf (strip, 129, 0), middle = frameOf (strip, 129, 64), last = frameOf (strip, 129, 128);
        const int w = first.getWidth(), h = first.getHeight();
        // The two lower quarters leave out 4 pixels on each side of the centre line. For a 110
        // pixel wide frame they cover x = 0 to 50 and x = 59 to 109. The right one takes its width
        // from w - w / 2, so an odd width such as 119 still reaches the last column.
        const juce::Rectangle<int> lowerLeft (0, h / 2, w / 2 - 4, h / 2), lowerRight (w / 2 + 4, h / 2, w - w / 2 - 4, h / 2);
        // Against the middle frame (pointer straight up) only the turned pointer differs.
        EXPECT_GT (differingPixels (first, middle, lowerLeft), 40);
        // Exactly 0, not merely few: at the minimum the pointer must stay out of the lower right,
        // and the body of the knob must not change with it. A mirrored strip, or one stored in
        // reverse order, fails here.
        EXPECT_EQ (differingPixels (first, middle, lowerRight), 0);
        EXPECT_GT (differingPixels (last, middle, lowerRight), 40);
        EXPECT_EQ (differingPixels (last, middle, lowerLeft), 0);
        // Frame 32 is a quarter of the way from the minimum. The checks at the ends and the centre
        // would not notice a pointer that rests at the minimum for the first part of its travel.
        EXPECT_GT (differingPixels (frameOf (strip, 129, 32), first, first.getBounds()), 20) << "every step moves";
    }
}

TEST_F (EditorArt, FaderCapsAndSwitchLeversTravelFromTheMinimumEnd)
{
    // The axis decides where the minimum lies: at the bottom of a vertical control and at the left
    // of a horizontal one.
    struct Case { const char* name; int frames; bool horizontal; };
    for (const auto& c : { Case { "slider_png", 129, false }, Case { "_4way_switch_png", 4, false },
                           Case { "_3way_switch_png", 3, false }, Case { "_3way_switch_small_horiz_png", 3, true } })
    {
        SCOPED_TRACE (c.name);
        const auto strip = decode (c.name);
        const auto first = frameOf (strip, c.frames, 0), last = frameOf (strip, c.frames, c.frames - 1);
        const int w = first.getWidth(), h = first.getHeight();
        // The moving part stands out beside the slot: look at the outer columns (rows).
        const auto minimumEnd = c.horizontal ? juce::Rectangle<int> (0, 0, w / 4, h / 5) : juce::Rectangle<int> (0, h * 3 / 4, w / 5, h / 4);
        // Both ends are a quarter of the travel long. For the slider, with frames of 104 x 240,
        // the minimum end starts at y = 180 and the maximum end at y = 0, each 20 pixels wide and
        // 60 high. The horizontal switch, with frames of 160 x 58, gets x = 0 to 39 and x = 120 to
        // 159.
        const auto maximumEnd = c.horizontal ? juce::Rectangle<int> (w * 3 / 4, 0, w / 4, h / 5) : juce::Rectangle<int> (0, 0, w / 5, h / 4);
        EXPECT_GT (differingPixels (first, last, minimumEnd.withX (c.horizontal ? minimumEnd.getX() : w / 5)), 20);
        // Here the ends are widened to the full breadth of the frame. The slot is the same in both
        // frames, so the frame whose cap or lever lies at that end has more opaque pixels there.
        // Testing both ends proves the direction of travel, which a plain difference between the
        // frames cannot.
        EXPECT_GT (opaquePixels (first, c.horizontal ? minimumEnd.withHeight (h) : minimumEnd.withWidth (w)),
                   opaquePixels (last, c.horizontal ? minimumEnd.withHeight (h) : minimumEnd.withWidth (w)));
        EXPECT_GT (opaquePixels (last, c.horizontal ? maximumEnd.withHeight (h) : maximumEnd.withWidth (w)),
                   opaquePixels (first, c.horizontal ? maximumEnd.withHeight (h) : maximumEnd.withWidth (w)));
    }
}

TEST_F (EditorArt, LitAndUnlitStatesDiffer)
{
    // Counts warm, bright pixels, from orange to yellow. White fails on blue and pure red fails on
    // green: (255, 180, 60) counts, while (255, 255, 255) and (255, 0, 0) do not. The alpha limit
    // leaves out the faint rim of a glow.
    const auto litPixels = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                count += (p.getAlpha() > 128 && p.getRed() > 220 && p.getGreen() > 100 && p.getBlue() < 130) ? 1 : 0;
            }
        return count;
    };
    for (const auto* pair : { "sync", "keys", "fx", "lfo", "white", "white2", "white3", "bypass_%_2x" })
    {
        juce::String on (pair), off (pair);
        // The state normally goes at the end, so "sync" becomes "sync_on". A name with a suffix
        // after the state marks the place with %, so "bypass_%_2x" becomes "bypass_on_2x". The
        // "_png" ending is added when decoding.
        on = on.contains ("%") ? on.replace ("%", "on") : on + "_on";
        off = off.contains ("%") ? off.replace ("%", "off") : off + "_off";
        const auto onImage = decode ((on + "_png").toRawUTF8()), offImage = decode ((off + "_png").toRawUTF8());
        EXPECT_GT (litPixels (onImage), 20) << on;
        // A missing image would also count 0 here; the size test is what proves that the unlit
        // ones exist.
        EXPECT_EQ (litPixels (offImage), 0) << off;
    }
    for (const auto* icon : { "prev", "next", "save", "delete", "random", "bell", "more" })
    {
        const auto on = decode ((juce::String (icon) + "_on_2x_png").toRawUTF8());
        const auto off = decode ((juce::String (icon) + "_off_2x_png").toRawUTF8());
        // These icons are only required to change visibly, since their on state need not use the
        // warm lit colour.
        EXPECT_GT (differingPixels (on, off, on.getBounds()), 10) << icon;
    }
    EXPECT_GT (differingPixels (decode ("_2way_on_png"), decode ("_2way_off_png"), { 0, 0, 58, 120 }), 100);
}

TEST_F (EditorArt, IconsParseWithPureBlackFills)
{
    for (const auto* name : iconNames)
    {
        SCOPED_TRACE (name);
        const auto* resource = findEditorResource (name);
        ASSERT_NE (resource, nullptr);
        // The length is passed explicitly, so the text does not depend on a terminating zero after
        // the embedded bytes.
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (resource->data), (int) resource->size);
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        // replaceColour() swaps only an exactly matching colour, so a path in nearly black would
        // keep its own colour in the editor. The comparison is on the text, so "black" or "#000"
        // fails as well.
        for (auto* path : xml->getChildWithTagNameIterator ("path"))
            EXPECT_EQ (path->getStringAttribute ("fill"), "#000000");

        const auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());

        // Recolouring black, as the editor does, reaches the whole icon.
        drawable->replaceColour (juce::Colours::black, juce::Colour (0xffd2d2d2));
        const auto image = tavo::test::paintToImage (64, 64, [&] (juce::Graphics& g)
        {
            drawable->drawWithin (g, { 0.0f, 0.0f, 64.0f, 64.0f }, juce::RectanglePlacement::centred, 1.0f);
        });
        // The two counts belong together: the first proves that something was drawn in the new
        // colour, the second that no black was left behind. An icon that drew nothing would pass
        // the second alone.
        EXPECT_GT (tavo::test::countPixels (image, image.getBounds(), juce::Colour (0xffd2d2d2), 8), 100);
        EXPECT_EQ (tavo::test::countPixels (image, image.getBounds(), juce::Colours::black, 8), 0);
    }
}

TEST_F (EditorArt, BothFacesLoadFromTheEmbeddedFilesAsOpenSans)
{
    for (const auto* name : { "OpenSansRegular_ttf", "OpenSansBold_ttf" })
    {
        const auto* resource = findEditorResource (name);
        ASSERT_NE (resource, nullptr) << name;
        const auto face = juce::Typeface::createSystemTypefaceFor (resource->data, resource->size);
        ASSERT_NE (face, nullptr) << name;
        // The family and style are read from the parsed font, so two resources embedded under each
        // other's names would be caught.
        EXPECT_EQ (face->getName(), "Open Sans") << name;
        EXPECT_EQ (face->getStyle(), juce::String (name).contains ("Bold") ? "Bold" : "Regular") << name;
    }
    // decode() depends on a lookup that answers a miss with null.
    EXPECT_EQ (findEditorResource ("no_such_png"), nullptr);
    EXPECT_EQ (findEditorResource (nullptr), nullptr);
}

TEST_F (EditorArt, ContactSheetShowsEveryImage)
{
    // Each image at on-screen size (half its pixels; the background and lower panel
    // smaller still); strips show their first, middle and last frames.
    constexpr int cellW = 150, cellH = 150, columns = 10, labelH = 14;
    std::vector<std::pair<juce::String, juce::Image>> tiles;
    for (const auto& role : imageRoles)
    {
        const auto image = decode (role.name);
        if (role.frames == 1)
        {
            tiles.emplace_back (role.name, image);
            continue;
        }
        // A strip of 129 frames gives 0, 64 and 128, one of 4 gives 0, 2 and 3, and one of 3 gives
        // 0, 1 and 2.
        for (const int k : { 0, role.frames / 2, role.frames - 1 })
            tiles.emplace_back (juce::String (role.name) + " " + juce::String (k), frameOf (image, role.frames, k));
    }
    for (const auto* name : iconNames)
    {
        const auto* resource = findEditorResource (name);
        auto drawable = juce::Drawable::createFromImageData (resource->data, resource->size);
        ASSERT_NE (drawable, nullptr) << name;
        drawable->replaceColour (juce::Colours::black, juce::Colour (0xffd2d2d2));
        tiles.emplace_back (name, tavo::test::paintToImage (96, 96, [&] (juce::Graphics& g)
        {
            drawable->drawWithin (g, { 4.0f, 4.0f, 88.0f, 88.0f }, juce::RectanglePlacement::centred, 1.0f);
        }));
    }

    // Rounds up, so a partly filled last row still gets its space: 88 tiles in 10 columns need (88
    // + 9) / 10 = 9 rows. The 420 pixels added to the sheet's height hold the large background
    // below them.
    const int rows = (static_cast<int> (tiles.size()) + columns - 1) / columns;
    juce::Image sheet (juce::Image::ARGB, columns * cellW, rows * cellH + 420, true);
    {
        // The inner block ends the Graphics before the sheet is written to disk, so any drawing it
        // still holds back reaches the image first.
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff2b2d30));
        g.setFont (corvel::CorvelLookAndFeel::makeFont (11.0f));
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            const auto& [label, image] = tiles[i];
            const juce::Rectangle<int> cell ((int) (i % columns) * cellW, (int) (i / columns) * cellH, cellW, cellH);
            const auto box = cell.reduced (4).withTrimmedBottom (labelH).toFloat();
            // Half size unless the tile would overflow its box of 142 x 128. A knob frame of 110 x
            // 110 is drawn at 55 x 55, while the background is held to 142 / 2400, about 0.06.
            const float scale = juce::jmin (0.5f, box.getWidth() / (float) image.getWidth(),
                                            box.getHeight() / (float) image.getHeight());
            g.drawImage (image, juce::Rectangle<float> ((float) image.getWidth() * scale, (float) image.getHeight() * scale)
                                    .withCentre (box.getCentre()));
            g.setColour (juce::Colour (0xffc1c1c1));
            g.drawFittedText (label, cell.withTop (cell.getBottom() - labelH - 2), juce::Justification::centred, 1);
        }
        // The background at a quarter of its pixels, across the bottom.
        const auto background = decode ("background_png");
        g.drawImage (background, 0, rows * cellH, 800, 416, 0, 0, 2400, 1250);
        // Starts 10 pixels right of the 800 pixel wide background and is drawn at a third of its
        // size, ending at x = 1431 inside the 1500 pixel sheet.
        g.drawImage (decode ("scews_x2_png"), 810, rows * cellH + 20, 621, 119, 0, 0, 1864, 358);
    }
    const auto file = tavo::test::writePng (sheet, "editor-art-contact-sheet");
    ASSERT_TRUE (file.existsAsFile());
    // A sheet with nothing drawn on it would compress to very little, so the size is a rough sign
    // that the tiles are there.
    EXPECT_GT (file.getSize(), 10000);
    std::printf ("contact sheet: %s\n", file.getFullPathName().toRawUTF8());
}
