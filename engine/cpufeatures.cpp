#include "engine/cpufeatures.h"

#include <atomic>

namespace
{
// Before main, in a source built for every x86-64 CPU.
const bool hasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();

std::atomic<bool> avxEnabled { true };
} // namespace

bool cpuHasAvx() noexcept
{
    return hasAvx && avxEnabled.load (std::memory_order_relaxed);
}

void setAvxEnabled (bool enabled) noexcept
{
    avxEnabled.store (enabled, std::memory_order_relaxed);
}
