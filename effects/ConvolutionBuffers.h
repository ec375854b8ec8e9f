#pragma once

// The storage of the partitioned convolution: a zero-filled array that only
// reallocates when its size changes, a split-complex spectrum (real and imaginary
// parts in separate arrays, so the multiply-add runs over plain float arrays),
// and the two vector kernels the convolvers are built from.

#include <cstddef>
#include <memory>
#include <utility>

namespace corvel
{

template <typename Sample>
class Buffer
{
public:
    Buffer() noexcept = default;
    explicit Buffer (size_t n) { resize (n); }
    virtual ~Buffer() = default;

    Buffer (const Buffer&) = delete;
    Buffer& operator= (const Buffer&) = delete;

    // Reallocates only when n differs; always leaves all n elements at zero.
    void resize (size_t n)
    {
        if (n != count)
        {
            storage.reset();
            count = 0;
            if (n > 0)
                storage.reset (new Sample[n]);
            count = n;
        }
        clear();
    }

    void clear() noexcept
    {
        for (size_t i = 0; i < count; ++i)
            storage[i] = Sample {};
    }

    // Exchanges the storage, not the contents, so a double buffer flips in O(1).
    void swap (Buffer& other) noexcept
    {
        std::swap (storage, other.storage);
        std::swap (count, other.count);
    }

    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    Sample* data() noexcept { return storage.get(); }
    const Sample* data() const noexcept { return storage.get(); }
    Sample& operator[] (size_t i) noexcept { return storage[i]; }
    const Sample& operator[] (size_t i) const noexcept { return storage[i]; }

private:
    std::unique_ptr<Sample[]> storage;
    size_t count = 0;
};

// Bins 0 to n/2 of a real signal of length n; the imaginary parts of the first and
// the last bin are always zero.
struct ComplexSpectrum
{
    explicit ComplexSpectrum (size_t bins) : binCount (bins), re (bins), im (bins) {}

    void clear() noexcept
    {
        re.clear();
        im.clear();
    }

    size_t binCount = 0;
    Buffer<float> re;
    Buffer<float> im;
};

// acc += a * b, bin by bin (complex product); acc must not overlap a or b.
void multiplyAddSpectra (float* accRe, float* accIm, const float* aRe, const float* aIm,
                         const float* bRe, const float* bIm, int bins) noexcept;
// The same with AVX, eight bins at a time, for a CPU that has it (the same arithmetic,
// bin by bin); returns how many leading bins it did.
int multiplyAddSpectraAvx (float* accRe, float* accIm, const float* aRe, const float* aIm,
                           const float* bRe, const float* bIm, int bins) noexcept;

// out = a + b; does nothing when a or b is null.
void addBuffers (float* out, const float* a, const float* b, int count) noexcept;

} // namespace corvel
