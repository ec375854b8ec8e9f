/*
 * Turns oversampled input into host-rate samples by adding each input, times one row of a
 * windowed-sinc table, into the outputs it reaches. The table is built on the first call to
 * DownsamplerKernel::get(), which the Downsampler constructor makes, so process() only reads it.
 * setFactor() chooses the phases and the gain; process() then carries unfinished sums from block
 * to block, so blocks must arrive in stream order.
 */
#include "engine/down.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr float minimumVoiceRate = 170000.0f;
constexpr int maxOversampling = 8;

constexpr int kernelTaps = 29;
constexpr double kernelCentre = 13.5;     // host samples from the first tap
constexpr double kernelCorner = 0.9;      // fraction of the host Nyquist frequency
constexpr double windowLength = 30.0;
constexpr double pi = 3.14159265358979323846;

double kernelValue (int phase, int tap)
{
    const double offset = static_cast<double> (phase) / DownsamplerKernel::numPhases;
    const double x = tap - kernelCentre - offset;
    // u stays between 0.53 and 29.5, inside the window's 0..30, and is 15 where x is 0, so window
    // and sinc share one centre.
    const double u = tap + 1.5 - offset;
    const double y = kernelCorner * pi * x;
    // Phase 16, tap 14 gives x = 14 - 13.5 - 0.5 = 0, where the division would be 0/0.
    const double sinc = y == 0.0 ? 1.0 : std::sin (y) / y;
    const double w = 0.3839061756645 - 0.4896540480355 * std::cos (2.0 * pi * u / windowLength)
                     + 0.118186103398 * std::cos (4.0 * pi * u / windowLength)
                     - 0.0082536729025 * std::cos (6.0 * pi * u / windowLength);
    return kernelCorner * sinc * w;
}

DownsamplerKernel buildKernel()
{
    DownsamplerKernel k {};
    for (int p = 0; p < DownsamplerKernel::numPhases; ++p)
        for (int j = 0; j < kernelTaps; ++j)
            k.rows[p][j] = static_cast<float> (kernelValue (p, j));

    // Taps 29..31 are still zero, so a delay of up to 3 pushes no real tap off the row.
    for (int q = 1; q < 4; ++q)
        for (int p = 0; p < DownsamplerKernel::numPhases; ++p)
            for (int j = q; j < DownsamplerKernel::numTaps; ++j)
                k.rows[DownsamplerKernel::numPhases * q + p][j] = k.rows[p][j - q];
    return k;
}
} // namespace

Oversampling chooseOversampling (float hostRate) noexcept
{
    Oversampling o { 1, hostRate };
    // 44100 Hz doubles to 88200, then 176400, giving factor 4; a very low rate stops at 8, short
    // of the minimum.
    while (o.oversampledRate < minimumVoiceRate && o.factor < maxOversampling)
    {
        o.oversampledRate = o.oversampledRate + o.oversampledRate;
        o.factor *= 2;
    }
    return o;
}

const DownsamplerKernel& DownsamplerKernel::get()
{
    static const DownsamplerKernel kernel = buildKernel();
    return kernel;
}

Downsampler::Downsampler() noexcept : kernel (DownsamplerKernel::get())
{
    setFactor (2);
}

void Downsampler::setFactor (int newFactor) noexcept
{
    // 3 becomes 4, and 0 or less becomes 1. A power of two up to 32 keeps phaseStride whole. Sums
    // in the pipeline are not yet scaled by gain, so those of the old factor are dropped.
    const int wanted = std::min (newFactor, maxFactor);
    factor = 1;
    while (factor < wanted)
        factor *= 2;
    phaseStride = DownsamplerKernel::numPhases / factor;
    gain = 1.0f / static_cast<float> (factor);
    std::fill (std::begin (pipeline), std::end (pipeline), 0.0f);
}

bool Downsampler::isSettled() const noexcept
{
    for (float partialSum : pipeline)
        if (partialSum != 0.0f)
            return false;
    return true;
}

void Downsampler::process (const float* input, float* output) noexcept
{
    // acc[n] collects output n of this block; acc[16..43] become the next pipeline.
    constexpr int groupSize = 4;
    constexpr int accSize = subBlockSize + pipelineLength;
    static_assert (subBlockSize - groupSize + DownsamplerKernel::numTaps <= accSize);

    float acc[accSize];
    std::copy (std::begin (pipeline), std::end (pipeline), acc);
    std::fill (acc + pipelineLength, acc + accSize, 0.0f);

    const int f = factor;
    for (int base = 0; base < subBlockSize; base += groupSize)
    {
        float* target = acc + base;
        for (int q = 0; q < groupSize; ++q)
        {
            const float* in = input + (base + q) * f;
            for (int m = 0; m < f; ++m)
            {
                const float x = in[m];
                // Row block q already holds the q-tap delay, so four host samples share one
                // target. At factor 4, q = 1 and m = 2 read row 32 + 2 * 8 = 48.
                const float* row = kernel.rows[DownsamplerKernel::numPhases * q + m * phaseStride];
                for (int j = 0; j < DownsamplerKernel::numTaps; ++j)
                    target[j] += x * row[j];
            }
        }
    }

    // Later inputs reach only later outputs, so the first 16 sums are complete here.
    for (int n = 0; n < subBlockSize; ++n)
        output[n] = acc[n] * gain;
    std::copy (acc + subBlockSize, acc + subBlockSize + pipelineLength, pipeline);
}
