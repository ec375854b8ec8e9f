#pragma once

// VeskHighPass: the one-pole high-pass on the summed voices, ahead of the output
// stage. Its corner is set by the HPF row (0..3) and stays the same at any
// oversampled rate: about 10 Hz at 0, about 1.3 kHz at 3.

class VeskHighPass
{
public:
    static constexpr int blockSize = 16;

    // Clears the state and scales the coefficient for the oversampled rate.
    void prepare (double oversampledRate) noexcept;
    void reset() noexcept { state = 0.0f; }

    // Filters one block in place; hpf is the HPF row's value, read every block.
    void process (float* block, float hpf) noexcept;
    // A silent block with the state at rest stays silent: nothing to do.
    bool isSettled() const noexcept { return state == 0.0f; }

    float getState() const noexcept { return state; }

private:
    // The coefficient was tuned at this rate; other rates raise it to 48000 / R.
    static constexpr double referenceRateHz = 48000.0;

    float state = 0.0f;
    float rateFactor = 48000.0f / 176400.0f;
    // The coefficient of the last block and the row it came from: the power is
    // taken again only when the row or the rate changes.
    float coefficient = 0.0f;
    float coefficientHpf = -1.0f;
};
