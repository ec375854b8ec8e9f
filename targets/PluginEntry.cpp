#include "editor/VeskProcessorUi.h"
#include "processor/VeskProcessor.h"

// The framework's plug-in wrappers, the standalone shell and the CLAP layer make
// their processor here: with its editor parts, as a musician meets it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeskProcessor (corvel::makeVeskProcessorUi);
}
