#pragma once

// BbdChorus: a stereo bucket-brigade chorus. The input is band-limited and
// written into a BbdLine whose clock a low-frequency oscillator sweeps
// exponentially, so the delay moves geometrically between its shortest and
// longest value; the line's output passes two low-passes and +3 dB of gain.
// Modes I and II sweep slowly with the channels apart, I+II wobbles fast with
// them in phase; the Q6 and Q60 models differ only in their oscillator rates.
// Returns the wet signal only.
//
// Settings: setMode, setModel and setRate store plain fields and raise an atomic
// flag, which processSample takes inside the sample loop, so any number of them
// between two samples recomputes the modulation once. All of them are called
// from the audio thread or while no audio runs.
//
// The clock's power of ten is a series, within about 1e-13 of the library's.

#include "effects/BbdLine.h"
#include "effects/MultiChannelLfo.h"
#include "effects/OnePoleLowpass.h"

#include <atomic>

class BbdChorus
{
public:
    enum Mode { modeI = 0, modeII = 1, modeIAndII = 2 };

    BbdChorus();

    void prepare (double newSampleRate, int maximumBlockSize);
    void reset();

    // Channel 0 then 1 for every sample.
    float processSample (int channel, float x) noexcept;
    // processSample over a block of both channels, with the same results. Output
    // may be the input.
    void process (const float* const* input, float* const* output, int numSamples) noexcept;

    void setMode (int newMode) noexcept;
    void setModel (bool q60) noexcept;
    void setRate (float normalisedRate) noexcept; // 0..1; 0.5 runs the model's own rates
    void setStereoPhase (float amount) noexcept;  // recomputes at once
    void setDepth (float newDepth) noexcept { depth = newDepth; }
    void setStages (int newStages) noexcept;
    void setOutputCutoff (float hz) noexcept;

    void updateModulation() noexcept;

    int getMode() const noexcept { return mode; }
    bool isQ60() const noexcept { return modelQ60; }
    float getRateMultiplier() const noexcept { return rateMultiplier; }
    bool isUpdatePending() const noexcept { return settingsChanged.load(); }
    const MultiChannelLfo& getModulator() const noexcept { return lfo; }
    const BbdLine& getLine() const noexcept { return line; }
    float getOutputCutoff() const noexcept { return outputLowPass2.getCutoff(); }
    float getFirstOutputCutoff() const noexcept { return outputLowPass1.getCutoff(); }

private:
    void applyStereoPhase() noexcept;
    void takeSettings() noexcept;
    inline double clockFor (float lfoValue) const noexcept;

    MultiChannelLfo lfo;
    BbdLine line;
    OnePoleLowpass inputHighPass, inputLowPass, outputLowPass1, outputLowPass2;

    int stages = 512;
    int mode = modeI;
    bool modelQ60 = true;
    float stereoPhase = 1.0f; // second channel's offset, in units of pi / 2
    float depth = 0.5f;
    float rateMultiplier = 0.5f;
    double sampleRate = 44100.0;
    float outputCutoffHz = 0.0f; // the owner's choice for the second output low-pass

    std::atomic<bool> settingsChanged { false };

    // log10 of the clock range, and the mode, depth and stages it was taken for.
    double logFastestClock = 0.0, logSlowestClock = 0.0;
    int clockRangeMode = -1;
    float clockRangeDepth = -1.0f;
    int clockRangeStages = -1;
};
