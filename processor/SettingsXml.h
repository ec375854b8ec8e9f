#pragma once

// The settings XML that carries the instrument's whole sound (every parameter in
// host order, the format version and the effect order), and the file helpers of
// presets: a bounded parser for untrusted text, the marker test on a file's first
// bytes and a preset writer that never leaves a half-written file.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace corvel
{

using EffectOrder = std::array<int, 4>;

namespace SettingsXml
{
extern const char* const productTag;  // "TAVO_SETTINGS"
extern const char* const legacyTag;   // written by the preset importer
extern const char* const formatVersion;

// The element for the given parameters (host order) and requested effect order.
std::unique_ptr<juce::XmlElement> write (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                         const EffectOrder& requestedOrder);

bool hasSettingsTag (const juce::XmlElement& xml);

// Sets every parameter from xml, one host gesture each, and reads the effect order.
// In preset mode "Bypass" and the parameters named in lockedNames are left alone.
// Missing, non-finite or unreadable values give the parameter's default; values
// outside 0..1 are clamped. The caller checks the tag and suspends processing.
void apply (const juce::XmlElement& xml, const juce::Array<juce::AudioProcessorParameter*>& parameters,
            bool presetMode, const juce::StringArray& lockedNames, EffectOrder& requestedOrder);

// Text of at most maximumTextBytes and nested no deeper than maximumDepth, parsed;
// null for anything else. Our own files are one element deep and a few KB long.
constexpr int maximumTextBytes = 1 << 20;
constexpr int maximumDepth = 8;
std::unique_ptr<juce::XmlElement> parseBounded (const juce::String& text);
std::unique_ptr<juce::XmlElement> parseBoundedFile (const juce::File& file);

// The hex text of up to the first 4096 bytes of a file (each byte as a signed
// value widened to 32 bits, lower-case hex, no leading zeros), or empty when the
// file is missing, a folder, empty or unreadable.
constexpr int markerWindowBytes = 4096;
juce::String markerHexText (const void* data, size_t numBytes);
juce::String readMarkerHexText (const juce::File& file);

// The two preset markers: both occur in the hex text of the XML declaration that
// heads every file we write.
juce::String loadMarker();
juce::String saveMarker();
juce::String saveErrorMessage();

// Writes xml in the preset text form (declaration, CR LF, wrap at 60) to a
// temporary file beside target and moves it over target; false on any failure.
bool writePresetText (const juce::XmlElement& xml, const juce::File& target);
juce::String toPresetText (const juce::XmlElement& xml);
} // namespace SettingsXml

} // namespace corvel
