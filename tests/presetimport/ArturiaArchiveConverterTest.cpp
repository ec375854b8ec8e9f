/*
 * Follows an archive from recognition through its key and number pairs to the settings XML, the
 * written preset and the text dump. The table tests stay in memory and call extraction and mapping
 * directly, while the later tests convert real files in a temporary folder. Those compare the
 * returned path, the bytes of the dump and the list of files left behind, so a failed conversion
 * must also show that it wrote no preset.
 */
#include "presetimport/ArturiaArchiveConverter.h"

#include "ImportTestSupport.h"

#include <gtest/gtest.h>

using namespace corvel;
using importtest::TempFolder;

namespace
{
// Puts the header in front that recognition asks for. Only tests that go through a file need it.
juce::String archive (const juce::String& pairs)
{
    return "22 serialization::archive 17 0 0 3 0 0 " + pairs + "\n";
}

// Runs extraction and mapping without a file. The pairs carry no header here, so extraction must
// work without one.
std::unique_ptr<juce::XmlElement> converted (const juce::String& pairs)
{
    return arturiaValuesToSettingsXml (extractArchiveValues (pairs));
}
} // namespace

TEST (ArturiaArchiveConverter, RecognisesTheArchiveByContent)
{
    TempFolder temp;
    struct Case { const char* text; bool expected; };
    // Recognition needs the exact header, with its number and letter case, and a known key prefix.
    // Either may stand in the middle of the text, and the prefix needs no number after it:
    // "JunoVCF_" alone is enough, while a JunoLFO_ key does not count.
    const Case cases[] = {
        { "22 serialization::archive JunoDCO_SawOn 1", true },
        { "x 22 serialization::archive y JunoVCF_", true },
        { "22 serialization::archive Juno6Chorus_ModeSwitch1 1", true },
        { "22 serialization::archive JunoLFO_Man 1", false },
        { "21 serialization::archive JunoDCO_SawOn 1", false },
        { "22 Serialization::archive JunoDCO_SawOn 1", false },
        { "JunoDCO_SawOn 1", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isArturiaArchiveFile (temp.write ("preset", c.text)), c.expected) << c.text;
    // A missing file and a folder are answered with false like any other text that is no archive.
    EXPECT_FALSE (isArturiaArchiveFile (temp.root.getChildFile ("missing")));
    EXPECT_FALSE (isArturiaArchiveFile (temp.root));
}

TEST (ArturiaArchiveConverter, TableRowsFromTheirKeys)
{
    // Each row feeds a few pairs and looks at one attribute. Rows with empty pairs pin the default
    // that is written when the archive says nothing.
    struct Case { const char* pairs; const char* id; const char* expected; };
    // A repeated key keeps its last value, and 3 and -1 are clamped to 1.0 and 0.0. A tab after
    // the key becomes part of it, so the lookup misses and DCOSaw stays 0.0. DCOPWM takes the
    // larger of its two sources: 0.25 and 0.5 give 0.5, 0.75 and 0.5 give 0.75. The PWM mode
    // changes at 0.33 and 0.66, both inclusive, while the 0/1 switches need more than 0.5.
    // Envelope stages fall back one by one: with a decay of its own, ENV2 still takes its attack
    // from ADSR_Attack.
    const Case cases[] = {
        { "JunoDCO_SawOn 1.000000", "DCOSaw", "1.0" },
        { "JunoDCO_SAWON 0.5", "DCOSaw", "0.5" },
        { "JunoDCO_SawOn 0.2 JunoDCO_SawOn 0.7", "DCOSaw", "0.7" },
        { "JunoDCO_SawOn\t1", "DCOSaw", "0.0" },
        { "JunoDCO_SquareOn 3", "DCOPulse", "1.0" },
        { "JunoDCO_SubOn -1", "DCOSuboscillator", "0.0" },
        { "JunoDCO_SubVol 0.25", "DCOSuboscillatorVolume", "0.25" },
        { "JunoDCO_NoiseVol 0.5", "DCONoise", "0.5" },
        { "JunoDCO_LFOModAmount 0.25 JunoDCO_PWMManual 0.5", "DCOPWM", "0.5" },
        { "JunoDCO_LFOModAmount 0.75 JunoDCO_PWMManual 0.5", "DCOPWM", "0.75" },
        { "JunoDCO_PWMMode 0.3299", "DCOModulation", "MANUAL" },
        { "JunoDCO_PWMMode 0.33", "DCOModulation", "LFO" },
        { "JunoDCO_PWMMode 0.66", "DCOModulation", "ENV1" },
        { "", "DCOModulation", "MANUAL" },
        { "HPF_Cutoff 0.2 HPF_DiscreteCutoff 0.7", "Highpass", "0.2" },
        { "HPF_DiscreteCutoff 0.7", "Highpass", "0.7" },
        { "JunoVCF_Freq 0.5", "VCFFrequency", "0.5" },
        { "JunoVCF_Res 0.25", "VCFResonance", "0.25" },
        { "JunoVCF_EnvAmt 0.5", "VCFEnvelope", "0.5" },
        { "JunoVCF_LFOAmt 0.5", "VCFLFO", "0.5" },
        { "JunoVCF_KeyAmt 0.5", "VCFKeyboardTracking", "0.5" },
        { "JunoVCF_BendAmt 0.5", "BendVCF", "0.5" },
        { "", "VCAMode", "1" },
        { "JunoVCA_EnvMode 0.5", "VCAMode", "0" },
        { "JunoVCA_EnvMode 0.6", "VCAMode", "1" },
        { "JunoVCA_EnvMode 5", "VCALevel", "0.5" },
        { "JunoADSR_Attack 0.1 Env1_ADSR_Attack 0.2 ADSR_Attack 0.3", "ENV1Attack", "0.1" },
        { "Env1_ADSR_Decay 0.2 ADSR_Decay 0.3", "ENV1Decay", "0.2" },
        { "ADSR_Sustain 0.3", "ENV1Sustain", "0.3" },
        { "JunoADSR_Release 2", "ENV1Release", "1.0" },
        { "JunoADSR_Release 2", "ENV2Release", "1.0" },
        { "ADSR_Attack 0.3 Env2_ADSR_Decay 0.9", "ENV2Attack", "0.3" },
        { "ADSR_Decay 0.3 Env2_ADSR_Decay 0.9", "ENV2Decay", "0.9" },
        { "ADSR_Sustain 0.3 Env2_ADSR_Decay 0.9", "ENV2Sustain", "0.3" },
        { "Env2_ADSR_Release 0.4", "ENV2Release", "0.4" },
        { "JunoVCF_EnvPol 1", "VCFEnvelopeMode", "1" },
        { "JunoVCF_EnvPol 0.5", "VCFEnvelopeMode", "0" },
        { "JunoLFO_MidiSync 1 JunoLFO_RateSynced 0.25 JunoLFO_RateUnSynced 0.75", "LFORate", "0.25" },
        { "JunoLFO_MidiSync 0 JunoLFO_RateSynced 0.25 JunoLFO_RateUnSynced 0.75", "LFORate", "0.75" },
        { "JunoLFO_Man 0.5", "LFORate", "0.5" },
        { "JunoLFO_Man 0.5 JunoLFO_RateUnSynced 0.125", "LFORate", "0.125" },
        { "JunoLFO_Delay 0.5", "LFODelay", "0.0" },
        { "", "LFOTriggerMode", "AUTO" },
        { "", "LFOWave", "SINE" },
        { "Juno6Chorus_ModeSwitch1 1", "ChorusI", "1.0" },
        { "Juno6Chorus_ModeSwitch2 1", "ChorusII", "1.0" },
        { "Portamento_Time 0.5", "Glide", "0.5" },
        { "", "GlideLegato", "0" },
        { "JunoDCO_BendAmt 0.5", "BendDCO", "0.5" },
        { "", "Velocity", "0.0" },
        { "", "Voices", "6" },
        { "Octave_Transpose 2", "Octave", "NORMAL" },
    };
    // JUCE gives an empty string for an attribute that is not there. No row expects one, so a
    // misspelt or unwritten id fails here.
    for (const auto& c : cases)
        EXPECT_EQ (converted (c.pairs)->getStringAttribute (c.id), c.expected) << c.pairs << " -> " << c.id;

    const auto all = converted ("");
    // The count notices a row that is added or lost, even when no case in the table names it.
    EXPECT_EQ (all->getNumAttributes(), 37);
    EXPECT_FALSE (all->hasAttribute ("DCOLFO"));
    EXPECT_FALSE (all->hasAttribute ("VCFVelocity"));
    importtest::expectOnlyOurParameters (*all, "an archive without keys");
}

TEST (ArturiaArchiveConverter, WritesThePresetAndASortedDump)
{
    // Declared first so that JUCE's message manager outlives everything else in this test.
    const juce::ScopedJuceInitialiser_GUI juce;
    TempFolder temp;
    // Eight pairs go in and five entries come out. key_x does not match because Key is
    // case-sensitive, and the second JunoVCF_FREQ and JunoDCO_SawOn replace earlier values. The
    // brackets in the file name are there for the preset name rule to drop.
    const auto file = temp.write ("src/Brass (Soft).preset",
        archive ("JunoVCF_Freq 0.500000 key_x 1 JunoDCO_SawOn 1.000000 ADSR_Attack 0.25 MonoKeyMode 2 "
                 "JunoVCF_FREQ 9 JunoDCO_SawOn 0.750000 Juno6Chorus_ModeSwitch2 1"));
    ASSERT_TRUE (isArturiaArchiveFile (file));
    // Neither of the two folders exists yet, so the conversion has to create them both.
    const auto destination = temp.root.getChildFile ("out/deeper");
    const auto path = convertArturiaArchive (file, destination);
    EXPECT_EQ (path, destination.getChildFile ("Brass Soft.vlp").getFullPathName());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (destination.getChildFile ("Brass Soft_arturia_raw.txt").loadFileAsData (bytes));
    // The dump keeps the numbers as the archive wrote them: 0.750000 is not shortened and 9 is not
    // clamped. JunoVCF_Freq shows its first spelling with its last value. Entries are sorted by
    // key, not listed in archive order.
    EXPECT_EQ (bytes.toString(), "Source, " + file.getFullPathName() + "\r\n"
                                 "Preset, Brass Soft\r\n"
                                 "Count, 5\r\n"
                                 "\r\n"
                                 "ADSR_Attack, 0.25\r\n"
                                 "Juno6Chorus_ModeSwitch2, 1\r\n"
                                 "JunoDCO_SawOn, 0.750000\r\n"
                                 "JunoVCF_Freq, 9\r\n"
                                 "KeyMode, 2\r\n");
    importtest::expectLoadsEveryAttribute (path);
}

TEST (ArturiaArchiveConverter, NamesFallBackAndFailuresWriteNoPreset)
{
    TempFolder temp;
    const auto out = temp.root.getChildFile ("out");
    // The name rule keeps nothing of "#!", so both the preset and its dump take the name
    // Converted.
    const auto nameless = temp.write ("src/#!.bin", archive ("JunoDCO_SawOn 1"));
    EXPECT_EQ (convertArturiaArchive (nameless, out), out.getChildFile ("Converted.vlp").getFullPathName());
    EXPECT_TRUE (out.getChildFile ("Converted_arturia_raw.txt").existsAsFile());

    // The header and the key are present but x is no number, so there are no pairs to convert. In
    // that case not even the dump is written, as the list at the end shows.
    EXPECT_EQ (convertArturiaArchive (temp.write ("src/none", archive ("JunoDCO_SawOn x")), out), "");
    EXPECT_EQ (convertArturiaArchive (temp.write ("src/empty", ""), out), "");
    EXPECT_EQ (convertArturiaArchive (temp.root.getChildFile ("missing"), out), "");
    EXPECT_EQ (convertArturiaArchive (juce::File(), out), "");

    // The dump is written before the preset and stays when the preset cannot be.
    temp.folder ("out/Blocked.vlp");
    EXPECT_EQ (convertArturiaArchive (temp.write ("src/Blocked", archive ("JunoDCO_SawOn 1")), out), "");
    EXPECT_TRUE (out.getChildFile ("Blocked_arturia_raw.txt").existsAsFile());

    // Lists files and not folders, so the folder Blocked.vlp does not appear. The exact list also
    // proves that no half-written file stays behind.
    EXPECT_EQ (temp.listFiles(), juce::StringArray ({ "out/Blocked_arturia_raw.txt", "out/Converted.vlp",
                                                      "out/Converted_arturia_raw.txt", "src/#!.bin", "src/Blocked",
                                                      "src/empty", "src/none" }));
}
