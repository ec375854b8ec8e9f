// The engine's block render: the 16-sample output FIFO and event timing, the
// output channels, MIDI events by their own size, prepare, the output stage and
// the LFO's advance, and the render's real-time manners (no allocation, the
// caller's floating-point mode kept).
#include "engine/vesk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
 // Guards the floating-point mode test at the end. Where it is not defined, the #if there reads it
 // as 0 and leaves that test out.
 #define TAVO_HAS_MXCSR 1
#endif

using namespace EngineRow;

//==============================================================================
#include "RealtimeGuard.h"

namespace
{
} // namespace

//==============================================================================
namespace
{
// The message is kept as raw bytes, so a test can also send what the MidiMessage factories would
// not build, such as a note-on without its velocity.
struct TimedEvent
{
    int position; // from the start of the rendered stretch
    std::vector<uint8_t> bytes;
};

TimedEvent noteOnAt (int position, int note, int velocity = 100) { return { position, { 0x90, (uint8_t) note, (uint8_t) velocity } }; }

// Renders numSamples in host blocks of the given sizes (repeated), each event in
// the block that holds its position.
std::vector<float> renderInBlocks (VeskEngine& engine, int numSamples, const std::vector<int>& blockSizes,
                                   const std::vector<TimedEvent>& events = {})
{
    // Needs at least one block size, and sizes above zero, or the loop would not advance.
    std::vector<float> out;
    int start = 0;
    size_t nextSize = 0;
    while (start < numSamples)
    {
        // Cycles through the sizes and cuts the last block to fit. With size 7 and 512 samples
        // that makes 73 blocks of 7 and one of 1.
        const int n = std::min (blockSizes[nextSize++ % blockSizes.size()], numSamples - start);
        juce::AudioBuffer<float> buffer (1, n);
        juce::MidiBuffer midi;
        // Positions become relative to the block: an event at 100 in blocks of 16 goes into the
        // block starting at 96, at offset 4. Events at the same position keep their order from the
        // list, since MidiBuffer places a new event after those already there.
        for (const auto& e : events)
            if (e.position >= start && e.position < start + n)
                midi.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position - start);
        engine.render (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        start += n;
    }
    return out;
}

// Compares with exact zero, so the faintest sound counts. Returns -1 if all samples are zero.
int firstNonZero (const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return (int) i;
    return -1;
}

// A thick patch: every source, high resonance, LFO on pitch, pulse width and cutoff.
void busyPatch (VeskEngine& e)
{
    e.setParameter (DCOPULSE, 1.0f);
    e.setParameter (DCOSUB, 1.0f);
    e.setParameter (DCOSUBVOL, 7.0f);
    e.setParameter (DCONOISE, 3.0f);
    e.setParameter (VCFRES, 9.0f);
    e.setParameter (VCFFREQ, 6.0f);
    e.setParameter (DCOLFO, 2.0f);
    e.setParameter (DCOPWM, 6.0f);
    e.setParameter (DCOMOD, 2.0f);
    e.setParameter (VCFLFO, 4.0f);
    e.setParameter (LFOMODE, 1.0f);
    e.setParameter (UNISON, 3.0f);
    e.setParameter (FATNESS, 6.0f);
    e.setParameter (GLIDERATE, 3.0f);
    e.setParameter (AGE, 5.0f);
}
} // namespace

//==============================================================================
TEST (EngineRender, AFreshEngineRendersExactZeros)
{
    // By the table in the prepare test, these rates cover each oversampling factor: 4, 4, 2, 1 and
    // 8.
    for (float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f, 22050.0f })
    {
        SCOPED_TRACE (rate);
        VeskEngine engine;
        engine.prepare (rate);
        // Without events there is nothing to sound. The check asks for true zeros, so noise or
        // filter residue from an idle voice would fail it.
        const auto out = renderInBlocks (engine, 4096, { 512 });
        EXPECT_EQ (firstNonZero (out), -1);
    }
}

TEST (EngineRender, HostBlockSizesDoNotChangeTheOutput)
{
    // Most positions lie off the 16-sample grid, and two events share position 100, so both
    // rounding to the grid and the order of simultaneous events are tried.
    const std::vector<TimedEvent> events = { noteOnAt (0, 60), noteOnAt (5, 67), noteOnAt (37, 72),
                                             { 100, { 0x80, 60, 0 } }, { 100, { 0xE0, 0, 90 } }, noteOnAt (211, 48, 40) };
    constexpr int length = 512;

    auto renderWith = [&] (const std::vector<int>& sizes) {
        std::srand (1234); // the oscillators' start phases come from the runtime's generator
        // Built after the seeding, so each render draws the same start phases. The order matters:
        // an engine built first would differ from the reference for reasons unrelated to block
        // sizes.
        VeskEngine engine;
        busyPatch (engine);
        return renderInBlocks (engine, length, sizes, events);
    };

    const auto reference = renderWith ({ length });
    // Two silent renders would match as well, so the reference has to contain sound.
    ASSERT_NE (firstNonZero (reference), -1);

    // Sizes below, equal to and above the 16-sample sub-block, as well as sizes that do not divide
    // evenly into it.
    const std::vector<std::vector<int>> patterns = { { 1 }, { 7 }, { 16 }, { 100, 3 }, { 32 } };
    for (const auto& p : patterns)
    {
        SCOPED_TRACE ("first block size " + std::to_string (p[0]));
        const auto out = renderWith (p);
        ASSERT_EQ (out.size(), reference.size());
        // Compares the bytes, so even a zero with the other sign counts as a difference.
        EXPECT_EQ (std::memcmp (out.data(), reference.data(), out.size() * sizeof (float)), 0);
    }
}

TEST (EngineRender, AnEventSoundsFromTheFirstFreshSubBlock)
{
    // Samples are rendered 16 at a time and handed out through the FIFO, so a note is heard from
    // the first sub-block rendered after it arrives. A note at 20 misses the sub-block for 16 to
    // 31 and sounds at 32, while one at 16 is just in time for it.
    struct Case
    {
        const char* name;
        // After 10 samples, 6 of the sub-block are still waiting. They were rendered before the
        // note, so it is heard from sample 6.
        int preroll;        // samples rendered before the block
        bool prepareFirst;  // prepare between preroll and block
        int notePosition;
        int blockLength;
        int firstSounding;
    } cases[] = {
        { "empty FIFO, note at 20 of 64", 0, false, 20, 64, 32 },
        { "FIFO read index at 10, note at 0", 10, false, 0, 32, 6 },
        { "note on a sub-block boundary", 0, false, 16, 64, 16 },
        { "prepare empties the FIFO", 10, true, 0, 32, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskEngine engine;
        if (c.preroll > 0)
            renderInBlocks (engine, c.preroll, { c.preroll });
        // Drops the 6 waiting samples, so the next block starts with a new sub-block and the note
        // sounds at once.
        if (c.prepareFirst)
            engine.prepare (44100.0f);
        // An index of 16 means that the FIFO is used up and the next sample needs a new sub-block.
        // Otherwise the index equals the number of samples taken.
        EXPECT_EQ (engine.getFifoReadIndex(), c.prepareFirst || c.preroll == 0 ? 16u : (uint32_t) c.preroll);

        const auto out = renderInBlocks (engine, c.blockLength, { c.blockLength }, { noteOnAt (c.notePosition, 69) });
        EXPECT_EQ (firstNonZero (out), c.firstSounding);
    }
}

TEST (EngineRender, WritesChannelZeroAndCopiesOnlyIntoASecondOfTwo)
{
    // A value the engine is not expected to output, so channels it did not write can be told apart
    // from channels it filled with silence.
    constexpr float untouched = 7.0f;
    for (int channels : { 1, 2, 3 })
    {
        SCOPED_TRACE (std::to_string (channels) + " channels");
        VeskEngine engine;
        juce::AudioBuffer<float> buffer (channels, 256);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), untouched, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (uint8_t) 100), 0);

        engine.render (buffer, midi);
        // The first sample must be overwritten even where the sound has not begun. The magnitude
        // check below then makes sure that there is sound.
        EXPECT_NE (buffer.getSample (0, 0), untouched);
        EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f);
        if (channels == 2)
        {
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (0), buffer.getReadPointer (1), 256 * sizeof (float)), 0);
        }
        // The inner condition skips the case of two channels, where channel 1 is a copy. With
        // three channels, both 1 and 2 must keep their old content.
        for (int ch = 1; ch < channels && channels != 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), untouched) << "channel " << ch << " sample " << i;
    }
}

TEST (EngineRender, ACleanBufferIsMarkedAsWritten)
{
    VeskEngine engine;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    ASSERT_TRUE (buffer.hasBeenCleared());
    // JUCE treats a buffer marked as cleared as silent and skips work on it. If render left the
    // mark in place, later operations on the buffer could ignore what it wrote.
    engine.render (buffer, juce::MidiBuffer());
    EXPECT_FALSE (buffer.hasBeenCleared());
}

TEST (EngineRender, EventsAreReadByTheirOwnSize)
{
    // Each case plays its events into a new engine, and the result is read from voice 0 after one
    // block of 128 samples.
    struct Case
    {
        const char* name;
        std::vector<TimedEvent> events;
        int expectedNote;      // the note voice 0 plays with an open gate; -1 for none
        // The velocity as the MIDI value from 0 to 127, not scaled. Masking keeps the low seven
        // bits: 0xC5 becomes note 0x45 and 0xA0 becomes velocity 0x20.
        float expectedVelocity;
    } cases[] = {
        // The byte after a short note-on belongs to the next event's header: 100 = 0x64.
        { "two-byte note-on has velocity 0", { { 0, { 0x90, 0x40 } }, { 100, { 0xB0, 7, 1 } } }, -1, 0.0f },
        { "sysex is skipped, the next event still applies",
          { { 0, { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 } }, { 0, { 0x90, 62, 77 } } }, 62, 77.0f },
        { "one-byte system messages are skipped", { { 0, { 0xF8 } }, { 0, { 0xFE } }, { 3, { 0x91, 64, 50 } } }, 64, 50.0f },
        { "a data byte with its top bit set is masked", { { 0, { 0x90, 0xC5, 0xA0 } } }, 0x45, 0x20 },
        { "same position: on then off ends the note", { { 9, { 0x90, 60, 90 } }, { 9, { 0x80, 60, 0 } } }, -1, 0.0f },
        { "same position: off then on keeps it", { { 9, { 0x80, 60, 0 } }, { 9, { 0x90, 60, 90 } } }, 60, 90.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskEngine engine;
        renderInBlocks (engine, 128, { 128 }, c.events);
        const auto& voice = engine.getVoice (0);
        if (c.expectedNote < 0)
        {
            // A note-on with velocity 0 counts as a note-off, so the short message must not open
            // the gate. Reading on into the next event's header would give it velocity 100.
            EXPECT_EQ (voice.gate, 0.0f);
            EXPECT_EQ (voice.envelope1.stage, VoiceEnvelope::idle);
        }
        else
        {
            EXPECT_EQ (voice.gate, 1.0f);
            EXPECT_EQ (voice.note, c.expectedNote);
            EXPECT_EQ (voice.velocity, c.expectedVelocity);
        }
    }
}

TEST (EngineRender, EventsAtOrBeyondTheBlockEndAreNotApplied)
{
    VeskEngine engine;
    juce::AudioBuffer<float> buffer (1, 64);
    juce::MidiBuffer midi;
    // In a block of 64 the last valid position is 63, so this event lies one past the end.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (uint8_t) 100), 64);
    engine.render (buffer, midi);
    EXPECT_TRUE (engine.getHeldNotes().isEmpty());

    // In a block of zero samples even position 0 is at the end, so the same rule drops this note.
    juce::AudioBuffer<float> empty (1, 0);
    juce::MidiBuffer atZero;
    atZero.addEvent (juce::MidiMessage::noteOn (1, 60, (uint8_t) 100), 0);
    engine.render (empty, atZero);
    EXPECT_TRUE (engine.getHeldNotes().isEmpty());
}

TEST (EngineRender, PrepareChoosesTheOversamplingAndSilences)
{
    // The factor brings the engine's rate to 176.4 or 192 kHz for the usual host rates: 44100 * 4
    // = 88200 * 2 = 176400. It stops at 8, so 8000 Hz reaches 64000.
    struct Case
    {
        float hostRate;
        int factor;
    } cases[] = { { 44100, 4 }, { 48000, 4 }, { 88200, 2 }, { 96000, 2 }, { 192000, 1 }, { 22050, 8 }, { 8000, 8 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        VeskEngine engine;
        // Leaves a sounding voice, a held note and a partly read FIFO behind (100 = 6 * 16 + 4),
        // so the checks after prepare show that it clears them.
        renderInBlocks (engine, 100, { 100 }, { noteOnAt (0, 60) });
        engine.prepare (c.hostRate);
        EXPECT_EQ (engine.getOversamplingFactor(), c.factor);
        EXPECT_EQ (engine.getOversampledRate(), c.hostRate * (float) c.factor);
        EXPECT_EQ (engine.getFifoReadIndex(), 16u);
        EXPECT_EQ (engine.getVoice (0).envelope1.stage, VoiceEnvelope::idle);
        EXPECT_EQ (engine.getVoice (0).amplitudeLevel, 0.0f);
        EXPECT_TRUE (engine.getHeldNotes().isEmpty());
    }
}

TEST (EngineRender, VolumeRampsWithATimeConstantOfOneSixtyFourthSecond)
{
    struct Case
    {
        float hostRate;
        float volume;
        float target;
    } cases[] = { { 44100, 10, 2.0f }, { 96000, 10, 2.0f }, { 48000, 0, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.hostRate) + " volume " + std::to_string (c.volume));
        VeskEngine engine;
        engine.prepare (c.hostRate);
        // Read before the volume changes, as the ratio below is measured from here.
        const float start = engine.getOutputGain();
        engine.setParameter (VOLUME, c.volume);

        // One time constant rounded to whole sub-blocks: 44100 / 64 / 16 = 43.07 gives 43, which
        // is 688 samples instead of 689. The tolerance below covers this rounding.
        const int subBlocks = (int) std::lround (c.hostRate / 64.0f / 16.0f);
        renderInBlocks (engine, subBlocks * 16, { 512 });
        // The share of the way still to go, which is exp (-1), about 0.368, after one time
        // constant, whether the gain rises or falls.
        EXPECT_NEAR ((engine.getOutputGain() - c.target) / (start - c.target), std::exp (-1.0f), 0.005f);

        // Another second is 64 time constants, after which the remaining distance is far below the
        // tolerance.
        renderInBlocks (engine, (int) c.hostRate, { 512 });
        EXPECT_NEAR (engine.getOutputGain(), c.target, 1e-4f);
    }
}

TEST (EngineRender, LfoAdvancesSixteenStepsPerOversampledBlockWithOrWithoutVoices)
{
    struct Case
    {
        float hostRate;
        bool synced;
    } cases[] = { { 44100, false }, { 96000, false }, { 48000, true }, { 192000, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.hostRate) + (c.synced ? " synced" : " free"));
        VeskEngine engine;
        engine.prepare (c.hostRate);
        engine.setParameter (LFOSYNC, c.synced ? 1.0f : 0.0f);
        engine.setParameter (LFOSTEP, 11.0f);
        engine.setParameter (LFORATE, 7.0f);
        // Read after the parameters are set, since the increment depends on them. It is the synced
        // or the free one, according to the case.
        const uint32_t step = c.synced ? engine.lfo.syncedIncrement : engine.lfo.getFreeIncrement();
        const uint32_t before = engine.lfo.phase;

        // No events are passed, so the phase has to advance without a sounding voice.
        renderInBlocks (engine, 16 * 10, { 16 });
        const auto blocks = (uint32_t) (10 * engine.getOversamplingFactor());
        // 160 samples are 10 sub-blocks, and each is rendered once per oversampling step: at 44.1
        // kHz that makes 40 blocks of 16 steps. The unsigned subtraction stays right if the phase
        // wraps past its 32 bits on the way.
        EXPECT_EQ (engine.lfo.phase - before, blocks * 16u * step);
    }
}

//==============================================================================
TEST (EngineRender, RenderAllocatesNothingAfterPrepare)
{
    VeskEngine engine;
    engine.prepare (48000.0f);
    busyPatch (engine);

    // Filled before the guard is armed, because adding events may allocate. The 64 notes from 40
    // to 103 come without note-offs, so the engine also has to cope with more and more held notes.
    std::vector<juce::MidiBuffer> blocks (8);
    for (int b = 0; b < 8; ++b)
        for (int i = 0; i < 8; ++i)
            blocks[(size_t) b].addEvent (juce::MidiMessage::noteOn (1, 40 + b * 8 + i, (uint8_t) 100), i * 50);
    // Controller 123 is all notes off. At position 10 it falls between the note at 0 and the one
    // at 50, so notes are both released and started within this block.
    blocks[7].addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 10);
    juce::AudioBuffer<float> buffer (2, 512);

    realtime_guard::prepare();
    realtime_guard::forget();
    realtime_guard::armed = true;
    for (auto& midi : blocks)
        engine.render (buffer, midi);
    // Parameter changes fall under the guard too. The same blocks are then played again with these
    // settings.
    engine.setParameter (ARPON, 1.0f);
    engine.setParameter (ARPORDER, 2.0f);
    for (auto& midi : blocks)
        engine.render (buffer, midi);
    engine.setParameter (ARPON, 0.0f);
    engine.render (buffer, blocks[0]);
    realtime_guard::armed = false;

    EXPECT_EQ (realtime_guard::describe(), "");
}

#if TAVO_HAS_MXCSR
TEST (EngineRender, TheCallersFloatingPointModeIsKept)
{
    // Bits of the SSE control register: bit 15 flushes denormal results to zero, bit 6 reads
    // denormal inputs as zero, and bits 13 and 14 together select rounding toward zero.
    constexpr unsigned flushToZero = 0x8000;
    constexpr unsigned denormalsAreZero = 0x0040;
    constexpr unsigned roundTowardZero = 0x6000;
    const unsigned original = _mm_getcsr();

    struct Case
    {
        const char* name;
        // Each mode is derived from the register's present value, so the exception masks stay as
        // they were and the arithmetic does not start to trap.
        unsigned mode;
    } cases[] = {
        { "denormals kept", original & ~(flushToZero | denormalsAreZero) },
        { "denormals flushed", original | flushToZero | denormalsAreZero },
        { "rounding toward zero", (original & ~(flushToZero | denormalsAreZero)) | roundTowardZero },
    };

    VeskEngine engine;
    juce::AudioBuffer<float> buffer (1, 300);
    juce::MidiBuffer midi;
    // The same buffer is rendered for each case, so a note starts each time and the engine has
    // real arithmetic to do.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (uint8_t) 100), 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        _mm_setcsr (c.mode);
        engine.render (buffer, midi);
        const unsigned after = _mm_getcsr();
        // Put back before the check, so that the test framework and the next case do not run with
        // the altered mode.
        _mm_setcsr (original);
        // Exception flags (the low six bits) may be raised by the arithmetic itself.
        EXPECT_EQ (after & ~0x3Fu, c.mode & ~0x3Fu);
    }
}
#endif
