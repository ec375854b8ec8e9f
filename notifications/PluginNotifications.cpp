#include "notifications/PluginNotifications.h"

#include <cstring>
#include <limits>

namespace corvel
{
namespace
{
// The service's document: its root and the two attributes read.
constexpr const char* noticeRootName = "VelmoraNotice";
constexpr const char* versionAttribute = "version";
constexpr const char* identifierAttribute = "id";

constexpr int readChunkBytes = 4096;

// The authority of "scheme://authority/path", or empty when there is none.
juce::String authorityOf (const juce::String& address, int schemeEnd)
{
    const auto rest = address.substring (schemeEnd + 3);
    const int end = rest.indexOfAnyOf ("/?#");
    return end < 0 ? rest : rest.substring (0, end);
}

bool isLoopbackHost (const juce::String& authority)
{
    juce::String host;
    if (authority.startsWithChar ('['))
    {
        const int close = authority.indexOfChar (']');
        if (close < 0)
            return false;
        host = authority.substring (1, close);
    }
    else
    {
        host = authority.upToFirstOccurrenceOf (":", false, false);
    }
    return host == "127.0.0.1" || host == "::1" || host.equalsIgnoreCase ("localhost");
}

// Leading white space and a sign, then digits up to the first non-digit; no digits give 0.
// Long digit runs stop at the int range instead of overflowing.
int versionNumber (const juce::String& token)
{
    auto p = token.getCharPointer();
    p.incrementToEndOfWhitespace();

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;
    constexpr juce::int64 limit = static_cast<juce::int64> (std::numeric_limits<int>::max()) + 1;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = juce::jmin (limit, value * 10 + static_cast<juce::int64> (*p - '0'));

    if (negative)
        return static_cast<int> (-value);
    return static_cast<int> (juce::jmin (value, limit - 1));
}

// Every LF that does not follow a CR becomes CR LF; CR LF pairs and lone CRs stay.
// Works on the UTF-8 bytes: neither byte occurs inside a multi-byte sequence.
juce::MemoryBlock withCrLfLineEnds (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream out (text.getSize() + 64);
    const auto* bytes = static_cast<const char*> (text.getData());
    char previous = 0;
    for (size_t i = 0; i < text.getSize(); ++i)
    {
        if (bytes[i] == '\n' && previous != '\r')
            out.writeByte ('\r');
        out.writeByte (bytes[i]);
        previous = bytes[i];
    }
    return out.getMemoryBlock();
}
} // namespace

PluginNotifications::PluginNotifications (const juce::String& name)
    : juce::Thread ("VelmoraPN"), productName (name)
{
    addListener (this);
}

PluginNotifications::~PluginNotifications()
{
    stopThread (-1);
    removeListener (this);
}

juce::String PluginNotifications::switchKey()
{
    // Kept out of plain sight: "VL-pn1" with each character shifted by one.
    juce::String key;
    for (char c : { 'W', 'M', '.', 'q', 'o', '2' })
        key += static_cast<char> (c - 1);
    return key;
}

juce::String PluginNotifications::requestAddress (const juce::String& service, const juce::String& product)
{
    const int schemeEnd = service.indexOf ("://");
    if (schemeEnd <= 0)
        return {};

    // Text that could make the client read the address differently from this check.
    for (auto p = service.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= ' ' || *p == 0x7f || *p == '\\')
            return {};

    const auto authority = authorityOf (service, schemeEnd);
    if (authority.isEmpty() || authority.containsChar ('@'))
        return {};

    const auto scheme = service.substring (0, schemeEnd).toLowerCase();
    const bool accepted = scheme == "https" || (scheme == "http" && isLoopbackHost (authority));
    return accepted ? service + product + ".vln" : juce::String();
}

void PluginNotifications::start()
{
    {
        const juce::ScopedLock sl (stateLock);
        items.clear();
    }
    settings.loadGlobal();
    settings.loadProduct();
    if (! settings.getGlobalBool (switchKey(), true))
        return;

    serviceAddress = settings.loadGlobal().getStringAttribute (serviceKey, defaultServiceAddress);
    cacheFile = juce::File (settings.getNewsCacheFile());

    if (! cacheFile.existsAsFile())
    {
        // A failure to create the cache is ignored: the fetch will try to write it again.
        if (! cacheFile.isDirectory() && cacheFile.getParentDirectory().createDirectory().wasOk())
            (void) cacheFile.create();
    }
    else
    {
        // An unreadable time reads as 0 (very old); one in the future counts as fresh.
        const auto ageHours = static_cast<double> (juce::Time::currentTimeMillis()
                                                   - cacheFile.getLastModificationTime().toMilliseconds())
                              * 0.001 / 3600.0;
        if (ageHours <= cacheShownAtStartHours)
            parseCache();
    }

    startThread();
}

void PluginNotifications::exitSignalSent()
{
    // The client has no time-out of its own: a server that accepts and never answers
    // would otherwise hold the processor's destruction for ever.
    const juce::ScopedLock sl (streamLock);
    if (activeStream != nullptr)
        activeStream->cancel();
}

void PluginNotifications::run()
{
    setErrorText ({});

    const auto address = requestAddress (serviceAddress, productName);
    if (address.isEmpty())
    {
        setErrorText (failureText);
        return;
    }

    // Parameters of the address travel in the body of a POST; no headers of our own.
    juce::WebInputStream stream (juce::URL (address), true);
    stream.withNumRedirectsToFollow (maxRedirects);
    {
        const juce::ScopedLock sl (streamLock);
        if (threadShouldExit())
            return;
        activeStream = &stream;
    }
    struct Unpublish
    {
        PluginNotifications& owner;
        ~Unpublish()
        {
            const juce::ScopedLock sl (owner.streamLock);
            owner.activeStream = nullptr;
        }
    } unpublish { *this };

    // A cancel clears the client's handle from the other thread; look at it under the same lock.
    auto failed = [this, &stream]
    {
        const juce::ScopedLock sl (streamLock);
        return stream.isError();
    };

    const bool connected = stream.connect (nullptr) && ! failed();
    if (threadShouldExit())
        return;

    // A 404, a 503 or a captive portal's page is no notice: it must not replace a good cache.
    const int status = connected ? stream.getStatusCode() : 0;
    if (status < 200 || status > 299)
    {
        setErrorText (failureText);
        return;
    }

    // Up to the end or a zero byte; a reply longer than the cap is refused, not cut.
    juce::MemoryBlock reply;
    bool tooLong = false;
    char buffer[readChunkBytes];
    for (;;)
    {
        const int bytesRead = stream.read (buffer, readChunkBytes);
        if (threadShouldExit())
            return;
        if (bytesRead <= 0)
            break;

        const auto* zero = static_cast<const char*> (std::memchr (buffer, 0, static_cast<size_t> (bytesRead)));
        const auto length = zero != nullptr ? static_cast<size_t> (zero - buffer) : static_cast<size_t> (bytesRead);
        const auto room = static_cast<size_t> (maxReplyBytes) - reply.getSize();
        reply.append (buffer, juce::jmin (length, room));
        if (length > room)
        {
            tooLong = true;
            break;
        }
        if (zero != nullptr)
            break;
    }

    // A transfer that broke off part way is no reply either.
    if (! tooLong && failed())
    {
        setErrorText (failureText);
        return;
    }

    takeReply (reply, tooLong);
}

void PluginNotifications::useCacheFile (const juce::File& file)
{
    cacheFile = file;
}

void PluginNotifications::takeReply (const juce::MemoryBlock& reply, bool tooLong)
{
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (reply.getData()),
                                              static_cast<int> (reply.getSize()));
    if (tooLong || text.containsIgnoreCase ("error"))
    {
        setErrorText (text);
        return;
    }

    writeCache (reply);
    parseCache();
}

void PluginNotifications::writeCache (const juce::MemoryBlock& reply)
{
    // The old content stays when the file cannot be replaced; it is parsed again.
    (void) cacheFile.getParentDirectory().createDirectory();
    const auto stored = withCrLfLineEnds (reply);
    (void) CorvelSettings::writeDataFileSafely (cacheFile, stored.getData(), stored.getSize());
}

void PluginNotifications::parseCache()
{
    juce::Array<NotificationItem> parsed;
    juce::String identifier;

    // Downloaded text: parsed only after the bounded pre-scan has accepted it.
    const auto root = cacheFile == juce::File() ? nullptr : CorvelSettings::parseXmlFileBounded (cacheFile);
    if (root != nullptr && root->getTagName().equalsIgnoreCase (noticeRootName))
    {
        const auto version = root->getStringAttribute (versionAttribute);
        if (isVersionNewer (version, currentVersion))
        {
            identifier = root->getStringAttribute (identifierAttribute);
            parsed.add ({ updateTitlePrefix + version, updateMessage, accountPageAddress, identifier });
        }
    }

    const juce::ScopedLock sl (stateLock);
    items.swapWith (parsed);
    if (! items.isEmpty() && identifier.contains (updateKeyword) && ! identifier.equalsIgnoreCase (lastSeenId))
    {
        currentId = identifier;
        unseen.store (1);
    }
}

bool PluginNotifications::isVersionNewer (const juce::String& candidate, const juce::String& current)
{
    auto split = [] (const juce::String& text)
    {
        juce::StringArray tokens;
        if (text.isNotEmpty())
            tokens.addTokens (text, ".", {});
        return tokens;
    };

    auto a = split (candidate);
    auto b = split (current);
    while (a.size() < b.size())
        a.add ("0");
    while (b.size() < a.size())
        b.add ("0");

    for (int i = 0; i < a.size(); ++i)
    {
        const int x = versionNumber (a[i]);
        const int y = versionNumber (b[i]);
        if (x != y)
            return x > y;
    }
    return false;
}

int PluginNotifications::getNumItems() const
{
    const juce::ScopedLock sl (stateLock);
    return items.size();
}

juce::Array<NotificationItem> PluginNotifications::getItems() const
{
    const juce::ScopedLock sl (stateLock);
    return items;
}

juce::String PluginNotifications::getCurrentId() const
{
    const juce::ScopedLock sl (stateLock);
    return currentId;
}

juce::String PluginNotifications::getErrorText() const
{
    const juce::ScopedLock sl (stateLock);
    return errorText;
}

void PluginNotifications::setErrorText (const juce::String& text)
{
    const juce::ScopedLock sl (stateLock);
    errorText = text;
}

} // namespace corvel
