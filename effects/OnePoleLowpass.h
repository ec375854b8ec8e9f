#pragma once

// OnePoleLowpass: a first-order topology-preserving (trapezoidal) filter with
// one state per channel, used as the chorus's input and output band limits.
// Mode lowPass returns the integrator's output, highPass the input minus it.

#include <cstddef>
#include <vector>

class OnePoleLowpass
{
public:
    enum class Mode { lowPass = 0, highPass = 1 };

    OnePoleLowpass() noexcept;

    // Sizes the state to two channels and clears it; may allocate.
    void prepare (double newSampleRate);
    void reset() noexcept;

    // Keeps the state, so a running signal is not disturbed.
    void setCutoff (float newCutoffHz) noexcept;
    void setMode (Mode newMode) noexcept { mode = newMode; }

    float processSample (int channel, float x) noexcept;

    // A loop over a block keeps the channel's state in a local and steps it with
    // tick, the same arithmetic as processSample.
    float getState (int channel) const noexcept { return state[static_cast<size_t> (channel)]; }
    void setState (int channel, float s) noexcept { state[static_cast<size_t> (channel)] = s; }
    float tick (float x, float& s) const noexcept
    {
        const float v = (x - s) * coefficientG;
        const float y = v + s;
        s = y + v;
        return mode == Mode::lowPass ? y : x - y;
    }

    float getCutoff() const noexcept { return cutoffHz; }
    float getCoefficient() const noexcept { return coefficientG; }
    Mode getMode() const noexcept { return mode; }

private:
    void updateCoefficient() noexcept;

    double sampleRate = 44100.0;
    float cutoffHz = 1000.0f;
    float coefficientG = 0.0f; // g / (1 + g), g = tan (pi * cutoff / rate)
    Mode mode = Mode::lowPass;
    std::vector<float> state = std::vector<float> (1, 0.0f);
};
