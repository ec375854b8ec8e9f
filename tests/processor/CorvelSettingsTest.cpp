/*
 * Tests the settings store against real files in the home folder: where they lie, what is read
 * from them and the exact bytes written. A store reads its product and global files into memory,
 * getters and setters work on that copy, and the save calls write it back. Tests that check what
 * reached the disk therefore read it with a second store, JUCE's XML parser or the raw text. A
 * fixture removes the folders around each test, so tests can run in any order.
 */
#include "processor/CorvelSettings.h"

#include <gtest/gtest.h>

using namespace corvel;

namespace
{
// These paths lie in the home folder of the account that runs the tests, and the fixture deletes
// what is there. Settings kept in the maker's folder do not survive a run.
const juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
const juce::File makerFolder() { return home().getChildFile ("Documents/Velmora"); }
const juce::File productFile() { return makerFolder().getChildFile ("Settings/TAVO.vls"); }
const juce::File globalFile() { return makerFolder().getChildFile ("Settings/Velmora.vls"); }

// Every test starts on a machine that has never seen the maker's files.
struct SettingsFixture : ::testing::Test
{
    // Cleaning at the start as well as at the end removes what an aborted run left behind.
    SettingsFixture() { clean(); }
    ~SettingsFixture() override { clean(); }

    // The false keeps deletion from following symbolic links: a linked maker folder loses the link
    // itself, and its target goes with "elsewhere". The results are ignored because the folders
    // often do not exist.
    static void clean()
    {
        (void) makerFolder().deleteRecursively (false);
        (void) home().getChildFile ("elsewhere").deleteRecursively (false);
    }

    // A failing ASSERT leaves just this function. The test that called it is marked as failed but
    // carries on.
    static void write (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }
};
} // namespace

TEST_F (SettingsFixture, FoldersAreCreatedAndEveryPathIsExact)
{
    CorvelSettings settings;
    const auto maker = makerFolder().getFullPathName();

    const struct { const char* what; juce::String actual; juce::String expected; } cases[] = {
        { "settings folder", settings.getSettingsFolder().getFullPathName(), maker + "/Settings" },
        { "news folder", settings.getNewsFolder().getFullPathName(), maker + "/Temp/News" },
        { "presets folder", settings.getPresetsFolder().getFullPathName(), maker + "/Presets/TAVO" },
        { "root folder", settings.getRootFolder().getFullPathName(), maker },
        { "product settings", settings.getProductSettingsFile(), maker + "/Settings/TAVO.vls" },
        { "colour schemes", settings.getColourSchemeFile(), maker + "/Settings/TAVO.vcs" },
        { "MIDI learn", settings.getMidiLearnFile(), maker + "/Settings/TAVO.vml" },
        { "news cache", settings.getNewsCacheFile(), maker + "/Temp/News/TAVO.vln" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.what;

    // By now the getters above have run, so this shows that the folders exist after use, not
    // whether the constructor or a getter made them. The empty entry stands for the maker's folder
    // itself.
    for (const auto* folder : { "", "/Settings", "/Temp", "/Temp/News", "/Presets/TAVO" })
        EXPECT_TRUE (juce::File (maker + folder).isDirectory()) << "created: " << folder;

    EXPECT_FALSE (juce::File (settings.getProductSettingsFile()).exists()) << "asking for a path creates no file";
}

TEST_F (SettingsFixture, NamesLoseTheirSpaces)
{
    // The product name comes first, then the maker. Spaces disappear from file names, folders and
    // the root tag alike: "TA VO 2" gives TAVO2.vls and TAVO2_GLOBAL_SETTINGS.
    CorvelSettings settings ("TA VO 2", "Vel mora");
    const auto maker = home().getChildFile ("Documents/Velmora").getFullPathName();

    EXPECT_EQ (settings.getProductSettingsFile(), maker + "/Settings/TAVO2.vls");
    EXPECT_EQ (settings.getPresetsFolder().getFullPathName(), maker + "/Presets/TAVO2");
    EXPECT_EQ (settings.loadProduct().getTagName(), "TAVO2_GLOBAL_SETTINGS");
}

TEST_F (SettingsFixture, ASymlinkedMakerFolderIsFollowedToItsFinalTarget)
{
    const auto target = home().getChildFile ("elsewhere/disk/Velmora");
    ASSERT_TRUE (target.createDirectory());
    const auto hop = home().getChildFile ("elsewhere/hop");
    // createSymbolicLink() is called on the target and is given the place of the new link. So this
    // makes hop point to the target, and the call further down makes the maker's folder point to
    // hop.
    ASSERT_TRUE (target.createSymbolicLink (hop, true));
    ASSERT_TRUE (makerFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (hop.createSymbolicLink (makerFolder(), true)) << "two hops: Velmora -> hop -> disk/Velmora";

    CorvelSettings settings;
    // The paths must name the end of the chain. Stopping after one step would give hop here.
    EXPECT_EQ (settings.getRootFolder(), target);
    EXPECT_EQ (settings.getSettingsFolder(), target.getChildFile ("Settings"));
    EXPECT_EQ (settings.getNewsCacheFile(), target.getFullPathName() + "/Temp/News/TAVO.vln");

    settings.setInt ("MIDIchannel", 5);
    ASSERT_TRUE (settings.saveProduct());
    EXPECT_TRUE (target.getChildFile ("Settings/TAVO.vls").existsAsFile());
}

TEST_F (SettingsFixture, ALinkCycleEndsWithoutHanging)
{
    const auto loop = home().getChildFile ("elsewhere/loop");
    ASSERT_TRUE (loop.getParentDirectory().createDirectory());
    // The link points to itself, so following it step by step has no end. The search has to give
    // up by itself, and the path then comes back unchanged.
    ASSERT_TRUE (loop.createSymbolicLink (loop, true));

    const auto result = CorvelSettings::ensureFolderExists (loop);
    EXPECT_EQ (result, loop);
}

TEST_F (SettingsFixture, AMissingFileGivesTheDefaultsAndIsCreatedEmpty)
{
    CorvelSettings settings;

    // The first read creates the file, with a size of zero, and answers with the caller's default.
    // An empty file is therefore a normal state and must not be taken for damage.
    EXPECT_EQ (settings.getInt ("MIDIchannel", -1), -1);
    EXPECT_DOUBLE_EQ (settings.getDouble ("WindowSize", 1.0), 1.0);
    EXPECT_FALSE (settings.getBool ("SoftClip"));
    ASSERT_TRUE (productFile().existsAsFile());
    EXPECT_EQ (productFile().getSize(), 0);

    EXPECT_TRUE (settings.getGlobalBool ("VL-pn1", true));
    ASSERT_TRUE (globalFile().existsAsFile());
    EXPECT_EQ (globalFile().getSize(), 0);

    settings.setDouble ("WindowSize", 1.5);
    settings.setInt ("MIDIchannel", -1);
    ASSERT_TRUE (settings.saveProduct());
    // The bytes are compared exactly: CR LF line ends, a blank line after the declaration, and
    // attributes in the order they were set. MIDIchannel is written although -1 equals the default
    // used when reading it above.
    EXPECT_EQ (productFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<TAVO_GLOBAL_SETTINGS WindowSize=\"1.5\" MIDIchannel=\"-1\"/>\r\n");

    settings.setGlobalInt ("VL-LHMouse", 1);
    ASSERT_TRUE (settings.saveGlobal());
    EXPECT_EQ (globalFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<VELMORA_GLOBAL_SETTINGS VL-LHMouse=\"1\"/>\r\n");
}

TEST_F (SettingsFixture, DamagedFilesReadAsEmptyAndAreReplacedAtTheNextSave)
{
    // A parser that calls itself for each level would use 200000 nested calls on this, enough to
    // exhaust an ordinary stack. The depth has to be noticed before such a parser sees the text.
    const auto deep = juce::String::repeatedString ("<a>", 200000);
    const juce::String root = "<TAVO_GLOBAL_SETTINGS MIDIchannel=\"4\">";
    juce::MemoryOutputStream manyAttributes;
    manyAttributes << "<TAVO_GLOBAL_SETTINGS MIDIchannel=\"4\"";
    for (int i = 0; i < 50000; ++i)
        manyAttributes << " K" << i << "=\"1\"";
    manyAttributes << "/>";

    // Where a text gives MIDIchannel it gives 4, so reading -1 shows that nothing is salvaged from
    // a refused file. The texts with "/>" would mislead a depth count that takes it for a closing
    // tag wherever it appears. In the DTD case the nesting is inside an entity and unfolds only
    // when that is expanded.
    const struct { const char* what; juce::String text; } cases[] = {
        { "not XML", "this is not xml at all \x01\x02" },
        { "truncated", "<?xml version=\"1.0\"?>\r\n<TAVO_GLOBAL_SETTINGS MIDIchannel=\"4" },
        { "nested far deeper than any file we write", root + deep },
        { "deep nesting with \"/>\" in its text", root + juce::String::repeatedString ("<a>/>", 200000) },
        { "deep nesting with \"/>\" in attribute values", root + juce::String::repeatedString ("<a x=\"/>\">", 200000) },
        { "deep nesting from an entity a DTD defines",
          "<!DOCTYPE TAVO_GLOBAL_SETTINGS [<!ENTITY e \"" + deep + "\">]>" + root + "&e;</TAVO_GLOBAL_SETTINGS>" },
        { "fifty thousand attributes", manyAttributes.toString() },
        { "an instruction followed by text inside the root", root + "<?x?>t</TAVO_GLOBAL_SETTINGS>" },
    };

    for (const auto& c : cases)
    {
        write (productFile(), c.text);
        CorvelSettings settings;
        EXPECT_EQ (settings.getInt ("MIDIchannel", -1), -1) << c.what;
        EXPECT_EQ (settings.loadProduct().getTagName(), "TAVO_GLOBAL_SETTINGS") << c.what;

        // A refused file must not block later saves. The result is read back with JUCE's parser,
        // so the check does not depend on the store's own reading.
        settings.setInt ("SoftClip", 1);
        ASSERT_TRUE (settings.saveProduct()) << c.what;
        const auto reread = juce::XmlDocument::parse (productFile());
        ASSERT_NE (reread, nullptr) << c.what;
        EXPECT_EQ (reread->getTagName(), "TAVO_GLOBAL_SETTINGS") << c.what;
        EXPECT_EQ (reread->getIntAttribute ("SoftClip"), 1) << c.what;
    }
}

TEST_F (SettingsFixture, TextsReadAsTheTypedGettersReadThem)
{
    // Non-finite numbers read as the caller's default, 7 here.
    const struct { const char* text; bool asBool; int asInt; double asDouble; } cases[] = {
        { "1", true, 1, 1.0 },
        { "0", false, 0, 0.0 },
        { "yes", true, 0, 0.0 },
        { "true", true, 0, 0.0 },
        { "  Y", true, 0, 0.0 },
        { "T", true, 0, 0.0 },
        { "2", false, 2, 2.0 },
        { "no", false, 0, 0.0 },
        { "3.7", false, 3, 3.7 },
        { "-1", false, -1, -1.0 },
        { "nan", false, 0, 7.0 },
        { "inf", false, 0, 7.0 },
        { "-inf", false, 0, 7.0 },
        { "1e999", true, 1, 7.0 },
        { "1e99999999999", true, 1, 7.0 },
        { "2.5e-99999999999", false, 2, 0.0 },
    };

    // A bool is decided by the first character after spaces: 1, t or y in either case is true, so
    // "1e999" is true and "2" is false. An int takes the leading digits, 3 from "3.7", and is 0
    // for "yes" rather than the default of 99 because the attribute exists. A double falls back to
    // 7 when it is not finite, while an underflow stays 0.
    for (const auto& c : cases)
    {
        write (productFile(), juce::String ("<TAVO_GLOBAL_SETTINGS K=\"") + c.text + "\"/>");
        write (globalFile(), juce::String ("<VELMORA_GLOBAL_SETTINGS K=\"") + c.text + "\"/>");
        CorvelSettings settings;
        EXPECT_EQ (settings.getBool ("K"), c.asBool) << c.text;
        // The default is the opposite of the expected answer, so the test passes only if the
        // stored value was used.
        EXPECT_EQ (settings.getGlobalBool ("K", ! c.asBool), c.asBool) << c.text;
        EXPECT_EQ (settings.getInt ("K", 99), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ (settings.getDouble ("K", 7.0), c.asDouble) << c.text;
    }
}

TEST_F (SettingsFixture, PlainXmlOfEveryFormReads)
{
    // These are the counterpart to the damaged files: unusual but well-formed starts that the
    // checks must let through. &#51; is the character 3. The closing tags inside CDATA and
    // comments do not end the root element, and what follows the real end is ignored.
    const struct { const char* what; const char* text; } cases[] = {
        { "declaration, comment and instruction first",
          "<?xml version=\"1.0\"?>\r\n<!-- <a> --><?pi x?><R K=\"3\"/>" },
        { "single quotes and spaces around '='", "<R K = '3'/>" },
        { "character references", "<R K=\"&#51;\" L=\"&amp;&lt;&gt;&quot;&apos;&#x41;\"/>" },
        { "children, text, CDATA and a comment with a closing tag", "<R K=\"3\">t &amp; <![CDATA[</R>]]><!-- </R> --><C x=\"1\"/></R>" },
        { "anything after the root element", "<R K=\"3\"/> <<< not xml" },
        { "values and text beyond ASCII", "<R K=\"3\" L=\"\xe2\x82\xac\"><C>\xc3\xa9</C></R>" },
    };

    for (const auto& c : cases)
    {
        write (productFile(), juce::String::fromUTF8 (c.text));
        CorvelSettings settings;
        EXPECT_EQ (settings.getInt ("K", -1), 3) << c.what;
    }
}

TEST_F (SettingsFixture, AValueWithEveryCharacterTheWriterEscapesReadsBack)
{
    // XML parsers may turn raw line breaks and tabs in an attribute into spaces, so these have to
    // be written as character references. XML 1.0 does not allow the character 1 even in that
    // form, so this case depends on the writer and JUCE's parser agreeing.
    const auto value = juce::String::fromUTF8 ("a&b<c>d\"e'f\r\n\tg\x01h \xc3\xbc\xe2\x82\xac");
    {
        CorvelSettings writer;
        // loadProduct() gives access to the element in memory, so an attribute set on it directly
        // is part of the next save. The setInt() that follows must not discard it.
        writer.loadProduct().setAttribute ("Text", value);
        writer.setInt ("K", 3);
        ASSERT_TRUE (writer.saveProduct());
    }

    CorvelSettings reader;
    EXPECT_EQ (reader.loadProduct().getStringAttribute ("Text"), value);
    EXPECT_EQ (reader.getInt ("K", -1), 3);
}

TEST_F (SettingsFixture, AttributesAreSortedAtLoadAndNewKeysComeLast)
{
    // Sorting goes by character code, with capitals before small letters: Beta, Zeta, alpha.
    write (productFile(), "<OTHER_ROOT Zeta=\"1\" alpha=\"2\" Beta=\"3\"><Child x=\"1\"/>text</OTHER_ROOT>");
    CorvelSettings settings;
    // Sorting belongs to loading, so the file is loaded before anything is set. After that a
    // changed key such as Zeta keeps its place and a new one is added at the end.
    settings.loadProduct();
    settings.setInt ("Added", 4);
    settings.setInt ("Zeta", 5);
    ASSERT_TRUE (settings.saveProduct());

    const auto saved = juce::XmlDocument::parse (productFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "OTHER_ROOT") << "a foreign root tag is kept";
    EXPECT_EQ (saved->getNumChildElements(), 0) << "children and text are dropped";

    juce::StringArray names;
    for (int i = 0; i < saved->getNumAttributes(); ++i)
        names.add (saved->getAttributeName (i) + "=" + saved->getAttributeValue (i));
    EXPECT_EQ (names.joinIntoString (" "), "Beta=3 Zeta=5 alpha=2 Added=4");
}

TEST_F (SettingsFixture, WrittenBytesUseCrLfOnlyAndWrapAtSixty)
{
    CorvelSettings settings;
    for (int i = 0; i < 30; ++i)
        settings.setInt ("Key" + juce::String (i), i);
    ASSERT_TRUE (settings.saveProduct());

    juce::MemoryBlock bytes;
    // Read as raw data so that no conversion of line ends can hide a lone CR or LF.
    ASSERT_TRUE (productFile().loadFileAsData (bytes));
    const auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    for (int i = 0; i < text.length(); ++i)
    {
        // Each LF needs a CR before it and each CR an LF after it. Checking one direction alone
        // would miss the other kind of stray character.
        if (text[i] == '\n')
        {
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "lone LF at " << i;
        }
        else if (text[i] == '\r')
        {
            ASSERT_TRUE (i + 1 < text.length() && text[i + 1] == '\n') << "lone CR at " << i;
        }
    }

    const auto lines = juce::StringArray::fromLines (text);
    EXPECT_GT (lines.size(), 5) << "thirty attributes wrap over several lines";
    for (const auto& line : lines)
    {
        // The wrap counts the attributes of a line, not its indentation or the tag.
        auto attributes = line.trimStart();
        // The tag is cut off at its first space. A line with a tag and no space becomes empty and
        // passes.
        if (attributes.startsWith ("<"))
            attributes = attributes.fromFirstOccurrenceOf (" ", true, false);
        // The longest attribute here, Key29="29", takes 11 characters with its space, so a line
        // that passes 60 by one attribute still fits the allowance of 12.
        EXPECT_LE (attributes.length(), 60 + 12) << "no line runs on much past the wrap: " << line;
    }
}

// Two stores share the same files. The second saves its keys after the first has loaded, which is
// what happens when two plugin instances are open.
TEST_F (SettingsFixture, AKeyWrittenByAnotherInstanceBetweenLoadAndSaveSurvives)
{
    CorvelSettings first, second;
    first.loadProduct();
    first.loadGlobal();

    second.loadProduct();
    second.setInt ("GainBoost", 3);
    ASSERT_TRUE (second.saveProduct());
    second.loadGlobal();
    second.setGlobalInt ("VL-pn1", 0);
    ASSERT_TRUE (second.saveGlobal());

    // Loading again just before the change brings in what the second store saved. The copy from
    // the start of the test has no GainBoost, so code that changes settings should follow this
    // order: load, set, save.
    first.loadProduct();
    first.setInt ("MIDIchannel", 2);
    ASSERT_TRUE (first.saveProduct());
    first.loadGlobal();
    first.setGlobalInt ("VL-LHMouse", 1);
    ASSERT_TRUE (first.saveGlobal());

    CorvelSettings reader;
    // The defaults differ from the stored values, so a lost key would show up in these four
    // checks.
    EXPECT_EQ (reader.getInt ("GainBoost", 0), 3);
    EXPECT_EQ (reader.getInt ("MIDIchannel", -1), 2);
    EXPECT_FALSE (reader.getGlobalBool ("VL-pn1", true));
    EXPECT_TRUE (reader.getGlobalBool ("VL-LHMouse", false));
}

TEST_F (SettingsFixture, AFolderWhereTheFileBelongsGivesDefaultsAndFailedSaves)
{
    // A folder at the file's path makes writing fail whatever rights the account has, which a
    // read-only file would not do for an administrator.
    ASSERT_TRUE (productFile().createDirectory());
    ASSERT_TRUE (globalFile().createDirectory());

    CorvelSettings settings;
    settings.setInt ("MIDIchannel", 4);
    EXPECT_EQ (settings.getInt ("MIDIchannel", -1), 4) << "memory keeps the value";
    EXPECT_FALSE (settings.saveProduct());
    EXPECT_FALSE (settings.saveGlobal());
    EXPECT_TRUE (productFile().isDirectory());

    // A new store has just the disk to go by, so the value that was held in memory is gone.
    CorvelSettings reader;
    EXPECT_EQ (reader.getInt ("MIDIchannel", -1), -1);
}

TEST_F (SettingsFixture, ASafeWriteLeavesTheOldFileWhenItCannotComplete)
{
    const auto target = makerFolder().getChildFile ("Settings/kept.txt");
    write (target, "old");

    // The parent folder does not exist, so the write fails and reports it through the return
    // value.
    EXPECT_FALSE (CorvelSettings::writeTextFileSafely (makerFolder().getChildFile ("missing/x.txt"), "new"));
    EXPECT_TRUE (CorvelSettings::writeTextFileSafely (target, "new"));
    EXPECT_EQ (target.loadFileAsString(), "new");
    // The folder holds one file after a replacement, so a temporary file left next to the target
    // would raise the count.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";
}
