#pragma once

// The voice filter's per-sample loop for several voices at once, one voice per SIMD
// lane. Lane by lane it does exactly the scalar loop's arithmetic, in the same order
// (no fused multiply-add), so every voice gets the samples VoiceFilter::process gives.
// Written once over a small set of vector operations: Ops is SSE2 (four lanes) or AVX
// (eight lanes, built in its own source with -mavx). Only intrinsics are used here, no
// library templates, so the AVX source emits nothing another source could pick up.

#include "engine/blocksize.h"

// Filter state gathered lane by lane; the vflt source fills and drains it.
template <int lanes>
struct FilterLanes
{
    static constexpr auto n = static_cast<unsigned> (lanes);
    alignas (32) float s1[n], s2[n], s3[n], s4[n], previousInput[n];
    alignas (32) float feedback[n], coefficient[n], gain[n];
    alignas (32) float feedbackTarget[n], coefficientTarget[n], gainTarget[n], smoothingStep[n];
    alignas (32) float samples[subBlockSize][n]; // sample time by lane
};

namespace filter_lanes
{
constexpr float inputScale = 0.6f;
constexpr float positiveKnee = 1.2f, positiveLimit = 2.28f, positiveCeiling = 1.74f, positiveCurvature = 0.46296299f;
constexpr float negativeKnee = -1.3f, negativeLimit = -2.62f, negativeFloor = -1.96f, negativeCurvature = -0.37878782f;

// Min/max arithmetic: between the knees both bends are exactly 0 and the value passes
// unchanged; past a limit the flat part is selected. max (0, d) and min (0, d) pass a
// NaN through as the scalar std::max (d, 0) and std::min (d, 0) do.
template <typename Ops>
[[gnu::always_inline]] inline typename Ops::V clip (typename Ops::V v) noexcept
{
    using O = Ops;
    // Mostly every lane lies between the knees, where the curve is the identity: a
    // well-predicted branch then keeps the curve's arithmetic off the filter's chain.
    if (! O::any (O::bitOr (O::greaterThan (v, O::set (positiveKnee)), O::lessThan (v, O::set (negativeKnee)))))
        return v;
    const auto zero = O::zero();
    const auto up = O::max (zero, O::sub (v, O::set (positiveKnee)));
    const auto down = O::min (zero, O::sub (v, O::set (negativeKnee)));
    const auto curved = O::sub (O::sub (v, O::mul (O::mul (up, up), O::set (positiveCurvature))),
                                O::mul (O::mul (down, down), O::set (negativeCurvature)));
    const auto high = O::greaterOrEqual (v, O::set (positiveLimit));
    const auto low = O::lessOrEqual (v, O::set (negativeLimit));
    const auto flat = O::select (high, O::set (positiveCeiling), O::set (negativeFloor));
    return O::select (O::bitOr (high, low), flat, curved);
}

// One vector of lanes: the filter's running state, kept in registers over the block.
template <typename Ops>
struct Chain
{
    typename Ops::V a1, a2, a3, a4, prev, fb, c, g;
};

template <typename Ops, int lanes>
[[gnu::always_inline]] inline Chain<Ops> loadChain (const FilterLanes<lanes>& f, int o) noexcept
{
    using O = Ops;
    return { O::load (f.s1 + o), O::load (f.s2 + o), O::load (f.s3 + o), O::load (f.s4 + o),
             O::load (f.previousInput + o), O::load (f.feedback + o), O::load (f.coefficient + o), O::load (f.gain + o) };
}

template <typename Ops, int lanes>
[[gnu::always_inline]] inline void storeChain (const Chain<Ops>& s, FilterLanes<lanes>& f, int o) noexcept
{
    using O = Ops;
    O::store (f.s1 + o, s.a1); O::store (f.s2 + o, s.a2); O::store (f.s3 + o, s.a3); O::store (f.s4 + o, s.a4);
    O::store (f.previousInput + o, s.prev);
    O::store (f.feedback + o, s.fb); O::store (f.coefficient + o, s.c); O::store (f.gain + o, s.g);
}

// Sample i of the lanes from o on.
template <typename Ops, int lanes>
[[gnu::always_inline]] inline void stepChain (Chain<Ops>& s, FilterLanes<lanes>& f, int i, int o) noexcept
{
    using O = Ops;
    const auto step = O::load (f.smoothingStep + o);
    s.fb = O::add (s.fb, O::mul (O::sub (O::load (f.feedbackTarget + o), s.fb), step));
    s.c = O::add (s.c, O::mul (O::sub (O::load (f.coefficientTarget + o), s.c), step));
    s.g = O::add (s.g, O::mul (O::sub (O::load (f.gainTarget + o), s.g), step));

    const auto scaled = O::mul (O::set (inputScale), O::load (f.samples[i] + o));
    const auto u = clip<O> (O::sub (O::add (s.prev, scaled), O::mul (s.fb, s.a4)));
    s.prev = scaled;

    s.a1 = clip<O> (O::add (s.a1, O::mul (s.c, O::sub (u, s.a1))));
    s.a2 = clip<O> (O::add (s.a2, O::mul (s.c, O::sub (s.a1, s.a2))));
    s.a3 = clip<O> (O::add (s.a3, O::mul (s.c, O::sub (s.a2, s.a3))));
    s.a4 = O::add (s.a4, O::mul (s.c, O::sub (s.a3, s.a4)));
    O::store (f.samples[i] + o, O::mul (s.a4, s.g));
}

// The lanes from first on, one vector (groups 1) or two (groups 2). Two vectors are
// independent chains of arithmetic interleaved in one loop, so one's latency hides
// behind the other's.
template <typename Ops, int groups, int lanes>
inline void process (FilterLanes<lanes>& f, int first) noexcept
{
    static_assert (groups == 1 || groups == 2, "one or two vectors at a time");
    static_assert (groups * Ops::width <= lanes, "the groups fit the lanes");
    const int second = first + Ops::width;
    if constexpr (groups == 1)
    {
        auto s = loadChain<Ops> (f, first);
        for (int i = 0; i < subBlockSize; ++i)
            stepChain (s, f, i, first);
        storeChain (s, f, first);
    }
    else
    {
        auto s = loadChain<Ops> (f, first);
        auto t = loadChain<Ops> (f, second);
        for (int i = 0; i < subBlockSize; ++i)
        {
            stepChain (s, f, i, first);
            stepChain (t, f, i, second);
        }
        storeChain (s, f, first);
        storeChain (t, f, second);
    }
}
} // namespace filter_lanes

// Up to 32 lanes, 8 to a vector, with AVX: only for a CPU that has it.
constexpr int maxFilterLanes = 32;
void processFilterLanesAvx (FilterLanes<maxFilterLanes>& lanes, int count) noexcept;
