#pragma once

// BbdLine: a bucket-brigade delay chip of N capacitor stages, for two channels.
// The clock rate sets the delay, N / (2 x clock); the output passes an
// eighth-order Butterworth reconstruction low-pass that follows the clock, a
// sample-and-hold that steps the signal at the clock rate whenever the clock is
// below the sample rate, a gentle low shelf and a soft saturation to +-1.
//
// Per sample and channel: setClock, updateClock, read, then write; or process
// for a block of both channels, with the same results.
//
// The reconstruction filter's prewarp and the saturation's arctangent are
// polynomials, within a few parts in 10^8 of the library functions.

#include "effects/IirFilter.h"
#include "effects/SvfSection.h"

#include <array>
#include <vector>

#include <juce_dsp/juce_dsp.h>

class BbdLine
{
public:
    static constexpr int numChannels = 2;

    BbdLine();

    // Allocates the delay memory and clears everything.
    void prepare (double newSampleRate, int maximumBlockSize);
    // Clears the line, the filters and the sample-and-hold; keeps the clock.
    void reset();

    // Shelf and Butterworth Qs back to their design values, sample-and-hold to
    // its initial state.
    void designFilters() noexcept;

    void setStages (int newStages) noexcept { stages = newStages; }
    void setClock (double newClockHz) noexcept { clockHz = newClockHz; }

    // Applies the current clock to the channel's delay, filters and hold period.
    void updateClock (int channel) noexcept;
    float read (int channel) noexcept;
    void write (int channel, float x) noexcept;

    // For each sample of each channel: setClock (clocksHz[ch][i]), updateClock,
    // read into output[ch][i], then write input[ch][i].
    void process (const double* const* clocksHz, const float* const* input, float* const* output, int numSamples) noexcept;

    // tan (pi x cutoff / rate) and atan, as the line computes them.
    static float prewarp (float cutoffHz, double sampleRate) noexcept;
    static float arctangent (float x) noexcept;

    int getStages() const noexcept { return stages; }
    double getClock() const noexcept { return clockHz; }
    double getDelaySeconds (int channel) const noexcept { return delaySeconds[static_cast<size_t> (channel)]; }
    float getReconstructionCutoff() const noexcept { return sections[0].getCutoff(); }
    int getHoldPeriod() const noexcept { return hold.periodSamples; }
    float getShelfFrequency() const noexcept { return shelf.getFrequency(); }

private:
    static constexpr int maximumDelaySamples = 192000;
    static constexpr int ringSize = maximumDelaySamples + 1;
    static constexpr int numSections = 4;

    double sampleRate = 44100.0;
    int stages = 512;
    double clockHz = 1.0;
    float cutoffFactor = 1.35f; // reconstruction cutoff = clock / 2 x this

    // A ring per channel that both positions walk downwards, one step per
    // sample; the delay is read with third-order Lagrange interpolation.
    struct Tap
    {
        int whole = 0; // after the interpolator's shift of one sample
        float fraction = 0.0f;
    };
    std::vector<float> ring;
    std::array<int, numChannels> readPosition {}, writePosition {};
    Tap delayTap;
    std::array<SvfSection, numSections> sections;
    IirFilter shelf;

    struct SampleHold
    {
        int periodSamples = 1;
        std::array<int, numChannels> counter {};
        std::array<float, numChannels> held {};
    };
    SampleHold hold;

    std::array<double, numChannels> delaySeconds {};
    bool prepared = false;

    // Defined, and used, in the line's own source only.
    static inline Tap tapFor (float delaySamples) noexcept;
    static inline float readTap (const float* channelSamples, int readPosition, Tap tap) noexcept;
    inline int holdPeriodFor (double clock) const noexcept;
    inline float cutoffFor (double clock) const noexcept;
    float* channelRing (int channel) noexcept { return ring.data() + static_cast<size_t> (channel) * ringSize; }
    const float* channelRing (int channel) const noexcept { return ring.data() + static_cast<size_t> (channel) * ringSize; }
    float prewarpedCutoffHz = -1.0f; // the cutoff and rate the sections' coefficients are for
    double prewarpedRate = 0.0;
};
