#pragma once

// The one look-and-feel of the user interface: the framework's fourth look with a
// light-grey colour table for menus, tooltips and text fields. One instance per
// processor, owned by it; every editor component of that instance draws with it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

class CorvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CorvelLookAndFeel();

    const float menuHighlightDarken = 0.06f;
    const float menuAlpha = 1.0f;
    const float menuTickOffsetY = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelLookAndFeel)
};

} // namespace corvel
