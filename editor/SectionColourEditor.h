#pragma once

// The small colour picker a section frame opens in a call-out box: it previews every
// change, "Apply" keeps the colour and "Cancel" (or the box going away any other
// way) gives the frame back the colour it had.

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

class SectionColourEditor : public juce::Component,
                            public juce::ChangeListener,
                            public juce::Button::Listener
{
public:
    SectionColourEditor (juce::Colour colour, std::function<void (juce::Colour)> onColourChanged,
                         std::function<void (juce::Colour)> onApply, std::function<void()> onCancel);
    ~SectionColourEditor() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

    juce::Colour getCurrentColour() const noexcept { return juce::Colour (currentColour); }

    juce::ColourSelector selector { juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showColourAtTop
                                        | juce::ColourSelector::editableColour
                                        | juce::ColourSelector::showColourspace,
                                    4, 7 };
    juce::TextButton applyButton { "Apply" };
    juce::TextButton cancelButton { "Cancel" };
    std::function<void (juce::Colour)> onColourChanged;
    std::function<void (juce::Colour)> onApply;
    std::function<void()> onCancel;

    static constexpr int width = 360;
    static constexpr int height = 240;

private:
    void dismissCallOut();

    juce::uint32 currentColour;
    bool applied = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionColourEditor)
};
