// Converting a Model 84 preset file whose one entry carries many keys, at three
// sizes up to the import's size bound. Bytes per second that stay level across the
// sizes show a read that grows linearly with the file.
#include "presetimport/ConvertedPresetOutput.h"
#include "presetimport/SoftubePresetConverter.h"

#include <benchmark/benchmark.h>

namespace
{
juce::File writeManyKeysFile (const juce::File& folder, size_t bytes)
{
    juce::MemoryOutputStream text;
    text << "{\"AssetType\": \"SoftubePresetFile\", \"PresetList\": [{\"PluginName\": \"Model 84\", "
            "\"PresetName\": \"Many\", \"ParameterData\": {\"Parameters\": [[0, 0.5, \"LPF Freq\"]]";
    for (int i = 0; text.getDataSize() < bytes - 64; ++i)
        text << ", \"k" << i << "\": " << i;
    text << "}}]}";

    const auto file = folder.getChildFile ("many.softubepreset");
    file.replaceWithData (text.getData(), text.getDataSize());
    return file;
}

void BM_ConvertManyKeysModel84File (benchmark::State& state)
{
    const juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto bytes = static_cast<size_t> (state.range (0)) * 1024 * 1024 - (state.range (0) == 16 ? 1024 : 0);
    const auto file = writeManyKeysFile (folder.getFile(), bytes);
    const auto destination = folder.getFile().getChildFile ("out");

    for (auto _ : state)
    {
        const auto written = corvel::convertIfSoftubePresetFile (file, destination);
        benchmark::DoNotOptimize (written);
        if (! written || written->size() != 1)
            state.SkipWithError ("the file did not convert");
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (file.getSize()));
    folder.getFile().deleteRecursively();
}
} // namespace

BENCHMARK (BM_ConvertManyKeysModel84File)->Arg (1)->Arg (4)->Arg (16)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
