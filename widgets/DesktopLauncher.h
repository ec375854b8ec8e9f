#pragma once

// Starting the desktop's own programs (the file browser, the web browser) from the
// editor. No shell ever reads the arguments, so a folder or address holding quotes,
// "$(" or backticks is passed on as one plain argument.

#include <juce_core/juce_core.h>

namespace corvel
{

// Starts the program named by arguments[0] (looked up on PATH when it holds no "/")
// with exactly these arguments, in a session of its own, without waiting for it and
// leaving no child behind to reap. False when it could not be started.
bool startDetachedProgram (const juce::StringArray& arguments);

// Opens the folder itself in the desktop's file browser ("xdg-open <folder>").
// Starts nothing, and gives false, when the folder does not exist.
bool openFolderInFileBrowser (const juce::File& folder);

} // namespace corvel
