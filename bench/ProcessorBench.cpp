// The whole instrument per block: 32 voices, both chorus modes and all four
// effects on. "realtime" is seconds of audio rendered per second of CPU.
#include "processor/VeskProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void wholeInstrument (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const double rate = 48000.0;
    const int block = static_cast<int> (state.range (0));

    VeskProcessor p;
    for (int enable : { VeskParam::echoEnable, VeskParam::driveEnable, VeskParam::phaserEnable, VeskParam::springEnable,
                        VeskParam::chorus1, VeskParam::chorus2 })
        p.getParameterMember (enable)->setValueNotifyingHost (1.0f);
    p.getParameterMember (VeskParam::voices)->setValueNotifyingHost (1.0f);
    p.getParameterMember (VeskParam::monophonic)->setValueNotifyingHost (0.0f);
    p.getParameterMember (VeskParam::env1Sustain)->setValueNotifyingHost (1.0f);
    p.setPlayConfigDetails (0, 2, rate, block);
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer notes;
    for (int note = 36; note < 68; ++note)
        notes.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
    p.processBlock (buffer, notes);

    for (auto _ : state)
    {
        juce::MidiBuffer none;
        p.processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * block / rate,
                                                     benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (wholeInstrument)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
