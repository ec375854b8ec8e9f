#pragma once

// The processor's parameters as a CLAP host sees them: stable ids hashed from the
// parameter IDs, plain steps for switches and lists (0 .. items - 1) and 0 .. 1 for
// the continuous ones, texts through the parameters' own converters. Built once per
// instance; the lookups allocate nothing and run on any thread.

#include "targets/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tavo::clap
{

class ClapParameters
{
public:
    explicit ClapParameters (juce::AudioProcessor& processor);

    int size() const noexcept { return static_cast<int> (entries.size()); }
    clapabi::Id idAt (int index) const noexcept { return entries[static_cast<size_t> (index)].id; }
    juce::AudioProcessorParameter& parameterAt (int index) const noexcept { return *entries[static_cast<size_t> (index)].parameter; }

    // -1 for an unknown id; a cookie we handed out finds its entry at once.
    int indexOf (clapabi::Id id, const void* cookie = nullptr) const noexcept;

    bool getInfo (int index, clapabi::ParamInfo& info) const;
    double toClap (int index, float normalised) const noexcept;
    float toNormalised (int index, double clapValue) const noexcept;
    double currentValue (int index) const noexcept { return toClap (index, parameterAt (index).getValue()); }

    bool valueToText (int index, double clapValue, char* text, uint32_t capacity) const;
    bool textToValue (int index, const char* text, double& clapValue) const;

    // FNV-1a of the parameter ID: the same for every instance and every build, and
    // independent of the parameter's place in the list.
    static clapabi::Id idFor (const juce::String& parameterId) noexcept;

private:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter;
        clapabi::Id id;
        int steps; // 0 for a continuous parameter
    };
    std::vector<Entry> entries;
};

// Copies UTF-8 text into a fixed buffer of capacity bytes, NUL included, without
// cutting a character in two.
void copyText (const juce::String& text, char* out, size_t capacity) noexcept;

} // namespace tavo::clap
