#pragma once

// DriveEffect: the saturation effect of the post chain. A high-pass removes the
// lowest frequencies, a smoothed gain drives a rational clipper into an
// error-function curve, a tone low-pass follows, and the result is mixed with
// the dry signal and crossfaded by the enable switch. Processes in place.

#include "effects/Svf.h"
#include "engine/parameter.h"

class DriveEffect
{
public:
    DriveEffect() noexcept;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    void setDrive (float amount) noexcept;  // 10 ms ramp; the gain is 1 + 3.5 * amount
    void setTone (float v) noexcept;        // 0..1: tone cutoff 500 Hz .. 5 kHz

    // Advances mix and enable by one step per sample. Switched off and settled,
    // the block, the filters and the drive ramp stay untouched.
    void process (float* left, float* right, int numSamples,
                  LinearSmoother& mix, LinearSmoother& enable) noexcept;

    // The static saturation curve: odd, monotonic, limited to +-erf(1.25).
    static float shape (float x, float driveAmount) noexcept;

    float getToneCutoff() const noexcept { return toneLowPass.getTargetCutoff(); }

private:
    void processFrame (float& left, float& right) noexcept;

    static constexpr float highPassHz = 15.9f;

    Svf highPass;
    Svf toneLowPass;
    LinearSmoother drive; // drive amount, unit-free
};
