/*
 * Derives the coefficients of a low-pass section and filters single samples with them. All
 * channels share the coefficients, while each has its own integrator pair, sized by prepare, which
 * must therefore precede processing.
 */
#include "effects/SvfSection.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

SvfSection::SvfSection() noexcept
{
    updateCoefficients();
}

void SvfSection::prepare (double newSampleRate, int channels)
{
    sampleRate = newSampleRate;
    ic1.assign (static_cast<size_t> (channels), 0.0f);
    ic2.assign (static_cast<size_t> (channels), 0.0f);
    updateCoefficients();
}

void SvfSection::reset() noexcept
{
    std::fill (ic1.begin(), ic1.end(), 0.0f);
    std::fill (ic2.begin(), ic2.end(), 0.0f);
}

void SvfSection::setCutoff (float newCutoffHz) noexcept
{
    cutoffHz = newCutoffHz;
    updateCoefficients();
}

void SvfSection::setQ (float newQ) noexcept
{
    q = newQ;
    updateCoefficients();
}

float SvfSection::prewarp (float cutoffHz, double sampleRate) noexcept
{
    return static_cast<float> (std::tan (static_cast<double> (cutoffHz * juce::MathConstants<float>::pi) / sampleRate));
}

// prewarpedG must come from prewarp with this cutoff and this section's rate. k depends on Q alone
// and is kept.
void SvfSection::setPrewarpedCutoff (float newCutoffHz, float prewarpedG) noexcept
{
    cutoffHz = newCutoffHz;
    g = prewarpedG;
    updateFromG();
}

void SvfSection::updateCoefficients() noexcept
{
    g = prewarp (cutoffHz, sampleRate);
    k = 1.0f / q;
    updateFromG();
}

void SvfSection::updateFromG() noexcept
{
    gk = k + g;
    // Taking the reciprocal here keeps division out of tick: g = 1 and k = 2 give gk = 3 and a1 =
    // 0.25.
    a1 = 1.0f / (gk * g + 1.0f);
}

float SvfSection::processSample (int channel, float x) noexcept
{
    State s = getState (channel);
    const float y = tick (x, g, gk, a1, s);
    setState (channel, s);
    return y;
}
