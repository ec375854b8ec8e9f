/*
 * Runs a two-pole filter whose coefficients follow a ramped cutoff. A new cutoff only sets the
 * ramp's target; processSample on channel 0 then moves the ramp one frame and recomputes g and
 * damping, which both channels share. Changing the rate or resetting ends the ramp and reloads the
 * cutoff from it.
 */
#include "effects/Svf.h"

#include <algorithm>
#include <cmath>
#include <iterator>

Svf::Svf() noexcept
{
    // The ramp keeps its own defaults (441 steps) until the first reset or new
    // rate; only those recompute its length from the single-precision 10 ms.
    q = 1.0f / (2.0f * (1.0f - resonance));
    updateCoefficients();
}

void Svf::prepare (double newSampleRate) noexcept
{
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    maxCutoff = std::min (highestCutoffHz, static_cast<float> ((sampleRate - 2.0) / 2.0));
    // The target is limited before the ramp is prepared, so the cutoff lands inside the new range:
    // at 32 kHz maxCutoff is 15999 Hz.
    cutoffRamp.setTargetValue (std::clamp (cutoffRamp.getTargetValue(), 0.0f, maxCutoff));
    cutoffRamp.prepare (sampleRate, static_cast<double> (rampSeconds));
    cutoff = cutoffRamp.getCurrentValue();
    updateCoefficients();
}

void Svf::reset (bool recompute) noexcept
{
    std::fill (std::begin (state), std::end (state), 0.0f);
    // Without recompute, these values stay in use until updateCoefficients next runs.
    g = 1.0f;
    damping = 1.0f;
    cutoffRamp.prepare (sampleRate, static_cast<double> (rampSeconds));
    cutoff = cutoffRamp.getCurrentValue();
    q = 1.0f / (2.0f * (1.0f - resonance));
    if (recompute)
        updateCoefficients();
}

void Svf::setCutoff (float hz) noexcept
{
    const float limited = std::clamp (hz, lowestCutoffHz, maxCutoff);
    // Compared after limiting, so repeated or equally limited requests don't restart the glide.
    if (limited == cutoffRamp.getTargetValue())
        return;

    cutoffRamp.setTargetValue (limited);
    if (cutoffRamp.getStepsToTarget() <= 0)
    {
        cutoff = cutoffRamp.getCurrentValue(); // no ramp at such low rates: jump
        updateCoefficients();
    }
}

void Svf::updateCoefficients() noexcept
{
    constexpr double twoPi = 6.283185307179586;
    const auto w = static_cast<float> (cutoff * twoPi);
    // maxCutoff keeps the tangent's argument below pi/2, where it would blow up; 1000 Hz at 44.1
    // kHz gives about 0.071.
    g = std::tan (w * static_cast<float> (1.0 / sampleRate) * 0.5f);
    damping = 1.0f / (2.0f * q);
}

void Svf::advanceGlide() noexcept
{
    if (! cutoffRamp.isSmoothing())
        return;

    cutoff = cutoffRamp.getNextValue();
    q = 1.0f / (2.0f * (1.0f - resonance));
    updateCoefficients();
}

float Svf::processSample (int channel, float x) noexcept
{
    if (channel == 0)
        advanceGlide();

    float& s1 = state[channel];
    float& s2 = state[channel + 2];
    // The high-pass output depends on this same sample's band-pass and low-pass; the division
    // solves that loop without a delay.
    const float hp = (x - (2.0f * damping + g) * s1 - s2) / (1.0f + 2.0f * damping * g + g * g);
    const float bp = g * hp + s1;
    s1 = bp + g * hp;
    const float lp = g * bp + s2;
    s2 = lp + g * bp;
    return mode == highPass ? hp : lp;
}

void Svf::processBlock (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = processSample (0, left[i]);
        if (right != nullptr)
            right[i] = processSample (1, right[i]);
    }
}
