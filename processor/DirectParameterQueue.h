#pragma once

// A fixed-capacity, lock-free queue of engine row writes from any number of
// threads (message thread, host automation, MIDI learn on the audio thread) to
// the one thread that renders. A bounded ring with a sequence number per cell:
// producers claim a cell with a compare-exchange, the consumer frees it in order.
// A full queue refuses the write and remembers that something was lost.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace corvel
{

struct DirectRowWrite
{
    int row = 0;             // an engine row, or a FeedTarget after them
    float value = 0.0f;      // in the engine row's own units
    float normalised = 0.0f; // the parameter's value, for writes that set engine fields too
};

class DirectParameterQueue
{
public:
    static constexpr size_t capacity = 256; // a power of two

    DirectParameterQueue() noexcept;

    // Any thread. False when the queue was full; the write is lost and overflowed() reports it.
    bool push (const DirectRowWrite& write) noexcept;

    // Consumer only: hands every queued write to apply, in queue order.
    template <typename Apply>
    void drain (Apply&& apply) noexcept
    {
        DirectRowWrite write;
        while (pop (write))
            apply (write);
    }

    // Consumer only: true once after any refused push.
    bool takeOverflow() noexcept { return overflow.exchange (false, std::memory_order_acq_rel); }

private:
    bool pop (DirectRowWrite& out) noexcept;

    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        DirectRowWrite write;
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };
    std::atomic<bool> overflow { false };
};

} // namespace corvel
