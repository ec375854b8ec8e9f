/*
 * Loads a CLAP plug-in and plays the host for it, with the constructing thread as main thread and
 * one worker as audio thread. An instance is created against a table of C callbacks that find
 * their host again through a context pointer. Audio blocks are handed to the worker while the
 * caller waits, so the buffers and event lists need no lock of their own; counters that either
 * thread may touch sit behind recordLock. Descriptors, timers and requested callbacks are served
 * only while pump runs. The library must outlive each host made from it, since the instance's code
 * lives there.
 */
#include "ClapTestHost.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>

namespace clap_test
{

//==============================================================================
ClapLibrary::ClapLibrary (const std::string& path)
{
    // RTLD_NOW resolves every function symbol at load, so a missing one becomes an error string
    // here instead of a crash at its first call. RTLD_LOCAL keeps the plug-in's symbols from
    // satisfying those of libraries loaded later.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        error = dlerror();
        return;
    }
    entryPoint = static_cast<const clapabi::Entry*> (dlsym (handle, "clap_entry"));
    if (entryPoint == nullptr)
    {
        error = "no clap_entry";
        return;
    }
    // Set only when init succeeds, because the destructor pairs deinit with exactly that case.
    // After a failure the handle is still closed.
    initDone = entryPoint->init (path.c_str());
    if (! initDone)
        error = "entry init failed";
}

ClapLibrary::ClapLibrary (const clapabi::Entry& linkedEntry) : entryPoint (&linkedEntry)
{
    // No file was opened, so the path is empty and handle stays null, which makes the destructor
    // skip dlclose.
    initDone = entryPoint->init ("");
    if (! initDone)
        error = "entry init failed";
}

ClapLibrary::~ClapLibrary()
{
    // deinit has to run before dlclose, which may unmap the code it lives in.
    if (initDone)
        entryPoint->deinit();
    if (handle != nullptr)
        dlclose (handle);
}

const clapabi::PluginFactory* ClapLibrary::factory() const
{
    // Checks for an entry only, not for a successful init; initialised() tells that.
    return entryPoint != nullptr
               ? static_cast<const clapabi::PluginFactory*> (entryPoint->get_factory (clapabi::ids::pluginFactory))
               : nullptr;
}

//==============================================================================
void EventList::add (const void* event, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (event);
    // Events differ in size, so each is kept as its own byte copy, and the caller's struct may be
    // a local that goes away.
    storage.emplace_back (bytes, bytes + size);
}

void EventList::note (bool on, uint32_t time, int key, double velocity, int channel)
{
    clapabi::NoteEvent e {};
    // The header is the struct's first member and carries the full event size, so a reader can
    // take a header pointer, look at type and size, and then cast to the whole event.
    e.header = { sizeof (e), time, clapabi::coreEventSpace,
                 static_cast<uint16_t> (on ? clapabi::eventNoteOn : clapabi::eventNoteOff), 0 };
    // In CLAP a note id of -1 means that none is given; the note is then matched by port, channel
    // and key.
    e.note_id = -1;
    e.port_index = 0;
    e.channel = static_cast<int16_t> (channel);
    e.key = static_cast<int16_t> (key);
    e.velocity = velocity;
    add (&e, sizeof (e));
}

void EventList::paramValue (uint32_t time, clapabi::Id id, double value)
{
    clapabi::ParamValueEvent e {};
    e.header = { sizeof (e), time, clapabi::coreEventSpace, clapabi::eventParamValue, 0 };
    e.param_id = id;
    e.note_id = -1;
    // -1 is CLAP's wildcard, so together with note_id the value applies to the whole parameter and
    // not to a single voice.
    e.port_index = e.channel = e.key = -1;
    e.value = value;
    add (&e, sizeof (e));
}

void EventList::midi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    clapabi::MidiEvent e {};
    e.header = { sizeof (e), time, clapabi::coreEventSpace, clapabi::eventMidi, 0 };
    e.port_index = 0;
    e.data[0] = status;
    e.data[1] = data1;
    e.data[2] = data2;
    add (&e, sizeof (e));
}

const clapabi::InputEvents* EventList::input()
{
    // Rebuilt on each call, so events added after an earlier call appear only once input() is
    // called again. The returned table points back at this object, which must stay alive and in
    // place while the plug-in reads it.
    pointers.clear();
    for (const auto& e : storage)
        pointers.push_back (reinterpret_cast<const clapabi::EventHeader*> (e.data()));
    list.ctx = this;
    list.size = [] (const clapabi::InputEvents* l) { return static_cast<uint32_t> (static_cast<EventList*> (l->ctx)->pointers.size()); };
    list.get = [] (const clapabi::InputEvents* l, uint32_t i) -> const clapabi::EventHeader*
    {
        const auto& p = static_cast<EventList*> (l->ctx)->pointers;
        // An index past the end gives null, so an empty list answers size 0 and null for index 0.
        return i < p.size() ? p[i] : nullptr;
    };
    return &list;
}

//==============================================================================
// The host-side tables. Each call finds its host through host_data.
struct ClapTestHost::Callbacks
{
    static ClapTestHost& of (const clapabi::Host* h) { return *static_cast<ClapTestHost*> (h->host_data); }

    static const void* getExtension (const clapabi::Host*, const char* id);
    static void requestRestart (const clapabi::Host* h)
    {
        auto& host = of (h);
        const std::lock_guard<std::mutex> lock (host.recordLock);
        ++host.restartRequests;
    }
    static void requestProcess (const clapabi::Host*) {}
    static void requestCallback (const clapabi::Host* h)
    {
        auto& host = of (h);
        // The flag drives pump and the counter is for the test. Three requests before the next
        // pump count as three but lead to one on_main_thread call.
        host.callbackRequested = true;
        const std::lock_guard<std::mutex> lock (host.recordLock);
        ++host.callbackRequests;
    }

    static bool isMainThread (const clapabi::Host* h) { return std::this_thread::get_id() == of (h).mainThread; }
    static bool isAudioThread (const clapabi::Host* h) { return std::this_thread::get_id() == of (h).audioThread; }

    static void paramsRescan (const clapabi::Host* h, uint32_t flags)
    {
        auto& host = of (h);
        host.mainOnly ("params.rescan");
        // Only a rescan with the values bit is counted; other flags get the thread check alone.
        if ((flags & clapabi::paramRescanValues) != 0)
            ++host.valueRescans;
    }
    static void paramsClear (const clapabi::Host* h, clapabi::Id, uint32_t) { of (h).mainOnly ("params.clear"); }
    static void paramsRequestFlush (const clapabi::Host* h)
    {
        auto& host = of (h);
        host.notOnAudio ("params.request_flush");
        const std::lock_guard<std::mutex> lock (host.recordLock);
        ++host.flushRequests;
    }

    static void markDirty (const clapabi::Host* h)
    {
        auto& host = of (h);
        host.mainOnly ("state.mark_dirty");
        ++host.dirtyMarks;
    }
    static void latencyChanged (const clapabi::Host* h) { of (h).mainOnly ("latency.changed"); }
    static bool rescanFlagSupported (const clapabi::Host*, uint32_t) { return true; }
    static void audioPortsRescan (const clapabi::Host* h, uint32_t) { of (h).mainOnly ("audio-ports.rescan"); }
    static uint32_t noteDialects (const clapabi::Host*) { return clapabi::noteDialectClap | clapabi::noteDialectMidi; }
    static void notePortsRescan (const clapabi::Host* h, uint32_t) { of (h).mainOnly ("note-ports.rescan"); }

    static bool registerTimer (const clapabi::Host* h, uint32_t periodMs, clapabi::Id* id)
    {
        auto& host = of (h);
        host.mainOnly ("timer.register");
        // Refused before nextTimerId is advanced, so a failed call uses up no id.
        if (id == nullptr)
            return false;
        *id = host.nextTimerId++;
        // A period of 0 is stored as 1 ms. Left at 0, the timer would be due on every pass of
        // pump, which would then never wait.
        host.timers[*id] = std::max (periodMs, 1u);
        host.timerDue[*id] = std::chrono::steady_clock::now() + std::chrono::milliseconds (host.timers[*id]);
        return true;
    }
    static bool unregisterTimer (const clapabi::Host* h, clapabi::Id id)
    {
        auto& host = of (h);
        host.mainOnly ("timer.unregister");
        // timers and timerDue hold the same ids and must be changed together. The result is false
        // for an id that is not registered.
        host.timerDue.erase (id);
        return host.timers.erase (id) == 1;
    }

    static bool registerFd (const clapabi::Host* h, int fd, uint32_t flags)
    {
        auto& host = of (h);
        host.mainOnly ("posix-fd.register");
        // emplace leaves an existing entry alone, so registering a descriptor twice returns false
        // and keeps the first flags; modifyFd is the way to change them.
        return host.fds.emplace (fd, flags).second;
    }
    static bool modifyFd (const clapabi::Host* h, int fd, uint32_t flags)
    {
        auto& host = of (h);
        host.mainOnly ("posix-fd.modify");
        auto it = host.fds.find (fd);
        if (it == host.fds.end())
            return false;
        it->second = flags;
        return true;
    }
    static bool unregisterFd (const clapabi::Host* h, int fd)
    {
        auto& host = of (h);
        host.mainOnly ("posix-fd.unregister");
        return host.fds.erase (fd) == 1;
    }

    static void guiResizeHintsChanged (const clapabi::Host*) {}
    static bool guiRequestResize (const clapabi::Host* h, uint32_t w, uint32_t height)
    {
        auto& host = of (h);
        host.notOnAudio ("gui.request_resize");
        // The request is recorded and accepted, but no window is resized here; the test reads the
        // size from the list.
        host.resizeRequests.emplace_back (w, height);
        return true;
    }
    static bool guiRequestShow (const clapabi::Host*) { return true; }
    static bool guiRequestHide (const clapabi::Host*) { return true; }
    static void guiClosed (const clapabi::Host*, bool) {}

    static bool tryPush (const clapabi::OutputEvents* list, const clapabi::EventHeader* e)
    {
        // This table's ctx is the host itself, unlike the other callbacks, which go through
        // host_data.
        auto& host = *static_cast<ClapTestHost*> (list->ctx);
        // Events of other types keep the invalid id and 0.0, so they still show up in order with
        // type and flags.
        OutputEvent out { e->type, e->flags, clapabi::invalidId, 0.0 };
        // The size is checked before the cast, so an event shorter than its type is recorded
        // without reading beyond it.
        if (e->type == clapabi::eventParamValue && e->size >= sizeof (clapabi::ParamValueEvent))
        {
            const auto* v = reinterpret_cast<const clapabi::ParamValueEvent*> (e);
            out.paramId = v->param_id;
            out.value = v->value;
        }
        else if ((e->type == clapabi::eventParamGestureBegin || e->type == clapabi::eventParamGestureEnd)
                 && e->size >= sizeof (clapabi::ParamGestureEvent))
        {
            // A gesture names a parameter but has no value, so value stays 0.0.
            out.paramId = reinterpret_cast<const clapabi::ParamGestureEvent*> (e)->param_id;
        }
        host.outputEvents.push_back (out);
        return true;
    }
};

namespace
{
using C = ClapTestHost::Callbacks;
} // namespace

const void* ClapTestHost::Callbacks::getExtension (const clapabi::Host*, const char* id)
{
    // The tables are static because the plug-in may keep the pointers after this call. All hosts
    // share them, which works since each function gets its host as an argument.
    static const clapabi::HostThreadCheck threadCheck { isMainThread, isAudioThread };
    static const clapabi::HostParams params { paramsRescan, paramsClear, paramsRequestFlush };
    static const clapabi::HostState state { markDirty };
    static const clapabi::HostLatency latency { latencyChanged };
    static const clapabi::HostAudioPorts audioPorts { rescanFlagSupported, audioPortsRescan };
    static const clapabi::HostNotePorts notePorts { noteDialects, notePortsRescan };
    static const clapabi::HostTimerSupport timer { registerTimer, unregisterTimer };
    static const clapabi::HostPosixFdSupport fd { registerFd, modifyFd, unregisterFd };
    static const clapabi::HostGui gui { guiResizeHintsChanged, guiRequestResize, guiRequestShow, guiRequestHide, guiClosed };
    if (id == nullptr)
        return nullptr;
    const std::string name (id);
    if (name == clapabi::ids::threadCheck) return &threadCheck;
    if (name == clapabi::ids::params) return &params;
    if (name == clapabi::ids::state) return &state;
    if (name == clapabi::ids::latency) return &latency;
    if (name == clapabi::ids::audioPorts) return &audioPorts;
    if (name == clapabi::ids::notePorts) return &notePorts;
    if (name == clapabi::ids::timerSupport) return &timer;
    if (name == clapabi::ids::posixFdSupport) return &fd;
    if (name == clapabi::ids::gui) return &gui;
    return nullptr;
}

//==============================================================================
ClapTestHost::ClapTestHost (const ClapLibrary& library, const char* pluginId) : mainThread (std::this_thread::get_id())
{
    host.version = clapabi::abiVersion;
    // Must be set before create_plugin, as the plug-in may call back during creation or init.
    host.host_data = this;
    host.name = "TAVO test host";
    host.vendor = "";
    host.url = "";
    host.version_text = "1";
    host.get_extension = C::getExtension;
    host.request_restart = C::requestRestart;
    host.request_process = C::requestProcess;
    host.request_callback = C::requestCallback;
    outputs.ctx = this;
    outputs.try_push = C::tryPush;
    outputEvents.reserve (4096); // the host's side of process allocates nothing either

    audio = std::thread ([this] { audioLoop(); });
    {
        // Waits until the worker has published its id. Later thread checks read audioThread
        // without a lock, so it has to be final before the plug-in exists.
        std::unique_lock<std::mutex> lock (audioLock);
        audioWake.wait (lock, [this] { return audioThread != std::thread::id(); });
    }

    // instance is assigned before init runs, so it is already set for callbacks made from there.
    // If init fails, the plug-in is destroyed and plugin() returns null, just as when there is no
    // factory or the id is unknown.
    if (const auto* factory = library.factory())
        if ((instance = factory->create_plugin (factory, &host, pluginId)) != nullptr && ! instance->init (instance))
        {
            instance->destroy (instance);
            instance = nullptr;
        }
}

ClapTestHost::~ClapTestHost()
{
    if (instance != nullptr)
    {
        // Needs the worker still running, because stop_processing is sent to it; the thread is
        // therefore stopped last.
        deactivate();
        instance->destroy (instance);
    }
    {
        const std::lock_guard<std::mutex> lock (audioLock);
        audioStop = true;
    }
    audioWake.notify_all();
    audio.join();
}

// A wrong thread is only recorded, and the callback then goes on as usual, so the test can collect
// several violations in one run.
void ClapTestHost::mainOnly (const char* name)
{
    if (std::this_thread::get_id() != mainThread)
    {
        const std::lock_guard<std::mutex> lock (recordLock);
        wrongThreadCalls.emplace_back (name);
    }
}

void ClapTestHost::notOnAudio (const char* name)
{
    if (std::this_thread::get_id() == audioThread)
    {
        const std::lock_guard<std::mutex> lock (recordLock);
        wrongThreadCalls.emplace_back (name);
    }
}

void ClapTestHost::audioLoop()
{
    std::unique_lock<std::mutex> lock (audioLock);
    audioThread = std::this_thread::get_id();
    audioWake.notify_all();
    for (;;)
    {
        // audioTaskDone doubles as the "work waiting" signal: false means that a task has been
        // posted and not yet finished.
        audioWake.wait (lock, [this] { return audioStop || ! audioTaskDone; });
        if (audioStop)
            return;
        auto task = std::move (audioTask);
        // The lock is released while the task runs and taken again before the done flag changes,
        // so the waiting caller sees that change together with everything the task wrote.
        lock.unlock();
        task();
        lock.lock();
        audioTaskDone = true;
        audioWake.notify_all();
    }
}

// Blocks until fn has returned, so lambdas may capture the caller's locals by reference. It must
// not be called from the audio thread, for instance in beforeProcess, since the worker would wait
// for itself. An fn that throws would end the program, as nothing in the loop catches it.
void ClapTestHost::onAudioThread (const std::function<void()>& fn)
{
    std::unique_lock<std::mutex> lock (audioLock);
    audioTask = fn;
    audioTaskDone = false;
    audioWake.notify_all();
    audioWake.wait (lock, [this] { return audioTaskDone; });
}

bool ClapTestHost::activate (double rate, uint32_t minFrames, uint32_t maxFrames)
{
    // A second activate without a deactivate between returns false and leaves the running setup as
    // it is. Processing is not started here but by the first process call.
    if (instance == nullptr || active)
        return false;
    active = instance->activate (instance, rate, minFrames, maxFrames);
    return active;
}

void ClapTestHost::deactivate()
{
    if (! active)
        return;
    // CLAP wants stop_processing on the audio thread and before deactivate. It is skipped when no
    // block was ever started.
    if (processing)
        onAudioThread ([this] { instance->stop_processing (instance); });
    processing = false;
    instance->deactivate (instance);
    active = false;
}

int32_t ClapTestHost::process (uint32_t frames, EventList* events, const clapabi::TransportEvent* transport)
{
    left.assign (frames, 1.0f); // garbage the plug-in must overwrite
    right.assign (frames, 1.0f);
    // Taken after the assigns above, which may move the vectors' memory.
    float* channels[2] { left.data(), right.data() };
    clapabi::AudioBuffer output {};
    output.data32 = channels;
    output.channel_count = 2;
    // Stands in when the test passes no events, so in_events always points at a valid list.
    EventList empty;
    const clapabi::InputEvents* in = events != nullptr ? events->input() : empty.input();

    clapabi::Process data {};
    // -1 tells the plug-in that no steady sample clock is available.
    data.steady_time = -1;
    data.frames_count = frames;
    data.transport = transport;
    data.audio_outputs = &output;
    data.audio_outputs_count = 1;
    data.in_events = in;
    data.out_events = &outputs;

    // Cleared after the input is prepared and before the block runs, so the list holds this
    // block's events alone. clear keeps the reserved capacity.
    outputEvents.clear();
    int32_t status = clapabi::processError;
    onAudioThread ([&]
    {
        // Started on the first block after activation, on the audio thread as CLAP requires. It
        // comes before beforeProcess, so the hooks enclose the process call only.
        if (! processing)
            processing = instance->start_processing (instance);
        if (beforeProcess)
            beforeProcess();
        status = instance->process (instance, &data);
        if (afterProcess)
            afterProcess();
    });
    return status;
}

void ClapTestHost::flush (EventList* events)
{
    EventList empty;
    const clapabi::InputEvents* in = events != nullptr ? events->input() : empty.input();
    const auto* params = extension<clapabi::PluginParams> (clapabi::ids::params);
    outputEvents.clear();
    // CLAP puts flush on the audio thread while the plug-in is active and on the main thread
    // otherwise. The plug-in must offer the params extension here.
    if (active)
        onAudioThread ([&] { params->flush (instance, in, &outputs); });
    else
        params->flush (instance, in, &outputs);
}

void ClapTestHost::pump (std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    for (;;)
    {
        // The flag is cleared before the call, so a request made inside on_main_thread survives
        // and is served on the next pass.
        if (callbackRequested.exchange (false))
            instance->on_main_thread (instance);

        const auto now = std::chrono::steady_clock::now();
        // Walks a copy, because on_timer may register or unregister timers. The count check skips
        // one that an earlier callback of the same pass removed.
        for (auto& [id, due] : std::map<clapabi::Id, std::chrono::steady_clock::time_point> (timerDue))
            if (due <= now && timerDue.count (id) == 1)
            {
                // Armed before on_timer, so a timer that unregisters itself there stays gone. The
                // next time counts from now, so missed periods are not made up: a 10 ms timer that
                // is 35 ms late fires once and is due again in 10 ms.
                timerDue[id] = now + std::chrono::milliseconds (timers[id]);
                if (const auto* t = extension<clapabi::PluginTimerSupport> (clapabi::ids::timerSupport))
                    t->on_timer (instance, id);
            }
        // Tested after callbacks and timers, so a duration of 0 still serves both once, though it
        // polls no descriptor.
        if (now >= end)
            return;

        std::vector<pollfd> polled;
        for (const auto& [fd, flags] : fds)
        {
            short events = 0;
            if ((flags & clapabi::posixFdRead) != 0) events |= POLLIN;
            if ((flags & clapabi::posixFdWrite) != 0) events |= POLLOUT;
            polled.push_back ({ fd, events, 0 });
        }
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (end - now);
        for (const auto& [id, due] : timerDue)
            wait = std::min (wait, std::chrono::duration_cast<std::chrono::milliseconds> (due - now));
        // An overdue timer gives a negative wait, raised to 0. The 10 ms cap is there because a
        // callback requested from another thread does not wake poll. With 50 ms left and a timer
        // due in 3 ms the wait is 3; without timers it is 10.
        wait = std::clamp (wait, std::chrono::milliseconds (0), std::chrono::milliseconds (10));
        // A timeout and a failed or interrupted poll are treated alike: the next pass starts and
        // checks the time again.
        if (poll (polled.data(), polled.size(), static_cast<int> (wait.count())) <= 0)
            continue;
        const auto* fdSupport = extension<clapabi::PluginPosixFdSupport> (clapabi::ids::posixFdSupport);
        for (const auto& p : polled)
        {
            uint32_t flags = 0;
            if ((p.revents & POLLIN) != 0) flags |= clapabi::posixFdRead;
            if ((p.revents & POLLOUT) != 0) flags |= clapabi::posixFdWrite;
            // poll reports errors and hang-ups even when they were not asked for, so the plug-in
            // can get the error flag whatever it registered.
            if ((p.revents & (POLLERR | POLLHUP)) != 0) flags |= clapabi::posixFdError;
            // The descriptor is looked up again, as an earlier on_fd in this loop may have
            // unregistered it.
            if (flags != 0 && fdSupport != nullptr && fds.count (p.fd) == 1)
                fdSupport->on_fd (instance, p.fd, flags);
        }
    }
}

//==============================================================================
clapabi::OutputStream MemoryStreams::output()
{
    clapabi::OutputStream s {};
    // The stream refers to this object, which must outlive it and not move.
    s.ctx = this;
    s.write = [] (const clapabi::OutputStream* stream, const void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<MemoryStreams*> (stream->ctx);
        if (self.failWrites)
            return -1;
        // A write may be cut short, and the plug-in has to go on from the returned count. With
        // chunk 4, ten bytes take three calls: 4, 4 and 2.
        const auto n = static_cast<size_t> (std::min<uint64_t> (size, self.chunk));
        const auto* data = static_cast<const unsigned char*> (buffer);
        self.bytes.insert (self.bytes.end(), data, data + n);
        return static_cast<int64_t> (n);
    };
    return s;
}

clapabi::InputStream MemoryStreams::input()
{
    clapabi::InputStream s {};
    s.ctx = this;
    s.read = [] (const clapabi::InputStream* stream, void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<MemoryStreams*> (stream->ctx);
        const size_t left = self.bytes.size() - self.readPosition;
        // The smallest of request, chunk and remainder. Once all bytes are read this is 0, which
        // CLAP defines as the end of the stream.
        const auto n = static_cast<size_t> (std::min<uint64_t> ({ size, self.chunk, left }));
        if (n > 0)
            std::memcpy (buffer, self.bytes.data() + self.readPosition, n);
        self.readPosition += n;
        return static_cast<int64_t> (n);
    };
    return s;
}

} // namespace clap_test
