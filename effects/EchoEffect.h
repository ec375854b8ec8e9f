#pragma once

// EchoEffect: a tape-style stereo echo. The delay is written with feedback into
// a circular buffer through a random level flutter, a little noise, an
// error-function saturation and a 200 Hz .. 6.6 kHz band limit; the read
// position follows the delay time through a slow glide and a random wow, which
// bends the pitch of the echoes like a tape machine. Free time 1 ms .. 1 s, or
// a division of the host tempo.

#include "effects/Svf.h"
#include "effects/WavetableLfo.h"
#include "engine/parameter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class EchoEffect
{
public:
    static constexpr int bufferLength = 384000; // samples per channel, at any rate
    static constexpr int divisionCount = 21;

    // Sync divisions in beats, from two bars of four beats down to a 1/64 triplet.
    static constexpr std::array<double, divisionCount> echoBeatDivisions {
        8.0, 4.0, 3.0, 2.6666, 2.0, 1.5, 1.3332, 1.0, 0.75, 0.6668, 0.5,
        0.375, 0.3332, 0.25, 0.1875, 0.1666, 0.125, 0.09375, 0.0833, 0.0625, 0.0416
    };

    EchoEffect();

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    void setSync (bool on) noexcept { sync = on; }
    void setDivision (int index) noexcept;  // 0..20
    void setTime (float v) noexcept;        // normalised rate, 0..1
    void setTempo (double bpm) noexcept;    // a non-finite or non-positive tempo counts as 120
    void setFeedback (float gain) noexcept; // 10 ms ramp
    void setEnabled (float target) noexcept; // the write gate, 10 ms ramp

    // Advances mix and enable by one step per sample. Switched off and settled,
    // the block, the buffer and every internal state stay as they are.
    void process (float* left, float* right, int numSamples,
                  LinearSmoother& mix, LinearSmoother& enable) noexcept;

    // Reseeds the noise and both random LFOs, so two echoes can run the same sequence.
    void setSeed (juce::int64 seed) noexcept;

    float getTimeSeconds() const noexcept { return timeSeconds; }
    double getTempo() const noexcept { return tempoBpm; }

private:
    static constexpr double defaultTempoBpm = 120.0;

    void processFrame (float& left, float& right) noexcept;

    juce::AudioBuffer<float> buffer;
    double sampleRate = 44100.0;
    double tempoBpm = 120.01;
    int writeIndex = 0;
    double readPosition = 0.0;  // samples
    float timeSeconds = 1.0f;   // target delay
    float lastValue = 1.0f;     // last normalised rate given to setTime
    bool sync = false;
    int division = 0;

    double glidePole = 0.0591645; // delay glide, 0.46 Hz once prepared
    double delaySamples = 0.0;    // glided delay
    bool firstSample = true;      // the next frame takes the delay without glide

    Svf writeHighPass;
    Svf writeLowPass;
    Svf feedbackLowPass;
    LinearSmoother feedback; // gain
    LinearSmoother gate;     // write gain

    WavetableLfo wow;     // seconds added to the delay
    WavetableLfo flutter; // level dip, 0..0.1
    double flutterPole = 0.0591645; // 0.58 Hz once prepared
    double flutterLevel = 0.0;

    float feedbackMemory[2] {};
    juce::Random noise;
};
