#include "widgets/CorvelLookAndFeel.h"

#include "GuiTestSupport.h"

using namespace corvel;
using tavo::test::GuiTest;

using LookAndFeelTest = GuiTest;

TEST_F (LookAndFeelTest, EmbeddedFacesAreOpenSansAndShared)
{
    const auto regular = CorvelLookAndFeel::getRegularTypeface();
    const auto bold = CorvelLookAndFeel::getBoldTypeface();
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), "Open Sans");
    EXPECT_EQ (bold->getName(), "Open Sans");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getStyle(), "Bold");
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
