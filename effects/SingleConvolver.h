#pragma once

// Uniformly partitioned FFT convolution with overlap-add and no latency: each
// call returns one output sample per input sample, however the calls are sized.
// The block being filled is transformed again on every call, while the products
// of the older blocks with the later partitions are summed once per block.

#include "effects/AudioFFT.h"
#include "effects/ConvolutionBuffers.h"

#include <memory>
#include <vector>

namespace corvel
{

class SingleConvolver
{
public:
    SingleConvolver();
    virtual ~SingleConvolver() = default;

    SingleConvolver (const SingleConvolver&) = delete;
    SingleConvolver& operator= (const SingleConvolver&) = delete;

    // Once per object, off the audio thread. blockSize is a power of two.
    bool init (int blockSize, const float* ir, int irLength);

    // Overwrites output; does nothing before init or for an empty response.
    void process (const float* input, float* output, int numSamples) noexcept;

    // Forgets every input seen so far, as if just initialised; allocates nothing.
    void clearHistory() noexcept;

    bool isReady() const noexcept { return ready; }
    int getBlockSize() const noexcept { return blockSize; }
    int getSegmentCount() const noexcept { return segmentCount; }

private:
    bool ready = false;
    int blockSize = 0;     // partition length B
    int segmentSize = 0;   // FFT length 2B
    int segmentCount = 0;  // partitions
    size_t binCount = 0;
    int newestSpectrum = 0;  // ring index of the block being filled
    int inputFill = 0;       // samples of that block collected so far

    std::vector<std::unique_ptr<ComplexSpectrum>> inputSpectra;  // ring, steps backwards
    std::vector<std::unique_ptr<ComplexSpectrum>> irSpectra;     // partition order
    std::unique_ptr<ComplexSpectrum> olderSum;
    std::unique_ptr<ComplexSpectrum> currentSum;
    Buffer<float> timeBuffer;
    Buffer<float> overlapTail;
    Buffer<float> inputBlock;
    std::unique_ptr<details::AudioFFTImpl> fft;
};

} // namespace corvel
