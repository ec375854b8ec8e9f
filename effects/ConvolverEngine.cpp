/*
 * Decodes an impulse response from memory, levels it, resamples it to the processing rate and
 * loads it into one convolver per channel, then runs audio through the pair. Each load passes
 * through loadImpulse, which works on its own copy of the response and builds a new pair of
 * convolvers. The loaded flag drops when a load begins and rises as its last step, and process
 * leaves the buffer untouched while it is down. Loading and starting threads change state that
 * process uses without a lock, so neither may overlap it.
 */
#include "effects/ConvolverEngine.h"

#include "resources/SynthResources.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvel
{

ConvolverEngine::ConvolverEngine()
{
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);

    // Created empty so that startThreads and the getters have objects to dereference before the
    // first load.
    convolverLeft = std::make_unique<Convolver>();
    convolverRight = std::make_unique<Convolver>();

    wetGain.setTargetValue (1.0f);
    wetGain.prepare (sampleRate, wetGainRampSeconds);
    wetScratch.clear();
}

ConvolverEngine::~ConvolverEngine() = default;

void ConvolverEngine::startThreads()
{
    // Remembered because each load replaces the convolvers, and a new one has no running thread
    // until loadImpulse calls this again.
    threadsStarted = true;
    convolverLeft->startBackgroundThread();
    convolverRight->startBackgroundThread();
}

void ConvolverEngine::loadBuiltInImpulse (double newSampleRate, double newBlockSize, float gain)
{
    loadImpulseFromMemory (tavo::resources::dunmarshStereoWav, tavo::resources::dunmarshStereoWavSize,
                           newSampleRate, newBlockSize, gain);
}

bool ConvolverEngine::loadImpulseFromMemory (const void* data, size_t numBytes, double newSampleRate,
                                             double newBlockSize, float gain)
{
    // Cleared before decoding, so after an unreadable image process passes audio through
    // unchanged, even if an earlier load had succeeded.
    loaded = false;

    // The stream refers to the caller's bytes without copying them, and the reader keeps that
    // stream until the next load, so the memory must outlive it.
    reader.reset (formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, numBytes, false)));
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;

    const auto length = static_cast<int> (reader->lengthInSamples);
    impulseSource.setSize (static_cast<int> (reader->numChannels), length);
    impulseSource.clear();
    reader->read (&impulseSource, 0, length, 0, true, true);

    loadImpulse (impulseSource, reader->sampleRate, newSampleRate, newBlockSize, gain);
    return true;
}

void ConvolverEngine::loadImpulse (juce::AudioBuffer<float>& ir, double irSampleRate, double newSampleRate,
                                   double newBlockSize, float gain)
{
    if (ir.getNumChannels() == 0)
        return;

    loaded = false;

    wetGain.prepare (newSampleRate, wetGainRampSeconds);

    blockSize = static_cast<int> (newBlockSize);
    // A block of 441 gives a head of 512 and a tail of 8192; a block of 5000 gives 8192 and 16384.
    if (blockSize < 0)
        headBlockSize = 128;
    else if (blockSize <= 1)
        headBlockSize = 1;
    else
        headBlockSize = juce::nextPowerOfTwo (blockSize);
    tailBlockSize = std::max (minimumTailBlockSize, 2 * headBlockSize);

    // The scratch only grows; its length is the limit on numSamples in process.
    if (blockSize > wetScratch.getNumSamples())
    {
        wetScratch.setSize (2, blockSize + 1);
        wetScratch.clear();
    }

    sampleRate = newSampleRate;
    impulseSampleRate = irSampleRate;
    impulseChannels = ir.getNumChannels();
    impulseLength = ir.getNumSamples();

    impulseCopy.setSize (impulseChannels, impulseLength);
    impulseCopy.clear();
    // Channels past the second stay silent in the copy.
    for (int c = 0; c < std::min (impulseChannels, 2); ++c)
        impulseCopy.copyFrom (c, 0, ir, c, 0, impulseLength);

    float level = gain;
    // One level serves both channels, which keeps their balance. Energies of 4 and 16 give gains
    // of 0.5 and 0.25, and the smaller wins. Zero energy gives infinity, which the limits turn
    // into 2.
    if (gain <= 0.0f)
    {
        auto channelGain = [this] (int channel)
        {
            double energy = 0.0;
            const float* x = impulseCopy.getReadPointer (channel);
            for (int i = 0; i < impulseLength; ++i)
                energy += static_cast<double> (x[i] * x[i]);
            return static_cast<float> (1.0 / std::sqrt (energy));
        };
        level = channelGain (0);
        if (impulseChannels >= 2)
            level = std::min (level, channelGain (1));
        level = juce::jlimit (minimumAutoGain, maximumAutoGain, level);
    }
    impulseCopy.applyGain (level);

    resampleImpulse (impulseCopy, impulseSampleRate, impulseResampled, sampleRate);

    // Both are allocated before either old one goes. The moves then destroy the old pair, and each
    // destructor waits for its thread to end.
    auto newLeft = std::make_unique<Convolver>();
    auto newRight = std::make_unique<Convolver>();
    convolverLeft = std::move (newLeft);
    convolverRight = std::move (newRight);

    const int length = impulseResampled.getNumSamples();
    // init cannot fail: a response of silence gives a convolver that passes nothing.
    const int rightChannel = impulseChannels >= 2 ? 1 : 0;
    convolverLeft->init (headBlockSize, tailBlockSize, impulseResampled.getReadPointer (0), length);
    convolverRight->init (headBlockSize, tailBlockSize, impulseResampled.getReadPointer (rightChannel), length);
    if (threadsStarted)
        startThreads();

    ++loadCount;
    loaded = true;
}

// Reads impulseChannels from the current load, so with differing rates a call before any load
// fills only channel 0.
void ConvolverEngine::resampleImpulse (const juce::AudioBuffer<float>& source, double sourceRate,
                                       juce::AudioBuffer<float>& destination, double destinationRate)
{
    if (std::abs (sourceRate - destinationRate) < 1e-6)
    {
        destination.makeCopyOf (source);
        return;
    }

    // From 96 kHz to 48 kHz the ratio is 2: 1000 samples become 500, each doubled at the end to
    // keep the convolution sum level.
    const double ratio = sourceRate / destinationRate;
    const int sourceLength = source.getNumSamples();
    const auto destinationLength = static_cast<int> (std::ceil (sourceLength / ratio));
    destination.setSize (source.getNumChannels(), destinationLength);
    destination.clear();

    // The interpolator reads ahead of its output; the bounded call feeds zeros
    // past the end instead of reading beyond the source.
    const int channelsToResample = std::min (impulseChannels >= 2 ? 2 : 1, source.getNumChannels());
    for (int c = 0; c < channelsToResample; ++c)
    {
        auto& resampler = resamplers[c];
        // Drops the interpolator's history from the previous load.
        resampler.reset();
        resampler.process (ratio, source.getReadPointer (c), destination.getWritePointer (c), destinationLength,
                           sourceLength, 0);
    }
    destination.applyGain (static_cast<float> (ratio));
}

void ConvolverEngine::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (! loaded.load (std::memory_order_relaxed))
        return;

    jassert (buffer.getNumChannels() >= 2 && numSamples <= wetScratch.getNumSamples());

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    float* wetLeft = wetScratch.getWritePointer (0);
    float* wetRight = wetScratch.getWritePointer (1);

    if (convolverLeft->isReady() && convolverRight->isReady())
    {
        convolverLeft->process (left, wetLeft, numSamples);
        convolverRight->process (right, wetRight, numSamples);
    }
    else
    {
        std::copy (left, left + numSamples, wetLeft);
        std::copy (right, right + numSamples, wetRight);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Advances once per sample and serves both channels, so a ramp never shifts the stereo
        // balance.
        const float v = wetGain.getNextValue();
        left[i] = v * wetLeft[i];
        right[i] = v * wetRight[i];
    }
}

} // namespace corvel
