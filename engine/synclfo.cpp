/*
 * Runs an LFO on a wrapping 32-bit phase. The rate setters turn hertz or a note length and tempo
 * into a phase step per oversampled sample, and keep the free and synced steps side by side so
 * that advance() can pick either. renderShape() reads the phase, moves the delay ramp on by one
 * step and scales the shape by fade(); it leaves the phase alone. The steps depend on the sample
 * rate, so prepare() comes before the rate is set.
 */
#include "engine/synclfo.h"

#include "engine/blocksize.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int numDivisions = 24;
// Cycle lengths in quarter notes, shortest first; LFOSTEP i uses entry 23 - i.
constexpr double divisionQuarterNotes[numDivisions] = {
    0.0625, 1.0 / 12.0, 0.09375, 0.125, 1.0 / 6.0, 0.1875, 0.25, 1.0 / 3.0, 0.375, 0.5, 2.0 / 3.0, 0.75,
    1.0, 4.0 / 3.0, 1.5, 2.0, 8.0 / 3.0, 3.0, 4.0, 8.0, 12.0, 16.0, 24.0, 32.0
};

constexpr float freeRatesHz[11] = { 0.02f, 0.05681517f, 0.1613982f, 0.4584934f, 1.302469f, 3.7f,
                                    5.623227f, 8.546131f, 12.98833f, 19.73956f, 30.0f };

constexpr double twoTo32 = 4294967296.0;
constexpr float shortestDelaySeconds = 0.001f;

// x modulo 2^32 after truncation toward minus infinity (0 for a non-finite x). Values
// far outside the 64-bit range have lost their low bits anyway and are first pulled in.
uint32_t wrapToPhase (double x) noexcept
{
    if (! std::isfinite (x))
        return 0;
    constexpr double limit = 9.0e18;
    // Casting a double outside the signed range is undefined, so the clamp must come before the
    // casts. Going through the signed type makes negatives wrap: -2^30 becomes 3 * 2^30, three
    // quarters of a cycle.
    const double clamped = std::clamp (std::floor (x), -limit, limit);
    return static_cast<uint32_t> (static_cast<uint64_t> (static_cast<int64_t> (clamped)));
}

double fractionalPart (double x) noexcept
{
    return x - std::floor (x);
}
} // namespace

double lfoDivisionQuarterNotes (int stepIndex) noexcept
{
    return divisionQuarterNotes[numDivisions - 1 - std::clamp (stepIndex, 0, numDivisions - 1)];
}

double lfoFreeRateHz (float rateRow) noexcept
{
    // Written as a negation so that a NaN also takes the first rate. Below 10, i + 1 stays within
    // the table; row 2.5 gives the midpoint of entries 2 and 3, about 0.31 Hz.
    if (! (rateRow > 0.0f))
        return freeRatesHz[0];
    if (rateRow >= 10.0f)
        return freeRatesHz[10];
    const int i = static_cast<int> (rateRow);
    const float frac = rateRow - static_cast<float> (i);
    return freeRatesHz[i] + (freeRatesHz[i + 1] - freeRatesHz[i]) * frac;
}

void updateLfoRate (SyncLfo& lfo, const EngineParameterStore& params) noexcept
{
    // Only the step for the current mode is recomputed; the other keeps its last value. A step
    // outside 0..23 leaves the division as it was.
    if (params.getByte (EngineRow::LFOSYNC) == 1)
    {
        const int step = static_cast<int> (params.get (EngineRow::LFOSTEP));
        if (step <= 23)
            lfo.setDivision (step);
    }
    else
        lfo.setRateHz (lfoFreeRateHz (params.get (EngineRow::LFORATE)));
}

SyncLfo::SyncLfo() noexcept
{
    prepare (44100.0);
}

void SyncLfo::prepare (double oversampledRate) noexcept
{
    // The rate must be stored first, since both updates read it. freeIncrement is not touched
    // here, so a free rate has to be set again afterwards.
    sampleRate = oversampledRate;
    updateSyncedIncrement();
    updateRampStep();
}

void SyncLfo::updateRampStep() noexcept
{
    // The ramp moves once per block, so 0.1 s at 44100 Hz is 4410 samples, about 276 steps. Delays
    // under 1 ms, 0 included, skip the division and finish in one step.
    rampStep = delaySeconds >= shortestDelaySeconds
                   ? static_cast<float> (subBlockSize / (static_cast<double> (delaySeconds) * sampleRate))
                   : 1.0f;
}

void SyncLfo::updateSyncedIncrement() noexcept
{
    // This is 2^32 / (60 * periodBeats * sampleRate) with a 4 cancelled. One quarter note at 120
    // BPM and 44100 Hz gives 194783 per sample, which is 2 Hz.
    incrementPerBpm = 1073741824.0 / (periodBeats * 15.0 * sampleRate); // 2^30
    syncedIncrement = wrapToPhase (incrementPerBpm * bpm);
}

void SyncLfo::setDelay (float seconds) noexcept
{
    delaySeconds = seconds;
    updateRampStep();
}

void SyncLfo::setPeriod (double quarterNotes) noexcept
{
    periodBeats = quarterNotes;
    updateSyncedIncrement();
}

void SyncLfo::setDivision (int stepIndex) noexcept
{
    if (stepIndex < 0 || stepIndex >= numDivisions)
        return;
    setPeriod (lfoDivisionQuarterNotes (stepIndex));
}

void SyncLfo::setRateHz (double hz) noexcept
{
    freeIncrement = wrapToPhase (hz * twoTo32 / sampleRate);
}

void SyncLfo::syncToHost (double ppqPosition, double newBpm, bool ppqValid) noexcept
{
    if (ppqValid)
    {
        const double cycles = ppqPosition / periodBeats;
        // Position 4.5 with a period of 4 is 1.125 cycles, so the phase becomes an eighth of 2^32.
        // A tiny negative position can round up to a full cycle, which wraps to 0.
        if (std::isfinite (cycles))
            phase = wrapToPhase (fractionalPart (cycles) * twoTo32);
    }

    if (std::isfinite (newBpm))
    {
        bpm = std::clamp (newBpm, 0.0, maxBpm);
        syncedIncrement = wrapToPhase (bpm * incrementPerBpm);
    }
}

void SyncLfo::trigger (bool shouldRun) noexcept
{
    running = shouldRun;
    // Without a usable delay the ramp starts full, so the first block is already at full depth.
    // Stopping puts the ramp at 0, which mutes the output.
    ramp = (shouldRun && delaySeconds < shortestDelaySeconds) ? 1.0f : 0.0f;
}

void SyncLfo::triggerFull() noexcept
{
    ramp = 1.0f;
    running = true;
}

void SyncLfo::silence() noexcept
{
    running = false;
    ramp = 0.0f;
}

float SyncLfo::fade() const noexcept
{
    // Silent for the first two thirds of the ramp, then a straight rise: 0.8 gives 0.4.
    return ramp >= 1.0f ? 1.0f : std::max (0.0f, 3.0f * ramp - 2.0f);
}

float SyncLfo::renderShape (int shape) noexcept
{
    const float x = static_cast<float> (static_cast<double> (phase) / twoTo32);
    switch (shape)
    {
        case triangle: value = 1.0f - 4.0f * std::abs (x - 0.5f); break;
        case sine:
        {
            // Two parabolas stand in for the sine, starting downwards: x = 0.25 gives -1 and x =
            // 0.75 gives 1.
            const float y = 2.0f * x - 1.0f;
            value = 4.0f * y * (1.0f - std::abs (y));
            break;
        }
        case square: value = x < 0.5f ? 1.0f : -1.0f; break;
        case sawUp: value = 2.0f * x - 1.0f; break;
        case sawDown: value = 1.0f - 2.0f * x; break;
        case sampleAndHold:
            // previousPhase starts at its maximum, so the very first call at phase 0 draws a value
            // too.
            if (phase < previousPhase) // wrapped at the last advance
            {
                // An odd state times an odd factor stays odd, so the sequence can never stick at
                // 0.
                randomState *= 259u;
                value = static_cast<float> (static_cast<int32_t> (randomState)) * (1.0f / 2147483648.0f);
            }
            break;
        // An unknown shape holds the last value.
        default: break;
    }

    if (running && ramp < 1.0f)
        ramp = std::min (1.0f, ramp + rampStep);
    return value * fade();
}

void SyncLfo::advance (bool synced, int blockSamples) noexcept
{
    previousPhase = phase;
    // Unsigned overflow is the cycle wrap.
    phase += static_cast<uint32_t> (blockSamples) * (synced ? syncedIncrement : freeIncrement);
}
