// labels: threads
// The image store's thread against the message thread and the process-wide holder.
#include "editor/SharedData.h"

#include "GuiTestSupport.h"

#include <thread>

using namespace corvel;
using tavo::test::runMessageLoopFor;
using tavo::test::runMessageLoopUntil;

namespace
{
// What one completion saw. The count, rather than a flag, lets a test tell one call from two.
struct Completion
{
    int calls = 0;
    bool onMessageThread = false;
    juce::Colour pixel;
};

constexpr int probeX = 1200, probeY = 700;
} // namespace

using SharedDataThreads = tavo::test::GuiTest;

TEST_F (SharedDataThreads, TwoRequestsBackToBackBothCompleteOnTheMessageThreadWithTheSecondsValues)
{
    auto store = std::make_shared<SharedData>();
    juce::Component window;
    const auto fresh = store->getImage (SharedImage::background);
    // Worked out separately from the untouched image and the second request's values, so it does
    // not depend on the store's thread.
    const auto expected = SharedData::adjustImage (fresh, 0.4f, 0.2f).getPixelAt (probeX, probeY);
    // If the adjustment left this pixel as it was, the comparisons below could not tell an
    // adjusted image from a fresh one.
    ASSERT_NE (expected, fresh.getPixelAt (probeX, probeY));

    Completion first, second;
    // The completions hold references to locals of the test, so the test must not end before both
    // have run.
    const auto completeInto = [&store] (Completion& c)
    {
        return [&c, &store]
        {
            ++c.calls;
            c.onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            c.pixel = store->getImage (SharedImage::background).getPixelAt (probeX, probeY);
        };
    };
    store->applyBrightnessContrast (0.1f, 0.0f, window, completeInto (first));
    // No message is dispatched between the two calls, so a completion delivered through the
    // message loop cannot run before this second request is in place.
    store->applyBrightnessContrast (0.4f, 0.2f, window, completeInto (second));

    // A minute is only the upper limit; the wait ends as soon as both have been called. The extra
    // 200 ms then give a repeated call the time to show up in the counts.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.calls > 0 && second.calls > 0; }, 60000));
    runMessageLoopFor (200);
    for (const auto* c : { &first, &second })
    {
        EXPECT_EQ (c->calls, 1);
        EXPECT_TRUE (c->onMessageThread);
        EXPECT_EQ (c->pixel, expected) << "both see the images of the latest request";
    }
}

TEST_F (SharedDataThreads, ReleasingTheLastStoreMidRunReturnsAndNoCompletionRunsAfter)
{
    juce::Component window;
    int calls = 0;
    auto store = getSharedDataHolder().getOrCreate();
    store->applyBrightnessContrast (0.3f, 0.3f, window, [&calls] { ++calls; });
    store.reset(); // waits for the thread, which must not wait for this thread in turn
    // Runs the loop so that a completion already queued when the store went would have its chance
    // to run.
    runMessageLoopFor (300);
    EXPECT_EQ (calls, 0);
}

TEST_F (SharedDataThreads, ACompletionWhoseWindowHasGoneDoesNothing)
{
    auto store = std::make_shared<SharedData>();
    int gone = 0, kept = 0;
    auto window = std::make_unique<juce::Component>();
    juce::Component other;
    store->applyBrightnessContrast (0.2f, 0.0f, *window, [&gone] { ++gone; });
    // The second request belongs to a window that stays. Its completion shows that deliveries do
    // happen, so a count of 0 for the first means it was dropped.
    store->applyBrightnessContrast (0.2f, 0.0f, other, [&kept] { ++kept; });
    // The window goes before the message loop has run at all.
    window.reset();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return kept > 0; }, 60000));
    EXPECT_EQ (gone, 0);
}

TEST_F (SharedDataThreads, TwoThreadsInGetOrCreateGetOneStore)
{
    // A race may not show on one try, hence the rounds. Both pointers go at the end of a round, so
    // the next one starts with creation again.
    for (int round = 0; round < 20; ++round)
    {
        std::atomic<int> ready { 0 };
        std::shared_ptr<SharedData> a, b;
        const auto take = [&ready] (std::shared_ptr<SharedData>& into)
        {
            ready.fetch_add (1);
            // Each thread waits until the other has arrived, so both enter getOrCreate as close
            // together as possible.
            while (ready.load() < 2)
                std::this_thread::yield();
            into = getSharedDataHolder().getOrCreate();
        };
        std::thread first (take, std::ref (a)), second (take, std::ref (b));
        // Both joins come before a and b are read; they make the writes of the two threads visible
        // here.
        first.join();
        second.join();
        ASSERT_NE (a, nullptr);
        EXPECT_EQ (a.get(), b.get()) << "round " << round;
    }
}
