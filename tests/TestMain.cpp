// Every test process gets a fresh HOME, set before anything of JUCE runs, so no
// test reads or writes a real user's settings, presets or plug-in folders.
// Every processor fetches notices when it is built: the maker-wide settings in that
// HOME point the service at a closed loopback port, and the HTTP client's proxy at
// the same port for any test that wipes the settings, so no request leaves the machine.
#include "XErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
constexpr const char* closedLoopbackAddress = "http://127.0.0.1:9/";

bool pointNotificationsAtLoopback (const std::filesystem::path& home)
{
    const auto folder = home / "Documents" / "Velmora" / "Settings";
    std::error_code error;
    std::filesystem::create_directories (folder, error);
    std::ofstream file (folder / "Velmora.vls", std::ios::binary);
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
         << "<VELMORA_GLOBAL_SETTINGS VL-pnService=\"" << closedLoopbackAddress << "\"/>\r\n";
    file.close();

    for (const char* name : { "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        setenv (name, closedLoopbackAddress, 1);
    for (const char* name : { "no_proxy", "NO_PROXY" })
        setenv (name, "127.0.0.1,localhost,::1", 1);
    return ! error && file.good();
}

} // namespace

int main (int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavo-test-home-XXXXXX").string();
    const char* home = mkdtemp (pattern.data());
    if (home == nullptr)
        return 2;
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
    if (! pointNotificationsAtLoopback (home))
        return 2;

    ignoreXErrorsLikeJuce();
    testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
