#include "engine/cpufeatures.h"

namespace
{
// Before main, in a source built for every x86-64 CPU.
const bool hasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();
} // namespace

bool cpuHasAvx() noexcept
{
    return hasAvx;
}
