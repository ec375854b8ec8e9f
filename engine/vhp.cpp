/*
 * Subtracts a running average from each sample to remove slow movement, with the averaging
 * coefficient cached between blocks and the state carried across them.
 */
#include "engine/vhp.h"

#include <cmath>

void VeskHighPass::prepare (double oversampledRate) noexcept
{
    state = 0.0f;
    rateFactor = static_cast<float> (referenceRateHz / oversampledRate);
    coefficientHpf = -1.0f;
}

void VeskHighPass::process (float* block, float hpf) noexcept
{
    constexpr double baseAtZero = 0.9986;
    constexpr double baseSlope = 0.013;

    // prepare leaves -1 here, outside the row's range, which forces a fresh coefficient.
    if (! (hpf == coefficientHpf))
    {
        const double h = hpf;
        const auto base = static_cast<float> (baseAtZero - baseSlope * (h * h + h));
        // Row 1 at 96 kHz: base 0.9726, power 0.5, coefficient about 0.0138.
        coefficient = 1.0f - std::pow (base, rateFactor);
        coefficientHpf = hpf;
    }
    const float a = coefficient;

    float s = state;
    for (int i = 0; i < blockSize; ++i)
    {
        const float x = block[i];
        block[i] = x - s;
        s += a * (x - s);
    }
    state = s;
}
