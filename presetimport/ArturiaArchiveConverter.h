#pragma once

// Presets of another synthesizer kept as a serialized text archive ("22
// serialization::archive" naming keys such as "JunoDCO_SawOn"), recognised by
// content whatever the extension. The archive's structure is not parsed: known keys
// followed by a number are picked out of the text. Beside the preset goes a text dump
// of every pair found, so a user can see what was read.

#include "presetimport/ValueMap.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace corvel
{

bool isArturiaArchiveFile (const juce::File& file);

// The full path of the preset written into destination (created when missing), or
// empty text when the file holds no pair or the write failed.
juce::String convertArturiaArchive (const juce::File& file, const juce::File& destination);

// Every key and number of the text; a key found again takes the later number.
ValueMap extractArchiveValues (const juce::String& text);

std::unique_ptr<juce::XmlElement> arturiaValuesToSettingsXml (const ValueMap& values);

// "<presetName>_arturia_raw.txt" in destination: the source, the name, the count and
// one "key, value" line per key sorted ignoring case. Failure is not reported.
void writeArturiaRawDump (const juce::File& destination, const juce::String& presetName, const ValueMap& values,
                          const juce::File& source);

// The number of the first key present with a non-empty value, else defaultValue.
double getFirstNumericValue (const ValueMap& values, std::initializer_list<const char*> keys, double defaultValue);

} // namespace corvel
