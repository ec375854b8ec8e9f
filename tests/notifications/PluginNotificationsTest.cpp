// labels: threads
#include "notifications/PluginNotifications.h"
#include "editor/VeskProcessorUi.h"
#include "processor/VeskProcessor.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace corvel;
using Kind = ScriptedReply::Kind;

namespace
{
const juce::File makerFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents/Velmora");
}
const juce::File newsFolder() { return makerFolder().getChildFile ("Temp/News"); }
const juce::File cacheFile() { return newsFolder().getChildFile ("TAVO.vln"); }

// The server sends this text with bare LF, while the cache is expected to hold the CR LF form
// below. The id contains "update", which makes the item count as unseen.
const std::string newerNotice = "<VelmoraNotice version=\"1.3.0\" id=\"update-130\">\n  <text>x</text>\n</VelmoraNotice>\n";
const juce::String newerNoticeCrLf = "<VelmoraNotice version=\"1.3.0\" id=\"update-130\">\r\n  <text>x</text>\r\n</VelmoraNotice>\r\n";
constexpr double stale = 100.0; // hours: not shown at start
constexpr double fresh = 1.0;

// A port on this machine that nothing listens on.
int closedPort()
{
    // Port 0 lets the system pick a free port. The socket closes when the function returns, so the
    // number outlives the listener and a connection to it is refused.
    juce::StreamingSocket socket;
    EXPECT_TRUE (socket.createListener (0, "127.0.0.1"));
    return socket.getBoundPort();
}

struct NotificationsFixture : ::testing::Test
{
    NotificationsFixture() { (void) makerFolder().deleteRecursively(); }
    ~NotificationsFixture() override { (void) makerFolder().deleteRecursively(); }

    // Each case starts from an empty maker folder.
    static void configure (const juce::String& serviceAddress, bool switchedOn = true)
    {
        (void) makerFolder().deleteRecursively();
        // The tests hand PluginNotifications nothing but a product name, so the address and the
        // switch reach it through the saved global settings. That is why configure() has to run
        // before a fetch is started.
        CorvelSettings settings;
        settings.loadGlobal().setAttribute (PluginNotifications::serviceKey, serviceAddress);
        settings.setGlobalInt (PluginNotifications::switchKey(), switchedOn ? 1 : 0);
        ASSERT_TRUE (settings.saveGlobal());
    }

    static juce::String closedService() { return "http://127.0.0.1:" + juce::String (closedPort()) + "/pn/"; }

    // Call this after configure(), which deletes the maker folder and the cache inside it. A
    // negative age dates the file in the future.
    static void writeCache (const juce::String& text, double ageHours)
    {
        ASSERT_TRUE (newsFolder().createDirectory());
        // The null line-end argument makes JUCE write the text as it stands, so a test's own line
        // ends reach the file unchanged.
        ASSERT_TRUE (cacheFile().replaceWithText (text, false, false, nullptr));
        const auto written = juce::Time::getCurrentTime() - juce::RelativeTime::hours (ageHours);
        ASSERT_TRUE (cacheFile().setLastModificationTime (written));
    }

    // Starts a fetch and waits until its thread has ended.
    static std::unique_ptr<PluginNotifications> fetch()
    {
        auto notifications = std::make_unique<PluginNotifications> ("TAVO");
        notifications->start();
        // The wait also succeeds if no thread was started, so a test that needs proof of a request
        // must look at the server's list. Once the thread has ended, the caller reads the items
        // and the error text without racing it.
        EXPECT_TRUE (notifications->waitForThreadToExit (20000));
        return notifications;
    }
};
} // namespace

TEST_F (NotificationsFixture, ANewerVersionBecomesOneUnseenUpdateFromOnePost)
{
    LoopbackHttpServer server ({ ScriptedReply::ok (newerNotice) });
    configure (server.getServiceAddress());
    const auto notifications = fetch();

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "POST");
    EXPECT_EQ (requests[0].path, "/pn/TAVO.vln");
    EXPECT_TRUE (requests[0].headers.containsIgnoreCase ("Content-Type: application/x-www-form-urlencoded"))
        << requests[0].headers;

    const auto items = notifications->getItems();
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0].title, "New Version Available: v.1.3.0");
    EXPECT_EQ (items[0].message, "Log in to your account to download the new version.");
    EXPECT_EQ (items[0].link, PluginNotifications::accountPageAddress);
    EXPECT_EQ (items[0].identifier, "update-130");
    EXPECT_EQ (notifications->getUnseen(), 1);
    EXPECT_EQ (notifications->getCurrentId(), "update-130");
    EXPECT_EQ (notifications->getErrorText(), "");
    EXPECT_EQ (cacheFile().loadFileAsString(), newerNoticeCrLf) << "stored with CR LF line ends";
}

// An accepted reply replaces the cache even when it yields no item: the empty text, the wrong root
// and text that isn't XML are stored too. The old cache is stale, so it shows nothing at start and
// the counts below come from the reply.
TEST_F (NotificationsFixture, AcceptedRepliesReplaceTheCache)
{
    const std::string atTheCap (static_cast<size_t> (PluginNotifications::maxReplyBytes), 'x');
    struct Case { const char* what; std::string reply; juce::String cached; int items; int unseen; };
    // Version 1.2.0 yields no item and 1.2.1 does, so an item needs a version newer than 1.2.0. It
    // counts as unseen when the id contains "update" in lower case: "UPDATE-2" gives one item and
    // none unseen. In "a\rb\nc" the bare LF becomes CR LF while the lone CR stays.
    const Case cases[] = {
        { "equal version", "<VelmoraNotice version=\"1.2.0\" id=\"update-120\"/>",
          "<VelmoraNotice version=\"1.2.0\" id=\"update-120\"/>", 0, 0 },
        { "newer, no update keyword", "<VelmoraNotice version=\"2\" id=\"news-2\"/>",
          "<VelmoraNotice version=\"2\" id=\"news-2\"/>", 1, 0 },
        { "keyword in the wrong case", "<VelmoraNotice version=\"2\" id=\"UPDATE-2\"/>",
          "<VelmoraNotice version=\"2\" id=\"UPDATE-2\"/>", 1, 0 },
        { "root name in another case", "<velmoranotice version=\"1.2.1\" id=\"update\"/>",
          "<velmoranotice version=\"1.2.1\" id=\"update\"/>", 1, 1 },
        { "already CR LF", newerNoticeCrLf.toStdString(), newerNoticeCrLf, 1, 1 },
        { "lone CR kept", "a\rb\nc", "a\rb\r\nc", 0, 0 },
        { "empty", "", "", 0, 0 },
        { "wrong root", "<Other version=\"9\" id=\"update\"/>", "<Other version=\"9\" id=\"update\"/>", 0, 0 },
        { "a zero byte ends the reply", std::string ("<VelmoraNotice version=\"1.3\" id=\"update\"/>\0 error", 48),
          "<VelmoraNotice version=\"1.3\" id=\"update\"/>", 1, 1 },
        { "exactly the size cap", atTheCap, juce::String (atTheCap), 0, 0 },
    };
    for (const auto& c : cases)
    {
        LoopbackHttpServer server ({ ScriptedReply::ok (c.reply) });
        // The address belongs to this round's server, so the settings are rewritten each time.
        // That also wipes the cache, which is why writeCache() follows.
        configure (server.getServiceAddress());
        writeCache ("<VelmoraNotice version=\"5.0\" id=\"update-old\"/>", stale);
        const auto notifications = fetch();

        EXPECT_EQ (notifications->getErrorText(), "") << c.what;
        EXPECT_TRUE (cacheFile().loadFileAsString() == c.cached) << c.what;
        EXPECT_EQ (notifications->getNumItems(), c.items) << c.what;
        EXPECT_EQ (notifications->getUnseen(), c.unseen) << c.what;
    }
}

// The cache is fresh and holds a newer notice, so one item is there before the reply arrives. A
// refused reply must leave that item and the file as they were and set an error text.
TEST_F (NotificationsFixture, RefusedRepliesLeaveTheCacheAndTheItemsFromTheStart)
{
    const std::string errorBody = "<VelmoraNotice version=\"9.0\" id=\"update-9\"/>";
    const std::string overCap (static_cast<size_t> (PluginNotifications::maxReplyBytes) + 1, 'x');
    const juce::String failure = PluginNotifications::failureText;
    struct Case { const char* what; std::vector<ScriptedReply> replies; juce::String errorText; };
    // An ok reply containing "error", in any of the three spellings tried, is refused with its own
    // text as the error. The status takes precedence: a 404 that says "Error" gives the general
    // failure text. An oversized body gives its first maxReplyBytes bytes, here overCap less its
    // last byte.
    const Case cases[] = {
        { "error", { ScriptedReply::ok (errorBody + "<!-- error -->") }, errorBody + "<!-- error -->" },
        { "ERROR", { ScriptedReply::ok ("ERROR: no such product") }, "ERROR: no such product" },
        { "Error", { ScriptedReply::ok ("Error") }, "Error" },
        { "404", { ScriptedReply::withStatus (404, errorBody) }, failure },
        { "503", { ScriptedReply::withStatus (503, "busy") }, failure },
        { "404 that says Error", { ScriptedReply::withStatus (404, "Error") }, failure },
        { "closed without a reply", { ScriptedReply::of (Kind::closeWithoutReply) }, failure },
        { "one byte over the size cap", { ScriptedReply::ok (overCap) }, juce::String (overCap.substr (0, overCap.size() - 1)) },
        { "endless body", { ScriptedReply::of (Kind::endlessBody) },
          juce::String (std::string (static_cast<size_t> (PluginNotifications::maxReplyBytes), 'a')) },
        { "a sixth redirect", { ScriptedReply::redirect ("/hop") }, failure },
    };
    for (const auto& c : cases)
    {
        LoopbackHttpServer server (c.replies);
        configure (server.getServiceAddress());
        writeCache (newerNoticeCrLf, fresh);
        const auto notifications = fetch();

        EXPECT_TRUE (notifications->getErrorText() == c.errorText) << c.what << ": " << notifications->getErrorText().substring (0, 80);
        EXPECT_EQ (cacheFile().loadFileAsString(), newerNoticeCrLf) << c.what;
        EXPECT_EQ (notifications->getNumItems(), 1) << c.what << ": the fresh cache was shown at start";
    }

    // Nothing listens: the same failure, the same cache.
    configure (closedService());
    writeCache (newerNoticeCrLf, fresh);
    const auto refused = fetch();
    EXPECT_EQ (refused->getErrorText(), failure);
    EXPECT_EQ (cacheFile().loadFileAsString(), newerNoticeCrLf);
}

// Both rounds end at six requests: the first one plus five hops. With 5 redirects the sixth
// request gets the notice; with 6 it gets another redirect, which is not followed, and the fetch
// fails.
TEST_F (NotificationsFixture, FollowsFiveRedirectsAndNoMore)
{
    for (const int hops : { 5, 6 })
    {
        std::vector<ScriptedReply> replies;
        for (int i = 0; i < hops; ++i)
            replies.push_back (ScriptedReply::redirect ("/hop" + std::to_string (i)));
        replies.push_back (ScriptedReply::ok (newerNotice));
        LoopbackHttpServer server (replies);
        // This also clears the notice that the five-hop round cached. Left in place it would still
        // be fresh, and the six-hop round would show it at start.
        configure (server.getServiceAddress());
        const auto notifications = fetch();

        EXPECT_EQ (server.getRequests().size(), 6u) << hops << " redirects";
        EXPECT_EQ (notifications->getNumItems(), hops == 5 ? 1 : 0) << hops << " redirects";
        EXPECT_EQ (notifications->getErrorText(), hops == 5 ? "" : PluginNotifications::failureText) << hops;
    }
}

TEST_F (NotificationsFixture, ACacheOfAtMost36HoursIsShownAtStart)
{
    struct Case { const char* what; double ageHours; bool shown; };
    // Some time passes between dating the file and reading it, so the inner case leaves one second
    // for that gap (36 h less 1/3600 h) and the outer one lies a full minute beyond. The future
    // date gives an age of minus 5 hours, which is below the limit.
    const Case cases[] = {
        { "an hour old", 1.0, true },
        { "a second inside", 36.0 - 1.0 / 3600.0, true },
        { "a minute outside", 36.0 + 1.0 / 60.0, false },
        { "written in the future", -5.0, true },
        { "a month old", 720.0, false },
    };
    for (const auto& c : cases)
    {
        configure (closedService());
        writeCache (newerNoticeCrLf, c.ageHours);
        const auto notifications = fetch();
        EXPECT_EQ (notifications->getNumItems(), c.shown ? 1 : 0) << c.what;
        EXPECT_EQ (notifications->getUnseen(), c.shown ? 1 : 0) << c.what;
    }

    // A missing cache is created empty, with its folder.
    configure (closedService());
    const auto notifications = fetch();
    EXPECT_TRUE (cacheFile().existsAsFile());
    EXPECT_EQ (cacheFile().getSize(), 0);
}

TEST_F (NotificationsFixture, SwitchedOffSendsNothingAndCreatesNoFolder)
{
    LoopbackHttpServer server ({ ScriptedReply::ok (newerNotice) });
    configure (server.getServiceAddress(), false);

    PluginNotifications notifications ("TAVO");
    EXPECT_FALSE (notifications.isThreadRunning()) << "built, nothing started";
    notifications.start();
    EXPECT_FALSE (notifications.isThreadRunning());
    // A passing run waits the full 300 ms here, since the absence of a request can be shown only
    // by letting time go by.
    EXPECT_FALSE (server.requestArrived.wait (300));
    EXPECT_FALSE (newsFolder().exists());
    EXPECT_EQ (notifications.getNumItems(), 0);
}

TEST_F (NotificationsFixture, OnlyHttpsOrThisMachineIsAsked)
{
    struct Case { const char* service; bool accepted; };
    const Case cases[] = {
        { PluginNotifications::defaultServiceAddress, true },
        { "HTTPS://example.org/x/", true },
        { "http://127.0.0.1:8080/pn/", true },
        { "http://localhost/pn/", true },
        { "http://[::1]:80/", true },
        { "http://example.org/pn/", false },
        { "http://127.0.0.1.example.org/", false },
        { "http://localhost@example.org/", false },
        { "https://user@example.org/", false },
        { "http://localhost\\@example.org/", false },
        { "https://exa mple.org/", false },
        { "ftp://127.0.0.1/", false },
        { "file:///etc/", false },
        { "", false },
        { "127.0.0.1/pn/", false },
    };
    for (const auto& c : cases)
    {
        const auto address = PluginNotifications::requestAddress (c.service, "TAVO");
        EXPECT_EQ (address, c.accepted ? juce::String (c.service) + "TAVO.vln" : juce::String()) << c.service;
    }

    // A refused address sends nothing and counts as no connection.
    LoopbackHttpServer server ({ ScriptedReply::ok (newerNotice) });
    // The port is that of a live server, so a request sent in spite of the refusal would show up
    // in its list.
    configure ("ftp://127.0.0.1:" + juce::String (server.getPort()) + "/pn/");
    const auto notifications = fetch();
    EXPECT_TRUE (server.getRequests().empty());
    EXPECT_EQ (notifications->getErrorText(), PluginNotifications::failureText);
}

// Parts compare as numbers from left to right and missing parts count as 0, so "1.10.0" beats
// "1.2.0" while "1.2" merely equals it. Text after the digits is ignored: "1.3beta" reads as 1.3.
// A number too large for its type stops at the limit instead of wrapping round.
TEST (PluginNotifications, VersionsCompareNumberByNumber)
{
    struct Case { const char* candidate; bool newer; };
    const Case cases[] = {
        { "1.2.1", true }, { "1.2", false }, { "1.2.0", false }, { "1.2.0.1", true }, { "1.10.0", true },
        { "1.1.9", false }, { "2", true }, { "", false }, { "v1.3", false }, { "1.3beta", true },
        { " 1.3", true }, { "+1.3", true }, { "-1.3", false }, { "1..3", false }, { "1.2.", false },
        { "99999999999999999999.0", true }, { "1.99999999999999999999999", true },
        { "-99999999999999999999", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PluginNotifications::isVersionNewer (c.candidate, "1.2.0"), c.newer) << c.candidate;

    // The first is larger by one, but both exceed the range and stop at the same limit, so they
    // compare as equal.
    EXPECT_FALSE (PluginNotifications::isVersionNewer ("99999999999999999999", "99999999999999999998"))
        << "both saturate alike";
}

TEST_F (NotificationsFixture, DestroyingAProcessorDoesNotWaitForAServerThatNeverAnswers)
{
    LoopbackHttpServer server ({ ScriptedReply::of (Kind::holdOpen) });
    configure (server.getServiceAddress());

    auto processor = std::make_unique<VeskProcessor> (corvel::makeVeskProcessorUi);
    // Building the processor has started the fetch. Waiting for the request makes sure that the
    // fetch is under way when the processor is destroyed; without it the test could pass with
    // nothing pending.
    ASSERT_TRUE (server.requestArrived.wait (20000));
    EXPECT_TRUE (processor->getNotifications().isThreadRunning());
    EXPECT_EQ (server.getRequests()[0].path, "/pn/TAVO.vln") << "the processor asks for its product";

    const auto began = std::chrono::steady_clock::now();
    processor.reset();
    const auto took = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
    // The server never answers, so a destructor that waited for a reply or a long timeout would
    // exceed this second.
    EXPECT_LT (took, 1.0);
    EXPECT_TRUE (server.heldConnectionClosed.wait (5000)) << "the request was given up";
}

// This thread copies, counts and clears while the fetch thread may replace the items. Cache and
// reply carry the same notice, so a copy must hold either nothing or "update-130", whichever of
// the two it came from.
TEST_F (NotificationsFixture, TheEditorCopiesTheItemsWhileTheFetchParses)
{
    LoopbackHttpServer server ({ ScriptedReply::ok (newerNotice) });
    configure (server.getServiceAddress());
    writeCache (newerNoticeCrLf, fresh);

    for (int run = 0; run < 3; ++run)
    {
        PluginNotifications notifications ("TAVO");
        notifications.start();
        int copies = 0;
        do
        {
            for (const auto& item : notifications.getItems())
                EXPECT_EQ (item.identifier, "update-130");
            EXPECT_LE (notifications.getNumItems(), 1);
            (void) notifications.getUnseen();
            notifications.clearUnseen();
            ++copies;
        } while (notifications.isThreadRunning());
        EXPECT_GT (copies, 0);
        EXPECT_EQ (notifications.getNumItems(), 1);
    }
}
