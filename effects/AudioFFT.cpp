#include "effects/AudioFFT.h"

#include <cmath>

#include <emmintrin.h>

namespace corvel::details
{

void RealFFT::init (size_t n)
{
    if (n == size)
        return;

    size = n;
    const size_t half = n / 2;

    cosTable.resize (half);
    sinTable.resize (half);
    for (size_t k = 0; k < half; ++k)
    {
        const double angle = 2.0 * M_PI * static_cast<double> (k) / static_cast<double> (n);
        cosTable[k] = std::cos (angle);
        sinTable[k] = std::sin (angle);
    }

    bitReversed.resize (half);
    int bits = 0;
    while ((size_t { 1 } << bits) < half)
        ++bits;
    for (size_t i = 0; i < half; ++i)
    {
        uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            if ((i >> b) & 1u)
                r |= 1u << (bits - 1 - b);
        bitReversed[i] = r;
    }

    work.assign (n, 0.0);
}

void RealFFT::complexTransform (bool inverse) noexcept
{
    const size_t points = size / 2;
    double* w = work.data();

    for (size_t i = 0; i < points; ++i)
    {
        const size_t j = bitReversed[i];
        if (j > i)
        {
            std::swap (w[2 * i], w[2 * j]);
            std::swap (w[2 * i + 1], w[2 * j + 1]);
        }
    }

    // Forward twiddles are e^(-2 pi i k / len); the inverse flips the sine.
    const double sign = inverse ? 1.0 : -1.0;
    for (size_t len = 2; len <= points; len <<= 1)
    {
        const size_t halfLen = len / 2;
        const size_t tableStep = size / len;
        for (size_t start = 0; start < points; start += len)
        {
            for (size_t k = 0; k < halfLen; ++k)
            {
                // One complex value per SSE2 register. The products and sums are those
                // of tr = b.re c - b.im s, ti = b.re s + b.im c (a negated product
                // added is the same as it subtracted): the same results as plain code.
                const double c = cosTable[k * tableStep];
                const double s = sign * sinTable[k * tableStep];
                double* a = w + 2 * (start + k);
                double* b = w + 2 * (start + k + halfLen);
                const __m128d bv = _mm_loadu_pd (b);
                const __m128d p = _mm_mul_pd (_mm_unpacklo_pd (bv, bv), _mm_set_pd (s, c));
                const __m128d q = _mm_mul_pd (_mm_unpackhi_pd (bv, bv), _mm_set_pd (c, s));
                const __m128d t = _mm_add_pd (p, _mm_xor_pd (q, _mm_set_pd (0.0, -0.0)));
                const __m128d av = _mm_loadu_pd (a);
                _mm_storeu_pd (b, _mm_sub_pd (av, t));
                _mm_storeu_pd (a, _mm_add_pd (av, t));
            }
        }
    }
}

void RealFFT::fft (const float* data, float* re, float* im)
{
    const size_t half = size / 2;
    for (size_t i = 0; i < size; ++i)
        work[i] = static_cast<double> (data[i]);

    complexTransform (false);

    // z = evens + i odds: E[k] = (Z[k] + conj Z[m-k]) / 2, O[k] = (Z[k] - conj Z[m-k]) / 2i,
    // X[k] = E[k] + e^(-2 pi i k/n) O[k].
    const double* z = work.data();
    for (size_t k = 0; k <= half; ++k)
    {
        const size_t a = (k == half) ? 0 : k;
        const size_t b = (k == 0) ? 0 : half - k;
        const double zr = z[2 * a], zi = z[2 * a + 1];
        const double cr = z[2 * b], ci = -z[2 * b + 1];
        const double er = 0.5 * (zr + cr), ei = 0.5 * (zi + ci);
        const double dr = 0.5 * (zr - cr), di = 0.5 * (zi - ci);
        const double orr = di, oi = -dr;  // (d) / i
        double c = -1.0, s = 0.0;          // e^(-i pi) at k = n/2
        if (k < half)
        {
            c = cosTable[k];
            s = -sinTable[k];
        }
        re[k] = static_cast<float> (er + c * orr - s * oi);
        im[k] = static_cast<float> (ei + c * oi + s * orr);
    }
    im[0] = 0.0f;
    im[half] = 0.0f;
}

void RealFFT::ifft (float* data, const float* re, const float* im)
{
    const size_t half = size / 2;
    double* z = work.data();

    // Rebuild Z[k] = E[k] + i O[k] with E[k] = (X[k] + conj X[m-k]) / 2 and
    // O[k] = (X[k] - conj X[m-k]) e^(2 pi i k/n) / 2; bins 0 and m are real.
    for (size_t k = 0; k < half; ++k)
    {
        const size_t mk = half - k;
        const double xr = re[k], xi = (k == 0) ? 0.0 : static_cast<double> (im[k]);
        const double yr = re[mk], yi = (mk == half) ? 0.0 : -static_cast<double> (im[mk]);
        const double er = 0.5 * (xr + yr), ei = 0.5 * (xi + yi);
        const double dr = 0.5 * (xr - yr), di = 0.5 * (xi - yi);
        const double c = cosTable[k], s = sinTable[k];
        const double orr = dr * c - di * s, oi = dr * s + di * c;
        z[2 * k] = er - oi;
        z[2 * k + 1] = ei + orr;
    }

    complexTransform (true);

    const double scale = 1.0 / static_cast<double> (half);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<float> (z[i] * scale);
}

} // namespace corvel::details
