#pragma once

// SvfSection: one second-order low-pass section of a state-variable filter in
// the trapezoidal-integrator form, without parameter smoothing. Several of them
// in series, each with its own Q, make a higher-order low-pass whose cutoff an
// owner may move every sample.

#include <cstddef>
#include <vector>

class SvfSection
{
public:
    SvfSection() noexcept;

    // Sizes and clears the two integrator states; may allocate.
    void prepare (double newSampleRate, int channels);
    void reset() noexcept;

    // Each recomputes the coefficients; the states are kept.
    void setCutoff (float newCutoffHz) noexcept;
    void setQ (float newQ) noexcept;

    // tan (pi x cutoff / rate). Sections that share a cutoff and a rate can
    // compute it once and pass it to setPrewarpedCutoff.
    static float prewarp (float cutoffHz, double sampleRate) noexcept;
    void setPrewarpedCutoff (float newCutoffHz, float prewarpedG) noexcept;

    float processSample (int channel, float x) noexcept;

    // A loop over one channel keeps the integrator states in locals and steps
    // them with tick, the same arithmetic as processSample.
    struct State
    {
        float s1 = 0.0f, s2 = 0.0f;
    };
    State getState (int channel) const noexcept { return { ic1[static_cast<size_t> (channel)], ic2[static_cast<size_t> (channel)] }; }
    void setState (int channel, State s) noexcept
    {
        ic1[static_cast<size_t> (channel)] = s.s1;
        ic2[static_cast<size_t> (channel)] = s.s2;
    }

    static float tick (float x, float g, float gk, float a1, State& s) noexcept
    {
        const float hp = (x - gk * s.s1 - s.s2) * a1;
        const float bp = g * hp + s.s1;
        s.s1 = bp + g * hp;
        const float lp = g * bp + s.s2;
        s.s2 = lp + g * bp;
        return lp;
    }

    float getCutoff() const noexcept { return cutoffHz; }
    float getQ() const noexcept { return q; }
    float getG() const noexcept { return g; }
    float getK() const noexcept { return k; }
    float getA1() const noexcept { return a1; }
    float getGk() const noexcept { return gk; }

private:
    void updateCoefficients() noexcept;
    void updateFromG() noexcept;

    double sampleRate = 44100.0;
    float cutoffHz = 1000.0f;
    float q = 0.70710677f;

    float g = 0.0f;  // tan (pi * cutoff / rate)
    float k = 0.0f;  // 1 / Q
    float gk = 0.0f; // g + k
    float a1 = 0.0f; // 1 / (1 + g (g + k))

    std::vector<float> ic1, ic2;
};
