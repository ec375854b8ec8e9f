#include "standalone/CorvelStandaloneFilterApp.h"

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// The framework's standalone main creates the application through this hook; the
// program hosts the processor every deliverable makes.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new corvel::CorvelStandaloneFilterApp ([] { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); });
}
