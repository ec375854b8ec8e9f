/*
 * Checks how the colour schemes are loaded from, saved to and reset in an XML file whose path
 * comes from the settings. Two tables carry the expectations: the factory schemes, which a missing
 * file or a reset gives, and the base scheme, which fills whatever a file leaves out. Every test
 * uses the same fixture, which removes the settings folder before and after, so no file carries
 * over from one test to the next.
 */
#include "processor/SectionColourSchemes.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace corvel;

namespace
{
using Colours = std::vector<juce::uint32>;

const std::vector<Colours> factory {
    { 0xff823d3d, 0xffbe6a48, 0xff823d3d, 0xffbe6a48, 0xff3c6c71, 0xffbe6a48, 0xff823d3d, 0xffbe6a48, 0xff3c6c71, 0xffcecbbb, 0xffcecbbb },
    { 0xffc44a23, 0xffc44a23, 0xffc44a23, 0xffc44a23, 0xffc44a23, 0xff328f5e, 0xffc44a23, 0xff328f5e, 0xff426f9a, 0xff8caac6, 0xff8caac6 },
    { 0xffc82e25, 0xffff9500, 0xffffcc00, 0xffafff00, 0xff34c759, 0xff32d2e6, 0xff007aff, 0xff5856d6, 0xffaf52de, 0xffde52bd, 0xffde5259 },
    { 0xff32448f, 0xff922728, 0xff922728, 0xffca502a, 0xff586920, 0xff8f3233, 0xff8f3233, 0xff586920, 0xffcecbbb, 0xff5d90b0, 0xff5d90b0 },
    { 0xff2f4e6b, 0xff9c2121, 0xff731919, 0xffb85220, 0xff9c2121, 0xffb85220, 0xff9c2121, 0xffb85220, 0xff3665ae, 0xffcecbbb, 0xffcecbbb },
};
// Close to the first factory scheme but not equal to it: the colours at indices 5 to 8 differ, so
// a test can tell which of the two was used.
const Colours base { 0xff823d3d, 0xffbe6a48, 0xff823d3d, 0xffbe6a48, 0xff3c6c71, 0xff823d3d,
                     0xffbe6a48, 0xff3c6c71, 0xffcecbbb, 0xffcecbbb, 0xffcecbbb };

juce::String hex (juce::uint32 argb) { return "0x" + juce::String::toHexString ((juce::int64) argb).paddedLeft ('0', 8); }

// The members are built before the constructor body runs, so the folder is removed after settings
// and schemes exist, along with anything their construction may have put there. settings must stay
// declared before schemes, which is constructed from it.
struct ColourFixture : ::testing::Test
{
    ColourFixture() { (void) folder().deleteRecursively(); }
    ~ColourFixture() override { (void) folder().deleteRecursively(); }

    static juce::File folder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents/Velmora");
    }
    juce::File file() const { return juce::File (settings.getColourSchemeFile()); }

    // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper but not
    // the test that called it.
    void writeFile (const juce::String& text) const { ASSERT_TRUE (file().replaceWithText (text)); }

    CorvelSettings settings;
    SectionColourSchemes schemes { settings };
};
} // namespace

TEST_F (ColourFixture, AMissingFileIsCreatedWithTheFactorySchemes)
{
    EXPECT_TRUE (schemes.loadColourSchemes (true)) << "written, then read back";

    EXPECT_EQ (schemes.colourSchemes, factory);
    EXPECT_EQ (schemes.colourSchemeIndex, 0);

    // The file is compared byte for byte: CRLF line ends, a blank line after the header, two
    // spaces per level and eight hex digits per colour. A change in any of these fails here, even
    // if the file still loads.
    juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TAVO_sectionColors current=\"0\">\r\n";
    for (size_t s = 0; s < factory.size(); ++s)
    {
        expected << "  <Scheme slot=\"" << (int) s << "\">\r\n";
        for (size_t i = 0; i < factory[s].size(); ++i)
            expected << "    <Color i=\"" << (int) i << "\" value=\"" << hex (factory[s][i]) << "\"/>\r\n";
        expected << "  </Scheme>\r\n";
    }
    expected << "</TAVO_sectionColors>\r\n";

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), expected);
}

TEST_F (ColourFixture, LoadTakesEveryValidEntryAndTheBaseSchemeElsewhere)
{
    using Overrides = std::map<std::pair<int, int>, juce::uint32>;
    const auto doc = [] (const juce::String& body) { return "<TAVO_sectionColors>" + body + "</TAVO_sectionColors>"; };

    // colours lists just the entries that differ from the base scheme. A missing current gives
    // index 0, so the first case goes from 3 to 0, and values outside 0..4 are limited. In
    // "0xff-12 34-zz56" the x, dashes, space and z are skipped, which leaves 0ff123456 and so
    // 0xff123456. Text that cannot be parsed returns false and keeps the index, yet the colours
    // still become the base scheme. The deeply nested file has current 1, but the index must stay
    // 2.
    const struct { const char* what; juce::String text; bool readCurrent; int indexBefore; bool parsed; int indexAfter; Overrides colours; } cases[] = {
        { "one colour of slot 2", doc ("<Scheme slot=\"2\"><Color i=\"0\" value=\"0xff34c759\"/></Scheme>"), true, 3, true, 0,
          { { { 2, 0 }, 0xff34c759 } } },
        { "a value without 0x", doc ("<Scheme slot=\"1\"><Color i=\"4\" value=\"ff112233\"/></Scheme>"), true, 0, true, 0,
          { { { 1, 4 }, 0xff112233 } } },
        { "an empty value keeps the base colour", doc ("<Scheme slot=\"1\"><Color i=\"4\" value=\"\"/></Scheme>"), true, 0, true, 0, {} },
        { "non-hex characters are skipped", doc ("<Scheme slot=\"0\"><Color i=\"10\" value=\"0xff-12 34-zz56\"/></Scheme>"), true, 0, true, 0,
          { { { 0, 10 }, 0xff123456 } } },
        { "a later entry for the same colour wins",
          doc ("<Scheme slot=\"4\"><Color i=\"3\" value=\"0x11111111\"/></Scheme><Scheme slot=\"4\"><Color i=\"3\" value=\"0x22222222\"/></Scheme>"),
          true, 0, true, 0, { { { 4, 3 }, 0x22222222 } } },
        { "colour index 11 is skipped", doc ("<Scheme slot=\"0\"><Color i=\"11\" value=\"0x12345678\"/></Scheme>"), true, 0, true, 0, {} },
        { "colour index -1 is skipped", doc ("<Scheme slot=\"0\"><Color i=\"-1\" value=\"0x12345678\"/></Scheme>"), true, 0, true, 0, {} },
        { "slot 5 is skipped", doc ("<Scheme slot=\"5\"><Color i=\"0\" value=\"0x12345678\"/></Scheme>"), true, 0, true, 0, {} },
        { "slot -1 is skipped", doc ("<Scheme slot=\"-1\"><Color i=\"0\" value=\"0x12345678\"/></Scheme>"), true, 0, true, 0, {} },
        { "other elements are skipped", doc ("<Other slot=\"0\"><Color i=\"0\" value=\"0x1\"/></Other><Scheme slot=\"0\"><Colour i=\"0\" value=\"0x1\"/></Scheme>"),
          true, 0, true, 0, {} },
        { "current 7 loads as 4", "<TAVO_sectionColors current=\"7\"/>", true, 0, true, 4, {} },
        { "current -1 loads as 0", "<TAVO_sectionColors current=\"-1\"/>", true, 2, true, 0, {} },
        { "current 3 ignored when not asked for", "<TAVO_sectionColors current=\"3\"/>", false, 1, true, 1, {} },
        { "any root tag is read", "<SomethingElse current=\"2\"><Scheme slot=\"3\"><Color i=\"1\" value=\"0xabcdef01\"/></Scheme></SomethingElse>",
          true, 0, true, 2, { { { 3, 1 }, 0xabcdef01 } } },
        { "a file that isn't XML leaves the base scheme and the index", "not xml <<<", true, 2, false, 2, {} },
        { "an empty file", "", true, 2, false, 2, {} },
        { "a file nested far too deep", "<TAVO_sectionColors current=\"1\">" + juce::String::repeatedString ("<Scheme>", 100000),
          true, 2, false, 2, {} },
    };

    for (const auto& c : cases)
    {
        // The fixture has deleted the folder, so it is made here; from the second case on it
        // exists and the call still succeeds.
        ASSERT_TRUE (file().getParentDirectory().createDirectory());
        writeFile (c.text);
        schemes.colourSchemeIndex = c.indexBefore;

        EXPECT_EQ (schemes.loadColourSchemes (c.readCurrent), c.parsed) << c.what;
        EXPECT_EQ (schemes.colourSchemeIndex, c.indexAfter) << c.what;

        // The same schemes object serves all cases, so a colour left over from an earlier case
        // would show up against this fresh base.
        std::vector<Colours> expected (5, base);
        for (const auto& [where, argb] : c.colours)
            expected[(size_t) where.first][(size_t) where.second] = argb;
        EXPECT_EQ (schemes.colourSchemes, expected) << c.what;
    }
}

TEST_F (ColourFixture, SaveBringsTheDataIntoShapeFirst)
{
    // The filler colour occurs neither in the base scheme nor as padding, so surviving data can be
    // told from replaced data.
    const auto withSizes = [] (std::initializer_list<size_t> sizes)
    {
        std::vector<Colours> result;
        for (auto size : sizes)
            result.emplace_back (size, 0xff010203);
        return result;
    };
    auto padded = withSizes ({ 11, 11, 11, 11, 11 });
    std::fill (padded[1].begin() + 3, padded[1].end(), 0x00000000);

    // A wrong number of colours is mended within its scheme: three colours keep their place and
    // indices 3 to 10 become transparent. A wrong number of schemes throws away the colours and
    // puts five base schemes in their place. The index is limited to 0..4 independently, so it
    // stays 2 when the schemes are replaced.
    const struct { const char* what; std::vector<Colours> data; int index; std::vector<Colours> savedData; int savedIndex; } cases[] = {
        { "twelve colours are cut to eleven", withSizes ({ 11, 12, 11, 11, 11 }), 1, withSizes ({ 11, 11, 11, 11, 11 }), 1 },
        { "three colours get eight transparent ones", withSizes ({ 11, 3, 11, 11, 11 }), 0, padded, 0 },
        { "four schemes become five base schemes", withSizes ({ 11, 11, 11, 11 }), 2, std::vector<Colours> (5, base), 2 },
        { "six schemes become five base schemes", withSizes ({ 11, 11, 11, 11, 11, 11 }), 2, std::vector<Colours> (5, base), 2 },
        { "no schemes become five base schemes", {}, 0, std::vector<Colours> (5, base), 0 },
        { "index 9 is limited to 4", withSizes ({ 11, 11, 11, 11, 11 }), 9, withSizes ({ 11, 11, 11, 11, 11 }), 4 },
        { "index -3 is limited to 0", withSizes ({ 11, 11, 11, 11, 11 }), -3, withSizes ({ 11, 11, 11, 11, 11 }), 0 },
    };

    for (const auto& c : cases)
    {
        schemes.colourSchemes = c.data;
        schemes.colourSchemeIndex = c.index;
        ASSERT_TRUE (schemes.saveColourSchemes()) << c.what;

        // The save corrects the object's own data too, not just what goes into the file.
        EXPECT_EQ (schemes.colourSchemes, c.savedData) << c.what << " (in memory)";
        EXPECT_EQ (schemes.colourSchemeIndex, c.savedIndex) << c.what << " (in memory)";

        // A second object does the reading, so the comparison cannot be met by data still held in
        // schemes.
        SectionColourSchemes reader (settings);
        EXPECT_TRUE (reader.loadColourSchemes (true)) << c.what;
        EXPECT_EQ (reader.colourSchemes, c.savedData) << c.what << " (in the file)";
        EXPECT_EQ (reader.colourSchemeIndex, c.savedIndex) << c.what << " (in the file)";
    }
}

TEST_F (ColourFixture, ResetGivesTheFactorySchemesAndKeepsTheIndex)
{
    // Black throughout and index 3 are neither factory values nor the default index, so the test
    // sees that the colours are replaced while the index stays.
    schemes.colourSchemes = std::vector<Colours> (5, Colours (11, 0xff000000));
    schemes.colourSchemeIndex = 3;
    schemes.resetColourSchemes (false);
    EXPECT_EQ (schemes.colourSchemes, factory);
    EXPECT_EQ (schemes.colourSchemeIndex, 3);
    EXPECT_FALSE (file().exists()) << "nothing saved unless asked";

    schemes.resetColourSchemes (true);
    ASSERT_TRUE (file().existsAsFile());
    const auto xml = juce::XmlDocument::parse (file());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("current"), 3);
}

TEST_F (ColourFixture, AFolderWhereTheFileBelongsFailsTheSaveAndTheLoad)
{
    // Something exists at the path, but it is not a file. Loading must then fail with the base
    // scheme and not fall into the missing-file case, which would give the factory schemes.
    ASSERT_TRUE (file().createDirectory());
    EXPECT_FALSE (schemes.saveColourSchemes());
    EXPECT_FALSE (schemes.loadColourSchemes (true));
    EXPECT_EQ (schemes.colourSchemes, std::vector<Colours> (5, base));
}
