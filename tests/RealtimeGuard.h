#pragma once

// A real-time guard for the thread that renders: while a thread has armed it, every
// call into the C library that can block or take unbounded time is recorded with
// its call stack: malloc, calloc, realloc, free, posix_memalign, aligned_alloc,
// memalign, mutex and read-write locks, condition waits, and file opens, reads and
// writes. Other threads are not watched.
//
// A test program whose sources include it also gets RealtimeGuard.cpp, which defines
// the C functions, once, and its symbols exported so the stacks can be named
// (tests/CMakeLists.txt does both).
//
// How it sees the calls, per lane:
// - optimised build: the C functions of RealtimeGuard.cpp, which the dynamic linker
//   prefers to the C library's, forward to glibc's allocator entry points and,
//   for the rest, to the next definition (dlsym with RTLD_NEXT).
// - AddressSanitizer and ThreadSanitizer: the sanitizer owns malloc and free, so the
//   allocations are seen through its malloc and free hooks instead (a call that the
//   sanitizer serves from memory it already holds is seen all the same, as the hooks
//   run for every allocation and release). The aligned allocations (for which
//   ThreadSanitizer runs no hook), the locks and the file calls are defined as in the
//   optimised build and forward to the sanitizer's own interceptors, which stay in
//   the chain.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TAVO_GUARD_SANITIZER_OWNS_MALLOC 1
// The sanitizer runtimes' own entry point (GCC ships no header declaring it).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onMalloc) (const volatile void*, size_t),
                                                          void (*onFree) (const volatile void*));
#else
 #define TAVO_GUARD_SANITIZER_OWNS_MALLOC 0
#endif

namespace realtime_guard
{
inline constexpr bool sanitizerOwnsMalloc = TAVO_GUARD_SANITIZER_OWNS_MALLOC != 0;

enum Kind : unsigned
{
    allocation = 1u << 0,
    lock = 1u << 1,
    file = 1u << 2,
};

// The only calls the rendering thread may make that the guard would otherwise
// report: a lock (never an allocation or a file call) taken inside `taker` while
// `within` is on the stack too. Names are matched at the start of a stack frame's
// function name, so a whole class can be named with its "::".
struct Exception
{
    const char* taker;
    const char* within;
    const char* reason;
};
inline constexpr Exception exceptions[] = {
    { "juce::MidiKeyboardState::processNextMidiBuffer", "VeskProcessor::renderBlock",
      "the framework's on-screen keyboard state keeps its events under its own lock, shared with the "
      "editor's keyboard; held only to copy a few events" },
    { "juce::WaitableEvent::", "corvel::DoubleConvolver::process",
      "the spring reverb's tail hand-over: the audio thread wakes the convolution thread and waits for "
      "the tail job it handed over a tail block earlier (the wait ends with that one job, and after "
      "corvel::Convolver::tailJobWaitLimitMs at the latest), through the framework's waitable event, "
      "which takes its mutex for the moment of each signal and wait" },
    { "juce::AudioProcessorParameter::sendValueChangedMessageToListeners", "",
      "a parameter set on the audio thread (MIDI learn, host automation) tells its listeners, the host "
      "among them, under the framework's listener locks" },
};

struct Violation
{
    Kind kind;
    const char* call;
    std::array<void*, 48> frames;
    int depth;
    int times; // the same call from the same stack is kept once
};

inline constexpr int maximumViolations = 512;
inline Violation violations[maximumViolations];
inline std::atomic<int> violationCount { 0 };
inline std::atomic<bool> overflowed { false };
inline thread_local bool armed = false;
inline thread_local bool recording = false;

inline void record (Kind kind, const char* call) noexcept
{
    if (! armed || recording)
        return;
    recording = true;
    std::array<void*, 48> frames;
    const int depth = backtrace (frames.data(), static_cast<int> (frames.size()));
    // One thread records at a time: the armed threads of a test are its rendering threads, mostly one.
    static std::atomic_flag busy = ATOMIC_FLAG_INIT;
    while (busy.test_and_set (std::memory_order_acquire)) {}
    const int count = violationCount.load (std::memory_order_relaxed);
    bool known = false;
    for (int i = 0; i < count && ! known; ++i)
    {
        auto& v = violations[i];
        if (v.call == call && v.depth == depth && std::equal (frames.begin(), frames.begin() + depth, v.frames.begin()))
        {
            ++v.times;
            known = true;
        }
    }
    if (! known && count < maximumViolations)
    {
        violations[count] = { kind, call, frames, depth, 1 };
        violationCount.store (count + 1, std::memory_order_relaxed);
    }
    else if (! known)
    {
        overflowed.store (true);
    }
    busy.clear (std::memory_order_release);
    recording = false;
}

#if TAVO_GUARD_SANITIZER_OWNS_MALLOC
inline void onSanitizerMalloc (const volatile void*, size_t) { record (allocation, "malloc"); }
inline void onSanitizerFree (const volatile void* p)
{
    if (p != nullptr)
        record (allocation, "free");
}
#endif

// Arms the guard on the calling thread for its lifetime.
struct Armed
{
    Armed() noexcept { armed = true; }
    ~Armed() { armed = false; }
    Armed (const Armed&) = delete;
    Armed& operator= (const Armed&) = delete;
};

// Call once before the first armed stretch: loads what the stack walk needs, and
// installs the sanitizer hooks.
inline void prepare()
{
    void* frames[4];
    backtrace (frames, 4);
#if TAVO_GUARD_SANITIZER_OWNS_MALLOC
    static const bool installed = __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree) != 0;
    (void) installed;
#endif
}

inline void forget() noexcept
{
    violationCount.store (0);
    overflowed.store (false);
}

// Not on the rendering thread: each recorded call that no exception covers, with
// its stack, one text per call; the calls an exception covered go to excused.
inline std::vector<std::string> unexcusedViolations (std::vector<std::string>* excused = nullptr)
{
    std::vector<std::string> found;
    const int count = violationCount.load();
    for (int i = 0; i < count; ++i)
    {
        const auto& v = violations[i];
        std::string stack;
        std::vector<std::string> names;
        for (int f = 0; f < v.depth; ++f)
        {
            Dl_info info {};
            std::string name = "?";
            if (dladdr (v.frames[static_cast<size_t> (f)], &info) != 0 && info.dli_sname != nullptr)
            {
                int status = 0;
                char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
                name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
                free (demangled);
            }
            names.push_back (name);
            stack += "\n    " + name;
        }
        const auto onStack = [&names] (const char* start) {
            return std::any_of (names.begin(), names.end(), [start] (const std::string& n) { return n.rfind (start, 0) == 0; });
        };
        const Exception* cover = nullptr;
        if (v.kind == lock)
            for (const auto& e : exceptions)
                if (onStack (e.taker) && onStack (e.within))
                    cover = &e;
        const std::string what = std::string (v.call) + " on the rendering thread (" + std::to_string (v.times) + " times)";
        if (cover == nullptr)
            found.push_back (what + ":" + stack);
        else if (excused != nullptr)
            excused->push_back (what + " in " + cover->taker);
    }
    if (overflowed.load())
        found.push_back ("and calls from more stacks than the guard keeps");
    return found;
}

// Not on the rendering thread: empty when every recorded call was excused, else how
// many were not and the first few with their stacks, for a failure message.
inline std::string describe()
{
    const auto found = unexcusedViolations();
    if (found.empty())
        return {};
    std::string text = std::to_string (found.size()) + " calls, the first ones:";
    for (size_t i = 0; i < std::min<size_t> (found.size(), 4); ++i)
        text += "\n" + found[i];
    return text;
}

// The definition after this one in the lookup order: the C library's, or a sanitizer's interceptor.
inline void* next (const char* name, std::atomic<void*>& cache) noexcept
{
    void* f = cache.load (std::memory_order_acquire);
    if (f == nullptr)
    {
        f = dlsym (RTLD_NEXT, name);
        cache.store (f, std::memory_order_release);
    }
    return f;
}
} // namespace realtime_guard
