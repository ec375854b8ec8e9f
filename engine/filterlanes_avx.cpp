// Built with -mavx (and without FMA, which would change the arithmetic). Its only
// entry is called after the CPU check in vflt, so the program runs on any x86-64 CPU;
// nothing here runs at start-up.
#include "engine/filterlanes.h"

#include <immintrin.h>

namespace
{
struct AvxOps
{
    using V = __m256;
    static constexpr int width = 8;
    static V zero() noexcept { return _mm256_setzero_ps(); }
    static V set (float x) noexcept { return _mm256_set1_ps (x); }
    static V load (const float* p) noexcept { return _mm256_load_ps (p); }
    static void store (float* p, V v) noexcept { _mm256_store_ps (p, v); }
    static V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm256_max_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm256_min_ps (a, b); }
    static V greaterOrEqual (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    static V lessOrEqual (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LE_OQ); }
    static V greaterThan (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static V lessThan (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static V bitOr (V a, V b) noexcept { return _mm256_or_ps (a, b); }
    static bool any (V m) noexcept { return _mm256_movemask_ps (m) != 0; }
    static V select (V m, V a, V b) noexcept { return _mm256_blendv_ps (b, a, m); }
};
} // namespace

void processFilterLanesAvx (FilterLanes<maxFilterLanes>& lanes, int count) noexcept
{
    // Two groups of eight side by side fill the pipeline without running out of registers.
    int first = 0;
    for (; first + 16 <= count; first += 16)
        filter_lanes::process<AvxOps, 2> (lanes, first);
    for (; first < count; first += 8)
        filter_lanes::process<AvxOps, 1> (lanes, first);
    _mm256_zeroupper();
}
