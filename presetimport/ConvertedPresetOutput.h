#pragma once

// What the three foreign-preset converters share: reading a foreign file, the
// settings element they fill, the rule for preset names and the writer that turns
// the element into one of our presets.

#include <juce_core/juce_core.h>

#include <memory>

namespace corvel
{

// Real foreign presets are kilobytes; anything larger is refused unread.
constexpr juce::int64 maximumForeignFileBytes = 16 * 1024 * 1024;

// The name a preset gets when its own name and every fallback come out empty.
inline constexpr const char* fallbackPresetName = "Converted";

// The items the foreign formats have no exact counterpart for, chosen once here.
namespace ImportedItems
{
// A free-running LFO, and one restarted by the keys: "AUTO" runs the LFO and re-arms
// its delay with each new phrase; "MANUAL" would keep it silent until triggered.
inline constexpr const char* freeRunningLfoTrigger = "AUTO";
inline constexpr const char* keyTriggeredLfoTrigger = "AUTO";
// A foreign saw-wave LFO.
inline constexpr const char* sawLfoWave = "SAW UP";
// Pulse-width modulation by the envelope; the converters give both envelopes the
// same values, so either sounds the same.
inline constexpr const char* envelopePwmModulation = "ENV1";
// No transposition. Our own built-in default is "DOWN", so a preset that left it
// out would sound an octave low.
inline constexpr const char* octave = "NORMAL";
} // namespace ImportedItems

// The file's bytes as UTF-8 text (no byte-order mark handling, no line-end
// conversion); empty for a file that cannot be read, is empty, is no regular file
// (a pipe would block, a device never end) or is larger than the bound above.
juce::String readFileAsString (const juce::File& file);

// From a path's last "/": the text up to the last dot that follows it (the whole
// name when none does), and the text from that dot (empty when none does).
juce::String baseNameOf (const juce::String& path);
juce::String extensionOf (const juce::String& path);

// Keeps the ASCII letters, digits, space and underscore of a foreign name, in order.
juce::String applyPresetNameRule (const juce::String& name);

// A value clamped to 0..1; NaN, which no clamp orders, reads as 0 like any other
// text without a number.
double clampUnit (double value) noexcept;

// An empty converted settings element: the legacy settings tag, to be filled with
// one attribute per parameter ID in the converter's order.
std::unique_ptr<juce::XmlElement> makeConvertedSettings();

// The value forms of its attributes: a number, clamped to 0..1 and written as a double
// ("0.0", "0.5", "1.0"), and a switch, "1" or "0".
void addNumber (juce::XmlElement& settings, const juce::String& id, double value);
void addSwitch (juce::XmlElement& settings, const juce::String& id, bool on);

// The preset text form: XML declaration, UTF-8, CR LF, attributes wrapped at 60.
juce::String settingsXmlToText (const juce::XmlElement& settings);

// Writes settings as "<name without its extension>.vlp" directly inside the existing
// destination folder through a temporary file, replacing a preset of that name.
// A name that comes out empty becomes "Converted". Returns the full path written, or
// empty text when nothing was written (no destination folder, a folder at the target,
// a failed write); no temporary file is left behind.
juce::String writeImportedPreset (const juce::XmlElement& settings, const juce::String& name,
                                  const juce::File& destination);

// The file named fileName directly inside folder; an empty file, never a path
// elsewhere, when fileName is empty, "." or "..", or holds a "/".
juce::File fileInside (const juce::File& folder, const juce::String& fileName);

// Writes text with every LF not already after a CR as CR LF, through a temporary
// file; false on any failure.
bool writeTextWithCrLf (const juce::File& target, const juce::String& text);

} // namespace corvel
