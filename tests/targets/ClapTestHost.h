#pragma once

// A small CLAP host in plain C++: it loads a .clap by its entry, creates one plug-in
// with a host object of its own, answers the host-side extensions (thread-check,
// posix-fd, timer, params, state, gui, latency, ports), runs process on an audio
// thread of its own and pumps the registered descriptors and timers with poll().
// It records what the plug-in asked of it, and every call made on a wrong thread.

#include "targets/clap/ClapAbi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clap_test
{

// dlopen, clap_entry, init; deinit and dlclose on destruction.
class ClapLibrary
{
public:
    explicit ClapLibrary (const std::string& path);
    explicit ClapLibrary (const clapabi::Entry& linkedEntry); // an entry linked into the test itself
    ~ClapLibrary();
    ClapLibrary (const ClapLibrary&) = delete;
    ClapLibrary& operator= (const ClapLibrary&) = delete;

    const clapabi::Entry* entry() const { return entryPoint; }
    const clapabi::PluginFactory* factory() const;
    bool initialised() const { return initDone; }
    std::string error;

private:
    void* handle = nullptr;
    const clapabi::Entry* entryPoint = nullptr;
    bool initDone = false;
};

// A list of input events the plug-in reads, built by the test.
class EventList
{
public:
    void note (bool on, uint32_t time, int key, double velocity = 0.8, int channel = 0);
    void paramValue (uint32_t time, clapabi::Id id, double value);
    void midi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    void clear() { storage.clear(); }
    const clapabi::InputEvents* input();

private:
    void add (const void* event, size_t size);
    std::vector<std::vector<unsigned char>> storage;
    std::vector<const clapabi::EventHeader*> pointers;
    clapabi::InputEvents list {};
};

// One received output event: its header and its parameter id and value, when it has them.
struct OutputEvent
{
    uint16_t type;
    uint32_t flags;
    clapabi::Id paramId;
    double value;
};

class ClapTestHost
{
public:
    explicit ClapTestHost (const ClapLibrary& library, const char* pluginId = "com.velmora.tavo");
    ~ClapTestHost();
    ClapTestHost (const ClapTestHost&) = delete;
    ClapTestHost& operator= (const ClapTestHost&) = delete;

    const clapabi::Plugin* plugin() const { return instance; }
    template <typename Table>
    const Table* extension (const char* id) const
    {
        return static_cast<const Table*> (instance->get_extension (instance, id));
    }

    // --- audio ------------------------------------------------------------------------------
    bool activate (double rate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    // One block on the audio thread: left and right are resized to frames.
    int32_t process (uint32_t frames, EventList* events = nullptr, const clapabi::TransportEvent* transport = nullptr);
    std::vector<float> left, right;
    std::vector<OutputEvent> outputEvents; // of the last process or flush, in order
    std::function<void()> beforeProcess, afterProcess; // on the audio thread, right around process
    // params flush: on the audio thread while active, else on the main thread.
    void flush (EventList* events = nullptr);
    // Runs fn on the audio thread and waits for it.
    void onAudioThread (const std::function<void()>& fn);

    // --- main loop -------------------------------------------------------------------------------
    // Polls the registered descriptors and runs due timers and requested callbacks
    // for the given time.
    void pump (std::chrono::milliseconds duration);

    // --- what the plug-in asked for --------------------------------------------------------------
    std::map<int, uint32_t> fds;                // descriptor -> flags
    std::map<clapabi::Id, uint32_t> timers;     // id -> period in ms
    std::vector<std::string> wrongThreadCalls;  // "name" for every call on a thread it may not use
    int callbackRequests = 0, flushRequests = 0, valueRescans = 0, dirtyMarks = 0, restartRequests = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;

    struct Callbacks; // the host's C tables

private:
    void mainOnly (const char* name);
    void notOnAudio (const char* name);
    void audioLoop();

    clapabi::Host host {};
    const clapabi::Plugin* instance = nullptr;
    bool active = false, processing = false;
    std::thread::id mainThread;
    std::atomic<bool> callbackRequested { false };
    std::mutex recordLock; // the plug-in may call the host from the audio thread
    clapabi::Id nextTimerId = 1;
    std::map<clapabi::Id, std::chrono::steady_clock::time_point> timerDue;

    std::thread audio;
    std::thread::id audioThread;
    std::mutex audioLock;
    std::condition_variable audioWake;
    std::function<void()> audioTask;
    bool audioTaskDone = true, audioStop = false;

    clapabi::OutputEvents outputs {};
};

// A stream that moves at most chunk bytes per call, for state save and load.
struct MemoryStreams
{
    std::vector<unsigned char> bytes;
    size_t readPosition = 0;
    size_t chunk = 1 << 20;
    bool failWrites = false;

    clapabi::OutputStream output();
    clapabi::InputStream input();
};

} // namespace clap_test
