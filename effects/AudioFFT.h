#pragma once

// A real FFT behind a small interface, so the convolvers never depend on which
// transform does the work. Forward: n real samples to bins 0 to n/2 with
// X[k] = sum x[j] e^(-2 pi i jk/n), unnormalised, the imaginary parts of bins 0 and
// n/2 written as 0. Inverse: exactly undoes the forward transform (scaled by 1/n)
// and ignores the imaginary parts of bins 0 and n/2.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvel::details
{

class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    // n is a power of two, at least 2. Preparing the same length again does nothing.
    virtual void init (size_t n) = 0;
    virtual void fft (const float* data, float* re, float* im) = 0;
    virtual void ifft (float* data, const float* re, const float* im) = 0;
};

// Radix-2 transform of the n/2 complex values formed by pairing even and odd
// samples, then split into the spectrum of the real signal. Works in double
// precision so the 16384-point tail transforms stay far below the float noise.
class RealFFT final : public AudioFFTImpl
{
public:
    void init (size_t n) override;
    void fft (const float* data, float* re, float* im) override;
    void ifft (float* data, const float* re, const float* im) override;

    size_t getSize() const noexcept { return size; }

private:
    void complexTransform (bool inverse) noexcept;

    size_t size = 0;                    // real transform length n
    std::vector<uint32_t> bitReversed;  // permutation of the n/2 complex points
    std::vector<double> cosTable;       // cos (2 pi k / n), k < n/2
    std::vector<double> sinTable;       // sin (2 pi k / n), k < n/2
    std::vector<double> work;           // n/2 complex values, interleaved
};

} // namespace corvel::details
