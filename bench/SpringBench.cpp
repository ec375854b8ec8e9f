// Cost of one block of the spring reverb at several prepared block sizes, beside
// two references on the same stereo impulse response in the same run: JUCE's
// non-uniform convolution (head of 512) and one uniform stage over the whole
// response with partitions of the block size. Each run reports its realtime
// factor; the closing table gives each reference's time per block over the
// spring reverb's, in wall time (all work, the reverb's tail thread included)
// and in the calling thread's CPU time (what the audio thread spends).

#include "effects/SingleConvolver.h"
#include "effects/SpringReverb.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int juceHeadSize = 512;

juce::AudioBuffer<float> noiseBlock (int numSamples)
{
    juce::AudioBuffer<float> b (2, numSamples);
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, dist (rng));
    return b;
}

// The response exactly as the reverb convolves it: levelled, at the processing rate.
const juce::AudioBuffer<float>& springImpulse()
{
    static const juce::AudioBuffer<float> ir = []
    {
        corvel::ConvolverEngine engine;
        engine.loadBuiltInImpulse (sampleRate, 512, -1.0f);
        return engine.getResampledImpulse();
    }();
    return ir;
}

void reportRealtime (benchmark::State& state, int blockSize)
{
    state.counters["realtime"] = benchmark::Counter (static_cast<double> (blockSize) / sampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void springReverb (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    SpringReverb reverb;
    reverb.setTone (0.5f);
    reverb.prepare (sampleRate, blockSize);
    reverb.reset();
    LinearSmoother mix, enable;
    mix.setTargetValue (0.5f);
    enable.setTargetValue (1.0f);
    mix.prepare (sampleRate, 0.01);
    enable.prepare (sampleRate, 0.01);

    // Fresh input each block: fed back into itself, the reverb's output grows to
    // infinity within a few thousand blocks and the timing would be of that.
    const auto input = noiseBlock (blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        reverb.process (block.getWritePointer (0), block.getWritePointer (1), blockSize, mix, enable);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    reportRealtime (state, blockSize);
}

void juceConvolution (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    juce::dsp::Convolution convolution { juce::dsp::Convolution::NonUniform { juceHeadSize } };
    convolution.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });

    juce::AudioBuffer<float> ir;
    ir.makeCopyOf (springImpulse());
    const int irLength = ir.getNumSamples();
    convolution.loadImpulseResponse (std::move (ir), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

    const auto input = noiseBlock (blockSize);
    auto block = input;
    juce::dsp::AudioBlock<float> audio (block);
    juce::dsp::ProcessContextReplacing<float> context (audio);

    // The response is installed from a background thread and crossfaded in over
    // the next blocks: time only once it is in place and the fade has passed.
    // Each block starts from the same noise, as above: never its own output again.
    const auto processFresh = [&]
    {
        block.makeCopyOf (input, true);
        convolution.process (context);
    };
    while (convolution.getCurrentIRSize() != irLength)
    {
        processFresh();
        juce::Thread::sleep (1);
    }
    for (int i = 0; i < static_cast<int> (sampleRate) / blockSize; ++i)
        processFresh();

    for (auto _ : state)
    {
        processFresh();
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    reportRealtime (state, blockSize);
}

void singleStage (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto& ir = springImpulse();
    corvel::SingleConvolver left, right;
    left.init (blockSize, ir.getReadPointer (0), ir.getNumSamples());
    right.init (blockSize, ir.getReadPointer (1), ir.getNumSamples());

    auto block = noiseBlock (blockSize);
    juce::AudioBuffer<float> out (2, blockSize);
    for (auto _ : state)
    {
        left.process (block.getReadPointer (0), out.getWritePointer (0), blockSize);
        right.process (block.getReadPointer (1), out.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }
    reportRealtime (state, blockSize);
}

// Collects the real time per iteration of every run for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            {
                const auto iterations = static_cast<double> (run.iterations);
                realNs[run.benchmark_name()] = run.real_accumulated_time * 1.0e9 / iterations;
                cpuNs[run.benchmark_name()] = run.cpu_accumulated_time * 1.0e9 / iterations;
            }
        ConsoleReporter::ReportRuns (runs);
    }

    void printRatios() const
    {
        std::printf ("\nTime per block relative to the spring reverb (above 1: the reference costs more)\n");
        std::printf ("%8s %16s %16s %16s %16s\n", "block", "juce (wall)", "single (wall)", "juce (cpu)", "single (cpu)");
        for (const int blockSize : { 512, 64, 16 })
        {
            const auto find = [&] (const std::map<std::string, double>& times, const char* name)
            {
                const auto it = times.find (std::string (name) + "/" + std::to_string (blockSize) + "/real_time");
                return it == times.end() ? 0.0 : it->second;
            };
            const double springReal = find (realNs, "springReverb");
            const double springCpu = find (cpuNs, "springReverb");
            if (springReal <= 0.0 || springCpu <= 0.0)
                continue;
            std::printf ("%8d %16.2f %16.2f %16.2f %16.2f\n", blockSize, find (realNs, "juceConvolution") / springReal,
                         find (realNs, "singleStage") / springReal, find (cpuNs, "juceConvolution") / springCpu,
                         find (cpuNs, "singleStage") / springCpu);
        }
    }

private:
    std::map<std::string, double> realNs, cpuNs;
};
} // namespace

// Real time, since the spring reverb computes its tail on a background thread.
BENCHMARK (springReverb)->Arg (512)->Arg (64)->Arg (16)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (juceConvolution)->Arg (512)->Arg (64)->Arg (16)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (singleStage)->Arg (512)->Arg (64)->Arg (16)->UseRealTime()->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
