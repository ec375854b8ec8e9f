/*
 * Checks the LFO's timing, shapes and fade-in against values worked out by hand. Phase is a 32-bit
 * count that wraps once per cycle, so an increment converts to hertz through 2^32 and the sample
 * rate. The timing tests prepare the LFO first, choose a division or free rate next, and then sync
 * or advance it before reading its public state. The shape and fade tests trigger it first,
 * because a silenced LFO renders zero.
 */
#include "engine/synclfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double twoTo32 = 4294967296.0;

// Fills both views of each row: the float value and the byte holding its whole part. Code under
// test may read either, so they must agree.
EngineParameterStore defaultStore()
{
    EngineParameterStore s;
    for (int i = 0; i < numEngineParameters; ++i)
        s.values[i] = engineParameterDefs[i].defaultValue;
    for (int i = 0; i < numEngineParameters; ++i)
        s.bytes[i] = static_cast<uint8_t> (s.values[i]);
    return s;
}

// Keeps the two views in step but does not clamp. Callers must pass a value that fits a byte,
// since converting a float outside that range is undefined.
void setRow (EngineParameterStore& s, int row, float v)
{
    s.values[row] = v;
    s.bytes[row] = static_cast<uint8_t> (v);
}

// An increment is the phase added per sample. At 176400 Hz, 2 Hz needs 48695.77 steps, which
// truncates to 48695 and reads back here as about 1.99997 Hz.
double cyclesPerSecond (uint32_t increment, double rate)
{
    return increment * rate / twoTo32;
}
} // namespace

TEST (SyncLfo, SyncedDivisionsRunAtTheirTempoFrequencies)
{
    struct Case { int step; double bpm; double rate; double hz; };
    const Case cases[] = {
        { 11, 120.0, 176400.0, 2.0 },       // a quarter note at 120 BPM
        { 11, 120.0, 64000.0, 2.0 },
        { 0, 120.0, 192000.0, 2.0 / 32.0 }, // 32 quarter notes
        { 23, 90.0, 176400.0, 1.5 * 16.0 }, // a sixty-fourth note
        { 16, 140.0, 176400.0, 140.0 / 60.0 * 3.0 },    // a triplet eighth,
    };
    for (const auto& c : cases)
    {
        SyncLfo lfo;
        lfo.prepare (c.rate);
        lfo.setDivision (c.step);
        // The position is marked invalid, yet the tempo must still be taken.
        lfo.syncToHost (0.0, c.bpm, false);
        // Truncation to whole phase steps costs at most one step per sample.
        EXPECT_NEAR (cyclesPerSecond (lfo.syncedIncrement, c.rate), c.hz, c.rate / twoTo32) << "step " << c.step;

        // The engine advances 16 samples at a time.
        const uint32_t before = lfo.phase;
        lfo.advance (true, 16);
        // Unsigned subtraction gives the right distance even when the phase wraps past 2^32 during
        // the advance.
        EXPECT_EQ (lfo.phase - before, 16u * lfo.syncedIncrement) << "step " << c.step;
    }
}

TEST (SyncLfo, FreeRatesFollowTheirTable)
{
    struct Case { float row; double hz; };
    // Rows outside 0 to 10 take the nearest end. Row 4.5 lies halfway between the entries 1.302469
    // and 3.7, giving about 2.5012 Hz.
    const Case cases[] = { { -1.0f, 0.02 }, { 0.0f, 0.02 }, { 5.0f, 3.7 }, { 4.5f, 0.5 * (1.302469 + 3.7) },
                           { 10.0f, 30.0 }, { 11.0f, 30.0 } };
    constexpr double rate = 176400.0;
    for (const auto& c : cases)
    {
        EXPECT_NEAR (lfoFreeRateHz (c.row), c.hz, 1.0e-5) << c.row;
        SyncLfo lfo;
        lfo.prepare (rate);
        lfo.setRateHz (lfoFreeRateHz (c.row));
        EXPECT_NEAR (cyclesPerSecond (lfo.getFreeIncrement(), rate), c.hz, rate / twoTo32) << c.row;
    }
}

TEST (SyncLfo, UpdateLfoRateTakesSyncStepOrFreeRate)
{
    SyncLfo lfo;
    lfo.prepare (176400.0);
    auto store = defaultStore();

    setRow (store, EngineRow::LFOSYNC, 1.0f);
    setRow (store, EngineRow::LFOSTEP, 11.0f);
    updateLfoRate (lfo, store);
    EXPECT_EQ (lfo.periodBeats, 1.0);

    setRow (store, EngineRow::LFOSYNC, 0.0f);
    setRow (store, EngineRow::LFORATE, 5.0f);
    updateLfoRate (lfo, store);
    EXPECT_EQ (lfo.periodBeats, 1.0); // the synced step is kept for later
    EXPECT_NEAR (cyclesPerSecond (lfo.getFreeIncrement(), 176400.0), 3.7, 1.0e-5);
}

TEST (SyncLfo, HostPositionSetsThePhase)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // About 0.071 of a cycle, which matches none of the expected phases, so a position that was
    // ignored can be told from one that was applied.
    constexpr uint32_t untouched = 0x12345678u;
    // The expected phase is the fractional part of ppq / period, rounded down: 10.5 / 4 = 2.625
    // gives 0.625, and -1 / 4 = -0.25 gives 0.75. Negative cycles mark inputs that must leave the
    // phase alone.
    struct Case { const char* name; double ppq; double period; bool valid; double cycles; };
    const Case cases[] = {
        { "10.5 quarters of 4", 10.5, 4.0, true, 0.625 },
        { "song start", 0.0, 4.0, true, 0.0 },
        { "pre-roll", -1.0, 4.0, true, 0.75 },
        { "far pre-roll", -4001.0, 4.0, true, 0.75 },
        { "huge position", 1.0e300, 1.0, true, 0.0 },
        { "one sixty-fourth", 0.03125, 0.0625, true, 0.5 },
        { "not a number", nan, 4.0, true, -1.0 },
        { "infinite", inf, 4.0, true, -1.0 },
        { "minus infinite", -inf, 4.0, true, -1.0 },
        { "not valid", 10.5, 4.0, false, -1.0 },
    };
    for (const auto& c : cases)
    {
        SyncLfo lfo;
        lfo.setPeriod (c.period);
        lfo.phase = untouched;
        lfo.syncToHost (c.ppq, 120.0, c.valid);
        if (c.cycles < 0.0)
            EXPECT_EQ (lfo.phase, untouched) << c.name;
        else
            EXPECT_NEAR (lfo.phase / twoTo32, c.cycles, 1.0e-9) << c.name;
    }
}

TEST (SyncLfo, HostTempoIsTakenUnlessNotFinite)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* name; double bpm; double storedBpm; };
    // Finite tempos are clamped to 0 up to maxBpm, while a non-finite one leaves the initial 120
    // in place.
    const Case cases[] = {
        { "ordinary", 93.5, 93.5 },
        { "zero", 0.0, 0.0 },
        { "negative", -50.0, 0.0 },
        { "huge", 1.0e12, SyncLfo::maxBpm },
        { "not a number", nan, 120.0 },
        { "infinite", inf, 120.0 },
    };
    for (const auto& c : cases)
    {
        SyncLfo lfo;
        lfo.prepare (176400.0);
        lfo.setDivision (23);
        lfo.syncToHost (0.0, c.bpm, true);
        EXPECT_EQ (lfo.bpm, c.storedBpm) << c.name;
        EXPECT_EQ (lfo.syncedIncrement, static_cast<uint32_t> (lfo.incrementPerBpm * c.storedBpm)) << c.name;
    }
}

TEST (SyncLfo, ShapesKeepTheirIndices)
{
    // Stored presets select shapes by these indices.
    struct Case { int shape; double x; float value; };
    // The sine falls first, reaching -1 at a quarter cycle, and the square has already switched at
    // exactly 0.5.
    const Case cases[] = {
        { SyncLfo::triangle, 0.0, -1.0f }, { SyncLfo::triangle, 0.5, 1.0f }, { SyncLfo::triangle, 0.25, 0.0f },
        { SyncLfo::sine, 0.0, 0.0f }, { SyncLfo::sine, 0.25, -1.0f }, { SyncLfo::sine, 0.75, 1.0f },
        { SyncLfo::square, 0.1, 1.0f }, { SyncLfo::square, 0.5, -1.0f },
        { SyncLfo::sawUp, 0.0, -1.0f }, { SyncLfo::sawUp, 0.75, 0.5f },
        { SyncLfo::sawDown, 0.0, 1.0f }, { SyncLfo::sawDown, 0.75, -0.5f },
    };
    EXPECT_EQ (SyncLfo::triangle, 0);
    EXPECT_EQ (SyncLfo::sine, 1);
    for (const auto& c : cases)
    {
        SyncLfo lfo;
        lfo.triggerFull();
        // Set after the trigger, so nothing the trigger does to the phase can affect the sample
        // point.
        lfo.phase = static_cast<uint32_t> (c.x * twoTo32);
        EXPECT_NEAR (lfo.renderShape (c.shape), c.value, 1.0e-6f) << "shape " << c.shape << " at " << c.x;
    }
}

TEST (SyncLfo, SampleAndHoldDrawsOnlyAfterAWrap)
{
    SyncLfo lfo;
    lfo.prepare (176400.0);
    lfo.triggerFull();
    lfo.setRateHz (1000.0);
    float held = lfo.renderShape (SyncLfo::sampleAndHold);
    int draws = 0;
    // 11025 blocks of 16 samples make 176400. A cycle lasts 11.025 blocks, so one advance crosses
    // at most one wrap. The tolerance covers the ends of the run and a draw that happens to repeat
    // the held value.
    for (int block = 0; block < 11025; ++block) // one second: 1000 wraps
    {
        lfo.advance (false, 16);
        const float v = lfo.renderShape (SyncLfo::sampleAndHold);
        ASSERT_GE (v, -1.0f);
        ASSERT_LT (v, 1.0f);
        draws += v != held ? 1 : 0;
        held = v;
    }
    EXPECT_NEAR (draws, 1000, 2);
}

TEST (SyncLfo, DelayFadesInAfterATrigger)
{
    constexpr double rate = 176400.0;
    constexpr double blocksPerSecond = rate / 16.0;
    struct Case { float delayRow; double silentSeconds; double fullSeconds; };
    // The delay in seconds is the row squared times 0.025: row 10 gives 2.5 s and row 5 gives
    // 0.625 s. The first two thirds are silent and the last third fades in.
    for (const auto c : { Case { 10.0f, 2.5 * 2.0 / 3.0, 2.5 }, Case { 5.0f, 0.625 * 2.0 / 3.0, 0.625 } })
    {
        SyncLfo lfo;
        lfo.prepare (rate);
        lfo.setDelay (c.delayRow * c.delayRow * 0.025f);
        lfo.trigger (true);
        // If a point is never reached, -1 stays and fails the comparison below.
        int firstSound = -1, firstFull = -1;
        for (int block = 1; block < static_cast<int> (4.0 * blocksPerSecond) && firstFull < 0; ++block)
        {
            // The result is dropped because the call itself moves the fade on by one block.
            lfo.renderShape (SyncLfo::square);
            if (firstSound < 0 && lfo.fade() > 0.0f)
                firstSound = block;
            if (lfo.fade() >= 1.0f)
                firstFull = block;
        }
        // Within a millisecond: the ramp sums float steps.
        EXPECT_NEAR (firstSound / blocksPerSecond, c.silentSeconds, 1.0e-3) << c.delayRow;
        EXPECT_NEAR (firstFull / blocksPerSecond, c.fullSeconds, 1.0e-3) << c.delayRow;
    }
}

TEST (SyncLfo, TriggerModes)
{
    SyncLfo lfo;
    lfo.setDelay (0.0f);
    lfo.trigger (true);
    EXPECT_EQ (lfo.fade(), 1.0f); // no delay: full depth at once

    lfo.trigger (false);
    EXPECT_EQ (lfo.renderShape (SyncLfo::square), 0.0f);

    lfo.setDelay (1.0f);
    lfo.triggerFull();
    EXPECT_EQ (lfo.renderShape (SyncLfo::square), 1.0f); // the delay is skipped

    // The delay is still 1 here, so repeated rendering also shows that no fade-in starts again by
    // itself.
    lfo.silence();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (lfo.renderShape (SyncLfo::square), 0.0f);
}
