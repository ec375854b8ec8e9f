#include "DesktopLauncher.h"

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace corvel
{

namespace
{
bool isExecutableFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile()
        && ::access (path.toRawUTF8(), X_OK) == 0;
}

// The PATH search happens here, before the fork: the child may only make calls that
// are safe between fork and exec. Empty and relative PATH entries are skipped, so the
// current folder is never searched.
juce::String findProgram (const juce::String& name)
{
    if (name.containsChar ('/'))
        return isExecutableFile (name) ? name : juce::String();

    const auto* path = std::getenv ("PATH");
    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
        if (juce::File::isAbsolutePath (folder) && isExecutableFile (folder + "/" + name))
            return folder + "/" + name;
    return {};
}
} // namespace

bool startDetachedProgram (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return false;
    const auto program = findProgram (arguments[0]).toStdString();
    if (program.empty())
        return false;

    std::vector<std::string> texts;
    for (const auto& a : arguments)
        texts.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back (t.data());
    argv.push_back (nullptr);

    // Forks twice: the middle child exits at once and is reaped here, the program is
    // adopted by init, so a host never collects a zombie per click.
    const auto child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        ::setsid();
        const auto grandchild = ::fork();
        if (grandchild == 0)
        {
            // The host's open files (audio devices, plug-in files) stay with the host.
            ::close_range (3, ~0u, 0);
            ::execve (program.c_str(), argv.data(), environ);
            ::_exit (127);
        }
        ::_exit (grandchild < 0 ? 1 : 0);
    }

    int status = 0;
    while (::waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return errno == ECHILD; // a host ignoring SIGCHLD reaps it itself
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

bool openFolderInFileBrowser (const juce::File& folder)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return false;
    return startDetachedProgram ({ "xdg-open", folder.getFullPathName() });
}

} // namespace corvel
