/*
 * Checks the settings XML in both directions: parameter values and the effect order become
 * attributes, and attributes are applied back with fallbacks for missing or bad text. A Layout
 * supplies the complete parameter list without an engine. XML text goes through the bounded parser
 * before it reaches apply, while the file cases go from write through writePresetText to disk.
 * Those cases work in the user's home folder and delete what they make there.
 */
#include "processor/SettingsXml.h"
#include "processor/VeskParameterLayout.h"

#include "TestParameterHost.h"

#include <gtest/gtest.h>

using namespace corvel;

namespace
{
// Members are constructed in the order they are declared, so host, siblings and the null-filled
// array exist before the constructor body builds into them. The pointers in members refer to the
// parameters that host lists and must not outlive the Layout.
struct Layout
{
    Layout() { buildVeskParameters (host, {}, siblings, members); }
    float value (int index) const { return members[static_cast<size_t> (index)]->getValue(); }
    const juce::Array<juce::AudioProcessorParameter*>& parameters() const { return host.getParameters(); }

    TestParameterHost host;
    NoSiblings siblings;
    VeskParameterArray members {};
};

std::unique_ptr<juce::XmlElement> parse (const char* text) { return SettingsXml::parseBounded (text); }
} // namespace

TEST (SettingsXml, WritesEveryParameterThenVersionAndOrder)
{
    Layout layout;
    const auto xml = SettingsXml::write (layout.parameters(), { 0, 1, 2, 3 });
    // 83 parameters, one Version and four Module attributes make 88. Parameters take positions 0
    // to 82, Version 83 and the modules 84 to 87.
    ASSERT_EQ (xml->getNumAttributes(), 83 + 5);
    EXPECT_EQ (xml->getTagName(), "TAVO_SETTINGS");
    EXPECT_EQ (xml->getAttributeName (0), "LFORate");
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("LFORate"), 0.5);
    EXPECT_EQ (xml->getStringAttribute ("LFOWave"), "SINE");
    EXPECT_EQ (xml->getStringAttribute ("ArpeggiatorMode"), "UP");
    EXPECT_EQ (xml->getAttributeName (82), "Bypass");
    EXPECT_EQ (xml->getAttributeName (83), "Version");
    EXPECT_EQ (xml->getStringAttribute ("Version"), "1.2.0");
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ (xml->getAttributeName (84 + slot), "Module" + juce::String (slot));
    EXPECT_EQ (xml->getStringAttribute ("Module3"), "3");
}

TEST (SettingsXml, AppliesValuesWithTheirFallbacks)
{
    struct Case { const char* what; const char* attributes; int index; float expected; };
    // Missing and unreadable text take different paths: a float falls back to its default 0.66
    // when absent but reads 0 for "abc". Choices are stored as item text; "UP & DOWN" is item 2 of
    // 0 to 3, hence 2/3.
    const Case cases[] = {
        { "a float is set", "VCFFrequency=\"0.25\"", VeskParam::vcfFrequency, 0.25f },
        { "a missing float gives its default", "", VeskParam::vcfFrequency, 0.66f },
        { "a text that is no number reads 0", "VCFFrequency=\"abc\"", VeskParam::vcfFrequency, 0.0f },
        { "a non-finite number gives the default", "VCFFrequency=\"inf\"", VeskParam::vcfFrequency, 0.66f },
        { "a huge number is clamped", "VCFFrequency=\"1e300\"", VeskParam::vcfFrequency, 1.0f },
        { "a negative number is clamped", "VCFFrequency=\"-4\"", VeskParam::vcfFrequency, 0.0f },
        { "a choice by its item text", "ArpeggiatorMode=\"UP &amp; DOWN\"", VeskParam::arpMode, 2.0f / 3.0f },
        { "a choice text that is no item gives item 0", "ArpeggiatorMode=\"SIDEWAYS\"", VeskParam::arpMode, 0.0f },
        { "an empty choice gives the default", "ArpeggiatorMode=\"\"", VeskParam::arpMode, 1.0f },
        { "a switch", "EchoSync=\"0\"", VeskParam::echoSync, 0.0f },
    };
    for (const auto& c : cases)
    {
        Layout layout;
        // Start away from the default: a new parameter already stands at 0.66, so a fallback that
        // wrote nothing would otherwise pass.
        layout.members[VeskParam::vcfFrequency]->setValueNotifyingHost (0.9f);
        layout.members[VeskParam::arpMode]->setValueNotifyingHost (0.0f);
        const auto xml = parse ((juce::String ("<TAVO_SETTINGS ") + c.attributes + "/>").toRawUTF8());
        ASSERT_NE (xml, nullptr) << c.what;
        EffectOrder order {};
        SettingsXml::apply (*xml, layout.parameters(), false, {}, order);
        EXPECT_NEAR (layout.value (c.index), c.expected, 1e-6f) << c.what;
    }
}

TEST (SettingsXml, PresetModeKeepsLockedParametersAndTheOnSwitch)
{
    const auto xml = parse ("<TAVO_SETTINGS VCFFrequency=\"0.2\" Volume=\"0.9\" Bypass=\"0\"/>");
    for (bool presetMode : { true, false })
    {
        Layout layout;
        EffectOrder order {};
        // The lock list holds display names, not attribute names, and is passed in both modes:
        // with presetMode false the locked value 0.2 is still applied.
        SettingsXml::apply (*xml, layout.parameters(), presetMode, { "VCF Frequency" }, order);
        EXPECT_NEAR (layout.value (VeskParam::vcfFrequency), presetMode ? 0.66f : 0.2f, 1e-6f) << presetMode;
        EXPECT_NEAR (layout.value (VeskParam::bypass), presetMode ? 1.0f : 0.0f, 1e-6f) << presetMode;
        EXPECT_NEAR (layout.value (VeskParam::volume), 0.9f, 1e-6f) << presetMode;
    }
}

TEST (SettingsXml, EffectOrderIsReadUncheckedWithMissingSlotsInPlace)
{
    Layout layout;
    // Starting from 9 shows that missing slots are written too: slots 0 and 2 get their own
    // number. 17 passes through here; the processor turns it into -1 when it takes an order into
    // use.
    EffectOrder order { 9, 9, 9, 9 };
    SettingsXml::apply (*parse ("<VESK_SETTINGS Module1=\"3\" Module3=\"17\"/>"), layout.parameters(), false, {}, order);
    EXPECT_EQ (order, (EffectOrder { 0, 3, 2, 17 }));
    EXPECT_TRUE (SettingsXml::hasSettingsTag (*parse ("<VESK_SETTINGS/>")));
    EXPECT_FALSE (SettingsXml::hasSettingsTag (*parse ("<tavo_settings/>")));
}

TEST (SettingsXml, BoundedParserRefusesWhatWeNeverWrite)
{
    // Deep enough that a parser recursing once per level could exhaust the stack. The two hidden
    // variants put "/>" where it closes nothing, which would fool a depth count that merely looks
    // for those characters.
    constexpr int levels = 100000;
    const auto deep = juce::String::repeatedString ("<a>", levels);
    const auto hiddenInValues = juce::String::repeatedString ("<a v=\"/>\">", levels);
    const auto hiddenInText = juce::String::repeatedString ("<a>/>", levels);
    struct Case { const char* what; juce::String text; bool parses; };
    const Case cases[] = {
        { "our own form", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TAVO_SETTINGS A=\"1\"/>", true },
        { "nested deeper than we write", deep, false },
        { "nesting behind \"/>\" in attribute values", hiddenInValues, false },
        { "nesting behind \"/>\" in text", hiddenInText, false },
        { "not xml", "garbage \x01\x02", false },
        { "truncated", "<TAVO_SETTINGS A=\"1", false },
        { "empty", "", false },
        { "too long", "<T A=\"" + juce::String::repeatedString ("x", SettingsXml::maximumTextBytes) + "\"/>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SettingsXml::parseBounded (c.text) != nullptr, c.parses) << c.what;
}

TEST (SettingsXml, MarkerHexTextOfSignedBytes)
{
    const unsigned char bytes[] = { 0x3c, 0x0a, 0x00, 0x80, 0xff };
    // Bytes are read as signed and printed without padding: 0x0a gives "a", 0x00 gives "0", and
    // 0x80 is sign-extended to "ffffff80". The text has no fixed width per byte, so a marker has
    // to be compared in this same form.
    EXPECT_EQ (SettingsXml::markerHexText (bytes, sizeof (bytes)), "3ca0ffffff80ffffffff");
}

TEST (SettingsXml, WrittenPresetsPassBothMarkersInOurTextForm)
{
    Layout layout;
    const juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("presets", "");
    const auto file = folder.getChildFile ("Sub/Warm.vlp");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (SettingsXml::writePresetText (*SettingsXml::write (layout.parameters(), { 0, 1, 2, 3 }), file));

    const auto hex = SettingsXml::readMarkerHexText (file);
    EXPECT_TRUE (hex.contains (SettingsXml::loadMarker()));
    EXPECT_TRUE (hex.contains (SettingsXml::saveMarker()));
    EXPECT_EQ (SettingsXml::loadMarker().length(), 6);
    EXPECT_EQ (SettingsXml::saveMarker().length(), 6);

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "CR LF only";
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\r'));
    juce::StringArray lines;
    // Both characters are separators, so each CR LF leaves an empty token between its halves;
    // these are dropped before the lines are counted.
    lines.addTokens (text, "\r\n", {});
    lines.removeEmptyStrings();
    EXPECT_GT (lines.size(), 10) << "attributes wrap onto lines of their own";
    EXPECT_NE (SettingsXml::parseBoundedFile (file), nullptr);
    folder.deleteRecursively();
}

TEST (SettingsXml, FailedWriteReportsFailureAndLeavesNoFile)
{
    Layout layout;
    const auto blocker = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("blocker", "");
    ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));
    // A path below an ordinary file cannot be created, so the write fails whatever permissions the
    // user has.
    const auto target = blocker.getChildFile ("x.vlp");
    EXPECT_FALSE (SettingsXml::writePresetText (*SettingsXml::write (layout.parameters(), { 0, 1, 2, 3 }), target));
    EXPECT_FALSE (target.exists());
    blocker.deleteFile();
}
