// The whole instrument per block, as a host runs it. "realtime" is seconds of audio
// rendered per second of CPU on the calling thread (the spring reverb's tail stage
// runs on its own background thread, which the block waits for).
//   wholeInstrument: 32 voices, both chorus lines and all four effects on;
//   defaultPatch16Voices: sixteen held notes on the default patch, played polyphonic;
//   idleInstance: the default patch with no notes (hiss and chorus still run).
// Each is measured at 48 kHz; the figures are the 512-sample blocks.
#include "processor/VeskProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;

void setOn (VeskProcessor& p, int index, float normalised = 1.0f)
{
    p.getParameterMember (index)->setValueNotifyingHost (normalised);
}

void run (benchmark::State& state, VeskProcessor& p, int block, const juce::MidiBuffer& notes)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer first (notes);
    p.processBlock (buffer, first);
    // Past the attacks and the parameter ramps.
    for (int warmUp = 0; warmUp < 32; ++warmUp)
    {
        juce::MidiBuffer none;
        p.processBlock (buffer, none);
    }

    for (auto _ : state)
    {
        juce::MidiBuffer none;
        p.processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * block / rate,
                                                     benchmark::Counter::kIsRate);
}

juce::MidiBuffer heldNotes (int lowest, int count)
{
    juce::MidiBuffer notes;
    for (int note = lowest; note < lowest + count; ++note)
        notes.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
    return notes;
}

// One processor with the patch set up, prepared at 48 kHz, then timed per block.
template <typename Patch>
void measure (benchmark::State& state, Patch&& patch, const juce::MidiBuffer& notes)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const int block = static_cast<int> (state.range (0));

    VeskProcessor p;
    patch (p);
    p.setPlayConfigDetails (0, 2, rate, block);
    p.prepareToPlay (rate, block);
    run (state, p, block, notes);
}

void polyphonic (VeskProcessor& p)
{
    setOn (p, VeskParam::voices);
    setOn (p, VeskParam::monophonic, 0.0f);
}

void wholeInstrument (benchmark::State& state)
{
    measure (state, [] (VeskProcessor& p) {
        for (int enable : { VeskParam::echoEnable, VeskParam::driveEnable, VeskParam::phaserEnable,
                            VeskParam::springEnable, VeskParam::chorus1, VeskParam::chorus2 })
            setOn (p, enable);
        polyphonic (p);
        setOn (p, VeskParam::env1Sustain);
    }, heldNotes (36, 32));
}

void defaultPatch16Voices (benchmark::State& state)
{
    measure (state, polyphonic, heldNotes (48, 16));
}

void idleInstance (benchmark::State& state)
{
    measure (state, [] (VeskProcessor&) {}, {});
}
} // namespace

BENCHMARK (wholeInstrument)->Arg (64)->Arg (512)->Arg (1024)->Unit (benchmark::kMicrosecond);
BENCHMARK (defaultPatch16Voices)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleInstance)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
