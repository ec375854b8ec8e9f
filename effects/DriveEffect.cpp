/*
 * Saturates a stereo pair in place. The shared block path in effect_block decides whether a block
 * runs at all and calls processFrame for each frame, which removes the lows, shapes both channels
 * and then filters the highs. The filters hold separate state for channels 0 and 1, while the
 * drive ramp is common to both.
 */
#include "effects/DriveEffect.h"

#include "effects/EffectBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

DriveEffect::DriveEffect() noexcept
{
    constexpr float initialToneCutoffHz = 5000.0f;
    constexpr float initialDrive = 10.0f;
    constexpr float initialTone = 0.5f;

    highPass.mode = Svf::highPass;
    highPass.setCutoff (highPassHz);
    toneLowPass.setCutoff (initialToneCutoffHz);
    drive.setTargetValue (initialDrive); // ramps from 0.01 until prepared
    setTone (initialTone);
    highPass.reset (true);
    toneLowPass.reset (true);
}

void DriveEffect::prepare (double sampleRate) noexcept
{
    highPass.prepare (sampleRate);
    toneLowPass.prepare (sampleRate);
    drive.prepare (sampleRate, 0.01);
    highPass.reset (true);
    toneLowPass.reset (true);
}

void DriveEffect::reset() noexcept
{
    highPass.reset (true);
    toneLowPass.reset (true);
}

void DriveEffect::setDrive (float amount) noexcept
{
    drive.setTargetValue (amount);
}

void DriveEffect::setTone (float v) noexcept
{
    static const float lowLog = std::log (500.0f);
    static const float highLog = std::log (5000.0f);
    // Interpolating between logarithms makes equal steps of v equal cutoff ratios: 0.5 gives sqrt
    // (500 * 5000), about 1581 Hz.
    toneLowPass.setCutoff (std::exp (lowLog + (highLog - lowLog) * v));
}

float DriveEffect::shape (float x, float driveAmount) noexcept
{
    constexpr float gainPerDrive = 3.5f;
    constexpr float curveInputGain = 1.25f;

    const float u = x * (1.0f + gainPerDrive * driveAmount);
    // Both branches equal u / (1 + |u|), which stays within -1..1. With drive 10 and x = 0.1, u is
    // 3.6, clipped about 0.78 and the result about 0.83.
    const float clipped = u >= 0.0f ? u / (u + 1.0f) : u / (1.0f - u);
    return std::erf (clipped * curveInputGain);
}

void DriveEffect::process (float* left, float* right, int numSamples,
                           LinearSmoother& mix, LinearSmoother& enable) noexcept
{
    effect_block::process<effect_block::LinearMix> (left, right, numSamples, mix, enable,
                                                    [this] (float& l, float& r) { processFrame (l, r); });
}

void DriveEffect::processFrame (float& left, float& right) noexcept
{
    // Taken once per frame, so both channels share one gain and the ramp keeps its length.
    const float g = drive.getNextValue();
    const float l = shape (highPass.processSample (0, left), g);
    const float r = shape (highPass.processSample (1, right), g);
    left = toneLowPass.processSample (0, l);
    right = toneLowPass.processSample (1, r);
}
