/*
 * Draws a count on a rounded badge: setAmount stores the number and paint reads it back, leaving
 * the component blank for zero or less.
 */
#include "notifications/CorvelTopNotificationAmount.h"

#include "widgets/CorvelLookAndFeel.h"

namespace corvel
{
namespace
{
constexpr float textHeight = 12.0f;
} // namespace

CorvelTopNotificationAmount::CorvelTopNotificationAmount()
{
    setInterceptsMouseClicks (false, false);
}

void CorvelTopNotificationAmount::setAmount (int n)
{
    setSize (width, height);
    amount = n;
    // Needed from the second call on, when the unchanged size causes no repaint of its own.
    repaint();
}

void CorvelTopNotificationAmount::paint (juce::Graphics& g)
{
    if (amount <= 0)
        return;

    const auto bounds = getLocalBounds();
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (bounds.reduced (1).toFloat(), static_cast<float> (cornerSize));

    g.setColour (textColour);
    g.setFont (CorvelLookAndFeel::makeFont (textHeight));
    g.drawFittedText (juce::String (amount), bounds.reduced (2), juce::Justification::centred, 1);
}

} // namespace corvel
