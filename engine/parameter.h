#pragma once

// LinearSmoother: a linear ramp of a parameter's value towards its latest target,
// 10 ms long for the host parameters. Any thread may set the target; only the
// audio thread advances the ramp. The target travels through one atomic, and the
// audio side takes up a new target before every read, so it never looks settled
// while a change is waiting.

#include <atomic>

class LinearSmoother
{
public:
    LinearSmoother() noexcept = default;

    // Call while no audio runs: sets the ramp length and jumps to the target.
    void prepare (double newSampleRate, double rampLengthSeconds) noexcept;

    // Any thread.
    void setTargetValue (float newTarget) noexcept { requestedTarget.store (newTarget, std::memory_order_relaxed); }
    float getTargetValue() const noexcept { return requestedTarget.load (std::memory_order_relaxed); }

    // Audio thread; inline, since render loops call them every sample.
    float getNextValue() noexcept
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

    bool isSmoothing() noexcept
    {
        takeUpRequestedTarget();
        return countdown > 0;
    }

    float getCurrentValue() noexcept
    {
        takeUpRequestedTarget();
        return current;
    }

    double getSampleRate() const noexcept { return sampleRate; }
    int getStepsToTarget() const noexcept { return stepsToTarget; }

private:
    static constexpr float initialValue = 0.01f;

    void takeUpRequestedTarget() noexcept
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

    std::atomic<float> requestedTarget { initialValue };

    // Owned by the audio thread.
    double sampleRate = 44100.0;
    float current = initialValue;
    float target = initialValue;
    float step = 0.0f;
    int countdown = -1;       // samples left in the running ramp; <= 0 means none
    int stepsToTarget = 441;  // ramp length in samples
};
