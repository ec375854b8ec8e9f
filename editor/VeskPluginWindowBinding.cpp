#include "editor/VeskPluginWindow.h"

// The controls' listeners and the refresh tick: what each control writes to its
// parameter, and how the panel follows the parameters.

void VeskPluginWindow::timerCallback (int) {}
void VeskPluginWindow::sliderValueChanged (juce::Slider*) {}
void VeskPluginWindow::sliderDragStarted (juce::Slider*) {}
void VeskPluginWindow::sliderDragEnded (juce::Slider*) {}
void VeskPluginWindow::buttonClicked (juce::Button*) {}
void VeskPluginWindow::comboBoxChanged (juce::ComboBox*) {}
void VeskPluginWindow::changeListenerCallback (juce::ChangeBroadcaster*) {}
void VeskPluginWindow::actionListenerCallback (const juce::String&) {}
