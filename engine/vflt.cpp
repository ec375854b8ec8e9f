#include "engine/vflt.h"

#include "engine/blocksize.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Coefficient by table index (normalised frequency x 1024); the table runs through
// these points and is a monotone cubic (Fritsch-Carlson) between them.
constexpr int numAnchors = 7;
constexpr double anchorIndex[numAnchors] = { 0.0, 1.0, 16.0, 64.0, 128.0, 192.0, 256.0 };
constexpr float anchorValue[numAnchors] = { 0.0f, 0.0057399f, 0.0884889f, 0.279881f,
                                            0.433013f, 0.5259017f, 0.5854255f };

constexpr float maxNormalisedCutoff = 0.25f;
constexpr float tableStepsPerUnit = 1024.0f;
constexpr float baseResonanceScale = 4.4f;
constexpr float resonanceScalePerStep = 0.03f;
constexpr float gainPerFeedback = 0.15f;
constexpr float baseGain = 0.45f;
constexpr float inputScale = 0.6f;
constexpr float smoothingPerSampleAt44k = 0.006f;
constexpr float excitation = 1.0f / 32.0f;

constexpr float positiveKnee = 1.2f, positiveLimit = 2.28f, positiveCeiling = 1.74f, positiveCurvature = 0.46296299f;
constexpr float negativeKnee = -1.3f, negativeLimit = -2.62f, negativeFloor = -1.96f, negativeCurvature = -0.37878782f;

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
            const double w1 = 2.0 * h[k] + h[k - 1];
            const double w2 = h[k] + 2.0 * h[k - 1];
            m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
        }
    }
    m[0] = endSlope (h[0], h[1], d[0], d[1]);
    m[numAnchors - 1] = endSlope (h[numAnchors - 2], h[numAnchors - 3], d[numAnchors - 2], d[numAnchors - 3]);

    std::array<float, FilterCoefficientTable::size> table {};
    int k = 0;
    for (int i = 0; i < FilterCoefficientTable::size; ++i)
    {
        const double x = i;
        while (k < numAnchors - 2 && x >= anchorIndex[k + 1])
            ++k;
        const double t = (x - anchorIndex[k]) / h[k];
        const double t2 = t * t, t3 = t2 * t;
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
    coefficient = std::min (0.04f + 0.015f * std::sin (seed), coefficientTarget);
}

void VoiceFilter::setSampleRate (float oversampledRate) noexcept
{
    sampleRate = oversampledRate;
    inverseRate = 1.0f / oversampledRate;
    smoothingStep = inverseRate * 44100.0f * smoothingPerSampleAt44k;
    feedback = feedbackTarget;
    coefficient = coefficientTarget;
    gain = gainTarget;
    excite();
}

void VoiceFilter::setCutoff (float cutoffHz, float resonance) noexcept
{
    float normalised = cutoffHz * inverseRate;
    if (! (normalised > 0.0f))
        normalised = 0.0f;
    const float n = std::min (maxNormalisedCutoff, normalised) * tableStepsPerUnit;

    const auto& table = FilterCoefficientTable::get();
    const int i = static_cast<int> (n);
    if (i >= FilterCoefficientTable::size - 1)
        coefficientTarget = table[FilterCoefficientTable::size - 1];
    else
    {
        const float frac = n - static_cast<float> (i);
        const auto u = static_cast<size_t> (i);
        coefficientTarget = table[u] + (table[u + 1] - table[u]) * frac;
    }

    resonanceScale = baseResonanceScale + resonanceScalePerStep * n;
    feedbackTarget = resonanceScale * resonance;
    gainTarget = feedbackTarget * gainPerFeedback + baseGain;
}

float VoiceFilter::clip (float v) noexcept
{
    if (v > positiveKnee)
    {
        if (v >= positiveLimit)
            return positiveCeiling;
        const float d = v - positiveKnee;
        return v - d * d * positiveCurvature;
    }
    if (v < negativeKnee)
    {
        if (v <= negativeLimit)
            return negativeFloor;
        const float d = v - negativeKnee;
        return v - d * d * negativeCurvature;
    }
    return v;
}

void VoiceFilter::process (float* block) noexcept
{
    float a1 = s1, a2 = s2, a3 = s3, a4 = s4, prev = previousInput;
    float fb = feedback, c = coefficient, g = gain;
    const float step = smoothingStep;

    for (int i = 0; i < subBlockSize; ++i)
    {
        fb += (feedbackTarget - fb) * step;
        c += (coefficientTarget - c) * step;
        g += (gainTarget - g) * step;

        const float scaled = inputScale * block[i];
        const float u = clip (prev + scaled - fb * a4);
        prev = scaled;

        a1 = clip (a1 + c * (u - a1));
        a2 = clip (a2 + c * (a1 - a2));
        a3 = clip (a3 + c * (a2 - a3));
        a4 += c * (a3 - a4);
        block[i] = a4 * g;
    }

    s1 = a1; s2 = a2; s3 = a3; s4 = a4; previousInput = prev;
    feedback = fb; coefficient = c; gain = g;
}

void VoiceFilter::restart() noexcept
{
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
