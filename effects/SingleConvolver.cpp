/*
 * Convolves a stream with an impulse response cut into block-sized segments, using FFTs of twice
 * the block size and overlap-add. init transforms the segments once; process then keeps a ring of
 * input spectra, one per segment, and multiplies each with the segment of matching age. Calls may
 * have any length: a partly filled block is transformed again with each new piece, so output comes
 * without waiting for the block to fill. The scratch and history buffers are shared between calls,
 * so calls must not overlap.
 */
#include "effects/SingleConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvel
{

SingleConvolver::SingleConvolver() : fft (std::make_unique<details::RealFFT>()) {}

bool SingleConvolver::init (int newBlockSize, const float* ir, int irLength)
{
    blockSize = newBlockSize;
    segmentSize = 2 * newBlockSize;
    // Rounds up so that a partial last segment counts: 1000 samples in blocks of 256 give 4
    // segments, the last holding 232 samples and zeros after them.
    segmentCount = static_cast<int> (std::ceil (static_cast<float> (irLength) / static_cast<float> (newBlockSize)));
    // A real FFT of 2 * blockSize points has blockSize + 1 distinct bins. The double length leaves
    // room for a block convolved with a segment, 2 * blockSize - 1 samples, without wrapping
    // around.
    binCount = static_cast<size_t> (newBlockSize) + 1;

    const auto segmentLength = static_cast<size_t> (segmentSize);
    fft->init (segmentLength);
    timeBuffer.resize (segmentLength);

    inputSpectra.clear();
    irSpectra.clear();
    for (int j = 0; j < segmentCount; ++j)
        inputSpectra.push_back (std::make_unique<ComplexSpectrum> (binCount));

    for (int j = 0; j < segmentCount; ++j)
    {
        const int count = std::min (newBlockSize, irLength - j * newBlockSize);
        timeBuffer.clear();
        std::copy (ir + j * newBlockSize, ir + j * newBlockSize + count, timeBuffer.data());
        auto spectrum = std::make_unique<ComplexSpectrum> (binCount);
        fft->fft (timeBuffer.data(), spectrum->re.data(), spectrum->im.data());
        irSpectra.push_back (std::move (spectrum));
    }

    olderSum = std::make_unique<ComplexSpectrum> (binCount);
    currentSum = std::make_unique<ComplexSpectrum> (binCount);
    overlapTail.resize (static_cast<size_t> (newBlockSize));
    inputBlock.resize (static_cast<size_t> (newBlockSize));

    newestSpectrum = 0;
    inputFill = 0;
    ready = true;
    return true;
}

// Forgets past input but keeps the segment spectra, so the same response can go on without another
// init. The null checks allow a call before init.
void SingleConvolver::clearHistory() noexcept
{
    for (auto& spectrum : inputSpectra)
        spectrum->clear();
    if (olderSum != nullptr)
        olderSum->clear();
    if (currentSum != nullptr)
        currentSum->clear();
    overlapTail.clear();
    inputBlock.clear();
    newestSpectrum = 0;
    inputFill = 0;
}

void SingleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    if (segmentCount == 0 || ! ready || numSamples < 1)
        return;

    const auto bins = static_cast<int> (binCount);
    const auto block = static_cast<size_t> (blockSize);
    float* time = timeBuffer.data();

    int done = 0;
    while (done < numSamples)
    {
        // Never crosses a block boundary. With blocks of 64 and calls of 48, the second call runs
        // as 16 samples and then 32.
        const int k = std::min (numSamples - done, blockSize - inputFill);
        std::copy (input + done, input + done + k, inputBlock.data() + inputFill);

        // Samples not yet received are zero in inputBlock. Convolution is causal, so they cannot
        // affect the output positions taken in this pass.
        std::copy (inputBlock.data(), inputBlock.data() + block, time);
        std::fill (time + block, time + 2 * block, 0.0f);
        auto& newest = *inputSpectra[static_cast<size_t> (newestSpectrum)];
        fft->fft (time, newest.re.data(), newest.im.data());

        // Earlier blocks do not change while this one fills, so their products are summed once at
        // its start and reused by later passes.
        if (inputFill == 0)
        {
            olderSum->clear();
            int ringIndex = newestSpectrum;  // (newestSpectrum + i) mod segmentCount
            for (int i = 1; i < segmentCount; ++i)
            {
                ringIndex = ringIndex + 1 == segmentCount ? 0 : ringIndex + 1;
                const auto& in = *inputSpectra[static_cast<size_t> (ringIndex)];
                const auto& part = *irSpectra[static_cast<size_t> (i)];
                multiplyAddSpectra (olderSum->re.data(), olderSum->im.data(), in.re.data(), in.im.data(),
                                    part.re.data(), part.im.data(), bins);
            }
        }

        std::copy (olderSum->re.data(), olderSum->re.data() + binCount, currentSum->re.data());
        std::copy (olderSum->im.data(), olderSum->im.data() + binCount, currentSum->im.data());
        const auto& first = *irSpectra[0];
        multiplyAddSpectra (currentSum->re.data(), currentSum->im.data(), newest.re.data(), newest.im.data(),
                            first.re.data(), first.im.data(), bins);

        fft->ifft (time, currentSum->re.data(), currentSum->im.data());
        // The first half of the result lacks what the previous block spilled over; overlapTail
        // supplies it at the same offset.
        addBuffers (output + done, time + inputFill, overlapTail.data() + inputFill, k);

        inputFill += k;
        if (inputFill == blockSize)
        {
            inputBlock.clear();
            inputFill = 0;
            // Only now does the second half belong to a complete block, so it becomes the overlap
            // for the next one.
            std::copy (time + block, time + 2 * block, overlapTail.data());
            // Stepping backwards overwrites the oldest spectrum and leaves the block i steps older
            // at newestSpectrum + i. With 4 segments, 0 goes to 3, and the block just finished is
            // found at (3 + 1) mod 4 = 0.
            newestSpectrum = newestSpectrum == 0 ? segmentCount - 1 : newestSpectrum - 1;
        }

        done += k;
    }
}

} // namespace corvel
