/*
 * Records the input plus filtered feedback into a circular buffer and replaces each frame with an
 * interpolated read from behind the write position. Each frame writes first and reads second, and
 * the read feeds the next frame's write through feedbackMemory. The time setters only change a
 * target in seconds; processFrame turns it into samples and glides towards it. That target depends
 * on the sample rate in sync mode, so prepare belongs before setTime.
 */
#include "effects/EchoEffect.h"

#include "effects/EffectBlock.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr float wowDepthSeconds = 0.0008f;
constexpr float flutterDepth = 0.1f;
constexpr float randomLfoRateHz = 3.0f;
constexpr double glideHz = 0.46;
constexpr double flutterGlideHz = 0.58;
constexpr double noiseLevel = 0.001;
} // namespace

EchoEffect::EchoEffect()
    : buffer (2, bufferLength)
{
    constexpr float writeHighPassHz = 200.0f;
    constexpr float writeLowPassHz = 6600.0f;
    constexpr float feedbackLowPassHz = 3200.0f;

    buffer.clear();
    writeHighPass.mode = Svf::highPass;
    writeHighPass.setCutoff (writeHighPassHz);
    writeLowPass.setCutoff (writeLowPassHz);
    feedbackLowPass.setCutoff (feedbackLowPassHz);

    feedback.setTargetValue (0.0f);
    feedback.prepare (sampleRate, 0.01);
}

void EchoEffect::prepare (double newSampleRate) noexcept
{
    // One-pole coefficient with a time constant of 1 / (2 pi * 0.46), about 0.35 s, whatever the
    // sample rate.
    glidePole = std::exp (-twoPi * (glideHz / newSampleRate));
    sampleRate = newSampleRate;

    writeHighPass.prepare (sampleRate);
    writeLowPass.prepare (sampleRate);
    feedbackLowPass.prepare (sampleRate);
    feedback.prepare (sampleRate, 0.01);
    feedbackMemory[0] = feedbackMemory[1] = 0.0f;

    wow.prepare (sampleRate);
    wow.setRate (randomLfoRateHz);
    wow.setAmplitude (wowDepthSeconds);
    flutter.prepare (sampleRate);
    flutter.setRate (randomLfoRateHz);
    flutter.setAmplitude (flutterDepth);

    flutterPole = std::exp (-twoPi * (flutterGlideHz / sampleRate));
    gate.prepare (sampleRate, 0.01);
}

// Empties the recording and the feedback but leaves filters, ramps, LFOs and flutterLevel as they
// are. Setting firstSample makes the next frame jump to its target delay instead of gliding there
// from the old one.
void EchoEffect::reset() noexcept
{
    buffer.clear();
    feedbackMemory[0] = feedbackMemory[1] = 0.0f;
    writeIndex = 0;
    readPosition = 0.0;
    firstSample = true;
}

// Only stores the clamped index; the delay follows at the next setTime or change of tempo.
void EchoEffect::setDivision (int index) noexcept
{
    division = std::clamp (index, 0, divisionCount - 1);
}

void EchoEffect::setTime (float v) noexcept
{
    constexpr float lowestValue = 0.001f;
    lastValue = v > 0.0f ? v : lowestValue;

    if (sync)
    {
        // Keep the delay, wow included, inside the buffer at the current rate.
        const double longestSeconds = (bufferLength - 2) / sampleRate - wowDepthSeconds;
        // One beat at 120 BPM is 0.5 s. Eight beats would be 4 s, which at 192 kHz is cut to about
        // 1.999 s because the buffer holds only 2 s there.
        const double seconds = 60.0 / tempoBpm * echoBeatDivisions[static_cast<size_t> (division)];
        timeSeconds = static_cast<float> (std::min (seconds, longestSeconds));
    }
    else
    {
        // A higher value means a shorter delay: 0 gives 1 s, 0.5 gives 0.5005 s and 1 gives 1 ms.
        timeSeconds = 1.0f - v * 0.999f;
    }
}

void EchoEffect::setTempo (double bpm) noexcept
{
    const double usable = std::isfinite (bpm) && bpm > 0.0 ? bpm : defaultTempoBpm;
    // tempoBpm starts at 120.01, so even a first call with 120 gets past this test and recomputes
    // the delay.
    if (usable == tempoBpm)
        return;

    tempoBpm = usable;
    setTime (lastValue);
}

void EchoEffect::setFeedback (float gain) noexcept
{
    feedback.setTargetValue (gain);
}

void EchoEffect::setEnabled (float target) noexcept
{
    gate.setTargetValue (target);
}

void EchoEffect::setSeed (juce::int64 seed) noexcept
{
    noise.setSeed (seed);
    wow.setSeed (seed + 1);
    flutter.setSeed (seed + 2);
}

void EchoEffect::process (float* left, float* right, int numSamples,
                          LinearSmoother& mix, LinearSmoother& enable) noexcept
{
    effect_block::process<effect_block::SplitMix> (left, right, numSamples, mix, enable,
                                                   [this] (float& l, float& r) { processFrame (l, r); });
}

void EchoEffect::processFrame (float& left, float& right) noexcept
{
    if (++writeIndex >= bufferLength)
        writeIndex = 0;

    float* const channel0 = buffer.getWritePointer (0);
    float* const channel1 = buffer.getWritePointer (1);
    const auto write = static_cast<size_t> (writeIndex);

    const float f = feedback.getNextValue();
    const float g = gate.getNextValue();
    // The gate scales input and feedback alike, so once it is closed only the noise is still
    // recorded, while echoes already in the buffer play on.
    float w0 = (f * feedbackMemory[0] + left) * g;
    float w1 = (f * feedbackMemory[1] + right) * g;

    const float u = flutter.tickRandomUnipolar();
    flutterLevel = flutterPole * flutterLevel + (1.0 - flutterPole) * u;
    const double level = 1.0 - flutterLevel;
    const double r0 = noise.nextFloat();
    // The noise spans +-0.0005. erf bounds what is written to +-1 before the filters, which keeps
    // high feedback from growing without limit.
    w0 = static_cast<float> (std::erf ((r0 - 0.5) * noiseLevel + level * w0));
    const double r1 = noise.nextFloat();
    w1 = static_cast<float> (std::erf ((r1 - 0.5) * noiseLevel + level * w1));

    w0 = writeHighPass.processSample (0, w0);
    w1 = writeHighPass.processSample (1, w1);
    w0 = writeLowPass.processSample (0, w0);
    w1 = writeLowPass.processSample (1, w1);
    channel0[write] = w0;
    channel1[write] = w1;

    const auto target = static_cast<float> ((wow.tickRandom() + timeSeconds) * sampleRate);
    if (firstSample)
    {
        delaySamples = target;
        firstSample = false;
    }
    else
    {
        // While the delay moves, the read position runs faster or slower than the write position,
        // and this is what bends the pitch.
        delaySamples = glidePole * delaySamples + (1.0 - glidePole) * target;
    }

    constexpr auto length = static_cast<double> (bufferLength);
    // fmod keeps the sign of its first argument, so a read behind index 0 needs the length added:
    // 100 - 22050 = -21950 becomes 362050.
    readPosition = std::fmod (writeIndex - delaySamples, length);
    if (readPosition < 0.0)
        readPosition += length;
    // A tiny negative position plus the length can round to the length itself, one past the last
    // sample. The negated test also catches NaN, for which both comparisons are false.
    if (! (readPosition >= 0.0 && readPosition < length)) // rounding at the wrap
        readPosition = 0.0;

    const int index = static_cast<int> (readPosition);
    const int next = index + 1 < bufferLength ? index + 1 : 0;
    const auto frac = static_cast<float> (readPosition - index);
    const auto a = static_cast<size_t> (index);
    const auto b = static_cast<size_t> (next);
    const float out0 = channel0[a] + (channel0[b] - channel0[a]) * frac;
    const float out1 = channel1[a] + (channel1[b] - channel1[a]) * frac;

    feedbackMemory[0] = feedbackLowPass.processSample (0, out0);
    feedbackMemory[1] = feedbackLowPass.processSample (1, out1);
    left = out0;
    right = out1;
}
