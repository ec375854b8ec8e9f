#include "ComboboxSubmenu.h"

#include "CorvelLookAndFeel.h"
#include "DesktopLauncher.h"

#include "processor/CheckedText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace corvel
{

namespace
{
constexpr int menuItemHeight = 24;
constexpr int maximumMenuColumns = 2;
const juce::Colour nameColour { 0xffd2d2d2 };

// Natural order, case ignored ("Arp 9" before "Arp 10"); names equal that way keep a
// fixed order whatever order the folder lists them in.
void sortByName (juce::Array<juce::File>& files)
{
    // The case-sensitive second comparison separates names such as "pad" and "Pad"; std::sort does
    // not keep the order of elements that compare equal.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto order = a.getFileName().compareNatural (b.getFileName(), false);
        return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
    });
}

// The system's final path of the file, every link on the way resolved; empty when
// it leads nowhere.
juce::String finalPathOf (const juce::File& file)
{
    char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return {};
    // A link may lead to a folder whose name isn't valid UTF-8: JUCE's String would
    // overflow its buffer on it, and no File could name it faithfully.
    const auto path = stringFromCheckedUtf8 (resolved, std::strlen (resolved));
    std::free (resolved);
    return path.value_or (juce::String());
}

// A linked folder is listed from its final path, a plain one where it is.
juce::File folderBehind (const juce::File& entry)
{
    if (! entry.isSymbolicLink())
        return entry;
    const auto path = finalPathOf (entry);
    // A dead link yields an empty File, which fails the caller's isDirectory test and drops out of
    // the menu.
    return path.isNotEmpty() ? juce::File (path) : juce::File();
}

// The entries of folder whose names match pattern ignoring case, as findChildFiles
// lists them (hidden ones too, a link counted as what it leads to), without the names
// that aren't valid UTF-8: JUCE 7.0.5's own listing corrupts its heap building one,
// and a presets folder may hold a pack unpacked from a Latin-1 system.
juce::Array<juce::File> listFolder (const juce::File& folder, int whatToLookFor, const char* pattern)
{
    namespace fs = std::filesystem;
    juce::Array<juce::File> found;
    std::error_code error;
    fs::directory_iterator entries (fs::path (folder.getFullPathName().toStdString()),
                                    fs::directory_options::skip_permission_denied, error);
    for (const fs::directory_iterator end; ! error && entries != end; entries.increment (error))
    {
        const auto name = entries->path().filename().native();
        const auto text = stringFromCheckedUtf8 (name.data(), name.size());
        if (! text || ! text->matchesWildcard (pattern, true))
            continue;
        std::error_code ignored;
        const bool isFolder = entries->is_directory (ignored);
        if ((whatToLookFor & (isFolder ? juce::File::findDirectories : juce::File::findFiles)) != 0)
            found.add (folder.getChildFile (*text));
    }
    return found;
}

// Keeps relative text from being resolved against the working directory. Callers test for the
// empty File or let a directory check reject it.
juce::File absoluteFileOrNone (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

ComboboxSubmenu::ComboboxSubmenu()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (CorvelLookAndFeel::makeFont (14.0f));
    nameLabel.setColour (juce::Label::textColourId, nameColour);
    // The label covers the whole component, so it must let clicks through for mouseDown here to
    // receive them.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);
    menu.setLookAndFeel (&getLookAndFeel());
}

ComboboxSubmenu::~ComboboxSubmenu() = default;

juce::String ComboboxSubmenu::displayNameOf (const juce::String& path)
{
    // Without a separator the search gives -1, and adding 1 starts the substring at 0, so a bare
    // file name is kept whole.
    const auto lastPart = path.substring (path.lastIndexOfChar (juce::File::getSeparatorChar()) + 1);
    const auto dot = lastPart.lastIndexOfChar ('.');
    return dot > 0 ? lastPart.substring (0, dot) : lastPart;
}

void ComboboxSubmenu::rebuildMenu (bool deferred)
{
    if (! deferred)
    {
        buildMenuNow();
        return;
    }
    // The tick goes at once, but the old items and paths stay in place until the scan runs.
    setCurrentIndex (-1);
    lastDeferredRequestMs = juce::Time::getMillisecondCounter();
    // Restarting the timer pushes the scan back: requests at 0, 400 and 800 ms lead to one scan at
    // about 1800 ms.
    startTimer (deferredRebuildMs);
}

void ComboboxSubmenu::timerCallback()
{
    // A restarted framework timer may fire up to a tick of its thread early.
    const auto waitedMs = static_cast<int> (juce::Time::getMillisecondCounter() - lastDeferredRequestMs);
    if (waitedMs < deferredRebuildMs)
    {
        startTimer (deferredRebuildMs - waitedMs);
        return;
    }
    // The timer repeats until stopped, so without this the folders would be scanned again and
    // again.
    stopTimer();
    rebuildMenu (false);
}

std::vector<juce::File> ComboboxSubmenu::getRoots() const
{
    if (extraRoots.isEmpty())
        return { getRootFolder() };
    std::vector<juce::File> roots;
    for (const auto& root : extraRoots)
        roots.push_back (absoluteFileOrNone (root));
    return roots;
}

// A custom folder that is not an absolute path gives the empty File; it does not fall back to the
// settings' folder.
juce::File ComboboxSubmenu::getRootFolder() const
{
    return customFolder.isNotEmpty() ? absoluteFileOrNone (customFolder) : settings.getPresetsFolder();
}

// Numbering runs on across all roots, and within a folder the submenus come before its own
// presets. A root with a subfolder of two presets and one preset of its own numbers them 1, 2 and
// 3.
void ComboboxSubmenu::buildMenuNow()
{
    // The current preset keeps its tick by its path: a rescan that added or removed
    // presets renumbers the items.
    const auto current = getCurrentPresetPath();

    menu.clear();
    presetPaths.clear();
    nextItemId = 1;

    for (const auto& root : getRoots())
    {
        if (! root.isDirectory())
            continue;
        // Starts the branch with the root itself, so that a link back to the root is recognised
        // too.
        std::vector<juce::String> branch { finalPathOf (root) };
        addFolderMenus (menu, root, branch);
        addPresetItems (menu, root);
    }

    menu.addSeparator();
    menu.addItem (openPresetsFolderId, "Open presets folder", true, false);
    menuBuilt = true;
    // Runs last because ticks are set on existing items. A current number of 0 or -1 is kept as it
    // is; a positive one is looked up again and becomes 0 if its preset has gone.
    setCurrentIndex (currentIndex > 0 ? findItemId (current) : currentIndex);
}

void ComboboxSubmenu::addFolderMenus (juce::PopupMenu& target, const juce::File& folder,
                                      std::vector<juce::String>& branch)
{
    auto entries = listFolder (folder, juce::File::findDirectories, "*");
    sortByName (entries);

    for (const auto& entry : entries)
    {
        const auto sub = folderBehind (entry);
        if (! sub.isDirectory() || excludedFolderNames.contains (sub.getFileName(), false))
            continue;
        if (skipFoldersWithoutPresets
            && listFolder (sub, juce::File::findFilesAndDirectories, "*.vlp").isEmpty())
            continue;

        // A link back up to a folder being listed would list it again, without end.
        const auto finalPath = finalPathOf (sub);
        if (std::find (branch.begin(), branch.end(), finalPath) != branch.end())
            continue;

        branch.push_back (finalPath);
        juce::PopupMenu submenu;
        addFolderMenus (submenu, sub, branch);
        addPresetItems (submenu, sub);
        branch.pop_back();
        target.addSubMenu (sub.getFileName(), std::move (submenu), true);
    }
}

void ComboboxSubmenu::addPresetItems (juce::PopupMenu& target, const juce::File& folder)
{
    auto files = listFolder (folder, juce::File::findFiles, "*.vlp");
    sortByName (files);

    for (const auto& file : files)
    {
        presetPaths.add (file.getFullPathName());
        target.addItem (nextItemId++, displayNameOf (file.getFullPathName()), true, false);
    }
}

// Returns 0 for a relative, empty or unlisted path. If a file is listed twice, its lowest number
// wins.
int ComboboxSubmenu::findItemId (const juce::String& path) const
{
    const auto wanted = absoluteFileOrNone (path);
    if (wanted == juce::File())
        return 0;
    for (int i = 0; i < presetPaths.size(); ++i)
        if (juce::File (presetPaths[i]) == wanted)
            return i + 1;
    return 0;
}

void ComboboxSubmenu::setCurrentIndex (int index)
{
    currentIndex = index;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        // Submenu entries and separators carry id 0, so without the first two checks they would
        // match a current index of 0.
        if (item.subMenu == nullptr && ! item.isSeparator)
            item.isTicked = item.itemID == currentIndex && item.itemID != openPresetsFolderId;
    }
}

void ComboboxSubmenu::setCurrentPreset (const juce::String& text, bool showTextAsIs, bool rebuildFirst)
{
    if (rebuildFirst)
        rebuildMenu (false);

    // Changes the label alone; the current preset and its tick stay as they were.
    if (showTextAsIs)
    {
        nameLabel.setText (text, juce::dontSendNotification);
        return;
    }

    // Items exist only once the folders were scanned.
    if (! menuBuilt)
        rebuildMenu (false);

    if (text == "Init")
    {
        nameLabel.setText (text, juce::dontSendNotification);
        int id = 0;
        for (const auto& root : getRoots())
        {
            if (root != juce::File())
                id = findItemId (root.getChildFile ("Init.vlp").getFullPathName());
            if (id != 0)
                break;
        }
        // With no "Init.vlp" listed the id is still 0, which clears the tick.
        setCurrentIndex (id);
        return;
    }

    nameLabel.setText (displayNameOf (text), juce::dontSendNotification);
    // A path with no file behind it changes the label but keeps the current item; an existing file
    // outside the menu makes the current index 0.
    if (absoluteFileOrNone (text).existsAsFile())
        setCurrentIndex (findItemId (text));
}

juce::String ComboboxSubmenu::getCurrentPresetPath() const
{
    return currentIndex > 0 && currentIndex < nextItemId ? presetPaths[currentIndex - 1] : juce::String();
}

void ComboboxSubmenu::selectItem (int id)
{
    if (id == openPresetsFolderId)
    {
        openFolderInFileBrowser (getRootFolder());
        return;
    }

    // The path is taken before the rescan, while the id still matches the list the user chose
    // from. An id out of range gives an empty path, which is not found below.
    const auto picked = id > 0 && id < nextItemId ? presetPaths[id - 1] : juce::String();
    rebuildMenu (false);

    // Gone since the menu was shown: its number may name another preset now.
    const auto pickedId = findItemId (picked);
    if (pickedId == 0)
        return;

    setCurrentIndex (pickedId);
    nameLabel.setText (displayNameOf (picked), juce::dontSendNotification);
    // Sent asynchronously, after the index is set, so a listener that asks for the current path
    // gets the new pick. Choosing the current preset again also sends it.
    sendChangeMessage();
}

void ComboboxSubmenu::selectNext()
{
    if (! menuBuilt)
        rebuildMenu (false);
    auto id = std::max (currentIndex + 1, 1);
    if (id >= nextItemId)
        id = 1;
    selectItem (id);
    showNoPresetWhenNoneIsListed();
}

void ComboboxSubmenu::selectPrevious()
{
    if (! menuBuilt)
        rebuildMenu (false);
    auto id = currentIndex - 1;
    if (id < 1)
        id = nextItemId - 1;
    selectItem (id);
    showNoPresetWhenNoneIsListed();
}

// A step after the rescan found no preset on disk: the field names none rather than
// one that is gone, and the listener hears it (the empty path loads nothing).
void ComboboxSubmenu::showNoPresetWhenNoneIsListed()
{
    if (! presetPaths.isEmpty())
        return;
    setCurrentIndex (0);
    nameLabel.setText ({}, juce::dontSendNotification);
    sendChangeMessage();
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    if (clickOverride)
    {
        clickOverride();
        return;
    }

    // The menu opens as last built. The call returns at once and the component may be deleted
    // while the menu is open, hence the safe pointer; a result of 0 means it was dismissed without
    // a pick.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withMinimumWidth (getWidth())
                            .withMaximumNumColumns (maximumMenuColumns)
                            .withStandardItemHeight (menuItemHeight),
                        [safe = juce::Component::SafePointer<ComboboxSubmenu> (this)] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                safe->selectItem (result);
                        });
}

void ComboboxSubmenu::resized()
{
    nameLabel.setBounds (getLocalBounds());
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    // A PopupMenu is not a component and inherits no look from a parent, so each change is passed
    // on here.
    menu.setLookAndFeel (&getLookAndFeel());
}

} // namespace corvel
