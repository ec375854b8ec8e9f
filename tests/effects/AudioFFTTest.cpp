/*
 * Checks the real FFT against a slow direct sum in double precision and by transforming back.
 * init() fixes the length n, fft() turns n samples into n / 2 + 1 real and imaginary parts, and
 * ifft() rebuilds the samples from those. The forward transform is unscaled and the inverse brings
 * back the original level, so callers divide by nothing.
 */
#include "effects/AudioFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
// The caller's seed fixes the signal, so a failing length can be run again with the same samples.
std::vector<float> randomSignal (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

std::complex<double> naiveBin (const std::vector<float>& x, size_t k)
{
    const auto n = x.size();
    std::complex<double> sum;
    for (size_t j = 0; j < n; ++j)
    {
        // Taking j * k modulo n drops whole turns while the numbers are still exact integers,
        // which keeps the angle small and its sine and cosine accurate. With n = 8, j = 5 and k =
        // 3, 15 becomes 7.
        const double angle = -2.0 * M_PI * static_cast<double> ((j * k) % n) / static_cast<double> (n);
        sum += static_cast<double> (x[j]) * std::complex<double> (std::cos (angle), std::sin (angle));
    }
    return sum;
}
} // namespace

TEST (RealFFT, MatchesTheDefinitionAndInvertsExactly)
{
    // Every bin is checked against the direct sum up to 1024 points; above that a
    // spread of bins keeps the reference cost linear in n.
    constexpr size_t fullCheckLimit = 1024;
    constexpr size_t sampledBins = 24;

    for (size_t n = 2; n <= 16384; n *= 2)
    {
        const auto x = randomSignal (n, static_cast<unsigned> (n));
        corvel::details::RealFFT fft;
        fft.init (n);

        std::vector<float> re (n / 2 + 1), im (n / 2 + 1);
        fft.fft (x.data(), re.data(), im.data());
        EXPECT_EQ (im[0], 0.0f) << "n " << n;
        EXPECT_EQ (im[n / 2], 0.0f) << "n " << n;

        // For n = 2048 the spread starts at bins 0, 43 and 87 and ends at 1024.
        std::vector<size_t> bins;
        if (n <= fullCheckLimit)
            for (size_t k = 0; k <= n / 2; ++k)
                bins.push_back (k);
        else
            for (size_t i = 0; i <= sampledBins; ++i)
                bins.push_back ((i * (n / 2)) / sampledBins + (i % 3));  // includes 0, n/2 and odd bins

        // Float rounding grows with the length and the size of the sums: about 0.001 is allowed at
        // n = 1024.
        const double tolerance = 1e-6 * static_cast<double> (n);
        for (auto k : bins)
        {
            k = std::min (k, n / 2);
            const auto expected = naiveBin (x, k);
            EXPECT_NEAR (re[k], expected.real(), tolerance) << "n " << n << " bin " << k;
            // The first and last bins of a real signal have no imaginary part, but the direct sum
            // leaves a rounding residue there, so plain zero is expected.
            EXPECT_NEAR (im[k], k == 0 || k == n / 2 ? 0.0 : expected.imag(), tolerance) << "n " << n << " bin " << k;
        }

        std::vector<float> back (n);
        // ASSERT below stops at the first wrong sample instead of reporting thousands.
        fft.ifft (back.data(), re.data(), im.data());
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR (back[i], x[i], 1e-5) << "n " << n << " sample " << i;
    }
}

TEST (RealFFT, ConstantSignalHasOnlyADcBin)
{
    constexpr size_t n = 64;
    constexpr float c = 0.25f;
    corvel::details::RealFFT fft;
    fft.init (n);
    const std::vector<float> x (n, c);
    // Filled with 9 so that a bin fft() leaves unwritten fails the checks.
    std::vector<float> re (n / 2 + 1, 9.0f), im (n / 2 + 1, 9.0f);
    fft.fft (x.data(), re.data(), im.data());

    // The samples simply add up: 64 * 0.25 = 16.
    EXPECT_FLOAT_EQ (re[0], static_cast<float> (n) * c);
    for (size_t k = 1; k <= n / 2; ++k)
    {
        EXPECT_NEAR (re[k], 0.0f, 1e-6f) << k;
        EXPECT_NEAR (im[k], 0.0f, 1e-6f) << k;
    }
}

TEST (RealFFT, InverseIgnoresTheImaginaryPartsOfDcAndNyquist)
{
    constexpr size_t n = 16;
    corvel::details::RealFFT fft;
    fft.init (n);
    const auto x = randomSignal (n, 7);
    std::vector<float> re (n / 2 + 1), im (n / 2 + 1);
    fft.fft (x.data(), re.data(), im.data());
    // Both values are zero after fft(). If the inverse used them, the samples would move far
    // beyond the 1e-6 tolerance.
    im[0] = 3.0f;
    im[n / 2] = -5.0f;

    std::vector<float> back (n);
    fft.ifft (back.data(), re.data(), im.data());
    for (size_t i = 0; i < n; ++i)
        EXPECT_NEAR (back[i], x[i], 1e-6f) << i;
}
