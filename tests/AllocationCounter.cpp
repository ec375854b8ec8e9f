// The counting replacements of the global operator new and delete; one copy a program.
#include "AllocationCounter.h"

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
