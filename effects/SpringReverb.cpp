/*
 * Runs the wet path of the reverb on a private copy of the block, then blends it with the dry
 * signal still held in the caller's buffers. prepare sizes that copy and readies the stages before
 * process may run. The setters only move targets in the pre-delay and the filters, which glide
 * there while process runs.
 */
#include "effects/SpringReverb.h"

#include <algorithm>
#include <cassert>

namespace
{
constexpr float maximumPreDelaySeconds = 0.5f;
constexpr float openLowPassHz = 20000.0f;
constexpr float openHighPassHz = 20.0f;
constexpr float lowPassSweepHz = 38000.0f;   // per unit of tone below the middle: 1 kHz at 0
constexpr float highPassSweepHz = 1960.0f;   // per unit of tone above the middle: 1 kHz at 1
} // namespace

SpringReverb::SpringReverb()
{
    // Only this filter needs a mode, as an Svf starts out as a low-pass.
    toneHighPass.mode = Svf::highPass;
    loadBuiltInImpulse();
}

void SpringReverb::loadBuiltInImpulse()
{
    constexpr float automaticLevel = -1.0f;
    convolverEngine.loadBuiltInImpulse (sampleRate, blockSize, automaticLevel);
    convolverEngine.wetGain.setTargetValue (outputGain);
}

void SpringReverb::prepare (double newSampleRate, double newBlockSize)
{
    if (newSampleRate != sampleRate || newBlockSize != blockSize)
    {
        // Both members must hold the new values before the load, which reads them.
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
        loadBuiltInImpulse();
    }
    convolverEngine.startThreads();

    preDelay.prepare (newSampleRate);
    toneLowPass.prepare (newSampleRate);
    toneHighPass.prepare (newSampleRate);
    wetBuffer.setSize (2, static_cast<int> (newBlockSize));
    wetBuffer.clear();
}

void SpringReverb::reset() noexcept
{
    toneLowPass.reset (true);
    toneHighPass.reset (true);
}

void SpringReverb::setPreDelay (float normalised) noexcept
{
    // The result is in samples at the line's own rate, so prepare has to come first. At 48 kHz a
    // setting of 1 gives 24000 samples, well inside the line.
    preDelay.setDelay (normalised * maximumPreDelaySeconds * static_cast<float> (preDelay.getSampleRate()));
}

void SpringReverb::setTone (float normalised) noexcept
{
    float lowPassHz = openLowPassHz;
    float highPassHz = openHighPassHz;
    // One filter moves while the other stays open. Tone 0.25 puts the low-pass at 20000 - 0.25 *
    // 38000 = 10500 Hz, tone 0.75 puts the high-pass at 20 + 0.25 * 1960 = 510 Hz, and 0.5 leaves
    // both open.
    if (normalised < 0.5f)
        lowPassHz = openLowPassHz + (normalised - 0.5f) * lowPassSweepHz;
    else if (normalised > 0.5f)
        highPassHz = openHighPassHz + (normalised - 0.5f) * highPassSweepHz;

    toneLowPass.setCutoff (lowPassHz);
    toneHighPass.setCutoff (highPassHz);
}

void SpringReverb::process (float* left, float* right, int numSamples, LinearSmoother& mix,
                            LinearSmoother& enable) noexcept
{
    // The buffers already hold the dry signal, so leaving them untouched is the bypass. A fade-out
    // still in progress goes on below until it settles.
    if (! enable.isSmoothing() && enable.getCurrentValue() <= 0.0f)
        return;

    // The caller splits host blocks to the prepared size; a second split here
    // would hide that contract being broken.
    assert (numSamples <= wetBuffer.getNumSamples());

    juce::ScopedNoDenormals noDenormals;

    float* wetLeft = wetBuffer.getWritePointer (0);
    float* wetRight = wetBuffer.getWritePointer (1);
    std::copy (left, left + numSamples, wetLeft);
    std::copy (right, right + numSamples, wetRight);

    preDelay.process (wetLeft, wetRight, numSamples);
    convolverEngine.process (wetBuffer, numSamples);
    toneLowPass.processBlock (wetLeft, wetRight, numSamples);
    toneHighPass.processBlock (wetLeft, wetRight, numSamples);

    // A settled enable above zero counts as fully on, which saves the second blend. A mix of 0.5
    // gives 0.25 wet and 0.75 dry.
    if (! enable.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float m = mix.getNextValue();
            const float wetShare = m * m;
            left[i] = wetShare * wetLeft[i] + (1.0f - wetShare) * left[i];
            right[i] = wetShare * wetRight[i] + (1.0f - wetShare) * right[i];
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mix.getNextValue();
        const float wetShare = m * m;
        const float e = enable.getNextValue();
        const float dryLeft = left[i], dryRight = right[i];
        // Fades between the mixed signal and plain dry: with e = 0.5 and a wet share of 0.25, wet
        // gets 0.125 and dry 0.875.
        left[i] = e * (wetShare * wetLeft[i] + (1.0f - wetShare) * dryLeft) + (1.0f - e) * dryLeft;
        right[i] = e * (wetShare * wetRight[i] + (1.0f - wetShare) * dryRight) + (1.0f - e) * dryRight;
    }
}
