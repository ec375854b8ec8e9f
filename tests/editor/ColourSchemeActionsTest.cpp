// labels: gui
// The colour-scheme actions against the files in the test's HOME: selecting writes the
// scheme number, reset sends the old file to the desktop's trash, the randomizer's
// draws and groups, import taking only this product's scheme files, export writing a
// ".vcs" copy and asking before it replaces a file the dialog never named.
#include "EditorFixture.h"
#include "editor/XdgTrash.h"

#include <gtest/gtest.h>

using tavo::test::runMessageLoopFor;
using tavo::test::runMessageLoopUntil;

namespace
{
// The result of the load is ignored, so a file that can't be read gives an empty block.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Each test starts with an open window, scheme 1 current and the images settled. The tests act
// through the window or the processor's schemes and then compare two places: the schemes in memory
// and the scheme file in HOME, which a new instance starts from. Image refreshes and imports
// finish later on the message loop, so a test has to run the loop before it reads their result.
class ColourSchemeActions : public tavo::test::GuiTest
{
protected:
    ColourSchemeActions()
    {
        fixture.open();
        // The import test counts on this 1: its valid file says 4, and the number must not follow
        // it.
        fixture.processor->colourSchemes.colourSchemeIndex = 1;
        fixture.processor->resetColourSchemes (true);
        settle();
    }

    VeskPluginWindow& window() { return fixture.window(); }
    corvel::SectionColourSchemes& schemes() { return fixture.processor->colourSchemes; }
    juce::File schemeFile() { return juce::File (window().settings.getColourSchemeFile()); }
    // Reads the file afresh, not the schemes in memory; -1 means the attribute is missing.
    int storedIndex() { return corvel::CorvelSettings::parseXmlFileBounded (schemeFile())->getIntAttribute ("current", -1); }
    // Gives up after five seconds without failing, so a refresh that hangs shows up in the checks
    // that follow.
    void settle() { runMessageLoopUntil ([this] { return ! window().isRefreshingImages(); }, 5000); }

    // JUCE expands ~ to HOME, which is the temporary folder of this test process. Only scratch
    // itself is created; a name with a subfolder needs that folder made first.
    juce::File scratch (const juce::String& name)
    {
        auto folder = juce::File ("~/scratch");
        folder.createDirectory();
        return folder.getChildFile (name);
    }

    EditorFixture fixture;
};

// Repeats the randomizer's draws, so the order of the three calls is the rule under test. They are
// separate statements because the operands of | have no fixed order of evaluation. Draws of 1, 2
// and 3 give 0xff030201.
juce::uint32 replayColour (juce::Random& r)
{
    const auto blue = (juce::uint32) r.nextInt (256);
    const auto green = (juce::uint32) r.nextInt (256);
    const auto red = (juce::uint32) r.nextInt (256);
    return 0xff000000u | (red << 16) | (green << 8) | blue;
}
} // namespace

TEST_F (ColourSchemeActions, SelectingWritesTheSchemeNumberANewInstanceStartsWith)
{
    for (int index : { 2, 4, 0 })
    {
        window().selectColourScheme (index);
        // Checked before the message loop runs again: selecting only starts the refresh, and
        // settle() waits for its end.
        EXPECT_TRUE (window().isRefreshingImages()) << index;
        settle();
        EXPECT_EQ (schemes().colourSchemeIndex, index);
        EXPECT_EQ (storedIndex(), index);
        VeskProcessor next { corvel::makeVeskProcessorUi };
        EXPECT_EQ (next.colourSchemes.colourSchemeIndex, index);
    }
}

TEST_F (ColourSchemeActions, ResetSendsTheOldFileToTheTrashAndKeepsTheNumber)
{
    schemes().colourSchemeIndex = 3;
    // A colour set by hand marks the old file, so the bytes found in the trash can be told from
    // those of a fresh factory file.
    schemes().colourSchemes[0][0] = 0x12345678;
    // The reset moves the file on disk, so the change has to be saved before the old bytes are
    // read.
    ASSERT_TRUE (schemes().saveColourSchemes());
    const auto oldBytes = bytesOf (schemeFile());

    window().resetColourSchemes();
    settle();

    const auto trash = corvel::getXdgTrashFolder();
    // The plain name is expected only while the trash holds no TAVO.vcs; a taken name gets a
    // number, as the second reset shows.
    EXPECT_EQ (bytesOf (trash.getChildFile ("files/TAVO.vcs")), oldBytes);
    const auto info = trash.getChildFile ("info/TAVO.vcs.trashinfo").loadFileAsString();
    // Compares only the start, since the deletion date varies. The path is compared as it stands,
    // which works as long as HOME has no character that the trash info escapes.
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + schemeFile().getFullPathName() + "\nDeletionDate=")) << info;
    EXPECT_EQ (schemes().colourSchemes[0][0], corvel::SectionColourSchemes::factorySchemes()[0][0]);
    EXPECT_EQ (schemes().colourSchemeIndex, 3);
    EXPECT_EQ (storedIndex(), 3);

    // A second reset finds the name taken in the trash.
    window().resetColourSchemes();
    settle();
    EXPECT_TRUE (trash.getChildFile ("files/TAVO.2.vcs").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/TAVO.2.vcs.trashinfo").existsAsFile());
    // The reset does not just move the file away, it also writes a new one in its place.
    EXPECT_TRUE (schemeFile().existsAsFile());
}

TEST_F (ColourSchemeActions, TrashInfoEscapesThePath)
{
    // Holds the three cases to escape: a space becomes %20, the percent sign %25, and the accented
    // letter its two UTF-8 bytes, %C3%A9. Slashes stay as they are.
    const auto odd = scratch (juce::String::fromUTF8 ("a b%\xc3\xa9.vcs"));
    ASSERT_TRUE (odd.replaceWithText ("x"));
    const auto moved = corvel::moveToXdgTrash (odd);
    ASSERT_TRUE (moved.existsAsFile());
    EXPECT_FALSE (odd.exists());
    // The info file is named after the moved file, not the original, because a taken name is
    // changed on the way into the trash.
    const auto info = corvel::getXdgTrashFolder().getChildFile ("info/" + moved.getFileName() + ".trashinfo");
    EXPECT_TRUE (info.loadFileAsString().contains ("/scratch/a%20b%25%C3%A9.vcs\n")) << info.loadFileAsString();
    // A missing source is reported by an empty File, not by a path in the trash.
    EXPECT_EQ (corvel::moveToXdgTrash (scratch ("missing.vcs")), juce::File());
}

TEST_F (ColourSchemeActions, RandomizerDrawsBlueGreenRedAndGroupsThreeTimesInFour)
{
    int allOwn = 0, grouped = 0;
    for (int run = 1; run <= 40; ++run)
    {
        // Small seeds all start with the same draws; spread them.
        const juce::int64 seed = (juce::int64) run * 982451653LL * 7919LL;
        SCOPED_TRACE ("seed " + std::to_string (seed));
        schemes().colourSchemeIndex = run % 5;
        // The next scheme, wrapping round after 4, stands for those that must stay the same: run 4
        // changes scheme 4 and watches scheme 0.
        const auto otherBefore = schemes().colourSchemes[(size_t) (run + 1) % 5];

        // The window's generator and the replay below start from the same seed, so they agree only
        // if both make the same draws in the same order.
        window().random.setSeed (seed);
        window().randomizeColourScheme();

        juce::Random replay (seed);
        // The && matters: the second draw is made only when the first is true. Always drawing
        // twice would put every colour after a false first draw out of step. Both are true one
        // time in four.
        const bool own = replay.nextBool() && replay.nextBool();
        std::vector<juce::uint32> expected;
        if (own)
        {
            for (int i = 0; i < 11; ++i)
                expected.push_back (replayColour (replay));
            ++allOwn;
        }
        else
        {
            juce::uint32 c[4];
            for (auto& colour : c)
                colour = replayColour (replay);
            // Four colours spread over eleven places: the first fills 0 to 4 and 6, the second 5
            // and 7, the third 8, the fourth 9 and 10.
            expected = { c[0], c[0], c[0], c[0], c[0], c[1], c[0], c[1], c[2], c[3], c[3] };
            ++grouped;
        }
        EXPECT_EQ (schemes().colourSchemes[(size_t) run % 5], expected);
        EXPECT_EQ (schemes().colourSchemes[(size_t) (run + 1) % 5], otherBefore) << "only the current scheme changes";
    }
    // Shows that both branches were met. About ten of the forty runs should draw all their own
    // colours, and as the seeds are fixed the split is the same each time.
    EXPECT_GT (allOwn, 0);
    EXPECT_GT (grouped, allOwn);

    // Confirmed: stored and re-skinned; cancelled: nothing.
    const auto before = bytesOf (schemeFile());
    window().confirmRandomizeColours();
    // Answer 0 declines the alert and 1 accepts it, here and in the export test.
    answer (findAlert ("Randomize Colors"), 0);
    EXPECT_EQ (bytesOf (schemeFile()), before);
    window().confirmRandomizeColours();
    auto* box = findAlert ("Randomize Colors");
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getChildren().size() > 0);
    answer (box, 1);
    EXPECT_NE (bytesOf (schemeFile()), before);
    settle();
}

TEST_F (ColourSchemeActions, ImportTakesOnlyThisProductsSchemeFiles)
{
    // A file with one scheme and one colour is enough to be taken. Its current="4" differs from
    // the window's 1 to show that the number is not adopted.
    const juce::String valid = "<?xml version=\"1.0\"?>\n<TAVO_sectionColors current=\"4\"><Scheme slot=\"0\">"
                               "<Color i=\"0\" value=\"0xff010203\"/></Scheme></TAVO_sectionColors>\n";
    // The fixed seed makes these ten megabytes the same in each run.
    juce::MemoryBlock junk (10 * 1024 * 1024);
    juce::Random (7).fillBitsRandomly (junk.getData(), junk.getSize());

    struct Case { const char* name; juce::MemoryBlock content; bool taken; };
    // Each refused file fails in its own way: no XML, a foreign root, the right root without a
    // scheme, random bytes. The lengths are counted by hand without the closing zero, so a changed
    // text needs a new count. The valid file comes last because the checks after the loop expect
    // its colour.
    const Case cases[] = {
        { "not-xml.vcs", juce::MemoryBlock ("hello colours", 13), false },
        { "wrong-root.vcs", juce::MemoryBlock ("<Other><Scheme slot=\"0\"/></Other>", 33), false },
        { "no-scheme.vcs", juce::MemoryBlock ("<TAVO_sectionColors current=\"2\"/>", 33), false },
        { "junk.vcs", junk, false },
        { "valid.vcs", juce::MemoryBlock (valid.toRawUTF8(), valid.getNumBytesAsUTF8()), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chosen = scratch (c.name);
        ASSERT_TRUE (chosen.replaceWithData (c.content.getData(), c.content.getSize()));
        const auto before = bytesOf (schemeFile());

        window().importColourSchemes (chosen);
        // The import reloads the schemes after a delay, so the loop has to run past it before
        // anything is compared.
        runMessageLoopFor (VeskPluginWindow::reloadDelayMs + 100);
        settle();

        auto* warning = findAlert ("Import Failed");
        EXPECT_EQ (warning != nullptr, ! c.taken);
        if (warning != nullptr)
            answer (warning, 0);
        // An accepted file is copied byte for byte, its current="4" included, while a refused one
        // leaves the old bytes.
        EXPECT_EQ (bytesOf (schemeFile()), c.taken ? c.content : before);
        EXPECT_EQ (schemes().colourSchemeIndex, 1) << "the scheme number stays";
    }
    EXPECT_EQ (schemes().colourSchemes[0][0], 0xff010203u);

    // The scheme file itself, and a file that is not there: nothing moves, nothing warns.
    const auto before = bytesOf (schemeFile());
    for (const auto& chosen : { schemeFile(), scratch ("missing.vcs"), juce::File() })
    {
        window().importColourSchemes (chosen);
        runMessageLoopFor (VeskPluginWindow::reloadDelayMs + 100);
        EXPECT_EQ (findAlert ("Import Failed"), nullptr);
        EXPECT_EQ (bytesOf (schemeFile()), before);
    }
    settle();

    // The window closing before the delayed reload.
    window().importColourSchemes (scratch ("valid.vcs"));
    // The reload is still pending when the window goes. Nothing is asserted after it: the test
    // passes if the late callback does no harm.
    fixture.close();
    runMessageLoopFor (VeskPluginWindow::reloadDelayMs + 100);
}

TEST_F (ColourSchemeActions, ExportWritesAVcsCopyAndAsksBeforeReplacingARenamedTarget)
{
    struct Case { const char* chosen; const char* written; };
    const Case names[] = {
        { "mine.txt", "mine.vcs" }, { "MINE.VCS", "MINE.vcs" }, { "noext", "noext.vcs" },
        { "kept.vcs", "kept.vcs" }, { "dotted.dir/plain", "dotted.dir/plain.vcs" },
    };
    scratch ("dotted.dir").createDirectory();
    const auto schemeBytes = bytesOf (schemeFile());
    for (const auto& c : names)
    {
        SCOPED_TRACE (c.chosen);
        const auto chosen = scratch (c.chosen);
        // Only the extension of the last part of the path counts: MINE.VCS keeps its base name,
        // and the dot in dotted.dir is not taken for an extension.
        EXPECT_EQ (VeskPluginWindow::colourSchemeExportTarget (chosen), scratch (c.written));
        window().exportColourSchemes (schemeFile(), chosen);
        EXPECT_EQ (bytesOf (scratch (c.written)), schemeBytes);
        // The chosen name may exist only if it was already right: choosing mine.txt leaves
        // mine.vcs and no mine.txt. The MINE.VCS case needs a file system that tells upper from
        // lower case.
        EXPECT_EQ (chosen.exists(), juce::String (c.chosen) == c.written);
    }

    // A rewritten name that exists was never shown by the dialog: asked first.
    const auto existing = scratch ("old.vcs");
    ASSERT_TRUE (existing.replaceWithText ("keep"));
    window().exportColourSchemes (schemeFile(), scratch ("old.txt"));
    answer (findAlert ("Replace File"), 0);
    EXPECT_EQ (existing.loadFileAsString(), "keep");
    window().exportColourSchemes (schemeFile(), scratch ("old.txt"));
    answer (findAlert ("Replace File"), 1);
    EXPECT_EQ (bytesOf (existing), schemeBytes);

    // Unwritable target, missing scheme file: warned. The scheme file itself: untouched.
    ASSERT_TRUE (scratch ("blocked.vcs").createDirectory());
    // A folder in the target's place makes the write fail whatever rights the test runs with.
    window().exportColourSchemes (schemeFile(), scratch ("blocked.vcs"));
    auto* warning = findAlert ("Export Failed");
    ASSERT_NE (warning, nullptr);
    answer (warning, 0);
    window().exportColourSchemes (scratch ("gone.vcs"), scratch ("copy.vcs"));
    answer (findAlert ("Export Failed"), 0);
    // A failed export must not leave an empty file behind.
    EXPECT_FALSE (scratch ("copy.vcs").exists());
    window().exportColourSchemes (schemeFile(), schemeFile());
    EXPECT_EQ (findAlert ("Export Failed"), nullptr);
    EXPECT_EQ (bytesOf (schemeFile()), schemeBytes);
}

TEST_F (ColourSchemeActions, DialogsAskForVcsFilesAndHandTheirAnswerOn)
{
    corvel::FileChooserRequest seen;
    juce::File reply;
    // Stands in for the real dialog: it keeps the request for the checks and answers at once. It
    // reads reply by reference, so reply has to be set before each choose call.
    window().fileChooser.setLauncher ([&] (const corvel::FileChooserRequest& request, auto answerWith) {
        seen = request;
        answerWith ({ reply });
    });

    reply = scratch ("exported");
    window().chooseExportColourSchemes();
    EXPECT_EQ (seen.title, "Export Color Schemes");
    EXPECT_EQ (seen.initialFileOrDirectory, juce::File ("~/Documents/TAVO_Colors.vcs"));
    EXPECT_EQ (seen.filePatterns, "*.vcs");
    EXPECT_TRUE ((seen.flags & juce::FileBrowserComponent::saveMode) != 0);
    EXPECT_TRUE ((seen.flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0);
    // The answer was "exported" without an extension, so the dialog path goes through the same
    // renaming as a direct export.
    EXPECT_EQ (bytesOf (scratch ("exported.vcs")), bytesOf (schemeFile()));

    schemes().colourSchemes[2][5] = 0xff445566;
    ASSERT_TRUE (schemes().saveColourSchemes());
    // One expression sets both the target of the copy and the file the import dialog will answer
    // with. The reset that follows takes the colour out again, so only the import can bring it
    // back.
    ASSERT_TRUE (schemeFile().copyFileTo (reply = scratch ("to-import.vcs")));
    window().resetColourSchemes();
    settle();
    window().chooseImportColourSchemes();
    EXPECT_EQ (seen.title, "Import Color Schemes");
    EXPECT_EQ (seen.initialFileOrDirectory, juce::File::getCurrentWorkingDirectory());
    EXPECT_TRUE ((seen.flags & juce::FileBrowserComponent::openMode) != 0);
    runMessageLoopUntil ([this] { return schemes().colourSchemes[2][5] == 0xff445566u; }, 2000);
    EXPECT_EQ (schemes().colourSchemes[2][5], 0xff445566u);
    settle();
}
