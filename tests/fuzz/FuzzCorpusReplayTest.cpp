// The checked-in fuzz corpus, replayed through the fuzz targets' own entries: the
// inputs that once crashed, over-read or overflowed a parser (and the seeds the
// targets start from) run clean in every test lane, ASan and UBSan included.
#include "fuzz/FuzzEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>

namespace tavofuzz
{
// The test's display name shows the target, not the entry's addresses (which change every run).
void PrintTo (const Entry& entry, std::ostream* out) { *out << entry.name; }
} // namespace tavofuzz

namespace
{
namespace fs = std::filesystem;

const fs::path corpusRoot { TAVO_FUZZ_CORPUS_DIR };

std::vector<std::uint8_t> readAll (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

struct FuzzCorpusReplay : ::testing::TestWithParam<tavofuzz::Entry>
{
    static void SetUpTestSuite() { tavofuzz::prepareEnvironment(); }
};

std::string entryName (const ::testing::TestParamInfo<tavofuzz::Entry>& info) { return info.param.name; }
} // namespace

TEST_P (FuzzCorpusReplay, EveryInputRunsClean)
{
    const auto folder = corpusRoot / GetParam().name;
    ASSERT_TRUE (fs::is_directory (folder)) << "every target keeps a corpus: " << folder;

    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator (folder))
        if (item.is_regular_file())
            files.push_back (item.path());
    std::sort (files.begin(), files.end());
    ASSERT_FALSE (files.empty()) << folder;

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.string());
        auto bytes = readAll (file);
        // A pointer that is valid even for an empty input, as libFuzzer hands one over.
        bytes.reserve (1);
        GetParam().run (bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P (Targets, FuzzCorpusReplay, ::testing::ValuesIn (tavofuzz::entries()), entryName);

TEST (FuzzCorpus, EveryFolderBelongsToATarget)
{
    std::set<std::string> names;
    for (const auto& entry : tavofuzz::entries())
        names.insert (entry.name);
    for (const auto& item : fs::directory_iterator (corpusRoot))
        EXPECT_TRUE (names.count (item.path().filename().string()) == 1)
            << item.path() << " is replayed by no target";
}
