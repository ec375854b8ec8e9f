/*
 * Turns host MIDI and parameter rows into one mono signal that is copied to the left and right
 * channels. The render call cuts its buffer at MIDI events and draws samples from a small fifo.
 * Each refill clocks the arpeggiator, plays the notes it emits, mixes the active voices at the
 * oversampled rate, applies the high-pass and volume stages, and downsamples when the factor is
 * above 1. Notes reach voices through noteOn and noteOff, which share the held-key stack, the
 * sustain state and the glide position. The prepare call must set the rates before envelopes, LFO
 * and voices derive their coefficients from them.
 */
#include "engine/vesk.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint8_t statusNoteOff = 0x80;
constexpr uint8_t statusNoteOn = 0x90;
constexpr uint8_t statusController = 0xB0;
constexpr uint8_t statusPitchBend = 0xE0;
constexpr uint8_t statusSystem = 0xF0;
constexpr uint8_t dataMask = 0x7F;

constexpr int controllerModWheel = 1;
constexpr int controllerSustain = 64;
constexpr int controllerAllSoundOff = 120;
constexpr int controllerResetAll = 121;
constexpr int controllerAllNotesOff = 123;

// The largest data byte, 127, gives 127 / 128 = 0.992, so the wheel stays just below 1.
constexpr float modWheelScale = 1.0f / 128.0f;
constexpr float pitchBendCentre = 8192.0f;

// A voice is attacking, decaying or sustaining when isActive returns this or more.
constexpr int activeHeld = VoiceEnvelope::decaySustain;

// One bit per voice in a 32-bit mask, so the voice index must stay below 32; voice 5 is bit value
// 32.
constexpr uint32_t bitOf (int voice) noexcept { return uint32_t { 1 } << voice; }
} // namespace

VeskEngine::VeskEngine()
{
    // The store is filled directly first because prepare already reads the LFO and envelope rows
    // from it.
    for (int i = 0; i < numEngineParameters; ++i)
    {
        params.values[i] = engineParameterDefs[i].defaultValue;
        params.bytes[i] = static_cast<uint8_t> (engineParameterDefs[i].defaultValue);
    }

    // Half the volume's target; the output stage ramps it the rest of the way.
    const float volume = params.values[EngineRow::VOLUME];
    // The output stage aims at 0.02 * volume squared. With a volume row of 5 the gain starts at
    // 0.25 and ramps towards 0.5.
    outputGain = 0.01f * volume * volume;

    allNotesOff (true);
    prepare (44100.0f);

    // The second pass goes through setParameter so that rows with side effects, such as voice
    // count, LFO mode and arpeggiator settings, take effect. It follows prepare because the
    // envelope rows need the oversampled rate.
    for (int i = 0; i < numEngineParameters; ++i)
        setParameter (i, engineParameterDefs[i].defaultValue);

    setAge (0.0f);
    CutoffTable::get();
}

//==============================================================================
void VeskEngine::prepare (float hostSampleRate)
{
    // Clearing this flag makes the next block scan the voices again; while it is set, renderVoices
    // skips the mix altogether.
    voicesAtRest = false;
    hostRate = hostSampleRate;
    arpeggiator.prepare (hostRate);

    const Oversampling o = chooseOversampling (hostRate);
    downsampler.setFactor (o.factor);
    oversamplingFactor = o.factor;
    // Everything below that depends on time uses this rate, so it has to be set before the volume
    // ramp, LFO, envelopes, voices and high-pass.
    oversampledRate = o.oversampledRate;

    previousHighPassed = 0.0f;
    volumeRampRate = volumeRampPerSecond / oversampledRate;
    // An index at the end marks the fifo as empty, so the first sample rendered afterwards starts
    // a new sub-block instead of playing old samples.
    fifoReadIndex = subBlockSize;

    allNotesOff (true);
    // The LFO gets its sample rate before its step is recomputed from the rows.
    lfo.prepare (static_cast<double> (oversampledRate));
    updateLfoRate (lfo, params);
    updateEnvelopeRates (0);
    updateEnvelopeRates (1);

    // Oscillator, noise, filter (with its excitation) and amplifier constants.
    for (auto& voice : voices)
        voice.prepare (oversampledRate, &params);

    highPass.prepare (static_cast<double> (oversampledRate));
}

//==============================================================================
void VeskEngine::setParameter (int index, float value) noexcept
{
    if (index < 0 || index >= numEngineParameters)
        return;
    // A row may start or change sound, so the voices are looked at again in the next block.
    voicesAtRest = false;

    const auto& def = engineParameterDefs[index];
    // Written so that not-a-number fails the first test and lands on the minimum.
    const float clamped = value >= def.min ? std::min (value, def.max) : def.min;
    params.values[index] = clamped;
    // The cast drops the fraction: a value of 2.7 is stored as 2.7 in values and as 2 in bytes.
    params.bytes[index] = static_cast<uint8_t> (clamped);

    const uint8_t byte = params.bytes[index];
    using namespace EngineRow;

    switch (index)
    {
        case HOLD:
            // The switch is played as a sustain pedal from the host, so the arpeggiator sees it
            // first, just like a real pedal. 64 presses it and 0 lifts it.
            handleMidiMessage (statusController, controllerSustain, byte != 0 ? 64 : 0, true);
            break;

        case ARPON:
            setArpeggiatorOn (byte != 0);
            break;

        case ARPMODE:
        case ARPRANGE:
        case ARPRATE:
        case ARPRESET:
        case ARPVELMODE:
        case ARPORDER:
        case ARPSYNC:
        case ARPSTEP:
        case ARPBPM:
            arpeggiator.setEngineRow (index, clamped);
            break;

        case LFORATE:
        case LFOSTEP:
            updateLfoRate (lfo, params);
            break;

        case LFODELAY:
        {
            constexpr float delaySecondsPerSquaredRow = 0.025f;
            // The delay grows with the square of the row: row 2 gives 4 * 0.025 = 0.1 seconds.
            lfo.setDelay (clamped * clamped * delaySecondsPerSquaredRow);
            // In mode 1 noteOn triggers the LFO only while the delay is above 0, so a delay turned
            // down to 0 has to start it here.
            if (clamped == 0.0f && params.bytes[LFOMODE] == 1)
                lfo.trigger (true);
            break;
        }

        case LFOMODE:
            if (byte == 0)
                lfo.silence();
            else if (byte == 1)
                lfo.trigger (true);
            else
                lfo.triggerFull();
            break;

        case LFOTRIG:
            // The manual trigger works only in mode 0; in the other modes notes or the mode itself
            // run the LFO.
            if (params.bytes[LFOMODE] == 0)
                lfo.trigger (byte != 0);
            break;

        case ENVA:
        case ENVD:
        case ENVS:
        case ENVR:
            updateEnvelopeRates (0);
            break;

        case ENV2A:
        case ENV2D:
        case ENV2S:
        case ENV2R:
            updateEnvelopeRates (1);
            break;

        case MODE:
            setMonophonic (byte != 0);
            break;

        case AGE:
            setAge (clamped);
            break;

        case POLY:
            setVoiceCount (byte);
            break;

        default:
            break;
    }
}

void VeskEngine::updateEnvelopeRates (int envelope) noexcept
{
    using namespace EngineRow;
    // The four rows are read as first to first + 3, so attack, decay, sustain and release must
    // keep consecutive indices: 26 to 29 for envelope 0 and 49 to 52 for envelope 1.
    const int first = envelope == 0 ? ENVA : ENV2A;
    envelopeRates[static_cast<size_t> (envelope)].set (params.values[first], params.values[first + 1],
                                                       params.values[first + 2], params.values[first + 3],
                                                       oversampledRate);
}

void VeskEngine::setAge (float age) noexcept
{
    variations = buildVoiceVariations (age);
}

//==============================================================================
void VeskEngine::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    float* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = numChannels == 2 ? buffer.getWritePointer (1) : nullptr;

    auto event = midi.cbegin();
    const auto end = midi.cend();
    int pos = 0;
    int remaining = numSamples;

    // Each pass handles the events due at pos, then renders up to the next one. With 64 samples
    // and events at 0 and 20, the runs are 20 and 44 samples long. Events at or before pos are
    // used up first, so n is at least 1 and the loop always moves on.
    while (remaining > 0)
    {
        for (; event != end && (*event).samplePosition <= pos; ++event)
        {
            const auto meta = *event;
            // System messages (SysEx among them) carry no channel data for the engine.
            if (meta.numBytes <= 0 || meta.data[0] >= statusSystem)
                continue;
            // Short messages are padded with zeros rather than read past their end.
            const uint8_t status = meta.data[0];
            const uint8_t data1 = meta.numBytes > 1 ? meta.data[1] : 0;
            const uint8_t data2 = meta.numBytes > 2 ? meta.data[2] : 0;
            handleMidiMessage (status, data1, data2, true);
        }

        int n = remaining;
        if (event != end)
            n = std::min (remaining, (*event).samplePosition - pos);

        for (int i = 0; i < n; ++i)
        {
            // Samples left in the fifo were rendered before the current event, so the event is
            // heard from the next sub-block on. The index also survives between calls, which lets
            // host buffers have any length.
            if (fifoReadIndex >= subBlockSize)
            {
                renderSubBlock (fifo);
                fifoReadIndex = 0;
            }
            const float sample = fifo[fifoReadIndex++];
            if (left != nullptr)
                left[pos + i] = sample;
            if (right != nullptr)
                right[pos + i] = sample;
        }

        pos += n;
        remaining -= n;
    }
}

void VeskEngine::renderSubBlock (float* destination) noexcept
{
    arpeggiator.clock();

    Arpeggiator::Message message;
    // The arpeggiator's own messages are marked as not from the host; otherwise they would be
    // offered to the arpeggiator again instead of reaching the voices.
    while (arpeggiator.popMessage (message))
        handleMidiMessage (message.status, message.data1, message.data2, false);

    // Without oversampling the voices write straight into the destination and the downsampler is
    // bypassed.
    if (oversamplingFactor == 1)
    {
        renderVoices (destination);
        return;
    }

    bool silent = true;
    // The render call stands to the left of the && on purpose: with the operands swapped, one
    // block that is not silent would skip the rendering of those after it.
    for (int k = 0; k < oversamplingFactor; ++k)
        silent = renderVoices (oversampledScratch + k * subBlockSize) && silent;
    // Silent input alone is not enough to skip the filter, since it may still hold the tail of
    // earlier sound; it runs on until it has settled.
    if (silent && downsampler.isSettled())
        std::fill (destination, destination + subBlockSize, 0.0f);
    else
        downsampler.process (oversampledScratch, destination);
}

bool VeskEngine::renderVoices (float* destination) noexcept
{
    using namespace EngineRow;
    std::fill (destination, destination + subBlockSize, 0.0f);

    // Glide moves once per oversampled block, before the voices render, and goes on even when none
    // sounds.
    glidePosition = glideTowards (glidePosition, glideTarget, params.values[GLIDERATE], oversampledRate);

    // Once a block finds no active voice the scan is skipped until MIDI, a parameter change,
    // prepare or allNotesOff clears the flag. Code that starts a voice by another path must clear
    // it too.
    const bool anyVoice = ! voicesAtRest && mixActiveVoices (destination);
    voicesAtRest = ! anyVoice;

    // With no voice and the filter states at rest every sample below is exactly 0:
    // only the volume ramp and the LFO move on.
    const bool silentAtRest = ! anyVoice && highPass.isSettled() && previousHighPassed == 0.0f;
    if (! silentAtRest)
        highPass.process (destination, params.values[HPF]);
    // Called even at rest, because the volume ramp has to keep moving while nothing sounds.
    applyOutputStage (destination, silentAtRest);
    // The phase advances after the mix, so the voices of one block all read the same LFO phase.
    lfo.advance (params.bytes[LFOSYNC] == 1, subBlockSize);
    return silentAtRest;
}

bool VeskEngine::mixActiveVoices (float* destination) noexcept
{
    VoiceBlockContext context;
    context.lfo = &lfo;
    context.envelope1Rates = &envelopeRates[0];
    context.envelope2Rates = &envelopeRates[1];
    context.modWheel = modWheel;
    context.pitchBend = pitchBend;
    context.pulseWidthMin = pulseWidthMin;
    context.pulseWidthMax = pulseWidthMax;
    context.dcoLfoDepthScale = dcoLfoDepthScale;
    context.velocityToFilterEnvelope = velocityToFilterEnvelope;

    // Active voices render in groups (their filters share SIMD lanes), each added to
    // the mix in voice order.
    VeskVoice* group[VeskVoice::maxGroup] {};
    float* blocks[VeskVoice::maxGroup] {};
    for (int k = 0; k < VeskVoice::maxGroup; ++k)
        blocks[k] = voiceBuffers[k];
    int grouped = 0;
    bool renderedGroups = false;
    // Renders the voices collected so far, adds them to the mix and empties the group for the next
    // ones. It also serves a last group that is not full.
    auto renderGrouped = [&] {
        renderedGroups = true;
        VeskVoice::renderGroup (group, blocks, grouped, context);
        // Four samples at a time, still one voice after the other into each sample.
        for (int i = 0; i < subBlockSize; i += 4)
        {
            // The loads are unaligned, so the destination needs no special alignment, but
            // subBlockSize must be a multiple of 4 or the last step would run past the block.
            __m128 sum = _mm_loadu_ps (destination + i);
            for (int k = 0; k < grouped; ++k)
                sum = _mm_add_ps (sum, _mm_loadu_ps (blocks[k] + i));
            _mm_storeu_ps (destination + i, sum);
        }
        grouped = 0;
    };
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        if (voice.isActive() == 0)
            continue;
        group[grouped++] = &voice;
        if (grouped == VeskVoice::maxGroup)
            renderGrouped();
    }
    // The group count alone is not enough: after exactly maxGroup active voices it is back at 0,
    // and only renderedGroups tells that something sounded.
    const bool anyVoice = grouped > 0 || renderedGroups;
    if (grouped > 0)
        renderGrouped();
    return anyVoice;

}

void VeskEngine::applyOutputStage (float* block, bool silentAtRest) noexcept
{
    constexpr float volumeTargetScale = 0.02f;
    const float volume = params.values[EngineRow::VOLUME];
    const float target = volume * volume * volumeTargetScale;
    const float g = outputGain;
    // The step is a share of the distance still to go, recomputed per block, so the gain nears its
    // target ever more slowly instead of in a straight line.
    const float increment = (target - g) * volumeRampRate;

    // Stored before the early return so the ramp advances in silence. It equals the gain of the
    // block's last sample, where n + 1 is subBlockSize, so the next block continues without a
    // jump.
    outputGain = g + static_cast<float> (subBlockSize) * increment;
    if (silentAtRest)
        return; // the block stays 0 and so does the previous input

    // Each output is the scaled input minus the input before it, a simple treble emphasis. The
    // last input is carried over to the next block to avoid a step at the border.
    float previous = previousHighPassed;
    for (int n = 0; n < subBlockSize; ++n)
    {
        const float x = block[n];
        block[n] = (emphasisCurrent * x - previous) * (g + static_cast<float> (n + 1) * increment);
        previous = x;
    }
    previousHighPassed = previous;
}

//==============================================================================
void VeskEngine::handleMidiMessage (uint8_t status, uint8_t data1, uint8_t data2, bool fromHost) noexcept
{
    voicesAtRest = false;
    // Data bytes index 128-entry tables below; a stray high bit must not reach them.
    data1 &= dataMask;
    data2 &= dataMask;

    // When the arpeggiator takes a host message, it goes no further here.
    if (fromHost && arpeggiator.handleMidi (status, data1, data2))
        return;

    // The channel bits are dropped, so 0x93 is handled as 0x90 and all channels play the same
    // voices.
    const uint8_t kind = status & 0xF0;

    // A note-on with velocity 0 fails this test and ends up as a note-off at the bottom, as MIDI
    // defines it.
    if (kind == statusNoteOn && data2 > 0)
    {
        noteOn (data1, data2);
        return;
    }

    if (kind == statusController)
    {
        switch (data1)
        {
            case controllerModWheel:
                modWheel = static_cast<float> (data2) * modWheelScale;
                break;
            case controllerSustain:
                // Any value other than 0 counts as pedal down.
                setSustain (data2 != 0);
                break;
            case controllerAllSoundOff:
                allNotesOff (true);
                modWheel = 0.0f;
                pitchBend = 0.0f;
                setSustain (false);
                break;
            case controllerResetAll:
                modWheel = 0.0f;
                pitchBend = 0.0f;
                setSustain (false);
                break;
            case controllerAllNotesOff:
                // The soft form: voices go into release, or stay sounding while the pedal is down.
                allNotesOff (false);
                break;
            default:
                break;
        }
        return;
    }

    if (kind == statusPitchBend)
    {
        // Joins the two 7-bit halves, low one first, into -1 to just under 1. Bytes 0 and 64 give
        // 8192 and so 0; bytes 0 and 0 give -1; 127 and 127 give 8191 / 8192.
        pitchBend = (static_cast<float> (data1) + 128.0f * static_cast<float> (data2) - pitchBendCentre) / pitchBendCentre;
        return;
    }

    if (kind == statusNoteOff || kind == statusNoteOn)
        noteOff (data1, data2);
}

//==============================================================================
float VeskEngine::unisonOffset (int index, int unison) const noexcept
{
    // A single voice sits in the centre, and this return also avoids dividing by 0. With unison 3
    // the four voices get -1, -0.33, 0.33 and 1.
    if (unison == 0)
        return 0.0f;
    return -1.0f + static_cast<float> (index) * 2.0f / static_cast<float> (unison);
}

void VeskEngine::moveGlide (int note) noexcept
{
    // Legato glide: only connected notes glide; a fresh phrase starts on its note.
    if (params.bytes[EngineRow::GLIDEMODE] == 1 && heldNotes.isEmpty() && sustainedCount == 0)
        glidePosition = static_cast<float> (note);
    // Only the target is set here; renderVoices moves the position towards it block by block.
    glideTarget = static_cast<float> (note);
}

void VeskEngine::noteOn (int note, int velocity) noexcept
{
    using namespace EngineRow;
    note &= dataMask;

    // This and the LFO check below ask whether a key was already held, so both must run before the
    // new note is pushed.
    moveGlide (note);

    if (heldNotes.isEmpty() && params.values[LFODELAY] > 0.0f && params.bytes[LFOMODE] == 1)
        lfo.trigger (true);

    heldNotes.push (note);

    const int unison = params.bytes[UNISON];
    const int groupSize = unison + 1;

    if (params.bytes[MODE] == 0)
    {
        // Marks the voices already given to this note, so that a unison stack spreads over
        // different voices instead of stealing from itself.
        uint32_t taken = 0;
        for (int i = 0; i <= unison; ++i)
        {
            const int k = findVoice (note, taken);
            auto& voice = voices[static_cast<size_t> (k)];
            const float offset = unisonOffset (i, unison);

            // A sounding voice is taken over with its present variation; a silent one starts
            // afresh and gets the next variation in rotation.
            if (voice.isActive() != 0)
            {
                voice.reuse (note, velocity, glidePosition, offset);
            }
            else
            {
                voice.startNoteFull (note, velocity, glidePosition, offset);
                variationCounter = variationCounter + 1 < numVoiceVariations ? variationCounter + 1 : 0;
                voice.setVariation (variations[static_cast<size_t> (variationCounter)]);
            }
            taken |= bitOf (k);
        }
        return;
    }

    // Monophonic: the group is voices 0..unison.
    auto& lead = voices[0];
    // The lead already holds this very note, so a repeated note-on leaves the group alone.
    if (lead.isActive() >= activeHeld && lead.note == note)
        return;

    // Envelopes restart when TRIGOFF is not 0 or when the group's last voice is idle or releasing.
    // Otherwise the new note is played legato.
    const bool retrigger = params.bytes[TRIGOFF] != 0
                           || voices[static_cast<size_t> (unison)].envelope1.stage <= VoiceEnvelope::release;

    // A changed group size needs a full start too, since added voices may be silent and every
    // offset in the stack changes.
    if (lead.isActive() == 0 || groupSize != unisonVoicesInUse)
    {
        unisonVoicesInUse = groupSize;
        for (int i = 0; i <= unison; ++i)
        {
            auto& voice = voices[static_cast<size_t> (i)];
            voice.startNoteFull (note, velocity, glidePosition, unisonOffset (i, unison));
            voice.setVariation (variations[static_cast<size_t> (i % numVoiceVariations)]);
        }
    }
    else
    {
        for (int i = 0; i <= unison; ++i)
        {
            auto& voice = voices[static_cast<size_t> (i)];
            voice.glidePitch = glidePosition;
            voice.startNote (note, velocity, retrigger);
        }
    }

    // Silences voices above the group, such as those left from polyphonic play or a larger unison.
    chokeFrom (groupSize);
}

void VeskEngine::noteOff (int note, int releaseVelocity) noexcept
{
    using namespace EngineRow;
    note &= dataMask;

    heldNotes.remove (note);
    const int top = heldNotes.top();

    if (params.bytes[MODE] == 0)
    {
        // The whole range is searched rather than stopping at the first match, because unison puts
        // several voices on one note.
        for (int v = 0; v < voiceCount; ++v)
        {
            auto& voice = voices[static_cast<size_t> (v)];
            if (voice.note == note)
                releaseOrSustain (voice);
        }
        return;
    }

    // A negative top means no key is held any more, so the whole group is let go.
    if (top < 0)
    {
        for (int v = 0; v < voiceCount; ++v)
        {
            auto& voice = voices[static_cast<size_t> (v)];
            if (voice.isActive() != 0)
                releaseOrSustain (voice);
        }
        return;
    }

    // A key is still held: the group returns to it, or simply keeps sounding it.
    // Either way the engine's glide follows that key, not the one let go: aimed at
    // the released key, the next legato note would start from its pitch and jump.
    const int unison = params.bytes[UNISON];
    const int groupSize = unison + 1;
    glideTarget = static_cast<float> (top);
    const int previousGroupSize = unisonVoicesInUse;
    unisonVoicesInUse = groupSize;

    // The key let go was not the one sounding. The lead plays on, and only active voices on some
    // other note are released.
    if (voices[0].note == top)
    {
        for (int v = 0; v < voiceCount; ++v)
        {
            auto& voice = voices[static_cast<size_t> (v)];
            if (voice.isActive() != 0 && voice.note != top)
                voice.release();
        }
        return;
    }

    const bool retrigger = params.bytes[TRIGOFF] != 0 || voices[0].envelope1.stage <= VoiceEnvelope::release;

    for (int i = 0; i <= unison; ++i)
    {
        auto& voice = voices[static_cast<size_t> (i)];
        const float offset = unisonOffset (i, unison);
        if (voice.isActive() == 0 || groupSize != previousGroupSize)
        {
            voice.startNoteFull (top, releaseVelocity, glidePosition, offset);
            voice.setVariation (variations[static_cast<size_t> (i % numVoiceVariations)]);
        }
        else
        {
            // Velocity 0: the returning note keeps the velocity it had.
            voice.startNote (top, 0, retrigger);
            // Unlike startNoteFull, startNote is not given the offset, so it is set by hand.
            voice.unisonOffset = offset;
        }
    }

    chokeFrom (groupSize);
}

int VeskEngine::findVoice (int note, uint32_t takenMask) noexcept
{
    // A voice already sounding this note is preferred, so repeated keys do not pile up copies.
    // Voices in the mask or flagged as restarted are passed over.
    for (int i = 0; i < voiceCount; ++i)
    {
        auto& voice = voices[static_cast<size_t> (i)];
        if ((takenMask & bitOf (i)) == 0 && ! voice.restarted && voice.isActive() != 0 && voice.note == note)
            return i;
    }

    // A start left beyond a since-lowered voice count would hand out a voice that
    // is never rendered; the rotation restarts at 0 instead.
    const int start = roundRobinStart < voiceCount ? roundRobinStart : 0;
    // The next search starts one voice further on, which spreads new notes over the voices; with
    // six voices, 5 is followed by 0.
    roundRobinStart = start + 1 < voiceCount ? start + 1 : 0;

    constexpr float noSteal = 1024.0f;
    // The start voice is also the answer when every voice is in the mask or no key lies below the
    // limit, so the result is a valid index in any case.
    int best = start;
    float bestKey = noSteal;

    int index = start;
    // The first free silent voice wins at once. If there is none, the lowest steal key does, and
    // on a tie the one met first, since the comparison is strict.
    for (int scanned = 0; scanned < voiceCount; ++scanned)
    {
        if ((takenMask & bitOf (index)) == 0)
        {
            auto& voice = voices[static_cast<size_t> (index)];
            if (voice.isActive() == 0)
                return index;
            const float key = voice.stealKey();
            if (key < bestKey)
            {
                bestKey = key;
                best = index;
            }
        }
        if (++index >= voiceCount)
            index = 0;
    }
    return best;
}

void VeskEngine::releaseOrSustain (VeskVoice& voice) noexcept
{
    if (! sustain)
    {
        voice.release();
        return;
    }
    // Idle voices are not marked. The count matters to moveGlide, which treats notes kept by the
    // pedal as part of the running phrase.
    if (voice.envelope1.stage != VoiceEnvelope::idle)
    {
        voice.sustained = true;
        ++sustainedCount;
    }
}

void VeskEngine::chokeFrom (int firstVoice) noexcept
{
    for (int v = firstVoice; v < voiceCount; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        if (voice.isActive() != 0)
            voice.choke();
    }
}

void VeskEngine::setSustain (bool down) noexcept
{
    // Repeated pedal messages in the same state do nothing, so the release below runs only on the
    // change from down to up.
    if (down == sustain)
        return;
    sustain = down;
    if (down)
        return;

    sustainedCount = 0;
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        // Voices whose keys are still down carry no sustained mark and keep sounding.
        if (voice.isActive() != 0 && voice.sustained)
            voice.release();
    }
}

void VeskEngine::allNotesOff (bool hard) noexcept
{
    voicesAtRest = false;
    heldNotes.clear();

    if (hard)
    {
        sustainedCount = 0;
        // Goes through the whole array, not just the first voiceCount voices. The pedal state
        // itself is left as it is.
        for (auto& voice : voices)
            stopVoice (voice);
        return;
    }

    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        if (! sustain)
        {
            voice.release();
        }
        else if (voice.envelope1.stage != VoiceEnvelope::idle)
        {
            voice.sustained = true;
            ++sustainedCount;
        }
    }
}

void VeskEngine::setVoiceCount (int count) noexcept
{
    count = std::clamp (count, minVoices, maxVoices);
    if (count == voiceCount)
        return;

    // From 8 to 4 voices this stops voice 4 and up. From 4 to 8 it is 4 again, so the voices that
    // come into use start out silent.
    const int firstStopped = std::min (count, voiceCount);
    voiceCount = count;
    for (int v = firstStopped; v < maxVoices; ++v)
        stopVoice (voices[static_cast<size_t> (v)]);
}

void VeskEngine::stopVoice (VeskVoice& voice) noexcept
{
    voice.hardStop();
    // In gate mode an open gate keeps a voice sounding whatever its envelope does,
    // and a voice left with its amplitude up would sound again once the voice count
    // is raised: a stopped voice is closed and silent.
    voice.gate = 0.0f;
    voice.gateLevel = 0.0f;
}

void VeskEngine::setMonophonic (bool mono) noexcept
{
    // Going back to polyphonic needs no action, since sounding voices are released by their own
    // note-offs.
    if (! mono)
        return;

    // With no key held top is negative and matches no key number, so the active voices are
    // released.
    const int top = heldNotes.top();
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        if (voice.isActive() != 0 && voice.note != top)
            voice.release();
    }
}

void VeskEngine::setArpeggiatorOn (bool on) noexcept
{
    // The voices are stopped before the switch because note-offs for keys pressed earlier may take
    // another path afterwards.
    allNotesOff (true);
    arpeggiator.setEnabled (on);

    if (on)
    {
        sustain = false;
        return;
    }

    // The pedal state the arpeggiator saw carries over, and its keys play on.
    sustain = arpeggiator.isHoldDown();
    retriggerHeldNotes();
}

// Runs right after a hard allNotesOff, so no key of the host is held: every voice
// that sounds now plays a key of the arpeggiator and is kept as if by the pedal.
void VeskEngine::retriggerHeldNotes() noexcept
{
    const int numArpNotes = arpeggiator.getNumHeldNotes();
    for (int i = 0; i < numArpNotes; ++i)
    {
        const int key = arpeggiator.getHeldNote (i);
        if (key >= 0)
            noteOn (key, arpeggiator.getNoteVelocity (key));
    }

    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[static_cast<size_t> (v)];
        if (voice.isActive() == 0)
            continue;

        // The keys are already down, so the notes resume at their sustain level instead of
        // replaying the attack.
        voice.jumpToSustain();
        // noteOn pushed the key as if the host held it; it is taken out again and the voice is
        // kept by the sustained mark instead.
        heldNotes.remove (voice.note);
        if (voice.envelope1.stage != VoiceEnvelope::idle)
        {
            voice.sustained = true;
            ++sustainedCount;
        }
    }
}
