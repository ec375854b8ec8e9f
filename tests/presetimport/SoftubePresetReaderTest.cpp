/*
 * Runs the preset reader against a reference built on JUCE's own JSON parser, then takes it to
 * depths, number lengths and file sizes that the comparison leaves out. For the comparison, both
 * readings are flattened to the same line format, so one string comparison covers the list flag,
 * the entry order, the names and the parameter texts. The remaining tests use fixed expectations:
 * the depth limit, the text of very long numbers, and the whole path from a file on disk to a
 * written preset.
 */
#include "presetimport/ConvertedPresetOutput.h"
#include "presetimport/SoftubePresetConverter.h"
#include "presetimport/SoftubePresetReader.h"

#include "ImportTestSupport.h"

#include <gtest/gtest.h>

using namespace corvel;
using importtest::TempFolder;

namespace
{
// Builds one line such as "Model 84|Lead|LPF Freq=0.5". Parameters come in the order getEntries()
// yields them, so a different order fails the comparison just as a different value does. The names
// are taken as var, so a missing or numeric name goes through the same toString() on both sides.
juce::String summary (const juce::var& pluginName, const juce::var& presetName, const ValueMap& parameters)
{
    juce::String text = pluginName.toString() + "|" + presetName.toString();
    for (const auto& [key, value] : parameters.getEntries())
        text << "|" << key << "=" << value;
    return text;
}

juce::StringArray summarise (const SoftubeDocument& document)
{
    // The flag gets its own line because a list whose entries are all skipped and a missing list
    // both leave presets empty.
    juce::StringArray lines { document.hasPresetList ? "list" : "no list" };
    for (const auto& entry : document.presets)
        lines.add (summary (entry.pluginName, entry.presetName, entry.parameters));
    return lines;
}

// The same parts read through JUCE's parser and var, as the converter once did.
juce::StringArray summariseWithJuce (const juce::var& root)
{
    // Indexing a var that is not an object gives a void var, whose getArray() is null. Roots such
    // as "[1, 2]" therefore end as "no list" without a check of their own.
    const auto* list = root["PresetList"].getArray();
    // An empty array counts as no list, so {"PresetList": []} has to leave hasPresetList false.
    juce::StringArray lines { list != nullptr && ! list->isEmpty() ? "list" : "no list" };
    if (list != nullptr)
        for (const auto& entry : *list)
        {
            // The name test is a case-insensitive substring match: "model 84 mk2" passes and
            // "Other" is skipped, as is an entry without a PluginName.
            if (! entry.isObject() || entry.isArray()
                || ! entry["PluginName"].toString().containsIgnoreCase ("Model 84"))
                continue;
            ValueMap parameters;
            // A row is [something, value, name, ...] and needs at least three elements. So [1, 2]
            // and the bare 7 are passed over, while [2, "0.25", 'DCO PWM', 9] sets DCO PWM from
            // the string "0.25" and ignores the 9.
            if (const auto* items = entry["ParameterData"]["Parameters"].getArray())
                for (const auto& parameter : *items)
                    if (const auto* p = parameter.getArray(); p != nullptr && p->size() > 2)
                        parameters.set ((*p)[2].toString(), softubeNumberText (static_cast<double> ((*p)[1])));
            lines.add (summary (entry["PluginName"], entry["PresetName"], parameters));
        }
    return lines;
}
} // namespace

// The reference decides what is right: a text passes when both sides refuse it, or when both
// accept it and give the same summary. New input forms can be added to the table without writing
// down an expected result.
TEST (SoftubePresetReader, ReadsWhatJucesParserReadsTheSameWay)
{
    const char* const texts[] = {
        "",
        "  \n",
        "{}",
        "[1, 2]",
        "{\"PresetList\": []}",
        "{\"PresetList\": {}}",
        "{\"PresetList\": [1, \"x\", [2], {\"PluginName\": \"Model 84\"}]}",
        "{'PresetList': []}",
        "{\"PresetList\": [{\"PluginName\": 'Model 84', \"PresetName\": 'It\\'s \"Lead\"', "
        "\"ParameterData\": {\"Parameters\": [[0, 0.5, \"LPF Freq\"], [1, 2], 7, [2, \"0.25\", 'DCO PWM', 9], "
        "[3, true, false], [4, null, null], [5, -3, 12], [6, 5000000000, 3.5e2], [7, -1.5e-3, -0.0], "
        "[8, [1], \"in an array\"], [9, {\"a\": 1}, \"in an object\"], [10, 1, [1, 2]]]}}, "
        "{\"PluginName\": \"Other\", \"PresetName\": \"B\"}, {\"PresetName\": \"C\", \"PluginName\": \"model 84 mk2\"}]}",
        "{\"PresetList\": [{\"PluginName\": \"A\", \"PluginName\": \"Model 84\", \"ParameterData\": "
        "{\"Parameters\": [[0, 1, \"x\"]]}, \"ParameterData\": {\"Parameters\": [[0, 2, \"y\"]], \"Parameters\": "
        "[[0, 3, \"z\"]]}}], \"PresetList\": 3}",
        "{\"PresetList\": 3, \"PresetList\": [{\"PluginName\": \"Model 84\",}, ], }",
        "{\"PresetList\": [{\"Plugin\\u004eame\": \"\\u004dodel 84 \\u00e9\\u20ac\", \"PresetName\": "
        "\"a\\/b\\\\c\\q\\n\\t\\r\\b\\f\\a\"}]}",
        "{\"PresetList\": [{\"PluginName\": \"Caf\xc3\xa9 \\\xc3\xa9\"}]} trailing text",
        "{\"PresetList\": [{\"PluginName\": - 5, \"PresetName\": 0012}]}",
        "{\"PresetList\": [{\"PluginName\": 1e5, \"PresetName\": 1.}]}",
        "{\"PresetList\": [{\"PluginName\": 2147483648, \"PresetName\": -2147483648}]}",
        // Refused by both.
        "{\"PresetList\": [",
        "{\"PresetList\" []}",
        "{\"\": 1}",
        "{'key': 1}",
        "{\"a\": 1 \"b\": 2}",
        "{\"a\": 12x}",
        "{\"a\": 1e}",
        "{\"a\": tru}",
        "{\"a\": \"open}",
        "{\"a\": \"\\u12g4\"}",
        "{\"a\": \"\\u0000\"}",
        "{\"a\": .5}",
        "{\"a\": [1,,2]}",
        "nonsense",
    };
    for (const auto* text : texts)
    {
        // Some texts hold raw UTF-8 bytes, and the String constructor for a plain char pointer is
        // meant for ASCII.
        const auto source = juce::String::fromUTF8 (text);
        juce::var root;
        const bool juceReads = juce::JSON::parse (source, root).wasOk();
        const auto document = readSoftubeDocument (source);
        ASSERT_EQ (document.has_value(), juceReads) << text;
        if (document)
        {
            EXPECT_EQ (summarise (*document).joinIntoString ("\n"), summariseWithJuce (root).joinIntoString ("\n")) << text;
        }
    }
}

TEST (SoftubePresetReader, RefusesDeepNestingAndReadsLongNumbersWithoutOverflow)
{
    // The outer object and the list are two levels, so levels - 2 brackets go inside: nested (4)
    // gives {"PresetList": [[[]]]}. The text in before is put at the start of the list, ahead of
    // the brackets.
    const auto nested = [] (int levels, const juce::String& before = {})
    {
        return "{\"PresetList\": [" + before + juce::String::repeatedString ("[", levels - 2)
               + juce::String::repeatedString ("]", levels - 2) + "]}";
    };
    // The limit is inclusive: exactly the maximum depth reads, one level more is refused.
    EXPECT_TRUE (readSoftubeDocument (nested (maximumSoftubeJsonDepth)).has_value());
    EXPECT_FALSE (readSoftubeDocument (nested (maximumSoftubeJsonDepth + 1)).has_value());
    // The string in front holds a lone double quote, here inside single quotes and in the next
    // line behind a backslash. A depth count that took it for the start or end of a string would
    // overlook the brackets that follow.
    EXPECT_FALSE (readSoftubeDocument (nested (60000, "'\"', ")).has_value());
    EXPECT_FALSE (readSoftubeDocument (nested (60000, "\"\\\"\", ")).has_value());

    // Integers past int64 and exponents past int, which JUCE's parser overflows on.
    const auto document = readSoftubeDocument (
        "{\"PresetList\": [{\"PluginName\": \"Model 84\", \"ParameterData\": {\"Parameters\": ["
        "[0, 123456789012345678901234567890, \"big\"], [0, -99999999999999999999, \"small\"], "
        "[0, 9223372036854775807, \"int64\"], [0, 1e99999999999, \"inf\"], [0, \"5e-99999999999\", \"zero\"]]}}]}");
    ASSERT_TRUE (document.has_value());
    ASSERT_EQ (document->presets.size(), 1u);
    const auto& values = document->presets[0].parameters;
    // Values come back as text with six significant digits, which is why the largest int64 reads
    // 9.22337e+18. The "zero" row passes its number as a quoted string, so the long exponent is
    // also tested on that route.
    const struct { const char* name; const char* text; } expected[] = {
        { "big", "1.23457e+29" }, { "small", "-1e+20" }, { "int64", "9.22337e+18" }, { "inf", "inf" }, { "zero", "0" },
    };
    for (const auto& e : expected)
    {
        const auto* value = values.find (e.name);
        ASSERT_NE (value, nullptr) << e.name;
        EXPECT_EQ (*value, e.text) << e.name;
    }
}

TEST (SoftubePresetReader, ASixteenMegabyteFileOfManyKeysConverts)
{
    // Just under the size bound: one entry whose parameter data holds a million keys.
    juce::MemoryOutputStream text;
    text << "{\"AssetType\": \"SoftubePresetFile\", \"PresetList\": [{\"PluginName\": \"Model 84\", "
            "\"PresetName\": \"Many\", \"ParameterData\": {\"Parameters\": [[0, 0.5, \"LPF Freq\"]]";
    // The size is tested before a key is added, so the 64 bytes must hold one more key and the
    // closing brackets. Even a seven-digit i adds just 21 bytes, and the brackets add 4.
    for (int i = 0; text.getDataSize() < static_cast<size_t> (maximumForeignFileBytes) - 64; ++i)
        text << ", \"k" << i << "\": " << i;
    text << "}}]}";
    ASSERT_LE (text.getDataSize(), static_cast<size_t> (maximumForeignFileBytes));

    TempFolder temp;
    const auto file = temp.root.getChildFile ("many.softubepreset");
    ASSERT_TRUE (file.replaceWithData (text.getData(), text.getDataSize()));
    const auto written = convertIfSoftubePresetFile (file, temp.root.getChildFile ("out"));
    ASSERT_TRUE (written.has_value());
    // Comparing the whole array also proves that one preset was written and no more, named after
    // its PresetName.
    EXPECT_EQ (*written, juce::StringArray (temp.root.getChildFile ("out/Many.vlp").getFullPathName()));
}
