#include "engine/vhp.h"

#include <cmath>

void VeskHighPass::prepare (double oversampledRate) noexcept
{
    state = 0.0f;
    rateFactor = static_cast<float> (referenceRateHz / oversampledRate);
}

void VeskHighPass::process (float* block, float hpf) noexcept
{
    constexpr double baseAtZero = 0.9986;
    constexpr double baseSlope = 0.013;

    const double h = hpf;
    const auto base = static_cast<float> (baseAtZero - baseSlope * (h * h + h));
    const float a = 1.0f - std::pow (base, rateFactor);

    float s = state;
    for (int i = 0; i < blockSize; ++i)
    {
        const float x = block[i];
        block[i] = x - s;
        s += a * (x - s);
    }
    state = s;
}
