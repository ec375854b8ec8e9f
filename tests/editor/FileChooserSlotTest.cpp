// The window's one file dialog at a time: requests reach the launcher whole, the
// answer reaches its caller once, and a replaced or destroyed dialog's answer is dropped.
#include "editor/FileChooserSlot.h"

#include <gtest/gtest.h>

#include <vector>

using corvel::FileChooserRequest;
using corvel::FileChooserSlot;

namespace
{
struct ScriptedDialogs
{
    std::vector<FileChooserRequest> requests;
    std::vector<FileChooserSlot::Answer> pending;

    FileChooserSlot::Launcher launcher()
    {
        return [this] (const FileChooserRequest& request, FileChooserSlot::Answer answer)
        {
            requests.push_back (request);
            pending.push_back (std::move (answer));
        };
    }
};
} // namespace

TEST (FileChooserSlot, AnswersReachOnlyTheDialogInProgress)
{
    ScriptedDialogs dialogs;
    FileChooserSlot slot;
    slot.setLauncher (dialogs.launcher());

    std::vector<juce::String> answers;
    const auto record = [&] (const char* who) {
        return [&answers, who] (const juce::Array<juce::File>& chosen) {
            answers.push_back (juce::String (who) + ":" + (chosen.isEmpty() ? "cancelled" : chosen[0].getFileName()));
        };
    };

    FileChooserRequest save;
    save.title = "Save Preset";
    save.initialFileOrDirectory = juce::File ("/tmp/presets/Bass.vlp");
    save.filePatterns = "*.vlp";
    save.flags = juce::FileBrowserComponent::saveMode;
    slot.launch (save, record ("save"));
    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Save Preset");
    EXPECT_EQ (dialogs.requests[0].initialFileOrDirectory, save.initialFileOrDirectory);
    EXPECT_EQ (dialogs.requests[0].filePatterns, "*.vlp");
    EXPECT_EQ (dialogs.requests[0].flags, juce::FileBrowserComponent::saveMode);

    // A second dialog replaces the first: the first's late answer is dropped.
    slot.launch (FileChooserRequest {}, record ("import"));
    dialogs.pending[0] ({ juce::File ("/tmp/presets/Old.vlp") });
    dialogs.pending[1] ({ juce::File ("/tmp/presets/New.vlp") });
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0], "import:New.vlp");

    // Closed, or destroyed: nothing more arrives.
    slot.launch (FileChooserRequest {}, record ("closed"));
    slot.close();
    dialogs.pending[2] ({ juce::File ("/tmp/x.vcs") });
    {
        FileChooserSlot gone;
        gone.setLauncher (dialogs.launcher());
        gone.launch (FileChooserRequest {}, record ("gone"));
    }
    dialogs.pending[3] ({ juce::File ("/tmp/y.vcs") });
    EXPECT_EQ (answers.size(), 1u);

    // A cancelled dialog answers with no file.
    slot.launch (FileChooserRequest {}, record ("cancelled"));
    dialogs.pending[4] ({});
    ASSERT_EQ (answers.size(), 2u);
    EXPECT_EQ (answers[1], "cancelled:cancelled");
}
