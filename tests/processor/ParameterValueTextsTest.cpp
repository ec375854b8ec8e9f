/*
 * Pins the texts shown for parameter values and the values read back from typed text. Percent,
 * frequency and offset are tested on parameters built by makeTyped(), the rest on pairs of
 * converters that work on the normalised value from 0 to 1. Converters that depend on another
 * parameter look it up by display name when they are called, so a test changes the map in
 * FakeSiblings and the same converter switches its form. The siblings are therefore declared ahead
 * of the converters that read them.
 */
#include "processor/ParameterValueTexts.h"
#include "processor/ParameterValueTypes.h"

#include <gtest/gtest.h>

#include <map>

using namespace corvel;
using Type = CorvelParameterFloat::Type;

namespace
{
// Stands in for the processor: sibling values by display name.
struct FakeSiblings : ParameterSiblings
{
    std::map<juce::String, float> values;
    // A name missing from the map gives nullopt, as for a parameter that does not exist yet. The
    // LFO rate then shows an empty text and the echo rate its free form.
    std::optional<float> findParameterValue (const juce::String& name) const override
    {
        const auto it = values.find (name);
        return it == values.end() ? std::nullopt : std::optional<float> (it->second);
    }
};

// The limits matter for frequency. The offset test passes none and still gets plain values on a
// scale of the type's own, where 0.75 is 50.
CorvelParameterFloat makeTyped (Type type, float minimum = 0.0f, float maximum = 1.0f)
{
    return { juce::ParameterID ("P", 1), 0.0f, {}, type, { minimum, maximum } };
}

float plainFor (const CorvelParameterFloat& p, float normalised)
{
    return p.getNormalisableRange().convertFrom0to1 (normalised);
}
} // namespace

TEST (ParameterValueTypes, PercentTexts)
{
    auto p = makeTyped (Type::percent);
    // The text is cut, not rounded: 0.999 shows 99%, and 100% is kept for the very end.
    for (auto [x, text] : { std::pair { 0.66f, "66%" }, { 0.5f, "50%" }, { 0.999f, "99%" }, { 1.0f, "100%" }, { 0.15f, "15%" } })
        EXPECT_EQ (p.getText (x, 0), text) << x;
    // Typed numbers are percentages limited to the range, so 150 gives 1.0; text without a number
    // counts as 0.
    EXPECT_FLOAT_EQ (p.getValueForText ("150"), 1.0f);
    EXPECT_FLOAT_EQ (p.getValueForText ("abc"), 0.0f);
    EXPECT_FLOAT_EQ (p.getValueForText ("25%"), 0.25f);
}

TEST (ParameterValueTypes, FrequencyIsLogarithmicWithItsTexts)
{
    auto p = makeTyped (Type::frequency, 0.01f, 20.0f);
    struct Case { float x; float hz; const char* text; };
    // The middle of a logarithmic range is the geometric mean, here sqrt (0.01 * 20) = 0.4472. The
    // number of decimals falls as the value grows: three at 0.067, two at 0.45 and 2.99, none at
    // 20.
    for (const auto c : { Case { 0.0f, 0.01f, "0.010Hz" }, Case { 0.25f, 0.0669f, "0.067Hz" },
                          Case { 0.5f, 0.4472f, "0.45Hz" }, Case { 0.75f, 2.9907f, "2.99Hz" }, Case { 1.0f, 20.0f, "20Hz" } })
    {
        EXPECT_NEAR (plainFor (p, c.x), c.hz, 1e-4f) << c.x;
        EXPECT_EQ (p.getText (c.x, 0), c.text) << c.x;
    }
    // The text was rounded up from 0.4472, so it reads back a little above the middle: log (45) /
    // log (2000) = 0.5008.
    EXPECT_NEAR (p.getValueForText ("0.45Hz"), 0.5008f, 1e-4f);

    auto wide = makeTyped (Type::frequency, 20.0f, 20000.0f);
    EXPECT_EQ (wide.getText (1.0f, 0), "20.0kHz");
    EXPECT_NEAR (plainFor (wide, wide.getValueForText ("1.2kHz")), 1200.0f, 0.5f);
    // Without the scaling this is 2 Hz, which lies under the range and is raised to its minimum of
    // 20.
    EXPECT_NEAR (plainFor (wide, wide.getValueForText ("2KHZ")), 20.0f, 1e-3f) << "only a lower-case k scales";
}

TEST (ParameterValueTypes, OffsetTexts)
{
    auto p = makeTyped (Type::offset);
    struct Case { float x; float plain; const char* text; };
    // The plus sign goes by the exact value but the digits are cut, so 0.5 shows +0 and -0.5 shows
    // 0 with no sign. The word off is kept for exact zero.
    for (const auto c : { Case { 0.5f, 0.0f, "off" }, Case { 0.75f, 50.0f, "+50" }, Case { 0.25f, -50.0f, "-50" },
                          Case { 0.5025f, 0.5f, "+0" }, Case { 0.4975f, -0.5f, "0" } })
    {
        EXPECT_NEAR (plainFor (p, c.x), c.plain, 1e-3f) << c.x;
        EXPECT_EQ (p.getText (c.x, 0), c.text) << c.x;
    }
    EXPECT_NEAR (p.getValueForText ("-50"), 0.2499995f, 1e-6f);
    EXPECT_FLOAT_EQ (p.getValueForText ("off"), 0.5f);
}

TEST (ParameterValueTexts, FixedFormTexts)
{
    struct Case { const char* what; FloatTextConverters texts; float x; const char* text; };
    // The chorus rate is not a straight line, as 1.00x sits in the middle between 0.10x and 4.00x.
    // Tune follows -7 + 14 * x at the points listed, so 0.75 gives 3.5, and its centre is shown
    // without sign or decimal.
    const Case cases[] = {
        { "Chorus Rate", makeChorusRateTexts(), 0.0f, "0.10x" },
        { "Chorus Rate", makeChorusRateTexts(), 0.5f, "1.00x" },
        { "Chorus Rate", makeChorusRateTexts(), 1.0f, "4.00x" },
        { "Spring PreDelay", makeSpringPreDelayTexts(), 0.5f, "250 ms" },
        { "Bend DCO", makeBendDcoTexts(), 0.5f, "6.0st" },
        { "Mod DCO", makeModDcoTexts(), 0.25f, "-6.0st" },
        { "Mod VCF", makeModVcfTexts(), 0.25f, "-50.0%" },
        { "Tune", makeTuneTexts(), 0.5f, "0 st" },
        { "Tune", makeTuneTexts(), 0.75f, "+3.5 st" },
        { "Tune", makeTuneTexts(), 0.0f, "-7.0 st" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.texts.valueToText (c.x, c.x, 0), c.text) << c.what << " at " << c.x;

    struct Back { const char* what; FloatTextConverters texts; const char* text; float x; };
    // The unit may be left out and a leading plus is accepted. For the pre-delay, 100 of 500 ms
    // gives 0.2; the 24 typed for Bend DCO ends at the top of the range.
    const Back backs[] = {
        { "Chorus Rate", makeChorusRateTexts(), "4", 1.0f },
        { "Chorus Rate", makeChorusRateTexts(), "0.10x", 0.0f },
        { "Spring PreDelay", makeSpringPreDelayTexts(), "100", 0.2f },
        { "Tune", makeTuneTexts(), "-7", 0.0f },
        { "Tune", makeTuneTexts(), "+3.5 st", 0.75f },
        { "Mod VCF", makeModVcfTexts(), "-50.0%", 0.25f },
        { "Bend DCO", makeBendDcoTexts(), "24", 1.0f },
    };
    for (const auto& b : backs)
        EXPECT_NEAR (b.texts.textToValue (b.text), b.x, 1e-5f) << b.what << " from " << b.text;
}

TEST (ParameterValueTexts, LfoRateFollowsLfoSync)
{
    FakeSiblings siblings;
    const auto texts = makeLfoRateTexts (siblings);
    EXPECT_EQ (texts.valueToText (0.5f, 0.5f, 0), "") << "LFO Sync does not exist yet";

    siblings.values["LFO Sync"] = 1.0f;
    for (auto [x, text] : { std::pair { 0.0f, "8 BARS" }, { 1.0f, "1/64" }, { 0.5f, "1/4" } })
        EXPECT_EQ (texts.valueToText (x, x, 0), text) << x;

    siblings.values["LFO Sync"] = 0.0f;
    for (auto [x, text] : { std::pair { 0.0f, "0.125Hz" }, { 0.5f, "1.62Hz" }, { 1.0f, "24.0Hz" } })
        EXPECT_EQ (texts.valueToText (x, x, 0), text) << x;
}

TEST (ParameterValueTexts, SyncedRatesReadBackAsTheirOwnText)
{
    FakeSiblings siblings;
    siblings.values["LFO Sync"] = 1.0f;
    siblings.values["Arpeggiator Sync"] = 1.0f;
    const auto lfo = makeLfoRateTexts (siblings);
    const auto arp = makeArpeggiatorRateTexts (siblings);

    // A value read from a name must fall inside that division's own step; one on the border could
    // come back as its neighbour.
    for (int s = 0; s < numLfoSyncSteps; ++s)
    {
        const float x = lfo.textToValue (lfoSyncNames[s]);
        EXPECT_EQ (lfo.valueToText (x, x, 0), lfoSyncNames[s]) << s;
    }
    for (int s = 0; s < numArpSyncSteps; ++s)
    {
        const float x = arp.textToValue (arpSyncNames[s]);
        EXPECT_EQ (arp.valueToText (x, x, 0), arpSyncNames[s]) << s;
    }
    // The loop above compares the table with itself, so two entries are also pinned by literal
    // texts.
    EXPECT_STREQ (arpSyncNames[1], "4/1T");
    EXPECT_STREQ (arpSyncNames[4], "2/1T");

    // Where the synced knobs stop (k / 23, and k / 20 for the echo, in double precision
    // narrowed to the parameter's float): each stop names its own division.
    siblings.values["Echo Sync"] = 1.0f;
    const auto echo = makeEchoRateTexts (siblings);
    for (int s = 0; s < numLfoSyncSteps; ++s)
    {
        // Narrowing to float can leave x slightly under the exact s / 23, where plain truncation
        // could name the division before it.
        const auto x = static_cast<float> (s * (1.0 / 23.0));
        EXPECT_EQ (lfo.valueToText (x, x, 0), lfoSyncNames[s]) << s;
        EXPECT_EQ (arp.valueToText (x, x, 0), arpSyncNames[s]) << s;
    }
    for (int s = 0; s < numEchoSyncSteps; ++s)
    {
        const auto x = static_cast<float> (s * 0.05);
        EXPECT_EQ (echo.valueToText (x, x, 0), echoSyncNames[s]) << s;
    }

    // The free forms read back too, across the range.
    siblings.values["LFO Sync"] = 0.0f;
    siblings.values["Arpeggiator Sync"] = 0.0f;
    // The step is 1/16, exact in binary, so x reaches 1.0 without drift and the end of the range
    // is tested too.
    for (float x = 0.0f; x <= 1.0f; x += 0.0625f)
    {
        const auto lfoText = lfo.valueToText (x, x, 0);
        const float lfoX = lfo.textToValue (lfoText);
        // Texts are compared, not values: the text has lost digits, so lfoX may differ from x.
        EXPECT_EQ (lfo.valueToText (lfoX, lfoX, 0), lfoText) << x;
        const auto arpText = arp.valueToText (x, x, 0);
        const float arpX = arp.textToValue (arpText);
        EXPECT_EQ (arp.valueToText (arpX, arpX, 0), arpText) << x;
    }
    // 1 Hz and 10 Hz show with the decimals of the side they lie on.
    for (const char* text : { "0.125Hz", "0.999Hz", "1.000Hz", "1.00Hz", "9.99Hz", "10.00Hz", "10.0Hz", "24.0Hz" })
    {
        // 1.000Hz and 1.00Hz are the same number but must keep their own form, so they have to
        // read back as different values, one on each side of the limit. The same holds for 10.00Hz
        // and 10.0Hz.
        const float x = lfo.textToValue (text);
        EXPECT_EQ (lfo.valueToText (x, x, 0), text) << text;
    }
    EXPECT_EQ (arp.valueToText (0.5f, 0.5f, 0), "7.0 Hz");
}

TEST (ParameterValueTexts, EchoRateFollowsEchoSync)
{
    FakeSiblings siblings;
    const auto echo = makeEchoRateTexts (siblings);
    // Free form while Echo Sync does not exist.
    EXPECT_EQ (echo.valueToText (0.5f, 0.5f, 0), "500ms");
    EXPECT_EQ (echo.valueToText (0.0f, 0.0f, 0), "1.0sec");
    // The scale runs backwards, from 1000 ms at 0 down to 1 ms at 1, so 250 gives 750 / 999 =
    // 0.7508. A number without a unit is taken as milliseconds.
    EXPECT_NEAR (echo.textToValue ("250"), 0.7508f, 1e-4f);
    EXPECT_NEAR (echo.textToValue ("1.0sec"), 0.0f, 1e-6f) << "the one text in seconds reads as seconds";

    siblings.values["Echo Sync"] = 1.0f;
    EXPECT_EQ (echo.valueToText (0.0f, 0.0f, 0), "2 BARS");
    EXPECT_FLOAT_EQ (echo.textToValue ("2 BARS"), 0.0f);
    // The synced stops are 0.05 apart, so 0.35 is step 7.
    EXPECT_FLOAT_EQ (echo.textToValue ("1/4"), 0.35f);
    EXPECT_FLOAT_EQ (echo.textToValue ("1/5"), 0.5f);
    for (int s = 0; s < numEchoSyncSteps; ++s)
    {
        const float x = echo.textToValue (echoSyncNames[s]);
        EXPECT_EQ (echo.valueToText (x, x, 0), echoSyncNames[s]) << s;
    }
}

TEST (ParameterValueTexts, DcoLfoDepthFollowsItsExtendedSwitch)
{
    FakeSiblings siblings;
    const auto dco = makeDcoLfoTexts (siblings);
    EXPECT_EQ (dco.valueToText (0.5f, 0.5f, 0), "1.0st");
    EXPECT_FLOAT_EQ (dco.textToValue ("1"), 0.5f);
    // The switch widens the scale for both directions: the middle now shows 6.0st instead of
    // 1.0st, and a typed number is read on the scale in force, so 6 gives 0.5 here as 1 did
    // before. A typed 40 is past the end and gives 1.0.
    siblings.values["DCO LFO Extended"] = 1.0f;
    EXPECT_EQ (dco.valueToText (0.5f, 0.5f, 0), "6.0st");
    EXPECT_FLOAT_EQ (dco.textToValue ("6"), 0.5f);
    EXPECT_FLOAT_EQ (dco.textToValue ("40"), 1.0f);
}
