/*
 * LabelBracket::paint asks the subclass's makePath for lines sized to the component, then strokes
 * them in the shared line colour. Distances measured from w and h follow a resize, while plain
 * numbers stay where they are. HORIZONTALT replaces paint and draws its line directly, without
 * going through makePath.
 */
#include "editor/LabelBrackets.h"

#include "editor/PanelDecorations.h"

namespace
{
// Adds each run as a separate open sub-path, so the stroke doesn't join one run to the next across
// a gap.
void addRun (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    path.addPath (panel::polyline (points));
}
} // namespace

LabelBracket::LabelBracket()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void LabelBracket::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (panel::lineArgb));
    panel::strokeLine (g, makePath (static_cast<float> (getWidth()), static_cast<float> (getHeight())), thickness);
}

juce::Path PWMT::makePath (float w, float) const
{
    juce::Path path;
    addRun (path, { { 1, 10 }, { 1, 1 }, { w - 1, 1 }, { w - 1, 10 } });
    addRun (path, { { 54, 1 }, { 54, 60 } });
    return path;
}

juce::Path SUBOSCT::makePath (float w, float) const
{
    return panel::polyline ({ { 1, 10 }, { 1, 1 }, { w - 1, 1 }, { w - 1, 10 } });
}

juce::Path ENVT::makePath (float w, float) const
{
    return panel::polyline ({ { 1, 100 }, { 1, 1 }, { w - 1, 1 }, { w - 1, 10 } });
}

// The gap runs from x 32 to x 59, 27 pixels at any width.
juce::Path PITCHT::makePath (float w, float h) const
{
    juce::Path path;
    addRun (path, { { 1, 1 }, { 32, 1 } });
    addRun (path, { { 59, 1 }, { w - 1, 1 }, { w - 1, h - 1 } });
    return path;
}

// Each x is PITCHT's x subtracted from w: at w = 100 the gap lies between 41 and 68.
juce::Path MODT::makePath (float w, float h) const
{
    juce::Path path;
    addRun (path, { { w - 1, 1 }, { w - 32, 1 } });
    addRun (path, { { w - 59, 1 }, { 1, 1 }, { 1, h - 1 } });
    return path;
}

juce::Path OCTAVET::makePath (float w, float h) const
{
    juce::Path path;
    addRun (path, { { 5, 0 }, { 5, 5 }, { 1, 5 }, { 1, h - 1 } });
    addRun (path, { { w / 2, 1 }, { w / 2, 9 } });
    addRun (path, { { w - 5, 0 }, { w - 5, 5 }, { w - 1, 5 }, { w - 1, h - 1 } });
    return path;
}

juce::Path LEFTDOWNT::makePath (float w, float) const
{
    return panel::polyline ({ { 1, 1 }, { w - 1, 1 }, { w - 1, 5 } });
}

void HORIZONTALT::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (panel::lineArgb));
    g.drawHorizontalLine (1, 1.0f, static_cast<float> (getWidth() - 1));
}

juce::Path HORIZONTALT::makePath (float w, float) const
{
    return panel::polyline ({ { 1, 1 }, { w - 1, 1 } });
}
