#pragma once

// The editor window's one file dialog at a time. Launching a dialog replaces the one
// in progress, whose answer is then dropped; destroying the slot drops any answer
// too. What actually shows the dialog is a launcher the owner may replace, so tests
// answer requests themselves and never open a desktop dialog.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvel
{

struct FileChooserRequest
{
    juce::String title;
    juce::File initialFileOrDirectory;
    juce::String filePatterns;   // e.g. "*.vlp"; empty offers every file
    int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    bool useNativeDialog = true; // false: JUCE's own dialog (it can offer files and folders at once)
};

class FileChooserSlot
{
public:
    // The chosen files; empty when the user cancelled.
    using Answer = std::function<void (const juce::Array<juce::File>& chosen)>;
    // Shows the request and calls the answer once, later, on the message thread.
    using Launcher = std::function<void (const FileChooserRequest& request, Answer answer)>;

    FileChooserSlot();
    ~FileChooserSlot();

    void launch (const FileChooserRequest& request, Answer onChosen);

    // Drops the dialog in progress, if any, without answering.
    void close();

    // Tests answer requests through this; an empty launcher restores the desktop dialog.
    void setLauncher (Launcher newLauncher);

private:
    void launchDesktopDialog (const FileChooserRequest& request, Answer answer);

    Launcher launcher;
    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<int> current; // one per launch; an answer whose launch is gone is dropped

    JUCE_DECLARE_NON_COPYABLE (FileChooserSlot)
};

} // namespace corvel
