#pragma once

// Counts heap allocations, on every thread, while a test has counting switched on.
// Include it in exactly one source of a test executable: it replaces the global
// operator new and delete with malloc-backed versions that count.

#include <atomic>
#include <cstdlib>
#include <new>

namespace allocation_counter
{
inline std::atomic<bool> counting { false };
inline std::atomic<int> count { 0 };

inline void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        count.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

inline void* allocateNoThrow (std::size_t size) noexcept
{
    if (counting.load (std::memory_order_relaxed))
        count.fetch_add (1, std::memory_order_relaxed);
    return std::malloc (size == 0 ? 1 : size);
}
} // namespace allocation_counter

// The replacements hand out malloc'd memory, so free is their match; GCC's pairing
// check cannot see that through inlined library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new (std::size_t size) { return allocation_counter::allocate (size); }
void* operator new[] (std::size_t size) { return allocation_counter::allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocation_counter::allocateNoThrow (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocation_counter::allocateNoThrow (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
