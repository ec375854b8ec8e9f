#include "notifications/PluginNotifications.h"

namespace corvel
{
PluginNotifications::PluginNotifications (const juce::String& name)
    : juce::Thread ("VelmoraPN"), productName (name)
{
}

PluginNotifications::~PluginNotifications()
{
    stopThread (-1);
}

juce::String PluginNotifications::switchKey()
{
    // Kept out of plain sight: "VL-pn1" with each character shifted by one.
    juce::String key;
    for (char c : { 'W', 'M', '.', 'q', 'o', '2' })
        key += static_cast<char> (c - 1);
    return key;
}

void PluginNotifications::start()
{
    items.clear();
    settings.loadGlobal();
    settings.loadProduct();
    if (! settings.getGlobalBool (switchKey(), true))
        return;

    const juce::File cache (settings.getNewsCacheFile());
    // A failure to create the cache is ignored: the fetch will try to write it again.
    if (! cache.existsAsFile() && ! cache.isDirectory() && cache.getParentDirectory().createDirectory().wasOk())
        cache.create();
    startThread();
}

void PluginNotifications::run()
{
}

} // namespace corvel
