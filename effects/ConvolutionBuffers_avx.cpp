// Built with -mavx (and without FMA, which would change the arithmetic); entered only
// after cpuHasAvx(), so the program runs on any x86-64 CPU.
#include "effects/ConvolutionBuffers.h"

#include <immintrin.h>

namespace corvel
{

int multiplyAddSpectraAvx (float* __restrict accRe, float* __restrict accIm, const float* __restrict aRe,
                           const float* __restrict aIm, const float* __restrict bRe, const float* __restrict bIm,
                           int bins) noexcept
{
    int i = 0;
    for (; i + 8 <= bins; i += 8)
    {
        const __m256 ar = _mm256_loadu_ps (aRe + i), ai = _mm256_loadu_ps (aIm + i);
        const __m256 br = _mm256_loadu_ps (bRe + i), bi = _mm256_loadu_ps (bIm + i);
        const __m256 re = _mm256_sub_ps (_mm256_mul_ps (ar, br), _mm256_mul_ps (ai, bi));
        const __m256 im = _mm256_add_ps (_mm256_mul_ps (ar, bi), _mm256_mul_ps (ai, br));
        _mm256_storeu_ps (accRe + i, _mm256_add_ps (_mm256_loadu_ps (accRe + i), re));
        _mm256_storeu_ps (accIm + i, _mm256_add_ps (_mm256_loadu_ps (accIm + i), im));
    }
    _mm256_zeroupper();
    return i;
}

} // namespace corvel
