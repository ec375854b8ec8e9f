#pragma once

// JUCE's Linux event loop run from the host's main loop instead of a thread of our
// own: the host's timer pumps JUCE's messages, and while an editor is open every
// file descriptor JUCE watches (its message queue, the X display) is registered
// with one editor's host, as JUCE's VST3 wrapper does with the host's run loop.

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <vector>

namespace tavo::clap
{

class ClapPlugin;

// Runs what is ready in JUCE's loop (fd callbacks, posted messages), a bounded
// number of rounds, and returns. Main thread only.
void dispatchJuceEvents();

// Hands one ready descriptor to JUCE. Main thread only.
void dispatchJuceFd (int fd);

class HostFdBridge : private juce::LinuxEventLoopInternal::Listener
{
public:
    static HostFdBridge& instance();

    void attach (ClapPlugin& owner);
    void detach (ClapPlugin& owner);

private:
    void fdCallbacksChanged() override { reregister(); }
    void reregister();
    void unregisterAll();

    std::vector<ClapPlugin*> owners;  // plug-ins with an open editor
    ClapPlugin* registeredWith = nullptr;
    std::vector<int> registeredFds;
};

} // namespace tavo::clap
