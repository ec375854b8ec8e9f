/*
 * Exercises the helpers that a preset import is put together from: cleaning names, splitting
 * foreign paths, holding values by key, and reading and writing files. The tests share no state;
 * those that touch the disk work in a TempFolder of their own. Written files are checked by their
 * raw bytes and by the folder's listing, since an XML reader would hide changed line ends and
 * stray files.
 */
#include "presetimport/ConvertedPresetOutput.h"
#include "presetimport/ValueMap.h"

#include "ImportTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

using namespace corvel;
using importtest::TempFolder;

TEST (PresetNameRule, KeepsAsciiLettersDigitsSpaceAndUnderscoreInOrder)
{
    struct Case { const char* name; const char* expected; };
    // The literal after "\xc3\x9c" is split because the "be" that follows would be read as more
    // hex digits. That letter is dropped whole, while spaces at either end stay.
    const Case cases[] = {
        { "Brass (Soft) #2", "Brass Soft 2" },
        { "#+!", "" },
        { "  Pad  ", "  Pad  " },
        { "Lead_1.old", "Lead_1old" },
        { "a/b\\c~d", "abcd" },
        { "\xc3\x9c" "ber Bass", "ber Bass" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (applyPresetNameRule (juce::String::fromUTF8 (c.name)), c.expected) << c.name;
}

TEST (ForeignPaths, BaseNameAndExtensionComeFromTheLastSlash)
{
    struct Case { const char* path; const char* base; const char* extension; };
    // The dot in "/a/b.c/archive" belongs to a folder, so there is no extension. A backslash is an
    // ordinary character, and a name whose sole dot comes first is all extension.
    const Case cases[] = {
        { "/a/b/Strings.pjunoxl", "Strings", ".pjunoxl" },
        { "/a/b/bank.old.softubepreset", "bank.old", ".softubepreset" },
        { "/a/b.c/archive", "archive", "" },
        { "/a/b/.softubepreset", "", ".softubepreset" },
        { "/a/b/dir\\name.x", "dir\\name", ".x" },
        { "plain", "plain", "" },
        { "/a/Caf\xc3\xa9.d/\xc3\x9c\xe2\x82\xac Lead.txt", "\xc3\x9c\xe2\x82\xac Lead", ".txt" },
    };
    for (const auto& c : cases)
    {
        const auto path = juce::String::fromUTF8 (c.path);
        EXPECT_EQ (baseNameOf (path), juce::String::fromUTF8 (c.base)) << c.path;
        EXPECT_EQ (extensionOf (path), juce::String::fromUTF8 (c.extension)) << c.path;
    }
}

TEST (ValueMap, KeysIgnoreCaseKeepTheirFirstFormAndPlace)
{
    ValueMap values;
    values.set ("JunoDCO_SawOn", "0.5");
    values.set ("HPF_Cutoff", "0.2");
    // Matches the first key without regard to case: the value becomes "1", but spelling and place
    // stay, which leaves three entries, not four.
    values.set ("JUNODCO_SAWON", "1");
    values.set ("Empty", "");

    ASSERT_EQ (values.size(), 3u);
    EXPECT_EQ (values.getEntries()[0].key, "JunoDCO_SawOn");
    EXPECT_EQ (values.getEntries()[0].value, "1");
    EXPECT_EQ (values.getEntries()[1].key, "HPF_Cutoff");
    ASSERT_NE (values.find ("junodco_sawon"), nullptr);
    EXPECT_EQ (values.find ("Missing"), nullptr);

    struct Case { const char* key; double fallback; double expected; };
    const Case cases[] = {
        { "jUnOdCo_SaWoN", 9.0, 1.0 },
        { "Missing", 0.25, 0.25 },
        { "Empty", 0.75, 0.75 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (getNumericValue (values, c.key, c.fallback), c.expected) << c.key;

    ValueMap texts;
    // Text that is present but not a number reads as 0, not as the fallback of 7. An empty value,
    // as tested above, does give the fallback.
    for (auto [text, expected] : { std::pair { " 0.5", 0.5 }, { "abc", 0.0 }, { "1e-05", 1e-5 }, { "-12", -12.0 } })
    {
        texts.set ("k", text);
        EXPECT_DOUBLE_EQ (getNumericValue (texts, "k", 7.0), expected) << text;
    }
}

TEST (ClampUnit, KeepsTheUnitRangeAndReadsNanAsZero)
{
    // NaN compares false with both bounds, so a clamp made of comparisons alone could return it;
    // here it must come out as 0.
    const std::pair<double, double> cases[] = {
        { -0.2, 0.0 }, { 1.7, 1.0 }, { 0.25, 0.25 }, { std::numeric_limits<double>::infinity(), 1.0 },
        { -std::numeric_limits<double>::infinity(), 0.0 }, { std::numeric_limits<double>::quiet_NaN(), 0.0 },
    };
    for (auto [in, expected] : cases)
        EXPECT_EQ (clampUnit (in), expected) << in;
}

// A failure and an empty file both read as "", so a caller can't tell them apart. A byte order
// mark and the line ends are kept.
TEST (ReadFileAsString, GivesTheBytesOrNothing)
{
    TempFolder temp;
    const auto text = temp.write ("bom.txt", juce::String::fromUTF8 ("\xef\xbb\xbfline\r\nnext\n"));
    EXPECT_EQ (readFileAsString (text), juce::String::fromUTF8 ("\xef\xbb\xbfline\r\nnext\n"));

    EXPECT_EQ (readFileAsString (temp.write ("empty.txt", "")), "");

    // Bytes that aren't UTF-8 read as Latin-1.
    const auto latin1 = temp.root.getChildFile ("latin1.txt");
    // The byte 0xE9 followed by a space is not valid UTF-8, so the text is read as Latin-1 and
    // that byte becomes two in UTF-8. The 10 leaves out the literal's closing zero.
    ASSERT_TRUE (latin1.replaceWithData ("Caf\xe9 Lead\n", 10));
    EXPECT_EQ (readFileAsString (latin1), juce::String::fromUTF8 ("Caf\xc3\xa9 Lead\n"));
    EXPECT_EQ (readFileAsString (temp.root.getChildFile ("missing.txt")), "");
    EXPECT_EQ (readFileAsString (temp.root), "");

    // Above the bound: refused from its size alone (a sparse file costs nothing).
    const auto big = temp.root.getChildFile ("big.bin");
    {
        // The inner scope closes the stream before truncate() lengthens the one-byte file to one
        // byte over the bound.
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
        out.write ("x", 1);
    }
    ASSERT_EQ (truncate (big.getFullPathName().toRawUTF8(), maximumForeignFileBytes + 1), 0);
    EXPECT_EQ (readFileAsString (big), "");

    // A pipe nobody writes to would block the open for ever.
    const auto pipe = temp.root.getChildFile ("pipe");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (readFileAsString (pipe), "");
}

TEST (WriteImportedPreset, WritesTheDeclaredTextInsideTheDestinationOnly)
{
    TempFolder temp;
    const auto destination = temp.folder ("dest");
    auto settings = makeConvertedSettings();
    settings->setAttribute ("DCOSaw", 1.0);
    settings->setAttribute ("LFOWave", "SINE");
    settings->setAttribute ("VCFFrequency", 0.5);

    struct Case { const char* name; const char* fileName; };
    // The name loses its slashes and then everything from its last dot: "../up" becomes "..up",
    // then ".", and with the extension "..vlp". A name with nothing left, such as ".hidden", falls
    // back to "Converted".
    const Case cases[] = {
        { "Brass Soft 2", "Brass Soft 2.vlp" },
        { "  Pad  ", "  Pad  .vlp" },
        { "bank.old", "bank.vlp" },
        { "", "Converted.vlp" },
        { ".hidden", "Converted.vlp" },
        { "~root", "~root.vlp" },
        { "../up", "..vlp" },
        { "a/b", "ab.vlp" },
    };
    for (const auto& c : cases)
    {
        const auto path = writeImportedPreset (*settings, c.name, destination);
        EXPECT_EQ (path, destination.getFullPathName() + "/" + c.fileName) << c.name;
    }
    // Eight names give seven files, as two of them share Converted.vlp. The listing starts above
    // "dest", so a file written beside it would show.
    EXPECT_EQ (temp.listFiles(), juce::StringArray ({ "dest/  Pad  .vlp", "dest/..vlp", "dest/Brass Soft 2.vlp", "dest/Converted.vlp",
                                                      "dest/ab.vlp", "dest/bank.vlp", "dest/~root.vlp" }));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (destination.getChildFile ("bank.vlp").loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.endsWith ("\r\n"));
    // With each CR LF pair removed, a remaining LF would be one without its CR.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ (text, settingsXmlToText (*settings));

    const auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "VESK_SETTINGS");
    ASSERT_EQ (parsed->getNumAttributes(), 3);
    EXPECT_EQ (parsed->getAttributeName (0), "DCOSaw");
    EXPECT_EQ (parsed->getAttributeValue (0), "1.0");
    EXPECT_EQ (parsed->getAttributeName (2), "VCFFrequency");
}

TEST (WriteImportedPreset, SameNameTwiceReplacesAndFailuresLeaveNothing)
{
    TempFolder temp;
    const auto destination = temp.folder ("dest");
    auto first = makeConvertedSettings();
    first->setAttribute ("DCOSaw", 0.0);
    auto second = makeConvertedSettings();
    second->setAttribute ("DCOSaw", 1.0);

    const auto a = writeImportedPreset (*first, "Same", destination);
    const auto b = writeImportedPreset (*second, "Same", destination);
    EXPECT_EQ (a, b);
    EXPECT_EQ (juce::parseXML (juce::File (b))->getStringAttribute ("DCOSaw"), "1.0");

    temp.folder ("dest/Folder.vlp");
    const auto fileAsDestination = temp.write ("file", "x");
    struct Case { const char* what; juce::File destination; const char* name; };
    const Case cases[] = {
        { "a folder at the target", destination, "Folder" },
        { "a destination that is a file", fileAsDestination, "Name" },
        { "a destination that does not exist", temp.root.getChildFile ("none"), "Name" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (writeImportedPreset (*second, c.name, c.destination), "") << c.what;
    // Folder.vlp is absent because the list holds files alone; a partial file left in these
    // folders by a failed write would appear in it.
    EXPECT_EQ (temp.listFiles(), juce::StringArray ({ "dest/Same.vlp", "file" }));
}

TEST (WriteTextWithCrLf, EndsEveryLineWithCrLfOnce)
{
    TempFolder temp;
    const auto target = temp.root.getChildFile ("dump.txt");
    // The input mixes line ends: a bare LF gains a CR, the existing CR LF isn't doubled, and the
    // lone CR before "d" stays as it is.
    ASSERT_TRUE (writeTextWithCrLf (target, juce::String::fromUTF8 ("\na\nCaf\xc3\xa9\r\n\xe2\x82\xac\rd\n")));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()),
               "\r\na\r\nCaf\xc3\xa9\r\n\xe2\x82\xac\rd\r\n");
}
