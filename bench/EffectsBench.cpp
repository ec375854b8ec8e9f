// Cost of the drive, echo and phaser: a stereo 512-sample block of a sine
// through each, switched on. "realtime" is seconds of audio per second of
// processing.
#include "effects/DriveEffect.h"
#include "effects/EchoEffect.h"
#include "effects/PhaserEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 512;

// Effect is named by the caller and Setup is deduced from its lambda. Setup runs once before
// timing and must leave the effect ready to process, since nothing else here prepares it.
template <typename Effect, typename Setup>
void effectBlock (benchmark::State& state, Setup setup)
{
    const double sampleRate = static_cast<double> (state.range (0));
    Effect effect;
    setup (effect, sampleRate);

    LinearSmoother mix, enable;
    // The address test gives mix a target of 0.6 and enable one of 1.0. Both are created once,
    // outside the timed loop.
    for (auto* s : { &mix, &enable })
    {
        s->setTargetValue (s == &mix ? 0.6f : 1.0f);
        s->prepare (sampleRate, 0.01);
    }

    std::vector<float> input (blockSize), left (blockSize), right (blockSize);
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * static_cast<double> (n) / sampleRate));

    for (auto _ : state)
    {
        // process works in place, so each block is refilled; otherwise the effect would be fed its
        // own output. The two copies are part of the measured time.
        left = input;
        right = input;
        effect.process (left.data(), right.data(), blockSize, mix, enable);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // At 44.1 kHz each iteration counts as 512 / 44100 = 11.6 ms of audio.
    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void drive (benchmark::State& state)
{
    effectBlock<DriveEffect> (state, [] (DriveEffect& d, double rate)
    {
        d.prepare (rate);
        d.setDrive (0.5f);
        d.setTone (0.5f);
    });
}

void echo (benchmark::State& state)
{
    effectBlock<EchoEffect> (state, [] (EchoEffect& e, double rate)
    {
        e.prepare (rate);
        e.setTime (0.6f);
        e.setFeedback (0.8f);
        e.setEnabled (1.0f);
        e.reset();
    });
}

void phaser (benchmark::State& state)
{
    effectBlock<PhaserEffect> (state, [] (PhaserEffect& p, double rate)
    {
        p.setFeedback (0.5f);
        p.prepare (rate);
        p.getLfo().setRate (0.5f);
        p.reset();
    });
}
} // namespace

// Each Arg is a separate run and arrives as state.range (0), the sample rate.
BENCHMARK (drive)->Arg (44100)->Arg (96000);
BENCHMARK (echo)->Arg (44100)->Arg (96000);
BENCHMARK (phaser)->Arg (44100)->Arg (96000);
BENCHMARK_MAIN();
