#pragma once

// Presets of another synthesizer stored as XML with the root "tal" (".pjunoxl"):
// the document holds several programs and marks one as current, which becomes one
// of our presets.

#include <juce_core/juce_core.h>

#include <memory>

namespace corvel
{

// The file parsed as XML, or null: larger than foreign files get, nested deeper than
// the parser survives, or beyond plain XML (a DTD, unknown entities).
std::unique_ptr<juce::XmlElement> parseForeignXml (const juce::File& file);

// The full path of the preset written into destination (created when missing), or
// empty text when the file is no such document or the write failed.
juce::String convertTalPreset (const juce::File& file, const juce::File& destination);

// The same for the root already parsed from file.
juce::String convertTalDocument (const juce::XmlElement& root, const juce::File& file,
                                 const juce::File& destination);

std::unique_ptr<juce::XmlElement> talProgramToSettingsXml (const juce::XmlElement& program);

// The n-th child (from 0) whose tag is tag ignoring case, or null.
juce::XmlElement* getNthChildWithTagName (const juce::XmlElement& parent, const juce::String& tag, int n);

// The attribute's text when present and not empty, else defaultText.
juce::String getStringAttributeOrDefault (const juce::XmlElement& element, const juce::String& name,
                                          const juce::String& defaultText);

} // namespace corvel
