#include "processor/ParameterValueTexts.h"

#include "processor/CheckedText.h"

#include <cmath>

namespace corvel
{

// The index is the step number, so moving an entry changes what existing values mean. Here the
// triplet stands before the plain length, so "1/2T" is followed by the longer "1/2"; the other two
// tables run from longest to shortest.
const char* const lfoSyncNames[numLfoSyncSteps] = {
    "8 BARS", "6 BARS", "4 BARS", "3 BARS", "2 BARS", "1 BAR", "1/2D", "1/2T",
    "1/2", "1/4D", "1/4T", "1/4", "1/8D", "1/8T", "1/8", "1/16D",
    "1/16T", "1/16", "1/32D", "1/32T", "1/32", "1/64D", "1/64T", "1/64"
};

// Steps 1 and 4 last 32/3 and 16/3 quarter notes: two thirds of 16 and 8, the
// triplet forms of four and two whole notes.
const char* const arpSyncNames[numArpSyncSteps] = {
    "2/1D", "4/1T", "2/1", "1/1D", "2/1T", "1/1", "1/2D", "1/1T",
    "1/2", "1/4D", "1/2T", "1/4", "1/8D", "1/4T", "1/8", "1/16D",
    "1/8T", "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64"
};

const char* const echoSyncNames[numEchoSyncSteps] = {
    "2 BARS", "1 BAR", "1/2D", "1/1T", "1/2", "1/4D", "1/2T",
    "1/4", "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16",
    "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64", "1/64T"
};

namespace
{
float clamp01 (float v) { return juce::jlimit (0.0f, 1.0f, v); }

// A sibling that can't be found counts as off.
bool siblingIsOn (const ParameterSiblings& siblings, const char* name)
{
    const auto v = siblings.findParameterValue (name);
    return v.has_value() && *v >= 0.5f;
}

// The match is exact, including case, and gives -1 when no name fits, which lets callers go on to
// read the text as a number.
int findName (const char* const* names, int count, const juce::String& text)
{
    for (int i = 0; i < count; ++i)
        if (text == names[i])
            return i;
    return -1;
}

// The middle of step s of the value-to-text int(x * lastStep): always reads back
// as s, where s / lastStep may truncate to the step below.
float middleOfStep (int step, int lastStep)
{
    // With 23 as the last step, step 11 gives 11.5 / 23 = 0.5, which reads back as 11. Step 23
    // would give more than 1, so it is clamped to 1 and still reads as 23.
    return clamp01 ((static_cast<float> (step) + 0.5f) / static_cast<float> (lastStep));
}

// The fourth power gives slow rates most of the travel: 0 is 0.125 Hz, 0.5 about 1.62 Hz and 1 is
// 24 Hz.
float lfoFreeRateHz (float x) { return x * x * x * x * 23.875f + 0.125f; }

juce::String lfoFreeRateText (float x)
{
    const float hz = lfoFreeRateHz (x);
    // Fewer decimals as the rate grows; keepLfoRateOnItsTextsSide relies on these same edges and
    // counts.
    const int places = hz >= 10.0f ? 1 : (hz >= 1.0f ? 2 : 3);
    return juce::String (hz, places) + "Hz";
}

// Around 1 Hz and 10 Hz one number has two texts: "1.000Hz" just below 1 Hz and
// "1.00Hz" from it on, "10.00Hz" just below 10 Hz and "10.0Hz" from it on. The
// text's decimals tell its side of the edge; a rate on the edge moves a quarter of
// its last digit to that side, so it shows the same text again.
float keepLfoRateOnItsTextsSide (float hz, const juce::String& text)
{
    const int point = text.indexOfChar ('.');
    if (point < 0)
        return hz;
    int decimals = 0;
    // Ends at the first character that isn't a digit, which may be the string's terminator.
    while (juce::CharacterFunctions::isDigit (text[point + 1 + decimals]))
        ++decimals;
    // lfoFreeRateText writes one to three decimals, so any other count tells nothing about the
    // side.
    if (decimals < 1 || decimals > 3)
        return hz;

    const float unit = decimals == 3 ? 0.001f : (decimals == 2 ? 0.01f : 0.1f);
    struct Edge { float hz; int decimalsBelow; };
    for (const auto edge : { Edge { 1.0f, 3 }, Edge { 10.0f, 2 } })
    {
        // Only a rate that would round to the edge is moved; "1.01Hz" is a whole digit away and
        // stays.
        if (std::abs (hz - edge.hz) >= unit * 0.5f)
            continue;
        // "1.000Hz" becomes 0.99975 and "1.00Hz" becomes 1.0025, so each prints as it was read.
        if (decimals == edge.decimalsBelow)
            hz = juce::jmin (hz, edge.hz - unit * 0.25f);
        else if (decimals == edge.decimalsBelow - 1)
            hz = juce::jmax (hz, edge.hz + unit * 0.25f);
    }
    return hz;
}

// Runs from 1 Hz to 25 Hz; 0.5 gives 7 Hz.
float arpFreeRateHz (float x) { return x * x * 24.0f + 1.0f; }

int arpSyncStep (float x)
{
    return syncStepOf (x, numArpSyncSteps - 1);
}

juce::String signedOneDecimal (float v) { return juce::String (v, 1); }
} // namespace

FloatTextConverters makeLfoRateTexts (const ParameterSiblings& siblings)
{
    const ParameterSiblings* s = &siblings;
    return {
        [s] (float x, float, int) -> juce::String {
            const auto sync = s->findParameterValue ("LFO Sync");
            if (! sync.has_value())
                return {};
            if (*sync >= 0.5f)
                return lfoSyncNames[syncStepOf (x, numLfoSyncSteps - 1)];
            return lfoFreeRateText (x);
        },
        [] (const juce::String& text) {
            const int step = findName (lfoSyncNames, numLfoSyncSteps, text);
            if (step >= 0)
                return middleOfStep (step, numLfoSyncSteps - 1);
            // Invert f = x^4 * 23.875 + 0.125.
            const float hz = keepLfoRateOnItsTextsSide (readCheckedFloat (text), text);
            return clamp01 (std::pow (juce::jmax (0.0f, (hz - 0.125f) / 23.875f), 0.25f));
        }
    };
}

FloatTextConverters makeDcoLfoTexts (const ParameterSiblings& siblings)
{
    const ParameterSiblings* s = &siblings;
    return {
        [s] (float x, float, int) {
            return juce::String (x * (siblingIsOn (*s, "DCO LFO Extended") ? 12.0f : 2.0f), 1) + "st";
        },
        [s] (const juce::String& text) {
            return clamp01 (readCheckedFloat (text) / (siblingIsOn (*s, "DCO LFO Extended") ? 12.0f : 2.0f));
        }
    };
}

FloatTextConverters makeChorusRateTexts()
{
    return {
        [] (float x, float, int) {
            const float m = x > 0.5f ? (x - 0.5f) * 6.0f + 1.0f : x * 1.8f + 0.1f;
            return juce::String (m, 2) + "x";
        },
        [] (const juce::String& text) {
            const float n = readCheckedFloat (text);
            return clamp01 (n > 1.0f ? (n - 1.0f) * 0.16666667f + 0.5f : (n - 0.1f) * 0.5555556f);
        }
    };
}

FloatTextConverters makeEchoRateTexts (const ParameterSiblings& siblings)
{
    const ParameterSiblings* s = &siblings;
    return {
        [s] (float x, float, int) -> juce::String {
            if (siblingIsOn (*s, "Echo Sync"))
                return echoSyncNames[syncStepOf (x, numEchoSyncSteps - 1)];
            const float seconds = 1.0f - x * 0.999f;
            if (seconds < 1.0f)
                return juce::String (static_cast<int> (seconds * 1000.0f)) + "ms";
            return juce::String (seconds, 1) + "sec";
        },
        [s] (const juce::String& text) {
            if (siblingIsOn (*s, "Echo Sync"))
            {
                const int step = findName (echoSyncNames, numEchoSyncSteps, text);
                return step >= 0 ? static_cast<float> (step) * 0.05f : 0.5f;
            }
            // Free times read as milliseconds; the one text in seconds ("1.0sec") as seconds.
            float ms = readCheckedFloat (text);
            if (text.containsIgnoreCase ("sec"))
                ms *= 1000.0f;
            return clamp01 ((1000.0f - ms) * 0.001001001f);
        }
    };
}

FloatTextConverters makeSpringPreDelayTexts()
{
    return {
        [] (float x, float, int) { return juce::String (static_cast<int> (x * 500.0f)) + " ms"; },
        [] (const juce::String& text) { return clamp01 (readCheckedFloat (text) / 500.0f); }
    };
}

FloatTextConverters makeArpeggiatorRateTexts (const ParameterSiblings& siblings)
{
    const ParameterSiblings* s = &siblings;
    return {
        [s] (float x, float, int) -> juce::String {
            const auto sync = s->findParameterValue ("Arpeggiator Sync");
            if (! sync.has_value())
                return {};
            if (*sync >= 0.5f)
                return arpSyncNames[arpSyncStep (x)];
            return juce::String (arpFreeRateHz (x), 1) + " Hz";
        },
        [] (const juce::String& text) {
            const int step = findName (arpSyncNames, numArpSyncSteps, text);
            if (step >= 0)
                return middleOfStep (step, numArpSyncSteps - 1);
            // Invert x^2 * 24 + 1.
            const float hz = readCheckedFloat (text);
            return clamp01 (std::sqrt (juce::jmax (0.0f, (hz - 1.0f) / 24.0f)));
        }
    };
}

FloatTextConverters makeBendDcoTexts()
{
    return {
        [] (float x, float, int) { return juce::String (x * 12.0f, 1) + "st"; },
        [] (const juce::String& text) { return clamp01 (readCheckedFloat (text) / 12.0f); }
    };
}

FloatTextConverters makeModDcoTexts()
{
    return {
        [] (float x, float, int) { return signedOneDecimal ((x - 0.5f) * 24.0f) + "st"; },
        [] (const juce::String& text) { return clamp01 (readCheckedFloat (text) / 24.0f + 0.5f); }
    };
}

FloatTextConverters makeModVcfTexts()
{
    return {
        [] (float x, float, int) { return signedOneDecimal ((x - 0.5f) * 200.0f) + "%"; },
        [] (const juce::String& text) { return clamp01 (readCheckedFloat (text) / 200.0f + 0.5f); }
    };
}

FloatTextConverters makeTuneTexts()
{
    return {
        [] (float x, float, int) -> juce::String {
            const float semitones = x * 14.0f - 7.0f;
            if (semitones == 0.0f)
                return "0 st";
            if (semitones > 0.0f)
                return "+" + juce::String (semitones, 1) + " st";
            return juce::String (semitones, 1) + " st";
        },
        [] (const juce::String& text) { return clamp01 ((readCheckedFloat (text) + 7.0f) * 0.071428575f); }
    };
}

} // namespace corvel
