/*
 * Turns another synthesizer's text archive into one of our presets. convertArturiaArchive reads
 * the file, collects its keys and numbers in a ValueMap, fills a settings element from that map
 * and hands it to the shared preset writer, after dumping the same map as text.
 * isArturiaArchiveFile is a separate test that reads the file for itself; the conversion does not
 * repeat it.
 */
#include "presetimport/ArturiaArchiveConverter.h"

#include "presetimport/ArchiveScanner.h"
#include "presetimport/ConvertedPresetOutput.h"

#include <algorithm>

namespace corvel
{
namespace
{
// A key present with empty text counts as absent, so getFirstNumericValue moves on to its next
// key.
bool hasValue (const ValueMap& values, const char* key)
{
    const auto* value = values.find (key);
    return value != nullptr && value->isNotEmpty();
}

juce::String fromBytes (std::string_view bytes)
{
    // The views have no terminating zero, so the length goes along. It fits an int for text from
    // readFileAsString: at most 16 MiB, doubled at worst by the Latin-1 conversion.
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}
} // namespace

bool isArturiaArchiveFile (const juce::File& file)
{
    const auto text = readFileAsString (file);
    // The signature alone names an archive format, not the synthesizer, so one of the key prefixes
    // must be there too.
    return text.isNotEmpty() && text.contains ("22 serialization::archive")
        && (text.contains ("JunoDCO_") || text.contains ("JunoVCF_") || text.contains ("Juno6Chorus_"));
}

ValueMap extractArchiveValues (const juce::String& text)
{
    ValueMap values;
    // The stored bytes up to their end: JUCE's byte count decodes, and may count differently.
    const std::string_view bytes (text.toRawUTF8());
    // The views point into text's own bytes, so they are copied before the map keeps them. A key
    // may begin inside a longer word: "MyJunoDCO_SawOn 1" is stored under JunoDCO_SawOn.
    for (const auto& match : scanArchiveText (bytes))
        values.set (fromBytes (match.key), fromBytes (match.value));
    return values;
}

double getFirstNumericValue (const ValueMap& values, std::initializer_list<const char*> keys, double defaultValue)
{
    // Presence decides, not size: a first key holding "0" ends the search even when a later key
    // holds 0.4.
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

    addNumber (x, "DCOSaw", v ("JunoDCO_SawOn"));
    addNumber (x, "DCOPulse", v ("JunoDCO_SquareOn"));
    addNumber (x, "DCOSuboscillator", v ("JunoDCO_SubOn"));
    addNumber (x, "DCOSuboscillatorVolume", v ("JunoDCO_SubVol"));
    addNumber (x, "DCONoise", v ("JunoDCO_NoiseVol"));
    // One attribute takes two archive amounts, so the larger wins: 0.2 and 0.6 give 0.6.
    addNumber (x, "DCOPWM", std::max (v ("JunoDCO_LFOModAmount"), v ("JunoDCO_PWMManual")));
    const double pwmMode = v ("JunoDCO_PWMMode");
    // 0 gives MANUAL, 0.5 gives LFO and 1 the envelope; 0.33 itself already counts as LFO and 0.66
    // as envelope.
    x.setAttribute ("DCOModulation", pwmMode < 0.33 ? "MANUAL" : (pwmMode < 0.66 ? "LFO" : ImportedItems::envelopePwmModulation));
    addNumber (x, "Highpass", v ("HPF_Cutoff", v ("HPF_DiscreteCutoff")));
    addNumber (x, "VCFFrequency", v ("JunoVCF_Freq"));
    addNumber (x, "VCFResonance", v ("JunoVCF_Res"));
    addNumber (x, "VCFEnvelope", v ("JunoVCF_EnvAmt"));
    addNumber (x, "VCFLFO", v ("JunoVCF_LFOAmt"));
    addNumber (x, "VCFKeyboardTracking", v ("JunoVCF_KeyAmt"));
    addNumber (x, "BendVCF", v ("JunoVCF_BendAmt"));
    // The fallback is 1 here, so an archive without this key gets the switch on.
    addSwitch (x, "VCAMode", v ("JunoVCA_EnvMode", 1.0) > 0.5);
    addNumber (x, "VCALevel", 0.5);

    // The names are tried from left to right. Env2_ADSR_Attack cannot turn up as ADSR_Attack,
    // because the scan matches from the earliest start in a word and then jumps past the number.
    const double attack = getFirstNumericValue (values, { "JunoADSR_Attack", "Env1_ADSR_Attack", "ADSR_Attack" }, 0.0);
    const double decay = getFirstNumericValue (values, { "JunoADSR_Decay", "Env1_ADSR_Decay", "ADSR_Decay" }, 0.0);
    const double sustain = getFirstNumericValue (values, { "JunoADSR_Sustain", "Env1_ADSR_Sustain", "ADSR_Sustain" }, 0.0);
    const double release = getFirstNumericValue (values, { "JunoADSR_Release", "Env1_ADSR_Release", "ADSR_Release" }, 0.0);
    addNumber (x, "ENV1Attack", attack);
    addNumber (x, "ENV1Decay", decay);
    addNumber (x, "ENV1Sustain", sustain);
    addNumber (x, "ENV1Release", release);
    // The second envelope copies the first where the archive has none of its own.
    addNumber (x, "ENV2Attack", v ("Env2_ADSR_Attack", attack));
    addNumber (x, "ENV2Decay", v ("Env2_ADSR_Decay", decay));
    addNumber (x, "ENV2Sustain", v ("Env2_ADSR_Sustain", sustain));
    addNumber (x, "ENV2Release", v ("Env2_ADSR_Release", release));

    addSwitch (x, "VCFEnvelopeMode", v ("JunoVCF_EnvPol") > 0.5);
    // Sync above 0.5 takes the synced rate alone; otherwise the unsynced rate is used, with
    // JunoLFO_Man as its fallback.
    addNumber (x, "LFORate", v ("JunoLFO_MidiSync") > 0.5 ? v ("JunoLFO_RateSynced") : v ("JunoLFO_RateUnSynced", v ("JunoLFO_Man")));
    addNumber (x, "LFODelay", 0.0);
    x.setAttribute ("LFOTriggerMode", ImportedItems::freeRunningLfoTrigger);
    x.setAttribute ("LFOWave", "SINE");
    addNumber (x, "ChorusI", v ("Juno6Chorus_ModeSwitch1"));
    addNumber (x, "ChorusII", v ("Juno6Chorus_ModeSwitch2"));
    addNumber (x, "Glide", v ("Portamento_Time"));
    addSwitch (x, "GlideLegato", false);
    addNumber (x, "BendDCO", v ("JunoDCO_BendAmt"));
    addNumber (x, "Velocity", 0.0);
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
    // The keys come from the map itself, so find cannot return null here.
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
    // Everything that can reject the source comes before createDirectory, so a refused file leaves
    // no new folder behind.
    if (values.isEmpty())
        return {};

    const auto settings = arturiaValuesToSettingsXml (values);
    // "/in/My Pad!.txt" becomes "My Pad"; a name with no permitted character, such as "***.txt",
    // ends up as the fallback.
    auto name = applyPresetNameRule (baseNameOf (file.getFullPathName()));
    if (name.isEmpty())
        name = fallbackPresetName;

    // writeImportedPreset does not create its folder. If creation fails here, that function finds
    // no directory and returns the empty text that reports the failure.
    destination.createDirectory();
    writeArturiaRawDump (destination, name, values, file);
    return writeImportedPreset (*settings, name, destination);
}

} // namespace corvel
