#pragma once

// The instrument's 83 host parameters in their fixed host order, and the one table
// that says everything about each: identity, kind, range, default, texts and what
// its value feeds. The index of a parameter is its host index (hosts store
// automation under it, the settings XML and MIDI learn walk the list in this
// order): never reorder. A new parameter is one enum name and one table row.

#include "engine/par-def.h"
#include "processor/CorvelParameters.h"
#include "processor/DirectParameterQueue.h"
#include "processor/ParameterValueTexts.h"

#include <array>

namespace VeskParam
{
// Code names a parameter by these; the table is checked against them when it compiles.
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

// The built parameters read the way the engine and the effects take them: floats
// by their normalised (or plain) value, switches as on from 0.5, choices by item.
// Lock-free and allocation-free, so any thread may read.
class ParameterReader
{
public:
    explicit ParameterReader (const VeskParameterArray& built) noexcept : parameters (built) {}

    float normalised (int index) const noexcept { return floatAt (index).getValue(); }
    float plain (int index) const noexcept { return floatAt (index).value.load(); }
    bool on (int index) const noexcept
    {
        return static_cast<const CorvelParameterBool*> (parameters[static_cast<size_t> (index)])->get();
    }
    int item (int index) const noexcept
    {
        return static_cast<const CorvelParameterChoice*> (parameters[static_cast<size_t> (index)])->getIndex();
    }

private:
    const CorvelParameterFloat& floatAt (int index) const noexcept
    {
        return *static_cast<const CorvelParameterFloat*> (parameters[static_cast<size_t> (index)]);
    }

    const VeskParameterArray& parameters;
};

// What a parameter feeds besides engine rows: processor members, numbered after the
// engine's rows so that one write (DirectRowWrite::row) names either.
namespace FeedTarget
{
enum : int
{
    dcoLfoDepthScale = numEngineParameters, // the engine's DCO LFO depth scale
    chorusSwitches,                         // chorus mode 0, 1, 2, or -1 for both switches off
    chorusRate,
    chorusModel,
    driveAmount,
    driveTone,
    echoSync,
    echoDivision,
    echoTime,
    echoFeedback,
    echoEnable,
    springPreDelay,
    springTone,
    phaserRate,
    phaserFeedback,
    bypass, // 1 when "Bypass" is on (the instrument plays)
};
} // namespace FeedTarget

// The most writes one parameter's value turns into ("Echo Rate": sync, division, time).
constexpr int maxWritesPerParameter = 3;

// Turns the value of parameter `index` (and of the siblings it depends on) into
// writes; returns how many it put in `out`.
using ParameterFeed = int (*) (const ParameterReader& values, int index, DirectRowWrite* out) noexcept;

enum class ParameterKind
{
    typed,  // float with a value type
    ranged, // float over 0..1 with texts of its own
    toggle, // two labels
    choice, // a list of items
};

enum class ParameterRoad
{
    direct,  // the change handler sends its writes to the engine at once
    batched, // a change raises the parameters-changed flag; the next block's full push sends it
};

struct VeskParameterRow
{
    VeskParam::Index index = VeskParam::count;
    const char* name = nullptr; // the display name; the ID is the name without its spaces
    ParameterKind kind = ParameterKind::typed;
    float defaultNormalised = 0.0f;
    int versionHint = 1;

    // typed: the value type and, for `frequency` and `offset`, the plain range.
    CorvelParameterFloat::Type type = CorvelParameterFloat::Type::percent;
    float minimum = 0.0f;
    float maximum = 1.0f;
    // ranged: the maker of its texts.
    FloatTextConverters (*texts) (const ParameterSiblings&) = nullptr;
    // toggle: the off and the on label (none: "off", "on"); choice: the items.
    const char* const* labels = nullptr;
    int numLabels = 0;

    ParameterRoad road = ParameterRoad::batched;
    // None for what only the block reads (mixes, enables) or what a sibling's row sends.
    ParameterFeed feed = nullptr;
};

using VeskParameterTable = std::array<VeskParameterRow, VeskParam::count>;

// Host order; row i describes parameter i.
const VeskParameterTable& veskParameterTable() noexcept;

// Builds the parameters in host order from the table; each is added to the processor
// (which owns it) before the next is built, and its pointer stored in `members`, so
// the callbacks and the texts of later parameters can tell which ones exist yet.
void buildVeskParameters (juce::AudioProcessor& processor, const ParameterChangeCallback& callback,
                          const ParameterSiblings& siblings, VeskParameterArray& members);

} // namespace corvel
