/*
 * Follows a TAL bank, an XML document with a list of programs, to the one preset file made from
 * its current program. Some tests pass a single program element straight to the mapping and look
 * at the attributes; the others convert a document in a temporary folder and judge by the returned
 * path, where an empty string means failure. The preset is named after its program, so the file
 * name also tells which program was picked.
 */
#include "presetimport/TalPresetConverter.h"

#include "ImportTestSupport.h"

#include <gtest/gtest.h>

using namespace corvel;
using importtest::TempFolder;

namespace
{
// Each string in programs is the attribute text of one program element, so an empty string still
// gives a program, just without attributes.
juce::String talDocument (const juce::String& rootAttributes, const juce::StringArray& programs,
                          const juce::String& tag = "tal")
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tag + " " + rootAttributes + ">\n<programs>\n";
    for (const auto& p : programs)
        text << "<program " << p << "/>\n";
    return text + "</programs>\n</" + tag + ">\n";
}

// The attributes must be well-formed XML: parsing gives a null pointer otherwise, and
// convertedProgram dereferences the result straight away.
std::unique_ptr<juce::XmlElement> program (const juce::String& attributes)
{
    return juce::parseXML ("<program " + attributes + "/>");
}

std::unique_ptr<juce::XmlElement> convertedProgram (const juce::String& attributes)
{
    return talProgramToSettingsXml (*program (attributes));
}
} // namespace

TEST (TalPresetConverter, NumberRowsAreClampedFloatsInTableOrder)
{
    // oneMinus marks rows written as 1 minus the source value. The four adsr names appear twice
    // because one source envelope fills both ENV1 and ENV2.
    struct Row { const char* foreign; const char* id; bool oneMinus; };
    const Row rows[] = {
        { "dcosawenabled", "DCOSaw", false }, { "dcopulseenabled", "DCOPulse", false },
        { "dcopwmvalue", "DCOPWM", false }, { "dcolfovalue", "DCOLFO", false },
        { "dconoisevolume", "DCONoise", false }, { "dcosuboscenabled", "DCOSuboscillator", false },
        { "dcosuboscvolume", "DCOSuboscillatorVolume", false }, { "hpfvalue", "Highpass", false },
        { "filtercutoff", "VCFFrequency", false }, { "filterresonance", "VCFResonance", false },
        { "filterenvelopevalue", "VCFEnvelope", false }, { "filterenvelopemode", "VCFEnvelopeMode", true },
        { "filtermodulationvalue", "VCFLFO", false }, { "filterkeyboardvalue", "VCFKeyboardTracking", false },
        { "controlvelocityenvelope", "VCFVelocity", false }, { "vcamode", "VCAMode", false },
        { "volume", "VCALevel", true }, { "adsrattack", "ENV1Attack", false }, { "adsrdecay", "ENV1Decay", false },
        { "adsrsustain", "ENV1Sustain", false }, { "adsrrelease", "ENV1Release", false },
        { "adsrattack", "ENV2Attack", false }, { "adsrdecay", "ENV2Decay", false },
        { "adsrsustain", "ENV2Sustain", false }, { "adsrrelease", "ENV2Release", false },
        { "lforate", "LFORate", false }, { "lfodelaytime", "LFODelay", false },
        { "chorus1enable", "ChorusI", false }, { "chorus2enable", "ChorusII", false },
        { "portamentointensity", "Glide", false }, { "controlbenderdco", "BendDCO", false },
        { "controlbenderfilter", "BendVCF", false }, { "controlvelocityvolume", "Velocity", false },
    };
    juce::String attributes;
    juce::StringPairArray valueOf;
    int k = 0;
    // Gives each distinct source name its own value, so that swapped rows show up. Names already
    // set are skipped, since a repeated attribute would make the XML malformed. The 29 values run
    // from 0.05 to 0.61, inside 0..1, so clamping plays no part.
    for (const auto& row : rows)
        if (valueOf[row.foreign].isEmpty())
        {
            const auto value = juce::String (0.05 + 0.02 * k++);
            valueOf.set (row.foreign, value);
            attributes << row.foreign << "=\"" << value << "\" ";
        }

    const auto xml = convertedProgram (attributes);
    EXPECT_EQ (xml->getTagName(), "VESK_SETTINGS");
    for (const auto& row : rows)
    {
        // The subtraction is done in float and then widened. With a tolerance of 1e-12 the
        // converter has to do the same: for 0.27 a subtraction in double would differ at about the
        // eighth decimal.
        const float v = valueOf[row.foreign].getFloatValue();
        EXPECT_NEAR (xml->getDoubleAttribute (row.id), static_cast<double> (row.oneMinus ? 1.0f - v : v), 1e-12) << row.id;
    }

    // The order is part of the contract, so a new row has to be entered at its place here: 33
    // number rows and 6 others make 39.
    const char* order[] = { "DCOSaw", "DCOPulse", "DCOPWM", "DCOLFO", "DCONoise", "DCOSuboscillator",
        "DCOSuboscillatorVolume", "Highpass", "VCFFrequency", "VCFResonance", "VCFEnvelope", "VCFEnvelopeMode",
        "VCFLFO", "VCFKeyboardTracking", "VCFVelocity", "VCAMode", "VCALevel", "ENV1Attack", "ENV1Decay",
        "ENV1Sustain", "ENV1Release", "ENV2Attack", "ENV2Decay", "ENV2Sustain", "ENV2Release", "LFORate",
        "LFODelay", "LFOWave", "LFOTriggerMode", "ChorusI", "ChorusII", "Glide", "GlideLegato", "BendDCO",
        "BendVCF", "Velocity", "Voices", "DCOModulation", "Octave" };
    ASSERT_EQ (xml->getNumAttributes(), static_cast<int> (std::size (order)));
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), order[i]) << i;
    importtest::expectOnlyOurParameters (*xml, "all number rows");
}

TEST (TalPresetConverter, ValuesAndCodesAsTheTableSays)
{
    struct Case { const char* attributes; const char* id; const char* expected; };
    // Text and nan count as 0, and inverted rows stay in range too: volume -0.2 gives "1.0", not
    // 1.2. Attribute names are case-sensitive, so FILTERCUTOFF is not found. Codes are compared as
    // text: "2" is SAW UP, but "2.0" falls back to SINE like the unknown "4". maxpoly is copied
    // unclamped, even "0.5", and an empty one gives "6".
    const Case cases[] = {
        { "volume=\"0.25\"", "VCALevel", "0.75" },
        { "filterenvelopemode=\"1\"", "VCFEnvelopeMode", "0.0" },
        { "filtercutoff=\"1.7\"", "VCFFrequency", "1.0" },
        { "filtercutoff=\"-0.2\"", "VCFFrequency", "0.0" },
        { "volume=\"-0.2\"", "VCALevel", "1.0" },
        { "filtercutoff=\"abc\"", "VCFFrequency", "0.0" },
        { "filtercutoff=\"nan\"", "VCFFrequency", "0.0" },
        { "FILTERCUTOFF=\"0.5\"", "VCFFrequency", "0.0" },
        { "lfowaveform=\"0\"", "LFOWave", "SINE" },
        { "lfowaveform=\"1\"", "LFOWave", "TRIANGLE" },
        { "lfowaveform=\"2\"", "LFOWave", "SAW UP" },
        { "lfowaveform=\"3\"", "LFOWave", "SQUARE" },
        { "lfowaveform=\"2.0\"", "LFOWave", "SINE" },
        { "lfowaveform=\"4\"", "LFOWave", "SINE" },
        { "lfotriggermode=\"0\"", "LFOTriggerMode", "AUTO" },
        { "lfotriggermode=\"1\"", "LFOTriggerMode", "AUTO" },
        { "lfotriggermode=\"2\"", "LFOTriggerMode", "MOD WHEEL" },
        { "lfotriggermode=\"x\"", "LFOTriggerMode", "AUTO" },
        { "portamentomode=\"2\"", "GlideLegato", "1" },
        { "portamentomode=\"2.0\"", "GlideLegato", "0" },
        { "portamentomode=\"1\"", "GlideLegato", "0" },
        { "maxpoly=\"8\"", "Voices", "8" },
        { "maxpoly=\"0.5\"", "Voices", "0.5" },
        { "maxpoly=\"\"", "Voices", "6" },
        { "dcopwmmode=\"1\"", "DCOModulation", "MANUAL" },
        { "dcopwmmode=\"2\"", "DCOModulation", "ENV1" },
        { "dcopwmmode=\"0\"", "DCOModulation", "LFO" },
        { "dcopwmmode=\"3\"", "DCOModulation", "LFO" },
        { "octavetranspose=\"0\"", "Octave", "NORMAL" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (convertedProgram (c.attributes)->getStringAttribute (c.id), c.expected) << c.attributes;
}

// A missing number counts as 0, so the two inverted rows, VCFEnvelopeMode and VCALevel, give 1 - 0
// = "1.0" where the plain ones give "0.0".
TEST (TalPresetConverter, AnEmptyProgramStillGivesACompletePreset)
{
    const auto xml = convertedProgram ("");
    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        const auto id = xml->getAttributeName (i);
        const auto value = xml->getAttributeValue (i);
        if (id == "VCFEnvelopeMode" || id == "VCALevel")
            EXPECT_EQ (value, "1.0") << id;
        else if (id == "LFOWave")
            EXPECT_EQ (value, "SINE");
        else if (id == "LFOTriggerMode")
            EXPECT_EQ (value, "AUTO");
        else if (id == "GlideLegato")
            EXPECT_EQ (value, "0");
        else if (id == "Voices")
            EXPECT_EQ (value, "6");
        else if (id == "DCOModulation")
            EXPECT_EQ (value, "LFO");
        else if (id == "Octave")
            EXPECT_EQ (value, "NORMAL");
        else
            EXPECT_EQ (value, "0.0") << id;
    }
    importtest::expectOnlyOurParameters (*xml, "empty program");
}

TEST (TalPresetConverter, CurrentProgramSelectsWithItsFallbacks)
{
    TempFolder temp;
    const juce::StringArray programs { "programname=\"P0\"", "programname=\"P1\"", "programname=\"P2\"",
                                       "programname=\"P3\"" };
    struct Case { const char* curprogram; const char* expected; };
    // Fractions round to the nearest index: 2.4 gives P2 and 2.5 gives P3. An index outside 0..3,
    // a missing attribute, nan and infinity fall back to the first program. The range has to be
    // checked before the number becomes an int: 4294967297 is 2^32 + 1 and would pick P1 if cut to
    // 32 bits. "3abc" counts as its leading number.
    const Case cases[] = {
        { "curprogram=\"1\"", "P1" },     { "curprogram=\"2.5\"", "P3" },  { "curprogram=\"2.4\"", "P2" },
        { "curprogram=\"-1\"", "P0" },    { "curprogram=\"4\"", "P0" },    { "", "P0" },
        { "curprogram=\"nan\"", "P0" },   { "curprogram=\"inf\"", "P0" },  { "curprogram=\"1e300\"", "P0" },
        { "curprogram=\"-inf\"", "P0" },  { "curprogram=\"3abc\"", "P3" }, { "curprogram=\"4294967297\"", "P0" },
    };
    for (const auto& c : cases)
    {
        const auto file = temp.write ("in.pjunoxl", talDocument (c.curprogram, programs));
        const auto path = convertTalPreset (file, temp.root.getChildFile ("out"));
        EXPECT_EQ (juce::File (path).getFileName(), juce::String (c.expected) + ".vlp") << c.curprogram;
    }
}

TEST (TalPresetConverter, NameComesFromProgramThenPresetThenFile)
{
    TempFolder temp;
    struct Case { const char* root; const char* program; const char* fileName; const char* expected; };
    // The source of the name is chosen before cleaning: "#+!" is not empty, so it wins over "Bank"
    // and, with nothing left of it, ends as Converted. An empty programname does pass on to
    // presetName. From a file name the last extension is cut and remaining dots are dropped, so
    // "my.file.pjunoxl" gives "myfile".
    const Case cases[] = {
        { "presetName=\"Bank\"", "programname=\"Brass (Soft) #2\"", "f.pjunoxl", "Brass Soft 2.vlp" },
        { "presetName=\"Bank\"", "programname=\"\"", "f.pjunoxl", "Bank.vlp" },
        { "", "", "my.file.pjunoxl", "myfile.vlp" },
        { "", "", "noextension", "noextension.vlp" },
        { "presetName=\"Bank\"", "programname=\"#+!\"", "f.pjunoxl", "Converted.vlp" },
        { "", "", "#.pjunoxl", "Converted.vlp" },
    };
    for (const auto& c : cases)
    {
        const auto file = temp.write (c.fileName, talDocument (c.root, { c.program }));
        const auto destination = temp.root.getChildFile ("out");
        const auto path = convertTalPreset (file, destination);
        EXPECT_EQ (path, destination.getChildFile (c.expected).getFullPathName()) << c.program << c.fileName;
        file.deleteFile();
    }
}

TEST (TalPresetConverter, FailuresWriteNothing)
{
    TempFolder temp;
    // A usable program comes before the 200000 open elements, so finding it is not enough: the
    // document as a whole has to be refused.
    const auto deep = "<tal><programs><program/></programs>" + juce::String::repeatedString ("<a>", 200000) + "</tal>";
    struct Case { const char* what; juce::String text; };
    const Case cases[] = {
        { "not XML", "22 serialization::archive JunoDCO_SawOn 1" },
        { "another root", talDocument ("", { "programname=\"A\"" }, "other") },
        { "no programs", "<tal curprogram=\"0\"><bank/></tal>" },
        { "only the first programs counts", "<tal><programs/><programs><program programname=\"A\"/></programs></tal>" },
        { "no program", "<tal><programs><item/></programs></tal>" },
        { "nested too deep", deep },
        { "empty", "" },
    };
    for (const auto& c : cases)
    {
        const auto file = temp.write ("in.pjunoxl", c.text);
        EXPECT_EQ (convertTalPreset (file, temp.root.getChildFile ("out")), "") << c.what;
    }
    EXPECT_EQ (convertTalPreset (temp.root.getChildFile ("missing.pjunoxl"), temp.root.getChildFile ("out")), "");
    EXPECT_EQ (convertTalPreset (juce::File(), temp.root.getChildFile ("out")), "");
    // The listing holds files and no folders, so this proves that no preset was written, not
    // whether out was created.
    EXPECT_EQ (temp.listFiles(), juce::StringArray ({ "in.pjunoxl" }));
}

TEST (TalPresetConverter, TagsIgnoreCaseAndAFailedWriteKeepsTheFolder)
{
    TempFolder temp;
    // Tag names are matched without regard to case, unlike attribute names, and the .xml extension
    // is accepted. The destination a/b has to be created together with its parent.
    const auto file = temp.write ("in.xml", "<TAL><PROGRAMS><Program programname=\"Up\"/></PROGRAMS></TAL>");
    EXPECT_EQ (juce::File (convertTalPreset (file, temp.root.getChildFile ("a/b"))).getFileName(), "Up.vlp");

    temp.folder ("blocked/Up.vlp");
    // The folder Up.vlp sits where the preset should go, so the write fails. Handling that failure
    // must not remove the destination, which existed before.
    EXPECT_EQ (convertTalPreset (file, temp.root.getChildFile ("blocked")), "");
    EXPECT_TRUE (temp.root.getChildFile ("blocked").isDirectory());
}

TEST (TalPresetConverter, AConvertedPresetLoadsIntoTheProcessor)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    TempFolder temp;
    // The codes differ from their fallbacks, for example SAW UP and ENV1, so the round trip covers
    // mapped choices. volume 0.2 arrives as 0.8 through the inverted row.
    const auto file = temp.write ("in.pjunoxl",
        talDocument ("curprogram=\"0\"", { "programname=\"Strings\" dcosawenabled=\"1\" filtercutoff=\"0.3\" "
                                           "volume=\"0.2\" adsrattack=\"0.4\" lfowaveform=\"2\" lfotriggermode=\"2\" "
                                           "portamentomode=\"2\" maxpoly=\"12\" dcopwmmode=\"2\" vcamode=\"1\"" }));
    const auto path = convertTalPreset (file, temp.root.getChildFile ("out"));
    ASSERT_NE (path, "");
    importtest::expectLoadsEveryAttribute (path);
}
