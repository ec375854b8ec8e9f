#pragma once

// MultiChannelLfo: a low-frequency oscillator with one phase per channel and a
// shared frequency and waveform, so channels can run at fixed phase offsets.
// Phases are in radians, 0 <= phase < 2 pi; both shapes start at -1.

#include "effects/SmoothedValueArray.h"

#include <cstddef>
#include <vector>

class MultiChannelLfo
{
public:
    enum class Waveform { sine = 0, triangle = 1 }; // sine is -cos, starting at its trough

    MultiChannelLfo();

    // Keeps the phases when the channel count stays; may allocate.
    void prepare (double newSampleRate, int channels);

    // Every channel to the phase (clamped to 0..2 pi), amplitude ramps settled.
    void reset (double phaseRadians);

    // The value at the channel's phase, then advances that phase.
    float tick (int channel) noexcept;
    // tick for each sample of a block of one channel.
    void tick (int channel, float* values, int numSamples) noexcept;

    void setFrequency (float newFrequencyHz) noexcept;
    void setWaveform (Waveform newWaveform) noexcept { waveform = newWaveform; }
    void setSkew (float newSkew) noexcept { skew = newSkew; }
    void setPhase (int channel, double phaseRadians) noexcept { phases[static_cast<size_t> (channel)] = phaseRadians; }

    double getSampleRate() const noexcept { return sampleRate; }
    float getFrequency() const noexcept { return frequencyHz; }
    Waveform getWaveform() const noexcept { return waveform; }
    double getPhaseIncrement() const noexcept { return phaseIncrement; }
    double getPhase (int channel) const noexcept { return phases[static_cast<size_t> (channel)]; }
    int getNumChannels() const noexcept { return static_cast<int> (phases.size()); }

private:
    void createAmplitudeRamps (size_t channels);
    inline double shapeAt (double phaseRadians) const noexcept;
    inline double advanced (double phaseRadians) const noexcept;

    double sampleRate = 44100.0;
    float frequencyHz = 1.0f;
    float skew = 0.5f;
    Waveform waveform = Waveform::sine;
    double phaseIncrement = 0.0; // radians per sample
    float amplitude = 1.0f;

    std::vector<double> phases;
    std::vector<SmoothedValueArray> amplitudes; // one single-channel ramp per channel
};
