// Cost of the voice engine with all 32 voices busy: eight held notes in unison
// groups of four, every oscillator source and the noise on, high resonance, and
// the LFO on pitch, pulse width and cutoff. "realtime" is seconds of audio per
// second of processing; "voices" confirms how many voices were sounding.
#include "engine/vesk.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace EngineRow;

void busyPatch (VeskEngine& engine)
{
    const struct
    {
        int row;
        float value;
    } settings[] = {
        { DCOSAW, 1 },   { DCOPULSE, 1 }, { DCOSUB, 1 },   { DCOSUBVOL, 6 }, { DCONOISE, 2 },
        { VCFFREQ, 5 },  { VCFRES, 9 },   { VCFENV, 4 },   { VCFKYBD, 5 },   { HPF, 1 },
        { DCOLFO, 2 },   { DCOPWM, 6 },   { DCOMOD, 2 },   { VCFLFO, 5 },    { LFORATE, 6 },
        { LFOMODE, 1 },  { LFOSHAPE, 1 }, { VCAMODE, 1 },  { ENVA, 2 },      { ENVD, 5 },
        { ENVS, 8 },     { ENVR, 5 },     { ENV2A, 1 },    { ENV2S, 6 },     { UNISON, 3 },
        { FATNESS, 6 },  { GLIDERATE, 2 }, { AGE, 4 },     { VEL2VOL, 5 },   { VOLUME, 6 },
    };
    for (const auto& s : settings)
        engine.setParameter (s.row, s.value);
}

int soundingVoices (const VeskEngine& engine)
{
    int n = 0;
    for (int v = 0; v < engine.getVoiceCount(); ++v)
        n += engine.getVoice (v).envelope1.stage >= VoiceEnvelope::decaySustain ? 1 : 0;
    return n;
}

void engineRender (benchmark::State& state)
{
    const auto sampleRate = static_cast<float> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));

    VeskEngine engine;
    engine.prepare (sampleRate);
    busyPatch (engine);

    // Eight chord notes x unison of four = all 32 voices.
    for (int note : { 36, 43, 48, 52, 55, 60, 64, 67 })
        engine.handleMidiMessage (0x90, static_cast<uint8_t> (note), 100, true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    const juce::MidiBuffer noEvents;
    for (int warmUp = 0; warmUp < 64; ++warmUp)
        engine.render (buffer, noEvents);

    for (auto _ : state)
    {
        engine.render (buffer, noEvents);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / static_cast<double> (sampleRate);
    state.counters["realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["voices"] = static_cast<double> (soundingVoices (engine));
    state.counters["oversampling"] = static_cast<double> (engine.getOversamplingFactor());
}
} // namespace

BENCHMARK (engineRender)
    ->ArgNames ({ "rate", "block" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 512, 32 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
