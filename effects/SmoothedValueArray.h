#pragma once

// SmoothedValueArray: linear ramps towards one shared target, one ramp per
// channel, all of the same length in samples.

#include <cstddef>
#include <vector>

class SmoothedValueArray
{
public:
    SmoothedValueArray() = default;

    // Sets the ramp length to floor (rate x seconds) and makes every channel
    // jump to its target. A new channel count resizes the channels, every one
    // aiming at the old first target. Allocates only when the count changes.
    void reset (double sampleRate, double rampLengthSeconds, int channels);

    // Jumps every channel to the value, with no ramp running.
    void setCurrentAndTargetValue (float value) noexcept;

    // Starts a full-length ramp on every channel whose target differs.
    void setTargetValue (float newTarget) noexcept;

    // One step of the channel's ramp; the target once the ramp has ended. Inline,
    // as oscillators take it every sample.
    float getNextValue (int channel) noexcept
    {
        auto& r = channels[static_cast<size_t> (channel)];
        if (r.remainingSteps <= 0)
            return r.target;

        --r.remainingSteps;
        // The last step lands exactly on the target, free of rounding drift.
        r.current = r.remainingSteps > 0 ? r.current + r.step : r.target;
        return r.current;
    }

    float getCurrentValue (int channel) const noexcept { return channels[static_cast<size_t> (channel)].current; }
    float getTargetValue (int channel) const noexcept { return channels[static_cast<size_t> (channel)].target; }
    int getRampLengthSamples() const noexcept { return rampLengthSamples; }
    int getNumChannels() const noexcept { return static_cast<int> (channels.size()); }

private:
    struct Ramp
    {
        float current = 0.0f;
        float target = 0.0f;
        float step = 0.0f;
        int remainingSteps = 0;
    };

    std::vector<Ramp> channels = std::vector<Ramp> (1);
    int rampLengthSamples = 0;
};
