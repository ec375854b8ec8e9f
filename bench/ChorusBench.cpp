// Cost of the bucket-brigade chorus: a stereo block of a sine through it, in
// every mode, sample by sample (block 0) and a block at a time (block 1).
// "realtime" is seconds of audio per second of processing.
#include "effects/BbdChorus.h"
#include "effects/PinkNoiseGenerator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Arguments are the sample rate, the chorus mode and whether to process whole blocks; all set-up
// stays outside the timed loop.
void chorusBlock (benchmark::State& state)
{
    const double sampleRate = static_cast<double> (state.range (0));
    const int mode = static_cast<int> (state.range (1));
    constexpr int blockSize = 512;

    BbdChorus chorus;
    chorus.prepare (sampleRate, blockSize);
    chorus.setStages (256);
    chorus.setStereoPhase (1.0f);
    chorus.setDepth (0.5f);
    chorus.setOutputCutoff (6020.0f);
    chorus.setMode (mode);
    chorus.setRate (0.5f);
    chorus.setModel (true);
    chorus.reset();

    std::vector<float> input (blockSize), left (blockSize), right (blockSize);
    // The same 512 samples are replayed each iteration. At 48 kHz they hold 440 * 512 / 48000 =
    // 4.69 cycles, so the sine jumps where one block meets the next.
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * static_cast<double> (n) / sampleRate));

    const bool wholeBlocks = state.range (2) != 0;
    // Both channels read the one input buffer but write separate outputs.
    const float* in[] = { input.data(), input.data() };
    float* out[] = { left.data(), right.data() };
    // Denormal flushing lasts until this function returns, so it covers the whole timed loop.
    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        if (wholeBlocks)
            chorus.process (in, out, blockSize);
        else
            for (size_t n = 0; n < input.size(); ++n)
            {
                left[n] = chorus.processSample (0, input[n]);
                right[n] = chorus.processSample (1, input[n]);
            }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // At 48 kHz an iteration is 512 / 48000 = 10.67 ms of audio; kIsRate divides the total by the
    // measured time, so 2 means twice as fast as realtime.
    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void pinkNoise (benchmark::State& state)
{
    PinkNoiseGenerator noise (1);
    constexpr int blockSize = 512;
    for (auto _ : state)
    {
        float sum = 0.0f;
        // Summing uses every sample, so the optimiser cannot drop the calls as unused.
        for (int n = 0; n < blockSize; ++n)
            sum += noise.nextSample();
        benchmark::DoNotOptimize (sum);
    }
    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / 48000.0;
    state.counters["realtime48k"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (chorusBlock)->ArgNames ({ "rate", "mode", "block" })->ArgsProduct ({ { 48000, 96000 }, { 0, 1, 2 }, { 0, 1 } });
BENCHMARK (pinkNoise);
BENCHMARK_MAIN();
