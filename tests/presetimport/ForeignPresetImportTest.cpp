/*
 * Runs the import of foreign presets against real files and compares the returned paths and
 * outcomes with what lands on disk. Small builders produce the least text each format needs, a
 * fresh TempFolder holds the inputs and the output, and path lists are sorted before comparing
 * because a directory walk has no fixed order. The tests climb from the converter choice for a
 * single file, through the walk of a whole tree with links and odd names, to the import command
 * with its message box and menu refresh. They need a POSIX system for symlink and mkfifo.
 */
#include "presetimport/ForeignPresetImport.h"

#include "ImportTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace corvel;
using importtest::TempFolder;

namespace
{
// The program name decides the output name, so "Tal One" gives "Tal One.vlp". The root is a
// parameter so that the same body can sit under a root the import refuses.
juce::String tal (const char* programName, const char* root = "tal")
{
    return juce::String ("<") + root + " curprogram=\"0\"><programs><program programname=\"" + programName
           + "\" filtercutoff=\"0.5\"/></programs></" + root + ">";
}

juce::String archive() { return "22 serialization::archive 17 0 0 JunoDCO_SawOn 1.000000 JunoVCF_Freq 0.25\n"; }

juce::String softube (std::initializer_list<const char*> names)
{
    juce::StringArray entries;
    for (const auto* name : names)
        entries.add (juce::String ("{\"PluginName\": \"Model 84\", \"PresetName\": \"") + name
                     + "\", \"ParameterData\": {\"Parameters\": [[0, 0.5, \"LPF Freq\"]]}}");
    return "{\"AssetType\": \"SoftubePresetFile\", \"PresetList\": [" + entries.joinIntoString (", ") + "]}";
}

juce::String ourPreset()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TAVO_SETTINGS VCFFrequency=\"0.5\"/>\r\n";
}

// Takes the list by value, so the caller's copy stays as it was. The sort is case-sensitive, and
// expected lists must be written in that order: "Single.vlp", then "Vintage/One.vlp", then
// "~root/x.vlp".
juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}

juce::StringArray relativeTo (const juce::File& root, const juce::StringArray& paths)
{
    juce::StringArray names;
    for (const auto& p : paths)
        names.add (juce::File (p).getRelativePathFrom (root));
    return sorted (names);
}
} // namespace

TEST (ConvertForeignPresetFile, PicksTheConverterByRootThenContent)
{
    TempFolder temp;
    const auto out = temp.root.getChildFile ("out");
    struct Case { const char* what; const char* fileName; juce::String text; const char* expected; };
    // An empty expected name means that the file must be refused with an empty path. The out
    // folder isn't created here, so the conversion has to make it.
    const Case cases[] = {
        { "a tal document", "a.pjunoxl", tal ("Tal One"), "Tal One.vlp" },
        { "a tal document by its root alone", "a.xml", tal ("By Root"), "By Root.vlp" },
        { "a .pjunoxl of another root", "b.pjunoxl", tal ("X", "other"), "" },
        { "an archive of any extension", "Arch.bin", archive(), "Arch.vlp" },
        { "a Softube file gives its first preset", "s.softubepreset", softube ({ "First", "Second" }), "First.vlp" },
        { "one of our own presets", "ours.vlp", ourPreset(), "" },
        { "an unrelated text", "notes.txt", "nothing to see", "" },
    };
    for (const auto& c : cases)
    {
        const auto path = convertForeignPresetFile (temp.write ("in/" + juce::String (c.fileName), c.text), out);
        EXPECT_EQ (path, *c.expected == 0 ? juce::String() : out.getChildFile (c.expected).getFullPathName()) << c.what;
    }
    // A bank returns the path of its first preset, yet the remaining entries are written as well.
    EXPECT_TRUE (out.getChildFile ("Second.vlp").existsAsFile());
    EXPECT_EQ (convertForeignPresetFile (temp.root.getChildFile ("missing"), out), "");
    EXPECT_EQ (convertForeignPresetFile (temp.root, out), "");
}

// Flat means that presets from nested folders land directly in out, as "Soft A" does from
// nested/deeper. Files with a leading dot take part too.
TEST (ConvertForeignPresetFolder, ConvertsTheWholeTreeFlatAndOnlyOnce)
{
    TempFolder temp;
    temp.write ("tree/a.pjunoxl", tal ("Tal One"));
    temp.write ("tree/.Hidden.preset", archive());
    temp.write ("tree/nested/deeper/bank.softubepreset", softube ({ "Soft A", "Soft B" }));
    // The same kind of document converts when it is passed as a single file, but a folder import
    // leaves it out: "Not In A Folder.vlp" is absent from the expected list.
    temp.write ("tree/nested/by-root.xml", tal ("Not In A Folder"));
    // Archive text follows the foreign root here, and the file must still give nothing.
    temp.write ("tree/nested/wrong.pjunoxl", tal ("Wrong", "other") + "\n" + archive());
    temp.write ("tree/nested/ours.vlp", ourPreset());
    temp.write ("tree/nested/Arch", archive());
    {
        // The inner block closes the stream, which flushes the bytes to disk before the walk reads
        // the file. The fixed seed keeps the noise the same on each run.
        juce::FileOutputStream binary (temp.root.getChildFile ("tree/binary.bin"));
        juce::Random random (23);
        for (int i = 0; i < 4096; ++i)
            binary.writeByte (static_cast<char> (random.nextInt (256)));
    }
    const auto tree = temp.root.getChildFile ("tree");
    // From nested/deeper, "../.." leads back to tree, and "." below makes nested contain itself. A
    // walk that followed both without noticing the cycle would meet the same files again and
    // again.
    ASSERT_EQ (symlink ("../..", tree.getChildFile ("nested/deeper/loop").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (".", tree.getChildFile ("nested/self").getFullPathName().toRawUTF8()), 0);
    // Opening a pipe for reading blocks until a writer appears, so an import that tried to read
    // this entry would hang the test.
    ASSERT_EQ (mkfifo (tree.getChildFile ("nested/pipe").getFullPathName().toRawUTF8(), 0600), 0);

    const auto out = temp.root.getChildFile ("out");
    out.createDirectory();
    const auto written = convertForeignPresetFolder (tree, out);
    EXPECT_EQ (relativeTo (out, written),
               juce::StringArray ({ "Arch.vlp", "Hidden.vlp", "Soft A.vlp", "Soft B.vlp", "Tal One.vlp" }));
    // An archive also leaves a raw text dump beside its preset. The dump isn't among the returned
    // paths, so the folder's contents are checked separately.
    juce::StringArray outFiles;
    for (const auto& name : temp.listFiles())
        if (name.startsWith ("out/"))
            outFiles.add (name.fromFirstOccurrenceOf ("out/", false, false));
    EXPECT_EQ (outFiles, juce::StringArray ({ "Arch.vlp", "Arch_arturia_raw.txt", "Hidden.vlp",
                                              "Hidden_arturia_raw.txt", "Soft A.vlp", "Soft B.vlp", "Tal One.vlp" }));

    EXPECT_TRUE (convertForeignPresetFolder (temp.root.getChildFile ("missing"), out).isEmpty());
    EXPECT_TRUE (convertForeignPresetFolder (tree.getChildFile ("a.pjunoxl"), out).isEmpty());
}

// Packs unpacked from other systems carry Latin-1 names. JUCE's own listing and
// its File corrupt the heap on such a name, so the test makes and removes them
// through the standard library.
TEST (ConvertForeignPresetFolder, NamesThatArentUtf8AreSkippedAndTheRestImports)
{
    TempFolder temp;
    const auto in = temp.folder ("in");
    const auto out = temp.folder ("out");
    const std::string inPath = in.getFullPathName().toStdString();
    // A lone 0xE9 is é in Latin-1 but an incomplete sequence in UTF-8, while 0xC3 0xA9 is the
    // valid form. "Lead.txt" inside this folder has a plain name and is still skipped, because its
    // path runs through the bad one.
    std::filesystem::create_directory (inPath + "/Caf\xe9 Pack");
    const auto archiveText = archive().toStdString();
    for (const char* name : { "Voil\xe0 Brass Ensemble.txt", ".\xaf.vlp", "Caf\xe9 Lead.txt", "Caf\xe9 Pack/Lead.txt",
                              "Caf\xc3\xa9 Lead.txt" })
        std::ofstream (inPath + "/" + name) << archiveText;

    const auto written = convertForeignPresetFolder (in, out);
    // Must come before listFiles and before TempFolder's destructor, since both go through JUCE's
    // directory listing.
    std::filesystem::remove_all (inPath);

    // The one valid UTF-8 name imports under the name rule.
    EXPECT_EQ (relativeTo (out, written), juce::StringArray ({ "Caf Lead.vlp" }));
    EXPECT_EQ (temp.listFiles(), juce::StringArray ({ "out/Caf Lead.vlp", "out/Caf Lead_arturia_raw.txt" }));
    const auto dump = out.getChildFile ("Caf Lead_arturia_raw.txt").loadFileAsString();
    EXPECT_TRUE (dump.contains ("\r\nPreset, Caf Lead\r\n")) << dump;
}

TEST (ImportForeignPresets, WhatTheImportCommandDoesWithTheChoice)
{
    TempFolder temp;
    const auto presets = temp.folder ("presets");
    const auto importRoot = presets.getChildFile ("Imported Presets");
    const auto vintage = temp.folder ("chosen/Vintage");
    temp.write ("chosen/Vintage/One.pjunoxl", tal ("One"));
    temp.write ("chosen/Vintage/sub/two.softubepreset", softube ({ "Two" }));
    temp.write ("chosen/Junk/readme.txt", "hello");
    temp.write ("chosen/~root/x.bin", archive());
    const auto good = temp.write ("chosen/Single.pjunoxl", tal ("Single"));
    const auto ours = temp.write ("chosen/ours.vlp", ourPreset());

    using Outcome = ForeignPresetImport::Outcome;
    // An empty File stands for a cancelled chooser. This runs ahead of the table because the later
    // imports create the import root.
    const auto cancelled = importForeignPresets ({}, presets);
    EXPECT_EQ (cancelled.outcome, Outcome::nothing);
    EXPECT_FALSE (cancelled.showsBox());
    EXPECT_FALSE (cancelled.refreshesPresetMenu());
    EXPECT_FALSE (importRoot.exists()) << "a cancelled chooser creates no folder";

    struct Case { const char* what; juce::File chosen; Outcome outcome; juce::StringArray written; const char* text; };
    // The rows share one import root and run in order, so the second Vintage import meets the
    // files of the first and must give the same names, not numbered copies. The tilde row matters
    // because JUCE reads a path that begins with "~" as a home folder; the result must still land
    // below the import root.
    const Case cases[] = {
        { "a folder of two convertible files", vintage, Outcome::folderImported,
          { "Vintage/One.vlp", "Vintage/Two.vlp" }, "You can find the presets in the Imported Presets folder" },
        { "the same folder again", vintage, Outcome::folderImported,
          { "Vintage/One.vlp", "Vintage/Two.vlp" }, "You can find the presets in the Imported Presets folder" },
        { "a folder of unrelated files", temp.root.getChildFile ("chosen/Junk"), Outcome::folderFailed, {}, "Error!" },
        { "a folder whose name starts with a tilde", temp.root.getChildFile ("chosen/~root"), Outcome::folderImported,
          { "~root/x.vlp" }, "You can find the presets in the Imported Presets folder" },
        { "one good file", good, Outcome::fileImported, { "Single.vlp" },
          "You can find the preset in the Imported Presets folder" },
        { "one of our own presets", ours, Outcome::fileFailed, {}, "Error!" },
        { "a choice that no longer exists", temp.root.getChildFile ("chosen/gone"), Outcome::nothing, {}, "" },
    };
    juce::StringArray titles;
    for (const auto& c : cases)
    {
        const auto result = importForeignPresets (c.chosen, presets);
        EXPECT_EQ (result.outcome, c.outcome) << c.what;
        EXPECT_EQ (relativeTo (importRoot, result.written), c.written) << c.what;
        EXPECT_EQ (result.boxText(), c.text) << c.what;
        EXPECT_EQ (result.showsBox(), c.outcome != Outcome::nothing) << c.what;
        EXPECT_EQ (result.refreshesPresetMenu(), c.outcome == Outcome::folderImported || c.outcome == Outcome::fileImported)
            << c.what;
        if (result.showsBox())
            titles.addIfNotAlreadyThere (result.boxTitle());
    }
    // The four are success and failure, each for a folder and for a file. Repeated folder imports
    // add no new title, and Outcome::nothing shows no box.
    EXPECT_EQ (titles.size(), 4) << "one title per outcome";

    EXPECT_TRUE (importRoot.getChildFile ("Junk").isDirectory()) << "a failed folder import leaves its folder";
    juce::StringArray imported;
    // Looks at the disk instead of the returned lists: the repeated import left no extra copies,
    // and the failed choices added no files.
    for (const auto& entry : juce::RangedDirectoryIterator (importRoot, true, "*", juce::File::findFiles))
        imported.add (entry.getFile().getRelativePathFrom (importRoot));
    EXPECT_EQ (sorted (imported), juce::StringArray ({ "Single.vlp", "Vintage/One.vlp", "Vintage/Two.vlp", "~root/x.vlp",
                                                       "~root/x_arturia_raw.txt" }));
}
