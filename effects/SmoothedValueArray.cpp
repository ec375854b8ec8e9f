/*
 * Sets up and retargets the channel ramps that getNextValue steps. Each channel counts its own
 * remaining steps, so channels may be read at different paces.
 */
#include "effects/SmoothedValueArray.h"

#include <cmath>

void SmoothedValueArray::reset (double sampleRate, double rampLengthSeconds, int channelCount)
{
    const auto count = static_cast<size_t> (channelCount);
    if (count != channels.size())
    {
        Ramp fresh;
        fresh.target = channels.empty() ? 0.0f : channels.front().target;
        channels.assign (count, fresh);
    }

    rampLengthSamples = static_cast<int> (std::floor (sampleRate * rampLengthSeconds));
    for (auto& r : channels)
    {
        r.current = r.target;
        r.remainingSteps = 0;
    }
}

void SmoothedValueArray::setCurrentAndTargetValue (float value) noexcept
{
    for (auto& r : channels)
        r = Ramp { value, value, 0.0f, 0 };
}

void SmoothedValueArray::setTargetValue (float newTarget) noexcept
{
    for (auto& r : channels)
    {
        // Repeating the same target must not restart a running ramp, which would delay its
        // arrival.
        if (r.target == newTarget)
            continue;

        r.target = newTarget;
        if (rampLengthSamples <= 0)
        {
            r.current = newTarget;
            r.remainingSteps = 0;
            continue;
        }

        r.remainingSteps = rampLengthSamples;
        // Measured from the present value, so a change in mid-ramp causes no jump: 0.5 to 1 over
        // 100 samples steps by 0.005.
        r.step = (newTarget - r.current) / static_cast<float> (rampLengthSamples);
    }
}
