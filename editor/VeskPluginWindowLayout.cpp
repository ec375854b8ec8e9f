#include "editor/VeskPluginWindow.h"

#include "processor/VeskProcessor.h"

// The main area below the top bar. The lamps and tick scales: the layout makes the
// labels and controls and calls these once they exist.

void VeskPluginWindow::updateSwitchLamps (bool force)
{
    switchLamps.update (force, processor->page);
}

SliderIncrements* VeskPluginWindow::addSliderIncrements (juce::Component& fader, int columns)
{
    auto* scale = sliderScales.add (new SliderIncrements());
    addAndMakeVisible (scale);
    scale->setBounds (fader.getX() - 5, fader.getY() - 1, columns * (fader.getWidth() + 2) + 9, fader.getHeight());
    fader.toFront (false);
    return scale;
}

KnobIncrements* VeskPluginWindow::addKnobIncrements (juce::Component& knob)
{
    auto* scale = knobScales.add (new KnobIncrements());
    addAndMakeVisible (scale);
    scale->setBounds (knob.getBounds());
    knob.toFront (false);
    return scale;
}
