// labels: gui
#include "widgets/ComboboxSubmenu.h"
#include "widgets/DesktopLauncher.h"

#include "GuiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace corvel;
using namespace tavo::test;

namespace
{
// Counts announcements. JUCE delivers change messages later, from the message loop, so the tests
// either call dispatchPendingMessages or run the loop before they read the count.
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

// Puts a folder first on PATH while it lives.
struct ScopedPathPrefix
{
    explicit ScopedPathPrefix (const juce::File& folder)
    {
        // Copied into a string before setenv runs, because the pointer from getenv may not survive
        // a change to the variable.
        const auto* old = std::getenv ("PATH");
        previous = old != nullptr ? old : "";
        ::setenv ("PATH", (folder.getFullPathName() + ":" + previous).toRawUTF8(), 1);
    }
    // PATH belongs to the whole process, so it is put back even when a failed ASSERT leaves the
    // test early.
    ~ScopedPathPrefix() { ::setenv ("PATH", previous.toRawUTF8(), 1); }
    juce::String previous;
};

// Children of this process that ended and wait to be reaped.
int countZombieChildren()
{
    // Every thread has its own list of children, so all the tasks of this process are read.
    int zombies = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        for (const auto& pid : juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), false))
        {
            // The state letter follows the program name, which stands in parentheses and may
            // itself contain spaces or parentheses. Cutting after the last ")" turns "42 (a) b) Z
            // 7" into "Z 7". A child already reaped has no stat file and is not counted.
            const auto stat = juce::File ("/proc/" + pid + "/stat").loadFileAsString();
            if (stat.fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z"))
                ++zombies;
        }
    return zombies;
}

// The presets folder of this test's HOME, filled as a musician's might be: folders
// whose names sort naturally, a nested folder, names with dots, a backslash (a
// plain character here), a hidden folder, an empty folder, files that are no
// presets, a linked folder from elsewhere and two links leading back up the tree.
class PresetMenuTest : public GuiTest
{
protected:
    // Builds the whole tree from nothing on each call, so a test may call it again in mid-run to
    // get the fixture back. Item numbers throughout the tests follow from the files written here;
    // another preset shifts every number after it.
    void SetUp() override
    {
        root = CorvelSettings().getPresetsFolder();
        root.deleteRecursively();
        // Lies outside the presets folder, so clearing that one does not clear this one and it
        // needs its own delete.
        elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Elsewhere");
        elsewhere.deleteRecursively();
        root.createDirectory();

        for (const auto* relative : { "Arp 10/Deep/Sub.vlp", "Arp 10/Lead.vlp", "Arp 9/Zed 10.vlp", "Arp 9/Pluck.vlp",
                                      "Arp 9/Zed 2.vlp", "Bass/Pad.2.vlp", "Bass/Deep One.vlp",
                                      "Bass/.hidden/Secret.vlp", "Vol.1/A.vlp", "Init.vlp", "Back\\slash.vlp" })
            write (root.getChildFile (relative));
        // Neither this file nor the backup below ends in .vlp, so neither may show up in the menu.
        write (root.getChildFile ("notes.txt"));
        write (root.getChildFile ("Init.vlp.bak"));
        root.getChildFile ("Empty").createDirectory();
        write (elsewhere.getChildFile ("Factory/F.vlp"));
        ASSERT_TRUE (juce::File::createSymbolicLink (root.getChildFile ("Factory"),
                                                     elsewhere.getChildFile ("Factory").getFullPathName(), false));
        // A relative target counts from the folder that holds the link: ".." in Bass leads to the
        // presets folder and "." in Vol.1 leads to Vol.1 itself. A scan that followed either one
        // without a check would go round in circles.
        ASSERT_TRUE (juce::File::createSymbolicLink (root.getChildFile ("Bass/Loop"), "..", false));
        ASSERT_TRUE (juce::File::createSymbolicLink (root.getChildFile ("Vol.1/Self"), ".", false));
    }

    static void write (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE (file.replaceWithText ("<TAVO_SETTINGS/>"));
    }

    juce::String path (const char* relative) const { return root.getChildFile (relative).getFullPathName(); }

    // The current item, its tick and its path agree; the label shows the name.
    static void expectCurrent (const ComboboxSubmenu& chooser, int id, const juce::String& name,
                               const juce::String& where)
    {
        // id is the item number when above 0, 0 when nothing is current, and -1 while a deferred
        // rebuild is pending. In the last two cases no item may be ticked and the path is empty.
        EXPECT_EQ (chooser.getCurrentIndex(), id) << where;
        EXPECT_EQ (chooser.getNameLabel().getText(), name) << where;
        int ticks = 0;
        // The second argument makes the iterator go into submenus, so a stray tick deep in the
        // tree is found as well.
        for (juce::PopupMenu::MenuItemIterator it (chooser.getMenu(), true); it.next();)
            if (it.getItem().isTicked)
            {
                ++ticks;
                EXPECT_EQ (it.getItem().itemID, id) << where;
            }
        EXPECT_EQ (ticks, id > 0 ? 1 : 0) << where;
        // Item numbers start at 1 and the path list at 0, so item 8 has path 7.
        EXPECT_EQ (chooser.getCurrentPresetPath(), id > 0 ? chooser.getPresetPaths()[id - 1] : juce::String())
            << where;
    }

    juce::File root, elsewhere;
};

// Numbers in brackets are item ids. Only presets take them, from 1 in the order of the scan;
// folders have none. Names sort by number value (Zed 2 before Zed 10, Arp 9 before Arp 10). The
// two links that lead back up the tree are missing, while the link to Factory is listed like a
// folder.
const char* const fixtureMenu = "Arp 9 >\n"
                                "  Pluck [1]\n"
                                "  Zed 2 [2]\n"
                                "  Zed 10 [3]\n"
                                "Arp 10 >\n"
                                "  Deep >\n"
                                "    Sub [4]\n"
                                "  Lead [5]\n"
                                "Bass >\n"
                                "  .hidden >\n"
                                "    Secret [6]\n"
                                "  Deep One [7]\n"
                                "  Pad.2 [8]\n"
                                "Empty > disabled\n"
                                "Factory >\n"
                                "  F [9]\n"
                                "Vol.1 >\n"
                                "  A [10]\n"
                                "Back\\slash [11]\n"
                                "Init [12]\n"
                                "---\n"
                                "Open presets folder [99999]\n";
} // namespace

// Goes through the settings that shape the menu on one chooser: the plain tree, excluded folders,
// several roots and a folder that does not exist. Each step first resets what the step before it
// had set.
TEST_F (PresetMenuTest, TheTreeGivesFoldersDepthFirstThenTheRootsOwnPresets)
{
    ComboboxSubmenu chooser;
    chooser.rebuildMenu (false);
    EXPECT_EQ (describeMenu (chooser.getMenu()), fixtureMenu);
    // Twelve presets take 1 to 12, so 13 is the next free number; the folder item's 99999 lies
    // outside the count.
    EXPECT_EQ (chooser.getNextItemId(), 13);

    // In item order: the path at position n belongs to item n + 1, which is what expectCurrent and
    // the stepping tests rely on.
    const juce::StringArray expectedPaths { path ("Arp 9/Pluck.vlp"),         path ("Arp 9/Zed 2.vlp"),
                                            path ("Arp 9/Zed 10.vlp"),        path ("Arp 10/Deep/Sub.vlp"),
                                            path ("Arp 10/Lead.vlp"),         path ("Bass/.hidden/Secret.vlp"),
                                            path ("Bass/Deep One.vlp"),       path ("Bass/Pad.2.vlp"),
                                            elsewhere.getChildFile ("Factory/F.vlp").getFullPathName(),
                                            path ("Vol.1/A.vlp"),             path ("Back\\slash.vlp"),
                                            path ("Init.vlp") };
    EXPECT_EQ (chooser.getPresetPaths(), expectedPaths) << "a linked folder is listed from where it leads";

    // "Bass" goes with everything in it, so F moves from 9 to 6. "arp 9" differs from the folder's
    // name in case and excludes nothing.
    chooser.excludedFolderNames = { "Bass", "arp 9" };
    chooser.skipFoldersWithoutPresets = true;
    chooser.rebuildMenu (false);
    EXPECT_EQ (describeMenu (chooser.getMenu()), "Arp 9 >\n  Pluck [1]\n  Zed 2 [2]\n  Zed 10 [3]\n"
                                                 "Arp 10 >\n  Deep >\n    Sub [4]\n  Lead [5]\n"
                                                 "Factory >\n  F [6]\n"
                                                 "Vol.1 >\n  A [7]\nBack\\slash [8]\nInit [9]\n"
                                                 "---\nOpen presets folder [99999]\n")
        << "an excluded name matches exactly; an empty folder can be left out";

    chooser.excludedFolderNames.clear();
    chooser.skipFoldersWithoutPresets = false;
    // The contents of the two folders take the place of the presets folder's own. The roots are
    // listed one after the other and not merged: A from Vol.1 comes before the folder Deep from
    // Arp 10, though within one root folders come first.
    chooser.extraRoots = { path ("Vol.1"), path ("Arp 10") };
    chooser.rebuildMenu (false);
    EXPECT_EQ (describeMenu (chooser.getMenu()),
               "A [1]\nDeep >\n  Sub [2]\nLead [3]\n---\nOpen presets folder [99999]\n");

    // Cleared so that customFolder alone decides what is listed.
    chooser.extraRoots.clear();
    chooser.customFolder = path ("Missing");
    chooser.rebuildMenu (false);
    EXPECT_EQ (describeMenu (chooser.getMenu()), "Open presets folder [99999]\n") << "a missing root lists nothing";
}

TEST_F (PresetMenuTest, NamesThatAreNotUtf8AreLeftOutOfTheMenu)
{
    // Latin-1 names, as a pack unpacked from another system brings them; made through
    // the C++ library, since JUCE cannot even hold them.
    namespace fs = std::filesystem;
    const fs::path presets (root.getFullPathName().toStdString());
    // The folder name is the invalid part here: Brass.vlp inside it has a plain name, yet it has
    // to be left out along with its folder.
    fs::create_directories (presets / "Voil\xe0");
    // A \x escape takes in every hex digit that follows it, so each one here is followed by a
    // space, a dot, a slash or the end of the string. A letter from a to f right after it would
    // change the byte.
    for (const auto* relative : { "Caf\xe9 Lead.vlp", "Voil\xe0 Brass Ensemble.vlp", ".\xaf.vlp", "Voil\xe0/Brass.vlp",
                                  "Bass/Ensemble \xe0.vlp" })
        std::ofstream (presets / relative) << "<TAVO_SETTINGS/>";

    ComboboxSubmenu chooser;
    chooser.rebuildMenu (false);
    // The bad names must leave no trace: the text, order and numbering are the same as without
    // them.
    EXPECT_EQ (describeMenu (chooser.getMenu()), fixtureMenu);
    // A folder counts as having presets only through names that can be listed. Leaving out folders
    // takes no numbers away, so the next id stays 13.
    chooser.skipFoldersWithoutPresets = true;
    chooser.rebuildMenu (false);
    EXPECT_EQ (chooser.getNextItemId(), 13);
}

TEST_F (PresetMenuTest, DisplayNames)
{
    // Only the part after the last slash counts, and only its last extension goes: "Pad.2.vlp"
    // keeps ".2", while "Vol.1" without .vlp loses ".1". A name that is nothing but an extension
    // stays whole, and a backslash does not separate folders.
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = { { "/P/Bass/Deep One.vlp", "Deep One" }, { "/P/Pad.2.vlp", "Pad.2" }, { "/P/Vol.1", "Vol" },
                  { "/P/.vlp", ".vlp" },                  { "/P/Bass", "Bass" },       { "/P/a\\b.vlp", "a\\b" },
                  { "Init", "Init" },                     { "", "" } };
    for (const auto& c : cases)
        EXPECT_EQ (ComboboxSubmenu::displayNameOf (c.path), juce::String (c.name)) << c.path;
}

TEST_F (PresetMenuTest, SettingTheCurrentPresetByPathTextOrInit)
{
    ComboboxSubmenu chooser;
    chooser.setCurrentPreset (path ("Bass/Pad.2.vlp"), false, false);
    expectCurrent (chooser, 8, "Pad.2", "the first call scans before it looks the path up");

    // The rows share one chooser and their order matters. The third row makes item 1 current, and
    // the rows marked "index kept" expect 1 because of that; the last row then drops to 0.
    const struct
    {
        juce::String text;
        bool asIs;
        int id;
        const char* name;
    } cases[] = {
        { "Init", false, 12, "Init" },                          // the root's own Init.vlp, not item 1
        { path ("Back\\slash.vlp"), false, 11, "Back\\slash" }, // no separator rewrite
        { path ("Arp 9") + "//Pluck.vlp", false, 1, "Pluck" },  // compared as files
        { path ("Gone.vlp"), false, 1, "Gone" },                // a missing file: index kept
        { path ("Bass"), false, 1, "Bass" },                    // a folder: index kept
        { "", false, 1, "" },
        { "relative/Lead.vlp", false, 1, "Lead" },
        { "Any text/x.vlp", true, 1, "Any text/x.vlp" },
        { path ("notes.txt"), false, 0, "notes" }, // an existing file that is not listed
    };
    for (const auto& c : cases)
    {
        chooser.setCurrentPreset (c.text, c.asIs, false);
        expectCurrent (chooser, c.id, c.name, c.text);
    }

    // Items 1 to 11 still exist, so this shows that "Init" does not fall back to the first item
    // when the presets folder has no such file.
    root.getChildFile ("Init.vlp").deleteFile();
    chooser.setCurrentPreset ("Init", false, true);
    expectCurrent (chooser, 0, "Init", "no root Init.vlp: nothing current, though folders come first");

    chooser.setCurrentPreset (path ("Arp 10/Lead.vlp"), false, false);
    // The new folder sorts before all the others and its preset becomes item 1, which moves Lead
    // from 5 to 6.
    write (root.getChildFile ("Arp 0/New.vlp"));
    chooser.rebuildMenu (false);
    expectCurrent (chooser, 6, "Lead", "a rescan keeps the current preset though its number moved");
}

// Each row sets its own starting point, takes one step and expects one announcement. Of the 12
// items, a step forward from 12 gives 1 and a step back from 1 gives 12. With a rebuild pending
// nothing is current, so forward starts at the first item and back at the last.
TEST_F (PresetMenuTest, SteppingWrapsBothWaysAndAnnouncesEachStep)
{
    ComboboxSubmenu chooser;
    ChangeCounter listener;
    chooser.addChangeListener (&listener);

    const struct
    {
        const char* from; // a preset, "Init", or "" for a pending deferred rebuild
        bool next;
        int id;
        const char* name;
    } cases[] = { { "Init", true, 1, "Pluck" },             { "Arp 9/Pluck.vlp", false, 12, "Init" },
                  { "Arp 10/Lead.vlp", true, 6, "Secret" }, { "Arp 10/Lead.vlp", false, 4, "Sub" },
                  { "", true, 1, "Pluck" },                 { "", false, 12, "Init" } };
    for (const auto& c : cases)
    {
        const juce::String from (c.from);
        // A deferred rebuild puts the chooser into the pending state without any file having
        // changed.
        if (from.isEmpty())
            chooser.rebuildMenu (true);
        else
            chooser.setCurrentPreset (from == "Init" ? from : path (c.from), false, false);
        const auto where = (from.isEmpty() ? juce::String ("pending rebuild") : from) + (c.next ? " next" : " previous");

        // Reset after the starting point is set, so that only the step itself is counted.
        listener.count = 0;
        if (c.next)
            chooser.selectNext();
        else
            chooser.selectPrevious();
        // Delivers a waiting change message now, without running the message loop. Several changes
        // before this call would reach the listener as one.
        chooser.dispatchPendingMessages();
        expectCurrent (chooser, c.id, c.name, where);
        EXPECT_EQ (listener.count, 1) << where;
    }
    // The listener is declared after the chooser and so is destroyed first; it has to be off the
    // list by then.
    chooser.removeChangeListener (&listener);
}

TEST_F (PresetMenuTest, APickThatIsGoneLoadsNothing)
{
    ComboboxSubmenu chooser;
    ChangeCounter listener;
    chooser.addChangeListener (&listener);
    chooser.setCurrentPreset ("Init", false, false);

    // Deleted behind the chooser's back: the menu still offers Zed 2 as item 2 until something
    // makes it scan again.
    root.getChildFile ("Arp 9/Zed 2.vlp").deleteFile();
    // 2 has to come first, since after the rescan that number belongs to Zed 10. 0 and 500 are no
    // item's number. With one preset gone, Init moves from 12 to 11, and that is expected in each
    // round.
    for (const int id : { 2, 0, 500 })
    {
        chooser.selectItem (id);
        chooser.dispatchPendingMessages();
        EXPECT_EQ (listener.count, 0) << id;
        expectCurrent (chooser, 11, "Init", "the loaded preset stays current after the rescan");
    }
    EXPECT_FALSE (describeMenu (chooser.getMenu()).contains ("Zed 2"));

    // Deleting the current preset and rescanning at once leaves nothing current; the
    // next step starts from the first preset.
    chooser.selectItem (2);
    chooser.dispatchPendingMessages();
    expectCurrent (chooser, 2, "Zed 10", "picked");
    root.getChildFile ("Arp 9/Zed 10.vlp").deleteFile();
    chooser.rebuildMenu (false);
    // The label keeps the deleted preset's name although nothing is current any more.
    expectCurrent (chooser, 0, "Zed 10", "deleted");
    chooser.selectNext();
    chooser.dispatchPendingMessages();
    expectCurrent (chooser, 1, "Pluck", "next after the delete");
    // One announcement for the pick and one for the step; neither the delete nor the rescan
    // announces anything.
    EXPECT_EQ (listener.count, 2);

    chooser.removeChangeListener (&listener);
}

// With no preset on disk (never any, or all deleted since the last scan) a step shows
// an empty name, not the last one, and announces it: the empty path loads nothing.
TEST_F (PresetMenuTest, SteppingWithNoPresetOnDiskShowsAnEmptyName)
{
    struct Case { const char* name; bool scannedWithPresets; bool next; };
    const Case cases[] = {
        { "all deleted since the scan, next", true, true },
        { "all deleted since the scan, previous", true, false },
        { "never any, next", false, true },
        { "never any, previous", false, false },
    };
    for (const auto& c : cases)
    {
        // Each case deletes the whole tree, so the fixture is built again for the next one. gtest
        // itself calls SetUp only once per test.
        SetUp();
        ComboboxSubmenu chooser;
        ChangeCounter listener;
        chooser.addChangeListener (&listener);
        if (c.scannedWithPresets)
            chooser.setCurrentPreset (path ("Bass/Deep One.vlp"), false, false);
        else
            chooser.setCurrentPreset ("Old Name", true, false);
        // The folder is emptied but still there, so the step finds a valid root with nothing in
        // it.
        root.deleteRecursively();
        root.createDirectory();

        if (c.next)
            chooser.selectNext();
        else
            chooser.selectPrevious();
        chooser.dispatchPendingMessages();
        expectCurrent (chooser, 0, "", c.name);
        EXPECT_EQ (listener.count, 1) << c.name;
        // With no presets listed, the separator above the folder item goes as well.
        EXPECT_EQ (describeMenu (chooser.getMenu()), "Open presets folder [99999]\n") << c.name;
        chooser.removeChangeListener (&listener);
    }
}

// The requests come at about 0, 300 and 600 ms, so the one scan is due at about 1600 ms. Files
// written in between show whether it has happened: New appears with the scan, Newer must not
// appear after it.
TEST_F (PresetMenuTest, DeferredRequestsInARowGiveOneScanASecondAfterTheLast)
{
    ComboboxSubmenu chooser;
    chooser.setCurrentPreset ("Init", false, false);
    write (root.getChildFile ("New.vlp"));
    const auto listsNew = [&] { return chooser.getPresetPaths().contains (path ("New.vlp")); };
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };

    const auto first = now();
    chooser.rebuildMenu (true);
    expectCurrent (chooser, -1, "Init", "nothing is current while the rebuild waits");
    runMessageLoopFor (300);
    chooser.rebuildMenu (true);
    runMessageLoopFor (300);
    chooser.rebuildMenu (true);
    const auto last = now();
    // The requests must all come before the first one's second has run out; on a machine too slow
    // for that, the timing below would mean nothing.
    ASSERT_LT (last - first, 1000.0) << "the requests came within a second";

    // If later requests did not restart the wait, the scan would come 1000 ms after the first one.
    // Looking at 1150 ms leaves room for a late timer.
    runMessageLoopUntil ([&] { return now() > first + 1150.0; });
    // Checked only while the last request's own second is still running; if the loop was held up
    // longer, the scan may rightly have happened.
    if (now() < last + 950.0)
    {
        EXPECT_FALSE (listsNew()) << "a second after the first request, the later ones still wait";
    }

    ASSERT_TRUE (runMessageLoopUntil (listsNew, 5000));
    // 5 ms less than a second, to allow for the timer and this clock not agreeing exactly.
    EXPECT_GE (now() - last, 995.0);
    EXPECT_EQ (chooser.getCurrentIndex(), -1) << "the scan leaves the pending state alone";

    write (root.getChildFile ("Newer.vlp"));
    // Longer than the one-second delay, so a second scan left over from the earlier requests would
    // have found the new file by now.
    runMessageLoopFor (1300);
    EXPECT_FALSE (chooser.getPresetPaths().contains (path ("Newer.vlp"))) << "one scan, no second";
}

// A script named xdg-open, placed first on PATH, stands in for the file browser and writes down
// what it was given. The cases cover a missing folder, a plain file, a name full of shell
// characters and the default folder.
TEST_F (PresetMenuTest, OpenPresetsFolderHandsTheFolderItselfToTheFileBrowser)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto bin = home.getChildFile ("fake-bin");
    const auto record = home.getChildFile ("xdg-open.log");
    const auto fake = bin.getChildFile ("xdg-open");
    bin.createDirectory();
    // The script appends the number of its arguments and then each one on its own line, so a path
    // that was split into words shows up as a count other than 1. The line ending is given because
    // JUCE's default would put a carriage return after /bin/sh, and the script would not start.
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + record.getFullPathName()
                                       + "'\n",
                                       false, false, "\n"));
    ASSERT_TRUE (fake.setExecutePermission (true));
    // Has to live until the last case has been opened, since the program is looked up on PATH at
    // each launch.
    ScopedPathPrefix onPath (bin);

    // Anything a shell ran would land in the working folder.
    const auto workFolder = home.getChildFile ("cwd");
    workFolder.createDirectory();
    const auto previousWorkFolder = juce::File::getCurrentWorkingDirectory();
    workFolder.setAsCurrentWorkingDirectory();

    ComboboxSubmenu chooser;
    ChangeCounter listener;
    chooser.addChangeListener (&listener);
    chooser.setCurrentPreset (path ("Bass/Pad.2.vlp"), false, false);

    // If this path went through a shell, even inside double quotes, the $(touch x) in it would run
    // and leave a file named x.
    const auto awkward = home.getChildFile ("a\"$(touch x)\"b");
    awkward.createDirectory();
    home.getChildFile ("notes.txt").replaceWithText ("not a folder");
    // The two cases that must open nothing come first. Their check can pass at once, but the log
    // only grows, so a late entry from either one would spoil the comparisons that follow.
    const struct
    {
        juce::File folder; // none: the presets folder
        bool opens;
    } cases[] = { { home.getChildFile ("Missing"), false },
                  { home.getChildFile ("notes.txt"), false },
                  { awkward, true },
                  { {}, true } };

    juce::String expected;
    for (const auto& c : cases)
    {
        chooser.customFolder = c.folder == juce::File() ? juce::String() : c.folder.getFullPathName();
        chooser.selectItem (ComboboxSubmenu::openPresetsFolderId);
        if (c.opens)
            expected << "1\n" << (c.folder == juce::File() ? root : c.folder).getFullPathName() << "\n";
        // The script runs as a process of its own, so its output is waited for.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return record.loadFileAsString() == expected; }, 5000))
            << c.folder.getFullPathName() << ":\n" << record.loadFileAsString();
    }
    EXPECT_EQ (record.loadFileAsString(), expected) << "the missing folder and the file opened nothing";
    EXPECT_TRUE (workFolder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_FALSE (home.getChildFile ("x").exists());
    // The working folder belongs to the whole process and would otherwise stay changed for the
    // tests that follow.
    previousWorkFolder.setAsCurrentWorkingDirectory();
    EXPECT_EQ (countZombieChildren(), 0) << "no child is left for the host to reap";

    // Would deliver any announcement still waiting, so the 0 below means that none was made.
    chooser.dispatchPendingMessages();
    EXPECT_EQ (listener.count, 0);
    expectCurrent (chooser, 8, "Pad.2", "the item changes nothing else");
    chooser.removeChangeListener (&listener);

    // A program that cannot be found has to be reported to the caller, although the launch is
    // detached; so does an empty command.
    EXPECT_FALSE (startDetachedProgram ({ "tavo-no-such-program" }));
    EXPECT_FALSE (startDetachedProgram ({}));
}

// Works with a real menu window: picks an item, replaces the menu by an override, then destroys
// the chooser while its menu is open and picks once more.
TEST_F (PresetMenuTest, AClickOpensTheMenuAndAResultAfterTheChooserIsGoneIsDropped)
{
    // A single preset makes it certain which item the first Down key reaches.
    root.deleteRecursively();
    write (root.getChildFile ("Solo.vlp"));

    juce::Component window;
    window.setBounds (100, 100, 300, 60);
    // On the heap, so that it can be destroyed while its menu is still open.
    auto chooser = std::make_unique<ComboboxSubmenu>();
    window.addAndMakeVisible (*chooser);
    chooser->setBounds (20, 10, 202, 25);
    window.addToDesktop (0);
    window.setVisible (true);
    ChangeCounter listener;
    chooser->addChangeListener (&listener);

    EXPECT_EQ (chooser->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (chooser->getNameLabel().getBounds(), chooser->getLocalBounds());
    EXPECT_EQ (chooser->getNameLabel().findColour (juce::Label::textColourId), juce::Colour (0xffd2d2d2));
    EXPECT_EQ (chooser->getNameLabel().getFont().getHeight(), 14.0f);
    // Both start as true, so the check proves that the call has set them to false.
    bool self = true, children = true;
    chooser->getNameLabel().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "clicks reach the chooser";

    // There is no Init.vlp here, so nothing is current when the menu opens and picking Solo is a
    // real change. The menu opens asynchronously, so the front modal component is polled for up to
    // two seconds; the result is null if none appears.
    const auto openMenu = [&]() -> juce::Component*
    {
        chooser->setCurrentPreset ("Init", false, true);
        chooser->mouseDown (mouseEventFor (*chooser));
        juce::Component* menuWindow = nullptr;
        runMessageLoopUntil ([&]
        {
            menuWindow = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            return menuWindow != nullptr;
        }, 2000);
        return menuWindow;
    };
    const auto pickFirstItem = [] (juce::Component* menuWindow)
    {
        // Down highlights the first item and Return picks it. The result reaches the chooser
        // later, through the message loop.
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    };

    auto* menuWindow = openMenu();
    ASSERT_NE (menuWindow, nullptr) << "a click opens the menu";
    EXPECT_GE (menuWindow->getWidth(), chooser->getWidth());
    pickFirstItem (menuWindow);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return listener.count == 1; }, 2000));
    EXPECT_EQ (chooser->getCurrentPresetPath(), path ("Solo.vlp"));

    int overrides = 0;
    chooser->clickOverride = [&] { ++overrides; };
    chooser->mouseDown (mouseEventFor (*chooser));
    runMessageLoopFor (100);
    EXPECT_EQ (overrides, 1);
    // dismissAllActiveMenus returns true when it had a menu to close, so false means that none was
    // open.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the override replaces the menu";
    // With the override gone, the next click opens the menu again.
    chooser->clickOverride = nullptr;

    menuWindow = openMenu();
    ASSERT_NE (menuWindow, nullptr);
    chooser->removeChangeListener (&listener);
    // The menu window is still open when its chooser goes. The keys follow before the message loop
    // runs again, so the pick's result arrives when there is no chooser left to take it.
    chooser.reset();
    pickFirstItem (menuWindow);
    runMessageLoopFor (200);
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoopFor (50);
    // Still 1, from the first pick.
    EXPECT_EQ (listener.count, 1);
}
