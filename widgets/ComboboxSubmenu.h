#pragma once

// The top bar's preset chooser: a field showing the current preset's name that opens
// a menu of every preset on disk, one submenu per folder, the current one ticked,
// and "Open presets folder" last. Presets are numbered from 1 in menu order; the
// chooser steps through them with wrap-around. It never loads a preset: a pick shows
// the name and sends a change message, and the listener loads getCurrentPresetPath().
// Message thread only.

#include "processor/CorvelSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace corvel
{

class ComboboxSubmenu : public juce::Component, public juce::ChangeBroadcaster, private juce::Timer
{
public:
    ComboboxSubmenu();
    ~ComboboxSubmenu() override;

    static constexpr int openPresetsFolderId = 99999;
    static constexpr int deferredRebuildMs = 1000;

    // Deferred: no preset is current until the next selection, and the folders are
    // scanned once, a second after the last of a run of requests. Otherwise now.
    void rebuildMenu (bool deferred);

    // As plain text, or as a preset path (its name shown, its item made current), or
    // "Init" (the presets folder's own "Init.vlp", when listed). A path is looked up in
    // the menu as built, so the first call builds it.
    void setCurrentPreset (const juce::String& text, bool showTextAsIs, bool rebuildFirst);

    // A menu result: a preset (the menu is rescanned first; a preset that is no longer
    // listed changes nothing and loads nothing) or "Open presets folder".
    void selectItem (int id);

    // Empty when no listed preset is current.
    juce::String getCurrentPresetPath() const;

    // With no preset on disk any more, a step shows an empty name and announces it.
    void selectNext();
    void selectPrevious();

    // The last part of the path up to its last dot, or all of it when the only dot is
    // its first character or there is none: "Pad.2.vlp" shows as "Pad.2".
    static juce::String displayNameOf (const juce::String& path);

    // 1 to getNextItemId() - 1 name a preset; 0 none; -1 while a deferred rebuild waits.
    int getCurrentIndex() const noexcept { return currentIndex; }
    int getNextItemId() const noexcept { return nextItemId; }
    const juce::StringArray& getPresetPaths() const noexcept { return presetPaths; }
    const juce::PopupMenu& getMenu() const noexcept { return menu; }
    const juce::Label& getNameLabel() const noexcept { return nameLabel; }

    // When set, a click calls it instead of opening the menu.
    std::function<void()> clickOverride;

    // Where presets are looked for; all empty by default (the settings' presets folder).
    juce::String customFolder;
    juce::StringArray excludedFolderNames; // a folder's own name, case-sensitive
    bool skipFoldersWithoutPresets = false;
    juce::StringArray extraRoots;          // when given, these replace the single root

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void timerCallback() override;

    void buildMenuNow();
    void addFolderMenus (juce::PopupMenu& target, const juce::File& folder, std::vector<juce::String>& branch);
    void addPresetItems (juce::PopupMenu& target, const juce::File& folder);
    juce::File getRootFolder() const;     // the one that "Open presets folder" opens
    std::vector<juce::File> getRoots() const; // the folders the menu lists, in order
    int findItemId (const juce::String& path) const;
    void setCurrentIndex (int index);
    void showNoPresetWhenNoneIsListed();

    juce::Label nameLabel;
    juce::PopupMenu menu;
    juce::StringArray presetPaths; // the path of item k at k - 1
    bool menuBuilt = false;
    int nextItemId = 0;
    int currentIndex = 0;
    juce::uint32 lastDeferredRequestMs = 0;
    CorvelSettings settings;

    JUCE_DECLARE_NON_COPYABLE (ComboboxSubmenu)
};

} // namespace corvel
