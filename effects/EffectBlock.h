#pragma once

// The block path every effect unit shares. The unit supplies its per-frame
// processing and a mix law; this picks one of three paths per block: with the
// enable switch ramping, the mixed frame is crossfaded with the dry one sample by
// sample; switched on, the mix law alone applies; switched off and settled, the
// block and the unit's state stay untouched. Mix advances once per sample on the
// two running paths, enable only while it ramps.

#include "engine/parameter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace effect_block
{

// Wet share m, dry share 1 - m.
struct LinearMix
{
    static float wet (float m) noexcept { return m; }
    static float dry (float m) noexcept { return 1.0f - m; }
};

// Both sides at full level from the middle on: each gain is 0.9 just short of the
// middle and jumps to 1 there (a slope of 1.8 rather than 2).
struct SplitMix
{
    static constexpr float slope = 1.8f;
    static float wet (float m) noexcept { return m >= 0.5f ? 1.0f : slope * m; }
    static float dry (float m) noexcept { return m <= 0.5f ? 1.0f : slope * (1.0f - m); }
};

template <typename MixLaw, bool crossfade, typename Frame>
void render (float* left, float* right, int numSamples, LinearSmoother& mix, LinearSmoother& enable,
             Frame& processFrame) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mix.getNextValue();
        const float dryL = left[i];
        const float dryR = right[i];

        float l = dryL, r = dryR;
        processFrame (l, r);

        const float wet = MixLaw::wet (m);
        const float dry = MixLaw::dry (m);
        l = wet * l + dry * dryL;
        r = wet * r + dry * dryR;
        if constexpr (crossfade)
        {
            const float e = enable.getNextValue();
            l = (1.0f - e) * dryL + e * l;
            r = (1.0f - e) * dryR + e * r;
        }
        left[i] = l;
        right[i] = r;
    }
}

// processFrame (float& left, float& right) turns one dry frame into the wet one.
template <typename MixLaw, typename Frame>
void process (float* left, float* right, int numSamples, LinearSmoother& mix, LinearSmoother& enable,
              Frame&& processFrame) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    if (enable.isSmoothing())
        render<MixLaw, true> (left, right, numSamples, mix, enable, processFrame);
    else if (enable.getCurrentValue() > 0.0f)
        render<MixLaw, false> (left, right, numSamples, mix, enable, processFrame);
}

} // namespace effect_block
