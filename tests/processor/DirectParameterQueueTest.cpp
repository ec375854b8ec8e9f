// labels: threads
#include "processor/DirectParameterQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace corvel;

// Covers the two promises separately: first what a single thread sees when the queue fills and
// empties, with no timing involved.
TEST (DirectParameterQueue, DeliversInOrderAndReportsOverflowOnce)
{
    DirectParameterQueue queue;
    // The row number merely varies; the value carries the push index, so the order can be checked
    // after the drain from the values alone.
    for (int i = 0; i < static_cast<int> (DirectParameterQueue::capacity); ++i)
        ASSERT_TRUE (queue.push ({ i % 66, static_cast<float> (i), 0.0f })) << i;
    EXPECT_FALSE (queue.push ({ 1, 1.0f, 0.0f })) << "a full queue refuses";

    std::vector<float> seen;
    queue.drain ([&] (const DirectRowWrite& w) { seen.push_back (w.value); });
    ASSERT_EQ (seen.size(), DirectParameterQueue::capacity);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ (seen[i], static_cast<float> (i)) << "position " << i;

    EXPECT_TRUE (queue.takeOverflow());
    EXPECT_FALSE (queue.takeOverflow());
    EXPECT_TRUE (queue.push ({ 2, 3.0f, 0.0f })) << "drained cells are reused";
}

TEST (DirectParameterQueue, ManyProducersOneConsumerKeepEachProducersOrder)
{
    DirectParameterQueue queue;
    constexpr int producers = 4;
    constexpr int perProducer = 5000;
    std::atomic<bool> done { false };
    int lastSeen[producers] = { -1, -1, -1, -1 };
    int received = 0;
    bool inOrder = true;

    std::thread consumer ([&] {
        auto take = [&] (const DirectRowWrite& w) {
            // Each producer counts up from 0 on its own row, so with lastSeen starting at -1 a
            // repeated or swapped write fails this strict comparison.
            inOrder = inOrder && static_cast<int> (w.value) > lastSeen[w.row];
            lastSeen[w.row] = static_cast<int> (w.value);
            ++received;
        };
        while (! done.load())
            queue.drain (take);
        // Writes may have arrived between the loop's last drain and the moment done was seen, so
        // one more drain is needed to collect them.
        queue.drain (take);
    });

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&queue, p] {
            // A refused push is retried with the same value, so a full queue delays a producer but
            // loses nothing.
            for (int i = 0; i < perProducer; ++i)
                while (! queue.push ({ p, static_cast<float> (i), 0.0f }))
                    std::this_thread::yield();
        });
    for (auto& t : threads)
        t.join();
    // Set after the producers are joined, so nothing can be pushed once the consumer sees it and
    // its last drain is complete.
    done.store (true);
    consumer.join();

    EXPECT_EQ (received, producers * perProducer);
    EXPECT_TRUE (inOrder);
}
