#include "standalone/CorvelStandaloneFilterApp.h"

// The framework's standalone main creates the application through this hook.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new corvel::CorvelStandaloneFilterApp(); }
