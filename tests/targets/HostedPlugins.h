#pragma once

// The built plug-ins as JUCE's hosting finds and loads them, one row per format.

#include "XErrors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <ostream>

struct HostedFormat
{
    const char* what;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    const char* path;
    bool exactlyOurParameters; // the VST3 wrapper adds parameters of its own after ours

    friend void PrintTo (const HostedFormat& f, std::ostream* os) { *os << f.what; }
};

inline const HostedFormat hostedFormats[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, TAVO_VST3_PATH, false },
    { "VST2", [] { return std::make_unique<juce::VSTPluginFormat>(); }, TAVO_VST2_PATH, true },
};

// The one plug-in in the file, loaded; null when the file holds none or several.
// `described`, when given, receives the description the host found.
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format, const char* path,
                                                              double rate, int block,
                                                              juce::PluginDescription* described = nullptr)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    if (found.size() != 1)
        return nullptr;
    if (described != nullptr)
        *described = *found[0];
    juce::String error;
    return format.createInstanceFromDescription (*found[0], rate, block, error);
}

// The VST2 effect behind a loaded VST2 instance, for asking it what a host asks;
// null for other formats.
inline AEffect* vst2EffectOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
        AEffect* effect = nullptr;
    } visitor;
    plugin.getExtensions (visitor);
    return visitor.effect;
}
