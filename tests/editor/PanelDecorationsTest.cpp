// The panel's small vector parts: the logo rules, the envelope triangle, the waveform
// symbols, separators, connector panels, the bracket captions and the tick scales.
// Each is probed where its lines must and must not be; the decorative ones must let
// clicks reach the control below them.
#include "GuiTestSupport.h"
#include "editor/LabelBrackets.h"
#include "editor/PanelDecorations.h"
#include "editor/ScaleTicks.h"
#include "editor/SectionBox.h"

#include <gtest/gtest.h>

#include <memory>

using tavo::test::describeColour;
using tavo::test::isTransparent;
using tavo::test::paintToImage;
using tavo::test::pixelIs;
using PanelDecorations = tavo::test::GuiTest;

namespace
{
const juce::Colour clear = juce::Colours::transparentBlack;
// The line and lit colours come from the panel constants, so these expectations follow a change
// there. Colours written out in the tests, such as 0xff1f2021, have to be edited by hand.
const juce::Colour line (panel::lineArgb);
const juce::Colour lit (panel::litArgb);

// Sets the size before calling paint() directly, since the drawings are laid out from the
// component's own bounds. Calling paint() rather than going through a parent means that neither a
// cached image nor the component's visibility plays a part.
juce::Image paintOf (juce::Component& component, int w, int h)
{
    component.setSize (w, h);
    return paintToImage (w, h, [&] (juce::Graphics& g) { component.paint (g); });
}

// Antialiased lines on whole-pixel coordinates cover no pixel fully: a pixel is inked
// when it is mostly covered in the line's own colour.
::testing::AssertionResult inked (const juce::Image& image, int x, int y, juce::Colour colour)
{
    const auto pixel = image.getPixelAt (x, y);
    // The tolerance of 4 per channel absorbs the rounding that comes from storing a translucent
    // pixel premultiplied and converting it back.
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= 4; };
    if (pixel.getAlpha() >= 96 && near (pixel.getRed(), colour.getRed()) && near (pixel.getGreen(), colour.getGreen())
        && near (pixel.getBlue(), colour.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << describeColour (pixel);
}

::testing::AssertionResult blank (const juce::Image& image, int x, int y)
{
    const auto pixel = image.getPixelAt (x, y);
    // Only alpha counts here, whatever the colour. Alphas from 40 to 95 satisfy neither blank()
    // nor inked(), so a probe on a half-covered edge fails either way and belongs a pixel further
    // in or out.
    if (pixel.getAlpha() < 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << describeColour (pixel);
}

// One pixel to look at: ink says whether it must carry the line colour or be practically empty.
struct Probe { int x, y; bool ink; };

void checkProbes (const juce::Image& image, juce::Colour colour, std::initializer_list<Probe> probes)
{
    // EXPECT keeps going after a failed probe, so one run reports every wrong pixel. Failures are
    // located in this helper, which is why the table-driven callers add a SCOPED_TRACE naming
    // their case.
    for (const auto& p : probes)
        EXPECT_TRUE (p.ink ? inked (image, p.x, p.y, colour) : blank (image, p.x, p.y));
}
} // namespace

TEST_F (PanelDecorations, LogoLinesAreFourRulesAcrossTheWidth)
{
    LogoLines lines;
    const auto image = paintOf (lines, 100, 16);
    // Every row is checked, which also pins the uneven gaps of 3, 5 and 4 clear rows between the
    // rules. Looking at the first and last columns shows that the rules have no side margin.
    for (int y = 0; y < 16; ++y)
    {
        const bool rule = y == 0 || y == 4 || y == 10 || y == 15;
        EXPECT_TRUE (pixelIs (image, 0, y, rule ? juce::Colour (0xff1f2021) : clear)) << "row " << y;
        EXPECT_TRUE (pixelIs (image, 99, y, rule ? juce::Colour (0xff1f2021) : clear)) << "row " << y;
    }
}

TEST_F (PanelDecorations, TrianglePointsDownForTheFirstEnvelopeAndUpForTheSecond)
{
    SelectorTriangle triangle;
    int clicks = 0;
    // A press with onClick unset has to be harmless; invoking an empty std::function would throw.
    // The count of 1 further down therefore comes from the second press alone.
    triangle.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                          &triangle, &triangle, {}, {}, {}, 1, false)); // no callback yet
    triangle.onClick = [&] { ++clicks; };
    triangle.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                          &triangle, &triangle, {}, {}, {}, 1, false));
    EXPECT_EQ (clicks, 1);

    const juce::Colour white = juce::Colours::white;
    auto down = paintOf (triangle, 16, 20);
    // The pair at x 3 tells the direction: pointing down, the wide edge is near row 7 and row 12
    // is already outside the slope; pointing up, the two swap. The probes at rows 4 and 16 are
    // blank both ways and bound the height.
    checkProbes (down, white, { { 8, 8, true }, { 3, 7, true }, { 3, 12, false }, { 8, 4, false }, { 8, 16, false } });
    triangle.setPointsUp (true);
    EXPECT_TRUE (triangle.isPointingUp());
    auto up = paintOf (triangle, 16, 20);
    checkProbes (up, white, { { 8, 11, true }, { 3, 12, true }, { 3, 7, false }, { 8, 4, false }, { 8, 16, false } });
    // Unlike the probes, this asks for the exact opaque colour, so the triangle must be filled and
    // not just outlined.
    EXPECT_TRUE (pixelIs (down, 8, 9, white));
}

TEST_F (PanelDecorations, WaveformSymbolsDrawTheirShapes)
{
    // Initialising the array with nested braces keeps the probe lists' backing arrays alive as
    // long as cases itself. An initializer_list does not own its elements, so a Case copied
    // somewhere longer-lived would be left dangling.
    struct Case { int shape; std::initializer_list<Probe> probes; const char* what; };
    // Shapes 3 and 4 use the same probes flipped top to bottom, row y becoming 9 - y: (1, 9) inked
    // in one is (1, 0) inked in the other.
    const Case cases[] = {
        { 0, { { 1, 5, true }, { 5, 1, true }, { 13, 9, true }, { 17, 5, true }, { 12, 9, true }, { 5, 6, false } }, "variable pulse" },
        { 1, { { 9, 5, true }, { 17, 5, true }, { 1, 4, false }, { 9, 1, false } }, "saw" },
        { 2, { { 1, 5, true }, { 5, 1, true }, { 13, 9, true }, { 17, 5, true }, { 12, 5, false }, { 5, 6, false } }, "square" },
        { 3, { { 1, 9, true }, { 1, 0, false }, { 16, 9, true }, { 12, 0, false } }, "envelope" },
        { 4, { { 1, 0, true }, { 1, 9, false }, { 16, 0, true }, { 12, 9, false } }, "inverted envelope" },
        { 5, { { 2, 9, true }, { 9, 1, true }, { 16, 9, true }, { 9, 9, false }, { 2, 1, false } }, "gate" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WaveformIcon icon;
        icon.setShape (c.shape);
        // Painted before any setLit() call, so this also pins that a new icon starts unlit.
        const auto unlitImage = paintOf (icon, 18, 10);
        checkProbes (unlitImage, juce::Colour (panel::unlitArgb), c.probes);
        icon.setLit (true);
        const auto litImage = paintOf (icon, 18, 10);
        checkProbes (litImage, lit, c.probes);
        // Lighting may change the colour but not the coverage. Comparing alpha alone works only
        // while the lit and unlit colours have the same alpha.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 18; ++x)
                ASSERT_EQ (litImage.getPixelAt (x, y).getAlpha(), unlitImage.getPixelAt (x, y).getAlpha()) << "same path lit";
    }

    // The variable pulse is the square with a dashed second edge at two thirds of the width.
    WaveformIcon pulse, square;
    square.setShape (2);
    const auto pulseImage = paintOf (pulse, 18, 10), squareImage = paintOf (square, 18, 10);
    // Two thirds of 18 is 12, hence column 12. Rows 2 to 7 are six pixels: a solid edge would
    // count 6 and a missing one 0, so 2 to 5 means dashes.
    int dashPixels = 0;
    for (int y = 2; y < 8; ++y)
        dashPixels += pulseImage.getPixelAt (12, y).getAlpha() > 60 ? 1 : 0;
    EXPECT_GE (dashPixels, 2);
    EXPECT_LE (dashPixels, 5) << "dashed, not solid";
    // Covers columns 11 and 12 over the same rows 2 to 7. The rows above and below are left out
    // because the square's horizontal strokes run there.
    EXPECT_TRUE (isTransparent (squareImage, { 11, 2, 2, 6 }));
}

TEST_F (PanelDecorations, SeparatorsAreEngravedGrooves)
{
    ExtraSeparator vertical;
    const auto v = paintOf (vertical, 4, 20);
    // The groove is an opaque light column beside a translucent one (alpha 0x66), with a clear
    // column on either side and a clear row at each end.
    EXPECT_TRUE (pixelIs (v, 1, 1, juce::Colour (0xffc1c1c1)));
    EXPECT_TRUE (pixelIs (v, 1, 17, juce::Colour (0xffc1c1c1)));
    EXPECT_TRUE (pixelIs (v, 2, 9, juce::Colour (0x667c7c7c)));
    EXPECT_TRUE (pixelIs (v, 0, 9, clear));
    EXPECT_TRUE (pixelIs (v, 3, 9, clear));
    EXPECT_TRUE (pixelIs (v, 1, 0, clear));
    EXPECT_TRUE (pixelIs (v, 1, 19, clear));

    HorizontalSeparator horizontal;
    const auto h = paintOf (horizontal, 50, 4);
    // The horizontal groove has no end margin, unlike the vertical one, so the outermost columns 0
    // and 49 must match the middle.
    for (int x : { 0, 25, 49 })
    {
        EXPECT_TRUE (pixelIs (h, x, 0, juce::Colour (0xff484848)));
        EXPECT_TRUE (pixelIs (h, x, 1, juce::Colour (0xbfc3c3c3)));
        EXPECT_TRUE (pixelIs (h, x, 2, clear));
    }
}

TEST_F (PanelDecorations, ConnectorsAndPanelsHaveTheirOutlines)
{
    Link link;
    // Left, top and right are inked while the bottom is blank: the link is a bracket open at the
    // bottom, not a closed box.
    checkProbes (paintOf (link, 30, 20), line, { { 1, 10, true }, { 15, 1, true }, { 28, 10, true }, { 15, 10, false }, { 15, 19, false } });

    const juce::Colour fill (0xff1d1e1d);
    ModLink mod;
    // The panel is stepped: at 100 x 160 the right half is filled from near the top, while the
    // left half begins somewhere between rows 117 and 122.
    const auto m = paintOf (mod, 100, 160);
    EXPECT_TRUE (pixelIs (m, 75, 60, fill)) << "the right half reaches the top";
    EXPECT_TRUE (pixelIs (m, 75, 5, fill));
    EXPECT_TRUE (pixelIs (m, 25, 140, fill)) << "the left half starts lower";
    EXPECT_TRUE (blank (m, 25, 60));
    EXPECT_TRUE (blank (m, 25, 117));
    EXPECT_TRUE (pixelIs (m, 25, 122, fill));
    EXPECT_TRUE (blank (m, 0, 0));
    EXPECT_TRUE (blank (m, 99, 159));
    // The outline shows outside the fill, brightened and translucent.
    const auto edge = m.getPixelAt (98, 80);
    EXPECT_GT (edge.getAlpha(), 0);
    EXPECT_LT (edge.getAlpha(), 255);
    // Requires red above 45 (0x1d is 29, plus 16), so a faint antialiased edge of the fill colour
    // itself would not pass for the outline.
    EXPECT_GT (edge.getRed(), 0x1d + 0x10) << describeColour (edge);

    RoundedRectangleArp arp;
    const auto a = paintOf (arp, 60, 40);
    EXPECT_TRUE (pixelIs (a, 30, 20, fill));
    EXPECT_TRUE (pixelIs (a, 3, 20, fill));
    EXPECT_TRUE (blank (a, 1, 1)) << "rounded corner";
    EXPECT_TRUE (blank (a, 58, 38));
}

TEST_F (PanelDecorations, BracketsDrawTheirLines)
{
    struct Case { const char* name; std::unique_ptr<LabelBracket> bracket; int w, h; std::initializer_list<Probe> probes; };
    // The sizes matter as much as the points. "PWMT clipped" gives the bracket 30 rows instead of
    // 62, so its stem at x 54 must run to the last row, 29, rather than end near row 60. The MODT
    // probes are the PITCHT ones mirrored by x to 137 - x: the gap at 45 becomes the gap at 92.
    Case cases[] = {
        { "PWMT", std::make_unique<PWMT>(), 143, 62,
          { { 1, 5, true }, { 70, 1, true }, { 141, 5, true }, { 54, 30, true }, { 54, 59, true }, { 54, 61, false }, { 1, 12, false }, { 141, 12, false } } },
        { "PWMT clipped", std::make_unique<PWMT>(), 143, 30, { { 54, 29, true }, { 1, 5, true } } },
        { "SUBOSCT", std::make_unique<SUBOSCT>(), 65, 32, { { 1, 5, true }, { 30, 1, true }, { 63, 5, true }, { 30, 10, false }, { 1, 12, false } } },
        { "ENVT", std::make_unique<ENVT>(), 84, 130, { { 1, 99, true }, { 1, 102, false }, { 40, 1, true }, { 82, 8, true }, { 82, 12, false } } },
        { "PITCHT", std::make_unique<PITCHT>(), 138, 17, { { 20, 1, true }, { 45, 1, false }, { 100, 1, true }, { 136, 10, true }, { 1, 10, false } } },
        { "MODT", std::make_unique<MODT>(), 138, 17, { { 117, 1, true }, { 92, 1, false }, { 37, 1, true }, { 1, 10, true }, { 136, 10, false } } },
        { "OCTAVET", std::make_unique<OCTAVET>(), 56, 23, { { 3, 5, true }, { 1, 15, true }, { 53, 5, true }, { 54, 15, true }, { 28, 5, true }, { 28, 14, false }, { 15, 5, false } } },
        { "LEFTDOWNT", std::make_unique<LEFTDOWNT>(), 32, 8, { { 15, 1, true }, { 30, 4, true }, { 1, 4, false }, { 30, 7, false } } },
    };
    // Taken by reference because the unique_ptr makes a Case impossible to copy.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        checkProbes (paintOf (*c.bracket, c.w, c.h), line, c.probes);
    }

    // Kept out of the table because its line lies exactly on the pixel grid: row 1 must have the
    // full colour from x 1 to x 32, leaving one clear pixel at each end.
    HORIZONTALT horizontal;
    const auto h = paintOf (horizontal, 34, 2);
    EXPECT_TRUE (pixelIs (h, 1, 1, line));
    EXPECT_TRUE (pixelIs (h, 32, 1, line));
    EXPECT_TRUE (pixelIs (h, 0, 1, clear));
    EXPECT_TRUE (pixelIs (h, 33, 1, clear));
    EXPECT_TRUE (isTransparent (h, { 0, 0, 34, 1 }));
}

TEST_F (PanelDecorations, PitchAndModBracketsAreExactMirrorImages)
{
    PITCHT pitch;
    MODT mod;
    // The second size has other proportions and an odd width, so mirroring that only works at 138
    // x 17 would show up.
    for (const auto size : { juce::Point<int> (138, 17), juce::Point<int> (91, 30) })
    {
        const auto w = static_cast<float> (size.x), h = static_cast<float> (size.y);
        auto mirrored = pitch.makePath (w, h);
        // Scaling by -1 sends x to -x, and the shift by w brings it back into range: 20 becomes
        // -20, then 118 at width 138. Path equality compares the stored elements in sequence, so
        // both brackets must also build their lines in the same order.
        mirrored.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (w, 0.0f));
        EXPECT_EQ (mirrored, mod.makePath (w, h)) << "same lines, mirrored about the centre";

        // The rasteriser rounds coverage a level either way.
        const auto p = paintOf (pitch, size.x, size.y), m = paintOf (mod, size.x, size.y);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                ASSERT_NEAR (p.getPixelAt (x, y).getAlpha(), m.getPixelAt (size.x - 1 - x, y).getAlpha(), 2) << x << ", " << y;
    }
}

TEST_F (PanelDecorations, FaderScaleHasElevenRulesEveryFifthHeavier)
{
    SliderIncrements ticks;
    // Rules run from x 4 up to w - 5, here 4 to 220, which is 216 pixels or 4 * 54.
    const int w = 4 * 54 + 9, h = 120;
    const auto image = paintOf (ticks, w, h);
    const juce::Colour tick (0xe6c1c1c1);
    for (int i = 0; i <= 10; ++i)
    {
        const float y = SliderIncrements::tickY (i, h);
        // tickY() is the centre of a rule and may be fractional; row is the pixel row containing
        // it.
        const int row = static_cast<int> (std::floor (y));
        SCOPED_TRACE ("tick " + juce::String (i) + " at " + juce::String (y));
        // A heavy rule covers two rows fully when it sits on a pixel boundary.
        if (i % 5 == 0 && y == std::floor (y))
        {
            EXPECT_TRUE (pixelIs (image, 100, row - 1, tick));
            EXPECT_TRUE (pixelIs (image, 100, row, tick));
        }
        int rows = 0;
        // The five-row window must hold one rule only, or a neighbour's rows would be counted too.
        for (int r = row - 2; r <= row + 2; ++r)
            rows += image.getPixelAt (100, r).getAlpha() > 20 ? 1 : 0;
        // Heavy rules are 2 pixels thick, the others 1. Centred at 30.25, a heavy one spans 29.25
        // to 31.25 and touches 3 rows, a thin one 29.75 to 30.75 and touches 2; at 30.5 the thin
        // one fits row 30 alone. A row covered by less than about 9 percent stays under the alpha
        // limit of 20, so another h can upset these counts.
        EXPECT_EQ (rows, i % 5 == 0 ? (y == std::floor (y) ? 2 : 3) : (y - std::floor (y) == 0.5f ? 1 : 2));
        EXPECT_TRUE (blank (image, 3, row)) << "starts at x 4";
        EXPECT_GT (image.getPixelAt (4, row).getAlpha(), 20);
        EXPECT_GT (image.getPixelAt (w - 6, row).getAlpha(), 20);
        EXPECT_TRUE (blank (image, w - 5, row)) << "ends at w - 5";
    }
    EXPECT_TRUE (isTransparent (image, { 0, 0, w, 11 }));
    EXPECT_TRUE (isTransparent (image, { 0, 104, w, 16 }));
}

TEST_F (PanelDecorations, KnobScaleTicksRunFromLowerLeftOverTheTopToLowerRight)
{
    struct Case { int count, size; std::initializer_list<Probe> probes; const char* what; };
    // Angles are measured from the right, with y downwards, so -225 degrees is the lower left.
    // With eleven ticks the sixth is at -225 + 5 * 27 = -90, straight up, inking (23, 3). The
    // point (3, 23) lies at -180, between the ticks at -198 and -171, so it stays blank.
    const Case cases[] = {
        // 47 x 47: radius 13.5 about (23.5, 23.5); ticks from 8.5 to 23.5 out.
        { 11, 47, { { 23, 3, true }, { 12, 34, true }, { 34, 34, true }, { 3, 23, false }, { 23, 42, false }, { 23, 23, false } }, "eleven ticks" },
        { 1, 47, { { 12, 34, true }, { 23, 3, false }, { 34, 34, false } }, "one tick sits at the start" },
        { 2, 47, { { 12, 34, true }, { 34, 34, true }, { 23, 3, false } }, "two ticks at both ends" },
        // 20 x 20 and smaller: radius 0, every tick from 5 behind the centre to 10 out.
        { 11, 20, { { 10, 3, true }, { 10, 12, true }, { 10, 10, true } }, "no room inside" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KnobIncrements ticks (c.count);
        checkProbes (paintOf (ticks, c.size, c.size), line, c.probes);
    }
    // A count of zero is allowed and must draw nothing.
    KnobIncrements none (0);
    EXPECT_TRUE (isTransparent (paintOf (none, 47, 47), { 0, 0, 47, 47 }));
    KnobIncrements standard;
    EXPECT_EQ (standard.getCount(), 11);
    // Eleven ticks leave ten gaps, so the sweep of 270 degrees gives 27 each and ends at -225 +
    // 270 = 45.
    EXPECT_NEAR (juce::radiansToDegrees (standard.tickAngle (1) - standard.tickAngle (0)), 27.0f, 1.0e-4f);
    EXPECT_NEAR (juce::radiansToDegrees (standard.tickAngle (10)), 45.0f, 1.0e-4f);
    // A single tick has no gap to divide the sweep by, and must still come out at the start angle.
    EXPECT_NEAR (juce::radiansToDegrees (KnobIncrements (1).tickAngle (0)), -225.0f, 1.0e-4f);
}

TEST_F (PanelDecorations, DecorationsLetClicksThroughOrTakeThemAsTheyShould)
{
    struct Case { const char* name; std::unique_ptr<juce::Component> decoration; bool takesClicks, cached; };
    Case cases[] = {
        { "TextureOverlay", std::make_unique<TextureOverlay> (0.03f), false, true },
        { "SectionBox", std::make_unique<SectionBox>(), true, true },
        { "LogoLines", std::make_unique<LogoLines>(), true, true },
        { "SelectorTriangle", std::make_unique<SelectorTriangle>(), true, false },
        { "WaveformIcon", std::make_unique<WaveformIcon>(), true, true },
        { "ExtraSeparator", std::make_unique<ExtraSeparator>(), false, true },
        { "HorizontalSeparator", std::make_unique<HorizontalSeparator>(), false, true },
        { "Link", std::make_unique<Link>(), true, true },
        { "ModLink", std::make_unique<ModLink>(), true, true },
        { "RoundedRectangleArp", std::make_unique<RoundedRectangleArp>(), true, true },
        { "SliderIncrements", std::make_unique<SliderIncrements>(), false, true },
        { "KnobIncrements", std::make_unique<KnobIncrements>(), false, true },
        { "PWMT", std::make_unique<PWMT>(), false, true },
        { "SUBOSCT", std::make_unique<SUBOSCT>(), false, true },
        { "ENVT", std::make_unique<ENVT>(), false, true },
        { "PITCHT", std::make_unique<PITCHT>(), false, true },
        { "MODT", std::make_unique<MODT>(), false, true },
        { "OCTAVET", std::make_unique<OCTAVET>(), false, true },
        { "LEFTDOWNT", std::make_unique<LEFTDOWNT>(), false, true },
        { "HORIZONTALT", std::make_unique<HORIZONTALT>(), false, true },
    };
    juce::Component parent, control;
    parent.setSize (100, 100);
    // getComponentAt() returns null for an invisible component, and components start invisible, so
    // the parent has to be shown even though it never reaches the screen.
    parent.setVisible (true);
    parent.addAndMakeVisible (control);
    control.setBounds (0, 0, 100, 100);
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        parent.addAndMakeVisible (*c.decoration);
        c.decoration->setBounds (10, 10, 60, 60);
        // The point (30, 30) is in parent coordinates, inside both children. The decoration was
        // added last and lies in front, so control is found only if the decoration declines the
        // hit.
        EXPECT_EQ (parent.getComponentAt (30, 30), c.takesClicks ? c.decoration.get() : &control);
        // A non-null cached image means the component is buffered. The triangle is the one entry
        // expected to repaint directly.
        EXPECT_EQ (c.decoration->getCachedComponentImage() != nullptr, c.cached);
        // Removing it leaves ownership with the unique_ptr and keeps this decoration from catching
        // the next case's hit test.
        parent.removeChildComponent (c.decoration.get());
    }
}
