// The real-time guard's C functions, one copy a test program: each records the call
// when its thread is armed and hands it on (see RealtimeGuard.h).
#include "RealtimeGuard.h"

#if ! TAVO_GUARD_SANITIZER_OWNS_MALLOC
// glibc's own allocator entry points, under the names it exports besides malloc's.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
// Has the same contract as free, so null is accepted here too.
extern "C" void __libc_free (void*);
extern "C" void* __libc_memalign (size_t, size_t);
#endif

// Each expansion declares its own static cache, so the dlsym lookup is normally made on the first
// call and later calls cost one atomic load. The cache is constant-initialised and needs no locked
// start-up. The macro contains the return, so it must be the last statement of a function, after
// record. decltype gives the untyped address the signature of the function being replaced.
#define TAVO_GUARD_FORWARD(name, ...)                                              \
    static std::atomic<void*> next_##name { nullptr };                             \
    return reinterpret_cast<decltype (&::name)> (realtime_guard::next (#name, next_##name)) (__VA_ARGS__)

// C linkage keeps the names unmangled; otherwise the dynamic linker would not match them to the C
// library's symbols.
extern "C"
{
#if ! TAVO_GUARD_SANITIZER_OWNS_MALLOC
// Forwards to glibc directly rather than through dlsym, which can itself allocate and would
// re-enter this function. If the stack walk in record allocates, the nested call comes back here,
// is skipped by the recording flag and simply gets its memory.
void* malloc (size_t size) noexcept
{
    // Pass a string literal: record stores the pointer and compares it, not the text, to recognise
    // a repeated call.
    realtime_guard::record (realtime_guard::allocation, "malloc");
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    realtime_guard::record (realtime_guard::allocation, "calloc");
    return __libc_calloc (count, size);
}

// Counted once per call, even when the block could stay where it is, as that is not known
// beforehand.
void* realloc (void* p, size_t size) noexcept
{
    realtime_guard::record (realtime_guard::allocation, "realloc");
    return __libc_realloc (p, size);
}

void free (void* p) noexcept
{
    // Releasing null does no work, so it is not reported, as in onSanitizerFree.
    if (p != nullptr)
        realtime_guard::record (realtime_guard::allocation, "free");
    __libc_free (p);
}

int posix_memalign (void** out, size_t alignment, size_t size) noexcept
{
    realtime_guard::record (realtime_guard::allocation, "posix_memalign");
    // The memalign entry point reports failure only as null, so the argument rule and result codes
    // of posix_memalign are applied here. With 8-byte pointers, 4 fails the first test; 24 passes
    // it but 24 & 23 is 16, so it is refused; 64 & 63 is 0, so 64 goes on.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* p = __libc_memalign (alignment, size);
    // On failure the caller's pointer is left untouched.
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    realtime_guard::record (realtime_guard::allocation, "aligned_alloc");
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size) noexcept
{
    realtime_guard::record (realtime_guard::allocation, "memalign");
    return __libc_memalign (alignment, size);
}
#else
// ThreadSanitizer runs no malloc hook for aligned allocations: they are seen here
// and handed on to the sanitizer's own.
int posix_memalign (void** out, size_t alignment, size_t size) noexcept
{
    // No alignment check is needed in this branch: the next definition is a posix_memalign itself,
    // and its result code is returned as it comes.
    realtime_guard::record (realtime_guard::allocation, "posix_memalign");
    TAVO_GUARD_FORWARD (posix_memalign, out, alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    realtime_guard::record (realtime_guard::allocation, "aligned_alloc");
    TAVO_GUARD_FORWARD (aligned_alloc, alignment, size);
}

void* memalign (size_t alignment, size_t size) noexcept
{
    realtime_guard::record (realtime_guard::allocation, "memalign");
    TAVO_GUARD_FORWARD (memalign, alignment, size);
}
#endif

// Recorded before the attempt, so an uncontended lock counts as well. The kind matters:
// unexcusedViolations looks for a covering exception only for lock calls. record guards its table
// with a spinning atomic flag, so it does not come back through here.
int pthread_mutex_lock (pthread_mutex_t* m) noexcept
{
    realtime_guard::record (realtime_guard::lock, "pthread_mutex_lock");
    TAVO_GUARD_FORWARD (pthread_mutex_lock, m);
}

int pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* until) noexcept
{
    realtime_guard::record (realtime_guard::lock, "pthread_mutex_timedlock");
    TAVO_GUARD_FORWARD (pthread_mutex_timedlock, m, until);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept
{
    realtime_guard::record (realtime_guard::lock, "pthread_rwlock_rdlock");
    TAVO_GUARD_FORWARD (pthread_rwlock_rdlock, l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept
{
    realtime_guard::record (realtime_guard::lock, "pthread_rwlock_wrlock");
    TAVO_GUARD_FORWARD (pthread_rwlock_wrlock, l);
}

// Not noexcept, unlike the locks above: condition waits are cancellation points, and glibc cancels
// a thread by unwinding its stack.
int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
{
    realtime_guard::record (realtime_guard::lock, "pthread_cond_wait");
    TAVO_GUARD_FORWARD (pthread_cond_wait, c, m);
}

int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* until)
{
    realtime_guard::record (realtime_guard::lock, "pthread_cond_timedwait");
    TAVO_GUARD_FORWARD (pthread_cond_timedwait, c, m, until);
}

// libstdc++ can use this for timed waits on the steady clock, which would otherwise go unseen.
int pthread_cond_clockwait (pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, const struct timespec* until)
{
    realtime_guard::record (realtime_guard::lock, "pthread_cond_clockwait");
    TAVO_GUARD_FORWARD (pthread_cond_clockwait, c, m, clock, until);
}

int open (const char* path, int flags, ...)
{
    realtime_guard::record (realtime_guard::file, "open");
    mode_t mode = 0;
    // The mode argument exists only with these flags, and reading it otherwise would be undefined.
    // O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared; a plain non-zero test
    // would also match opening a directory.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
    {
        va_list args;
        va_start (args, flags);
        mode = static_cast<mode_t> (va_arg (args, int));
        va_end (args);
    }
    // Without a creating flag the mode is passed as 0 and ignored by the callee.
    TAVO_GUARD_FORWARD (open, path, flags, mode);
}

// A separate symbol from open, called by code built for 64-bit file offsets, so it needs its own
// definition and cache.
int open64 (const char* path, int flags, ...)
{
    realtime_guard::record (realtime_guard::file, "open64");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
    {
        va_list args;
        va_start (args, flags);
        mode = static_cast<mode_t> (va_arg (args, int));
        va_end (args);
    }
    TAVO_GUARD_FORWARD (open64, path, flags, mode);
}

int openat (int folder, const char* path, int flags, ...)
{
    realtime_guard::record (realtime_guard::file, "openat");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
    {
        va_list args;
        va_start (args, flags);
        mode = static_cast<mode_t> (va_arg (args, int));
        va_end (args);
    }
    TAVO_GUARD_FORWARD (openat, folder, path, flags, mode);
}

FILE* fopen (const char* path, const char* mode)
{
    realtime_guard::record (realtime_guard::file, "fopen");
    TAVO_GUARD_FORWARD (fopen, path, mode);
}

FILE* fopen64 (const char* path, const char* mode)
{
    realtime_guard::record (realtime_guard::file, "fopen64");
    TAVO_GUARD_FORWARD (fopen64, path, mode);
}

// Every descriptor counts as a file here, pipes and sockets included, and no exception can excuse
// the call.
ssize_t read (int fd, void* data, size_t size)
{
    realtime_guard::record (realtime_guard::file, "read");
    TAVO_GUARD_FORWARD (read, fd, data, size);
}

ssize_t write (int fd, const void* data, size_t size)
{
    realtime_guard::record (realtime_guard::file, "write");
    TAVO_GUARD_FORWARD (write, fd, data, size);
}

ssize_t pread64 (int fd, void* data, size_t size, off64_t at)
{
    realtime_guard::record (realtime_guard::file, "pread");
    TAVO_GUARD_FORWARD (pread64, fd, data, size, at);
}

ssize_t pwrite64 (int fd, const void* data, size_t size, off64_t at)
{
    realtime_guard::record (realtime_guard::file, "pwrite");
    TAVO_GUARD_FORWARD (pwrite64, fd, data, size, at);
}

// Recorded even when the stream's buffer already holds the data.
size_t fread (void* data, size_t size, size_t count, FILE* stream)
{
    realtime_guard::record (realtime_guard::file, "fread");
    TAVO_GUARD_FORWARD (fread, data, size, count, stream);
}

size_t fwrite (const void* data, size_t size, size_t count, FILE* stream)
{
    realtime_guard::record (realtime_guard::file, "fwrite");
    TAVO_GUARD_FORWARD (fwrite, data, size, count, stream);
}
} // extern "C"

#undef TAVO_GUARD_FORWARD
