/*
 * Checks the fonts, colours, drawing and placement rules of CorvelLookAndFeel by calling its
 * methods directly and comparing returned values or rendered pixels. The two static typefaces are
 * the anchor: font tests compare typeface pointers against them, which works because repeated
 * calls return the same object. Drawing tests render into an image through paintToImage and sample
 * chosen pixels, so their coordinates are tied to the sizes passed in. Several tests are tables
 * whose rows probe both sides of a rule, with the row's label in the failure message. The final
 * test instead snapshots a whole combo box and measures one glyph.
 */
#include "widgets/CorvelLookAndFeel.h"

#include "GuiTestSupport.h"

#include <vector>

using namespace corvel;
using tavo::test::GuiTest;

using LookAndFeelTest = GuiTest;

TEST_F (LookAndFeelTest, EmbeddedFacesAreOpenSansAndShared)
{
    const auto regular = CorvelLookAndFeel::getRegularTypeface();
    const auto bold = CorvelLookAndFeel::getBoldTypeface();
    // Asserted rather than expected, because the lines below dereference both pointers.
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), "Open Sans");
    EXPECT_EQ (bold->getName(), "Open Sans");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getStyle(), "Bold");
    // This compares pointers, not names. The other font tests rely on it: if each call made a new
    // face, their comparisons would fail even for the right font.
    EXPECT_EQ (CorvelLookAndFeel::getRegularTypeface(), regular) << "made once per process";

    // A face that draws: "H" has width and an outline.
    EXPECT_GT (regular->getStringWidth ("H"), 0.0f);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    regular->getGlyphPositions ("H", glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);
    juce::Path outline;
    EXPECT_TRUE (regular->getOutlineForGlyph (glyphs[0], outline));
    EXPECT_FALSE (outline.isEmpty());
}

TEST_F (LookAndFeelTest, MadeFontsCarryTheEmbeddedFaceAtTheirSize)
{
    struct Case { float height; bool bold; float kerning; };
    // The rows vary face, height and kerning. The last one passes a kerning of zero, so a fixed
    // 0.01 inside makeFont would be caught.
    for (const auto& c : { Case { 16.0f, false, 0.01f }, Case { 27.0f, true, 0.01f }, Case { 14.0f, false, 0.0f } })
    {
        const auto font = CorvelLookAndFeel::makeFont (c.height, c.bold, c.kerning);
        const auto expected = c.bold ? CorvelLookAndFeel::getBoldTypeface() : CorvelLookAndFeel::getRegularTypeface();
        EXPECT_EQ (font.getTypefacePtr(), expected) << c.height;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning);
        EXPECT_EQ (font.isBold(), c.bold);
    }
}

TEST_F (LookAndFeelTest, OnlyPlainBoldMapsToTheBoldFace)
{
    CorvelLookAndFeel lookAndFeel;
    struct Case { int styleFlags; bool bold; };
    // The regular face is the answer for everything but the exact value juce::Font::bold. Testing
    // the bold bit alone would pass the first two rows but fail bold with italic and bold with
    // underlined, since both have that bit set.
    const Case cases[] = {
        { juce::Font::plain, false },
        { juce::Font::bold, true },
        { juce::Font::bold | juce::Font::italic, false },
        { juce::Font::bold | juce::Font::underlined, false },
        { juce::Font::italic, false },
    };
    for (const auto& c : cases)
    {
        const auto face = lookAndFeel.getTypefaceForFont (juce::Font (15.0f, c.styleFlags));
        EXPECT_EQ (face, c.bold ? CorvelLookAndFeel::getBoldTypeface() : CorvelLookAndFeel::getRegularTypeface())
            << "style flags " << c.styleFlags;
    }
}

namespace
{
using tavo::test::paintToImage;
using tavo::test::pixelIs;

bool isEmbedded (const juce::Font& font)
{
    // Matches by identity, so an installed system font that is also called Open Sans doesn't count
    // as embedded.
    const auto face = font.getTypefacePtr();
    return face == CorvelLookAndFeel::getRegularTypeface() || face == CorvelLookAndFeel::getBoldTypeface();
}
} // namespace

TEST_F (LookAndFeelTest, FontTableByComponentName)
{
    CorvelLookAndFeel lookAndFeel;
    struct BoxCase { const char* name; float height; };
    // The box's component name selects the height. "Type" gives 16 but "type" gives 14, so the
    // match is case sensitive, and an unnamed box gets 14 as well.
    for (const auto& c : { BoxCase { "SpringType", 16 }, BoxCase { "NoiseType", 16 }, BoxCase { "Type", 16 },
                           BoxCase { "MaterialSwitch", 16 }, BoxCase { "type", 14 }, BoxCase { "", 14 } })
    {
        juce::ComboBox box (c.name);
        const auto font = lookAndFeel.getComboBoxFont (box);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.name;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.01f) << c.name;
        EXPECT_TRUE (isEmbedded (font)) << c.name;
    }

    juce::Slider slider;
    juce::TextButton button;
    struct FontCase { const char* what; juce::Font font; float height; float kerning; bool bold; };
    // The fonts are fetched once while the table is built, and the loop then checks the stored
    // copies. The alert title is the one bold row.
    const FontCase fonts[] = {
        { "menu", lookAndFeel.getPopupMenuFont(), 16, 0.01f, false },
        { "text button", lookAndFeel.getTextButtonFont (button, 30), 16, 0.0f, false },
        { "slider popup", lookAndFeel.getSliderPopupFont (slider), 14, 0.01f, false },
        { "alert title", lookAndFeel.getAlertWindowTitleFont(), 18, 0.0f, true },
        { "alert message", lookAndFeel.getAlertWindowMessageFont(), 16, 0.0f, false },
        { "alert window", lookAndFeel.getAlertWindowFont(), 14, 0.0f, false },
    };
    for (const auto& c : fonts)
    {
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.what;
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning) << c.what;
        EXPECT_EQ (c.font.isBold(), c.bold) << c.what;
        EXPECT_TRUE (isEmbedded (c.font)) << c.what;
    }
}

TEST_F (LookAndFeelTest, LabelFontsKeepTheirSizeInTheEmbeddedFace)
{
    CorvelLookAndFeel lookAndFeel;
    const juce::Font boldTwenty (20.0f, juce::Font::bold);

    // No font is set on this label, yet 27 and bold are expected: the component name decides here,
    // not the label's own font.
    juce::Label title ("pluginName");
    const auto titleFont = lookAndFeel.getLabelFont (title);
    EXPECT_FLOAT_EQ (titleFont.getHeight(), 27.0f);
    EXPECT_EQ (titleFont.getTypefacePtr(), CorvelLookAndFeel::getBoldTypeface());

    // This name is the opt-out. The label's font comes back equal in every respect, where an
    // ordinary label has its typeface replaced.
    juce::Label own ("ignoreFont");
    own.setFont (boldTwenty);
    EXPECT_EQ (lookAndFeel.getLabelFont (own), boldTwenty) << "kept exactly";

    struct Case { int style; bool bold; };
    for (const auto& c : { Case { juce::Font::bold, true }, Case { juce::Font::plain, false },
                           Case { juce::Font::bold | juce::Font::italic, false } })
    {
        juce::Label label;
        const juce::Font set (20.0f, c.style);
        // The kerning is set to 0.2 so that the zero expected below shows it was dropped. With a
        // default font, a zero would prove nothing. The height of 20 must survive the same call.
        label.setFont (set.withExtraKerningFactor (0.2f));
        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_EQ (font.getTypefacePtr(), c.bold ? CorvelLookAndFeel::getBoldTypeface() : CorvelLookAndFeel::getRegularTypeface());
        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f);
    }
}

TEST_F (LookAndFeelTest, MenuBackgroundAndItemsDrawAsStated)
{
    CorvelLookAndFeel lookAndFeel;
    const auto background = paintToImage (100, 60, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 100, 60); });
    EXPECT_TRUE (pixelIs (background, 50, 30, juce::Colour (0xffd2d2d2)));

    // The lambda takes highlighted before active, while drawPopupMenuItem takes active before
    // highlighted. Swapping them would still compile, as both are bool.
    const auto item = [&] (bool highlighted, bool active, bool ticked, const juce::Drawable* icon = nullptr)
    {
        return paintToImage (200, 24, [&] (juce::Graphics& g)
        {
            // The row is drawn over the menu's background colour, so translucent parts blend into
            // an opaque colour that can be compared.
            g.fillAll (juce::Colour (0xffd2d2d2));
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, highlighted, ticked, false, "", {}, icon, nullptr);
        });
    };
    // The item text is empty, so the middle of the row shows nothing but background or highlight.
    EXPECT_TRUE (pixelIs (item (false, true, false), 100, 12, juce::Colour (0xffd2d2d2)));
    EXPECT_TRUE (pixelIs (item (true, true, false), 100, 12, juce::Colour (0xffc6c6c6))) << "darkened highlight";
    EXPECT_TRUE (pixelIs (item (true, false, false), 100, 12, juce::Colour (0xffc6c6c6))) << "inactive keeps the highlight";

    // The tick is a 6 x 6 dot at (22 / 2 + 4, 22 / 2 - 2) in the text colour; inactive items at 30 %.
    EXPECT_TRUE (pixelIs (item (false, true, true), 18, 12, juce::Colour (0xff202020), 12));
    // The dot covers x 15 to 21 and y 9 to 15, so (18, 12) is its centre. Going 70 % of the way
    // from text to background leaves 30 % text: each channel is 0x20 + 0.7 * (0xd2 - 0x20), or 32
    // + 124.6, about 157.
    EXPECT_TRUE (pixelIs (item (false, false, true), 18, 12, juce::Colour (0xff202020).interpolatedWith (juce::Colour (0xffd2d2d2), 0.7f), 12));

    // With an icon the dot is not drawn.
    juce::DrawableRectangle icon;
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 10, 10)));
    icon.setFill (juce::Colours::red);
    const auto withIcon = item (false, true, true, &icon);
    EXPECT_FALSE (pixelIs (withIcon, 18, 12, juce::Colour (0xff202020), 40));
    // The icon is 10 x 10, so 100 pixels at its own size. Asking for more than 20 leaves room for
    // scaling and blended edges.
    EXPECT_GT (tavo::test::countPixels (withIcon, { 0, 0, 30, 24 }, juce::Colours::red), 20);

    // Nothing is filled first, so the line keeps its own alpha: 0x4c is 76, about 30 % of 255. In
    // a row 9 pixels high it lies on the middle row 4. Row 3 must stay clear, and so must x = 2,
    // because the line stops short of the sides.
    const auto separator = paintToImage (100, 9, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 100, 9 }, true, true, false, false, false, "", {}, nullptr, nullptr);
    });
    EXPECT_TRUE (pixelIs (separator, 50, 4, juce::Colour (0x4c202020)));
    EXPECT_TRUE (pixelIs (separator, 50, 3, juce::Colours::transparentBlack));
    EXPECT_TRUE (pixelIs (separator, 2, 4, juce::Colours::transparentBlack));
}

TEST_F (LookAndFeelTest, MenusOpenInsideTheTargetsParent)
{
    CorvelLookAndFeel lookAndFeel;
    juce::Component a, b, c, d, e, ownParent;
    // A chain e > d > c > b > a: a has four ancestors.
    e.addChildComponent (d);
    // A parent doesn't own a child added this way, so these stack objects can be linked freely.
    // Only the parent links matter here, and nothing needs to be visible.
    d.addChildComponent (c);
    c.addChildComponent (b);
    b.addChildComponent (a);
    juce::Component loose;

    struct Case { const char* what; juce::Component* target; const char* name; juce::Component* expected; };
    // The ancestors of a are b, c, d, e. A plain target yields its direct parent, even though the
    // options also name ownParent. For a material switch, a yields its fourth ancestor e. Starting
    // from b there are just three, and the result is null rather than ownParent. Starting from c
    // there are two, and the direct parent d is used. ownParent is returned when the target has no
    // parent at all.
    const Case cases[] = {
        { "plain target", &a, "", &b },
        { "material switch, four ancestors", &a, "MaterialSwitch", &e },
        { "material switch, three ancestors", &b, "MaterialSwitch", nullptr },
        { "material switch, two ancestors", &c, "MaterialSwitch", &d },
        { "target without parent", &loose, "", &ownParent },
    };
    for (const auto& t : cases)
    {
        t.target->setName (t.name);
        const auto options = juce::PopupMenu::Options().withTargetComponent (t.target).withParentComponent (&ownParent);
        EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options), t.expected) << t.what;
        // Rows share the components of the chain, so the name is cleared to keep one row's rule
        // from reaching the next.
        t.target->setName ({});
    }
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options()), nullptr)
        << "no target, no parent: a desktop window";
}

TEST_F (LookAndFeelTest, TooltipsOpenBesideTheMouseAndStayInTheArea)
{
    CorvelLookAndFeel lookAndFeel;
    const juce::Rectangle<int> area (0, 0, 1000, 800);
    // In an area this large nothing limits the tooltip, so this is its natural width.
    const auto size = lookAndFeel.getTooltipBounds ("Cutoff", {}, { 0, 0, 100000, 100000 }).getWidth();
    ASSERT_GT (size, 18);

    struct Case { juce::Point<int> mouse; bool left, above; };
    // One mouse position near each corner of the area. The tooltip opens towards the middle, with
    // unequal gaps: from (100, 100) it starts at (124, 106), while from (900, 700) its right edge
    // is at 888 and its bottom at 694.
    for (const auto& c : { Case { { 100, 100 }, false, false }, Case { { 900, 100 }, true, false },
                           Case { { 100, 700 }, false, true }, Case { { 900, 700 }, true, true } })
    {
        const auto r = lookAndFeel.getTooltipBounds ("Cutoff", c.mouse, area);
        EXPECT_EQ (r.getX(), c.left ? c.mouse.x - r.getWidth() - 12 : c.mouse.x + 24) << c.mouse.toString();
        EXPECT_EQ (r.getY(), c.above ? c.mouse.y - r.getHeight() - 6 : c.mouse.y + 6) << c.mouse.toString();
    }
    const auto corner = lookAndFeel.getTooltipBounds ("A much longer tooltip text here", { 995, 2 }, area);
    EXPECT_TRUE (area.contains (corner)) << corner.toString();
    // The mouse is one pixel above the area's lower edge. Opening below would start at y = 805,
    // beyond 800, so the tooltip must go above and end before 799.
    const auto nearTop = lookAndFeel.getTooltipBounds ("Tip", { 10, 799 }, area);
    EXPECT_TRUE (area.contains (nearTop));
    EXPECT_LT (nearTop.getBottom(), 799) << "opens above near the bottom";

    const auto tip = paintToImage (120, 30, [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, "Tip", 120, 30); });
    EXPECT_TRUE (pixelIs (tip, 5, 15, juce::Colour (0xffd2d2d2)));
    EXPECT_GT (tavo::test::countPixels (tip, { 40, 5, 40, 20 }, juce::Colour (0xff202020), 40), 5) << "dark text";
}

TEST_F (LookAndFeelTest, ComboBoxTextColourSetLaterChangesOnlyThatColour)
{
    CorvelLookAndFeel lookAndFeel;
    // The arrow and label colours checked below were never set in this test: they are what a new
    // look and feel starts with, and they must not follow the combo box text.
    lookAndFeel.setColour (juce::ComboBox::textColourId, juce::Colour (0xffffac5c));
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::textColourId), juce::Colour (0xffffac5c));
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xffd2d2d2));
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), juce::Colour (0xff202020));
}

TEST_F (LookAndFeelTest, ButtonsTickBoxesAndTheCornerGripDrawAsStated)
{
    CorvelLookAndFeel lookAndFeel;
    juce::TextButton button ("OK");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (60, 24);
    // The lambda reads the button when it is called, so the edges connected further down affect
    // later renderings and not the earlier ones.
    const auto body = [&] (bool highlighted)
    {
        return paintToImage (60, 24, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawButtonBackground (g, button, juce::Colour (0xffd2d2d2), highlighted, false);
        });
    };
    // 255 * 0.9 is 229.5, stored as 0xe5. In the highlighted case each channel is 210 / 1.15,
    // about 182.6, stored as 0xb6, with the same alpha.
    EXPECT_TRUE (pixelIs (body (false), 30, 12, juce::Colour (0xe5d2d2d2))) << "alpha times 0.9";
    EXPECT_TRUE (pixelIs (body (true), 30, 12, juce::Colour (0xe5b6b6b6))) << "highlight: channels / 1.15";
    EXPECT_TRUE (pixelIs (body (false), 30, 0, juce::Colours::black, 40)) << "black outline";
    EXPECT_EQ (body (false).getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnTop);
    EXPECT_GT (body (false).getPixelAt (0, 0).getAlpha(), 100) << "a connected corner is square";
    // The button refers to the look and feel without owning it, so the link is dropped before
    // either object is destroyed.
    button.setLookAndFeel (nullptr);

    juce::Component owner;
    const auto tick = [&] (bool ticked)
    {
        return paintToImage (30, 30, [&] (juce::Graphics& g) { lookAndFeel.drawTickBox (g, owner, 4, 4, 20, 20, ticked, true, false, false); });
    };
    // A 14-pixel ring at (2, 7.5) with, when ticked, an 8-pixel dot at its centre (9, 14.5).
    EXPECT_TRUE (pixelIs (tick (true), 9, 14, juce::Colour (0xff202020), 20));
    // The same pixel as in the ticked case must now be empty, which shows that the ring isn't
    // filled.
    EXPECT_TRUE (pixelIs (tick (false), 9, 14, juce::Colours::transparentBlack));
    // The ring starts at a half pixel vertically, so its edges blend. Counting dark pixels over
    // the whole image avoids depending on one exact edge pixel.
    EXPECT_GT (tavo::test::countPixels (tick (false), { 0, 0, 30, 30 }, juce::Colour (0xff202020), 120), 10) << "the ring";

    const auto grip = [&] (bool over)
    {
        return paintToImage (20, 20, [&] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 20, 20, over, false); });
    };
    // The same point is sampled in both states: opaque under the mouse, and at alpha 0x4c, about
    // 30 %, otherwise.
    EXPECT_TRUE (pixelIs (grip (true), 14, 14, juce::Colour (0xffd3d3d3)));
    EXPECT_TRUE (pixelIs (grip (false), 14, 14, juce::Colour (0x4cd3d3d3), 4));
    EXPECT_TRUE (pixelIs (grip (true), 4, 4, juce::Colours::transparentBlack)) << "open towards the upper left";

    // The row is neither highlighted nor ticked, so text is the one thing it could draw. At 10
    // pixels wide it must draw none, leaving the image wholly transparent.
    const auto narrow = paintToImage (10, 24, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 10, 24 }, false, true, false, false, false, "Wide text", {}, nullptr, nullptr);
    });
    EXPECT_TRUE (tavo::test::isTransparent (narrow, narrow.getBounds())) << "no room for text";
}

TEST_F (LookAndFeelTest, SelectorTextKeepsTheDotOfAnIApartFromItsStem)
{
    CorvelLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("sine", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 76, 22);
    // The gap is about a pixel high at scale 1, where rounding can close it, so both scales are
    // checked separately.
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = tavo::test::snapshot (box, scale);
        // Alpha stands for ink. This relies on the box drawing nothing strong above the text,
        // since the scan below takes the first strong row from the top as the dot.
        const auto ink = [&] (int x, int y) { return static_cast<int> (image.getPixelAt (x, y).getAlpha()); };
        // Only the "i" has ink above the x-height: its topmost ink is the dot.
        int dotTop = -1;
        for (int y = 0; y < image.getHeight() && dotTop < 0; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (ink (x, y) > 100)
                    dotTop = y;
        // Stops here if no ink was found. Otherwise the scans below would start from row -1.
        ASSERT_GE (dotTop, 0);
        // Holds the columns of the dot, taken from its top two rows in case the first is only
        // partly covered. Looking down these columns alone keeps the ink of the neighbouring
        // letters out of the measurement.
        std::vector<int> columns;
        for (int x = 0; x < image.getWidth(); ++x)
            if (ink (x, dotTop) > 100 || ink (x, dotTop + 1) > 100)
                columns.push_back (x);
        // Down the i's columns: the dot, a row with next to no ink, then the stem.
        const auto rowInk = [&] (int y)
        {
            int most = 0;
            // Takes the strongest pixel of the row, so a single dark column is enough to count the
            // row as ink.
            for (const int x : columns)
                most = juce::jmax (most, ink (x, y));
            return most;
        };
        // Two walks downwards: through the dot to the first faint row, then through the faint rows
        // to the next ink. For example, with row strengths 200, 20, 220 from dotTop = 6, gap
        // becomes 7 and y becomes 8, so the gap is one row high.
        int y = dotTop;
        while (y < image.getHeight() && rowInk (y) > 60)
            ++y;
        const int gap = y;
        while (y < image.getHeight() && rowInk (y) <= 60)
            ++y;
        EXPECT_LT (gap, image.getHeight()) << "scale " << scale;
        EXPECT_GT (y - gap, 0) << "scale " << scale;
        // If no stem follows, y equals the image height. JUCE returns a transparent pixel outside
        // an image, so the strength is 0 and this check fails without a bad read.
        EXPECT_GT (rowInk (y), 150) << "the stem below the gap, scale " << scale;
        // Guards against finding the wrong gap. If dot and stem had merged, the first walk would
        // run down to the foot of the letter, and the faint rows after it would look like a gap.
        // The limit is 6 rows at scale 1 and 12 at scale 2.
        EXPECT_LT (y - dotTop, static_cast<int> (6 * scale)) << "the gap lies between the dot and the stem, scale " << scale;
    }
    box.setLookAndFeel (nullptr);
}
