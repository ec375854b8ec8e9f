/*
 * Paints a section's coloured title and bottom bands with a dot texture over each, and carries the
 * section colour through an edit. A double-click on a band saves the current colour and asks for
 * an editor through a callback; the editor then answers with previews, a commit or a cancel.
 * Drawing is cached, so each setter that changes what is drawn calls repaint.
 */
#include "editor/SectionBox.h"

#include "widgets/CorvelLookAndFeel.h"

#include <cmath>

TextureOverlay::TextureOverlay (float initialOpacity)
    : opacity (juce::jlimit (0.0f, 1.0f, initialOpacity))
{
    // The textures cover the bands of a SectionBox, so double-clicks must pass through them to
    // reach the frame.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void TextureOverlay::setOpacity (float newOpacity)
{
    newOpacity = juce::jlimit (0.0f, 1.0f, newOpacity);
    if (newOpacity == opacity)
        return;
    opacity = newOpacity;
    repaint();
}

void TextureOverlay::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto dots = static_cast<int> (static_cast<float> (w) * static_cast<float> (h) * opacity);
    // This also keeps a zero width or height away from nextInt, which needs a positive limit.
    if (dots < 1)
        return;

    juce::Random random (seed);
    // Positions may repeat, so the share of pixels covered is at most the opacity: 200 by 23
    // pixels at 0.03 give about 138 draws.
    for (int i = 0; i < dots; ++i)
    {
        // Drawn in this order so the pattern depends on the seed alone.
        const int x = random.nextInt (w);
        const int y = random.nextInt (h);
        const float alpha = random.nextFloat() * 0.03f + 0.01f;
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.fillRect (x, y, 1, 1);
    }
}

SectionBox::SectionBox()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setBufferedToImage (true);
    addAndMakeVisible (titleBandTexture);
    addAndMakeVisible (bottomBandTexture);
}

void SectionBox::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void SectionBox::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void SectionBox::setLastInRow (bool last)
{
    lastInRow = last;
    repaint();
}

// Weighted brightness with green counting most: pure green gives about 0.83 and dark text, pure
// red about 0.49 and light text. The start colour gives about 0.32, so light text.
juce::Colour SectionBox::titleTextColourFor (juce::Colour c)
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return juce::Colour (brightness > 0.6f ? darkTextArgb : lightTextArgb);
}

void SectionBox::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! isColourEditZone (event.y, getHeight()))
        return;
    // Saved before the callback, because previews overwrite colour and cancelColourEdit needs the
    // value from before them.
    colourAtEditStart = colour;
    if (onColourEditRequested)
        onColourEditRequested (*this);
}

void SectionBox::previewColour (juce::Colour c)
{
    setColour (c);
}

// Unlike a preview, this also reports the colour through onColourChange; previews stay local to
// the frame, so a cancel has nothing else to undo.
void SectionBox::commitColour (juce::Colour c)
{
    setColour (c);
    if (onColourChange)
        onColourChange (c);
}

void SectionBox::cancelColourEdit()
{
    setColour (colourAtEditStart);
}

void SectionBox::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The last frame of a row leaves room for its right-hand side line.
    const auto bandWidth = static_cast<float> (lastInRow ? w - 6 : w - 4);

    g.setColour (colour);
    g.fillRoundedRectangle (3.0f, 1.0f, bandWidth, 23.0f, 2.0f);
    g.fillRoundedRectangle (3.0f, static_cast<float> (h - 11), bandWidth, 7.0f, 2.0f);

    g.setColour (titleTextColourFor (colour));
    g.setFont (corvel::CorvelLookAndFeel::makeFont (titleHeight, true));
    g.drawText (title, juce::Rectangle<int> (2, 1, w - 2, 23), juce::Justification::centred, true);

    g.setColour (juce::Colour (sideLineArgb));
    g.drawVerticalLine (1, 25.0f, static_cast<float> (h - 12));
    if (lastInRow)
        g.drawVerticalLine (w - 1, 25.0f, static_cast<float> (h - 11));
}

void SectionBox::resized()
{
    const int w = getWidth(), h = getHeight();
    titleBandTexture.setBounds (2, 1, w - 3, 23);
    bottomBandTexture.setBounds (2, h - 11, w - 3, 8);
}
