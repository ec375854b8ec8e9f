/*
 * Runs the instrument inside a host: it takes parameter changes, MIDI and the transport, and
 * renders the engine, hiss, chorus, four reorderable effects and an optional soft clip. Direct
 * parameters turn into row writes that are queued for the audio thread, or applied at once before
 * the first prepare; other changes raise a flag, and the next block pushes the whole batched set.
 * Preset and state loads count themselves in loadsRunning, which keeps blocks silent, and leave
 * requests for the first block after them. prepareToPlay must have finished before a block renders
 * anything. The audio thread picks up editor values by exchanging pending slots for an empty
 * marker.
 */
#include "processor/VeskProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace corvel;
namespace Row = EngineRow;

namespace
{
const char* const outputBusName = "Output";
constexpr int midiLearnSaveIntervalMs = 250;
constexpr double fallbackSampleRate = 44100.0;
constexpr int fallbackBlockSize = 256;
// 65536 bytes, reserved in prepareToPlay so that adding events during a block does not have to
// allocate.
constexpr size_t midiBytesPerBlock = 64 * 1024; // reserved per MIDI buffer the block adds to
// Sizes the arrays handed to directWritesFor. The arpeggiator's sync and rate need two entries,
// the other direct parameters one; a case that writes more must raise this first.
constexpr int directWritesPerParameter = 2;

// One byte per slot, slot 0 lowest; numbers other than 0..3 are stored as "none".
constexpr juce::uint32 noEffect = 0xff;

// Packs the four slots into one 32-bit value, so an order is stored and read in a single step and
// a reader never sees half of an old one. { 0, 1, 2, 3 } becomes 0x03020100, and a slot holding -1
// becomes the byte 0xff.
juce::uint32 packEffectOrder (const EffectOrder& order) noexcept
{
    juce::uint32 packed = 0;
    for (size_t slot = 0; slot < 4; ++slot)
    {
        const int number = order[slot];
        const auto code = (number >= 0 && number <= 3) ? static_cast<juce::uint32> (number) : noEffect;
        packed |= code << (8 * slot);
    }
    return packed;
}

// The inverse of packEffectOrder, with "none" coming back as -1, a number that runEffect skips.
EffectOrder unpackEffectOrder (juce::uint32 packed) noexcept
{
    EffectOrder order {};
    for (size_t slot = 0; slot < 4; ++slot)
    {
        const auto code = (packed >> (8 * slot)) & 0xffu;
        order[slot] = code == noEffect ? -1 : static_cast<int> (code);
    }
    return order;
}

// Multiplies first and clamps after, so a value outside 0..1 still ends within the row's range:
// 0.5 with scale 10 gives 5, and 1.2 gives 10.
float times (float v, float scale) { return juce::jlimit (0.0f, scale, v * scale); }
float onOff (bool on) { return on ? 1.0f : 0.0f; }

// The parameters the change handler sends to the engine itself, in its matching order.
constexpr int directParameters[] = {
    VeskParam::arpEnable, VeskParam::arpMode, VeskParam::arpRange, VeskParam::arpBarReset,
    VeskParam::arpVelocity, VeskParam::arpNoteOrder, VeskParam::arpSync, VeskParam::arpRate,
    VeskParam::hold, VeskParam::lfoTriggerMode, VeskParam::voices, VeskParam::octave,
    VeskParam::monophonic, VeskParam::legato, VeskParam::unisonAmount, VeskParam::unisonFat, VeskParam::age,
};
} // namespace

//==============================================================================
VeskProcessor::VeskProcessor (ProcessorUiFactory makeUi)
    : juce::AudioProcessor (BusesProperties().withOutput (outputBusName, juce::AudioChannelSet::stereo(), true)),
      CorvelProcessor(),
      requestedEffectOrder (packEffectOrder ({ 0, 1, 2, 3 })),
      midiLearn (*this, juce::File (settings.getMidiLearnFile())),
      ui (makeUi != nullptr ? makeUi() : nullptr)
{
    // The body relies on its order: settings come before the parameters, the MIDI learn after
    // them, and the init preset last, once every parameter can answer the change handler.
    colourSchemes.loadColourSchemes (true);
    setBypassed (false);
    loadGlobalSettings();

    const ParameterChangeCallback callback = [this] (const juce::String& name, float value) {
        handleParameterChanged (name, value);
    };
    // The processor is passed twice: as the owner that the parameters are added to, and as the
    // ParameterSiblings that their texts consult.
    buildVeskParameters (*this, callback, *this, parameters);

    midiLearn.resize();
    midiLearn.load();

    // Sets parameters, so it needs the complete list; before that handleParameterChanged returns
    // at once. The UI starts only after the first values are in place.
    loadInitPreset();
    if (ui != nullptr)
        ui->start();
}

VeskProcessor::~VeskProcessor()
{
    // Stopped first, so timerCallback cannot run while the object is being taken apart.
    stopTimer();
    // Silences the change handler for whatever the base's teardown still sets.
    parameters[VeskParam::bypass] = nullptr;
    // Writes down a learn that the stopped timer can no longer save.
    midiLearn.flushPendingSave();
}

//==============================================================================
CorvelParameterFloat& VeskProcessor::floatParameter (int index) const
{
    // The cast is unchecked, here and in the two accessors below: the index must belong to a built
    // parameter whose table row has the matching kind.
    return *static_cast<CorvelParameterFloat*> (parameters[static_cast<size_t> (index)]);
}

CorvelParameterBool& VeskProcessor::boolParameter (int index) const
{
    return *static_cast<CorvelParameterBool*> (parameters[static_cast<size_t> (index)]);
}

CorvelParameterChoice& VeskProcessor::choiceParameter (int index) const
{
    return *static_cast<CorvelParameterChoice*> (parameters[static_cast<size_t> (index)]);
}

// Looks a value up by display name. Parameters not built yet are skipped, so this also works while
// the list is being filled; a name that is unknown or still to come gives an empty result.
std::optional<float> VeskProcessor::findParameterValue (const juce::String& displayName) const
{
    for (auto* p : parameters)
    {
        if (p == nullptr || p->name != displayName)
            continue;
        // The name says nothing about the kind, so the class is found by trying each in turn. The
        // value returned is the plain one, not the normalised one.
        if (auto* f = dynamic_cast<CorvelParameterFloat*> (p))
            return f->value.load();
        if (auto* b = dynamic_cast<CorvelParameterBool*> (p))
            return b->value.load();
        if (auto* c = dynamic_cast<CorvelParameterChoice*> (p))
            return c->value.load();
    }
    return std::nullopt;
}

//==============================================================================
int VeskProcessor::directWritesFor (int index, DirectRowWrite* out) const
{
    // The writes come from the parameters' current values, so calling this again later describes
    // the state at that time. These helpers read switches, lists and floats, and each must be
    // given an index of its own kind.
    auto on = [this] (int i) { return boolParameter (i).get(); };
    auto item = [this] (int i) { return choiceParameter (i).getIndex(); };
    auto normalised = [this] (int i) { return floatParameter (i).getValue(); };
    // Takes the value first and then the limits, unlike juce::jlimit, which takes the value last.
    auto clampItem = [] (int value, int low, int high) { return static_cast<float> (juce::jlimit (low, high, value)); };

    switch (index)
    {
        case VeskParam::arpEnable:
            out[0] = { Row::ARPON, onOff (on (index)) };
            return 1;
        case VeskParam::arpMode:
        {
            static constexpr float rows[] = { 3.0f, 0.0f, 1.0f, 2.0f }; // RANDOM, DOWN, UP & DOWN, UP
            // The clamp guards the array read: item 0, RANDOM, sends 3, and an index past the end
            // would send the last entry.
            out[0] = { Row::ARPMODE, rows[juce::jlimit (0, 3, item (index))] };
            return 1;
        }
        case VeskParam::arpRange:
            out[0] = { Row::ARPRANGE, clampItem (item (index), 0, 3) };
            return 1;
        case VeskParam::arpBarReset:
            // Counts from the last item, so OFF, item 3, sends 0 and the longest reset, item 0,
            // sends 3.
            out[0] = { Row::ARPRESET, clampItem (3 - item (index), 0, 3) };
            return 1;
        case VeskParam::arpVelocity:
            // Inverted: the off state, EACH, is 1 in the engine and LAST is 0.
            out[0] = { Row::ARPVELMODE, onOff (! on (index)) };
            return 1;
        case VeskParam::arpNoteOrder:
            out[0] = { Row::ARPORDER, clampItem (2 - item (index), 0, 2) };
            return 1;
        // Both share one case because the switch decides which row the knob drives; a change of
        // either sends the switch and then the matching value.
        case VeskParam::arpSync:
        case VeskParam::arpRate:
        {
            // Read by its own index and not through the argument: that may be arpSync, a switch,
            // and the unchecked cast to a float parameter would then be wrong.
            const float rate = normalised (VeskParam::arpRate);
            if (on (VeskParam::arpSync))
            {
                out[0] = { Row::ARPSYNC, 2.0f };
                out[1] = { Row::ARPSTEP, static_cast<float> (syncStepOf (rate, numArpSyncSteps - 1)) };
            }
            else
            {
                out[0] = { Row::ARPSYNC, 0.0f };
                // Only the row in use is written: a free rate of 0.25 sends 2.5 and leaves ARPSTEP
                // as it was.
                out[1] = { Row::ARPRATE, times (rate, 10.0f) };
            }
            return 2;
        }
        case VeskParam::hold:
            out[0] = { Row::HOLD, onOff (on (index)) };
            return 1;
        case VeskParam::lfoTriggerMode:
        {
            static constexpr float rows[] = { 2.0f, 0.0f, 1.0f }; // MOD WHEEL, MANUAL, AUTO
            // MOD WHEEL sends 2, MANUAL 0 and AUTO 1; the clamp keeps the index inside the three
            // entries.
            out[0] = { Row::LFOMODE, rows[juce::jlimit (0, 2, item (index))] };
            return 1;
        }
        case VeskParam::voices:
            // Item 0 means 6 voices and item 26 means 32.
            out[0] = { Row::POLY, clampItem (item (index) + 6, 6, 32) };
            return 1;
        case VeskParam::octave:
            out[0] = { Row::OCTAVE, clampItem (item (index), 0, 2) };
            return 1;
        case VeskParam::monophonic:
            out[0] = { Row::MODE, onOff (on (index)) };
            return 1;
        case VeskParam::legato:
            // The row switches retriggering the opposite way to the parameter: "Legato" on sends
            // 0.
            out[0] = { Row::TRIGOFF, onOff (! on (index)) };
            return 1;
        case VeskParam::unisonAmount:
            out[0] = { Row::UNISON, clampItem (item (index), 0, 5) };
            return 1;
        case VeskParam::unisonFat:
            out[0] = { Row::FATNESS, times (normalised (index), 10.0f) };
            return 1;
        case VeskParam::age:
            // The third member carries the unscaled age for the pulse-width bounds: 0.5 gives row
            // value 5 and 0.5 beside it.
            out[0] = { Row::AGE, times (normalised (index), 10.0f), normalised (index) };
            return 1;
        default:
            // Batched parameters give no writes, so a caller that loops over the count does
            // nothing for them.
            return 0;
    }
}

// Changes the engine, so it may run only where the engine is held: in a block, in prepareToPlay,
// or under the lock of applyWhileUnprepared.
void VeskProcessor::applyDirectWrite (const DirectRowWrite& write) noexcept
{
    engine.setParameter (write.row, write.value);
    // The normalised member matters for this row alone; the other cases of directWritesFor do not
    // fill it.
    if (write.row == Row::AGE)
        setPulseWidthBounds (write.normalised);
}

// The oscillators' pulse narrows with age.
void VeskProcessor::setPulseWidthBounds (float age) noexcept
{
    // A new instrument has pulse bounds of 0.04 and 0.5; at full age they are 0.03 and about 0.48.
    engine.pulseWidthMax = 0.5f - 0.02000001f * age;
    engine.pulseWidthMin = 0.04f - 0.01f * age;
}

// Runs apply under the lock only while no prepare has finished, and tells the caller whether it
// ran. On false the caller must send its change to the audio thread by some other way.
template <typename Apply>
bool VeskProcessor::applyWhileUnprepared (Apply&& apply)
{
    // Once prepared this returns without touching the lock, so a late caller never holds up a
    // prepare.
    if (prepared.load())
        return false;
    const juce::ScopedLock lock (offlineApplyLock);
    // Checked again under the lock: a prepare that finished meanwhile hands the engine to the audio thread.
    if (prepared.load())
        return false;
    // Still under the lock, which prepareToPlay also takes, so the two never work on the engine at
    // the same time.
    apply();
    return true;
}

// Carries out what a load could not do itself while blocks may be running. Each exchange reads and
// clears its flag in one step, so a request is served once and one that arrives meanwhile waits
// for the next block.
void VeskProcessor::takeLoadRequests() noexcept
{
    if (voicesCutRequested.exchange (false))
        engine.allNotesOff (true);
    if (echoResetRequested.exchange (false))
        echo.reset();
}

// Applies queued writes in the order they were pushed, which keeps a sync switch ahead of the
// value it selects.
void VeskProcessor::drainDirectWrites() noexcept
{
    directWrites.drain ([this] (const DirectRowWrite& w) { applyDirectWrite (w); });
    // Asked after draining: the queue says that writes were lost but not which ones, so the rows
    // are compared with the parameters.
    if (directWrites.takeOverflow())
        resendDirectRowsThatDiffer();
}

// After lost writes only rows that now differ are sent again: re-sending some rows
// has side effects (arpeggiator on/off silences the voices, the trigger mode
// restarts the LFO, hold re-sends the pedal).
void VeskProcessor::resendDirectRowsThatDiffer() noexcept
{
    DirectRowWrite writes[directWritesPerParameter];
    // arpSync and arpRate yield the same pair of writes, so once the first has brought the rows in
    // line the second finds no difference.
    for (int index : directParameters)
    {
        const int count = directWritesFor (index, writes);
        for (int i = 0; i < count; ++i)
        {
            const auto& def = engineParameterDefs[writes[i].row];
            // Clamped to the row's own range before comparing; a wanted value outside that range
            // could otherwise never equal one stored inside it.
            const float wanted = juce::jlimit (def.min, def.max, writes[i].value);
            // A row that already matches is left alone, except that age refreshes the pulse
            // bounds, which live outside the row and may have been missed.
            if (engine.getParameter (writes[i].row) != wanted)
                applyDirectWrite (writes[i]);
            else if (writes[i].row == Row::AGE)
                setPulseWidthBounds (writes[i].normalised);
        }
    }
}

// Called for each parameter change, by name. The value argument goes unused because
// directWritesFor reads the parameters again, including a sibling's value where two belong
// together.
void VeskProcessor::handleParameterChanged (const juce::String& name, float)
{
    // "Bypass" is built last, so a null here means that the list is still incomplete, or that the
    // destructor has begun.
    if (parameters[VeskParam::bypass] == nullptr)
        return;

    for (int index : directParameters)
    {
        // The guard above makes these pointers valid. A name matches at most one entry, and the
        // function returns once that one is handled.
        if (parameters[static_cast<size_t> (index)]->name != name)
            continue;

        DirectRowWrite writes[directWritesPerParameter];
        const int count = directWritesFor (index, writes);
        // Before the first prepare no block would ever empty the queue, so the writes go straight
        // to the engine. Anything queued earlier is drained first; otherwise an older value could
        // later overwrite this one.
        const bool applied = applyWhileUnprepared ([&] {
            drainDirectWrites();
            for (int i = 0; i < count; ++i)
                applyDirectWrite (writes[i]);
        });
        // Once prepared, the audio thread applies them at its next drain. The loop keeps the
        // pair's order.
        if (! applied)
            for (int i = 0; i < count; ++i)
                directWrites.push (writes[i]);
        return;
    }

    // Batched changes only raise the flag, so any number of them between two blocks costs a single
    // full push.
    parametersChanged.exchange (true);
}

// Sends every batched value from the current parameters, changed or not, so a single flag is
// enough to ask for it. The direct rows stay out, because sending some of them again is audible.
// It writes to the engine and the effects, so it runs only in a block or in prepareToPlay.
void VeskProcessor::pushAllParameters()
{
    auto v = [this] (int i) { return floatParameter (i).getValue(); };
    auto on = [this] (int i) { return boolParameter (i).get(); };
    auto item = [this] (int i) { return choiceParameter (i).getIndex(); };
    auto set = [this] (int row, float value) { engine.setParameter (row, value); };

    // A member of the engine and not a row, so it is set without setParameter.
    engine.dcoLfoDepthScale = on (VeskParam::dcoLfoExtended) ? 1.2f : 0.2f;
    set (Row::DCOLFO, times (v (VeskParam::dcoLfo), 10.0f));
    set (Row::DCOPWM, times (v (VeskParam::dcoPwm), 10.0f));
    {
        static constexpr float rows[] = { 3.0f, 0.0f, 1.0f, 2.0f }; // ENV2, ENV1, MANUAL, LFO
        // ENV2 sends 3, ENV1 0, MANUAL 1 and LFO 2; the clamp keeps the index within the four
        // entries.
        set (Row::DCOMOD, rows[juce::jlimit (0, 3, item (VeskParam::dcoModulation))]);
    }
    set (Row::DCOPULSE, onOff (on (VeskParam::dcoPulse)));
    set (Row::DCOSAW, onOff (on (VeskParam::dcoSaw)));
    set (Row::DCOSUB, onOff (on (VeskParam::dcoSub)));
    set (Row::DCOSUBVOL, times (v (VeskParam::dcoSubVolume), 10.0f));
    set (Row::SUBDIV, static_cast<float> (juce::jlimit (0, 2, item (VeskParam::dcoSubOctave))));
    set (Row::DCONOISE, times (v (VeskParam::dcoNoise), 10.0f));
    // The one row here with a span of 3 and not 10: half way sends 1.5.
    set (Row::HPF, times (v (VeskParam::highpass), 3.0f));
    set (Row::VCFFREQ, times (v (VeskParam::vcfFrequency), 10.0f));
    set (Row::VCFRES, times (v (VeskParam::vcfResonance), 10.0f));
    // Inverted, because the first label, POSITIVE, is the off state and the engine wants 1 for it.
    set (Row::VCFMODE, onOff (! on (VeskParam::vcfEnvelopeMode)));
    set (Row::VCFENV, times (v (VeskParam::vcfEnvelope), 10.0f));
    set (Row::VCFENVSEL, onOff (on (VeskParam::vcfEnvelopeSource)));
    set (Row::VCFLFO, times (v (VeskParam::vcfLfo), 10.0f));
    set (Row::VCFKYBD, times (v (VeskParam::vcfKeyboardTracking), 10.0f));
    set (Row::VEL2VOL, times (v (VeskParam::velocity), 10.0f));
    set (Row::VEL2CUT, times (v (VeskParam::vcfVelocity), 10.0f));
    set (Row::LFODELAY, times (v (VeskParam::lfoDelay), 10.0f));
    set (Row::LFOSHAPE, static_cast<float> (juce::jlimit (0, 5, item (VeskParam::lfoWave))));
    // The switch goes first and then only the value it selects; the other row keeps its last
    // value. The LFO takes 1 for synced, where the arpeggiator's row takes 2.
    if (on (VeskParam::lfoSync))
    {
        set (Row::LFOSYNC, 1.0f);
        set (Row::LFOSTEP, static_cast<float> (syncStepOf (v (VeskParam::lfoRate), numLfoSyncSteps - 1)));
    }
    else
    {
        set (Row::LFOSYNC, 0.0f);
        set (Row::LFORATE, times (v (VeskParam::lfoRate), 10.0f));
    }
    // Inverted like the VCF mode: ENVELOPE, the off state, sends 1 and GATE sends 0.
    set (Row::VCAMODE, onOff (! on (VeskParam::vcaMode)));
    set (Row::VCALEVEL, times (v (VeskParam::vcaLevel), 10.0f));
    set (Row::ENVA, times (v (VeskParam::env1Attack), 10.0f));
    set (Row::ENVD, times (v (VeskParam::env1Decay), 10.0f));
    set (Row::ENVS, times (v (VeskParam::env1Sustain), 10.0f));
    set (Row::ENVR, times (v (VeskParam::env1Release), 10.0f));
    set (Row::ENV2A, times (v (VeskParam::env2Attack), 10.0f));
    set (Row::ENV2D, times (v (VeskParam::env2Decay), 10.0f));
    set (Row::ENV2S, times (v (VeskParam::env2Sustain), 10.0f));
    set (Row::ENV2R, times (v (VeskParam::env2Release), 10.0f));
    set (Row::GLIDEMODE, onOff (on (VeskParam::glideLegato)));
    set (Row::GLIDERATE, times (v (VeskParam::glide), 10.0f));
    set (Row::LFOTRIG, onOff (on (VeskParam::lfoTrigger)));
    set (Row::BENDDCO, times (v (VeskParam::bendDco), 10.0f));
    set (Row::BENDVCF, times (v (VeskParam::bendVcf), 10.0f));
    set (Row::MODDCO, times (v (VeskParam::modDco), 10.0f));
    set (Row::MODVCF, times (v (VeskParam::modVcf), 10.0f));
    set (Row::VOLUME, times (v (VeskParam::volume), 10.0f));
    set (Row::TUNE, times (v (VeskParam::tune), 10.0f));

    // Chorus: with both switches off the mode stays, and only the wet amount falls.
    constexpr float chorusWet = 0.5f;
    const bool chorusOne = on (VeskParam::chorus1);
    const bool chorusTwo = on (VeskParam::chorus2);
    if (chorusOne || chorusTwo)
    {
        // Both switches give mode 2, the first alone 0, the second alone 1.
        chorus.setMode (chorusOne && chorusTwo ? 2 : (chorusOne ? 0 : 1));
        // Only a target: the fade itself moves sample by sample in renderChunk, so switching the
        // chorus does not click.
        chorusCrossfade.setTargetValue (chorusWet);
    }
    else
    {
        chorusCrossfade.setTargetValue (0.0f);
    }
    chorus.setRate (v (VeskParam::chorusRate));
    chorus.setModel (on (VeskParam::chorusModel));

    const float driveAmount = v (VeskParam::driveAmount);
    // Squared for a finer low end: a knob at 0.5 sets 0.25.
    drive.setDrive (driveAmount * driveAmount);
    drive.setTone (v (VeskParam::driveTone));

    constexpr float echoFeedbackScale = 1.15f;
    const float echoRate = v (VeskParam::echoRate);
    const float echoFeedback = v (VeskParam::echoFeedback);
    // The switch is set before the division and the time, since the time depends on it. Division
    // and time both come from the one rate knob and are both set whatever the switch says.
    echo.setSync (on (VeskParam::echoSync));
    echo.setDivision (syncStepOf (echoRate, numEchoSyncSteps - 1));
    echo.setTime (echoRate);
    // Half way gives 0.2875, full travel 1.15.
    echo.setFeedback (echoFeedbackScale * echoFeedback * echoFeedback);
    echo.setEnabled (on (VeskParam::echoEnable) ? 1.0f : 0.0f);

    spring.setPreDelay (v (VeskParam::springPreDelay));
    spring.setTone (v (VeskParam::springTone));

    // The centre of the knob means no feedback, and the ends stop at -0.99 and 0.99.
    phaser.setFeedback (v (VeskParam::phaserFeedback) * 1.98f - 0.99f);
    // The LFO takes the plain value in Hz, not the 0..1 position.
    phaser.getLfo().setRate (floatParameter (VeskParam::phaserRate).value.load());

    // The parameter reads the other way round from its name: on means that the instrument plays,
    // so it is inverted here.
    setBypassed (! on (VeskParam::bypass));
}

//==============================================================================
void VeskProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // Writers on other threads that find the processor unprepared wait for this
    // prepare; from its end on, they leave their writes to the audio thread.
    const juce::ScopedLock lock (offlineApplyLock);
    // Zero, negative, infinite and NaN rates all become 44100, since the effects and ramps below
    // are computed from this value.
    const double rate = (newSampleRate > 0.0 && std::isfinite (newSampleRate)) ? newSampleRate : fallbackSampleRate;
    sampleRate = rate;
    // A size below 1 becomes 256. The value is also the step of the loop in renderBlock, which
    // would not advance with 0.
    blockSize = maximumBlockSize < 1 ? fallbackBlockSize : maximumBlockSize;

    // Resized only when the shape changes, so preparing again with the same block size keeps the
    // memory.
    if (monoRenderBuffer.getNumChannels() != 2 || monoRenderBuffer.getNumSamples() != blockSize)
        monoRenderBuffer.setSize (2, blockSize);

    constexpr double parameterRampSeconds = 0.01;
    for (auto* p : parameters)
    {
        // Floats and switches have ramps to prepare; list parameters match neither cast and are
        // passed over.
        if (auto* f = dynamic_cast<CorvelParameterFloat*> (p))
            f->plainSmoother.prepare (rate, parameterRampSeconds);
        else if (auto* b = dynamic_cast<CorvelParameterBool*> (p))
            b->smoother.prepare (rate, parameterRampSeconds);
    }

    constexpr int chorusStages = 256;
    constexpr float chorusOutputCutoffHz = 6020.0f;
    chorus.prepare (rate, blockSize);
    chorus.setStages (chorusStages);
    chorus.setStereoPhase (1.0f);
    chorus.setDepth (0.5f);
    // The cutoff has to stay below half the sample rate. At 44100 Hz it is 6020; at 8000 Hz half
    // the rate is 4000, so 3999 is used.
    chorus.setOutputCutoff (rate / 2.0 > chorusOutputCutoffHz ? chorusOutputCutoffHz
                                                              : static_cast<float> (rate / 2.0 - 1.0));

    drive.prepare (rate);
    echo.prepare (rate);
    phaser.prepare (rate);
    spring.prepare (rate, static_cast<double> (blockSize));

    // The engine gets its rate before any row is written below, and then starts without sounding
    // voices.
    engine.prepare (static_cast<float> (rate));
    engine.allNotesOff (true);

    // The crossfade's ramp is 10 ms taken in single precision.
    chorusCrossfade.prepare (rate, static_cast<double> (0.01f));

    // Only the standalone app filters by channel; inside a host every channel passes.
    midiChannelFilterOn = juce::JUCEApplicationBase::isStandaloneApp();
    reserveMidiChannelFilter (midiBytesPerBlock);
    // Both buffers get the same reserve, as one chunk can hold all of the block's events.
    blockMidi.ensureSize (midiBytesPerBlock);
    chunkMidi.ensureSize (midiBytesPerBlock);

    // What a load asked of the next block, this prepare has just done.
    voicesCutRequested.store (false);
    echoResetRequested.store (false);
    directRowsResyncRequested.store (false);
    // The order matters here: queued direct writes first, then the batched values, then the
    // effects' memories are cleared with their settings already in place.
    drainDirectWrites();
    pushAllParameters();
    reset();
    // The full push has just covered these changes, so the first block need not repeat it.
    parametersChanged.exchange (false);
    // Set last, after everything is sized and filled, because a block that reads true starts
    // rendering at once. Writers waiting for the lock then see it and use the queue.
    prepared.store (true);

    // A learn completes only in a rendered block, so the timer that writes it
    // down has nothing to do before the first prepare.
    if (! isTimerRunning())
        startTimer (midiLearnSaveIntervalMs);
}

// Clears what the effects and the chorus still hold, such as echo and reverb tails. The engine's
// voices are left alone; they are ended through allNotesOff.
void VeskProcessor::reset()
{
    phaser.reset();
    drive.reset();
    echo.reset();
    spring.reset();
    chorus.reset();
}

void VeskProcessor::releaseResources()
{
    // Before the first prepare the voices are ended right here under the lock, and nothing is left
    // for a block to do.
    if (applyWhileUnprepared ([this] { engine.allNotesOff (true); }))
        return;
    // A load may run while the host keeps rendering on its own thread: the first
    // block after the load silences the voices. Outside a load the host calls this
    // between blocks, or once no block comes any more, so the engine is reset here.
    if (loadsRunning.load() > 0)
        voicesCutRequested.store (true);
    else
        engine.allNotesOff (true);
}

bool VeskProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // By channel count alone any pair (centre + LFE among them) would pass for stereo:
    // the render has a left and a right channel, or the left one alone.
    const auto output = layouts.getMainOutputChannelSet();
    // An instrument without audio input: a layout that has main input channels is refused.
    return layouts.getMainInputChannels() == 0
        && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorEditor* VeskProcessor::createEditor()
{
    // Built without a UI factory, the processor has no editor and returns null.
    return ui != nullptr ? ui->createEditor (*this) : nullptr;
}

//==============================================================================
void VeskProcessor::setRequestedEffectOrder (const EffectOrder& order) noexcept
{
    // Takes effect at the start of the next rendered block, where renderBlock copies it into
    // effectOrder.
    requestedEffectOrder.store (packEffectOrder (order));
}

EffectOrder VeskProcessor::getRequestedEffectOrder() const noexcept
{
    return unpackEffectOrder (requestedEffectOrder.load());
}

void VeskProcessor::setVelocityToVcfEnvelope (bool on) noexcept
{
    // Kept twice: in the settings, which are what gets saved, and in a pending slot that the next
    // block hands to the engine.
    productSettings.velocityToVcfEnvelope = on;
    pendingVelocityToFilterEnvelope.store (on ? 1 : 0);
}

// Gives each noise source its own offset so that they do not run the same sequence, while equal
// seeds repeat the same noise: seed 10 leads to 10, 11, 12 and 15.
void VeskProcessor::setNoiseSeeds (juce::int64 seed) noexcept
{
    hissNoise = PinkNoiseGenerator (seed);
    chorusNoise = PinkNoiseGenerator (seed + 1);
    echo.setSeed (seed + 2);
    phaser.getLfo().setSeed (seed + 5);
}

// Moves the editor's values into the engine on the audio thread. The exchange puts the empty
// marker back, so a value is applied once and, of several written between two blocks, the last one
// counts.
void VeskProcessor::takeUpEditorWrites() noexcept
{
    const int velocitySwitch = pendingVelocityToFilterEnvelope.exchange (-1);
    if (velocitySwitch >= 0)
        engine.velocityToFilterEnvelope = velocitySwitch == 1;
    // Every number is a possible bend, so NaN marks "nothing new". It has to be tested with isnan,
    // as NaN does not compare equal even to itself.
    const float bend = pendingPitchBend.exchange (std::numeric_limits<float>::quiet_NaN());
    if (! std::isnan (bend))
        engine.pitchBend = bend;
    const float wheel = pendingModWheel.exchange (std::numeric_limits<float>::quiet_NaN());
    if (! std::isnan (wheel))
        engine.modWheel = wheel;
}

void VeskProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // There is no input to pass through, so a bypassed instrument is silent.
    buffer.clear();
}

void VeskProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Nothing is sized before the first prepare, and a host can still ask for a
    // block then (JUCE's VST3 wrapper passes process on to an inactive instance).
    if (! prepared.load())
    {
        buffer.clear();
        midi.clear();
        return;
    }

    // Silence while a load runs, also for a host that renders through the
    // framework's suspension; the load's writes wait for the block after it.
    if (loadsRunning.load() > 0)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    const juce::ScopedNoDenormals noDenormals;

    // Voices and echo are cut before any new value arrives, so nothing of the old sound plays on
    // with the settings of the new one.
    takeLoadRequests();
    drainDirectWrites();
    // Comes after the drain: writes queued during a load are then all in, and the comparison with
    // the parameters has the last word.
    if (directRowsResyncRequested.exchange (false))
        resendDirectRowsThatDiffer();
    if (parametersChanged.exchange (false))
        pushAllParameters();

    const int numSamples = buffer.getNumSamples();
    // Read after the push above, which may just have changed the bypass state.
    const int outputs = getTotalNumOutputChannels();
    // Nothing is rendered while switched off; the buffer may hold garbage, as there is no input.
    if (! bypassed && (outputs == 1 || outputs == 2) && buffer.getNumChannels() >= outputs)
        renderBlock (buffer, midi, numSamples);
    else
        buffer.clear();

    // Each way out of the block leaves the buffer empty, so incoming events are not handed back to
    // the host as output.
    midi.clear();
}

// Passes the song position, tempo and play state to the arpeggiator, the LFO and the echo. Without
// a playhead or a position all three keep what they had.
void VeskProcessor::syncToHost()
{
    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;
    const auto position = hostPlayHead->getPosition();
    if (! position.hasValue())
        return;

    // Absent values read as song start and 120 BPM. Non-finite ones are passed on:
    // the arpeggiator and the LFO ignore them and keep their clocks where they are.
    constexpr double absentBpm = 120.0;
    const double ppq = position->getPpqPosition().orFallback (0.0);
    const double bpm = position->getBpm().orFallback (absentBpm);
    const bool playing = position->getIsPlaying();

    // Only an enabled arpeggiator follows the host, and likewise the LFO only while its sync
    // switch is on.
    if (boolParameter (VeskParam::arpEnable).get())
    {
        auto& arp = engine.arpeggiator;
        const auto loop = position->getLoopPoints();
        // The loop counts only if the host says it is looping and both ends are finite; otherwise
        // it is cleared so that no old loop lingers.
        if (position->getIsLooping() && loop.hasValue() && std::isfinite (loop->ppqStart) && std::isfinite (loop->ppqEnd))
        {
            arp.loopStart = loop->ppqStart;
            arp.loopEnd = loop->ppqEnd;
            // A loop that is empty or runs backwards, such as from 8 to 8, is treated as no loop.
            arp.looping = loop->ppqEnd > loop->ppqStart;
        }
        else
        {
            arp.loopStart = 0.0;
            arp.loopEnd = 0.0;
            arp.looping = false;
        }
        arp.syncToHost (ppq, bpm, playing);
    }
    if (boolParameter (VeskParam::lfoSync).get())
        engine.lfo.syncToHost (ppq, bpm, playing);

    // Unlike the two clocks, the echo receives a usable tempo in every case: NaN, infinite, zero
    // and negative values become 120.
    echo.setTempo (std::isfinite (bpm) && bpm > 0.0 ? bpm : absentBpm);
}

// Renders one block: MIDI is filtered, learned and merged, parameters and transport are brought up
// to date, and then the audio is made in chunks. The order of the MIDI steps decides what each one
// sees.
void VeskProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;

    // The block's MIDI works in a buffer sized in prepareToPlay, so adding to it
    // (all notes off, the on-screen keyboard) allocates nothing.
    blockMidi.clear();
    blockMidi.addEvents (midi, 0, numSamples, 0);

    // Filtered before the learn, so a controller on another channel can be neither learned nor
    // played.
    if (midiChannelFilterOn)
        filterMidiChannel (blockMidi, getMidiChannel());

    midiLearn.processMidi (blockMidi);
    // A learned controller may just have moved a parameter. Draining and pushing once more lets
    // that change sound in this block and not in the next one.
    drainDirectWrites();
    if (parametersChanged.exchange (false))
        pushAllParameters();

    syncToHost();

    buffer.clear();
    // Checked again, because a learned controller may have switched the instrument off a moment
    // ago; the buffer is already silent.
    if (bypassed)
        return;

    // Controller 123 is all notes off. It is added after the filter and the learn, so it reaches
    // all 16 channels at the start of the block and cannot be learned.
    if (takeAllNotesOffRequest())
        for (int channel = 1; channel <= 16; ++channel)
            blockMidi.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);

    // Records the incoming notes for the on-screen keyboard and, through the last argument, adds
    // the notes played on that keyboard to the buffer.
    keyboardState.processNextMidiBuffer (blockMidi, 0, numSamples, true);
    takeUpEditorWrites();

    // Read once per block, so a new order cannot take hold between two chunks of the same block.
    effectOrder = getRequestedEffectOrder();

    // Blocks longer than the prepared size are rendered in pieces of at most that size.
    const bool mono = buffer.getNumChannels() == 1 || getTotalNumOutputChannels() == 1;
    // With a prepared size of 512, a block of 1200 samples is rendered as 512, 512 and 176.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int length = juce::jmin (blockSize, numSamples - start);
        chunkMidi.clear();
        // Event times become relative to the chunk: in the chunk that starts at 512, an event at
        // 700 is given time 188.
        chunkMidi.addEvents (blockMidi, start, length, -start);

        if (mono)
        {
            // renderChunk needs two channels, so a mono output is rendered into a spare stereo
            // buffer of the prepared size, and only the left channel is copied out.
            monoRenderBuffer.clear();
            renderChunk (monoRenderBuffer.getWritePointer (0), monoRenderBuffer.getWritePointer (1), length, chunkMidi);
            buffer.copyFrom (0, start, monoRenderBuffer, 0, 0, length);
        }
        else
        {
            renderChunk (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), length, chunkMidi);
        }
    }

    // Published after the last chunk, so the values shown include any wheel or bend events in this
    // block.
    modWheelShown.store (engine.modWheel);
    pitchBendShown.store (engine.pitchBend);
}

// Works in place on both channels: engine, hiss, clip, chorus, effects, soft clip. Up to the
// chorus the signal is mono and lives in the left channel.
void VeskProcessor::renderChunk (float* left, float* right, int numSamples, const juce::MidiBuffer& chunk)
{
    {
        float* channels[] = { left, right };
        // Refers to the caller's memory without copying or allocating.
        juce::AudioBuffer<float> view (channels, 2, numSamples);
        engine.render (view, chunk);
    }

    const int noiseLevel = productSettings.getBackgroundNoise();
    if (noiseLevel != 0)
    {
        auto& ageRamp = floatParameter (VeskParam::age).plainSmoother;
        auto& volumeRamp = floatParameter (VeskParam::volume).plainSmoother;
        // Hiss amplitude per unit of pink noise: a floor, plus shares of volume and age.
        constexpr float hissPerVolume = 0.00015f, hissPerAge = 0.0002f, hissFloor = 0.00001f;
        const float level = static_cast<float> (noiseLevel);
        // Fixed pieces keep the noise array on the stack, whatever the chunk's length; the last
        // piece may be shorter.
        constexpr int hissChunk = 128;
        for (int start = 0; start < numSamples; start += hissChunk)
        {
            const int n = std::min (hissChunk, numSamples - start);
            std::array<float, hissChunk> noise;
            hissNoise.nextSamples (noise.data(), n);
            // The hiss goes into the left channel only, as the right one is overwritten by a copy
            // further down.
            float* const out = left + start;
            for (int i = 0; i < n; ++i)
            {
                // The current value must be read before the next one. Their product is the square
                // of the setting once the ramp rests: 0.5 gives 0.25, so hiss rises slowly at
                // first with volume and age.
                const float ageBefore = ageRamp.getCurrentValue();
                const float a = ageBefore * ageRamp.getNextValue();
                const float volumeBefore = volumeRamp.getCurrentValue();
                const float v = volumeBefore * volumeRamp.getNextValue();
                // With both ramps resting at 0.5 the factor is 0.25 * 0.00015 + 0.25 * 0.0002 +
                // 0.00001 = 0.0000975, then multiplied by the chosen noise level. The floor keeps
                // some hiss even at zero volume.
                out[i] = out[i] + level * (noise[static_cast<size_t> (i)] * (v * hissPerVolume + (a * hissPerAge + hissFloor)));
            }
        }
    }

    constexpr float clipLevel = 2.0f;
    // Limits the sum of engine and hiss to -2..2 before the chorus and the effects, which may feed
    // part of the signal back.
    juce::FloatVectorOperations::clip (left, left, -clipLevel, clipLevel, numSamples);
    juce::FloatVectorOperations::copy (right, left, numSamples);

    constexpr float chorusNoiseScale = 0.1f;
    constexpr int chorusChunk = 128;
    auto& noiseRamp = floatParameter (VeskParam::chorusNoise).plainSmoother;
    for (int start = 0; start < numSamples; start += chorusChunk)
    {
        const int n = std::min (chorusChunk, numSamples - start);
        float* const dryL = left + start;
        float* const dryR = right + start;
        std::array<float, chorusChunk> fades, wetL, wetR, noise;
        chorusNoise.nextSamples (noise.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const auto s = static_cast<size_t> (i);
            // One fade value per sample, stored so that both channels use the same one after the
            // chorus has run.
            fades[s] = chorusCrossfade.getNextValue();
            const float noiseBefore = noiseRamp.getCurrentValue();
            const float k = noiseBefore * noiseRamp.getNextValue();
            // The noise joins only the chorus input and never the dry signal, so it fades out
            // together with the wet share.
            const float cn = noise[s] * (k * chorusNoiseScale);
            wetL[s] = dryL[i] + cn;
            wetR[s] = dryR[i] + cn;
        }

        float* wet[] = { wetL.data(), wetR.data() };
        // Input and output are the same arrays: the wet copy is replaced while the dry samples
        // stay for the mix.
        chorus.process (wet, wet, n);

        for (int i = 0; i < n; ++i)
        {
            const auto s = static_cast<size_t> (i);
            const float f = fades[s];
            // Makes up for the crossfade's loss. At f = 0 the gain is 1 and the dry signal passes
            // unchanged; at f = 0.5 it is 2, so half wet plus half dry becomes wet plus dry at
            // full level.
            const float gain = 2.0f * f + 1.0f;
            dryL[i] = (f * wetL[s] + dryL[i] * (1.0f - f)) * gain;
            dryR[i] = (f * wetR[s] + dryR[i] * (1.0f - f)) * gain;
        }
    }

    // Each effect works on the result of the one before. A slot with -1 is skipped, and a number
    // listed twice would run its effect twice.
    for (const int number : effectOrder)
        runEffect (number, left, right, numSamples);

    if (getSoftClip())
        for (float* channel : { left, right })
            for (int i = 0; i < numSamples; ++i)
                channel[i] = softClipCurve (channel[i]);
}

// A smooth odd curve close to tanh: 0 stays 0, 1 becomes about 0.762, and very large input levels
// off near 1.008.
float VeskProcessor::softClipCurve (float x) noexcept
{
    constexpr double k1 = 0.821226666969744, k2 = 0.893229853513558, k3 = 2.45550750702956,
                     k4 = 0.814642734961073, k5 = 2.44506634652299;
    const double xd = x;
    // Squared in single precision and only then widened; squaring in double would change the last
    // digits of the result.
    const double x2 = static_cast<double> (x * x);
    const double ax = std::abs (xd);
    // The divisor is an absolute value plus a positive constant, so it cannot become zero. The
    // sign of the result comes from xd alone.
    const double y = xd * ((k1 * ax + k2) * x2 + (k3 * ax + k3)) / (std::abs (xd + k4 * xd * ax) * (x2 + k5) + k5);
    return static_cast<float> (y);
}

// These numbers are what the settings store as the effect order, so reassigning one would change
// the sound of existing presets.
void VeskProcessor::runEffect (int number, float* left, float* right, int numSamples) noexcept
{
    switch (number)
    {
        case 0: process (echo, left, right, numSamples, floatParameter (VeskParam::echoMix), boolParameter (VeskParam::echoEnable)); break;
        case 1: process (drive, left, right, numSamples, floatParameter (VeskParam::driveMix), boolParameter (VeskParam::driveEnable)); break;
        case 2: process (phaser, left, right, numSamples, floatParameter (VeskParam::phaserMix), boolParameter (VeskParam::phaserEnable)); break;
        case 3: process (spring, left, right, numSamples, floatParameter (VeskParam::springMix), boolParameter (VeskParam::springEnable)); break;
        default: break;
    }
}

// The overloads pick the effect by type and hand over the ramps of mix and enable, not their
// momentary values, so both can move smoothly within a chunk.
void VeskProcessor::process (EchoEffect& effect, float* left, float* right, int numSamples,
                             CorvelParameterFloat& mix, CorvelParameterBool& enable) noexcept
{
    effect.process (left, right, numSamples, mix.plainSmoother, enable.smoother);
}

void VeskProcessor::process (DriveEffect& effect, float* left, float* right, int numSamples,
                             CorvelParameterFloat& mix, CorvelParameterBool& enable) noexcept
{
    effect.process (left, right, numSamples, mix.plainSmoother, enable.smoother);
}

void VeskProcessor::process (PhaserEffect& effect, float* left, float* right, int numSamples,
                             CorvelParameterFloat& mix, CorvelParameterBool& enable) noexcept
{
    effect.process (left, right, numSamples, mix.plainSmoother, enable.smoother);
}

void VeskProcessor::process (SpringReverb& effect, float* left, float* right, int numSamples,
                             CorvelParameterFloat& mix, CorvelParameterBool& enable) noexcept
{
    effect.process (left, right, numSamples, mix.plainSmoother, enable.smoother);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> VeskProcessor::createSettingsXml() const
{
    // Uses the requested order and not effectOrder, which belongs to the audio thread and may lag
    // behind by a block.
    return SettingsXml::write (getParameters(), getRequestedEffectOrder());
}

// Replaces the parameters from xml while blocks stay silent. A null or foreign element is accepted
// and changes no parameter, so callers can pass on a failed parse unchecked. Preset mode spares
// "Bypass" and the locked parameters.
void VeskProcessor::applySettingsXml (const juce::XmlElement* xml, bool presetMode)
{
    // Counts the loads running on any thread. The block after the last one ends
    // brings every direct row in line with the parameters, whatever order the
    // load's and the host's writes reached the queue in.
    struct LoadScope
    {
        explicit LoadScope (VeskProcessor& p) : owner (p) { owner.loadsRunning.fetch_add (1); }
        ~LoadScope()
        {
            // Raised before the count drops, so the first block allowed to render already finds
            // the request.
            owner.directRowsResyncRequested.store (true);
            owner.loadsRunning.fetch_sub (1);
        }
        VeskProcessor& owner;
    } loading { *this };

    // The count is already up at this point and falls only when the function returns, after
    // processing resumes. That covers hosts that render in spite of the suspension.
    suspendProcessing (true);
    if (xml != nullptr && SettingsXml::hasSettingsTag (*xml))
    {
        // Ends the old sound's voices. With the count above zero this leaves a request for the
        // audio thread and does not touch a prepared engine from here.
        releaseResources();
        EffectOrder order {};
        SettingsXml::apply (*xml, getParameters(), presetMode, editorState.parameterLockList, order);
        setRequestedEffectOrder (order);
        // The echo may still hold the old preset's tail; the next rendered block clears it.
        echoResetRequested.store (true);
    }
    suspendProcessing (false);
}

void VeskProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The sound settings and the editor's state share one element: the lines below add attributes
    // that the parameters do not use.
    auto xml = createSettingsXml();
    xml->setAttribute ("Preset", editorState.currentPresetPath);
    xml->setAttribute ("ParameterLock", editorState.parameterLockText);
    xml->setAttribute ("Envelope", editorState.envelopeView.load());
    xml->setAttribute ("Page", editorState.page.load());
    copyXmlToBinary (*xml, destData);
}

void VeskProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framework's binary form: magic, text length, text. Read here with the
    // size and nesting bounds that any state from a host gets.
    constexpr juce::uint32 magic = 0x21324356;
    constexpr int headerBytes = 8;
    // More than 8 bytes are required before anything is read, so both header numbers lie within
    // the data.
    if (data == nullptr || sizeInBytes <= headerBytes
        || juce::ByteOrder::littleEndianInt (data) != magic)
        return;
    const auto* bytes = static_cast<const char*> (data);
    // A declared length of 2^31 or more turns negative in this cast and is refused with the zero
    // lengths below.
    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (declaredLength <= 0 || declaredLength > SettingsXml::maximumTextBytes)
        return;
    // The smaller of what is declared and what is there, so a cut-off state is never read past its
    // end.
    const int length = juce::jmin (sizeInBytes - headerBytes, declaredLength);
    const auto xml = SettingsXml::parseBounded (juce::String::fromUTF8 (bytes + headerBytes, length));
    if (xml == nullptr)
        return;

    // The editor's state changes only after the text has parsed, so unreadable data leaves the
    // previous state whole.
    editorState.currentPresetPath = xml->getStringAttribute ("Preset");
    editorState.parameterLockList.clear();
    // The names are separated by bars: "Tune|Volume" becomes a list of two. The text is kept
    // beside the list because getStateInformation writes it out again.
    editorState.parameterLockList.addTokens (xml->getStringAttribute ("ParameterLock"), "|", "");
    editorState.parameterLockText = xml->getStringAttribute ("ParameterLock");
    editorState.envelopeView = xml->getIntAttribute ("Envelope", 0);
    editorState.page = xml->getIntAttribute ("Page", 0);
    // Not in preset mode: a restored session brings back everything, "Bypass" and locked
    // parameters included.
    applySettingsXml (xml.get(), false);
}

void VeskProcessor::loadPresetFile (const juce::String& path)
{
    // Remembered before any check, so the path stays current even when the file cannot be loaded.
    editorState.currentPresetPath = path;
    // juce::File expects an absolute path, so anything else is turned away before one is built.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;
    const juce::File file (path);
    // Looks at the head of the file before parsing; a missing, empty or unreadable file gives no
    // text and ends the load here.
    const auto hex = SettingsXml::readMarkerHexText (file);
    if (hex.isEmpty())
        return;
    const auto marker = SettingsXml::loadMarker();
    if (marker.isNotEmpty() && ! hex.contains (marker))
        return;
    // May be null for text that is too long, too deep or malformed; applySettingsXml then leaves
    // the parameters as they are.
    const auto xml = SettingsXml::parseBoundedFile (file);
    applySettingsXml (xml.get(), true);
}

// Returns an empty string on success and the message to show on any failure.
juce::String VeskProcessor::savePresetFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return SettingsXml::saveErrorMessage();
    const juce::File file (path);
    const auto xml = createSettingsXml();
    // The folder must exist first, since the writer puts its temporary file beside the target.
    file.getParentDirectory().createDirectory();
    if (! SettingsXml::writePresetText (*xml, file))
        return SettingsXml::saveErrorMessage();

    // The file is read back and checked for its marker, so success is reported only for a file
    // that is really there with the expected head.
    const auto hex = SettingsXml::readMarkerHexText (file);
    const auto marker = SettingsXml::saveMarker();
    if (hex.isEmpty() || (marker.isNotEmpty() && ! hex.contains (marker)))
        return SettingsXml::saveErrorMessage();
    return {};
}

void VeskProcessor::loadInitPreset()
{
    // The built-in defaults go first, so an "Init.vlp" that is damaged or not ours
    // still leaves the engine's direct rows in step with the parameters.
    for (auto* p : getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());

    const auto file = settings.getPresetsFolder().getChildFile ("Init.vlp");
    if (! file.existsAsFile())
        return;

    // Loaded in preset mode, so "Bypass" keeps the built-in default set above.
    loadPresetFile (file.getFullPathName());
    for (auto* p : parameters)
    {
        // Whatever the init preset has set becomes the new default of each parameter. The default
        // is stored as a plain value, hence the conversion from 0..1.
        if (auto* f = dynamic_cast<CorvelParameterFloat*> (p))
            f->defaultValue = f->getNormalisableRange().convertFrom0to1 (f->getValue());
        else if (auto* b = dynamic_cast<CorvelParameterBool*> (p))
            b->defaultValue = b->getValue();
        else if (auto* c = dynamic_cast<CorvelParameterChoice*> (p))
            c->defaultValue = c->getNormalisableRange().convertFrom0to1 (c->getValue());
    }
}

void VeskProcessor::copySettingsToClipboard()
{
    // The clipboard gets the same text form that a preset file has.
    juce::SystemClipboard::copyTextToClipboard (SettingsXml::toPresetText (*createSettingsXml()));
}

void VeskProcessor::pasteSettingsFromClipboard()
{
    pasteSettingsFromText (juce::SystemClipboard::getTextFromClipboard());
}

// Takes text from any source under the same size and depth bounds as files. Text that does not
// parse changes nothing; valid settings replace locked parameters too, as this is not preset mode.
void VeskProcessor::pasteSettingsFromText (const juce::String& text)
{
    const auto xml = SettingsXml::parseBounded (text);
    applySettingsXml (xml.get(), false);
}

//==============================================================================
void VeskProcessor::loadGlobalSettings()
{
    // The two callbacks pass on what the settings hold for others: brightness and contrast go to
    // the UI if there is one, the velocity switch to the engine.
    corvel::loadGlobalSettings (*this, productSettings,
                                { [this] (float b, float c) {
                                      if (ui != nullptr)
                                          ui->applyBrightnessContrast (b, c);
                                  },
                                  [this] (bool on) { engine.velocityToFilterEnvelope = on; } });
}

bool VeskProcessor::saveGlobalSettings()
{
    return corvel::saveGlobalSettings (*this, productSettings);
}

void VeskProcessor::timerCallback()
{
    // Saving runs on the timer's thread, so the block that completes a learn does not have to
    // write a file.
    midiLearn.flushPendingSave();
}
