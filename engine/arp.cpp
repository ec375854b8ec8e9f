/*
 * Turns a set of held keys into a timed stream of note messages. Host messages update the key
 * sets, and each call of clock() moves either a free-running accumulator or a position in quarter
 * notes. When that reaches a step, the notes of the last step are ended, a key or the whole chord
 * is chosen from the held keys, and the result goes into a ring buffer that popMessage() empties.
 * Setters mostly store a value and refresh a derived increment, or raise a flag such as
 * resyncPending or restartPending that a later step acts on. Keys and sounding notes are tracked
 * apart, so letting go of a key does not itself end a note.
 */
#include "engine/arp.h"

#include "engine/par-def.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr uint8_t noteOnStatus = 144;
constexpr uint8_t noteOffStatus = 128;
constexpr uint8_t controllerStatus = 176;

constexpr int sustainController = 64;
constexpr int allSoundOffController = 120;
constexpr int resetControllersController = 121;
constexpr int allNotesOffController = 123;

// The fixed seed makes the random modes repeat the same picks after each reset(). It is odd and is
// multiplied by the odd factors 1023 and 31, so the state stays odd and cannot get stuck at zero.
constexpr uint32_t randomSeed = 0x33445577u;
constexpr uint8_t defaultVelocity = 64;
constexpr int maxExtraOctaves = 3;

// Sub-blocks are 16 samples: 1/16 of the sample rate per second, and the tempo in
// quarter notes per minute times 16/60 gives quarter notes per sub-block and Hz.
constexpr double subBlocksPerSample = 0.0625;
constexpr double quartersPerSubBlockPerBpmHz = 0.26666666666666666;
constexpr float rateStepsPerRowUnit = 2.5f;
constexpr double minFreeRateHz = 0.01;
constexpr double accumulatorCycle = 4294967296.0;

// Step lengths in 96ths of a quarter note, shortest first; step index i reads
// entry 23 - i, so index 0 is 12 quarter notes and index 23 a sixty-fourth.
constexpr int numSteps = 24;
constexpr int stepLengths96[numSteps] = { 6,   8,   9,   12,  16,  18,  24,  32,  36,  48,  64,  72,
                                          96,  128, 144, 192, 256, 288, 384, 512, 576, 768, 1024, 1152 };

// Down starts downwards, every other mode upwards.
constexpr int directionByMode[4] = { -1, +1, +1, +1 };

constexpr int modeDown = 0;
constexpr int modeUpDown = 1;
constexpr int modeRandom = 3;
constexpr int orderPlaying = 1;
constexpr int orderChord = 2;

using NoteSet = std::array<uint64_t, 2>;

// The key must lie in 0..127, since it indexes the two words directly: key 70 is bit 6 of word 1.
bool contains (const NoteSet& s, int key) noexcept { return ((s[(std::size_t) key >> 6] >> (key & 63)) & 1u) != 0; }
void insert (NoteSet& s, int key) noexcept { s[(std::size_t) key >> 6] |= uint64_t { 1 } << (key & 63); }
void erase (NoteSet& s, int key) noexcept { s[(std::size_t) key >> 6] &= ~(uint64_t { 1 } << (key & 63)); }
bool isEmpty (const NoteSet& s) noexcept { return (s[0] | s[1]) == 0; }

// Every step length is a whole number of 96ths, so step times are too. Summing
// lengths like 2/3 drifts a hair below the bar line, where the bar test and the
// reset grid would miss it; pull such times back onto the exact 96th.
double snapToStepGrid (double quarters) noexcept
{
    constexpr double unitsPerQuarter = 96.0;
    // A millionth of a 96th is far wider than the rounding error of a sum, yet far narrower than
    // the gap between two grid times, so a position truly off the grid is returned unchanged.
    constexpr double toleranceUnits = 1.0e-6;
    const double units = quarters * unitsPerQuarter;
    const double nearest = std::round (units);
    return std::abs (units - nearest) < toleranceUnits ? nearest / unitsPerQuarter : quarters;
}

// Drops whole octaves, so the pitch class survives: key 120 three octaves up is 156, which comes
// down through 144 and 132 to 120.
int foldIntoMidiRange (int note) noexcept
{
    while (note > 127)
        note -= 12;
    return note;
}
} // namespace

Arpeggiator::Arpeggiator() noexcept
{
    reset();
}

void Arpeggiator::reset() noexcept
{
    enabled = false;
    syncMode = 0;
    velocityMode = 0;
    setMode (0);
    order = 0;
    setRange (0);
    stepIndex = 0;
    barReset = 0;
    tempoBpm = 120.0f;

    clearKeys();
    holdDown = false;
    noteVelocity.fill (0);
    lastVelocity = defaultVelocity;

    // Sounding notes are forgotten here without queueing note-offs, and the queue is emptied
    // below, so whoever plays the messages has to silence its own voices.
    sounding = {};
    unsentNoteOffs = {};
    lastNotePlayed = -1;
    stepPosition = 0;
    octaveCounter = 0;
    randomState = randomSeed;

    freeAccumulator = 0;
    positionQuarters = 0.0;
    nextStepQuarters = 0.0;
    tempoInUseBpm = tempoBpm;
    hostSampleRate = 44100.0f;
    resyncPending = false;
    hostPlaying = false;
    restartPending = false;

    loopStart = 0.0;
    loopEnd = 0.0;
    looping = false;

    writeIndex = 0;
    readIndex = 0;

    // The two updates come last because they divide by hostSampleRate and read the rate and the
    // tempo in use, all set above.
    rateStepsPerSecond = engineParameterDefs[EngineRow::ARPRATE].defaultValue * rateStepsPerRowUnit;
    updateFreeStep();
    updateAdvance();
}

void Arpeggiator::prepare (float hostSampleRateHz) noexcept
{
    // The rate is a divisor in both clock increments; a zero, negative or non-finite one is
    // ignored and the earlier rate stays.
    if (! (std::isfinite (hostSampleRateHz) && hostSampleRateHz > 0.0f))
        return;

    hostSampleRate = hostSampleRateHz;
    updateFreeStep();
    updateAdvance();
    resyncPending = true;
}

//==============================================================================
void Arpeggiator::setEnabled (bool shouldBeOn) noexcept
{
    enabled = shouldBeOn;

    if (shouldBeOn)
    {
        // Goes into the queue ahead of the first step's notes. Calling this again while already on
        // queues it again and forces another immediate step.
        push (controllerStatus, allNotesOffController, 0);
        // At the top of its range the accumulator wraps on the next addition of a non-zero
        // freeStep, and a wrap is what counts as a step.
        freeAccumulator = 0xFFFFFFFFu; // step at the next sub-block

        if (syncMode == 1)
        {
            // With both times at zero the next clock() finds the step due, and a step time of
            // exactly 0 also restarts the pattern.
            positionQuarters = 0.0;
            nextStepQuarters = 0.0;
        }
    }
    else
    {
        // The engine has just silenced every voice and takes over the held keys;
        // a late note-off from here would cut one of the notes it hands over.
        sounding = {};
        unsentNoteOffs = {};
        lastNotePlayed = -1;
    }
}

void Arpeggiator::setMode (int modeRow) noexcept
{
    mode = modeRow & 3;
    // The direction is reset with the mode, because up and down may have left it reversed; the
    // step position and octave carry on.
    direction = directionForMode();
}

void Arpeggiator::setRange (int rangeRow) noexcept
{
    rangeOctaves = std::clamp (maxExtraOctaves - rangeRow, 0, maxExtraOctaves);
}

void Arpeggiator::setRate (float rateRow) noexcept
{
    rateStepsPerSecond = rateRow * rateStepsPerRowUnit;
    updateFreeStep();
}

void Arpeggiator::setBarReset (int barResetRow) noexcept
{
    // The clamp matters beyond the selection: clock() uses this value as a shift count.
    barReset = std::clamp (barResetRow, 0, 3);
}

void Arpeggiator::setVelocityMode (int velocityRow) noexcept
{
    velocityMode = velocityRow;
}

void Arpeggiator::setOrder (int orderRow) noexcept
{
    order = orderRow;
}

// Switching to the internal tempo takes effect at once. Leaving it keeps the tempo in use until
// syncToHost() brings another.
void Arpeggiator::setSyncMode (int syncRow) noexcept
{
    syncMode = syncRow;

    if (syncMode == 1)
    {
        tempoInUseBpm = tempoBpm;
        updateAdvance();
    }
}

void Arpeggiator::setStepIndex (int stepRow) noexcept
{
    stepIndex = std::clamp (stepRow, 0, numSteps - 1);
    // The next step time still lies on the old step length's grid; clock() moves it to the new
    // one.
    resyncPending = true;
}

void Arpeggiator::setTempo (float bpm) noexcept
{
    tempoBpm = bpm;

    if (syncMode == 1)
    {
        tempoInUseBpm = tempoBpm;
        updateAdvance();
    }
}

void Arpeggiator::setEngineRow (int row, float value) noexcept
{
    // Clamped before the cast, since converting a float outside the range of int is undefined. The
    // cast truncates, so 1.9 selects 1, and a non-finite value selects 0.
    const auto asInt = [value] { return std::isfinite (value) ? static_cast<int> (std::clamp (value, -1000.0f, 1000.0f)) : 0; };

    switch (row)
    {
        case EngineRow::ARPON:      setEnabled (asInt() != 0); break;
        case EngineRow::ARPMODE:    setMode (asInt()); break;
        case EngineRow::ARPRANGE:   setRange (asInt()); break;
        case EngineRow::ARPRATE:    setRate (value); break;
        case EngineRow::ARPRESET:   setBarReset (asInt()); break;
        case EngineRow::ARPVELMODE: setVelocityMode (asInt()); break;
        case EngineRow::ARPORDER:   setOrder (asInt()); break;
        case EngineRow::ARPSYNC:    setSyncMode (asInt()); break;
        case EngineRow::ARPSTEP:    setStepIndex (asInt()); break;
        case EngineRow::ARPBPM:     setTempo (value); break;
        default: break;
    }
}

//==============================================================================
bool Arpeggiator::handleMidi (uint8_t status, uint8_t data1, uint8_t data2) noexcept
{
    const int kind = status & 0xF0;
    const int key = data1 & 127;

    if (kind == noteOnStatus && data2 > 0)
    {
        noteOn (key, data2);
        return enabled;
    }

    // A note-on still unhandled at this point has velocity 0, which MIDI defines as a note-off.
    if (kind == noteOffStatus || kind == noteOnStatus)
    {
        noteOff (key);
        return enabled;
    }

    if (kind != controllerStatus)
        return false;

    switch (data1)
    {
        case sustainController:
            holdDown = data2 != 0;
            if (holdDown)
                return enabled;
            // Pedal up drops the keys let go meanwhile, and the message is reported as not
            // consumed even while on.
            releaseHeld();
            return false;

        case allSoundOffController:
        case allNotesOffController:
            clearKeys();
            stopSounding();
            push (controllerStatus, resetControllersController, 0);
            return false;

        case resetControllersController:
            holdDown = false;
            releaseHeld();
            return false;

        default:
            return false;
    }
}

void Arpeggiator::noteOn (int key, uint8_t velocity) noexcept
{
    // Every held key was let go under the pedal: a new key replaces the chord.
    if (heldCount != 0 && heldCount <= releasedCount)
        releaseHeld();

    // Tested before the key is inserted, and only when no arpeggiated note is left sounding. If
    // one still sounds, the new key waits for the running step instead of cutting it short.
    if (heldCount == 0 && lastNotePlayed == -1)
        restartFromSilence();

    // Pressing a held key again moves it to the end of the playing order and clears its released
    // mark, so the list never holds a key twice.
    removeNote (key);

    if (heldCount >= maxHeldNotes)
        return;

    insert (heldSet, key);
    heldList[(std::size_t) heldCount++] = static_cast<uint8_t> (key);
    noteVelocity[(std::size_t) key] = velocity;
    lastVelocity = velocity;

    // Keeps a downward run in its octave when the chord grows at the bottom position: with three
    // keys, position 0 becomes 2 and the next step plays index 1, instead of wrapping to the top
    // and changing octave.
    if (mode == modeDown && heldCount > 2 && stepPosition == 0)
        stepPosition = heldCount - 1;
}

void Arpeggiator::noteOff (int key) noexcept
{
    if (! holdDown)
    {
        removeNote (key);
        return;
    }

    // Marking a key just once keeps releasedCount equal to the size of the set, which noteOn()
    // relies on when it compares it with heldCount.
    if (contains (heldSet, key) && ! contains (releasedWhileHolding, key))
    {
        insert (releasedWhileHolding, key);
        ++releasedCount;
    }
}

void Arpeggiator::restartFromSilence() noexcept
{
    restartPending = true;
    freeAccumulator = 0xFFFFFFFFu;

    // A playing host owns the position in mode 2, so the first note then waits for the host's
    // grid; otherwise the grid starts at zero and the step comes at the next sub-block.
    if (! (hostPlaying && syncMode == 2))
    {
        positionQuarters = 0.0;
        nextStepQuarters = 0.0;
    }
}

void Arpeggiator::removeNote (int key) noexcept
{
    // The range test comes first because the set lookup would index outside its two words.
    if (key < 0 || key > 127 || ! contains (heldSet, key))
        return;

    erase (heldSet, key);

    if (contains (releasedWhileHolding, key))
    {
        erase (releasedWhileHolding, key);
        --releasedCount;
    }

    const auto end = heldList.begin() + heldCount;
    const auto found = std::find (heldList.begin(), end, static_cast<uint8_t> (key));
    if (found != end)
    {
        // Closing the gap keeps the playing order. stepPosition is not adjusted and may now lie
        // past the end; nextNote() deals with that.
        std::copy (found + 1, end, found);
        --heldCount;
    }

    if (heldCount == 0)
        clearKeys();
}

void Arpeggiator::releaseHeld() noexcept
{
    for (int key = 0; key < 128 && releasedCount > 0; ++key)
        if (contains (releasedWhileHolding, key))
            removeNote (key);

    releasedWhileHolding = {};
    releasedCount = 0;
}

// Velocities are kept, so getNoteVelocity() still answers for keys already let go.
void Arpeggiator::clearKeys() noexcept
{
    heldList.fill (0);
    heldCount = 0;
    heldSet = {};
    releasedWhileHolding = {};
    releasedCount = 0;
}

void Arpeggiator::stopSounding() noexcept
{
    for (int key = 0; key < 128; ++key)
    {
        if (! contains (sounding, key) && ! contains (unsentNoteOffs, key))
            continue;

        // Each note moves from sounding to either the queue or the unsent set, so a full queue
        // delays its note-off but does not lose it. The queue is not drained during clock(), so
        // after one failed push the step's note-ons fail too and cannot overtake a waiting
        // note-off.
        erase (sounding, key);

        if (push (noteOffStatus, static_cast<uint8_t> (key), 0))
            erase (unsentNoteOffs, key);
        else
            insert (unsentNoteOffs, key);
    }

    lastNotePlayed = -1;
}

void Arpeggiator::flushUnsentNoteOffs() noexcept
{
    for (int key = 0; key < 128 && ! isEmpty (unsentNoteOffs); ++key)
        if (contains (unsentNoteOffs, key) && push (noteOffStatus, static_cast<uint8_t> (key), 0))
            erase (unsentNoteOffs, key);
}

//==============================================================================
void Arpeggiator::setLoop (double startPpq, double endPpq) noexcept
{
    loopStart = startPpq;
    loopEnd = endPpq;
    // An empty or reversed loop, or a bound that is NaN, counts as no loop.
    looping = startPpq < endPpq;
}

void Arpeggiator::syncToHost (double ppqPosition, double bpm, bool isPlaying) noexcept
{
    // Mode 1 runs on its own tempo and ignores the host's. The clamp keeps the narrowing to float
    // within range.
    if (syncMode != 1 && std::isfinite (bpm))
    {
        tempoInUseBpm = static_cast<float> (std::clamp (bpm, -static_cast<double> (FLT_MAX), static_cast<double> (FLT_MAX)));
        updateAdvance();
    }

    hostPlaying = isPlaying;

    // While the host is stopped its position is not taken, and clock() goes on advancing the
    // position by itself.
    if (isPlaying && syncMode == 2 && std::isfinite (ppqPosition))
        positionQuarters = ppqPosition;
}

//==============================================================================
void Arpeggiator::clock() noexcept
{
    if (! isEmpty (unsentNoteOffs))
        flushUnsentNoteOffs();

    bool stepNow = false;
    bool barResetNow = false;

    if (syncMode == 0)
    {
        const uint32_t before = freeAccumulator;
        freeAccumulator += freeStep;
        // Unsigned overflow marks the step: 4294967290 plus 10 gives 4, which is less than before.
        // freeStep stays below a full cycle, so one sub-block yields at most one step.
        stepNow = freeAccumulator < before;
    }
    else
    {
        const double stepLength = stepLengthQuarters();

        if (resyncPending)
        {
            // Drops the pending step onto a multiple of the new length, then moves it ahead if
            // that is already past. With length 1, a step due at 1.5 becomes 1.0, and at position
            // 1.2 it becomes 2.0.
            nextStepQuarters -= std::fmod (nextStepQuarters, stepLength);
            if (nextStepQuarters < positionQuarters)
                nextStepQuarters += stepLength;
            nextStepQuarters = snapToStepGrid (nextStepQuarters);
            resyncPending = false;
        }

        // Steps are tested against the start of the sub-block, so one falling inside a sub-block
        // plays at the next.
        double p0 = positionQuarters;
        positionQuarters += advanceQuarters;

        // Only a crossing of the loop end wraps: a host playing on past its loop
        // (started behind it) keeps its own position.
        const double loopLength = loopEnd - loopStart;
        if (looping && syncMode == 2 && p0 < loopEnd && positionQuarters >= loopEnd && std::isfinite (loopLength))
        {
            // All three times move by the same amount, so the distance to the next step survives
            // the wrap. In a loop from 0 to 4, a step due at 4.0 becomes 0.0 and still plays, now
            // as a pattern restart.
            nextStepQuarters -= loopLength;
            positionQuarters -= loopLength;
            p0 -= loopLength;
        }

        // The position jumped back: pick the grid up again from there.
        if (nextStepQuarters - p0 > stepLength && nextStepQuarters != 0.0)
            nextStepQuarters = snapToStepGrid (std::ceil (p0 / stepLength) * stepLength);

        if (p0 >= nextStepQuarters)
        {
            stepNow = true;
            // Kept because the bar test and the reset boundary concern the step being played,
            // while nextStepQuarters is about to be overwritten.
            const double next = nextStepQuarters;

            if (barReset != 0)
            {
                // int(next x 256) on a multiple of 4, 8 or 16 quarter notes.
                const double gridUnits = static_cast<double> (512 << barReset);
                // For setting 1 the grid is 1024, which is 4 quarter notes times 256. Truncation
                // forgives an error of under 1/256 above the boundary, and neighbouring 96ths are
                // wider apart than that.
                barResetNow = std::fmod (std::trunc (next * 256.0), gridUnits) == 0.0;
            }
            barResetNow = barResetNow || next == 0.0;

            double following = snapToStepGrid (next + stepLength);
            if (barReset != 0)
            {
                // The grid restarts at every reset boundary, whatever the step length.
                const double boundary = static_cast<double> (2 << barReset);
                // With a step length of 3 and a reset every 4, the step at 3 would be followed by
                // 6; the cap is (0 + 1) x 4, so the next step comes at 4 and restarts the pattern.
                const double cap = (std::floor (std::trunc (next) / boundary) + 1.0) * boundary;
                following = std::min (following, cap);
            }
            nextStepQuarters = following;

            // After a jump ahead the missed steps are skipped, not played one per sub-block: at
            // position 10.3 with length 1 the next step is 11.
            if (positionQuarters >= nextStepQuarters)
                nextStepQuarters = snapToStepGrid (std::ceil (positionQuarters / stepLength) * stepLength);
        }
    }

    if (! stepNow)
        return;

    // Runs before the test for held keys, so the last note also ends at the step after its key was
    // let go or the arpeggiator lost its keys.
    stopSounding();

    // The choice of a note takes remainders by heldCount, so it must not be reached with no keys.
    if (heldCount <= 0 || ! enabled)
        return;

    if (order == orderChord)
    {
        playChord (barResetNow);
        return;
    }

    // Must come before the note is computed, since nextNote() also sets octaveCounter. The
    // velocity is looked up by the held key, not by the transposed note.
    const int key = nextNote (barResetNow);
    const uint8_t velocity = velocityMode == 1 ? noteVelocity[(std::size_t) key] : lastVelocity;
    const int note = foldIntoMidiRange (key + 12 * octaveCounter);
    if (playNote (note, velocity))
        lastNotePlayed = note;
}

int Arpeggiator::nextNote (bool barResetNow) noexcept
{
    if (mode == modeRandom)
    {
        // The top byte picks the key and the top byte of s x 33 the octave. From the seed these
        // are 51 and 155, so four keys and three extra octaves give index 3 and octave 3.
        const uint32_t s = randomState;
        stepPosition = static_cast<int> ((s >> 24) % static_cast<uint32_t> (heldCount));
        octaveCounter = static_cast<int> (((s * 33u) >> 24) % static_cast<uint32_t> (rangeOctaves + 1));
        randomState = s * 1023u;
        return heldList[(std::size_t) stepPosition];
    }

    // A restart plays index 0 in the base octave in the down mode as well; the step after it wraps
    // to the top key of the highest octave.
    if (barResetNow || restartPending)
    {
        restartPending = false;
        stepPosition = 0;
        octaveCounter = 0;
        direction = directionForMode();
    }
    else
    {
        int i = stepPosition + direction;

        if (i < 0)
        {
            if (mode == modeUpDown && octaveCounter == 0)
            {
                // Turning at the bottom moves on at once so that the end key is not played twice:
                // three keys without extra octaves run 0, 1, 2, 1, 0, 1.
                direction = +1;
                i = stepPosition + 1;
            }
            else if (mode == modeUpDown)
            {
                --octaveCounter;
                i = heldCount - 1;
            }
            else
            {
                i = heldCount - 1;
                // Downwards, passing the lowest key goes one octave lower, and from the base
                // octave back to the highest.
                octaveCounter = octaveCounter == 0 ? rangeOctaves : octaveCounter - 1;
            }
        }
        else if (i >= heldCount)
        {
            if (mode == modeUpDown && octaveCounter >= rangeOctaves)
            {
                direction = -1;
                i = stepPosition - 1;
                // With a single key there is no index below to turn to, so the turn lowers the
                // octave instead.
                if (i < 0)
                {
                    octaveCounter = std::max (0, octaveCounter - 1);
                    i = 0;
                }
            }
            else if (mode == modeUpDown)
            {
                ++octaveCounter;
                i = 0;
            }
            else
            {
                // Comparing with >= also brings the octave back to 0 when the range was narrowed
                // while the counter stood higher.
                octaveCounter = octaveCounter >= rangeOctaves ? 0 : octaveCounter + 1;
                i = 0;
            }
        }

        // Catches an index the turns above leave past the end, as with one key turning upwards at
        // the bottom, where i is 1.
        stepPosition = i < heldCount ? i : 0;
    }

    if (order == orderPlaying)
        return heldList[(std::size_t) stepPosition];

    return nthLowestHeld (stepPosition);
}

void Arpeggiator::playChord (bool barResetNow) noexcept
{
    if (mode == modeRandom)
    {
        // The draw is not final: random mode's direction of +1 is added below, and a result past
        // the range becomes 0. With three extra octaves a draw of 3 plays octave 0, so the whole
        // range stays reachable.
        octaveCounter = static_cast<int> ((randomState >> 24) % static_cast<uint32_t> (rangeOctaves + 1));
        randomState *= 31u;
    }

    int octave = 0;

    if (barResetNow || restartPending)
    {
        restartPending = false;
        stepPosition = 0;
        octaveCounter = 0;
        direction = directionForMode();
    }
    else
    {
        // The whole chord moves one octave per step. Up and down with three extra octaves runs 0,
        // 1, 2, 3, 2, 1, 0, turning without repeating the ends.
        octave = octaveCounter + direction;

        if (octave < 0)
        {
            if (mode == modeUpDown)
            {
                direction = -direction;
                octave = rangeOctaves < 1 ? 0 : 1;
            }
            else
            {
                octave = rangeOctaves;
            }
        }

        if (octave > rangeOctaves)
        {
            octave = 0;
            if (mode == modeUpDown)
            {
                direction = -direction;
                octave = std::max (0, rangeOctaves - 1);
            }
        }

        octaveCounter = octave;
    }

    // A chord leaves no last note: a key pressed after letting go of the chord
    // restarts the pattern at the next sub-block instead of waiting for the step.
    for (int i = 0; i < heldCount; ++i)
    {
        const int key = heldList[(std::size_t) i];
        const uint8_t velocity = velocityMode == 1 ? noteVelocity[(std::size_t) key] : lastVelocity;
        playNote (foldIntoMidiRange (key + 12 * octave), velocity);
    }
}

bool Arpeggiator::playNote (int note, uint8_t velocity) noexcept
{
    // A note that cannot be queued is not played, so it needs no note-off.
    if (! push (noteOnStatus, static_cast<uint8_t> (note), velocity))
        return false;

    // Marked after the push succeeded, so stopSounding() sends note-offs for notes that really
    // went out.
    insert (sounding, note);
    return true;
}

int Arpeggiator::nthLowestHeld (int n) const noexcept
{
    // n drops only on held keys, as the left test guards the decrement: with 60, 64 and 67 held, n
    // = 1 skips 60 and returns 64. An n past the last held key falls through to the first key
    // pressed.
    for (int key = 0; key < 128; ++key)
        if (contains (heldSet, key) && n-- == 0)
            return key;

    return heldList[0];
}

//==============================================================================
bool Arpeggiator::push (uint8_t status, uint8_t data1, uint8_t data2) noexcept
{
    // The 8-bit index wraps from 255 to 0 along with the 256 slots. One slot stays free, because
    // equal indices mean empty; a full queue refuses the new message and keeps the older ones.
    const auto nextWrite = static_cast<uint8_t> (writeIndex + 1);
    if (nextWrite == readIndex)
        return false;

    queue[writeIndex] = Message { status, data1, data2, 0 };
    writeIndex = nextWrite;
    return true;
}

bool Arpeggiator::popMessage (Message& out) noexcept
{
    if (readIndex == writeIndex)
        return false;

    out = queue[readIndex];
    readIndex = static_cast<uint8_t> (readIndex + 1);
    return true;
}

int Arpeggiator::getHeldNote (int indexInPlayingOrder) const noexcept
{
    if (indexInPlayingOrder < 0 || indexInPlayingOrder >= heldCount)
        return -1;
    return heldList[(std::size_t) indexInPlayingOrder];
}

uint8_t Arpeggiator::getNoteVelocity (int key) const noexcept
{
    return noteVelocity[(std::size_t) (key & 127)];
}

//==============================================================================
double Arpeggiator::stepLengthQuarters() const noexcept
{
    // The divisor is a double to keep fractions: index 17 reads entry 6, 24 / 96 = 0.25. No entry
    // is zero, so clock() can divide by the result.
    return stepLengths96[numSteps - 1 - stepIndex] / 96.0;
}

void Arpeggiator::updateFreeStep() noexcept
{
    // The order of the arguments matters for a NaN rate: the comparison fails and std::max returns
    // its first argument, the minimum.
    const double rate = std::max (minFreeRateHz, static_cast<double> (rateStepsPerSecond));
    // At 48000 Hz there are 3000 sub-blocks per second, so 12.5 steps per second give about
    // 17895697, a wrap roughly every 240 sub-blocks.
    const double step = rate * accumulatorCycle / (static_cast<double> (hostSampleRate) * subBlocksPerSample);
    freeStep = static_cast<uint32_t> (std::clamp (step, 0.0, accumulatorCycle - 1.0));
}

void Arpeggiator::updateAdvance() noexcept
{
    // At 120 quarter notes per minute and 48000 Hz this is 32 / 48000, about 0.000667 per
    // sub-block, or 2 quarter notes over the 3000 sub-blocks of a second.
    advanceQuarters = static_cast<double> (tempoInUseBpm) * quartersPerSubBlockPerBpmHz / static_cast<double> (hostSampleRate);
}

int Arpeggiator::directionForMode() const noexcept
{
    return directionByMode[mode & 3];
}
