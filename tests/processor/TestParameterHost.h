#pragma once

// A bare processor that only holds parameters: enough to build the instrument's
// parameter list, or a few parameters, without the engine behind them.

#include "processor/CorvelParameters.h"
#include "processor/ParameterValueTexts.h"

#include <map>

struct TestParameterHost : juce::AudioProcessor
{
    const juce::String getName() const override { return "host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

struct NoSiblings : corvel::ParameterSiblings
{
    std::optional<float> findParameterValue (const juce::String&) const override { return std::nullopt; }
};
