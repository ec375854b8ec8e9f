#include "processor/ParameterValueTypes.h"

#include "processor/CheckedText.h"

#include <cmath>

namespace corvel
{
using Type = CorvelParameterFloat::Type;

juce::NormalisableRange<float> makeValueTypeRange (Type type, juce::Range<float> minMax)
{
    switch (type)
    {
        case Type::frequency:
        {
            // Single precision throughout, as the texts were tuned on it.
            auto from0to1 = [] (float start, float end, float v) {
                // Equal steps of v multiply the frequency by equal factors. With 0.01 to 20 Hz, v
                // = 0.5 gives the geometric middle, about 0.447 Hz. Both ends must be above zero
                // for the logarithms to exist.
                const float lnStart = std::log (start);
                return std::exp (lnStart + v * (std::log (end) - lnStart));
            };
            auto to0to1 = [] (float start, float end, float p) {
                // The logarithm has no finite value at or below zero, so such input goes to the
                // bottom of the range.
                if (p <= 0.0f)
                    return 0.0f;
                const float lnStart = std::log (start);
                return (std::log (p) - lnStart) / (std::log (end) - lnStart);
            };
            return { minMax.getStart(), minMax.getEnd(), from0to1, to0to1 };
        }
        case Type::offset:
            // The ends are fixed here and minMax is ignored. 0.75 maps to 50, and (50 + 100) *
            // 0.005 gives 0.75 again.
            return { -100.0f, 100.0f,
                     [] (float, float, float v) { return v * 200.0f - 100.0f; },
                     [] (float, float, float p) { return (p + 100.0f) * 0.005f; } };
        case Type::percent:
        default:
            return { 0.0f, 1.0f,
                     [] (float, float, float v) { return v; },
                     [] (float, float, float p) { return p; } };
    }
}

CorvelParameterFloat::ValueToText makeValueTypeText (Type type)
{
    switch (type)
    {
        case Type::frequency:
            return [] (float hz, float, int) {
                // The number of decimals falls as the value grows: 0.05 shows "0.050Hz", 0.447
                // shows "0.45Hz", and 440.7 is cut to "440Hz".
                if (hz > 999.0f)
                    return juce::String (hz / 1000.0f, 1) + "kHz";
                if (hz < 0.1f)
                    return juce::String (hz, 3) + "Hz";
                if (hz < 20.0f)
                    return juce::String (hz, 2) + "Hz";
                return juce::String (static_cast<int> (hz)) + "Hz";
            };
        case Type::offset:
            return [] (float p, float, int) {
                // The narrow band around zero absorbs rounding left by the mapping, so the centre
                // reads "off".
                if (p > 0.001f)
                    return "+" + juce::String (static_cast<int> (p));
                if (p < -0.001f)
                    return juce::String (static_cast<int> (p));
                return juce::String ("off");
            };
        case Type::percent:
        default:
            return [] (float p, float, int) { return juce::String (static_cast<int> (p * 100.0f)) + "%"; };
    }
}

CorvelParameterFloat::TextToValue makeValueTypeTextToValue (Type type)
{
    switch (type)
    {
        case Type::frequency:
            return [] (const juce::String& text) {
                const float n = readCheckedFloat (text);
                return text.indexOf ("k") >= 0 ? n * 1000.0f : n;
            };
        case Type::offset:
            return [] (const juce::String& text) {
                const float n = readCheckedFloat (text);
                if (n > 0.0f)
                    return n + 0.0001f;
                if (n < 0.0f)
                    return n - 0.0001f;
                return 0.0f;
            };
        case Type::percent:
        default:
            return [] (const juce::String& text) { return readCheckedFloat (text) / 100.0f; };
    }
}

} // namespace corvel
