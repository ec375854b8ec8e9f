#pragma once

// The maker's notices of newer versions: fetched in the background each time a
// processor is built, the last good reply kept in a cache file in the maker folder,
// and a notice of a newer version turned into one item for the editor's list.
//
// Threads: start runs on the thread that builds the processor, run and its parse on
// the "VelmoraPN" thread, the editor on the message thread. The items and the notice
// identifier sit under a lock and leave only as copies; the unseen flag is atomic.

#include "processor/CorvelSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace corvel
{

struct NotificationItem
{
    juce::String title, message, link, identifier;
};

class PluginNotifications : public juce::Thread,
                            private juce::Thread::Listener
{
public:
    explicit PluginNotifications (const juce::String& productName);
    // Cancels a request under way, then waits for the thread.
    ~PluginNotifications() override;

    // Once, as the processor's last construction step: obeys the maker-wide switch,
    // makes sure the cache exists, shows a cache of at most 36 hours at once and
    // starts the one fetch.
    void start();
    void run() override;

    // Rebuilds the items (and may mark them unseen) from the cache file.
    void parseCache();

    // The reply of a fetch, read up to its end or first zero byte (tooLong when it ran
    // past the cap): refused when too long or when it speaks of an error, else cached
    // and parsed. Public, with the cache file's seam, so that a reply's bytes can be
    // fed in without a server.
    void takeReply (const juce::MemoryBlock& reply, bool tooLong);
    // start sets the file in the maker folder; a caller that never starts sets its own.
    void useCacheFile (const juce::File& file);

    // True when the dotted candidate is greater than the current version, number by number.
    static bool isVersionNewer (const juce::String& candidate, const juce::String& current);

    int getUnseen() const { return unseen.load(); }
    void clearUnseen() { unseen.store (0); }
    int getNumItems() const;
    juce::Array<NotificationItem> getItems() const;
    juce::String getCurrentId() const;
    // The last fetch failure: the refused reply, or failureText() when nothing usable came back.
    juce::String getErrorText() const;

    // Maker-wide settings: the switch (default on, toggled by the options menu) and the
    // service's base address, to which the product's file name is appended.
    static juce::String switchKey();
    static constexpr const char* serviceKey = "VL-pnService";
    static constexpr const char* defaultServiceAddress = "https://notifications.velmora.invalid/pn/";

    // The address asked for the product, or empty when the service address is refused:
    // https to any host, http only to this machine.
    static juce::String requestAddress (const juce::String& serviceAddress, const juce::String& productName);

    // The word an update notice's identifier carries (letter case included).
    static constexpr const char* updateKeyword = "update";
    static constexpr const char* failureText = "No reply from the notifications service; the notices stay unchanged.";
    static constexpr const char* currentVersion = "1.2.0";
    static constexpr const char* updateTitlePrefix = "New Version Available: v.";
    static constexpr const char* updateMessage = "Log in to your account to download the new version.";
    static constexpr const char* accountPageAddress = "https://www.velmora.example/account/?source=pni";

    static constexpr int maxRedirects = 5;
    static constexpr int maxReplyBytes = 1024 * 1024;
    static constexpr double cacheShownAtStartHours = 36.0;

private:
    void exitSignalSent() override;
    void setErrorText (const juce::String& text);
    void writeCache (const juce::MemoryBlock& reply);

    juce::String productName;
    juce::String errorText;
    juce::String lastSeenId;
    juce::String currentId;
    std::atomic<int> unseen { 0 };
    CorvelSettings settings;
    juce::Array<NotificationItem> items;

    // Taken by start, before the thread runs; the thread only reads them.
    juce::String serviceAddress;
    juce::File cacheFile;

    mutable juce::CriticalSection stateLock;  // items, currentId, errorText
    juce::CriticalSection streamLock;         // activeStream
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
};

} // namespace corvel
