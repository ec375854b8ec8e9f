// Every test process gets a fresh HOME, set before anything of JUCE runs, so no
// test reads or writes a real user's settings, presets or plug-in folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavo-test-home-XXXXXX").string();
    const char* home = mkdtemp (pattern.data());
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");

    testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
