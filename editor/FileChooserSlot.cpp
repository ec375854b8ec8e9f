/*
 * Runs one file dialog at a time: launch drops the previous one, wraps the caller's answer in a
 * guard and passes it with the request to the replaceable launcher, or to the desktop dialog when
 * none is set.
 */
#include "editor/FileChooserSlot.h"

namespace corvel
{

FileChooserSlot::FileChooserSlot() = default;

FileChooserSlot::~FileChooserSlot()
{
    close();
}

void FileChooserSlot::launch (const FileChooserRequest& request, Answer onChosen)
{
    close();
    current = std::make_shared<int> (0);

    // The guard holds only a weak reference, so once close resets current, a late answer is
    // ignored.
    Answer guarded = [launched = std::weak_ptr<int> (current), onChosen = std::move (onChosen)] (const juce::Array<juce::File>& chosen)
    {
        if (launched.expired() || onChosen == nullptr)
            return;
        onChosen (chosen);
    };

    if (launcher != nullptr)
        launcher (request, std::move (guarded));
    else
        launchDesktopDialog (request, std::move (guarded));
}

void FileChooserSlot::close()
{
    current.reset();
    chooser.reset();
}

void FileChooserSlot::setLauncher (Launcher newLauncher)
{
    launcher = std::move (newLauncher);
}

void FileChooserSlot::launchDesktopDialog (const FileChooserRequest& request, Answer answer)
{
    // Kept as a member because the chooser must outlive this call for the asynchronous dialog to
    // finish.
    chooser = std::make_unique<juce::FileChooser> (request.title, request.initialFileOrDirectory,
                                                   request.filePatterns, request.useNativeDialog);
    chooser->launchAsync (request.flags, [answer = std::move (answer)] (const juce::FileChooser& finished)
    {
        answer (finished.getResults());
    });
}

} // namespace corvel
