#pragma once

// Counts heap allocations, on every thread, while a test has counting switched on.
// A test program whose sources include it also links AllocationCounter.cpp, which
// replaces the global operator new and delete with malloc-backed versions that count
// (tests/CMakeLists.txt adds it).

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
