#pragma once

// VeskVoice: one of the engine's 32 voices. Per oversampled block it steps its two
// envelopes, evaluates the shared LFO, sets pitch and pulse width, runs oscillator
// and noise, filters with a cutoff built from the panel and its modulation sources,
// and applies the amplifier (envelope or gate mode) with velocity and level.
// Engine rows are read from the engine's EngineParameterStore through a pointer;
// per-block engine values arrive in a VoiceBlockContext. Note handling writes the
// public note fields directly or through the small helpers below.

#include "engine/blocksize.h"
#include "engine/par-def.h"
#include "engine/synclfo.h"
#include "engine/venv.h"
#include "engine/veskosc.h"
#include "engine/vflt.h"
#include "engine/vnoise.h"

#include <array>
#include <cstdint>
#include <limits>

// Small per-voice spread of cutoff and level that grows with Age.
struct VoiceVariation
{
    float cutoffOffset = 0.0f;     // cutoff control units
    float amplitudeFactor = 1.0f;
};

constexpr int numVoiceVariations = 6;
std::array<VoiceVariation, numVoiceVariations> buildVoiceVariations (float age) noexcept;

// Cutoff in Hz by cutoff control x 10 (0..100), exponential between 11 anchors.
// Built once per process (by the first voice).
struct CutoffTable
{
    static constexpr int size = 101;
    static const std::array<float, size>& get();
    // index = cutoff control x 10; clamped to the table's ends.
    static float hzAt (float index) noexcept;
};

// Glide: the time for GLIDERATE 0..10, and one block's move of a pitch towards its
// target (it snaps when it would pass it, or at once when GLIDERATE is 0). The engine
// moves its glide position with the same step.
float glideTimeSeconds (float glideRateRow) noexcept;
float glideTowards (float current, float target, float glideRateRow, float oversampledRate) noexcept;

// Engine values a voice needs for one block, filled by the engine per sub-block.
struct VoiceBlockContext
{
    SyncLfo* lfo = nullptr;                       // shared; each voice steps its ramp
    const EnvelopeRates* envelope1Rates = nullptr;
    const EnvelopeRates* envelope2Rates = nullptr;
    float modWheel = 0.0f;                        // 0..1
    float pitchBend = 0.0f;                       // -1..+1
    float pulseWidthMin = 0.04f;
    float pulseWidthMax = 0.5f;
    float dcoLfoDepthScale = 0.2f;
    bool velocityToFilterEnvelope = false;
};

class VeskVoice
{
public:
    // A voice whose tail outlives its envelope stays allocated this many blocks.
    static constexpr int32_t tailBlocks = 100;

    VeskVoice();

    // Rate-dependent state of oscillator, noise, filter (which it also excites) and
    // amplifier; keeps the pointer to the engine's rows.
    void prepare (float oversampledRate, const EngineParameterStore* engineParameters) noexcept;

    // 0 when free; 3 or more in attack, decay or sustain. Refreshes the tail counter.
    int isActive() noexcept;

    // A voice taken for a new note: envelopes start their attack from where they are.
    void startNoteFull (int newNote, int newVelocity, float newGlidePitch, float newUnisonOffset) noexcept;
    // Legato or retriggered change of note in a sounding voice.
    void startNote (int newNote, int newVelocity, bool retrigger) noexcept;
    // A sounding voice re-used by a polyphonic note-on.
    void reuse (int newNote, int newVelocity, float newGlidePitch, float newUnisonOffset) noexcept;

    void setVelocity (int newVelocity) noexcept;
    void setVariation (const VoiceVariation& v) noexcept { variation = v; }

    void release() noexcept;        // gate 0; envelopes above release go to release
    void choke() noexcept;          // gate 0; envelope 1 to fast release, envelope 2 to release
    void hardStop() noexcept;       // silent at once: stages idle, amplitude 0, no tail
    void retrigger() noexcept;      // both envelopes attack again from their levels
    void jumpToSustain() noexcept;  // an attack or decay jumps to the sustain level

    // Voice stealing takes the smallest: envelope 1's stage + amplitude level.
    float stealKey() const noexcept { return static_cast<float> (envelope1.stage) + amplitudeLevel; }

    // Writes subBlockSize samples at the oversampled rate.
    void renderBlock (float* destination, const VoiceBlockContext& context) noexcept;
    // The same for up to maxGroup voices, their filters side by side in SIMD lanes;
    // each block gets exactly the samples renderBlock would give it. The voices'
    // shared state (the LFO's ramp) is stepped in the order given.
    static constexpr int maxGroup = maxFilterLanes;
    static void renderGroup (VeskVoice* const* voices, float* const* blocks, int count,
                             const VoiceBlockContext& context) noexcept;

    // Note state, written by the engine's note handling.
    int note = 60;
    float gate = 0.0f;               // 1 while the key is considered down
    VoiceEnvelope envelope1;         // drives the amplifier
    VoiceEnvelope envelope2;
    float velocity = 0.0f;           // 0..127
    float velocityLevel = 1.0f;      // amplifier factor
    float velocityCutoff = 0.0f;     // cutoff control offset
    float glidePitch = 60.0f;        // note number the voice sounds
    float unisonOffset = 0.0f;       // -1..+1 within its unison group
    VoiceVariation variation;
    float amplitudeLevel = 0.0f;     // smoothed amplifier gain
    float gateLevel = 0.0f;          // gate-mode amplifier envelope
    bool sustained = false;          // held only by the sustain pedal
    bool restarted = false;          // envelopes restarted since the last render
    int32_t tailCounter = 0;         // blocks left alive after the envelope ended

    const VeskOsc& getOscillator() const noexcept { return oscillator; }
    const VoiceFilter& getFilter() const noexcept { return filter; }

private:
    float computePitch (const EngineParameterStore& p, const VoiceBlockContext& c, float lfo) const noexcept;
    float computePulseWidth (const EngineParameterStore& p, const VoiceBlockContext& c,
                             float lfo, float lfoFade, float e1, float e2) const noexcept;
    float computeCutoffHz (const EngineParameterStore& p, const VoiceBlockContext& c,
                           float lfo, float lfoFade, float e1, float e2) noexcept;
    // One block in three steps: envelopes, oscillator, noise and the filter's
    // settings; the filter; then the gate level and the amplifier's target.
    void renderSource (float* destination, const VoiceBlockContext& context) noexcept;
    float amplifierTarget() noexcept;
    void applyAmplifier (float* block, float target) noexcept;
    static void applyAmplifierLanes (VeskVoice* const* voices, FilterLanes<maxFilterLanes>& lanes, int count) noexcept;

    VeskOsc oscillator;
    VoiceNoise noise;
    VoiceFilter filter;

    const EngineParameterStore* params = nullptr;
    float oversampledRate = 176400.0f;
    float smoothingCoefficient = 0.0f; // amplifier, per sample
    float gateAttack = 0.0f;           // per block
    float gateRelease = 0.0f;          // per block
    int32_t restartCountdown = -1;     // blocks until the filter's excitation; -1 none pending
    float envelope1Output = 0.0f;      // envelope 1's level of the block being rendered
    float keyboardFactor = 1.0f;       // cutoff factor of keyboard tracking, for:
    float keyboardPitch = std::numeric_limits<float>::quiet_NaN();    //   this glide pitch
    float keyboardTracking = std::numeric_limits<float>::quiet_NaN(); //   and this VCFKYBD row
};
