#pragma once

// A control of the device settings with the label that names it on its left.
// Both come and go together: a row that has nothing to show has neither.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace corvel
{

template <typename Control>
struct CaptionedControl
{
    std::unique_ptr<Control> control;
    std::unique_ptr<juce::Label> label;

    bool exists() const noexcept { return control != nullptr; }

    // Shows newControl in parent with the caption attached on its left; without a
    // justification the label keeps the framework's own.
    Control& make (juce::Component& parent, std::unique_ptr<Control> newControl, const juce::String& caption,
                   std::optional<juce::Justification> justification = std::nullopt)
    {
        control = std::move (newControl);
        parent.addAndMakeVisible (*control);
        label = std::make_unique<juce::Label> (juce::String(), caption);
        if (justification)
            label->setJustificationType (*justification);
        label->attachToComponent (control.get(), true);
        return *control;
    }

    // Gives the control the top `height` pixels of column; false when there is none.
    bool placeAtTop (juce::Rectangle<int>& column, int height)
    {
        if (! exists())
            return false;
        control->setBounds (column.removeFromTop (height));
        return true;
    }

    void reset()
    {
        label.reset();
        control.reset();
    }
};

} // namespace corvel
