/*
 * The constructor binds the listener and starts the thread, whose loop accepts a client, reads its
 * request, stores it under the lock, signals the arrival and then plays the reply picked by the
 * request's position. The client socket closes when that loop turn ends, so a client needs a new
 * connection for its next request. Waiting is cut into short polls that look at the thread's exit
 * flag, which lets the destructor end the thread even while a connection is held open.
 */
#pragma once

// A tiny HTTP server on 127.0.0.1 for the notifications tests: it takes one
// connection at a time on its own thread, records each request and answers the
// n-th with the n-th scripted reply (the last one repeats).

#include <juce_core/juce_core.h>

#include <csignal>
#include <string>
#include <vector>

// Only the answer kind uses status, body and location; serve() ignores them for the other three.
struct ScriptedReply
{
    enum class Kind { answer, closeWithoutReply, holdOpen, endlessBody };

    Kind kind = Kind::answer;
    int status = 200;
    std::string body;
    std::string location; // sent as a Location header when not empty

    static ScriptedReply ok (std::string body) { return { Kind::answer, 200, std::move (body), {} }; }
    static ScriptedReply withStatus (int status, std::string body) { return { Kind::answer, status, std::move (body), {} }; }
    static ScriptedReply redirect (std::string to) { return { Kind::answer, 302, {}, std::move (to) }; }
    static ScriptedReply of (Kind kind) { return { kind, 200, {}, {} }; }
};

struct ReceivedRequest
{
    juce::String method, path, headers;
};

class LoopbackHttpServer : private juce::Thread
{
public:
    // The list needs at least one reply, because run() falls back to the last element.
    explicit LoopbackHttpServer (std::vector<ScriptedReply> replies)
        : juce::Thread ("LoopbackHttp"), script (std::move (replies))
    {
        // A client that hangs up mid-body must give a failed write, not end the test.
        std::signal (SIGPIPE, SIG_IGN);
        // Port 0 lets the system pick a free port, which getPort() then reports. The thread starts
        // only once the listener is bound.
        if (listener.createListener (0, "127.0.0.1"))
            startThread();
    }

    ~LoopbackHttpServer() override { stopThread (5000); }

    int getPort() const { return listener.getBoundPort(); }
    juce::String getServiceAddress() const { return "http://127.0.0.1:" + juce::String (getPort()) + "/pn/"; }

    // Returns a copy made under the lock, since the server thread may append while a test reads.
    std::vector<ReceivedRequest> getRequests() const
    {
        const juce::ScopedLock sl (lock);
        return requests;
    }

    // Signalled whenever a request has been read in full.
    juce::WaitableEvent requestArrived;
    // Signalled when a held connection was closed by the client.
    juce::WaitableEvent heldConnectionClosed;

private:
    static constexpr int pollMs = 10;

    void run() override
    {
        while (! threadShouldExit())
        {
            // The poll comes first because waitForNextConnection() blocks and would not see the
            // exit flag.
            if (listener.waitUntilReady (true, pollMs) != 1)
                continue;
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr)
                continue;

            ReceivedRequest request;
            // A request that breaks off is not recorded and uses up no scripted reply.
            if (! readRequest (*client, request))
                continue;

            size_t index = 0;
            {
                const juce::ScopedLock sl (lock);
                // Taken before the push, so the first request gets index 0. With two replies,
                // three requests get 0, 1 and 1.
                index = juce::jmin (requests.size(), script.size() - 1);
                requests.push_back (request);
            }
            // Comes after the record is stored and before the reply, so a woken test finds the
            // request even if no reply ever follows.
            requestArrived.signal();
            serve (*client, script[index]);
        }
    }

    // The head up to its blank line, then as many body bytes as Content-Length names.
    bool readRequest (juce::StreamingSocket& client, ReceivedRequest& request)
    {
        std::string data;
        size_t headEnd = std::string::npos;
        size_t bodyLength = 0;
        while (! threadShouldExit())
        {
            // The 4 is the length of the blank line's CR LF CR LF: a head ending at 100 with a 20
            // byte body is complete at 124 bytes.
            if (headEnd != std::string::npos && data.size() >= headEnd + 4 + bodyLength)
                break;
            if (client.waitUntilReady (true, pollMs) != 1)
                continue;
            char buffer[4096];
            // The false makes read() return with what has arrived instead of waiting to fill the
            // buffer, which a short request would never do.
            const int n = client.read (buffer, sizeof (buffer), false);
            if (n <= 0)
                return false;
            data.append (buffer, static_cast<size_t> (n));

            // The search covers all data so far, so an end mark split over two reads is found.
            // Once headEnd is set, the head is not parsed again.
            if (headEnd == std::string::npos && (headEnd = data.find ("\r\n\r\n")) != std::string::npos)
            {
                const juce::String head (data.substr (0, headEnd));
                request.method = head.upToFirstOccurrenceOf (" ", false, false);
                request.path = head.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
                request.headers = head.fromFirstOccurrenceOf ("\r\n", false, false);
                for (const auto& line : juce::StringArray::fromLines (request.headers))
                    if (line.startsWithIgnoreCase ("Content-Length:"))
                        bodyLength = static_cast<size_t> (line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue());
            }
        }
        return ! threadShouldExit();
    }

    bool send (juce::StreamingSocket& client, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            if (threadShouldExit())
                return false;
            if (client.waitUntilReady (false, pollMs) != 1)
                continue;
            const int n = client.write (bytes.data() + sent, static_cast<int> (bytes.size() - sent));
            if (n <= 0)
                return false;
            // A write may take only part of the bytes, and the next turn goes on from there.
            sent += static_cast<size_t> (n);
        }
        return true;
    }

    void serve (juce::StreamingSocket& client, const ScriptedReply& reply)
    {
        using Kind = ScriptedReply::Kind;
        switch (reply.kind)
        {
            case Kind::closeWithoutReply:
                return;

            case Kind::holdOpen:
                while (! threadShouldExit())
                {
                    if (client.waitUntilReady (true, pollMs) != 1)
                        continue;
                    char buffer[256];
                    // Bytes the client still sends are dropped. Only a read of 0 or less counts as
                    // its hanging up; leaving because the thread must stop signals nothing.
                    if (client.read (buffer, sizeof (buffer), false) <= 0)
                    {
                        heldConnectionClosed.signal();
                        return;
                    }
                }
                return;

            case Kind::endlessBody:
            {
                if (! send (client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
                    return;
                const std::string chunk (64 * 1024, 'a');
                // No length was announced, so this goes on until the client hangs up or the thread
                // is told to stop.
                while (send (client, chunk))
                {
                }
                return;
            }

            case Kind::answer:
            {
                std::string head = "HTTP/1.1 " + std::to_string (reply.status) + " Scripted\r\n"
                                   + "Content-Length: " + std::to_string (reply.body.size()) + "\r\n"
                                   + "Connection: close\r\n";
                if (! reply.location.empty())
                    head += "Location: " + reply.location + "\r\n";
                (void) send (client, head + "\r\n" + reply.body);
                return;
            }
        }
    }

    // Never changes after construction, so the thread reads it without the lock.
    const std::vector<ScriptedReply> script;
    juce::StreamingSocket listener;
    mutable juce::CriticalSection lock;
    std::vector<ReceivedRequest> requests;
};
