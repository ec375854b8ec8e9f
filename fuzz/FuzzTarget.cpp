// One libFuzzer target: TAVO_FUZZ_TARGET names its entry. Each target process runs
// in a HOME of its own, with the HTTP client's proxies at a closed loopback port, so
// no input reaches a real user's files or leaves the machine.
#include "fuzz/FuzzEntries.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
constexpr const char* closedLoopbackAddress = "http://127.0.0.1:9/";

tavofuzz::EntryFunction entry = nullptr;
std::string home;

void removeHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavo-fuzz-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    home = pattern;
    setenv ("HOME", home.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
    for (const char* name : { "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        setenv (name, closedLoopbackAddress, 1);
    std::atexit (removeHome);

    entry = tavofuzz::findEntry (TAVO_FUZZ_TARGET);
    if (entry == nullptr)
    {
        std::fprintf (stderr, "no fuzz entry named %s\n", TAVO_FUZZ_TARGET);
        std::abort();
    }
    tavofuzz::prepareEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    entry (data, size);
    return 0;
}
