// Preset packs unpacked from other systems carry file names that aren't UTF-8 (a
// Latin-1 "Voilà"). Every listing a user sees (the framework's iterator, which
// findChildFiles uses, the preset menu, and the file browser's contents list behind
// the import chooser) leaves such names out and lists the rest. JUCE's String
// mis-sizes its buffer on them, which the ASan lane reports as a heap overflow.
#include "widgets/ComboboxSubmenu.h"

#include "GuiTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace corvel;
using namespace tavo::test;

namespace
{
struct NameCase
{
    const char* bytes;
    bool listed;
    const char* what;
};

const NameCase fileNames[] = {
    { "Brass.vlp", true, "plain" },
    { "Caf\xc3\xa9 Lead.vlp", true, "an accent in UTF-8" },
    { "Voil\xe0 Brass Ensemble.vlp", false, "Latin-1: a lead byte before a space" },
    { "Caf\xe9.vlp", false, "Latin-1: a lead byte before a dot" },
    { ".\xaf.vlp", false, "a stray continuation byte" },
    { "\xc1\xbf.vlp", false, "an overlong sequence" },
    { "Pad \xf4\x90\x80\x80.vlp", false, "a code point above U+10FFFF" },
};

// A folder from a Latin-1 system and a link to it under a name of ours.
const char* const latin1Folder = "Voil\xe0 Brass Ensemble";
const char* const linkToLatin1Folder = "Linked Pads";

std::string bytesOf (const juce::File& folder, const char* name)
{
    return folder.getFullPathName().toStdString() + "/" + name;
}

// The names go to the system as bytes: a juce::File can't hold the bad ones.
void makeFile (const juce::File& folder, const char* name)
{
    const auto fd = ::open (bytesOf (folder, name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE (fd, 0) << name;
    const char text[] = "<TAVO_SETTINGS/>";
    EXPECT_EQ (::write (fd, text, sizeof (text) - 1), static_cast<ssize_t> (sizeof (text) - 1));
    ::close (fd);
}

// Works in the folder named by those bytes while it lives.
struct ScopedWorkingFolder
{
    explicit ScopedWorkingFolder (const std::string& path)
    {
        entered = previous >= 0 && ::chdir (path.c_str()) == 0;
    }
    ~ScopedWorkingFolder()
    {
        if (previous >= 0)
        {
            EXPECT_EQ (::fchdir (previous), 0);
            ::close (previous);
        }
    }
    const int previous = ::open (".", O_RDONLY | O_DIRECTORY);
    bool entered = false;
};

class ForeignFileNamesTest : public GuiTest
{
protected:
    void SetUp() override
    {
        folder = CorvelSettings().getPresetsFolder();
        // Through the system: JUCE's deletion can't see the names it can't list.
        std::filesystem::remove_all (folder.getFullPathName().toStdString());
        ASSERT_TRUE (folder.createDirectory());
        for (const auto& name : fileNames)
            makeFile (folder, name.bytes);
        ASSERT_EQ (::mkdir (bytesOf (folder, latin1Folder).c_str(), 0755), 0);
        makeFile (folder, "Voil\xe0 Brass Ensemble/Pad.vlp");
        ASSERT_EQ (::symlink (bytesOf (folder, latin1Folder).c_str(), bytesOf (folder, linkToLatin1Folder).c_str()), 0);
    }

    // The names a listing should give: the valid files and the link's own name.
    static juce::StringArray expectedNames()
    {
        juce::StringArray names;
        for (const auto& name : fileNames)
            if (name.listed)
                names.add (juce::String::fromUTF8 (name.bytes));
        names.add (linkToLatin1Folder);
        return names;
    }

    // One name a line, sorted, so a failure reads as the listing.
    static juce::String sorted (juce::StringArray names)
    {
        names.sort (false);
        return names.joinIntoString ("\n");
    }

    juce::File folder;
};
} // namespace

TEST_F (ForeignFileNamesTest, TheFrameworksIteratorListsTheValidNamesOnly)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getFileName());
    EXPECT_EQ (sorted (names), sorted (expectedNames()));

    // Recursing follows the link into the Latin-1 folder, which is reached under the link's name.
    juce::StringArray recursive;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.vlp",
                                                   juce::File::FollowSymlinks::noCycles))
        recursive.add (file.getRelativePathFrom (folder));
    auto expected = expectedNames();
    expected.removeString (linkToLatin1Folder);
    expected.add (juce::String (linkToLatin1Folder) + "/Pad.vlp");
    EXPECT_EQ (sorted (recursive), sorted (expected));
}

TEST_F (ForeignFileNamesTest, ThePresetMenuListsTheValidPresetsOnly)
{
    ComboboxSubmenu chooser;
    chooser.rebuildMenu (false);
    // The link leads to a folder no String can name: it is listed under its own name.
    EXPECT_EQ (describeMenu (chooser.getMenu()), "Linked Pads >\n"
                                                 "  Pad [1]\n"
                                                 "Brass [2]\n"
                                                 "Caf\xc3\xa9 Lead [3]\n"
                                                 "---\n"
                                                 "Open presets folder [99999]\n");
    const juce::StringArray expectedPaths { folder.getChildFile ("Linked Pads/Pad.vlp").getFullPathName(),
                                            folder.getChildFile ("Brass.vlp").getFullPathName(),
                                            folder.getChildFile (juce::String::fromUTF8 ("Caf\xc3\xa9 Lead.vlp"))
                                                .getFullPathName() };
    EXPECT_EQ (chooser.getPresetPaths().joinIntoString ("\n"), expectedPaths.joinIntoString ("\n"));
}

TEST_F (ForeignFileNamesTest, TheImportChoosersContentsListListsTheValidNamesOnly)
{
    juce::TimeSliceThread thread ("listing");
    thread.startThread();
    juce::DirectoryContentsList list (nullptr, thread);
    list.setDirectory (folder, true, true);
    ASSERT_TRUE (runMessageLoopUntil ([&list] { return ! list.isStillLoading(); }));

    juce::StringArray names;
    for (int i = 0; i < list.getNumFiles(); ++i)
        names.add (list.getFile (i).getFileName());
    EXPECT_EQ (sorted (names), sorted (expectedNames()));
    thread.stopThread (5000);
}

// A program started from a folder of a Latin-1 system: it has no working folder, as
// when the system can't say which, and the file browser opens without a start folder.
TEST_F (ForeignFileNamesTest, AWorkingFolderThatIsntUtf8IsNoneAndTheFileBrowserStillOpens)
{
    const ScopedWorkingFolder inside (bytesOf (folder, latin1Folder));
    ASSERT_TRUE (inside.entered);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), juce::File());

    const juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode
                                                  | juce::FileBrowserComponent::canSelectFiles,
                                              juce::File(), nullptr, nullptr);
    EXPECT_EQ (browser.getRoot(), juce::File());
}
