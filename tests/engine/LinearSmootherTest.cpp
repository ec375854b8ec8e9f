// labels: threads
#include "engine/parameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Returns how many getNextValue calls the ramp takes, counting the one that lands on the target.
// The value must equal the target exactly and the smoother must report itself settled. The -1
// after 99999 calls turns a ramp that never ends into a failed check.
int callsUntilTarget (LinearSmoother& s, float target)
{
    s.setTargetValue (target);
    for (int calls = 1; calls < 100000; ++calls)
        if (s.getNextValue() == target && ! s.isSmoothing())
            return calls;
    return -1;
}
} // namespace

TEST (LinearSmoother, RampLengthFollowsTheSampleRate)
{
    struct Case { double rate; int calls; };
    // 22050 * 0.01 is 220.5, so the expected 220 shows that a fractional length is cut down, not
    // rounded up.
    for (const auto c : { Case { 48000.0, 480 }, Case { 44100.0, 441 }, Case { 22050.0, 220 } })
    {
        LinearSmoother s;
        s.prepare (c.rate, 0.01);
        EXPECT_EQ (callsUntilTarget (s, 1.0f), c.calls) << c.rate;
    }

    LinearSmoother unprepared;
    EXPECT_EQ (callsUntilTarget (unprepared, 1.0f), 441);
}

TEST (LinearSmoother, RampsLinearlyFromWhereItStands)
{
    LinearSmoother s;
    s.setTargetValue (0.0f);
    s.prepare (1000.0, 0.01); // 10 steps, and jumps to 0
    EXPECT_FLOAT_EQ (s.getCurrentValue(), 0.0f);

    s.setTargetValue (1.0f);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR (s.getNextValue(), 0.1f * static_cast<float> (i), 1e-6f);

    // A new target restarts the full ramp from the current value.
    s.setTargetValue (0.0f);
    // Five of ten steps left the value at 0.5, so the new ramp moves by 0.5 / 10 = 0.05 a call.
    EXPECT_NEAR (s.getNextValue(), 0.45f, 1e-6f);
    EXPECT_TRUE (s.isSmoothing());
    for (int i = 0; i < 9; ++i)
        s.getNextValue();
    EXPECT_FALSE (s.isSmoothing());
    EXPECT_EQ (s.getNextValue(), 0.0f);
}

TEST (LinearSmoother, SameTargetStartsNoRampAndZeroLengthJumps)
{
    LinearSmoother s;
    s.prepare (44100.0, 0.01);
    s.setTargetValue (0.01f);
    EXPECT_FALSE (s.isSmoothing());

    LinearSmoother instant;
    instant.prepare (44100.0, 0.0);
    instant.setTargetValue (0.7f);
    EXPECT_FLOAT_EQ (instant.getNextValue(), 0.7f);
    EXPECT_FALSE (instant.isSmoothing());
}

TEST (LinearSmoother, TargetSetOnAnotherThreadIsSeenAtTheNextQuery)
{
    LinearSmoother s;
    s.setTargetValue (0.0f);
    s.prepare (44100.0, 0.01);

    std::atomic<bool> written { false };
    std::thread writer ([&] {
        s.setTargetValue (1.0f);
        written.store (true, std::memory_order_release);
    });
    // Keeps taking values while the other thread writes, so the target changes under a running
    // reader.
    while (! written.load (std::memory_order_acquire))
        s.getNextValue();
    writer.join();

    // The switch-on must not look settled: an effect choosing its path from
    // isSmoothing would otherwise stay off.
    EXPECT_TRUE (s.isSmoothing() || s.getCurrentValue() == 1.0f);
    // The ramp may be partly or wholly over by now, so only arrival can be checked, not a call
    // count.
    EXPECT_GT (callsUntilTarget (s, 1.0f), 0);
    EXPECT_EQ (s.getCurrentValue(), 1.0f);
}
