#pragma once

// VoiceFilter: the voice's resonant low-pass, four one-pole stages in cascade with
// a soft clipper on the input and the first three stages, resonance fed back from
// the last stage. Coefficient, feedback and output gain glide to their targets.

#include "engine/filterlanes.h"

#include <array>

// Filter coefficient by normalised frequency 0..0.25 in steps of 1/1024.
// A monotone cubic through fixed anchors; built once per process.
struct FilterCoefficientTable
{
    static constexpr int size = 257;
    static const std::array<float, size>& get();
};

class VoiceFilter
{
public:
    VoiceFilter();

    // Snaps the glides to their targets and nudges the state (a small excitation).
    void setSampleRate (float oversampledRate) noexcept;

    // Sets the targets; resonance 0..1.
    void setCutoff (float cutoffHz, float resonance) noexcept;

    // In place, subBlockSize samples.
    void process (float* block) noexcept;
    // Up to maxFilterLanes filters, each on its own block, side by side in SIMD lanes
    // (eight to a vector with AVX, four with SSE2): load their states and blocks into
    // the lanes, process, and store them back; between the steps an owner may work on
    // the lanes' samples. Each block gets exactly what process() gives it.
    static void loadLanes (FilterLanes<maxFilterLanes>& lanes, VoiceFilter* const* filters, float* const* blocks,
                           int count) noexcept;
    static void processLanes (FilterLanes<maxFilterLanes>& lanes, int count) noexcept;
    static void storeLanes (const FilterLanes<maxFilterLanes>& lanes, VoiceFilter* const* filters, float* const* blocks,
                            int count) noexcept;

    // A note (re)started: the coefficient only glides upwards from here, feedback and
    // gain jump to their targets.
    void restart() noexcept;
    // Later after a note start: every glide jumps, and the state is nudged.
    void snapAndExcite() noexcept;

    // Saturating curve applied inside the cascade.
    static float clip (float v) noexcept;

    float getCoefficient() const noexcept { return coefficient; }
    float getCoefficientTarget() const noexcept { return coefficientTarget; }
    float getFeedbackTarget() const noexcept { return feedbackTarget; }
    float getGainTarget() const noexcept { return gainTarget; }

private:
    void excite() noexcept;
    template <int lanes>
    static void gather (FilterLanes<lanes>& f, VoiceFilter* const* filters, float* const* blocks, int count,
                        int paddedCount) noexcept;
    template <int lanes>
    static void scatter (const FilterLanes<lanes>& f, VoiceFilter* const* filters, float* const* blocks, int count) noexcept;

    float s1 = 0.5f, s2 = -0.25f, s3 = 0.125f, s4 = -0.0625f;
    float previousInput = 0.03125f; // the scaled input of the last sample

    float feedback = 0.0f, feedbackTarget = 0.0f;
    float coefficient = 0.0f, coefficientTarget = 0.0f;
    float gain = 0.0f, gainTarget = 0.0f;
    float resonanceScale = 0.0f;
    float smoothingStep = 0.0f;  // per sample, fraction of the distance to the target
    float sampleRate = 44100.0f;
    float inverseRate = 1.0f / 44100.0f;
};
