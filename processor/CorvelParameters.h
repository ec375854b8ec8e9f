#pragma once

// The host parameters of the in-house framework: a float, a two-label switch and
// a list of named items, on JUCE's ranged parameter. Each derives its ID from the
// display name (spaces removed), keeps its plain value atomically, converts values
// and texts through function objects, reports every change by its index to one
// callback on the calling thread, and (float and switch) keeps a 10 ms ramp for the
// audio code.

#include "engine/parameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace corvel
{

// Called with the parameter's index in its processor's list (-1 while it is in none,
// as during its own construction) and its new normalised value.
using ParameterChangeCallback = std::function<void (int parameterIndex, float normalisedValue)>;

class CorvelParameterFloat : public juce::RangedAudioParameter
{
public:
    enum class Type { percent, frequency, offset };

    using ValueToText = std::function<juce::String (float plainValue, float normalisedValue, int maximumLength)>;
    using TextToValue = std::function<float (const juce::String&)>;

    // Range and texts from a value type; minimum and maximum matter only to `frequency`.
    CorvelParameterFloat (const juce::ParameterID& id, float defaultNormalised, ParameterChangeCallback callback,
                          Type type, juce::Range<float> minMax);

    // Explicit range and converters; an empty converter gets a plain numeric default.
    CorvelParameterFloat (const juce::ParameterID& id, float defaultNormalised, juce::NormalisableRange<float> range,
                          ValueToText valueToText, TextToValue textToValue, ParameterChangeCallback callback);

    float getValue() const override;
    void setValue (float newNormalised) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return 2147483647; }
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override { return false; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    std::atomic<float> value { 0.0f };  // plain value, snapped to the range
    float defaultValue = 0.0f;          // plain default
    LinearSmoother plainSmoother;

private:
    float toPlain (float normalised) const;

    juce::NormalisableRange<float> range;
    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangeCallback changeCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelParameterFloat)
};

class CorvelParameterBool : public juce::RangedAudioParameter
{
public:
    using ValueToText = std::function<juce::String (bool state, int maximumLength)>;
    using TextToValue = std::function<bool (const juce::String&)>;

    // labels: the text for off, then the text for on.
    CorvelParameterBool (const juce::ParameterID& id, bool defaultState, ParameterChangeCallback callback,
                         const juce::StringArray& labels);

    bool get() const { return value.load() >= 0.5f; }

    float getValue() const override { return value.load(); }
    void setValue (float newNormalised) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    std::atomic<float> value { 0.0f };  // exactly the normalised value last set
    float defaultValue = 0.0f;
    LinearSmoother smoother;

private:
    juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f };
    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangeCallback changeCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelParameterBool)
};

class CorvelParameterChoice : public juce::RangedAudioParameter
{
public:
    using ValueToText = std::function<juce::String (int index, int maximumLength)>;
    using TextToValue = std::function<int (const juce::String&)>;

    CorvelParameterChoice (const juce::ParameterID& id, float defaultNormalised, ParameterChangeCallback callback,
                           const juce::StringArray& items);

    int getIndex() const { return static_cast<int> (value.load()); }
    const juce::StringArray& getItems() const { return items; }

    float getValue() const override;
    void setValue (float newNormalised) override;
    float getDefaultValue() const override;
    int getNumSteps() const override { return items.size(); }
    bool isDiscrete() const override { return true; }
    bool isAutomatable() const override { return true; }
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    std::atomic<float> value { 0.0f };  // the selected item index
    float defaultValue = 0.0f;

private:
    float toIndex (float normalised) const;

    juce::StringArray items;
    juce::NormalisableRange<float> range;
    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangeCallback changeCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelParameterChoice)
};

} // namespace corvel
