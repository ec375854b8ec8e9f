/*
 * Paints tick-box rows and turns clicks, double clicks and Return into flipEnablement calls, which
 * the derived list implements. Row count, names and states are asked for at each paint, so nothing
 * here can go stale. Painting and click testing share getTickX(), which keeps the drawn box and
 * its clickable strip in step.
 */
#include "standalone/TickBoxList.h"

namespace corvel
{

void drawRowText (juce::Graphics& g, juce::Component& owner, const juce::String& text, juce::Rectangle<int> area, bool on)
{
    constexpr float offOpacity = 0.6f;
    constexpr float fontShareOfRow = 0.6f;

    juce::AttributedString styled (text);
    styled.setJustification (juce::Justification::centredLeft);
    styled.setWordWrap (juce::AttributedString::WordWrap::none);
    styled.setFont (fontShareOfRow * static_cast<float> (area.getHeight()));
    styled.setColour (owner.findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (on ? 1.0f : offOpacity));

    const auto box = area.toFloat();
    juce::TextLayout layout;
    layout.createLayout (styled, box.getWidth(), box.getHeight());
    layout.draw (g, box);
}

TickBoxList::TickBoxList (const juce::String& emptyListText) : juce::ListBox ({}, nullptr), noItemsMessage (emptyListText) {}

TickBoxList::~TickBoxList() = default;

// The constructor passes a null model because setModel asks for the row count at once, and
// getNumRows has no implementation until the derived class is under construction.
void TickBoxList::becomeOwnModel()
{
    setModel (this);
    setOutlineThickness (1);
}

void TickBoxList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The list box may paint rows past the end; with 3 rows, row 3 stops here before isRowOn sees
    // a bad index.
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    paintRowBackground (g, rowIsSelected);

    const bool on = isRowOn (row);
    const int tickX = getTickX();
    // At height and row height 24, the box is 18 wide, spans x 6 to 24 with top 3, and the name
    // starts at 29.
    const auto side = 0.75f * static_cast<float> (height);
    const auto top = 0.5f * (static_cast<float> (height) - side);
    getLookAndFeel().drawTickBox (g, *this, static_cast<float> (tickX) - side, top, side, side, on, true, true, false);

    const auto nameArea = juce::Rectangle<int> (width, height).withTrimmedLeft (tickX + 5);
    drawRowText (g, *this, getRowName (row), nameArea, on);
}

void TickBoxList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    if (e.x < getTickX())
        flipEnablement (row);
}

void TickBoxList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { flipEnablement (row); }

void TickBoxList::returnKeyPressed (int row) { flipEnablement (row); }

void TickBoxList::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);
    if (getNumRows() > 0)
        return;

    const auto upperHalf = getLocalBounds().withHeight (getHeight() / 2);
    g.setColour (juce::Colour (0xff808080));
    g.setFont (0.5f * static_cast<float> (getRowHeight()));
    g.drawText (noItemsMessage, upperHalf, juce::Justification::centred, true);
}

} // namespace corvel
