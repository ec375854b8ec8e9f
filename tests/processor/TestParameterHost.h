#pragma once

// A bare processor that only holds parameters: enough to build the instrument's
// parameter list, or a few parameters, without the engine behind them.

#include "StubProcessor.h"
#include "processor/CorvelParameters.h"
#include "processor/ParameterValueTexts.h"

#include <map>

struct TestParameterHost : StubProcessor<>
{
    const juce::String getName() const override { return "host"; }
};

struct NoSiblings : corvel::ParameterSiblings
{
    std::optional<float> findParameterValue (const juce::String&) const override { return std::nullopt; }
};
