#pragma once

// The value types of the float parameter: each fixes a plain range with its own
// mapping from the normalised value, and the texts both ways. `percent` runs 0..1
// and shows "66%"; `frequency` is logarithmic between a minimum and a maximum in
// Hz; `offset` runs -100..100 and shows "+50", "-50" or "off".

#include "processor/CorvelParameters.h"

namespace corvel
{

juce::NormalisableRange<float> makeValueTypeRange (CorvelParameterFloat::Type type, juce::Range<float> minMax);
CorvelParameterFloat::ValueToText makeValueTypeText (CorvelParameterFloat::Type type);
CorvelParameterFloat::TextToValue makeValueTypeTextToValue (CorvelParameterFloat::Type type);

} // namespace corvel
