#pragma once

// The instrument's 83 host parameters in their fixed host order. The index of a
// parameter is its host index (hosts store automation under it, the settings XML
// and MIDI learn walk the list in this order): never reorder.

#include "processor/CorvelParameters.h"
#include "processor/ParameterValueTexts.h"

#include <array>

namespace VeskParam
{
enum Index : int
{
    lfoRate, lfoWave, lfoSync, lfoDelay, lfoTriggerMode, lfoTrigger,
    dcoLfo, dcoLfoExtended, dcoPwm, dcoModulation, dcoPulse, dcoSaw, dcoSub, dcoSubOctave, dcoSubVolume, dcoNoise,
    highpass, vcfFrequency, vcfResonance, vcfEnvelopeMode, vcfEnvelopeSource, vcfEnvelope, vcfLfo, vcfKeyboardTracking,
    vcfVelocity, vcaMode, vcaLevel, velocity,
    env1Attack, env1Decay, env1Sustain, env1Release, env2Attack, env2Decay, env2Sustain, env2Release,
    glideLegato, glide,
    chorus1, chorus2, chorusRate, chorusNoise, chorusModel,
    driveAmount, driveMix, driveTone, driveEnable,
    echoRate, echoFeedback, echoMix, echoSync, echoEnable,
    springPreDelay, springTone, springMix, springEnable,
    phaserRate, phaserFeedback, phaserMix, phaserEnable,
    arpMode, arpRange, arpBarReset, arpRate, arpSync, arpEnable, arpNoteOrder, arpVelocity,
    bendDco, bendVcf, modDco, modVcf, hold, volume, tune, octave, voices, age, monophonic, legato,
    unisonFat, unisonAmount, bypass,
    count
};
} // namespace VeskParam

namespace corvel
{
using VeskParameterArray = std::array<juce::RangedAudioParameter*, VeskParam::count>;

// Builds the parameters in host order; each is added to the processor (which owns
// it) before the next is built, and its pointer stored in `members`, so the
// callbacks and the texts of later parameters can tell which ones exist yet.
void buildVeskParameters (juce::AudioProcessor& processor, const ParameterChangeCallback& callback,
                          const ParameterSiblings& siblings, VeskParameterArray& members);

} // namespace corvel
