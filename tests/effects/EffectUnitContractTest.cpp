// What every effect unit of the post chain promises its processor: switched off
// and settled it leaves the block untouched and its state stands still, and its
// process allocates nothing once prepared.
#include "effects/DriveEffect.h"
#include "effects/EchoEffect.h"
#include "effects/PhaserEffect.h"
#include "effects/Svf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "RealtimeGuard.h"

namespace
{
} // namespace

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Gives the target before the ramp length, so that prepare leaves the smoother resting at value
// instead of gliding towards it. A later setTargetValue then starts a 10 ms ramp, 480 frames at 48
// kHz.
void settle (LinearSmoother& s, float value)
{
    s.setTargetValue (value);
    s.prepare (sampleRate, 0.01);
}

// One stereo block of noise that depends on the seed alone, so two blocks built from the same seed
// are equal. Comparison is exact, float by float, because the contract is about untouched samples
// and not about close ones.
struct Block
{
    std::vector<float> left, right;

    explicit Block (unsigned seed)
        : left (blockSize), right (blockSize)
    {
        juce::Random random (static_cast<juce::int64> (seed));
        for (int i = 0; i < blockSize; ++i)
        {
            left[static_cast<size_t> (i)] = random.nextFloat() - 0.5f;
            right[static_cast<size_t> (i)] = random.nextFloat() - 0.5f;
        }
    }
    bool operator== (const Block& other) const { return left == other.left && right == other.right; }
};

// One effect unit under test, with the smoothers its processor would hand it.
struct Unit
{
    // The lambdas hold their effect through a shared_ptr, as std::function needs a callable it can
    // copy. The effect lives as long as the unit does.
    std::function<void (float*, float*, int, LinearSmoother&, LinearSmoother&)> process;
    // Does nothing unless the effect has a switch of its own besides the enable smoother. In the
    // table below that is the echo.
    std::function<void (bool)> switchTo = [] (bool) {};
    LinearSmoother mix;
    LinearSmoother enable;

    Unit()
    {
        settle (mix, 0.7f);
        settle (enable, 1.0f);
    }

    // Takes the block by value and processes that copy in place, so the caller's input stays
    // available for comparison.
    Block run (Block block)
    {
        process (block.left.data(), block.right.data(), blockSize, mix, enable);
        return block;
    }
    // Moves the enable target without ending the ramp, so the change takes 480 frames: the first
    // block of 256 and most of the second.
    void setEnabled (bool on)
    {
        switchTo (on);
        enable.setTargetValue (on ? 1.0f : 0.0f);
    }
};

struct UnitCase
{
    const char* name;
    std::function<std::unique_ptr<Unit>()> make;
};

// Holds factories instead of finished units, because a test needs several separate units with the
// same settings and no shared state.
std::vector<UnitCase> unitCases()
{
    return {
        { "drive", []
          {
              auto drive = std::make_shared<DriveEffect>();
              drive->setDrive (0.3f);
              drive->prepare (sampleRate);
              drive->setTone (0.8f);
              auto unit = std::make_unique<Unit>();
              unit->process = [drive] (float* l, float* r, int n, LinearSmoother& m, LinearSmoother& e)
              { drive->process (l, r, n, m, e); };
              return unit;
          } },
        { "echo", []
          {
              auto echo = std::make_shared<EchoEffect>();
              // Both twins get the same seed, since the first test compares their output exactly.
              echo->setSeed (1234);
              echo->prepare (sampleRate);
              echo->setFeedback (0.9f);
              echo->setEnabled (1.0f);
              echo->setTime (0.99f); // 10.9 ms, so the buffer's content comes back within a block
              echo->reset();
              auto unit = std::make_unique<Unit>();
              unit->process = [echo] (float* l, float* r, int n, LinearSmoother& m, LinearSmoother& e)
              { echo->process (l, r, n, m, e); };
              unit->switchTo = [echo] (bool on) { echo->setEnabled (on ? 1.0f : 0.0f); };
              return unit;
          } },
        { "phaser", []
          {
              auto phaser = std::make_shared<PhaserEffect>();
              phaser->setFeedback (0.6f);
              phaser->prepare (sampleRate);
              phaser->getLfo().setRate (5.0f);
              phaser->reset();
              auto unit = std::make_unique<Unit>();
              unit->process = [phaser] (float* l, float* r, int n, LinearSmoother& m, LinearSmoother& e)
              { phaser->process (l, r, n, m, e); };
              return unit;
          } },
    };
}
} // namespace

TEST (EffectUnitContract, SwitchedOffAndSettledTheBlockIsUntouchedAndNoStateMoves)
{
    for (const auto& c : unitCases())
    {
        auto a = c.make();
        auto b = c.make();

        // Identical history: some blocks on, then a block switching off.
        for (unsigned i = 0; i < 20; ++i)
            ASSERT_TRUE (a->run (Block (i)) == b->run (Block (i))) << c.name << ": twins differ before the test";
        a->setEnabled (false);
        b->setEnabled (false);
        // Watches one twin's smoother for both: they run the same blocks, so their ramps end
        // together. The loop ends because process advances the smoother.
        for (unsigned i = 90; a->enable.isSmoothing(); ++i)
            ASSERT_TRUE (a->run (Block (i)) == b->run (Block (i))) << c.name;

        // Only one twin sees blocks while off.
        for (unsigned i = 100; i < 140; ++i)
        {
            // Twin b stands still during these 40 blocks. Anything that moves inside a, such as a
            // delay position or an LFO phase, makes the two differ in the last loop.
            const Block in (i);
            EXPECT_TRUE (a->run (in) == in) << c.name << ": block changed while off";
        }

        // Switched on again, both must carry on from the same state.
        a->setEnabled (true);
        b->setEnabled (true);
        // Twenty blocks reach well past the fade-in of two, so a difference that surfaces late,
        // for instance through feedback, still has time to show.
        for (unsigned i = 200; i < 220; ++i)
            EXPECT_TRUE (a->run (Block (i)) == b->run (Block (i))) << c.name << ": state moved while off, block " << i;
    }
}

TEST (EffectUnitContract, ProcessAllocatesNothingOncePrepared)
{
    for (const auto& c : unitCases())
    {
        auto unit = c.make();
        // Filled before the guard is armed, because each block allocates its two vectors.
        std::vector<Block> blocks;
        for (unsigned i = 0; i < 8; ++i)
            blocks.emplace_back (i);

        realtime_guard::prepare();
        realtime_guard::forget();
        realtime_guard::armed = true;
        // Calls process directly, because run copies a Block and that copy would allocate while
        // the guard is armed.
        for (auto& block : blocks)
            unit->process (block.left.data(), block.right.data(), blockSize, unit->mix, unit->enable);
        // Of the next eight blocks, the first two carry the 480-frame fade and the other six run
        // with the enable value at rest on zero.
        unit->enable.setTargetValue (0.0f); // the crossfade path, then the idle path
        for (auto& block : blocks)
            unit->process (block.left.data(), block.right.data(), blockSize, unit->mix, unit->enable);
        // Disarmed before the check, so that allocations by the test framework are not counted.
        realtime_guard::armed = false;
        EXPECT_EQ (realtime_guard::describe(), "") << c.name;
    }

    Svf filter;
    filter.prepare (sampleRate);
    Block block (7);
    realtime_guard::prepare();
    realtime_guard::forget();
    realtime_guard::armed = true;
    // The cutoff changes while the guard is armed, so the block below is filtered during a glide,
    // with the coefficients moving.
    filter.setCutoff (3000.0f);
    filter.processBlock (block.left.data(), block.right.data(), blockSize);
    realtime_guard::armed = false;
    EXPECT_EQ (realtime_guard::describe(), "") << "svf";
}
