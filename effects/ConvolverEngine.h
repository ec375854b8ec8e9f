#pragma once

// Turns a stereo impulse response into two ready convolvers and convolves the
// two channels of a buffer with them: reads the response from a file image in
// memory, brings it to a known level, resamples it to the processing rate, sizes
// the head block after the processing block and smooths the output gain.
// Loads run off the audio thread while no processing runs; a load replaces both
// convolvers.

#include "effects/Convolver.h"
#include "engine/parameter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace corvel
{

class ConvolverEngine
{
public:
    ConvolverEngine();
    ~ConvolverEngine();

    ConvolverEngine (const ConvolverEngine&) = delete;
    ConvolverEngine& operator= (const ConvolverEngine&) = delete;

    // gain > 0 is applied as it is; anything else asks for the automatic level.
    void loadBuiltInImpulse (double sampleRate, double blockSize, float gain);
    void loadImpulse (juce::AudioBuffer<float>& ir, double irSampleRate, double sampleRate, double blockSize,
                      float gain);

    // Reads a file image in any registered format; false when none can read it.
    bool loadImpulseFromMemory (const void* data, size_t numBytes, double sampleRate, double blockSize, float gain);

    // While no processing runs: from now on the convolvers, and those of every
    // later load, run their tail jobs on their own threads.
    void startThreads();

    // Convolves channels 0 and 1 in place; numSamples must not exceed the prepared block.
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Brings source to destinationRate, scaling by the rate ratio so the
    // convolution's level doesn't depend on the processing rate.
    void resampleImpulse (const juce::AudioBuffer<float>& source, double sourceRate,
                          juce::AudioBuffer<float>& destination, double destinationRate);

    // The owner sets its target; the ramp is 10 ms.
    LinearSmoother wetGain;

    bool isLoaded() const noexcept { return loaded.load(); }
    int getLoadCount() const noexcept { return loadCount; }
    int getHeadBlockSize() const noexcept { return headBlockSize; }
    int getTailBlockSize() const noexcept { return tailBlockSize; }
    int getScratchLength() const noexcept { return wetScratch.getNumSamples(); }
    const juce::AudioBuffer<float>& getResampledImpulse() const noexcept { return impulseResampled; }
    const Convolver& getLeftConvolver() const noexcept { return *convolverLeft; }
    const Convolver& getRightConvolver() const noexcept { return *convolverRight; }

    // Automatic level: 1 / sqrt(energy) of the louder channel, kept within these bounds.
    static constexpr float minimumAutoGain = 0.005f;
    static constexpr float maximumAutoGain = 2.0f;
    static constexpr int minimumTailBlockSize = 8192;

private:
    static constexpr double wetGainRampSeconds = 0.01;

    juce::AudioFormatManager formatManager;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> impulseSource;
    juce::AudioBuffer<float> impulseCopy;
    juce::AudioBuffer<float> impulseResampled;
    juce::AudioBuffer<float> wetScratch { 2, 4096 };
    std::unique_ptr<Convolver> convolverLeft;
    std::unique_ptr<Convolver> convolverRight;
    juce::LagrangeInterpolator resamplers[2];

    std::atomic<bool> loaded { false };
    bool threadsStarted = false;
    int loadCount = 0;
    double sampleRate = 44100.0;
    int blockSize = 0;
    int headBlockSize = 0;
    int tailBlockSize = 0;
    double impulseSampleRate = 0.0;
    int impulseChannels = 0;
    int impulseLength = 0;
};

} // namespace corvel
