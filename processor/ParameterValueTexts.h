#pragma once

// The processor's own texts for its ten explicit-range float parameters (plain
// value = normalised value, 0..1): semitones, hertz, milliseconds, a speed factor
// or a tempo-synced note value. Four of them pick their form from a sibling
// parameter, which they ask for through ParameterSiblings when they run.

#include "processor/CorvelParameters.h"

#include <optional>

namespace corvel
{

// Answers a sibling parameter's plain value by display name, or nothing while
// that parameter does not exist yet. Implemented by the processor.
class ParameterSiblings
{
public:
    virtual ~ParameterSiblings() = default;
    virtual std::optional<float> findParameterValue (const juce::String& displayName) const = 0;
};

struct FloatTextConverters
{
    CorvelParameterFloat::ValueToText valueToText;
    CorvelParameterFloat::TextToValue textToValue;
};

constexpr int numLfoSyncSteps = 24;
constexpr int numArpSyncSteps = 24;
constexpr int numEchoSyncSteps = 21;

extern const char* const lfoSyncNames[numLfoSyncSteps];
extern const char* const arpSyncNames[numArpSyncSteps];
extern const char* const echoSyncNames[numEchoSyncSteps];

// The division 0..lastStep that a synced rate's normalised value selects, for the
// texts and the sound alike. The rate knobs stop at k / lastStep, which in single
// precision can fall a hair below k (7 / 23 times 23 gives 6.9999995): such a value
// still means division k.
inline int syncStepOf (float x, int lastStep) noexcept
{
    constexpr float tolerance = 1.0e-4f; // of one step
    return juce::jlimit (0, lastStep, static_cast<int> (x * static_cast<float> (lastStep) + tolerance));
}

// The siblings object must outlive the converters.
FloatTextConverters makeLfoRateTexts (const ParameterSiblings& siblings);
FloatTextConverters makeDcoLfoTexts (const ParameterSiblings& siblings);
FloatTextConverters makeChorusRateTexts();
FloatTextConverters makeEchoRateTexts (const ParameterSiblings& siblings);
FloatTextConverters makeSpringPreDelayTexts();
FloatTextConverters makeArpeggiatorRateTexts (const ParameterSiblings& siblings);
FloatTextConverters makeBendDcoTexts();
FloatTextConverters makeModDcoTexts();
FloatTextConverters makeModVcfTexts();
FloatTextConverters makeTuneTexts();

} // namespace corvel
