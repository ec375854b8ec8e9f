/*
 * Plays keys, pedal and controllers into an arpeggiator, clocks it once per 16-sample sub-block
 * and checks the messages it queues. A Rig tags each message it pops with the number of the
 * current sub-block, and steps() and stepTicks() turn that log into note lists and step times. The
 * free clock is checked in sub-blocks, the tempo clocks in quarter notes on a grid. Further tests
 * follow the list of held keys, the hand-over when the arpeggiator is switched off and the
 * behaviour of a nearly full queue. Settings and keys go in before the first clock, because that
 * clock already plays a step.
 */
#include "engine/arp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
// The channel bits are zero here. Queued messages are compared with these whole status bytes, so
// the tests also require the arpeggiator to send on the first channel.
constexpr uint8_t noteOn = 0x90, noteOff = 0x80, controller = 0xB0;

// Row values as the engine passes them.
constexpr int modeDown = 0, modeUpDown = 1, modeUp = 2, modeRandom = 3;
// In chord order a step sounds all held keys together, listed in playing order. The other two
// orders sound one key per step.
constexpr int byPitch = 0, playingOrder = 1, chord = 2;
// The rows count backwards: a smaller row is a wider range.
constexpr int oneOctave = 3, twoOctaves = 2, threeOctaves = 1; // range rows
// Step lengths in quarter notes, as the grids below use them: row 17 is 0.25, row 13 is 2/3, row 9
// is 1.5, row 12 is 0.75 and row 16 is 1/3.
constexpr int stepSixteenth = 17, stepQuarterTriplet = 13, stepDottedQuarter = 9, stepDottedEighth = 12,
              stepEighthTriplet = 16;

// One popped message together with the sub-block it belongs to. A message queued between two runs
// gets the number of the clock that comes next.
struct Output
{
    int tick;
    Arpeggiator::Message message;
};

// Drives the arpeggiator the way the engine does: one clock per sub-block, then
// a full drain of the queue.
struct Rig
{
    Arpeggiator arp;
    std::vector<Output> out;
    // Number of clocks run so far, which is also the index of the next one. Multiplied by the
    // sub-block length in quarter notes it gives a song position.
    int tick = 0;

    explicit Rig (float sampleRate = 48000.0f) { arp.prepare (sampleRate); }

    void press (int key, int velocity = 100) { arp.handleMidi (noteOn, (uint8_t) key, (uint8_t) velocity); }
    void release (int key) { arp.handleMidi (noteOff, (uint8_t) key, 0); }
    void pedal (bool down) { arp.handleMidi (controller, 64, down ? 127 : 0); }

    void drain()
    {
        // popMessage fills m and returns false once the queue is empty, so this loop leaves
        // nothing behind for a later tick.
        Arpeggiator::Message m;
        while (arp.popMessage (m))
            out.push_back ({ tick, m });
    }

    void run (int ticks)
    {
        // The drain comes before the increment, so a message carries the index of the clock that
        // queued it and a pattern's first step lies at tick 0. run (n) covers n ticks from the
        // current one: from the start, run (300) ends with tick 299 and doesn't reach a step due
        // at 300.
        for (int i = 0; i < ticks; ++i)
        {
            arp.clock();
            drain();
            ++tick;
        }
    }

    // The notes of each step, one entry per tick that started notes.
    std::vector<std::vector<int>> steps() const
    {
        // Note-ons that share a tick go into one inner list in the order they were queued, so a
        // chord becomes one entry and a single note a list of one. Two note-ons at ticks 0 and 300
        // give two entries.
        std::vector<std::vector<int>> result;
        int lastTick = -1;
        for (const auto& o : out)
        {
            if (o.message.status != noteOn)
                continue;
            // lastTick starts at -1, which no tick equals, so the first note-on opens a list
            // before back() is used.
            if (o.tick != lastTick)
                result.emplace_back();
            result.back().push_back (o.message.data1);
            lastTick = o.tick;
        }
        return result;
    }

    // The tick of each entry in steps(), in the same order. A chord adds its tick once because
    // repeated ticks are skipped.
    std::vector<int> stepTicks() const
    {
        std::vector<int> ticks;
        for (const auto& o : out)
            if (o.message.status == noteOn && (ticks.empty() || ticks.back() != o.tick))
                ticks.push_back (o.tick);
        return ticks;
    }

    // The held keys in the arpeggiator's own order, which is the order they were pressed and not
    // their pitch.
    std::vector<int> held() const
    {
        std::vector<int> keys;
        for (int i = 0; i < arp.getNumHeldNotes(); ++i)
            keys.push_back (arp.getHeldNote (i));
        return keys;
    }
};

// Free clock at 10 steps per second (300 sub-blocks at 48 kHz).
void setUpFree (Arpeggiator& arp, int mode, int order, int rangeRow)
{
    // After this the first clock with a key down plays at tick 0, and further steps follow at 300,
    // 600 and so on. The held keys are pressed afterwards, before any clock runs.
    arp.setSyncMode (0);
    arp.setRate (4.0f);
    arp.setMode (mode);
    arp.setOrder (order);
    arp.setRange (rangeRow);
    arp.setEnabled (true);
}

// 48000 / 16 is 3000 sub-blocks per second, and 3000 / 10 steps is 300. The value holds only for a
// Rig at its default sample rate.
constexpr int freeInterval = 300;

// Puts each note into a list of its own, the shape steps() returns for a pattern of single notes.
std::vector<std::vector<int>> singles (std::vector<int> notes)
{
    std::vector<std::vector<int>> result;
    for (int n : notes)
        result.push_back ({ n });
    return result;
}

// Patterns are compared as text so that a failure prints both of them in full. { { 64, 60 }, { 67
// } } becomes "[64 60 ][67 ]", which keeps the borders between steps visible.
std::string show (const std::vector<std::vector<int>>& steps)
{
    std::string s;
    for (const auto& step : steps)
    {
        s += "[";
        for (int n : step)
            s += std::to_string (n) + " ";
        s += "]";
    }
    return s;
}
} // namespace

//==============================================================================
TEST (Arpeggiator, FreeClockStepsAtItsRateRoundedToSubBlocks)
{
    // 44100 / 16 / 5 is 551.25 sub-blocks, the one case whose step isn't a whole number of
    // sub-blocks and so needs rounding.
    struct Case { float rateRow; float sampleRate; double subBlocksPerStep; };
    const Case cases[] = {
        { 4.0f, 48000.0f, 300.0 },    // 10 steps per second: every 4800 samples
        { 2.0f, 44100.0f, 551.25 },   // 5 steps per second
        { 10.0f, 96000.0f, 240.0 },   // 25 steps per second
    };

    for (const auto& c : cases)
    {
        Rig rig (c.sampleRate);
        rig.arp.setSyncMode (0);
        rig.arp.setRate (c.rateRow);
        rig.arp.setOrder (playingOrder);
        rig.arp.setEnabled (true);
        rig.press (60);
        // Half a step of slack after the ninth step: steps 0 to 8 fall inside the run and the
        // tenth, due at 9 intervals, stays outside whichever way it is rounded.
        rig.run ((int) (c.subBlocksPerStep * 8.5));

        const auto ticks = rig.stepTicks();
        SCOPED_TRACE (testing::Message() << "rate row " << c.rateRow << " at " << c.sampleRate);
        ASSERT_EQ (ticks.size(), 9u);
        EXPECT_EQ (ticks.front(), 0) << "switching on steps at once";
        // A single gap may be rounded either way, so both 551 and 552 pass for 551.25.
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_LT (std::abs (ticks[i] - ticks[i - 1] - c.subBlocksPerStep), 1.0) << "step " << i;
        // The rounding must not add up. Eight steps of 551.25 make 4410 sub-blocks, while a clock
        // that rounded each gap down to 551 would reach 4408 and fail here.
        EXPECT_NEAR (ticks.back() - ticks.front(), 8 * c.subBlocksPerStep, 1.0);
    }
}

TEST (Arpeggiator, EveryStepEndsThePreviousNoteFirst)
{
    Rig rig;
    setUpFree (rig.arp, modeUp, byPitch, oneOctave);
    rig.press (60);
    rig.press (64);
    // The extra tick takes in the step at tick 600 itself, whose note-off and note-on end the
    // expected list.
    rig.run (2 * freeInterval + 1);

    std::vector<std::string> seen;
    for (const auto& o : rig.out)
        seen.push_back (std::to_string (o.tick) + ":" + std::to_string (o.message.status) + "/" + std::to_string (o.message.data1));

    // 144 is a note-on and 128 a note-off. At ticks 300 and 600 the note-off stands before the
    // note-on, which matters when a step repeats the same key: in the other order the note-off
    // would end the new note.
    const std::vector<std::string> expected { "0:144/60", std::to_string (freeInterval) + ":128/60",
                                              std::to_string (freeInterval) + ":144/64", std::to_string (2 * freeInterval) + ":128/64",
                                              std::to_string (2 * freeInterval) + ":144/60" };
    // Switching on queues controller 123 first.
    ASSERT_FALSE (rig.out.empty());
    EXPECT_EQ (rig.out.front().message.status, controller);
    EXPECT_EQ (rig.out.front().message.data1, 123);
    EXPECT_EQ (std::vector<std::string> (seen.begin() + 1, seen.end()), expected);
}

//==============================================================================
TEST (Arpeggiator, NoteOrdersAndModesOverCEG)
{
    // Keys pressed E, C, G so playing order and pitch order differ.
    struct Case { const char* name; int mode; int order; int rangeRow; std::vector<std::vector<int>> expected; };
    // Down plays step 0 before it first moves, so it begins on the lowest note and then wraps to
    // the top. Up and down plays an end note once per turn: 76, 79, 76 and not 79 twice. With the
    // range at two octaves, a chord of 64, 60, 67 alternates with the same chord 12 higher.
    const Case cases[] = {
        { "up by pitch, two octaves", modeUp, byPitch, twoOctaves, singles ({ 60, 64, 67, 72, 76, 79, 60, 64, 67 }) },
        { "up in playing order", modeUp, playingOrder, oneOctave, singles ({ 64, 60, 67, 64, 60, 67 }) },
        { "down: once from the bottom, then from the top octave", modeDown, byPitch, twoOctaves,
          singles ({ 60, 79, 76, 72, 67, 64, 60, 79, 76 }) },
        { "up and down bounces between the ends", modeUpDown, byPitch, twoOctaves,
          singles ({ 60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64, 67 }) },
        { "up and down over one octave", modeUpDown, byPitch, oneOctave, singles ({ 60, 64, 67, 64, 60, 64, 67 }) },
        { "random from its fixed seed", modeRandom, byPitch, twoOctaves, singles ({ 76, 64, 79, 64, 60, 64, 64, 67 }) },
        { "chord moves up through the octaves", modeUp, chord, twoOctaves,
          { { 64, 60, 67 }, { 76, 72, 79 }, { 64, 60, 67 }, { 76, 72, 79 } } },
        { "chord up and down over three octaves", modeUpDown, chord, threeOctaves,
          { { 64, 60, 67 }, { 76, 72, 79 }, { 88, 84, 91 }, { 76, 72, 79 }, { 64, 60, 67 }, { 76, 72, 79 }, { 88, 84, 91 } } },
        { "chord down", modeDown, chord, twoOctaves, { { 64, 60, 67 }, { 76, 72, 79 }, { 64, 60, 67 } } },
        { "chord random from its fixed seed", modeRandom, chord, threeOctaves,
          { { 64, 60, 67 }, { 64, 60, 67 }, { 88, 84, 91 }, { 88, 84, 91 }, { 76, 72, 79 }, { 64, 60, 67 } } },
    };

    for (const auto& c : cases)
    {
        // A new Rig per case also restarts the random sequence from its seed, so the random
        // patterns don't depend on the cases before them.
        Rig rig;
        setUpFree (rig.arp, c.mode, c.order, c.rangeRow);
        rig.press (64);
        rig.press (60);
        rig.press (67);
        // One tick short of the next step. Nine expected steps give 2699 ticks, 0 to 2698, which
        // hold the ninth step at 2400 but not a tenth at 2700.
        rig.run ((int) c.expected.size() * freeInterval - 1);
        EXPECT_EQ (show (rig.steps()), show (c.expected)) << c.name;
    }
}

TEST (Arpeggiator, HighNotesFoldDownIntoTheMidiRange)
{
    Rig rig;
    setUpFree (rig.arp, modeUp, byPitch, threeOctaves);
    rig.press (110);
    rig.run (3 * freeInterval - 1);
    // The second octave gives 110 + 12 = 122, which fits. The third gives 134, above 127, and is
    // lowered by an octave, so the same note sounds twice in a row.
    EXPECT_EQ (show (rig.steps()), show (singles ({ 110, 122, 122 }))); // 134 folds to 122
}

TEST (Arpeggiator, VelocityIsTheLastOneOrEachNotesOwn)
{
    // With mode 0 the velocity of the last key pressed, 30, applies to all three notes, even those
    // pressed more softly. With mode 1 each note keeps the velocity it was pressed with.
    for (const int velocityMode : { 0, 1 })
    {
        Rig rig;
        rig.arp.setVelocityMode (velocityMode);
        setUpFree (rig.arp, modeUp, playingOrder, oneOctave);
        rig.press (60, 10);
        rig.press (64, 20);
        rig.press (67, 30);
        rig.run (3 * freeInterval - 1);

        std::vector<int> velocities;
        for (const auto& o : rig.out)
            if (o.message.status == noteOn)
                velocities.push_back (o.message.data2);
        const std::vector<int> expected = velocityMode == 1 ? std::vector<int> { 10, 20, 30 } : std::vector<int> { 30, 30, 30 };
        EXPECT_EQ (velocities, expected) << "velocity mode " << velocityMode;
    }
}

TEST (Arpeggiator, AKeyAfterLettingGoRestartsOnlyAfterAChord)
{
    // The first step's note still sounds when the key is let go and a new one
    // pressed: a single note keeps the rhythm, a chord restarts at once.
    struct Case { const char* name; int order; int expectedTick; };
    // The first step plays at tick 0 and run (10) uses ticks 0 to 9, so tick 10 is the first clock
    // after the key change. A single note has to wait for tick 300, where the next step was due
    // anyway.
    const Case cases[] = {
        { "single notes wait for the next step", playingOrder, freeInterval },
        { "a chord restarts at the next sub-block", chord, 10 },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        setUpFree (rig.arp, modeUp, c.order, oneOctave);
        rig.press (60);
        rig.run (10);
        rig.release (60);
        rig.press (64);
        // Covers ticks 10 to 309, enough for the step at 300.
        rig.run (freeInterval);

        // Keeps the first note-on of key 64 and ignores later ones. It stays -1 if the key never
        // sounds, which matches neither expected tick.
        int tick = -1;
        for (const auto& o : rig.out)
            if (o.message.status == noteOn && o.message.data1 == 64 && tick < 0)
                tick = o.tick;
        EXPECT_EQ (tick, c.expectedTick) << c.name;
    }
}

//==============================================================================
namespace
{
// Position in quarter notes at the start of each sub-block, from the start of the song.
constexpr double quartersPerTick120At48k = 120.0 * 16.0 / 60.0 / 48000.0;

// Checks each step against a half-open window one sub-block wide that starts at its grid time. The
// count is compared first, so a missing or an extra step fails before the positions are paired up.
// The 1e-9 absorbs the rounding of positions built from many small additions.
void expectStepsOnGrid (const std::vector<double>& stepPositions, const std::vector<double>& expectedGrid, double advance)
{
    ASSERT_EQ (stepPositions.size(), expectedGrid.size());
    for (size_t i = 0; i < expectedGrid.size(); ++i)
    {
        // A step sounds at the first sub-block at or after its grid time.
        EXPECT_GE (stepPositions[i], expectedGrid[i] - 1e-9) << "step " << i;
        EXPECT_LT (stepPositions[i], expectedGrid[i] + advance + 1e-9) << "step " << i;
    }
}
} // namespace

TEST (Arpeggiator, HostSyncStepsOnTheSongGridAndCarriesOnAcrossALoop)
{
    // A host looping 2..4 quarter notes at 120 BPM in 512-sample blocks; 200
    // blocks are 4.27 quarter notes.
    constexpr double loopStart = 2.0, loopEnd = 4.0;
    // At 120 BPM a sub-block is 1/1500 of a quarter note, so a sixteenth lasts 375 sub-blocks. The
    // run of 6400 sub-blocks reaches 2.27 on its second pass through the loop in the first case
    // and 9.27 in the second, which is 18 steps each time.
    struct Case { const char* name; double songStart; std::vector<double> grid; };
    const Case cases[] = {
        { "through the loop jump", 0.0, { 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75, 2, 2.25 } },
        { "playing on behind the loop", 5.0, { 5, 5.25, 5.5, 5.75, 6, 6.25, 6.5, 6.75, 7, 7.25, 7.5, 7.75, 8, 8.25, 8.5, 8.75, 9, 9.25 } },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.arp.setSyncMode (2);
        rig.arp.setStepIndex (stepSixteenth);
        rig.arp.setMode (modeUp);
        rig.arp.setRange (oneOctave);
        rig.arp.setEnabled (true);
        rig.press (60);
        rig.press (64);
        rig.press (67);
        // Takes out the controller message that switching on has queued. It isn't a note-on and
        // doesn't count as a step.
        rig.drain();

        constexpr int ticksPerBlock = 32;
        double song = c.songStart;
        std::vector<double> positionAtTick;

        for (int block = 0; block < 200; ++block)
        {
            // Starting from 0, the song reaches 4.0 after 6000 sub-blocks, about the middle of a
            // 32-sub-block block. The host position handed over at the next block start would come
            // too late for the step due at 2.0, so the arpeggiator must know the loop bounds in
            // advance and jump by itself.
            rig.arp.setLoop (loopStart, loopEnd);
            rig.arp.syncToHost (song, 120.0, true);
            for (int j = 0; j < ticksPerBlock; ++j)
            {
                // The position is stored before the clock runs, so entry t is where sub-block t
                // starts. run (1) must stay the only clock per pass, or the ticks would no longer
                // index this list.
                positionAtTick.push_back (song);
                const double before = song;
                song += quartersPerTick120At48k;
                // Only a song that crosses the loop end from below jumps back. The second case
                // starts at 5, already behind the end, and plays on in a straight line.
                if (before < loopEnd && song >= loopEnd)
                    song -= loopEnd - loopStart;
                rig.run (1);
            }
        }

        SCOPED_TRACE (c.name);
        std::vector<double> stepPositions;
        for (int t : rig.stepTicks())
            stepPositions.push_back (positionAtTick[(size_t) t]);
        expectStepsOnGrid (stepPositions, c.grid, quartersPerTick120At48k);

        // The pattern goes on through the jump instead of restarting.
        const int pattern[] = { 60, 64, 67 };
        // The first step after the jump is number 16, and 16 % 3 is 1, so key 64 is expected
        // there. A pattern that restarted at the jump would play 60.
        std::vector<int> expected;
        for (size_t i = 0; i < c.grid.size(); ++i)
            expected.push_back (pattern[i % 3]);
        EXPECT_EQ (show (rig.steps()), show (singles (expected)));
    }
}

TEST (Arpeggiator, InternalTempoStepsAndBarResetReAnchorTheGrid)
{
    struct Case { const char* name; int stepIndex; int barReset; std::vector<double> grid; std::vector<int> notes; };
    // A bar is four quarter notes, and the reset both restarts the pattern and begins a new grid
    // at the bar line. Dotted quarters would go 3, 4.5; with a reset every bar the step at 4.5
    // gives way to one at 4 that plays the first key. With quarter triplets the old grid meets the
    // bar line at 4 exactly, and just one step may sound there, again with the first key.
    const Case cases[] = {
        { "dotted quarters run across bars", stepDottedQuarter, 0, { 0, 1.5, 3, 4.5, 6, 7.5 }, { 60, 62, 64, 65, 60, 62 } },
        { "dotted quarters restart every bar", stepDottedQuarter, 1, { 0, 1.5, 3, 4, 5.5, 7, 8 }, { 60, 62, 64, 60, 62, 64, 60 } },
        { "dotted eighths, every two bars", stepDottedEighth, 2,
          { 0, 0.75, 1.5, 2.25, 3, 3.75, 4.5, 5.25, 6, 6.75, 7.5, 8 },
          { 60, 62, 64, 65, 60, 62, 64, 65, 60, 62, 64, 60 } },
        { "quarter triplets restart every bar", stepQuarterTriplet, 1,
          { 0, 2.0 / 3, 4.0 / 3, 2, 8.0 / 3, 10.0 / 3, 4, 14.0 / 3, 16.0 / 3, 6, 20.0 / 3, 22.0 / 3, 8 },
          { 60, 62, 64, 65, 60, 62, 60, 62, 64, 65, 60, 62, 60 } },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.arp.setSyncMode (1);
        rig.arp.setTempo (120.0f);
        rig.arp.setStepIndex (c.stepIndex);
        rig.arp.setBarReset (c.barReset);
        rig.arp.setMode (modeUp);
        rig.arp.setRange (oneOctave);
        rig.arp.setOrder (playingOrder);
        rig.arp.setEnabled (true);
        for (int key : { 60, 62, 64, 65 })
            rig.press (key);
        // Runs 0.1 quarter notes, or 150 sub-blocks, past the last grid time. That is enough for
        // the last step to sound and far less than the shortest step in the table, so no further
        // one follows.
        rig.run ((int) ((c.grid.back() + 0.1) / quartersPerTick120At48k));

        SCOPED_TRACE (c.name);
        std::vector<double> stepPositions;
        for (int t : rig.stepTicks())
            stepPositions.push_back (t * quartersPerTick120At48k);
        expectStepsOnGrid (stepPositions, c.grid, quartersPerTick120At48k);
        EXPECT_EQ (show (rig.steps()), show (singles (c.notes)));
    }
}

// A third of a quarter note has no exact binary value and, at 137 BPM, isn't a whole number of
// sub-blocks. Sixteen bars give such errors time to grow until a bar line gains or loses a step.
TEST (Arpeggiator, TripletStepsRestartOnEveryBarOverManyBars)
{
    Rig rig;
    rig.arp.setSyncMode (1);
    rig.arp.setTempo (137.0f);
    rig.arp.setStepIndex (stepEighthTriplet); // twelve to the bar
    rig.arp.setBarReset (1);
    rig.arp.setMode (modeUp);
    rig.arp.setRange (oneOctave);
    rig.arp.setOrder (playingOrder);
    rig.arp.setEnabled (true);
    const int keys[] = { 60, 62, 64, 65, 67 };
    for (int key : keys)
        rig.press (key);
    const double advance = 137.0 * 16.0 / 60.0 / 48000.0;
    // The result is cut down to a whole number of sub-blocks, so the last one starts just before
    // 64 quarter notes and the step of the seventeenth bar stays out.
    rig.run ((int) (64.0 / advance)); // 16 bars

    std::vector<double> stepPositions;
    for (int t : rig.stepTicks())
        stepPositions.push_back (t * advance);
    std::vector<double> grid;
    std::vector<int> notes;
    // With five keys and twelve steps a bar ends in the middle of the pattern, on key 62, and the
    // next begins again with 60. Without the restart step 12 would play keys[12 % 5], which is 64.
    for (int i = 0; i < 16 * 12; ++i)
    {
        grid.push_back (i / 3.0);
        notes.push_back (keys[(i % 12) % 5]);
    }
    expectStepsOnGrid (stepPositions, grid, advance);
    EXPECT_EQ (show (rig.steps()), show (singles (notes)));
}

TEST (Arpeggiator, ChangingTheStepLengthMovesOntoTheNewGrid)
{
    Rig rig;
    rig.arp.setSyncMode (1);
    rig.arp.setTempo (120.0f);
    rig.arp.setStepIndex (stepSixteenth);
    rig.arp.setEnabled (true);
    rig.press (60);
    // Stops at 1.1 quarter notes, between two sixteenths, after the step at 1.0.
    rig.run ((int) (1.1 / quartersPerTick120At48k));
    rig.arp.setStepIndex (stepDottedQuarter);
    rig.run ((int) (3.5 / quartersPerTick120At48k));

    std::vector<double> stepPositions;
    for (int t : rig.stepTicks())
        stepPositions.push_back (t * quartersPerTick120At48k);
    // The new grid is counted from the start of the song in multiples of 1.5, so the next step
    // comes at 1.5. Counting from the last step would give 2.5, and counting from the moment of
    // the change 2.6.
    expectStepsOnGrid (stepPositions, { 0, 0.25, 0.5, 0.75, 1.0, 1.5, 3.0, 4.5 }, quartersPerTick120At48k);
}

TEST (Arpeggiator, HostTempoAndPositionIgnoreOnlyNonFiniteValues)
{
    Rig rig;
    rig.arp.setSyncMode (2);
    rig.arp.setStepIndex (stepSixteenth);
    rig.arp.setEnabled (true);
    rig.press (60);
    rig.drain();

    constexpr int ticksPerBlock = 32;
    // One host block of 512 samples: position, tempo and transport are handed over once, before
    // its 32 clocks.
    const auto block = [&rig] (double ppq, double bpm, bool playing) {
        rig.arp.syncToHost (ppq, bpm, playing);
        rig.run (ticksPerBlock);
    };

    // Pre-roll from -1: the first step waits for the song start.
    double song = -1.0;
    // The 50 blocks run from -1 to about 0.07 quarter notes, so the step at 0 is the only one in
    // them. It is due after 1500 sub-blocks.
    for (int i = 0; i < 50; ++i, song += ticksPerBlock * quartersPerTick120At48k)
        block (song, 120.0, true);
    const auto startTicks = rig.stepTicks();
    ASSERT_FALSE (startTicks.empty());
    EXPECT_NEAR (startTicks.front(), 1.0 / quartersPerTick120At48k, 1.0);

    // Non-finite values leave the clock running where it is, at the last tempo.
    const size_t before = rig.stepTicks().size();
    // Each bad value lasts 24 blocks, or 768 sub-blocks. That is more than two sixteenths, so each
    // of them has steps to disturb.
    for (const double bad : { NAN, INFINITY, -INFINITY })
        for (int i = 0; i < 24; ++i)
            block (bad, bad, true);
    const auto ticks = rig.stepTicks();
    ASSERT_GT (ticks.size(), before + 2);
    // The first gap checked reaches back to the last step before the bad values, so a jump at the
    // change would show as well. ticks[i - 1] exists because startTicks was found not to be empty.
    for (size_t i = before; i < ticks.size(); ++i)
        EXPECT_NEAR (ticks[i] - ticks[i - 1], 0.25 / quartersPerTick120At48k, 1.0) << "step " << i;

    // A tempo of 0 with the transport stopped stands the clock still.
    const size_t stopped = ticks.size();
    for (int i = 0; i < 100; ++i)
        block (0.0, 0.0, false);
    EXPECT_EQ (rig.stepTicks().size(), stopped);
}

//==============================================================================
TEST (Arpeggiator, HeldKeysUnderThePedal)
{
    // + press, - release, P pedal down, p pedal up, R reset controllers, X all notes off.
    struct Case { const char* name; std::vector<std::string> actions; std::vector<int> held; };
    // A count of let-go keys that has reached the number of held keys makes the next press start a
    // new chord. In the case with three releases of 60, counting each would give 3 of 3 keys and
    // 69 would wrongly replace the chord. Releasing 50 and 51 with two keys held checks the same
    // for keys that aren't in the list. A key pressed again leaves the count and goes to the end
    // of the list.
    const Case cases[] = {
        { "keys let go under the pedal stay", { "+60", "+64", "P", "-60", "-64" }, { 60, 64 } },
        { "pedal up drops them", { "+60", "+64", "P", "-60", "p" }, { 64 } },
        { "a new key after all were let go replaces the chord", { "+60", "+64", "P", "-60", "-64", "+67" }, { 67 } },
        { "a new key while one is still down joins", { "+60", "+64", "P", "-60", "+67" }, { 60, 64, 67 } },
        { "a key let go twice counts once", { "+60", "+64", "+67", "P", "-60", "-60", "-60", "+69" }, { 60, 64, 67, 69 } },
        { "letting go an unheld key counts nothing", { "+60", "+64", "P", "-50", "-51", "+67" }, { 60, 64, 67 } },
        { "re-pressing a let-go key makes it held again", { "+60", "+64", "P", "-60", "+60", "-64", "+67" }, { 64, 60, 67 } },
        { "releasing an unheld key keeps the rest", { "+60", "+64", "+67", "-50" }, { 60, 64, 67 } },
        { "re-pressing a key moves it last", { "+60", "+64", "+60" }, { 64, 60 } },
        { "reset controllers lifts the pedal", { "+60", "+64", "P", "-60", "R", "-64" }, {} },
        { "all notes off forgets every key", { "+60", "+64", "X", "+67" }, { 67 } },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        for (const auto& a : c.actions)
        {
            if (a == "P" || a == "p")
                rig.pedal (a == "P");
            else if (a == "R" || a == "X")
                rig.arp.handleMidi (controller, a == "R" ? 121 : 123, 0);
            else if (a[0] == '+')
                rig.press (std::stoi (a.substr (1)));
            else
                rig.release (std::stoi (a.substr (1)));
        }
        EXPECT_EQ (rig.held(), c.held) << c.name;
    }
}

TEST (Arpeggiator, PedalKeepsThePatternAndControllersClearIt)
{
    Rig rig;
    setUpFree (rig.arp, modeUp, byPitch, oneOctave);
    rig.press (60);
    rig.press (64);
    rig.pedal (true);
    rig.release (60);
    rig.release (64);
    rig.run (3 * freeInterval);
    EXPECT_EQ (show (rig.steps()), show (singles ({ 60, 64, 60 })));

    // Controller 123 ends the sounding note at once and clears the pattern;
    // the engine sees the controller too.
    rig.out.clear();
    // A return of false means the caller still has to handle the message itself.
    EXPECT_FALSE (rig.arp.handleMidi (controller, 123, 0));
    rig.drain();
    // The two messages are a note-off for 60, the note of the third step, and controller 121. The
    // order matters: the sounding note is ended first.
    ASSERT_EQ (rig.out.size(), 2u);
    EXPECT_EQ (rig.out[0].message.status, noteOff);
    EXPECT_EQ (rig.out[0].message.data1, 60);
    EXPECT_EQ (rig.out[1].message.status, controller);
    EXPECT_EQ (rig.out[1].message.data1, 121);
    EXPECT_EQ (rig.arp.getNumHeldNotes(), 0);
    rig.run (3 * freeInterval);
    EXPECT_TRUE (rig.steps().empty());
}

TEST (Arpeggiator, WhatItConsumes)
{
    struct Case { const char* name; uint8_t status, data1, data2; bool consumedWhenOn; };
    // When the arpeggiator is on, it swallows notes on any channel, velocity 0 included, and the
    // pedal going down, so the engine doesn't hold notes on its own. The pedal going up and the
    // controllers that silence or reset still go through.
    const Case cases[] = {
        { "note-on", 0x93, 60, 100, true },
        { "note-off", 0x83, 60, 0, true },
        { "note-on with velocity 0", 0x90, 60, 0, true },
        { "pedal down", 0xB0, 64, 127, true },
        { "pedal up", 0xB0, 64, 0, false },
        { "all sound off", 0xB0, 120, 0, false },
        { "reset controllers", 0xB0, 121, 0, false },
        { "all notes off", 0xB0, 123, 0, false },
        { "modulation wheel", 0xB0, 1, 64, false },
        { "pitch bend", 0xE0, 0, 64, false },
    };

    for (const bool on : { false, true })
        for (const auto& c : cases)
        {
            Arpeggiator arp;
            arp.setEnabled (on);
            // When switched off it consumes nothing, so on false turns each expected value into
            // false.
            EXPECT_EQ (arp.handleMidi (c.status, c.data1, c.data2), on && c.consumedWhenOn) << c.name << (on ? " (on)" : " (off)");
        }
}

TEST (Arpeggiator, SwitchingOffMidChordHandsTheKeysOver)
{
    Rig rig;
    setUpFree (rig.arp, modeUp, playingOrder, oneOctave);
    rig.press (64, 30);
    rig.press (60, 90);
    rig.press (67, 50);
    rig.pedal (true);
    rig.release (67);
    rig.run (2 * freeInterval - 10); // E, then C, which is still sounding

    // Messages queued by switching off stay in the queue here, because clearing out removes only
    // those already popped. The run further down would bring them up and fail the check for an
    // empty log.
    rig.arp.setEnabled (false);
    rig.out.clear();
    EXPECT_EQ (rig.held(), (std::vector<int> { 64, 60, 67 }));
    EXPECT_EQ (rig.arp.getNoteVelocity (64), 30);
    EXPECT_EQ (rig.arp.getNoteVelocity (60), 90);
    EXPECT_EQ (rig.arp.getNoteVelocity (67), 50);
    EXPECT_TRUE (rig.arp.isHoldDown());

    // The engine now plays the handed-over keys; a late note-off from the
    // pattern would cut the C it just started.
    rig.run (3 * freeInterval);
    EXPECT_TRUE (rig.out.empty());

    // While off, keys pass through and are still followed.
    EXPECT_FALSE (rig.arp.handleMidi (noteOn, 72, 100));
    // Lifting the pedal drops 67, which had been let go under it. 64 and 60 are still down and
    // stay, and the new 72 follows them.
    EXPECT_FALSE (rig.arp.handleMidi (controller, 64, 0));
    EXPECT_EQ (rig.held(), (std::vector<int> { 64, 60, 72 }));

    // Switching on again plays from the keys already down.
    rig.arp.setEnabled (true);
    rig.run (2 * freeInterval);
    ASSERT_FALSE (rig.out.empty());
    EXPECT_EQ (rig.out.front().message.status, controller);
    EXPECT_EQ (rig.out.front().message.data1, 123);
    EXPECT_FALSE (rig.steps().empty());
}

//==============================================================================
namespace
{
// Replays the queue as the engine's voices would see it: a note-off ends every
// voice of its note number.
std::set<int> stillSounding (const std::vector<Output>& out)
{
    // A set holds each note number once, so one note-off is enough after several note-ons of the
    // same number. The result depends on the order of the messages and not on their ticks.
    std::set<int> sounding;
    for (const auto& o : out)
    {
        if (o.message.status == noteOn)
            sounding.insert (o.message.data1);
        else if (o.message.status == noteOff)
            sounding.erase (o.message.data1);
    }
    return sounding;
}
} // namespace

TEST (Arpeggiator, AFullKeyboardInChordOrderLosesNoNoteOff)
{
    // One step can queue 127 note-offs and 127 note-ons, 254 messages in all. With two octaves the
    // shifted keys above 127 fold down onto notes that are already in the chord; such a step still
    // has 127 note-ons but fewer different notes.
    for (const int rangeRow : { oneOctave, twoOctaves })
    {
        Rig rig;
        setUpFree (rig.arp, modeUp, chord, rangeRow);
        for (int key = 0; key < 128; ++key)
            rig.press (key);

        EXPECT_EQ (rig.arp.getNumHeldNotes(), Arpeggiator::maxHeldNotes);
        EXPECT_EQ (rig.arp.getHeldNote (126), 126);
        EXPECT_EQ (rig.arp.getHeldNote (127), -1) << "the 128th key is refused";

        rig.run (4 * freeInterval);
        const auto steps = rig.steps();
        ASSERT_EQ (steps.size(), 4u);
        for (const auto& step : steps)
            EXPECT_EQ (step.size(), 127u) << "range row " << rangeRow;

        // Key 127 was refused earlier, and its release here must do no harm to the others.
        for (int key = 0; key < 128; ++key)
            rig.release (key);
        rig.run (freeInterval);
        EXPECT_TRUE (stillSounding (rig.out).empty()) << "range row " << rangeRow;
    }
}

TEST (Arpeggiator, AFullQueueDelaysNoteOffsInsteadOfDroppingThem)
{
    Rig rig;
    setUpFree (rig.arp, modeUp, chord, oneOctave);
    for (int key = 40; key < 50; ++key)
        rig.press (key);
    rig.run (1);
    ASSERT_EQ (stillSounding (rig.out).size(), 10u);

    // Fill the queue to five free slots before the next step.
    for (int i = 0; i < 250; ++i)
        rig.arp.setEnabled (true);
    // Clocks the arpeggiator directly because run() would drain the queue without counting. Ten
    // notes have to end and five slots are free, so at least five note-offs must wait for a later
    // clock.
    rig.arp.clock();
    int queued = 0;
    Arpeggiator::Message m;
    while (rig.arp.popMessage (m))
    {
        rig.out.push_back ({ rig.tick, m });
        ++queued;
    }
    EXPECT_EQ (queued, 255) << "the queue never wraps over unread messages";

    for (int key = 40; key < 50; ++key)
        rig.release (key);
    // The queue is empty again, so one more clock is enough to send the note-offs held back.
    rig.run (1);
    EXPECT_TRUE (stillSounding (rig.out).empty());
}
