/*
 * Holds the two arithmetic loops the convolvers run on: a complex multiply-accumulate and a plain
 * sum. Both finish a vector-sized part first and leave the remainder to a scalar loop.
 */
#include "effects/ConvolutionBuffers.h"

#include "engine/cpufeatures.h"

namespace corvel
{

void multiplyAddSpectra (float* __restrict accRe, float* __restrict accIm, const float* __restrict aRe,
                         const float* __restrict aIm, const float* __restrict bRe, const float* __restrict bIm,
                         int bins) noexcept
{
    int i = 0;
    // The three loops share i, so each resumes where the previous one stopped: with 129 bins AVX
    // does 128 and the last loop does one.
    if (cpuHasAvx())
        i = multiplyAddSpectraAvx (accRe, accIm, aRe, aIm, bRe, bIm, bins);

    // Four bins per step keep the loop in vector registers.
    for (; i + 4 <= bins; i += 4)
    {
        for (int j = i; j < i + 4; ++j)
        {
            accRe[j] += aRe[j] * bRe[j] - aIm[j] * bIm[j];
            accIm[j] += aRe[j] * bIm[j] + aIm[j] * bRe[j];
        }
    }
    for (; i < bins; ++i)
    {
        accRe[i] += aRe[i] * bRe[i] - aIm[i] * bIm[i];
        accIm[i] += aRe[i] * bIm[i] + aIm[i] * bRe[i];
    }
}

// No __restrict here: DoubleConvolver passes the same pointer as out and a.
void addBuffers (float* out, const float* a, const float* b, int count) noexcept
{
    if (a == nullptr || b == nullptr)
        return;

    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        out[i] = a[i] + b[i];
        out[i + 1] = a[i + 1] + b[i + 1];
        out[i + 2] = a[i + 2] + b[i + 2];
        out[i + 3] = a[i + 3] + b[i + 3];
    }
    for (; i < count; ++i)
        out[i] = a[i] + b[i];
}

} // namespace corvel
