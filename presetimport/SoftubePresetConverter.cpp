#include "presetimport/SoftubePresetConverter.h"

#include "presetimport/ConvertedPresetOutput.h"

#include <charconv>

namespace corvel
{
namespace
{
// Preset files are six levels deep; the parser recurses once per level.
constexpr int maximumJsonDepth = 64;

bool isModel84 (const juce::var& entry)
{
    return entry["PluginName"].toString().containsIgnoreCase ("Model 84");
}

// Escape-aware: brackets inside strings do not count. The parser takes strings in
// single quotes as well, so both quote characters open one.
bool nestingWithin (const juce::String& text, int maximumDepth)
{
    int depth = 0;
    char quote = 0;
    for (const char* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const char c = *p;
        if (quote != 0)
        {
            if (c == '\\' && p[1] != 0)
                ++p;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > maximumDepth)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

const juce::Array<juce::var>* presetListOf (const juce::var& root)
{
    const auto* list = root["PresetList"].getArray();
    return list != nullptr && ! list->isEmpty() ? list : nullptr;
}
} // namespace

bool parseForeignJson (const juce::String& text, juce::var& result)
{
    result = juce::var();
    if (text.isEmpty() || ! nestingWithin (text, maximumJsonDepth))
        return false;
    return juce::JSON::parse (text, result).wasOk();
}

juce::String softubeNumberText (double value)
{
    char text[64];
    const auto end = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 6).ptr;
    return juce::String (text, static_cast<size_t> (end - text));
}

bool isSoftubePresetFile (const juce::File& file)
{
    if (! extensionOf (file.getFullPathName()).equalsIgnoreCase (".softubepreset"))
        return false;

    const auto text = readFileAsString (file);
    if (text.isEmpty() || ! text.contains ("\"AssetType\"") || ! text.contains ("\"SoftubePresetFile\"")
        || ! text.contains ("\"PresetList\""))
        return false;

    juce::var root;
    if (! parseForeignJson (text, root))
        return false;
    if (const auto* list = presetListOf (root))
        for (const auto& entry : *list)
            if (isModel84 (entry))
                return true;
    return false;
}

ValueMap readSoftubeParameters (const juce::var& entry)
{
    ValueMap values;
    if (const auto* parameters = entry["ParameterData"]["Parameters"].getArray())
        for (const auto& parameter : *parameters)
            if (const auto* items = parameter.getArray(); items != nullptr && items->size() > 2)
                values.set ((*items)[2].toString(), softubeNumberText (static_cast<double> ((*items)[1])));
    return values;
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
    x.setAttribute ("DCOModulation", clampUnit (v ("DCO LFO")) > 0.05 && pwm > 0.05 ? "LFO" : "MANUAL");
    addNumber (x, "Highpass", v ("EQ Freq"));
    addNumber (x, "VCFFrequency", v ("LPF Freq"));
    addNumber (x, "VCFResonance", v ("LPF Res"));
    addNumber (x, "VCFEnvelope", v ("LPF Env"));
    addNumber (x, "VCFLFO", v ("LPF LFO"));
    addNumber (x, "VCFKeyboardTracking", v ("LPF Track"));
    addSwitch (x, "VCFEnvelopeMode", v ("LPF Env Mode") > 0.5);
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

juce::StringArray convertSoftubePresetFile (const juce::File& file, const juce::File& destination)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return {};

    juce::var root;
    if (! parseForeignJson (readFileAsString (file), root))
        return {};
    const auto* list = presetListOf (root);
    if (list == nullptr)
        return {};

    destination.createDirectory();
    juce::StringArray written;
    for (const auto& entry : *list)
    {
        if (! isModel84 (entry))
            continue;

        // The file's own name is taken as it stands; the writer keeps it inside the
        // destination and names an empty one "Converted".
        auto name = applyPresetNameRule (entry["PresetName"].toString());
        if (name.isEmpty())
            name = baseNameOf (file.getFullPathName());

        const auto values = readSoftubeParameters (entry);
        if (values.isEmpty())
            continue;

        const auto path = writeImportedPreset (*softubeValuesToSettingsXml (values), name, destination);
        if (path.isNotEmpty())
            written.add (path);
    }
    return written;
}

} // namespace corvel
