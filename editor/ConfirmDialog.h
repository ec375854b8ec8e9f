#pragma once

// The editor's OK/Cancel question box. It is a desktop window of its own, so the
// editor can close while it is open: the box then closes with its associated
// component and its action never runs.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Runs the action once when the user presses OK; Cancel, Escape or closing the box
// run nothing. The box draws with the associated component's look-and-feel.
// Returns the box (already on screen), or nullptr when none could be shown.
juce::AlertWindow* showConfirmDialog (juce::Component* associatedComponent, const juce::String& title,
                                      const juce::String& message, std::function<void()> action);

// A warning with an OK button, drawn with the associated component's look-and-feel.
void showWarningDialog (juce::Component* associatedComponent, const juce::String& title, const juce::String& message);
