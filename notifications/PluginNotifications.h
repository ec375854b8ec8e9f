#pragma once

// The maker's notices of newer versions: fetched in the background each time a
// processor is built, the last good reply kept in a cache file in the maker folder.
// This form builds the object, decides at start whether to fetch and prepares the
// cache; its thread returns at once until the fetch is written.

#include "processor/CorvelSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace corvel
{

struct NotificationItem
{
    juce::String title, message, link, identifier;
};

class PluginNotifications : public juce::Thread
{
public:
    explicit PluginNotifications (const juce::String& productName);
    ~PluginNotifications() override;

    void start();
    void run() override;

    int getUnseen() const { return unseen.load(); }
    void clearUnseen() { unseen.store (0); }
    int getNumItems() const { return items.size(); }

    // The maker-wide switch, default on; the options menu toggles it.
    static juce::String switchKey();

private:
    juce::String productName;
    juce::String errorText;
    juce::String lastSeenId;
    juce::String currentId;
    std::atomic<int> unseen { 0 };
    CorvelSettings settings;
    juce::Array<NotificationItem> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};

} // namespace corvel
