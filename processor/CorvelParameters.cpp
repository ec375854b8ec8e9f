/*
 * Converts between the host's normalised values, plain values and texts for three kinds of
 * parameter. For the float and the choice, setValue clamps and snaps, stores the plain value and
 * then runs the callback; getValue converts the stored value back, so a caller reads the snapped
 * value and not the one it sent. The switch stores what it is given. Each constructor fills both
 * text converters, so the text methods call them without testing for empty ones.
 */
#include "processor/CorvelParameters.h"

#include "processor/CheckedText.h"
#include "processor/ParameterValueTypes.h"

#include <cmath>

namespace corvel
{
namespace
{
constexpr int nameLength = 50;
constexpr double rampSeconds = 0.01;

juce::AudioProcessorParameterWithIDAttributes baseAttributes()
{
    return juce::AudioProcessorParameterWithIDAttributes()
        .withLabel ({})
        .withCategory (juce::AudioProcessorParameter::genericParameter)
        .withMeta (false)
        .withAutomatable (true)
        .withInverted (false);
}

// A host may hand over NaN: it reads as the range's start, as the engine's own
// clamp does, rather than reaching the texts' and the engine's integer casts.
float clampNormalised (float x)
{
    // Every comparison with NaN is false, so testing for x >= 0 first sends NaN to 0; a test for x
    // < 0 would let it through.
    return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f;
}

// The constructors pass the given text as the display name and this as the ID: "Filter Cutoff"
// becomes "FilterCutoff". Names that differ only in spaces therefore get the same ID.
juce::ParameterID idFromDisplayName (const juce::ParameterID& id)
{
    return { id.getParamID().removeCharacters (" "), id.getVersionHint() };
}

// Decimal places of the default text: none for a whole-number step, otherwise
// seven less one for each trailing zero of the step in units of 1e-7.
int decimalPlacesFor (float interval)
{
    // A zero step means a continuous range. It has to be caught here, since zero would also pass
    // the whole-number test below and lose its decimals.
    if (interval == 0.0f)
        return 7;
    if (std::floor (interval) == interval)
        return 0;

    // Rounding absorbs the float's error: 0.01f scales to just under 100000, rounds to it, sheds
    // five zeros and leaves 2 places. A step too small for these units rounds to 0 and keeps all
    // 7.
    auto scaled = static_cast<long long> (std::llround (static_cast<double> (interval) * 1.0e7));
    int places = 7;
    while (places > 0 && scaled != 0 && scaled % 10 == 0)
    {
        scaled /= 10;
        --places;
    }
    return places;
}

// Switch texts: fixed words in either sense, then the labels, then a leading integer.
bool switchTextToValue (const juce::String& text, const juce::String& offLabel, const juce::String& onLabel)
{
    const auto lower = text.toLowerCase();
    for (const char* word : { "on", "yes", "true", "enable", "enabled" })
        if (lower == juce::translate (word))
            return true;
    // Tried before the words for off, so an on label wins over them, and if both labels are the
    // same that text reads as on.
    if (lower == onLabel.toLowerCase())
        return true;
    for (const char* word : { "off", "no", "false", "disable", "disabled" })
        if (lower == juce::translate (word))
            return false;
    if (lower == offLabel.toLowerCase())
        return false;
    // getIntValue gives 0 for text without a leading integer, so "2" reads as on while "0" and any
    // unknown word read as off.
    return text.trimStart().getIntValue() != 0;
}
} // namespace

// --- CorvelParameterFloat --------------------------------------------------------

CorvelParameterFloat::CorvelParameterFloat (const juce::ParameterID& id, float defaultNormalised,
                                            ParameterChangeCallback callback, Type type, juce::Range<float> minMax)
    : CorvelParameterFloat (id, defaultNormalised, makeValueTypeRange (type, minMax), makeValueTypeText (type),
                            makeValueTypeTextToValue (type), std::move (callback))
{
}

CorvelParameterFloat::CorvelParameterFloat (const juce::ParameterID& id, float defaultNormalised,
                                            juce::NormalisableRange<float> newRange, ValueToText newValueToText,
                                            TextToValue newTextToValue, ParameterChangeCallback callback)
    : RangedAudioParameter (idFromDisplayName (id), id.getParamID(), baseAttributes()),
      range (std::move (newRange)),
      valueToText (std::move (newValueToText)),
      textToValue (std::move (newTextToValue)),
      changeCallback (std::move (callback))
{
    // Stored before either callback below runs, so a handler that reads the parameter already
    // finds the snapped default.
    defaultValue = toPlain (defaultNormalised);
    value.store (defaultValue);

    if (! valueToText)
    {
        const int places = decimalPlacesFor (range.interval);
        // places is captured by value because the function object outlives this constructor. A
        // maximumLength of 0 or less means the text is not cut.
        valueToText = [places] (float plain, float, int maximumLength) {
            juce::String text (plain, places);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }
    if (! textToValue)
        textToValue = [] (const juce::String& text) { return readCheckedFloat (text); };

    // Reported twice while building: once here and once through setValue. The
    // owner's handler must tolerate calls before it is complete.
    if (changeCallback)
        changeCallback (getName (nameLength), clampNormalised (defaultNormalised));
    setValue (defaultNormalised);
}

// Clamps, converts, then snaps. In a linear range of 0 to 10 with step 1, 0.26 becomes 2.6 and
// then 3, so getValue afterwards returns 0.3.
float CorvelParameterFloat::toPlain (float normalised) const
{
    return range.snapToLegalValue (range.convertFrom0to1 (clampNormalised (normalised)));
}

float CorvelParameterFloat::getValue() const
{
    // value is public and can be stored to directly, so it is snapped again before conversion.
    return range.convertTo0to1 (range.snapToLegalValue (value.load()));
}

void CorvelParameterFloat::setValue (float newNormalised)
{
    const float plain = toPlain (newNormalised);
    // Stored before the callback, which passes on getValue() and so needs the new value in place.
    value.exchange (plain);
    plainSmoother.setTargetValue (plain);
    if (changeCallback)
        changeCallback (getName (nameLength), getValue());
}

float CorvelParameterFloat::getDefaultValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (defaultValue));
}

juce::String CorvelParameterFloat::getText (float normalised, int maximumLength) const
{
    // The converter gets the snapped plain value beside the normalised one exactly as passed in,
    // neither clamped nor snapped.
    return valueToText (toPlain (normalised), normalised, maximumLength);
}

float CorvelParameterFloat::getValueForText (const juce::String& text) const
{
    // Snapping also limits typed numbers: in a plain range of 0 to 10, "25" becomes 10 and returns
    // 1.
    return range.convertTo0to1 (range.snapToLegalValue (textToValue (text)));
}

// --- CorvelParameterBool ---------------------------------------------------------

CorvelParameterBool::CorvelParameterBool (const juce::ParameterID& id, bool defaultState,
                                          ParameterChangeCallback callback, const juce::StringArray& labels)
    : RangedAudioParameter (idFromDisplayName (id), id.getParamID(), baseAttributes()),
      changeCallback (std::move (callback))
{
    // StringArray returns empty text for an index it lacks, so a short list gives empty labels.
    // The lambdas below keep their own copies.
    const juce::String offLabel = labels[0];
    const juce::String onLabel = labels[1];
    valueToText = [offLabel, onLabel] (bool state, int) { return state ? onLabel : offLabel; };
    textToValue = [offLabel, onLabel] (const juce::String& text) { return switchTextToValue (text, offLabel, onLabel); };

    defaultValue = defaultState ? 1.0f : 0.0f;
    // Stored directly rather than through setValue, so building a switch does not run the
    // callback, unlike building a float parameter.
    value.store (defaultValue);
}

void CorvelParameterBool::setValue (float newNormalised)
{
    // Neither clamped nor rounded: after 0.3, getValue returns 0.3 and the smoother heads there,
    // while get() reads off.
    value.exchange (newNormalised);
    smoother.setTargetValue (newNormalised);
    if (changeCallback)
        changeCallback (getName (nameLength), getValue());
}

juce::String CorvelParameterBool::getText (float normalised, int maximumLength) const
{
    // The same threshold as get(), so the text and the state agree at exactly 0.5, which is on.
    return valueToText (normalised >= 0.5f, maximumLength);
}

float CorvelParameterBool::getValueForText (const juce::String& text) const
{
    return textToValue (text) ? 1.0f : 0.0f;
}

// --- CorvelParameterChoice -------------------------------------------------------

namespace
{
juce::NormalisableRange<float> choiceRange (int numItems)
{
    // Five items give the range 0 to 4. One item or none gives 0 to 0, which is why to0to1 tests
    // rangeEnd before dividing.
    const float end = static_cast<float> (juce::jmax (0, numItems - 1));
    auto from0to1 = [] (float, float rangeEnd, float v) { return juce::jlimit (0.0f, rangeEnd, v * rangeEnd); };
    auto to0to1 = [] (float, float rangeEnd, float v) {
        return rangeEnd > 0.0f ? juce::jlimit (0.0f, 1.0f, v / rangeEnd) : 0.0f;
    };
    // Nearest item, halves to even (the default rounding mode).
    auto snap = [] (float, float rangeEnd, float v) { return std::nearbyint (juce::jlimit (0.0f, rangeEnd, v)); };
    juce::NormalisableRange<float> r (0.0f, end, from0to1, to0to1, snap);
    // The constructor taking functions leaves the interval at 0. Snapping uses the function above,
    // so this only tells readers of the range that its step is one item.
    r.interval = 1.0f;
    return r;
}
} // namespace

CorvelParameterChoice::CorvelParameterChoice (const juce::ParameterID& id, float defaultNormalised,
                                              ParameterChangeCallback callback, const juce::StringArray& newItems)
    : RangedAudioParameter (idFromDisplayName (id), id.getParamID(), baseAttributes()),
      items (newItems),
      range (choiceRange (newItems.size())),
      changeCallback (std::move (callback))
{
    // Capturing this is sound because the class cannot be copied, so the lambdas always refer to
    // the items of their own object.
    valueToText = [this] (int index, int) { return items[index]; };
    textToValue = [this] (const juce::String& text) { return items.indexOf (text); };

    defaultValue = toIndex (defaultNormalised);
    value.store (defaultValue);
}

// With four items, 0.5 becomes 1.5 and snaps to 2; with six it becomes 2.5 and also snaps to 2,
// since halves go to the even index.
float CorvelParameterChoice::toIndex (float normalised) const
{
    return range.snapToLegalValue (range.convertFrom0to1 (clampNormalised (normalised)));
}

float CorvelParameterChoice::getValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (value.load()));
}

void CorvelParameterChoice::setValue (float newNormalised)
{
    value.exchange (toIndex (newNormalised));
    if (changeCallback)
        changeCallback (getName (nameLength), getValue());
}

float CorvelParameterChoice::getDefaultValue() const
{
    return range.convertTo0to1 (range.snapToLegalValue (defaultValue));
}

juce::String CorvelParameterChoice::getText (float normalised, int maximumLength) const
{
    // The cast loses nothing, as toIndex returns a whole number. With an empty list the index is 0
    // and the text is empty.
    return valueToText (static_cast<int> (toIndex (normalised)), maximumLength);
}

float CorvelParameterChoice::getValueForText (const juce::String& text) const
{
    // indexOf matches case and gives -1 for an unknown text, which the snap raises to 0, so such
    // text selects the first item.
    const float index = static_cast<float> (textToValue (text));
    return range.convertTo0to1 (range.snapToLegalValue (index));
}

} // namespace corvel
