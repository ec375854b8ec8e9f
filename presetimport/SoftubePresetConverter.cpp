/*
 * Turns a parsed Softube document into settings documents and tries to write one preset for each
 * entry that holds parameters. The file's text goes through readSoftubeDocument, an entry's values
 * through softubeValuesToSettingsXml, and the result with its name to writeImportedPreset. Two
 * ways lead into convertDocument: convertIfSoftubePresetFile checks extension and content first,
 * while convertSoftubePresetFile parses whatever existing file it is given.
 */
#include "presetimport/SoftubePresetConverter.h"

#include "presetimport/ConvertedPresetOutput.h"

#include <charconv>

namespace corvel
{
namespace
{
// Cheap checks on the text before it is parsed.
bool namesTheAssetType (const juce::String& text)
{
    // The quotes are part of the search, so a bare word doesn't count. A match may stand anywhere
    // in the text; whether the structure fits is left to the parse.
    return text.isNotEmpty() && text.contains ("\"AssetType\"") && text.contains ("\"SoftubePresetFile\"")
           && text.contains ("\"PresetList\"");
}

// The document of a file that passes every check isSoftubePresetFile makes.
std::optional<SoftubeDocument> readModel84File (const juce::File& file)
{
    if (! extensionOf (file.getFullPathName()).equalsIgnoreCase (".softubepreset"))
        return std::nullopt;
    const auto text = readFileAsString (file);
    if (! namesTheAssetType (text))
        return std::nullopt;
    auto document = readSoftubeDocument (text);
    // An empty text or an array root parses to a document without presets, as does a list holding
    // other instruments alone; all of them are refused here.
    if (! document || document->presets.empty())
        return std::nullopt;
    return document;
}

juce::StringArray convertDocument (const SoftubeDocument& document, const juce::File& file,
                                   const juce::File& destination)
{
    if (! document.hasPresetList)
        return {};

    destination.createDirectory();
    juce::StringArray written;
    for (const auto& entry : document.presets)
    {
        // The file's own name is taken as it stands; the writer keeps it inside the
        // destination and names an empty one "Converted".
        auto name = applyPresetNameRule (entry.presetName.toString());
        // A name the rule reduces to nothing also falls back to the file's base name, so several
        // such entries in one file share a name.
        if (name.isEmpty())
            name = baseNameOf (file.getFullPathName());

        const auto values = readSoftubeParameters (entry);
        // Without parameters the conversion would still give a full settings document, made of
        // fallbacks, so the entry is skipped.
        if (values.isEmpty())
            continue;

        const auto path = writeImportedPreset (*softubeValuesToSettingsXml (values), name, destination);
        // An empty path leaves this entry out of the result; the remaining entries are still
        // converted.
        if (path.isNotEmpty())
            written.add (path);
    }
    return written;
}
} // namespace

juce::String softubeNumberText (double value)
{
    char text[64];
    // Six significant digits: 0.1234567 becomes "0.123457" and 1000000 becomes "1e+06". to_chars
    // adds no terminating NUL, so the String is built from the length.
    const auto end = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 6).ptr;
    return juce::String (text, static_cast<size_t> (end - text));
}

bool isSoftubePresetFile (const juce::File& file)
{
    return readModel84File (file).has_value();
}

ValueMap readSoftubeParameters (const SoftubeEntry& entry)
{
    return entry.parameters;
}

std::unique_ptr<juce::XmlElement> softubeValuesToSettingsXml (const ValueMap& values)
{
    const auto v = [&values] (const char* key, double fallback = 0.0) { return getNumericValue (values, key, fallback); };
    auto xml = makeConvertedSettings();
    auto& x = *xml;

    addNumber (x, "DCOSaw", v ("DCO Sawtooth"));
    addNumber (x, "DCOPulse", v ("DCO Square"));
    addNumber (x, "DCOSuboscillator", v ("DCO Sub"));
    addNumber (x, "DCOSuboscillatorVolume", v ("DCO Sub"));
    addNumber (x, "DCONoise", v ("DCO Noise"));
    const double pwm = clampUnit (v ("DCO PWM"));
    addNumber (x, "DCOPWM", pwm);
    // Both amounts must exceed 0.05: LFO 0.3 with PWM 0.2 gives "LFO", LFO 0.3 with PWM 0.04 gives
    // "MANUAL".
    x.setAttribute ("DCOModulation", clampUnit (v ("DCO LFO")) > 0.05 && pwm > 0.05 ? "LFO" : "MANUAL");
    addNumber (x, "Highpass", v ("EQ Freq"));
    addNumber (x, "VCFFrequency", v ("LPF Freq"));
    addNumber (x, "VCFResonance", v ("LPF Res"));
    addNumber (x, "VCFEnvelope", v ("LPF Env"));
    addNumber (x, "VCFLFO", v ("LPF LFO"));
    addNumber (x, "VCFKeyboardTracking", v ("LPF Track"));
    addSwitch (x, "VCFEnvelopeMode", v ("LPF Env Mode") > 0.5);
    // The fallback 1.0 makes this switch on when the file has no VCA Mode, whereas the envelope
    // mode above falls back to off.
    addSwitch (x, "VCAMode", v ("VCA Mode", 1.0) > 0.5);
    addNumber (x, "VCALevel", v ("VCA Level", 0.5));
    // One foreign envelope drives both of ours.
    for (const juce::String envelope : { "ENV1", "ENV2" })
    {
        addNumber (x, envelope + "Attack", v ("ENV Attack"));
        addNumber (x, envelope + "Decay", v ("ENV Decay"));
        addNumber (x, envelope + "Sustain", v ("ENV Sustain"));
        addNumber (x, envelope + "Release", v ("ENV Release"));
    }
    addNumber (x, "LFORate", v ("LFO Rate"));
    addNumber (x, "LFODelay", v ("LFO Delay"));
    x.setAttribute ("LFOWave", "TRIANGLE");
    x.setAttribute ("LFOTriggerMode", ImportedItems::freeRunningLfoTrigger);
    const double chorusMode = v ("CHORUS Mode");
    // The one mode number turns on at most one chorus: 0.2 gives neither, 0.5 gives I, and 0.66 or
    // more gives II.
    addNumber (x, "ChorusI", chorusMode >= 0.33 && chorusMode < 0.66 ? 1.0 : 0.0);
    addNumber (x, "ChorusII", chorusMode >= 0.66 ? 1.0 : 0.0);
    addNumber (x, "Glide", v ("GLIDE Time"));
    addSwitch (x, "GlideLegato", false);
    addNumber (x, "BendDCO", v ("PITCH DCO"));
    addNumber (x, "BendVCF", v ("PITCH LPF"));
    addNumber (x, "Velocity", v ("VELOCITY Amp"));
    addNumber (x, "VCFVelocity", v ("VELOCITY Filter"));
    x.setAttribute ("Voices", "6");
    x.setAttribute ("Octave", ImportedItems::octave);
    return xml;
}

// Makes no check of extension or marker texts, so an empty result can mean a document that didn't
// parse as well as one with nothing to convert.
juce::StringArray convertSoftubePresetFile (const juce::File& file, const juce::File& destination)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return {};

    const auto document = readSoftubeDocument (readFileAsString (file));
    return document ? convertDocument (*document, file, destination) : juce::StringArray();
}

std::optional<juce::StringArray> convertIfSoftubePresetFile (const juce::File& file, const juce::File& destination)
{
    const auto document = readModel84File (file);
    if (! document)
        return std::nullopt;
    return convertDocument (*document, file, destination);
}

} // namespace corvel
