#pragma once

// SyncLfo: the engine's LFO, a 32-bit phase accumulator (2^32 is one cycle) that runs
// at a free rate in Hz or at a division of the tempo, with six shapes, a delay that
// fades it in and a triggerable ramp. The engine advances the phase once per
// oversampled block; every rendering voice evaluates the shape (and steps the ramp).

#include "engine/par-def.h"

#include <cstdint>

class SyncLfo
{
public:
    enum Shape : int { triangle = 0, sine = 1, square = 2, sawUp = 3, sawDown = 4, sampleAndHold = 5 };

    // Tempos above this (BPM) are taken as this.
    static constexpr double maxBpm = 1000.0;

    SyncLfo() noexcept;

    void prepare (double oversampledRate) noexcept;
    void setDelay (float seconds) noexcept;
    void setPeriod (double quarterNotes) noexcept;
    void setDivision (int stepIndex) noexcept;   // 0..23, others ignored
    void setRateHz (double hz) noexcept;

    // Phase from the song position (when valid and finite), then the tempo (when
    // finite). Negative positions are fine: pre-roll wraps like any other.
    void syncToHost (double ppqPosition, double newBpm, bool ppqValid) noexcept;

    void trigger (bool shouldRun) noexcept;  // restarts the delay ramp
    void triggerFull() noexcept;             // full depth at once
    void silence() noexcept;                 // stopped and silent until triggered

    float fade() const noexcept;
    // Shape value at the current phase, then one ramp step; returns value x fade.
    float renderShape (int shape) noexcept;

    // One oversampled block: phase += blockSamples x the chosen increment.
    void advance (bool synced, int blockSamples) noexcept;

    float getValue() const noexcept { return value; }
    float getRamp() const noexcept { return ramp; }
    bool isRunning() const noexcept { return running; }
    uint32_t getFreeIncrement() const noexcept { return freeIncrement; }

    // Written by the processor for host sync; read by tests.
    uint32_t phase = 0;
    uint32_t syncedIncrement = 0;
    double bpm = 120.0;
    double periodBeats = 1.0;       // cycle length in quarter notes
    double incrementPerBpm = 0.0;   // synced increment per BPM

private:
    void updateRampStep() noexcept;
    void updateSyncedIncrement() noexcept;

    uint32_t freeIncrement = 0;
    uint32_t previousPhase = 0xFFFFFFFFu;
    uint32_t randomState = 0x99997771u;
    float value = 0.0f;
    float ramp = 1.0f;
    float rampStep = 0.1f;
    float delaySeconds = 0.1f;
    bool running = false;
    double sampleRate = 44100.0;
};

// Cycle length in quarter notes of LFOSTEP 0..23 (0 is 32 quarter notes).
double lfoDivisionQuarterNotes (int stepIndex) noexcept;
// Free rate in Hz of LFORATE 0..10, interpolated between whole rows.
double lfoFreeRateHz (float rateRow) noexcept;
// Recomputes the LFO step from LFOSYNC, LFOSTEP and LFORATE (rows 6, 38 and prepare).
void updateLfoRate (SyncLfo& lfo, const EngineParameterStore& params) noexcept;
