/*
 * Stores each stereo frame in a circular line and replaces it in the caller's buffers with an
 * interpolated older one. Because the write index moves down, a frame d samples old lies d places
 * above it.
 */
#include "effects/PreDelayLine.h"

#include <cmath>

PreDelayLine::PreDelayLine()
{
    line.clear();
}

void PreDelayLine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    delaySamples.prepare (newSampleRate, static_cast<double> (rampSeconds));
}

void PreDelayLine::process (float* left, float* right, int numSamples) noexcept
{
    float* lineLeft = line.getWritePointer (0);
    float* lineRight = line.getWritePointer (1);
    int w = writeIndex;

    for (int n = 0; n < numSamples; ++n)
    {
        // Wrapped every frame: a bare decrement would overflow after hours of audio.
        w = (w - 1) & indexMask;
        lineLeft[w] = left[n];
        lineRight[w] = right[n];

        // With d = 2.25 and w = 131070, i wraps to 0, so the output is 0.75 of entry 0 plus 0.25
        // of entry 1.
        const float d = delaySamples.getNextValue();
        const float whole = std::floor (d);
        const int i = (w + static_cast<int> (whole)) & indexMask;
        const int next = (i + 1) & indexMask;
        const float f = d - whole;
        left[n] = (1.0f - f) * lineLeft[i] + f * lineLeft[next];
        right[n] = (1.0f - f) * lineRight[i] + f * lineRight[next];
    }

    writeIndex = w;
}
