#pragma once

// The modifier keys and mouse buttons held at this moment, as the controls' mouse
// handlers read them (not the modifiers the mouse event carries). Under X the
// framework asks the server for the buttons, so events synthesised by a test never
// show up there; a test puts a ScopedModifiersOverride in place instead.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

// The real-time modifiers, or the innermost override's while one lives.
juce::ModifierKeys getCurrentModifiers();

// Message thread only: while it lives, getCurrentModifiers returns its value.
class ScopedModifiersOverride
{
public:
    explicit ScopedModifiersOverride (juce::ModifierKeys modifiers);
    ~ScopedModifiersOverride();

    void set (juce::ModifierKeys modifiers) noexcept { value = modifiers; }
    juce::ModifierKeys get() const noexcept { return value; }

private:
    juce::ModifierKeys value;
    ScopedModifiersOverride* previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedModifiersOverride)
};

} // namespace corvel
