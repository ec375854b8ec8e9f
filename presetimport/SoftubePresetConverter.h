#pragma once

// Softube preset files (JSON, ".softubepreset"): a list of presets, possibly for
// several products; each entry for the "Model 84" instrument becomes one of our
// presets, so one file can give several.

#include "presetimport/ValueMap.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace corvel
{

bool isSoftubePresetFile (const juce::File& file);

// The full paths of the presets written into destination, in the order of the
// entries (a path twice when two entries share a name); empty when none was written.
juce::StringArray convertSoftubePresetFile (const juce::File& file, const juce::File& destination);

// An entry's parameter names with their values as six-significant-digit texts.
ValueMap readSoftubeParameters (const juce::var& entry);

std::unique_ptr<juce::XmlElement> softubeValuesToSettingsXml (const ValueMap& values);

// A number as printf's "%g" writes it, in the C locale whatever the process's locale.
juce::String softubeNumberText (double value);

// Parses JSON nested no deeper than the parser survives; false for anything else.
bool parseForeignJson (const juce::String& text, juce::var& result);

} // namespace corvel
