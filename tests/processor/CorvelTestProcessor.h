#pragma once

// The smallest product on the processor base: everything the framework requires,
// doing nothing.

#include "StubProcessor.h"
#include "processor/CorvelProcessor.h"

struct CorvelTestProcessor : StubProcessor<corvel::CorvelProcessor>
{
    CorvelTestProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }
};
