/*
 * Turns a ramp time into whole samples, rounded down (0.01 s at 44100 Hz gives 441), and drops any
 * running ramp.
 */
#include "engine/parameter.h"

#include <cmath>

void LinearSmoother::prepare (double newSampleRate, double rampLengthSeconds) noexcept
{
    sampleRate = newSampleRate;
    stepsToTarget = static_cast<int> (std::floor (newSampleRate * rampLengthSeconds));
    countdown = -1;
    target = requestedTarget.load (std::memory_order_relaxed);
    current = target;
}

