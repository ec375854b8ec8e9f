/*
 * Runs a single voice through a small rig that stands in for the engine and checks pitch, glide,
 * pulse width, cutoff, velocity, voice spread and the end of a note. A test sets parameter rows,
 * refreshes the envelope rates if it changed envelope rows, starts a note and renders blocks. It
 * then reads the oscillator, filter or envelope state, or counts cycles in the audio. Rows go in
 * before the note starts, and state is read after the blocks that should have moved it.
 */
#include "engine/veskvoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float rate = 176400.0f;

// A voice driven the way the engine drives it: rows at their defaults except the
// three bipolar rows, which sit at their centre as the processor feeds them.
struct VoiceRig
{
    EngineParameterStore params;
    EnvelopeRates rates[2];
    SyncLfo lfo;
    VoiceBlockContext context;
    VeskVoice voice;

    VoiceRig()
    {
        // Defaults go in first; the bipolar rows set below would otherwise be overwritten.
        for (int i = 0; i < numEngineParameters; ++i)
            set (i, engineParameterDefs[i].defaultValue);
        set (EngineRow::MODDCO, 5.0f);
        set (EngineRow::MODVCF, 5.0f);
        set (EngineRow::TUNE, 5.0f);
        lfo.prepare (rate);
        // The context points at members of this same rig. A copied rig would still point into the
        // one it came from, so build each rig in place.
        context.lfo = &lfo;
        context.envelope1Rates = &rates[0];
        context.envelope2Rates = &rates[1];
        voice.prepare (rate, &params);
        updateRates();
    }

    void set (int row, float value)
    {
        params.values[row] = value;
        // The byte copy drops the fraction: 5.5 is stored as 5. The whole part must fit 0..255,
        // because converting a float outside that range is undefined.
        params.bytes[row] = static_cast<uint8_t> (value);
    }

    void updateRates()
    {
        using namespace EngineRow;
        // The context hands the voice these precomputed rates, not the envelope rows. After set()
        // on an envelope row, call updateRates() or the envelopes keep their old times.
        rates[0].set (params.get (ENVA), params.get (ENVD), params.get (ENVS), params.get (ENVR), rate);
        rates[1].set (params.get (ENV2A), params.get (ENV2D), params.get (ENV2S), params.get (ENV2R), rate);
    }

    std::vector<float> render (int blocks)
    {
        std::vector<float> out (static_cast<size_t> (blocks * subBlockSize));
        // The voice carries its state on from block to block, so a second render continues the
        // same note.
        for (int b = 0; b < blocks; ++b)
            voice.renderBlock (out.data() + b * subBlockSize, context);
        return out;
    }

    float pitchHz() const { return voice.getOscillator().getIncrement() * rate; }
};

float noteHz (float note)
{
    // Equal temperament around A440: note 81 is 12 semitones up and gives 880 Hz.
    return 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
}
} // namespace

TEST (VeskVoice, Note69SoundsA440)
{
    VoiceRig rig;
    rig.voice.startNoteFull (69, 127, 69.0f, 0.0f);
    const auto out = rig.render (static_cast<int> (rate) / subBlockSize); // one second

    // The signal must pass both -0.1 and +0.1 to count, so small wiggles around zero are ignored.
    int cycles = 0;
    bool low = false;
    for (float v : out)
    {
        if (v < -0.1f)
            low = true;
        else if (low && v > 0.1f)
        {
            low = false;
            ++cycles;
        }
    }
    EXPECT_NEAR (cycles, 440, 2);
}

TEST (VeskVoice, PitchFollowsOctaveTuneBendAndClamps)
{
    using namespace EngineRow;
    struct Case
    {
        const char* name;
        int note;
        // Tune spans 7 semitones either way from its centre at 5, so 10 turns note 69 into 76.
        // Full bend at depth 10 adds 12 semitones, and so does a full mod wheel with its row at
        // 10. The sum is held to notes 0..127: 127 + 12 + 7 + 12 still sounds as 127.
        float octave, tune, bendDepth, bend, modDepth, modWheel;
        float hz;
    };
    const Case cases[] = {
        { "centre", 69, 1, 5, 0, 0, 5, 0, 440.0f },
        { "octave down", 69, 0, 5, 0, 0, 5, 0, 220.0f },
        { "octave up", 69, 2, 5, 0, 0, 5, 0, 880.0f },
        { "tune up", 69, 1, 10, 0, 0, 5, 0, noteHz (76.0f) },
        { "tune down", 69, 1, 0, 0, 0, 5, 0, noteHz (62.0f) },
        { "full bend", 69, 1, 5, 10, 1, 5, 0, 880.0f },
        { "bend without depth", 69, 1, 5, 0, 1, 5, 0, 440.0f },
        { "mod wheel", 69, 1, 5, 0, 0, 10, 1, noteHz (81.0f) },
        { "mod wheel off centre but at rest", 69, 1, 5, 0, 0, 10, 0, 440.0f },
        { "clamped at the top", 127, 2, 10, 10, 1, 5, 0, noteHz (127.0f) },
        { "clamped at the bottom", 0, 0, 0, 10, -1, 5, 0, noteHz (0.0f) },
    };
    for (const auto& c : cases)
    {
        VoiceRig rig;
        rig.set (OCTAVE, c.octave);
        rig.set (TUNE, c.tune);
        rig.set (BENDDCO, c.bendDepth);
        rig.set (MODDCO, c.modDepth);
        rig.context.pitchBend = c.bend;
        rig.context.modWheel = c.modWheel;
        rig.voice.startNoteFull (c.note, 100, static_cast<float> (c.note), 0.0f);
        rig.render (1);
        // The tolerance scales with the pitch, so each case gets the same musical margin, about
        // 0.17 cents.
        EXPECT_NEAR (rig.pitchHz(), c.hz, c.hz * 1.0e-4f) << c.name;
    }
}

TEST (VeskVoice, UnisonSpreadsByFatness)
{
    VoiceRig rig;
    rig.set (EngineRow::FATNESS, 10.0f);
    // The last argument places the voice in the unison spread. At -1 with FATNESS 10 the pitch
    // drops half a semitone, from 69 to 68.5.
    rig.voice.startNoteFull (69, 100, 69.0f, -1.0f);
    rig.render (1);
    EXPECT_NEAR (rig.pitchHz(), noteHz (68.5f), 0.01f);
}

TEST (VeskVoice, GlideMovesThePitchTowardsTheNote)
{
    // A glide row of 0 jumps straight to the target.
    EXPECT_EQ (glideTowards (60.0f, 72.0f, 0.0f, rate), 72.0f);
    // One call moves a fixed distance in semitones: 2.25 / (3472.1 + 3) is about 0.00065. Ten
    // blocks therefore move the pitch from 60 to about 60.0065, which the rendered check below
    // expects.
    const float step = 2.25f / (0.019683f * rate + 3.0f);
    EXPECT_FLOAT_EQ (glideTowards (60.0f, 72.0f, 10.0f, rate), 60.0f + step);
    // Row 12 gives the same step as row 10, so the row is held at its top.
    EXPECT_FLOAT_EQ (glideTowards (72.0f, 60.0f, 12.0f, rate), 72.0f - step);
    EXPECT_EQ (glideTowards (71.9999f, 72.0f, 10.0f, rate), 72.0f); // snaps instead of passing
    // Times between two rows are interpolated linearly, so 4.5 is the mean of its neighbours.
    EXPECT_FLOAT_EQ (glideTimeSeconds (4.5f), 0.5f * (0.0005615f + 0.0015209f));

    VoiceRig rig;
    rig.set (EngineRow::GLIDERATE, 10.0f);
    // The third argument is the pitch the glide starts from, the first the note it heads for.
    rig.voice.startNoteFull (72, 100, 60.0f, 0.0f);
    rig.render (10);
    EXPECT_NEAR (rig.voice.glidePitch, 60.0f + 10.0f * step, 1.0e-4f);
}

TEST (VeskVoice, PulseWidthSpansTheEnginesBounds)
{
    using namespace EngineRow;
    // Modulation pulls the width down from the maximum towards the minimum: 0.5 - 0.5 * (0.5 -
    // 0.04) = 0.27 at half depth. Source 1 is the manual setting, 0 follows envelope 1 and 3
    // follows envelope 2. The oscillator holds the result at 0.01 or more, which the last case
    // reaches.
    struct Case { const char* name; float source; float depth; float minWidth; float maxWidth; float width; };
    const Case cases[] = {
        { "manual, no modulation", 1, 0, 0.04f, 0.5f, 0.5f },
        { "manual, full modulation", 1, 10, 0.04f, 0.5f, 0.04f },
        { "manual, half modulation", 1, 5, 0.04f, 0.5f, 0.27f },
        { "aged bounds", 1, 10, 0.03f, 0.48f, 0.03f },
        { "envelope 1 at full level", 0, 10, 0.04f, 0.5f, 0.04f },
        { "envelope 2 idle", 3, 10, 0.04f, 0.5f, 0.5f },
        { "bounds below the oscillator's", 1, 10, -0.5f, 0.5f, 0.01f },
    };
    for (const auto& c : cases)
    {
        VoiceRig rig;
        rig.set (DCOPULSE, 1.0f);
        rig.set (DCOMOD, c.source);
        rig.set (DCOPWM, c.depth);
        rig.set (ENVS, 10.0f);
        rig.set (ENV2A, 10.0f); // envelope 2 stays near 0
        rig.updateRates();
        rig.context.pulseWidthMin = c.minWidth;
        rig.context.pulseWidthMax = c.maxWidth;
        rig.voice.startNoteFull (40, 100, 40.0f, 0.0f);
        // This has to follow startNoteFull, which sets the envelope going. An idle envelope keeps
        // its level, so it stays near 0 while the blocks render.
        rig.voice.envelope2.stage = VoiceEnvelope::idle;
        rig.render (2);
        EXPECT_NEAR (rig.voice.getOscillator().getPulseWidth(), c.width, 1.0e-5f) << c.name;
    }
}

TEST (VeskVoice, CutoffFollowsPanelKeyboardAndResonance)
{
    using namespace EngineRow;
    // Tracking pivots on note 60. At keyboard 10 an octave up doubles 107 Hz to 214 Hz; at 5 it
    // takes two octaves, note 84, to do the same. Full resonance multiplies the cutoff by 1.9.
    struct Case { const char* name; float freq; float keyboard; int note; float resonance; float hz; };
    const Case cases[] = {
        { "panel", 3, 0, 60, 0, 107.0f },
        { "keyboard, octave up", 3, 10, 72, 0, 214.0f },
        { "keyboard, octave down", 3, 10, 48, 0, 53.5f },
        { "no tracking", 3, 0, 72, 0, 107.0f },
        { "half tracking", 3, 5, 84, 0, 214.0f },
        { "fully open", 10, 0, 60, 0, 38000.0f },
        { "resonance raises the cutoff", 5, 0, 60, 10, 574.0f * 1.9f },
    };
    for (const auto& c : cases)
    {
        VoiceRig rig;
        rig.set (VCFFREQ, c.freq);
        rig.set (VCFKYBD, c.keyboard);
        rig.set (VCFRES, c.resonance);
        rig.voice.startNoteFull (c.note, 100, static_cast<float> (c.note), 0.0f);
        rig.render (1);

        // A separate filter turns the expected frequency into targets, so this test checks the
        // voice's cutoff arithmetic without repeating the filter's own curve.
        VoiceFilter expected;
        expected.setSampleRate (rate);
        expected.setCutoff (c.hz, c.resonance * 0.1f);
        EXPECT_NEAR (rig.voice.getFilter().getCoefficientTarget(), expected.getCoefficientTarget(), 1.0e-5f) << c.name;
        // The feedback target depends on the cutoff as well as the resonance, so it also shifts if
        // the frequency is wrong.
        EXPECT_NEAR (rig.voice.getFilter().getFeedbackTarget(), expected.getFeedbackTarget(), 1.0e-4f) << c.name;
    }
}

TEST (VeskVoice, VelocityScalesLevelAndCutoff)
{
    using namespace EngineRow;
    // Velocity counts as (velocity + 1) / 128, so 127 is exactly 1 and 0 is still 1/128. The
    // volume depth acts squared: at row 5 it is 0.25, and velocity 63 gives 2^(8 * 0.25 * -0.5) =
    // 0.5. The cutoff amount is linear in both depth and velocity.
    struct Case { float toVolume; float toCutoff; int velocity; float level; float cutoff; };
    const Case cases[] = {
        { 0, 0, 127, 1.0f, 0.0f },
        { 5, 0, 127, 1.0f, 0.0f },
        { 10, 10, 127, 1.0f, 10.0f },
        { 0, 10, 0, 1.0f, 10.0f / 128.0f },
        { 10, 0, 0, std::exp2 (8.0f * (1.0f / 128.0f - 1.0f)), 0.0f },
        { 5, 0, 63, std::exp2 (8.0f * 0.25f * (64.0f / 128.0f - 1.0f)), 0.0f },
    };
    for (const auto& c : cases)
    {
        VoiceRig rig;
        rig.set (VEL2VOL, c.toVolume);
        rig.set (VEL2CUT, c.toCutoff);
        // The rows must be set before this call, since the expected results depend on them.
        rig.voice.setVelocity (c.velocity);
        EXPECT_NEAR (rig.voice.velocityLevel, c.level, 1.0e-6f) << "velocity " << c.velocity << " depth " << c.toVolume;
        EXPECT_NEAR (rig.voice.velocityCutoff, c.cutoff, 1.0e-6f) << "velocity " << c.velocity << " depth " << c.toCutoff;
    }
}

TEST (VeskVoice, AgeSpreadsTheVoiceVariations)
{
    // At age 0 the voices are identical: no cutoff offset and unit gain.
    for (const auto& v : buildVoiceVariations (0.0f))
    {
        EXPECT_EQ (v.cutoffOffset, 0.0f);
        EXPECT_EQ (v.amplitudeFactor, 1.0f);
    }

    const auto aged = buildVoiceVariations (10.0f);
    // Equality also shows that the table is repeatable: two builds for the same age agree exactly.
    EXPECT_EQ (buildVoiceVariations (25.0f)[3].cutoffOffset, aged[3].cutoffOffset); // Age is clamped first
    // Each extreme starts on the far side of the expected range, so the first voice replaces it.
    float lowCut = 1.0f, highCut = -1.0f, lowAmp = 2.0f, highAmp = 0.0f;
    for (const auto& v : aged)
    {
        lowCut = std::min (lowCut, v.cutoffOffset);
        highCut = std::max (highCut, v.cutoffOffset);
        lowAmp = std::min (lowAmp, v.amplitudeFactor);
        highAmp = std::max (highAmp, v.amplitudeFactor);
    }
    EXPECT_NEAR (lowCut, -0.19f, 0.02f);
    EXPECT_NEAR (highCut, 0.29f, 0.02f);
    EXPECT_NEAR (lowAmp, 0.92f, 0.01f);
    EXPECT_NEAR (highAmp, 1.07f, 0.01f);
}

TEST (VeskVoice, StaysAllocatedForItsTailAfterTheEnvelopeEnds)
{
    struct Case { const char* name; float vcaMode; };
    for (const auto c : { Case { "envelope", 1.0f }, Case { "gate", 0.0f } })
    {
        VoiceRig rig;
        rig.set (EngineRow::VCAMODE, c.vcaMode);
        rig.set (EngineRow::ENVS, 10.0f);
        rig.updateRates();
        rig.voice.startNoteFull (60, 127, 60.0f, 0.0f);
        rig.render (200);
        EXPECT_NE (rig.voice.isActive(), 0) << c.name;
        EXPECT_NEAR (rig.voice.amplitudeLevel, 1.5f, 0.01f) << c.name;

        rig.voice.release();
        int releaseBlocks = 0;
        const bool gateMode = c.vcaMode == 0.0f;
        // In gate mode the amplitude follows the gate level, which can outlast envelope 1, so the
        // release is over only when both have finished.
        while (rig.voice.envelope1.stage != VoiceEnvelope::idle || (gateMode && rig.voice.gateLevel > 1.0f / 2048.0f))
        {
            ASSERT_NE (rig.voice.isActive(), 0) << c.name;
            rig.render (1);
            // The cap turns a release that never ends into a failure instead of a hang.
            ASSERT_LT (++releaseBlocks, 10000) << c.name;
        }
        int tail = 0;
        while (rig.voice.isActive() != 0 && tail < 1000)
        {
            rig.render (1);
            ++tail;
        }
        // The count may start one block early or late against the voice's own, hence the margin of
        // 1.
        EXPECT_NEAR (tail, VeskVoice::tailBlocks, 1) << c.name;
        EXPECT_LT (rig.voice.amplitudeLevel, 0.001f) << c.name;
    }
}

TEST (VeskVoice, GateModeIgnoresEnvelopeOne)
{
    VoiceRig rig;
    rig.set (EngineRow::VCAMODE, 0.0f);
    rig.set (EngineRow::ENVS, 0.0f); // envelope 1 decays to nothing at once
    rig.updateRates();
    rig.voice.startNoteFull (60, 127, 60.0f, 0.0f);
    rig.render (500);
    // The two levels part here: envelope 1 has died away while the gate holds the amplitude at
    // full.
    EXPECT_LT (rig.voice.envelope1.level, 1.0e-3f);
    EXPECT_NEAR (rig.voice.gateLevel, 1.0f, 1.0e-3f);
    EXPECT_NEAR (rig.voice.amplitudeLevel, 1.5f, 0.01f);
}

TEST (VeskVoice, HardStopSilencesAtOnce)
{
    VoiceRig rig;
    rig.set (EngineRow::VCAMODE, 1.0f);
    rig.set (EngineRow::ENVS, 10.0f);
    rig.updateRates();
    rig.voice.startNoteFull (60, 127, 60.0f, 0.0f);
    rig.render (100);
    rig.voice.hardStop();
    // No block is rendered in between, so the voice must be free at once, without waiting for its
    // tail.
    EXPECT_EQ (rig.voice.isActive(), 0);
}
