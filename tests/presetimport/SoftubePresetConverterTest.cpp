/*
 * Follows a Softube bank through each stage of its conversion: recognising the file, turning
 * numbers into text, reading an entry's parameters into a ValueMap, mapping those to settings XML,
 * and writing one preset per Model 84 entry. The last test loads a written preset into a real
 * processor. The helpers build the JSON as plain text, so malformed input is as easy to make as
 * valid input, while the mapping table skips JSON and starts from a ValueMap.
 */
#include "presetimport/SoftubePresetConverter.h"

#include "ImportTestSupport.h"

#include <gtest/gtest.h>

using namespace corvel;
using importtest::TempFolder;

namespace
{
// Entries are pasted in as they are, so an empty array still gives valid JSON with an empty
// PresetList.
juce::String presetFile (const juce::StringArray& entries)
{
    return "{\n  \"AssetType\": \"SoftubePresetFile\",\n  \"Version\": 1,\n  \"PresetList\": [\n"
           + entries.joinIntoString (",\n") + "\n  ]\n}\n";
}

// parameters: "name", value pairs as JSON arrays of three items.
juce::String entry (const juce::String& presetName, const juce::String& parameters = "[0, 0.5, \"LPF Freq\"]",
                    const juce::String& pluginName = "Model 84")
{
    // Nothing is escaped here. A caller that wants a quote inside a name must pass the backslash
    // too, as the bracket case in the recognition test does.
    return "{ \"PluginName\": \"" + pluginName + "\", \"PresetName\": \"" + presetName
           + "\", \"ParameterData\": { \"Parameters\": [" + parameters + "] } }";
}

ValueMap valuesOf (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    ValueMap values;
    for (auto [name, value] : pairs)
        values.set (name, value);
    return values;
}
} // namespace

// A file needs the extension in any case, a quoted AssetType, JSON that parses, and at least one
// entry for the product. "model 84 (mono)" counts, so case and trailing text don't matter, but
// "Model84" without the space doesn't.
TEST (SoftubePresetConverter, RecognisesModel84PresetFiles)
{
    TempFolder temp;
    struct Case { const char* what; const char* fileName; juce::String text; bool expected; };
    // The depth cases guard against a recursive parser running out of stack. JUCE's JSON parser
    // also accepts single-quoted strings, so the double quote inside '"' must not be taken as the
    // start of a string; otherwise the 60000 brackets after it would pass as text. The last case
    // is the reverse: 5000 pairs of brackets inside a quoted name, followed by an escaped quote,
    // must not count as nesting.
    const Case cases[] = {
        { "a Model 84 entry", "a.softubepreset", presetFile ({ entry ("A") }), true },
        { "extension in capitals", "a.SoftubePreset", presetFile ({ entry ("A") }), true },
        { "among other products", "a.softubepreset",
          presetFile ({ entry ("B", {}, "Other"), entry ("A", {}, "model 84 (mono)") }), true },
        { "'Model84' is another name", "a.softubepreset", presetFile ({ entry ("A", {}, "Model84") }), false },
        { "another extension", "a.json", presetFile ({ entry ("A") }), false },
        { "no quoted AssetType", "a.softubepreset",
          presetFile ({ entry ("A") }).replace ("\"AssetType\"", "\"Type\""), false },
        { "an empty list", "a.softubepreset", presetFile ({}), false },
        { "not JSON", "a.softubepreset", "\"AssetType\" \"SoftubePresetFile\" \"PresetList\" {", false },
        { "nested too deep", "a.softubepreset",
          "{\"AssetType\":\"SoftubePresetFile\",\"PresetList\":[" + juce::String::repeatedString ("[", 200000)
              + juce::String::repeatedString ("]", 200000) + "]}", false },
        { "nested too deep after a single-quoted double quote", "a.softubepreset",
          "{\"AssetType\":\"SoftubePresetFile\",\"PresetList\":['\"'," + juce::String::repeatedString ("[", 60000)
              + juce::String::repeatedString ("]", 60000) + "]}", false },
        { "brackets inside strings do not nest", "a.softubepreset",
          presetFile ({ entry (juce::String::repeatedString ("[{", 5000) + "\\\"") }), true },
    };
    for (const auto& c : cases)
    {
        const auto file = temp.write (c.fileName, c.text);
        EXPECT_EQ (isSoftubePresetFile (file), c.expected) << c.what;
        file.deleteFile();
    }
    EXPECT_FALSE (isSoftubePresetFile (temp.root.getChildFile ("missing.softubepreset")));
}

TEST (SoftubePresetConverter, ValuesAreSixDigitTextsInTheCLocale)
{
    // Six significant digits with trailing zeros dropped, as printf's %g gives: 0.1234567 becomes
    // "0.123457", 0.0001 stays plain, and 0.00001 turns into "1e-05".
    const std::pair<double, const char*> numbers[] = {
        { 0.5, "0.5" }, { 0.1234567, "0.123457" }, { 1e-7, "1e-07" }, { 0.0001, "0.0001" }, { 0.00001, "1e-05" },
        { 123456.0, "123456" }, { 1234567.0, "1.23457e+06" }, { 0.0, "0" }, { -2.5, "-2.5" }, { 1.0, "1" },
    };
    for (auto [value, text] : numbers)
        EXPECT_EQ (softubeNumberText (value), text) << value;

    // Only arrays of at least three items count, so [1, 0.75], "x" and 3 are dropped. "lpf freq"
    // matches "LPF Freq" without regard to case: it replaces 0.25 by 0.123457 but keeps the first
    // spelling and position. The number 7 serves as the key "7", and true is stored as "1", which
    // leaves three entries.
    const auto document = readSoftubeDocument (presetFile ({ entry (
        "A", "[0, 0.25, \"LPF Freq\"], [1, 0.75], \"x\", 3, [2, 0.1234567, \"lpf freq\", 9], [3, \"0.5\", 7], "
             "[4, true, \"VCA Mode\"]") }));
    // The ASSERT checks end the test before an empty optional or an empty list would be accessed.
    ASSERT_TRUE (document.has_value());
    ASSERT_EQ (document->presets.size(), 1u);
    const auto values = readSoftubeParameters (document->presets[0]);
    ASSERT_EQ (values.size(), 3u);
    EXPECT_EQ (values.getEntries()[0].key, "LPF Freq");
    EXPECT_EQ (values.getEntries()[0].value, "0.123457");
    EXPECT_EQ (values.getEntries()[1].key, "7");
    EXPECT_EQ (values.getEntries()[1].value, "0.5");
    EXPECT_EQ (values.getEntries()[2].value, "1");
}

TEST (SoftubePresetConverter, TableRowsFromTheirNames)
{
    struct Case { ValueMap values; const char* id; const char* expected; };
    // Rows worth knowing before a change: values are clamped, so 2 gives "1.0" and -1 gives "0.0".
    // DCOModulation is LFO only if both DCO LFO and DCO PWM exceed their limits; 0.05 is still
    // MANUAL for either, while an LFO of 0.06 with a PWM of 0.5 switches. An envelope mode of
    // exactly 0.5 stays "0". One source can feed two attributes, as ENV Attack does for both
    // envelopes. Rows with no values pin the defaults.
    const Case cases[] = {
        { valuesOf ({ { "DCO Sawtooth", "1" } }), "DCOSaw", "1.0" },
        { valuesOf ({ { "dco square", "0.5" } }), "DCOPulse", "0.5" },
        { valuesOf ({ { "DCO Sub", "0.25" } }), "DCOSuboscillator", "0.25" },
        { valuesOf ({ { "DCO Sub", "0.25" } }), "DCOSuboscillatorVolume", "0.25" },
        { valuesOf ({ { "DCO Noise", "2" } }), "DCONoise", "1.0" },
        { valuesOf ({ { "DCO PWM", "-1" } }), "DCOPWM", "0.0" },
        { valuesOf ({ { "DCO LFO", "0.05" }, { "DCO PWM", "0.5" } }), "DCOModulation", "MANUAL" },
        { valuesOf ({ { "DCO LFO", "0.06" }, { "DCO PWM", "0.5" } }), "DCOModulation", "LFO" },
        { valuesOf ({ { "DCO LFO", "0.5" }, { "DCO PWM", "0.05" } }), "DCOModulation", "MANUAL" },
        { valuesOf ({ { "EQ Freq", "0.5" } }), "Highpass", "0.5" },
        { valuesOf ({ { "LPF Freq", "0.5" } }), "VCFFrequency", "0.5" },
        { valuesOf ({ { "LPF Res", "0.5" } }), "VCFResonance", "0.5" },
        { valuesOf ({ { "LPF Env", "0.5" } }), "VCFEnvelope", "0.5" },
        { valuesOf ({ { "LPF LFO", "0.5" } }), "VCFLFO", "0.5" },
        { valuesOf ({ { "LPF Track", "0.5" } }), "VCFKeyboardTracking", "0.5" },
        { valuesOf ({ { "LPF Env Mode", "0.6" } }), "VCFEnvelopeMode", "1" },
        { valuesOf ({ { "LPF Env Mode", "0.5" } }), "VCFEnvelopeMode", "0" },
        { valuesOf ({}), "VCAMode", "1" },
        { valuesOf ({ { "VCA Mode", "0" } }), "VCAMode", "0" },
        { valuesOf ({}), "VCALevel", "0.5" },
        { valuesOf ({ { "VCA Level", "0.25" } }), "VCALevel", "0.25" },
        { valuesOf ({ { "ENV Attack", "0.5" } }), "ENV1Attack", "0.5" },
        { valuesOf ({ { "ENV Attack", "0.5" } }), "ENV2Attack", "0.5" },
        { valuesOf ({ { "ENV Decay", "0.25" } }), "ENV2Decay", "0.25" },
        { valuesOf ({ { "ENV Sustain", "0.25" } }), "ENV1Sustain", "0.25" },
        { valuesOf ({ { "ENV Release", "0.25" } }), "ENV2Release", "0.25" },
        { valuesOf ({ { "LFO Rate", "0.5" } }), "LFORate", "0.5" },
        { valuesOf ({ { "LFO Delay", "0.5" } }), "LFODelay", "0.5" },
        { valuesOf ({}), "LFOWave", "TRIANGLE" },
        { valuesOf ({}), "LFOTriggerMode", "AUTO" },
        { valuesOf ({ { "CHORUS Mode", "0.33" } }), "ChorusI", "1.0" },
        { valuesOf ({ { "CHORUS Mode", "0.33" } }), "ChorusII", "0.0" },
        { valuesOf ({ { "CHORUS Mode", "0.66" } }), "ChorusI", "0.0" },
        { valuesOf ({ { "CHORUS Mode", "0.66" } }), "ChorusII", "1.0" },
        { valuesOf ({ { "CHORUS Mode", "0.2" } }), "ChorusI", "0.0" },
        { valuesOf ({ { "CHORUS Mode", "0.2" } }), "ChorusII", "0.0" },
        { valuesOf ({ { "GLIDE Time", "0.5" } }), "Glide", "0.5" },
        { valuesOf ({}), "GlideLegato", "0" },
        { valuesOf ({ { "PITCH DCO", "0.5" } }), "BendDCO", "0.5" },
        { valuesOf ({ { "PITCH LPF", "0.5" } }), "BendVCF", "0.5" },
        { valuesOf ({ { "VELOCITY Amp", "0.5" } }), "Velocity", "0.5" },
        { valuesOf ({ { "VELOCITY Filter", "0.5" } }), "VCFVelocity", "0.5" },
        { valuesOf ({}), "Voices", "6" },
        { valuesOf ({}), "Octave", "NORMAL" },
    };
    // Each row checks a single attribute. A missing one reads as an empty string, which no row
    // expects, so it fails too.
    for (const auto& c : cases)
        EXPECT_EQ (softubeValuesToSettingsXml (c.values)->getStringAttribute (c.id), c.expected) << c.id;

    // Even without any source value the full set of attributes is written. DCO LFO gets no DCOLFO
    // attribute; in the rows above it acts through DCOModulation.
    const auto all = softubeValuesToSettingsXml ({});
    EXPECT_EQ (all->getNumAttributes(), 38);
    EXPECT_FALSE (all->hasAttribute ("DCOLFO"));
    importtest::expectOnlyOurParameters (*all, "an entry without names");
}

TEST (SoftubePresetConverter, EachModel84EntryBecomesOnePreset)
{
    TempFolder temp;
    const auto out = temp.root.getChildFile ("out");
    // Six entries give four paths. "Brass (Soft) #2" loses its punctuation and becomes "Brass Soft
    // 2", the same name as the fifth entry. "#+!" has nothing left, so it takes the source file's
    // name up to the first dot, "bank". The entry of another product and "Silent", which has no
    // parameters, give no preset.
    const auto file = temp.write ("src/bank.old.softubepreset",
        presetFile ({ entry ("Brass (Soft) #2"), entry ("Other", {}, "Another Synth"), entry ("Pad"),
                      entry ("#+!"), entry ("Brass Soft 2", "[0, 1, \"DCO Sawtooth\"]"), entry ("Silent", "") }));
    const auto paths = convertSoftubePresetFile (file, out);
    const auto brass = out.getChildFile ("Brass Soft 2.vlp").getFullPathName();
    // The shared path is listed once per entry that wrote it, in entry order, although the disk
    // holds one file.
    const juce::String expected[] = { brass, out.getChildFile ("Pad.vlp").getFullPathName(),
                                      out.getChildFile ("bank.vlp").getFullPathName(), brass };
    EXPECT_EQ (paths, juce::StringArray (expected, 4));
    // The first entry has no DCO Sawtooth value and the fifth sets it to 1, so this shows that the
    // later entry replaced the earlier file.
    EXPECT_EQ (juce::parseXML (juce::File (brass))->getStringAttribute ("DCOSaw"), "1.0");
    EXPECT_EQ (temp.listFiles(), juce::StringArray ({ "out/Brass Soft 2.vlp", "out/Pad.vlp", "out/bank.vlp",
                                                      "src/bank.old.softubepreset" }));

    // A file named only by its extension, with a nameless entry: still inside out.
    const auto nameless = temp.write ("src/.softubepreset", presetFile ({ entry ("!") }));
    EXPECT_EQ (convertSoftubePresetFile (nameless, out),
               juce::StringArray (out.getChildFile ("Converted.vlp").getFullPathName()));
}

TEST (SoftubePresetConverter, FailuresWriteNothing)
{
    TempFolder temp;
    struct Case { const char* what; juce::String text; bool createsDestination; };
    // The flag records how far the conversion gets. An empty, absent or unreadable list ends it
    // before the destination is created, while a list with only other products still leaves an
    // empty folder behind.
    const Case cases[] = {
        { "only other products", presetFile ({ entry ("A", {}, "Other") }), true },
        { "an empty list", presetFile ({}), false },
        { "no list", "{\"AssetType\": \"SoftubePresetFile\"}", false },
        { "not JSON", "{\"PresetList\": [", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
    {
        const auto out = temp.root.getChildFile ("out");
        const auto file = temp.write ("in.softubepreset", c.text);
        EXPECT_TRUE (convertSoftubePresetFile (file, out).isEmpty()) << c.what;
        EXPECT_EQ (out.isDirectory(), c.createsDestination) << c.what;
        // Without this, the folder left by the first row would make isDirectory true for the rows
        // after it.
        out.deleteRecursively();
    }
    EXPECT_TRUE (convertSoftubePresetFile (temp.root.getChildFile ("missing"), temp.root).isEmpty());

    // A failed write leaves that entry out and the others in.
    temp.folder ("out/A.vlp");
    // The folder just made at out/A.vlp occupies the path that entry A would be written to, so A
    // fails and the result holds B alone.
    const auto file = temp.write ("in.softubepreset", presetFile ({ entry ("A"), entry ("B") }));
    EXPECT_EQ (convertSoftubePresetFile (file, temp.root.getChildFile ("out")),
               juce::StringArray (temp.root.getChildFile ("out/B.vlp").getFullPathName()));
}

TEST (SoftubePresetConverter, AConvertedPresetLoadsIntoTheProcessor)
{
    // Declared first so that it is destroyed last, after everything in the test that uses JUCE,
    // including the processor created by the helper below.
    const juce::ScopedJuceInitialiser_GUI juce;
    TempFolder temp;
    // All six parameters carry the number 0 and are told apart by their names. DCO LFO and DCO PWM
    // both lie above the limit, so the preset also carries a choice written as text, DCOModulation
    // as "LFO", beside switches and plain numbers.
    const auto file = temp.write ("in.softubepreset",
        presetFile ({ entry ("Lead", "[0, 1, \"DCO Sawtooth\"], [0, 0.3, \"LPF Freq\"], [0, 0.7, \"CHORUS Mode\"], "
                                     "[0, 0.2, \"DCO LFO\"], [0, 0.4, \"DCO PWM\"], [0, 0, \"VCA Mode\"]") }));
    const auto paths = convertSoftubePresetFile (file, temp.root.getChildFile ("out"));
    ASSERT_EQ (paths.size(), 1);
    // The helper first moves each parameter to the far end of its range, so a value of 0.3 starts
    // from 1.0. An attribute that the processor ignored would therefore be noticed, even if its
    // default happened to match the file.
    importtest::expectLoadsEveryAttribute (paths[0]);
}
