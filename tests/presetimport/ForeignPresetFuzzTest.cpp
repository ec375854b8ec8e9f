// Damaged foreign presets: seeded mutations of one small file of each format go
// through the converters. Whatever comes in, nothing crashes or hangs, and every
// preset written lies in the destination and is one we can read.
#include "presetimport/ForeignPresetImport.h"
#include "processor/SettingsXml.h"

#include "ImportTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace corvel;
using importtest::TempFolder;

namespace
{
// Two programs, the second with an entity in its name, so that edits can also hit the step from
// one program to the next and the decoding of names.
const char* const talSeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tal curprogram=\"1\" presetName=\"Bank\">\n  <programs>\n"
    "    <program programname=\"A\" dcosawenabled=\"1\" filtercutoff=\"0.5\" volume=\"0.25\" lfowaveform=\"2\" "
    "maxpoly=\"8\" dcopwmmode=\"2\"/>\n    <program programname=\"B &amp; C\" adsrattack=\"0.3\"/>\n  </programs>\n</tal>\n";

// Mixes plain, signed and mid-word keys with two that carry digits in their names, so small edits
// can make or break a match.
const char* const archiveSeed =
    "22 serialization::archive 17 0 0 3 0 0 JunoDCO_SawOn 1.000000 JunoVCF_Freq 0.250000 Env2_ADSR_Decay 0.5 "
    "HPF_DiscreteCutoff 0.7 Portamento_Time +0.25 MonoKeyMode 2 Juno6Chorus_ModeSwitch1 1\n";

// Carries escaped quotes, an exponent, an empty preset name and a plugin name in other letter
// case, so edits start close to the special cases.
const char* const softubeSeed =
    "{\"AssetType\": \"SoftubePresetFile\", \"PresetList\": [{\"PluginName\": \"Model 84\", \"PresetName\": "
    "\"Lead \\\"1\\\"\", \"ParameterData\": {\"Parameters\": [[0, 0.5, \"LPF Freq\"], [1, 1e-07, \"DCO PWM\"], "
    "[2, 0.7, \"CHORUS Mode\"]]}}, {\"PluginName\": \"model 84\", \"PresetName\": \"\", \"ParameterData\": "
    "{\"Parameters\": [[0, 2, \"VCA Level\"]]}}]}";

// Pieces that steer the parsers into their corners.
const char* const tokens[] = { "<", ">", "/>", "</", "\"", "'", "=", "&", "&#", "&#x;", "<!DOCTYPE x [", "<?", "?>",
    "<![CDATA[", "]]>", "[", "]", "{", "}", ",", ":", "\\", "\\u00", "nan", "inf", "1e300", "-", ".", " ", "\t", "\n",
    "JunoDCO_", "Env1_", "Key", "program", "programs", "tal", "Model 84", "PresetList", "\xff", "\xc3", "\0" };

// Makes one to eight random edits. The text comes by value, so the seed stays whole, while the
// generator comes by reference and moves on from call to call.
std::string mutate (std::string text, std::mt19937& random)
{
    const int edits = std::uniform_int_distribution<int> (1, 8) (random);
    for (int e = 0; e < edits; ++e)
    {
        // Earlier edits can empty the text. Then size() - 1 would wrap round to a huge number, so
        // the position is 0, where inserting and erasing are still valid.
        const auto at = text.empty() ? 0 : std::uniform_int_distribution<size_t> (0, text.size() - 1) (random);
        switch (std::uniform_int_distribution<int> (0, 4) (random))
        {
            case 0: if (! text.empty()) text[at] = static_cast<char> (random() & 0xff); break;
            case 1: text.erase (at, std::uniform_int_distribution<size_t> (1, 16) (random)); break;
            case 2:
            {
                const auto* token = tokens[std::uniform_int_distribution<size_t> (0, std::size (tokens) - 1) (random)];
                // The last token is a single zero byte, whose strlen is 0. Taking at least 1
                // inserts that byte instead of nothing.
                text.insert (at, token, std::max<size_t> (1, std::strlen (token)));
                break;
            }
            // substr stops at the end of the text and gives a copy, so inserting it into the same
            // string is sound.
            case 3: text.insert (at, text.substr (at, std::uniform_int_distribution<size_t> (1, 64) (random))); break;
            // Repeats one of the seven characters up to 2000 times. Long runs of opening brackets
            // lead to deep nesting, runs of letters or spaces to long scans.
            default: text.insert (at, std::string (std::uniform_int_distribution<size_t> (1, 2000) (random),
                                                   "[{< a_1"[random() % 7])); break;
        }
    }
    return text;
}

// An empty path means the input was refused, which is a fine result for damaged data. Otherwise
// the file must lie directly in the destination, parse, and have the settings tag. It returns void
// because the ASSERT macro leaves the function with a plain return.
void expectReadablePresetInside (const juce::String& path, const juce::File& destination, const std::string& input)
{
    if (path.isEmpty())
        return;
    const juce::File file (path);
    EXPECT_EQ (file.getParentDirectory(), destination) << input;
    const auto xml = SettingsXml::parseBoundedFile (file);
    ASSERT_NE (xml, nullptr) << input;
    EXPECT_TRUE (SettingsXml::hasSettingsTag (*xml)) << input;
}
} // namespace

TEST (ForeignPresetFuzz, MutatedFilesNeverCrashOrLeaveTheDestination)
{
    TempFolder temp;
    const auto destination = temp.folder ("out");
    // Inputs have a folder of their own, so the folder conversion never meets the presets already
    // written.
    const auto inputs = temp.folder ("in");
    struct Seed { const char* text; const char* fileName; };
    const Seed seeds[] = {
        { talSeed, "in.pjunoxl" }, { archiveSeed, "in.preset" }, { softubeSeed, "in.softubepreset" },
    };
    std::mt19937 random (2312);
    // 150 mutations of each seed make 450 inputs, and 50 of each seed also go through the folder
    // conversion. The last file of an earlier seed stays in the input folder, so those passes read
    // it again.
    for (const auto& seed : seeds)
        for (int i = 0; i < 150; ++i)
        {
            const auto input = mutate (seed.text, random);
            const auto file = inputs.getChildFile (seed.fileName);
            ASSERT_TRUE (file.replaceWithData (input.data(), input.size()));

            expectReadablePresetInside (convertForeignPresetFile (file, destination), destination, input);
            // Each write waits for the disk: the folder road, which shares the converters,
            // is taken for every third input only.
            if (i % 3 == 0)
                for (const auto& path : convertForeignPresetFolder (inputs, destination))
                    expectReadablePresetInside (path, destination, input);
        }
    // The three input files are still the only entries, so nothing was written or left next to the
    // sources.
    EXPECT_EQ (inputs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}
