/*
 * Filters many voices at once by moving their states and samples into lanes, processing them there
 * and moving them back. setCutoff turns frequency and resonance into targets through a lookup
 * table, while the working coefficient, feedback and gain stay behind to glide or be snapped. The
 * one-filter path and the lane path share gather and scatter. Lane work must go load, process,
 * store with the same filters and count, because padding and write-back depend on both.
 */
#include "engine/vflt.h"

#include "engine/blocksize.h"
#include "engine/cpufeatures.h"
#include "engine/filterlanes.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <emmintrin.h>

namespace
{
// Coefficient by table index (normalised frequency x 1024); the table runs through
// these points and is a monotone cubic (Fritsch-Carlson) between them.
constexpr int numAnchors = 7;
constexpr double anchorIndex[numAnchors] = { 0.0, 1.0, 16.0, 64.0, 128.0, 192.0, 256.0 };
constexpr float anchorValue[numAnchors] = { 0.0f, 0.0057399f, 0.0884889f, 0.279881f,
                                            0.433013f, 0.5259017f, 0.5854255f };

// Tied to the table: 0.25 x 1024 = 256, its last index, so this limit, the step count and the
// table size must change together.
constexpr float maxNormalisedCutoff = 0.25f;
constexpr float tableStepsPerUnit = 1024.0f;
constexpr float baseResonanceScale = 4.4f;
constexpr float resonanceScalePerStep = 0.03f;
constexpr float gainPerFeedback = 0.15f;
constexpr float baseGain = 0.45f;
constexpr float smoothingPerSampleAt44k = 0.006f;
constexpr float excitation = 1.0f / 32.0f;


// Endpoint slope of a monotone cubic: three-point estimate, kept on the side of the
// data (MATLAB's pchip rule).
double endSlope (double h0, double h1, double d0, double d1)
{
    double m = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (m * d0 <= 0.0)
        m = 0.0;
    else if (d0 * d1 <= 0.0 && std::abs (m) > std::abs (3.0 * d0))
        m = 3.0 * d0;
    return m;
}

std::array<float, FilterCoefficientTable::size> buildCoefficientTable()
{
    double h[numAnchors - 1], d[numAnchors - 1], m[numAnchors];
    for (int k = 0; k < numAnchors - 1; ++k)
    {
        h[k] = anchorIndex[k + 1] - anchorIndex[k];
        d[k] = (static_cast<double> (anchorValue[k + 1]) - anchorValue[k]) / h[k];
    }
    for (int k = 1; k < numAnchors - 1; ++k)
    {
        if (d[k - 1] * d[k] <= 0.0)
            m[k] = 0.0;
        else
        {
            // A weighted harmonic mean, which leans towards the smaller slope and so keeps the
            // curve monotone. At anchor 1 the weights are 31 and 17, and slopes 0.0057399 and
            // 0.0055166 give about 0.005659.
            const double w1 = 2.0 * h[k] + h[k - 1];
            const double w2 = h[k] + 2.0 * h[k - 1];
            m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
        }
    }
    m[0] = endSlope (h[0], h[1], d[0], d[1]);
    // The right end is passed mirrored, last interval first, so one formula serves both ends.
    m[numAnchors - 1] = endSlope (h[numAnchors - 2], h[numAnchors - 3], d[numAnchors - 2], d[numAnchors - 3]);

    std::array<float, FilterCoefficientTable::size> table {};
    int k = 0;
    for (int i = 0; i < FilterCoefficientTable::size; ++i)
    {
        const double x = i;
        // x only grows, so k never has to go back. It stops at the last interval, which lets x =
        // 256 be evaluated there with t = 1 instead of reading past the anchors.
        while (k < numAnchors - 2 && x >= anchorIndex[k + 1])
            ++k;
        const double t = (x - anchorIndex[k]) / h[k];
        const double t2 = t * t, t3 = t2 * t;
        // Cubic Hermite form: t = 0 gives the left anchor, t = 1 the right one. Slopes are per
        // table index, so h[k] converts them to the range of t.
        const double value = (2.0 * t3 - 3.0 * t2 + 1.0) * anchorValue[k]
                             + (t3 - 2.0 * t2 + t) * h[k] * m[k]
                             + (-2.0 * t3 + 3.0 * t2) * anchorValue[k + 1]
                             + (t3 - t2) * h[k] * m[k + 1];
        table[static_cast<size_t> (i)] = static_cast<float> (value);
    }
    for (int a = 0; a < numAnchors; ++a)
        table[static_cast<size_t> (anchorIndex[a])] = anchorValue[a];
    return table;
}

// Every constructed filter starts its coefficient glide from a slightly different
// place, so voices don't open in lockstep.
std::atomic<uint32_t> filtersConstructed { 0 };
} // namespace

const std::array<float, FilterCoefficientTable::size>& FilterCoefficientTable::get()
{
    // C++ runs this initialiser once even if threads race for it. The VoiceFilter constructor
    // reaches it through setCutoff, so the table is ready before a filter processes.
    static const std::array<float, size> table = buildCoefficientTable();
    return table;
}

VoiceFilter::VoiceFilter()
{
    const uint32_t index = filtersConstructed.fetch_add (1, std::memory_order_relaxed);
    const float seed = 1.0f + 0.5f * static_cast<float> (index % 1000000u); // stays exact in a float

    sampleRate = 44100.0f;
    inverseRate = 1.0f / sampleRate;
    smoothingStep = inverseRate * 44100.0f * smoothingPerSampleAt44k;
    setCutoff (1000.0f, 0.0f);
    feedback = feedbackTarget;
    gain = gainTarget;
    // Starts between 0.025 and 0.055 and glides up. The first filter has seed 1, so 0.04 + 0.015 x
    // 0.8415 = 0.0526; the minimum keeps the start from lying above the target.
    coefficient = std::min (0.04f + 0.015f * std::sin (seed), coefficientTarget);
}

// Snaps to the targets left by the last setCutoff; the new rate enters them with the next
// setCutoff call.
void VoiceFilter::setSampleRate (float oversampledRate) noexcept
{
    sampleRate = oversampledRate;
    inverseRate = 1.0f / oversampledRate;
    // The step shrinks as the rate grows, so a glide lasts about as long in seconds: 0.006 per
    // sample at 44100, 0.003 at 88200.
    smoothingStep = inverseRate * 44100.0f * smoothingPerSampleAt44k;
    feedback = feedbackTarget;
    coefficient = coefficientTarget;
    gain = gainTarget;
    excite();
}

void VoiceFilter::setCutoff (float cutoffHz, float resonance) noexcept
{
    float normalised = cutoffHz * inverseRate;
    // Negated so that NaN also becomes 0; a plain <= test would let it through to the integer
    // conversion.
    if (! (normalised > 0.0f))
        normalised = 0.0f;
    const float n = std::min (maxNormalisedCutoff, normalised) * tableStepsPerUnit;

    const auto& table = FilterCoefficientTable::get();
    const int i = static_cast<int> (n);
    // Only n = 256 gets here, and it has no right-hand neighbour to interpolate with. By contrast,
    // 1000 Hz at 44100 gives n = 23.22, which takes entry 23 plus 0.22 of the step to entry 24.
    if (i >= FilterCoefficientTable::size - 1)
        coefficientTarget = table[FilterCoefficientTable::size - 1];
    else
    {
        const float frac = n - static_cast<float> (i);
        const auto u = static_cast<size_t> (i);
        coefficientTarget = table[u] + (table[u + 1] - table[u]) * frac;
    }

    // Feedback grows with cutoff as well as resonance, and the output gain follows it. At n = 256
    // and resonance 1 the feedback is 4.4 + 7.68 = 12.08 and the gain 12.08 x 0.15 + 0.45 = 2.262.
    resonanceScale = baseResonanceScale + resonanceScalePerStep * n;
    feedbackTarget = resonanceScale * resonance;
    gainTarget = feedbackTarget * gainPerFeedback + baseGain;
}

namespace
{
// One lane: the reference the vector builds follow.
struct ScalarOps
{
    using V = float;
    static constexpr int width = 1;
    static V zero() noexcept { return 0.0f; }
    static V set (float x) noexcept { return x; }
    static V load (const float* p) noexcept { return *p; }
    static void store (float* p, V v) noexcept { *p = v; }
    static V add (V a, V b) noexcept { return a + b; }
    static V sub (V a, V b) noexcept { return a - b; }
    static V mul (V a, V b) noexcept { return a * b; }
    static V max (V a, V b) noexcept { return a > b ? a : b; } // as maxps: b when unordered
    static V min (V a, V b) noexcept { return a < b ? a : b; } // as minps
    static bool greaterOrEqual (V a, V b) noexcept { return a >= b; }
    static bool lessOrEqual (V a, V b) noexcept { return a <= b; }
    static bool greaterThan (V a, V b) noexcept { return a > b; }
    static bool lessThan (V a, V b) noexcept { return a < b; }
    static bool bitOr (bool a, bool b) noexcept { return a || b; }
    static bool any (bool m) noexcept { return m; }
    static V select (bool m, V a, V b) noexcept { return m ? a : b; }
};

// Four lanes; SSE2 is part of every x86-64 CPU.
struct SseOps
{
    using V = __m128;
    static constexpr int width = 4;
    static V zero() noexcept { return _mm_setzero_ps(); }
    static V set (float x) noexcept { return _mm_set1_ps (x); }
    // Aligned access: p must lie on a 16-byte boundary, so lane offsets go in steps of four.
    static V load (const float* p) noexcept { return _mm_load_ps (p); }
    static void store (float* p, V v) noexcept { _mm_store_ps (p, v); }
    static V add (V a, V b) noexcept { return _mm_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm_max_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm_min_ps (a, b); }
    static V greaterOrEqual (V a, V b) noexcept { return _mm_cmpge_ps (a, b); }
    static V lessOrEqual (V a, V b) noexcept { return _mm_cmple_ps (a, b); }
    static V greaterThan (V a, V b) noexcept { return _mm_cmpgt_ps (a, b); }
    static V lessThan (V a, V b) noexcept { return _mm_cmplt_ps (a, b); }
    static V bitOr (V a, V b) noexcept { return _mm_or_ps (a, b); }
    // movemask collects the lanes' sign bits, which works because a comparison fills a lane with
    // all ones or all zeros.
    static bool any (V m) noexcept { return _mm_movemask_ps (m) != 0; }
    static V select (V m, V a, V b) noexcept { return _mm_or_ps (_mm_and_ps (m, a), _mm_andnot_ps (m, b)); }
};
} // namespace

float VoiceFilter::clip (float v) noexcept
{
    return filter_lanes::clip<ScalarOps> (v);
}

// Lane k belongs to filters[k], and samples are turned from one row per voice into one row per
// time step. Each block must hold subBlockSize floats, and the vector loop needs that size to be a
// multiple of four.
template <int lanes>
void VoiceFilter::gather (FilterLanes<lanes>& f, VoiceFilter* const* filters, float* const* blocks, int count,
                          int paddedCount) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const VoiceFilter& v = *filters[k];
        f.s1[k] = v.s1; f.s2[k] = v.s2; f.s3[k] = v.s3; f.s4[k] = v.s4;
        f.previousInput[k] = v.previousInput;
        f.feedback[k] = v.feedback; f.coefficient[k] = v.coefficient; f.gain[k] = v.gain;
        f.feedbackTarget[k] = v.feedbackTarget; f.coefficientTarget[k] = v.coefficientTarget;
        f.gainTarget[k] = v.gainTarget; f.smoothingStep[k] = v.smoothingStep;
    }
    int k = 0;
    // Left out for a single lane, where stores of four floats would run past the row.
    if constexpr (lanes % 4 == 0)
        for (; k + 4 <= count; k += 4)
            for (int i = 0; i < subBlockSize; i += 4)
            {
                __m128 x0 = _mm_loadu_ps (blocks[k] + i), x1 = _mm_loadu_ps (blocks[k + 1] + i);
                __m128 x2 = _mm_loadu_ps (blocks[k + 2] + i), x3 = _mm_loadu_ps (blocks[k + 3] + i);
                // Before this, x0 holds four successive samples of block k; after it, sample i of
                // blocks k to k + 3.
                _MM_TRANSPOSE4_PS (x0, x1, x2, x3);
                _mm_store_ps (f.samples[i] + k, x0);
                _mm_store_ps (f.samples[i + 1] + k, x1);
                _mm_store_ps (f.samples[i + 2] + k, x2);
                _mm_store_ps (f.samples[i + 3] + k, x3);
            }
    for (; k < count; ++k)
        for (int i = 0; i < subBlockSize; ++i)
            f.samples[i][k] = blocks[k][i];
    // Lanes that fill up the last vector run on silence and are never read back.
    for (int pad = count; pad < paddedCount; ++pad)
    {
        f.s1[pad] = f.s2[pad] = f.s3[pad] = f.s4[pad] = f.previousInput[pad] = 0.0f;
        f.feedback[pad] = f.coefficient[pad] = f.gain[pad] = 0.0f;
        f.feedbackTarget[pad] = f.coefficientTarget[pad] = f.gainTarget[pad] = f.smoothingStep[pad] = 0.0f;
        for (int i = 0; i < subBlockSize; ++i)
            f.samples[i][pad] = 0.0f;
    }
}

// Targets and smoothingStep aren't written back, so a setCutoff between load and store survives
// and counts from the next load. The glide values set by a restart or snapAndExcite in that gap
// are overwritten here.
template <int lanes>
void VoiceFilter::scatter (const FilterLanes<lanes>& f, VoiceFilter* const* filters, float* const* blocks, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        VoiceFilter& v = *filters[k];
        v.s1 = f.s1[k]; v.s2 = f.s2[k]; v.s3 = f.s3[k]; v.s4 = f.s4[k];
        v.previousInput = f.previousInput[k];
        v.feedback = f.feedback[k]; v.coefficient = f.coefficient[k]; v.gain = f.gain[k];
    }
    int k = 0;
    if constexpr (lanes % 4 == 0)
        for (; k + 4 <= count; k += 4)
            for (int i = 0; i < subBlockSize; i += 4)
            {
                __m128 x0 = _mm_load_ps (f.samples[i] + k), x1 = _mm_load_ps (f.samples[i + 1] + k);
                __m128 x2 = _mm_load_ps (f.samples[i + 2] + k), x3 = _mm_load_ps (f.samples[i + 3] + k);
                _MM_TRANSPOSE4_PS (x0, x1, x2, x3);
                _mm_storeu_ps (blocks[k] + i, x0);
                _mm_storeu_ps (blocks[k + 1] + i, x1);
                _mm_storeu_ps (blocks[k + 2] + i, x2);
                _mm_storeu_ps (blocks[k + 3] + i, x3);
            }
    for (; k < count; ++k)
        for (int i = 0; i < subBlockSize; ++i)
            blocks[k][i] = f.samples[i][k];
}

void VoiceFilter::process (float* block) noexcept
{
    VoiceFilter* const self[1] = { this };
    float* const blocks[1] = { block };
    FilterLanes<1> f;
    gather (f, self, blocks, 1, 1);
    filter_lanes::process<ScalarOps, 1> (f, 0);
    scatter (f, self, blocks, 1);
}

void VoiceFilter::loadLanes (FilterLanes<maxFilterLanes>& f, VoiceFilter* const* filters, float* const* blocks,
                             int count) noexcept
{
    constexpr int widest = 8;
    // Rounds up to whole vectors of eight, which suits both the AVX and the SSE path: 5 filters
    // fill 8 lanes, 9 fill 16 if maxFilterLanes allows it.
    gather (f, filters, blocks, count, std::min (maxFilterLanes, (count + widest - 1) / widest * widest));
}

void VoiceFilter::storeLanes (const FilterLanes<maxFilterLanes>& f, VoiceFilter* const* filters, float* const* blocks,
                              int count) noexcept
{
    scatter (f, filters, blocks, count);
}

void VoiceFilter::processLanes (FilterLanes<maxFilterLanes>& f, int count) noexcept
{
    if (cpuHasAvx())
        processFilterLanesAvx (f, count);
    else
    {
        // Two groups of four side by side, then one, as the AVX build does with eight.
        int first = 0;
        // With count 13 this takes lanes 0 to 7, and the loop after it 8 to 11 and 12 to 15; the
        // last three are padding from loadLanes, which must have had the same count.
        for (; first + 8 <= count; first += 8)
            filter_lanes::process<SseOps, 2> (f, first);
        for (; first < count; first += 4)
            filter_lanes::process<SseOps, 1> (f, first);
    }
}

void VoiceFilter::restart() noexcept
{
    // A coefficient above the target drops to it at once, one below stays and glides up: with
    // target 0.1, 0.3 becomes 0.1 but 0.05 remains. Set the new cutoff first, as all three lines
    // read targets.
    coefficient = std::min (coefficient, coefficientTarget);
    feedback = feedbackTarget;
    gain = gainTarget;
}

void VoiceFilter::snapAndExcite() noexcept
{
    feedback = feedbackTarget;
    coefficient = coefficientTarget;
    gain = gainTarget;
    excite();
}

void VoiceFilter::excite() noexcept
{
    s1 += excitation;
    previousInput += excitation;
}
