#pragma once

// The desktop's trash on Linux (the freedesktop.org layout under
// $HOME/.local/share/Trash): the file goes into files/ and an info file naming its
// old path and the time goes into info/, so a file manager can put it back.

#include <juce_core/juce_core.h>

namespace corvel
{
// Moves the file into the trash, creating the trash folders when missing. Returns
// where it went, or an empty File when it could not be moved (the file then stays).
juce::File moveToXdgTrash (const juce::File& file);

// The trash folder the function above uses.
juce::File getXdgTrashFolder();
} // namespace corvel
