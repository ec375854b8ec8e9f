// The engine's control surface: the parameter table, the clamp, the direct fields
// and what setting each row with an immediate effect does.
#include "engine/vesk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace EngineRow;

namespace
{
// A separate copy of the table, in index order, so that a changed limit, default or position fails
// the test. A row missing at the end would leave a null name here, which the string comparison
// reports.
struct RowCase
{
    const char* longName;
    float min, max, defaultValue;
};

// Every row of the table: name, limits and default.
constexpr RowCase expectedRows[numEngineParameters] = {
    { "TRANSPOSE", 0, 1, 0 },   { "HOLD", 0, 1, 0 },       { "ARPON", 0, 1, 0 },       { "ARPMODE", 0, 3, 0 },
    { "ARPRANGE", 0, 3, 0 },    { "ARPRATE", 0, 10, 5 },   { "LFORATE", 0, 10, 5 },    { "LFODELAY", 0, 10, 0 },
    { "LFOMODE", 0, 2, 0 },     { "DCOLFO", 0, 10, 0 },    { "DCOPWM", 0, 10, 0 },     { "DCOMOD", 0, 3, 0 },
    { "DCOPULSE", 0, 1, 0 },    { "DCOSAW", 0, 1, 1 },     { "DCOSUB", 0, 1, 0 },      { "DCOSUBVOL", 0, 10, 0 },
    { "DCONOISE", 0, 10, 0 },   { "HPF", 0, 3, 0 },        { "VCFFREQ", 0, 10, 10 },   { "VCFRES", 0, 10, 0 },
    { "VCFMODE", 0, 1, 1 },     { "VCFENV", 0, 10, 0 },    { "VCFLFO", 0, 10, 0 },     { "VCFKYBD", 0, 10, 0 },
    { "VCAMODE", 0, 1, 0 },     { "VCALEVEL", 0, 10, 10 }, { "ENVA", 0, 10, 0 },       { "ENVD", 0, 10, 0 },
    { "ENVS", 0, 10, 0 },       { "ENVR", 0, 10, 0 },      { "CHOROFF", 0, 1, 0 },     { "CHOR1", 0, 1, 0 },
    { "CHOR2", 0, 1, 0 },       { "BENDDCO", 0, 10, 0 },   { "BENDVCF", 0, 10, 0 },    { "VOLUME", 0, 10, 5 },
    { "OCTAVE", 0, 2, 1 },      { "LFOSYNC", 0, 1, 0 },    { "LFOSTEP", 0, 23, 0 },    { "LFOSHAPE", 0, 5, 0 },
    { "LFOTRIG", 0, 1, 0 },     { "SUBDIV", 0, 2, 0 },     { "MODE", 0, 1, 0 },        { "UNISON", 0, 5, 0 },
    { "FATNESS", 0, 10, 0 },    { "VEL2VOL", 0, 10, 0 },   { "VEL2CUT", 0, 10, 0 },    { "VCFENVSEL", 0, 1, 1 },
    { "AGE", 0, 10, 0 },        { "ENV2A", 0, 10, 0 },     { "ENV2D", 0, 10, 0 },      { "ENV2S", 0, 10, 0 },
    { "ENV2R", 0, 10, 0 },      { "GLIDEMODE", 0, 1, 1 },  { "GLIDERATE", 0, 10, 0 },  { "ARPRESET", 0, 3, 0 },
    { "ARPVELMODE", 0, 1, 0 },  { "ARPORDER", 0, 2, 0 },   { "ARPSYNC", 0, 2, 0 },     { "ARPSTEP", 0, 23, 0 },
    { "ARPBPM", 30, 240, 120 }, { "TRIGOFF", 0, 1, 0 },    { "POLY", 6, 32, 32 },      { "MODDCO", 0, 10, 0 },
    { "MODVCF", 0, 10, 0 },     { "TUNE", 0, 10, 0 },
};

void noteOn (VeskEngine& e, int note, int velocity = 100) { e.handleMidiMessage (0x90, (uint8_t) note, (uint8_t) velocity, true); }
void noteOff (VeskEngine& e, int note) { e.handleMidiMessage (0x80, (uint8_t) note, 0, true); }

// Moves the engine's state on by this many samples without any MIDI events. The audio is
// discarded.
void renderSamples (VeskEngine& e, int numSamples)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    juce::MidiBuffer midi;
    e.render (buffer, midi);
}

// Relies on the order of the stage values: a voice that was released or stopped must compare below
// decaySustain, and a freshly started one at or above it, even before anything is rendered.
bool sounding (const VeskVoice& v) { return v.envelope1.stage >= VoiceEnvelope::decaySustain; }
} // namespace

TEST (VeskEngineParameters, TableRowsAndFreshEngineHoldTheirDefaults)
{
    VeskEngine engine;
    for (int i = 0; i < numEngineParameters; ++i)
    {
        const auto& row = engineParameterDefs[i];
        const auto& expected = expectedRows[i];
        SCOPED_TRACE (std::to_string (i) + " " + expected.longName);
        EXPECT_STREQ (row.longName, expected.longName);
        EXPECT_EQ (row.min, expected.min);
        EXPECT_EQ (row.max, expected.max);
        EXPECT_EQ (row.defaultValue, expected.defaultValue);
        // Read before any setParameter call, so this checks what construction alone puts in the
        // store.
        EXPECT_EQ (engine.getParameter (i), expected.defaultValue);
        EXPECT_EQ (engine.getParameterByte (i), static_cast<uint8_t> (expected.defaultValue));
    }
}

TEST (VeskEngineParameters, SetParameterClampsToTheRowAndKeepsTheWholePart)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The clamp comes before the truncation: 2.5 for POLY becomes 6 and then byte 6, never 2.
    // Not-a-number ends at the row's minimum, which is 30 for ARPBPM rather than 0. In range, the
    // float keeps its fraction and only the byte loses it, so 22.99 is stored with byte 22.
    struct Case
    {
        const char* name;
        int row;
        float value;
        float stored;
        uint8_t byte;
    } cases[] = {
        { "POLY above max", POLY, 40.0f, 32.0f, 32 },
        { "POLY below min", POLY, 2.5f, 6.0f, 6 },
        { "ARPBPM below its minimum of 30", ARPBPM, 10.0f, 30.0f, 30 },
        { "VCFFREQ not a number", VCFFREQ, nan, 0.0f, 0 },
        { "ARPBPM not a number", ARPBPM, nan, 30.0f, 30 },
        { "VCFFREQ above max", VCFFREQ, 11.0f, 10.0f, 10 },
        { "VCFFREQ infinite", VCFFREQ, inf, 10.0f, 10 },
        { "VCFFREQ minus infinity", VCFFREQ, -inf, 0.0f, 0 },
        { "VCFFREQ negative", VCFFREQ, -1.0f, 0.0f, 0 },
        { "VCFFREQ in range truncates its byte", VCFFREQ, 3.7f, 3.7f, 3 },
        { "LFOSTEP in range", LFOSTEP, 22.99f, 22.99f, 22 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskEngine engine;
        engine.setParameter (c.row, c.value);
        EXPECT_EQ (engine.getParameter (c.row), c.stored);
        EXPECT_EQ (engine.getParameterByte (c.row), c.byte);
    }
}

TEST (VeskEngineParameters, IndicesOutsideTheTableChangeNothing)
{
    // The table has 66 rows, so 66 is the first index past its end. The negative values check the
    // lower bound, including the most negative int.
    for (int index : { 70, 66, -1, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (index);
        VeskEngine engine;
        // This must be a copy. A reference, like the one taken after the call, would compare the
        // store with itself.
        const EngineParameterStore before = engine.getParameters();
        engine.setParameter (index, 1.0f);
        const EngineParameterStore& after = engine.getParameters();
        for (int i = 0; i < numEngineParameters; ++i)
        {
            EXPECT_EQ (after.values[i], before.values[i]) << "row " << i;
            EXPECT_EQ (after.bytes[i], before.bytes[i]) << "row " << i;
        }
    }
}

TEST (VeskEngineParameters, FreshEngineStartsWithItsDirectFieldsAndFullVoiceCount)
{
    VeskEngine engine;
    EXPECT_EQ (engine.modWheel, 0.0f);
    EXPECT_EQ (engine.pitchBend, 0.0f);
    EXPECT_EQ (engine.pulseWidthMax, 0.5f);
    EXPECT_EQ (engine.pulseWidthMin, 0.04f);
    EXPECT_EQ (engine.dcoLfoDepthScale, 0.2f);
    EXPECT_FALSE (engine.velocityToFilterEnvelope);
    EXPECT_EQ (engine.getVoiceCount(), 32);
    EXPECT_FLOAT_EQ (engine.getOutputGain(), 0.25f); // half of the volume's target, ramping up
    EXPECT_FALSE (engine.lfo.isRunning());
    EXPECT_EQ (engine.lfo.getRamp(), 0.0f);
    // These hold before prepare() is called. Tests that skip it therefore run at 44100 Hz with
    // fourfold oversampling, or 176400 samples per second.
    EXPECT_EQ (engine.getHostSampleRate(), 44100.0f);
    EXPECT_EQ (engine.getOversamplingFactor(), 4);
}

//==============================================================================
TEST (VeskEngineImmediateEffects, HoldActsExactlyLikeTheSustainPedal)
{
    // Two engines get the same keys, one held through the row and the other through controller 64,
    // and must then show the same state.
    VeskEngine byRow, byPedal;
    byRow.setParameter (HOLD, 1.0f);
    byPedal.handleMidiMessage (0xB0, 64, 127, true);

    for (auto* e : { &byRow, &byPedal })
    {
        noteOn (*e, 60);
        noteOff (*e, 60);
    }
    for (auto* e : { &byRow, &byPedal })
    {
        EXPECT_TRUE (e->isSustainDown());
        // The key is already up, yet the gate stays open. The sustained flag records that only the
        // pedal keeps this voice going.
        EXPECT_TRUE (e->getVoice (0).sustained);
        EXPECT_EQ (e->getVoice (0).gate, 1.0f);
        EXPECT_EQ (e->getSustainedCount(), 1);
    }

    // Lifting the hold must close the gate at once, without a block being rendered in between.
    byRow.setParameter (HOLD, 0.0f);
    byPedal.handleMidiMessage (0xB0, 64, 0, true);
    for (auto* e : { &byRow, &byPedal })
    {
        EXPECT_FALSE (e->isSustainDown());
        EXPECT_EQ (e->getVoice (0).gate, 0.0f);
        EXPECT_EQ (e->getVoice (0).envelope1.stage, VoiceEnvelope::release);
    }
}

TEST (VeskEngineImmediateEffects, HoldWithTheArpeggiatorOnHoldsTheArpeggiatorsKeys)
{
    VeskEngine engine;
    // The order matters: with the arpeggiator already on, HOLD goes to it and leaves the engine's
    // own sustain alone.
    engine.setParameter (ARPON, 1.0f);
    engine.setParameter (HOLD, 1.0f);
    EXPECT_TRUE (engine.arpeggiator.isHoldDown());
    EXPECT_FALSE (engine.isSustainDown());

    noteOn (engine, 60);
    noteOff (engine, 60);
    // The lifted key stays with the arpeggiator because its hold is down, and it never enters the
    // engine's own list of held notes.
    EXPECT_EQ (engine.arpeggiator.getNumHeldNotes(), 1);
    EXPECT_EQ (engine.getHeldNotes().size(), 0);
}

TEST (VeskEngineImmediateEffects, ArpeggiatorOnSilencesAndOffHandsItsKeysToTheVoices)
{
    VeskEngine engine;
    engine.setParameter (VCAMODE, 1.0f);
    // Full sustain keeps note 48 going through the 64 samples, so switching the arpeggiator on has
    // a live voice to silence.
    engine.setParameter (ENVS, 10.0f);
    noteOn (engine, 48);
    renderSamples (engine, 64);

    engine.setParameter (ARPON, 1.0f);
    EXPECT_TRUE (engine.arpeggiator.isEnabled());
    // Nothing is rendered after the switch, so the voices must be cut immediately, with no release
    // tail and no amplitude left over.
    for (int v = 0; v < 32; ++v)
    {
        EXPECT_EQ (engine.getVoice (v).envelope1.stage, VoiceEnvelope::idle) << "voice " << v;
        EXPECT_EQ (engine.getVoice (v).amplitudeLevel, 0.0f) << "voice " << v;
    }

    // The host's keys go to the arpeggiator while it is on.
    noteOff (engine, 48);
    noteOn (engine, 60, 90);
    noteOn (engine, 64, 70);
    EXPECT_EQ (engine.getHeldNotes().size(), 0);

    engine.setParameter (ARPON, 0.0f);
    EXPECT_FALSE (engine.arpeggiator.isEnabled());

    // Each handed-over key must end up on exactly one voice with its own velocity. Counting
    // catches both a lost key and one started twice.
    int playing60 = 0, playing64 = 0;
    for (int v = 0; v < 32; ++v)
    {
        const auto& voice = engine.getVoice (v);
        if (voice.envelope1.stage == VoiceEnvelope::idle)
            continue;
        // Jumped straight to sustain, held only as if by the pedal.
        EXPECT_EQ (voice.envelope1.stage, VoiceEnvelope::jumpToSustain) << "voice " << v;
        EXPECT_TRUE (voice.sustained) << "voice " << v;
        if (voice.note == 60)
        {
            ++playing60;
            EXPECT_EQ (voice.velocity, 90.0f);
        }
        if (voice.note == 64)
        {
            ++playing64;
            EXPECT_EQ (voice.velocity, 70.0f);
        }
    }
    EXPECT_EQ (playing60, 1);
    EXPECT_EQ (playing64, 1);
    EXPECT_EQ (engine.getSustainedCount(), 2);

    // Letting the keys go ends them.
    noteOff (engine, 60);
    noteOff (engine, 64);
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ (engine.getVoice (v).gate, 0.0f) << "voice " << v;
}

TEST (VeskEngineImmediateEffects, ArpeggiatorRowsReachTheArpeggiator)
{
    // Note order 2 plays the whole chord on a step; order 0 one note at a time.
    struct Case
    {
        const char* name;
        float order;
        int notesOnFirstStep;
    } cases[] = { { "by pitch", 0.0f, 1 }, { "chord", 2.0f, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskEngine engine;
        engine.setParameter (ARPON, 1.0f);
        engine.setParameter (ARPORDER, c.order);
        for (int note : { 60, 64, 67 })
            noteOn (engine, note);
        // One short block is enough for the first step to start its notes.
        renderSamples (engine, 16);

        // Open gates count the notes started: the chord opens three at once, while playing by
        // pitch opens one and leaves the other two keys waiting.
        int open = 0;
        for (int v = 0; v < 32; ++v)
            open += engine.getVoice (v).gate > 0.0f ? 1 : 0;
        EXPECT_EQ (open, c.notesOnFirstStep);
    }
}

TEST (VeskEngineImmediateEffects, EveryArpeggiatorRowIsForwarded)
{
    // The engine's arpeggiator, set through the engine, must play exactly what a copy
    // set directly plays, and differently from a copy left unset.
    struct Setting
    {
        int row;
        float value;
    };
    struct Case
    {
        int row;
        float value;
        // Rows set beforehand in every copy, so that the row under test is the only difference.
        // ARPSTEP, for example, is tried with ARPSYNC already on.
        std::vector<Setting> context;
    } cases[] = {
        { ARPMODE, 2, {} },          { ARPRANGE, 1, {} },       { ARPRATE, 10, {} },
        { ARPRESET, 1, { { ARPSYNC, 1 }, { ARPSTEP, 21 }, { ARPBPM, 240 }, { ARPMODE, 2 } } },
        { ARPVELMODE, 1, {} },       { ARPORDER, 2, {} },       { ARPSYNC, 1, {} },
        { ARPSTEP, 20, { { ARPSYNC, 1 } } },                    { ARPBPM, 200, { { ARPSYNC, 1 }, { ARPSTEP, 20 } } },
    };

    // Takes the arpeggiator by value, so playing it does not advance the caller's instance and
    // each run starts from the state it was given.
    auto play = [] (Arpeggiator arp) {
        std::vector<int> out;
        const uint8_t keys[][2] = { { 60, 100 }, { 64, 50 }, { 67, 80 }, { 71, 20 } };
        for (const auto& k : keys)
            arp.handleMidi (0x90, k[0], k[1]);
        Arpeggiator::Message m;
        // Every message is stored with its tick, so a change of timing alone makes two recordings
        // differ. The inner loop drains the queue because one tick can produce several messages.
        for (int tick = 0; tick < 6000; ++tick)
        {
            arp.clock();
            while (arp.popMessage (m))
                out.insert (out.end(), { tick, m.status, m.data1, m.data2 });
        }
        return out;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (expectedRows[c.row].longName);
        VeskEngine engine;
        for (const auto& s : c.context)
            engine.setParameter (s.row, s.value);
        engine.setParameter (ARPON, 1.0f);

        // Both copies are taken after the context and ARPON but before the row under test. Copying
        // later would give the unset one the new value as well.
        Arpeggiator direct = engine.arpeggiator;
        const Arpeggiator unset = engine.arpeggiator;
        direct.setEngineRow (c.row, c.value);
        engine.setParameter (c.row, c.value);

        const auto viaEngine = play (engine.arpeggiator);
        EXPECT_EQ (viaEngine, play (direct));
        // Guards the comparison above: if the chosen value had no effect on the output, a row that
        // was never forwarded would pass unnoticed.
        EXPECT_NE (viaEngine, play (unset));
    }
}

TEST (VeskEngineImmediateEffects, LfoRateRowsRecomputeTheStepAndSyncOnlyStores)
{
    VeskEngine engine;
    const double r = engine.getOversampledRate();

    engine.setParameter (LFORATE, 10.0f);
    // At 176400 Hz this is 30 * 2^32 / 176400 = 730436.6, cut to 730436. The same truncation on
    // both sides allows an exact comparison.
    EXPECT_EQ (engine.lfo.getFreeIncrement(), static_cast<uint32_t> (30.0 * 4294967296.0 / r));

    // The sync switch alone leaves the division where it was.
    engine.setParameter (LFOSYNC, 1.0f);
    // LFOSTEP is still 0, which stands for 32 beats. A period of 1 therefore shows that the switch
    // did not recompute the division.
    EXPECT_EQ (engine.lfo.periodBeats, 1.0);

    engine.setParameter (LFOSTEP, 11.0f); // one quarter note
    EXPECT_EQ (engine.lfo.periodBeats, 1.0);
    engine.setParameter (LFOSTEP, 0.0f);  // 32 quarter notes
    EXPECT_EQ (engine.lfo.periodBeats, 32.0);
    engine.setParameter (LFOSTEP, 23.0f); // a sixty-fourth note
    EXPECT_EQ (engine.lfo.periodBeats, 0.0625);
}

TEST (VeskEngineImmediateEffects, LfoModeTriggerAndDelaySetTheLfosRamp)
{
    struct Case
    {
        const char* name;
        std::function<void (VeskEngine&)> act;
        bool running;
        // A negative value is a marker: the exact ramp is not checked, only that it has left zero.
        float ramp;
    } cases[] = {
        { "manual mode is silent", [] (VeskEngine& e) { e.setParameter (LFOMODE, 0.0f); }, false, 0.0f },
        { "auto mode without delay runs at once", [] (VeskEngine& e) { e.setParameter (LFOMODE, 1.0f); }, true, 1.0f },
        { "mod-wheel mode runs at full depth", [] (VeskEngine& e) { e.setParameter (LFODELAY, 5.0f); e.setParameter (LFOMODE, 2.0f); }, true, 1.0f },
        { "auto mode with delay restarts on the first key",
          [] (VeskEngine& e) { e.setParameter (LFODELAY, 10.0f); e.setParameter (LFOMODE, 1.0f); noteOn (e, 60); }, true, 0.0f },
        { "a further key does not restart it",
          [] (VeskEngine& e) { e.setParameter (LFODELAY, 10.0f); e.setParameter (LFOMODE, 1.0f); noteOn (e, 60); renderSamples (e, 1600); noteOn (e, 64); },
          true, -1.0f },
        { "delay set to 0 in auto mode re-arms at once",
          [] (VeskEngine& e) { e.setParameter (LFODELAY, 10.0f); e.setParameter (LFOMODE, 1.0f); noteOn (e, 60); e.setParameter (LFODELAY, 0.0f); }, true, 1.0f },
        { "manual trigger pressed", [] (VeskEngine& e) { e.setParameter (LFOTRIG, 1.0f); }, true, 1.0f },
        { "manual trigger released", [] (VeskEngine& e) { e.setParameter (LFOTRIG, 1.0f); e.setParameter (LFOTRIG, 0.0f); }, false, 0.0f },
        { "trigger ignored outside manual mode",
          [] (VeskEngine& e) { e.setParameter (LFOMODE, 1.0f); e.setParameter (LFOTRIG, 1.0f); e.setParameter (LFOTRIG, 0.0f); }, true, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh engine for each case, since the mode, delay and ramp left by one would change
        // the next. Within a case the order of calls counts as well: the delay is set before the
        // mode that uses it.
        VeskEngine engine;
        c.act (engine);
        EXPECT_EQ (engine.lfo.isRunning(), c.running);
        if (c.ramp >= 0.0f)
            EXPECT_EQ (engine.lfo.getRamp(), c.ramp);
        else
            EXPECT_GT (engine.lfo.getRamp(), 0.0f); // still fading in from the first key
    }
}

TEST (VeskEngineImmediateEffects, EnvelopeRowsSetTheirOwnEnvelopesRates)
{
    struct Case
    {
        int row;
        int envelope;
        // A member pointer lets one loop body check whichever rate the row controls.
        float EnvelopeRates::*field;
    } cases[] = {
        { ENVA, 0, &EnvelopeRates::attack },  { ENVD, 0, &EnvelopeRates::decay },  { ENVS, 0, &EnvelopeRates::sustain },
        { ENVR, 0, &EnvelopeRates::release }, { ENV2A, 1, &EnvelopeRates::attack }, { ENV2D, 1, &EnvelopeRates::decay },
        { ENV2S, 1, &EnvelopeRates::sustain }, { ENV2R, 1, &EnvelopeRates::release },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (expectedRows[c.row].longName);
        VeskEngine engine;
        // Both are copies taken before the change, so they keep the old rates for comparison.
        const EnvelopeRates own = engine.getEnvelopeRates (c.envelope);
        const EnvelopeRates other = engine.getEnvelopeRates (1 - c.envelope);
        engine.setParameter (c.row, 6.0f);

        EnvelopeRates expected = own;
        // Relies on the four rows of an envelope being adjacent in the order attack, decay,
        // sustain, release. The expected rates are then built from all four, as the engine holds
        // them now.
        const int first = c.envelope == 0 ? ENVA : ENV2A;
        expected.set (engine.getParameter (first), engine.getParameter (first + 1), engine.getParameter (first + 2),
                      engine.getParameter (first + 3), engine.getOversampledRate());
        // The row must really move its rate away from the default, or the equality on the next
        // line would also hold for a row that does nothing.
        EXPECT_NE (engine.getEnvelopeRates (c.envelope).*c.field, own.*c.field);
        EXPECT_EQ (engine.getEnvelopeRates (c.envelope).*c.field, expected.*c.field);
        // The same field of the other envelope must stay put, which catches a row wired to the
        // wrong envelope.
        EXPECT_EQ (engine.getEnvelopeRates (1 - c.envelope).*c.field, other.*c.field);
    }
}

TEST (VeskEngineImmediateEffects, MonoReleasesEveryVoiceButTheNewestKey)
{
    VeskEngine engine;
    // The three keys land on voices 0 to 2, and 67 is the newest because it was pressed last.
    for (int note : { 60, 64, 67 })
        noteOn (engine, note);
    engine.setParameter (MODE, 1.0f);

    for (int v = 0; v < 3; ++v)
    {
        const auto& voice = engine.getVoice (v);
        SCOPED_TRACE (voice.note);
        // The two older voices lose their gate as soon as the mode changes, although their keys
        // are still down.
        EXPECT_EQ (voice.gate, voice.note == 67 ? 1.0f : 0.0f);
        EXPECT_EQ (sounding (voice), voice.note == 67);
    }
}

TEST (VeskEngineImmediateEffects, AgeRebuildsTheVariationSets)
{
    VeskEngine engine;
    for (int set = 0; set < numVoiceVariations; ++set)
    {
        // With AGE at its default of 0 the sets are neutral: nothing is added to the cutoff and
        // the amplitude is multiplied by 1.
        EXPECT_EQ (engine.getVoiceVariation (set).cutoffOffset, 0.0f);
        EXPECT_EQ (engine.getVoiceVariation (set).amplitudeFactor, 1.0f);
    }

    engine.setParameter (AGE, 10.0f);
    // Compared exactly, so the builder must give the same sets each time it is called with the
    // same age.
    const auto expected = buildVoiceVariations (10.0f);
    // Without this, a builder that returned neutral sets for every age would pass the comparisons.
    bool anyMoved = false;
    for (int set = 0; set < numVoiceVariations; ++set)
    {
        EXPECT_EQ (engine.getVoiceVariation (set).cutoffOffset, expected[(size_t) set].cutoffOffset) << "set " << set;
        EXPECT_EQ (engine.getVoiceVariation (set).amplitudeFactor, expected[(size_t) set].amplitudeFactor) << "set " << set;
        anyMoved = anyMoved || engine.getVoiceVariation (set).amplitudeFactor != 1.0f;
    }
    EXPECT_TRUE (anyMoved);
}

TEST (VeskEngineImmediateEffects, PolyStopsTheVoicesAboveTheNewCount)
{
    VeskEngine engine;
    // Keys 48 to 59 fill voices 0 to 11, one each, so the voice index alone tells which ones a
    // lower count must stop.
    for (int i = 0; i < 12; ++i)
        noteOn (engine, 48 + i);

    engine.setParameter (POLY, 8.0f);
    EXPECT_EQ (engine.getVoiceCount(), 8);
    // Voices 8 to 11 stop at once, and the eight below carry on undisturbed.
    for (int v = 0; v < 12; ++v)
        EXPECT_EQ (sounding (engine.getVoice (v)), v < 8) << "voice " << v;

    engine.setParameter (POLY, 2.5f); // clamped to 6
    EXPECT_EQ (engine.getVoiceCount(), 6);
    // Voices 5 and 6 lie on either side of the new limit.
    EXPECT_FALSE (sounding (engine.getVoice (6)));
    EXPECT_TRUE (sounding (engine.getVoice (5)));
}

// An engine whose voices are all silent stops asking them every sub-block; each
// event, parameter and call that can wake a voice must make it ask again. Host
// blocks must therefore give exactly what an engine woken before every
// sub-block gives, through silences, mode changes and new notes.
TEST (VeskEngineRendering, SilentVoicesWakeForEveryEventAndParameter)
{
    // Must be a multiple of subBlockSize, or the run in sub-blocks would produce more samples than
    // the run in host blocks.
    constexpr int block = 512;
    struct Step { int atBlock; std::function<void (VeskEngine&)> apply; };
    // Must stay sorted by block, because the loop below walks the list once with a single index. A
    // block lasts 512 / 48000 s, about 10.7 ms, so the release at block 19 has roughly 1.8 s to
    // die away before block 188.
    const Step steps[] = {
        { 0, [] (VeskEngine& e) { noteOn (e, 60); } },
        { 19, [] (VeskEngine& e) { noteOff (e, 60); } },
        { 188, [] (VeskEngine& e) { e.setParameter (VCAMODE, 1.0f); } }, // long silent by now
        { 215, [] (VeskEngine& e) { noteOn (e, 64); } },
        { 235, [] (VeskEngine& e) { noteOff (e, 64); } },
        { 391, [] (VeskEngine& e) { e.setParameter (VCAMODE, 0.0f); } },
        { 430, [] (VeskEngine& e) { noteOn (e, 67, 30); } },
        { 450, [] (VeskEngine& e) { e.allNotesOff (false); } },
        { 520, [] (VeskEngine& e) { noteOn (e, 48); } },
    };
    constexpr int blocks = 586;

    // One run after the other from the same seed: the voices draw from rand.
    const auto run = [&] (bool wakeEverySubBlock)
    {
        // Seeded before the engine is built, so that any draw made during construction also
        // matches between the runs.
        std::srand (7);
        auto engine = std::make_unique<VeskEngine>();
        engine->prepare (48000.0f);
        engine->setParameter (ENVR, 2.0f);

        std::vector<float> out;
        juce::AudioBuffer<float> buffer (1, wakeEverySubBlock ? subBlockSize : block);
        juce::MidiBuffer none;
        size_t next = 0;
        for (int b = 0; b < blocks; ++b)
        {
            // Steps are applied at the start of a host block in both runs, so they take effect on
            // the same sample whatever the buffer size.
            for (; next < std::size (steps) && steps[next].atBlock == b; ++next)
                steps[next].apply (*engine);
            for (int start = 0; start < block; start += buffer.getNumSamples())
            {
                if (wakeEverySubBlock)
                    engine->setParameter (VOLUME, engine->getParameter (VOLUME));
                engine->render (buffer, none);
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
            }
        }
        return out;
    };

    const auto resting = run (false);
    const auto woken = run (true);
    // Checked first, because the loop below indexes both vectors by the length of one.
    ASSERT_EQ (resting.size(), woken.size());
    // Exact equality, with no tolerance: skipping silent voices may not change a single sample.
    // The assertion stops at the first difference, which points to the step just before it.
    for (size_t i = 0; i < resting.size(); ++i)
        ASSERT_EQ (resting[i], woken[i]) << "block " << i / block << ", sample " << i % block;
}
