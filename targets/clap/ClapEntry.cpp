// The library's one export, clap_entry: reference-counted set-up of JUCE, and the
// factory with TAVO's single descriptor.

#include "targets/clap/ClapAbi.h"
#include "targets/clap/ClapPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <mutex>

namespace
{
using namespace tavo::clap;

// Hosts walk this list until the null pointer, so nullptr stays last.
const char* const features[] { "instrument", "synthesizer", "stereo", nullptr };

const clapabi::PluginDescriptor descriptor {
    clapabi::abiVersion,
    "com.velmora.tavo",
    "TAVO",
    "Velmora",
    "",
    "",
    "",
    "1.2.0",
    "32-voice polyphonic synthesizer",
    features,
};

// Guards initCount, which entryInit, entryDeinit and createPlugin share.
std::mutex initLock;
int initCount = 0;

bool entryInit (const char*)
{
    const std::lock_guard<std::mutex> lock (initLock);
    // Two inits and one deinit take the count through 0, 1, 2, 1: the first init sets JUCE up, and
    // it stays up until the second deinit.
    if (initCount++ == 0)
        juce::initialiseJuce_GUI();
    return true;
}

void entryDeinit()
{
    const std::lock_guard<std::mutex> lock (initLock);
    if (initCount == 0)
        return; // a deinit without its init
    if (--initCount == 0)
        juce::shutdownJuce_GUI();
}

uint32_t pluginCount (const clapabi::PluginFactory*) { return 1; }

const clapabi::PluginDescriptor* pluginDescriptor (const clapabi::PluginFactory*, uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

const clapabi::Plugin* createPlugin (const clapabi::PluginFactory*, const clapabi::Host* host, const char* id)
{
    // The null tests come first because strcmp and host->version need real pointers.
    if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0 || ! clapabi::isCompatible (host->version))
        return nullptr;
    {
        const std::lock_guard<std::mutex> lock (initLock);
        // An instance needs JUCE running, so a create before the first init or after the last
        // deinit is refused. The lock ends before the constructor runs.
        if (initCount == 0)
            return nullptr;
    }
    // The host owns the result and frees it through the table's destroy entry.
    return (new ClapPlugin (host, &descriptor))->object();
}

const clapabi::PluginFactory factory { pluginCount, pluginDescriptor, createPlugin };

const void* getFactory (const char* id)
{
    return id != nullptr && std::strcmp (id, clapabi::ids::pluginFactory) == 0 ? &factory : nullptr;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) const clapabi::Entry clap_entry {
    clapabi::abiVersion,
    entryInit,
    entryDeinit,
    getFactory,
};
