#pragma once

// The one look-and-feel of the user interface: the framework's fourth look with a
// light-grey colour table for menus, tooltips and text fields. One instance per
// processor, owned by it; every editor component of that instance draws with it.
//
// It is never the framework's default look-and-feel (it would dangle when its
// processor goes), and a plain juce::Font finds its face through the default one.
// So every font the user interface draws with is built by makeFont from the two
// Open Sans faces compiled into the program.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

class CorvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CorvelLookAndFeel();

    // The embedded faces, made on first use and shared by every instance.
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    // A font of the embedded regular or bold face at that height.
    static juce::Font makeFont (float height, bool bold = false, float extraKerning = 0.0f);

    // Bold for a plain bold font; regular for every other one.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    const float menuHighlightDarken = 0.06f;
    const float menuAlpha = 1.0f;
    const float menuTickOffsetY = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelLookAndFeel)
};

} // namespace corvel
