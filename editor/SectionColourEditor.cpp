/*
 * Connects a colour selector and two buttons to three callbacks: selector changes are stored and
 * passed on as previews, Apply passes on the last stored colour, and Cancel asks for the old one
 * back. Destruction without Apply counts as a cancel too.
 */
#include "editor/SectionColourEditor.h"

SectionColourEditor::SectionColourEditor (juce::Colour colour, std::function<void (juce::Colour)> changed,
                                          std::function<void (juce::Colour)> apply, std::function<void()> cancel)
    : onColourChanged (std::move (changed)),
      onApply (std::move (apply)),
      onCancel (std::move (cancel)),
      currentColour (colour.getARGB())
{
    addAndMakeVisible (selector);
    selector.setName ("selector");
    selector.setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    // Set silently and before the listener is added, so opening the editor triggers no preview.
    selector.setCurrentColour (colour, juce::dontSendNotification);
    selector.addChangeListener (this);

    for (auto* button : { &applyButton, &cancelButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }
    setSize (width, height);
}

SectionColourEditor::~SectionColourEditor()
{
    selector.removeChangeListener (this);
    // The Cancel button leaves applied false, so onCancel runs a second time here and must
    // tolerate the repeat.
    if (! applied && onCancel)
        onCancel();
}

void SectionColourEditor::resized()
{
    auto area = getLocalBounds().reduced (10);
    area.removeFromTop (8);
    selector.setBounds (area.removeFromTop (180));
    auto row = area.removeFromTop (40);
    // Centres two 100-pixel buttons with a 12-pixel gap: at width 360 they start at 74 and 186.
    const int left = 10 + (area.getWidth() - 212) / 2;
    applyButton.setBounds (left, row.getY(), 100, row.getHeight());
    cancelButton.setBounds (left + 112, row.getY(), 100, row.getHeight());
}

void SectionColourEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    currentColour = selector.getCurrentColour().getARGB();
    if (onColourChanged)
        onColourChanged (juce::Colour (currentColour));
}

void SectionColourEditor::buttonClicked (juce::Button* button)
{
    if (button == &applyButton)
    {
        // Set first, so that the destructor does not take back the colour being applied.
        applied = true;
        if (onApply)
            onApply (juce::Colour (currentColour));
    }
    else if (button == &cancelButton)
    {
        if (onCancel)
            onCancel();
    }
    dismissCallOut();
}

void SectionColourEditor::dismissCallOut()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
