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

void LinearSmoother::takeUpRequestedTarget() noexcept
{
    const float t = requestedTarget.load (std::memory_order_relaxed);
    if (t == target)
        return;

    target = t;
    countdown = stepsToTarget;
    if (stepsToTarget > 0)
        step = (t - current) / static_cast<float> (stepsToTarget);
    else
        current = t;
}

float LinearSmoother::getNextValue() noexcept
{
    takeUpRequestedTarget();
    if (countdown <= 0)
        return target;

    --countdown;
    if (countdown > 0)
        current += step;
    else
        current = target;
    return current;
}

bool LinearSmoother::isSmoothing() noexcept
{
    takeUpRequestedTarget();
    return countdown > 0;
}

float LinearSmoother::getCurrentValue() noexcept
{
    takeUpRequestedTarget();
    return current;
}
