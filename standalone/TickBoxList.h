#pragma once

// The device settings' lists of things to switch on or off (MIDI inputs, audio
// channels): a row is a tick box and a name, dimmed while off, and an empty list
// says so in grey. A click on the tick box, a double click or Return toggles the
// row; a click on the name only selects it. What a row stands for, and what
// toggling it does, is the derived list's business.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

// A row's name, drawn in the owner's list text colour, at 60 % opacity when off.
void drawRowText (juce::Graphics& g, juce::Component& owner, const juce::String& text,
                  juce::Rectangle<int> area, bool on);

class TickBoxList : public juce::ListBox, private juce::ListBoxModel
{
public:
    ~TickBoxList() override;

    // Switches the row's thing over at once; a row outside the list does nothing.
    virtual void flipEnablement (int row) = 0;

    void paint (juce::Graphics& g) override;

protected:
    explicit TickBoxList (const juce::String& emptyListText);

    // For the derived constructor, once its rows are read: the list becomes its own model.
    void becomeOwnModel();

    virtual juce::String getRowName (int row) const = 0;
    virtual bool isRowOn (int row) const = 0;
    virtual void paintRowBackground (juce::Graphics& g, bool rowIsSelected) = 0;

private:
    // The tick box ends where the first row height does; the name starts after it.
    int getTickX() const { return getRowHeight(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void returnKeyPressed (int row) override;

    const juce::String noItemsMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TickBoxList)
};

} // namespace corvel
