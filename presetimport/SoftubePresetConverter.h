#pragma once

// Softube preset files (JSON, ".softubepreset"): a list of presets, possibly for
// several products; each entry for the "Model 84" instrument becomes one of our
// presets, so one file can give several.

#include "presetimport/SoftubePresetReader.h"
#include "presetimport/ValueMap.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace corvel
{

bool isSoftubePresetFile (const juce::File& file);

// The full paths of the presets written into destination, in the order of the
// entries (a path twice when two entries share a name); empty when none was written.
juce::StringArray convertSoftubePresetFile (const juce::File& file, const juce::File& destination);

// Both of the above on one read of the file: nothing when it isn't a Softube preset
// file, else the paths written.
std::optional<juce::StringArray> convertIfSoftubePresetFile (const juce::File& file, const juce::File& destination);

// An entry's parameter names with their values as six-significant-digit texts.
ValueMap readSoftubeParameters (const SoftubeEntry& entry);

std::unique_ptr<juce::XmlElement> softubeValuesToSettingsXml (const ValueMap& values);

// A number as printf's "%g" writes it, in the C locale whatever the process's locale.
juce::String softubeNumberText (double value);

} // namespace corvel
