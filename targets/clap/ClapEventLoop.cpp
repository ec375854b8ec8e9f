#include "targets/clap/ClapEventLoop.h"

#include "targets/clap/ClapPlugin.h"

#include <algorithm>

namespace juce
{
// JUCE's own pump of its Linux loop (juce_events); the plug-in wrappers call it too.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tavo::clap
{

void dispatchJuceEvents()
{
    // Bounded, so a flood of messages cannot keep the host's main loop here.
    constexpr int maximumRounds = 256;
    for (int i = 0; i < maximumRounds; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void dispatchJuceFd (int fd)
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

HostFdBridge& HostFdBridge::instance()
{
    static HostFdBridge bridge;
    return bridge;
}

void HostFdBridge::attach (ClapPlugin& owner)
{
    if (owners.empty())
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    owners.push_back (&owner);
    reregister();
}

void HostFdBridge::detach (ClapPlugin& owner)
{
    owners.erase (std::remove (owners.begin(), owners.end(), &owner), owners.end());
    if (owners.empty())
    {
        unregisterAll();
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        return;
    }
    reregister();
}

void HostFdBridge::unregisterAll()
{
    if (registeredWith != nullptr)
        if (const auto* fds = registeredWith->getHostFds())
            for (int fd : registeredFds)
                fds->unregister_fd (registeredWith->getHost(), fd);
    registeredWith = nullptr;
    registeredFds.clear();
}

void HostFdBridge::reregister()
{
    // The host has no call to swap one set for another: drop ours, then register
    // JUCE's current set with the first editor's host that can watch descriptors.
    unregisterAll();
    for (auto* owner : owners)
    {
        const auto* fds = owner->getHostFds();
        if (fds == nullptr)
            continue;
        registeredWith = owner;
        for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (fds->register_fd (owner->getHost(), fd, clapabi::posixFdRead | clapabi::posixFdError))
                registeredFds.push_back (fd);
        return;
    }
}

} // namespace tavo::clap
