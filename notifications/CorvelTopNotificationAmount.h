#pragma once

// The small red badge on the top bar's notifications button: the number of unseen
// notices, nothing at all while there are none. Clicks go through it to the button.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

class CorvelTopNotificationAmount : public juce::Component
{
public:
    CorvelTopNotificationAmount();

    // Keeps the position, takes the badge's own size (11 x 16) and shows n.
    void setAmount (int n);
    int getAmount() const noexcept { return amount; }

    void paint (juce::Graphics&) override;

    static constexpr int width = 11;
    static constexpr int height = 16;

private:
    int cornerSize = 1;
    int amount = 0;
    juce::Colour backgroundColour { 0xffe74f47 };
    juce::Colour outlineColour { 0xff000000 }; // kept with the badge's colours, not drawn
    juce::Colour textColour { 0xfff2f2f2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelTopNotificationAmount)
};

} // namespace corvel
