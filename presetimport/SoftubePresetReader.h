#pragma once

// The parts of a Softube preset file the Model 84 converter reads, taken from its
// JSON text in one pass. JUCE's own parser keeps every object's members in a list it
// searches for each new key (minutes for a file of many keys) and recurses once per
// level; this reader stores only the few members the converter uses, skips the rest
// as it checks them, and refuses text nested deeper than any preset file is. It
// takes what JUCE's parser takes (strings in either quote, trailing commas, text
// after the root) and gives the same values, a repeated key keeping its last value.

#include "presetimport/ValueMap.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace corvel
{

struct SoftubeEntry
{
    // As the JSON gives them (void when missing), to be taken as text.
    juce::var pluginName, presetName;
    // Each element of "ParameterData"'s "Parameters" that is an array of more than two
    // items: item 2 as text, item 1 as a number written with six significant digits.
    ValueMap parameters;

    bool isModel84() const;
};

struct SoftubeDocument
{
    // The Model 84 entries among the root's "PresetList", in order.
    std::vector<SoftubeEntry> presets;
    // True when "PresetList" is an array with at least one element.
    bool hasPresetList = false;
};

inline constexpr int maximumSoftubeJsonDepth = 64;

// Nothing for text that isn't JSON, isn't valid UTF-8 or nests deeper than the bound.
std::optional<SoftubeDocument> readSoftubeDocument (const juce::String& text);

} // namespace corvel
