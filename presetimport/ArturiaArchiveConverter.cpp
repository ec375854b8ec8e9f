#include "presetimport/ArturiaArchiveConverter.h"

#include "presetimport/ArchiveScanner.h"
#include "presetimport/ConvertedPresetOutput.h"

#include <algorithm>

namespace corvel
{
namespace
{
bool hasValue (const ValueMap& values, const char* key)
{
    const auto* value = values.find (key);
    return value != nullptr && value->isNotEmpty();
}

juce::String fromBytes (std::string_view bytes)
{
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}
} // namespace

bool isArturiaArchiveFile (const juce::File& file)
{
    const auto text = readFileAsString (file);
    return text.isNotEmpty() && text.contains ("22 serialization::archive")
        && (text.contains ("JunoDCO_") || text.contains ("JunoVCF_") || text.contains ("Juno6Chorus_"));
}

ValueMap extractArchiveValues (const juce::String& text)
{
    ValueMap values;
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    for (const auto& match : scanArchiveText (bytes))
        values.set (fromBytes (match.key), fromBytes (match.value));
    return values;
}

double getFirstNumericValue (const ValueMap& values, std::initializer_list<const char*> keys, double defaultValue)
{
    for (const auto* key : keys)
        if (hasValue (values, key))
            return getNumericValue (values, key, defaultValue);
    return defaultValue;
}

std::unique_ptr<juce::XmlElement> arturiaValuesToSettingsXml (const ValueMap& values)
{
    const auto v = [&values] (const char* key, double fallback = 0.0) { return getNumericValue (values, key, fallback); };
    auto xml = makeConvertedSettings();
    auto& x = *xml;
    const auto number = [&x] (const char* id, double value) { x.setAttribute (id, clampUnit (value)); };
    const auto switchText = [&x] (const char* id, bool on) { x.setAttribute (id, on ? "1" : "0"); };

    number ("DCOSaw", v ("JunoDCO_SawOn"));
    number ("DCOPulse", v ("JunoDCO_SquareOn"));
    number ("DCOSuboscillator", v ("JunoDCO_SubOn"));
    number ("DCOSuboscillatorVolume", v ("JunoDCO_SubVol"));
    number ("DCONoise", v ("JunoDCO_NoiseVol"));
    number ("DCOPWM", std::max (v ("JunoDCO_LFOModAmount"), v ("JunoDCO_PWMManual")));
    const double pwmMode = v ("JunoDCO_PWMMode");
    x.setAttribute ("DCOModulation", pwmMode < 0.33 ? "MANUAL" : (pwmMode < 0.66 ? "LFO" : ImportedItems::envelopePwmModulation));
    number ("Highpass", v ("HPF_Cutoff", v ("HPF_DiscreteCutoff")));
    number ("VCFFrequency", v ("JunoVCF_Freq"));
    number ("VCFResonance", v ("JunoVCF_Res"));
    number ("VCFEnvelope", v ("JunoVCF_EnvAmt"));
    number ("VCFLFO", v ("JunoVCF_LFOAmt"));
    number ("VCFKeyboardTracking", v ("JunoVCF_KeyAmt"));
    number ("BendVCF", v ("JunoVCF_BendAmt"));
    switchText ("VCAMode", v ("JunoVCA_EnvMode", 1.0) > 0.5);
    number ("VCALevel", 0.5);

    const double attack = getFirstNumericValue (values, { "JunoADSR_Attack", "Env1_ADSR_Attack", "ADSR_Attack" }, 0.0);
    const double decay = getFirstNumericValue (values, { "JunoADSR_Decay", "Env1_ADSR_Decay", "ADSR_Decay" }, 0.0);
    const double sustain = getFirstNumericValue (values, { "JunoADSR_Sustain", "Env1_ADSR_Sustain", "ADSR_Sustain" }, 0.0);
    const double release = getFirstNumericValue (values, { "JunoADSR_Release", "Env1_ADSR_Release", "ADSR_Release" }, 0.0);
    number ("ENV1Attack", attack);
    number ("ENV1Decay", decay);
    number ("ENV1Sustain", sustain);
    number ("ENV1Release", release);
    // The second envelope copies the first where the archive has none of its own.
    number ("ENV2Attack", v ("Env2_ADSR_Attack", attack));
    number ("ENV2Decay", v ("Env2_ADSR_Decay", decay));
    number ("ENV2Sustain", v ("Env2_ADSR_Sustain", sustain));
    number ("ENV2Release", v ("Env2_ADSR_Release", release));

    switchText ("VCFEnvelopeMode", v ("JunoVCF_EnvPol") > 0.5);
    number ("LFORate", v ("JunoLFO_MidiSync") > 0.5 ? v ("JunoLFO_RateSynced") : v ("JunoLFO_RateUnSynced", v ("JunoLFO_Man")));
    number ("LFODelay", 0.0);
    x.setAttribute ("LFOTriggerMode", ImportedItems::freeRunningLfoTrigger);
    x.setAttribute ("LFOWave", "SINE");
    number ("ChorusI", v ("Juno6Chorus_ModeSwitch1"));
    number ("ChorusII", v ("Juno6Chorus_ModeSwitch2"));
    number ("Glide", v ("Portamento_Time"));
    switchText ("GlideLegato", false);
    number ("BendDCO", v ("JunoDCO_BendAmt"));
    number ("Velocity", 0.0);
    x.setAttribute ("Voices", "6");
    x.setAttribute ("Octave", ImportedItems::octave);
    return xml;
}

void writeArturiaRawDump (const juce::File& destination, const juce::String& presetName, const ValueMap& values,
                          const juce::File& source)
{
    juce::StringArray keys;
    for (const auto& entry : values.getEntries())
        keys.add (entry.key);
    keys.sort (true);

    juce::String text;
    text << "Source, " << source.getFullPathName() << "\r\n"
         << "Preset, " << presetName << "\r\n"
         << "Count, " << static_cast<int> (values.size()) << "\r\n\r\n";
    for (const auto& key : keys)
        text << key << ", " << *values.find (key) << "\r\n";

    const auto target = fileInside (destination, presetName + "_arturia_raw.txt");
    if (target != juce::File())
        writeTextWithCrLf (target, text);
}

juce::String convertArturiaArchive (const juce::File& file, const juce::File& destination)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return {};
    const auto text = readFileAsString (file);
    if (text.isEmpty())
        return {};
    const auto values = extractArchiveValues (text);
    if (values.isEmpty())
        return {};

    const auto settings = arturiaValuesToSettingsXml (values);
    auto name = applyPresetNameRule (baseNameOf (file.getFullPathName()));
    if (name.isEmpty())
        name = fallbackPresetName;

    destination.createDirectory();
    writeArturiaRawDump (destination, name, values, file);
    return writeImportedPreset (*settings, name, destination);
}

} // namespace corvel
