#pragma once

// VeskEngine: the synthesizer core. 32 voices, the held-note logic, an arpeggiator
// and one LFO, rendered at an oversampled rate in blocks of 16 samples and
// decimated to the host rate; one mono output.
//
// Driven by engine index (0..65) in the units of engineParameterDefs, by MIDI, and
// by a few plain fields that the processor and the editor write directly. No base
// class, no heap memory, no lock. Calls come from one thread at a time: rows whose
// setting acts on voices, held notes, the arpeggiator or the LFO (1, 2, 7, 8, 40,
// 42, 48, 62 and the arpeggiator rows) must be set where no render runs.

#include "engine/HeldNoteStack.h"
#include "engine/arp.h"
#include "engine/blocksize.h"
#include "engine/down.h"
#include "engine/par-def.h"
#include "engine/synclfo.h"
#include "engine/venv.h"
#include "engine/veskvoice.h"
#include "engine/vhp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

class VeskEngine
{
public:
    static constexpr int maxVoices = 32;
    static constexpr int minVoices = 6;
    static constexpr int maxOversampling = 8;

    // Usable at 44100 Hz straight away; the host's prepare sets the real rate.
    VeskEngine();

    // Host rate: chooses the oversampling, recomputes every rate-dependent value and
    // silences every voice.
    void prepare (float hostSampleRate);

    // Clamps to the row's range (not a number gives the minimum), stores the value and
    // its whole part, then applies the row's immediate effect. Other indices are ignored.
    void setParameter (int index, float value) noexcept;

    // Empties the held notes; hard silences all voices at once, soft releases them
    // (honouring the sustain pedal).
    void allNotesOff (bool hard) noexcept;

    // Channel 0 (and channel 1 of a two-channel buffer) gets the output; each event
    // is applied at its sample position.
    void render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;

    // One channel message; the channel nibble is ignored. fromHost routes it through
    // the arpeggiator's intake first.
    void handleMidiMessage (uint8_t status, uint8_t data1, uint8_t data2, bool fromHost) noexcept;

    //==========================================================================
    // Written directly by the processor and the editor; read at the next sub-block.
    float modWheel = 0.0f;              // 0..1
    float pitchBend = 0.0f;             // -1..+1
    float pulseWidthMax = 0.5f;         // pulse width with no modulation
    float pulseWidthMin = 0.04f;        // pulse width at full modulation
    float dcoLfoDepthScale = 0.2f;      // LFO pitch depth multiplier
    bool velocityToFilterEnvelope = false;

    SyncLfo lfo;
    Arpeggiator arpeggiator;

    //==========================================================================
    // Read-outs.
    float getParameter (int index) const noexcept { return params.values[index]; }
    uint8_t getParameterByte (int index) const noexcept { return params.bytes[index]; }
    const EngineParameterStore& getParameters() const noexcept { return params; }

    int getVoiceCount() const noexcept { return voiceCount; }
    const VeskVoice& getVoice (int index) const noexcept { return voices[static_cast<size_t> (index)]; }
    const HeldNoteStack& getHeldNotes() const noexcept { return heldNotes; }
    bool isSustainDown() const noexcept { return sustain; }
    int getSustainedCount() const noexcept { return sustainedCount; }
    const EnvelopeRates& getEnvelopeRates (int envelope) const noexcept { return envelopeRates[static_cast<size_t> (envelope & 1)]; }
    const VoiceVariation& getVoiceVariation (int set) const noexcept { return variations[static_cast<size_t> (set)]; }

    float getHostSampleRate() const noexcept { return hostRate; }
    int getOversamplingFactor() const noexcept { return oversamplingFactor; }
    float getOversampledRate() const noexcept { return oversampledRate; }
    uint32_t getFifoReadIndex() const noexcept { return fifoReadIndex; }
    float getOutputGain() const noexcept { return outputGain; }

private:
    // Output stage: a fixed first-order emphasis (gain 0.58 at DC, 2.58 at Nyquist).
    static constexpr float emphasisCurrent = 1.58f;
    // The volume closes 64 / R of its distance per oversampled sample: a 1/64 s
    // time constant at any rate.
    static constexpr float volumeRampPerSecond = 64.0f;

    void renderSubBlock (float* destination) noexcept;
    // Returns true when the block is silence that left the high-pass and the output
    // stage at rest (no voice sounded): the decimator may then skip it.
    bool renderVoices (float* destination) noexcept;
    // Adds every active voice to the block; false when none was active.
    bool mixActiveVoices (float* destination) noexcept;
    void applyOutputStage (float* block, bool silentAtRest) noexcept;

    void noteOn (int note, int velocity) noexcept;
    void noteOff (int note, int releaseVelocity) noexcept;
    int findVoice (int note, uint32_t takenMask) noexcept;
    void setSustain (bool down) noexcept;
    void setVoiceCount (int count) noexcept;
    void setMonophonic (bool mono) noexcept;
    void setArpeggiatorOn (bool on) noexcept;
    void retriggerHeldNotes() noexcept;
    void setAge (float age) noexcept;

    void moveGlide (int note) noexcept;
    void releaseOrSustain (VeskVoice& voice) noexcept;
    void stopVoice (VeskVoice& voice) noexcept;
    void chokeFrom (int firstVoice) noexcept;
    void updateEnvelopeRates (int envelope) noexcept;
    float unisonOffset (int index, int unison) const noexcept;

    EngineParameterStore params;
    std::array<VeskVoice, maxVoices> voices;
    std::array<VoiceVariation, numVoiceVariations> variations {};
    std::array<EnvelopeRates, 2> envelopeRates {};
    HeldNoteStack heldNotes;
    Downsampler downsampler;
    VeskHighPass highPass;

    // Rates
    float hostRate = 44100.0f;
    int oversamplingFactor = 4;
    float oversampledRate = 176400.0f;

    // Note handling
    // Every voice was silent at the last sub-block, and no event, parameter or
    // prepare came since: a silent voice stays silent until one does.
    bool voicesAtRest = false;
    int voiceCount = maxVoices;
    int roundRobinStart = 0;
    int unisonVoicesInUse = 0;      // size of the last monophonic group
    int variationCounter = 0;       // the last variation set handed to a new voice
    bool sustain = false;
    int sustainedCount = 0;         // voices flagged sustained since the pedal went down
    float glidePosition = 60.0f;    // note number, engine-wide glide source
    float glideTarget = 60.0f;      // the last note played

    // Output stage
    float outputGain = 0.0f;
    float volumeRampRate = volumeRampPerSecond / 176400.0f;
    float previousHighPassed = 0.0f;

    // Buffers
    uint32_t fifoReadIndex = subBlockSize;   // subBlockSize means empty
    float fifo[subBlockSize] {};
    float voiceBuffers[VeskVoice::maxGroup][subBlockSize] {};
    float oversampledScratch[maxOversampling * subBlockSize] {};
};
