/*
 * Small building blocks for the editor: clickable text and areas, rounded frames, and two overlays
 * redrawn or driven by timers. The clickable ones run an optional onClick on the press, not the
 * release. The box setters store their values and repaint, and painting reads only stored state.
 */
#include "widgets/SmallWidgets.h"

#include "widgets/CorvelLookAndFeel.h"

void CorvelLabel::mouseEnter (const juce::MouseEvent& event)
{
    // Checked on entry because onClick can be assigned after construction; a label without one
    // keeps its cursor.
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    juce::Label::mouseEnter (event);
}

void CorvelLabel::mouseDown (const juce::MouseEvent& event)
{
    if (onClick)
        onClick();
    juce::Label::mouseDown (event);
}

namespace corvel
{

ClickArea::ClickArea()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ClickArea::mouseEnter (const juce::MouseEvent&)
{
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ClickArea::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

//==============================================================================
RoundedFrame::RoundedFrame()
{
    // Decoration only: clicks go to whatever lies beneath.
    setInterceptsMouseClicks (false, false);
}

void RoundedFrame::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto corner = static_cast<float> (cornerSize);
    g.setColour (fillColour);
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, corner);
    // The lower outline is one pixel taller than the body: its bottom edge shows below.
    g.setColour (lowerOutlineColour);
    // At height 40 the body ends at y 38 and this outline at 39. The main outline is drawn last
    // and covers this one along the top.
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, corner, 1.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, corner, 1.0f);
}

RoundedBox::RoundedBox()
{
    // Painting is cached in an image, so a changed colour or corner shows only after repaint,
    // which the setters call.
    setBufferedToImage (true);
}

void RoundedBox::setCornerSize (int size)
{
    cornerSize = size;
    repaint();
}

void RoundedBox::setColours (juce::Colour outline, juce::Colour lowerOutline, juce::Colour fill)
{
    outlineColour = outline;
    lowerOutlineColour = lowerOutline;
    fillColour = fill;
    repaint();
}

//==============================================================================
DebugOverlay::DebugOverlay()
{
    setSize (200, 100);
    setAlwaysOnTop (true);
    // Calls the callback about 16 times a second from construction on, whether or not the overlay
    // is visible.
    startTimer (60);
}

void DebugOverlay::timerCallback()
{
    if (callback)
        callback();
}

void DebugOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff808080));
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (CorvelLookAndFeel::makeFont (14.0f));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
LoadingOverlay::LoadingOverlay()
{
    setAlwaysOnTop (true);
}

void LoadingOverlay::timerCallback()
{
    // Cycles through one, two, three and no dots: the fourth dot empties the text.
    dots += ".";
    if (dots.length() > 3)
        dots.clear();
    repaint();
}

void LoadingOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0x8cc9c9c9));

    g.setFont (CorvelLookAndFeel::makeFont (50.0f));
    g.setColour (juce::Colour (0xff3d3d3d));
    // The word ends where the dots begin, at x 250 for a width of 400, so it stays still while the
    // dots grow.
    g.drawText ("Loading", 0, h / 2 - 25, w / 2 + 50, 50, juce::Justification::centredRight, true);
    g.drawText (dots, w / 2 + 50, h / 2 - 25, w / 2, 50, juce::Justification::centredLeft, true);

    const float dashes[] = { 12.0f, 12.0f };
    const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
    for (const auto& line : { juce::Line<float> (7, 7, fw - 7, 7), juce::Line<float> (fw - 7, 7, fw - 7, fh - 7),
                              juce::Line<float> (fw - 7, fh - 7, 7, fh - 7), juce::Line<float> (7, fh - 7, 7, 7) })
        g.drawDashedLine (line, dashes, 2, 5.0f);
}

} // namespace corvel
