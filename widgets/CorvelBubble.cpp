/*
 * Paints the text in a rounded box and handles its disappearance. Alpha doubles as state: the
 * bubble starts hidden at alpha 0, and hide does nothing until the owner has raised it.
 */
#include "widgets/CorvelBubble.h"

#include "widgets/CorvelLookAndFeel.h"

namespace corvel
{

CorvelBubble::CorvelBubble (float unused) : font (CorvelLookAndFeel::makeFont (14.0f)), unusedValue (unused)
{
    juce::ignoreUnused (unusedValue);
    setAlwaysOnTop (true);
    setAlpha (0.0f);
    setVisible (false);
}

void CorvelBubble::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void CorvelBubble::hide()
{
    if (getAlpha() == 0.0f)
        return;
    // The fade runs on a proxy image, so it stays visible although the bubble hides now.
    if (isShowing())
        animator.animateComponent (this, getBounds(), 0.0f, 300, true, 1.0, 1.0);
    setVisible (false);
    // Change messages are delivered later on the message thread, so listeners find the bubble
    // already hidden.
    sendChangeMessage();
}

void CorvelBubble::mouseDown (const juce::MouseEvent&)
{
    hide();
}

void CorvelBubble::paint (juce::Graphics& g)
{
    // The half-pixel inset keeps the one-pixel outline inside the bounds and on whole pixels.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

} // namespace corvel
