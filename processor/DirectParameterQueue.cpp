/*
 * Passes row writes through a ring in which a cell's sequence number tells whose turn it is. Equal
 * to the position a producer wants, the cell is free; one above it, the cell holds a finished
 * write for the consumer. Each side publishes with a release store that the other reads with an
 * acquire load.
 */
#include "processor/DirectParameterQueue.h"

namespace corvel
{

DirectParameterQueue::DirectParameterQueue() noexcept
{
    static_assert ((capacity & (capacity - 1)) == 0, "capacity must be a power of two");
    for (size_t i = 0; i < capacity; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

bool DirectParameterQueue::push (const DirectRowWrite& write) noexcept
{
    size_t position = enqueuePosition.load (std::memory_order_relaxed);
    for (;;)
    {
        Cell& cell = cells[position & (capacity - 1)];
        const size_t sequence = cell.sequence.load (std::memory_order_acquire);
        const auto difference = static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position);
        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.write = write;
                cell.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            // The cell still holds a write from one lap earlier, so the ring is full.
            overflow.store (true, std::memory_order_release);
            return false;
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }
}

bool DirectParameterQueue::pop (DirectRowWrite& out) noexcept
{
    const size_t position = dequeuePosition.load (std::memory_order_relaxed);
    Cell& cell = cells[position & (capacity - 1)];
    const size_t sequence = cell.sequence.load (std::memory_order_acquire);
    // A cell may be claimed but not yet filled; stopping here keeps the order even when later
    // cells are ready.
    if (static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position + 1) < 0)
        return false;

    out = cell.write;
    // Frees the cell for the next lap: once position 3 is read, its cell gets 259 and waits for
    // that position.
    cell.sequence.store (position + capacity, std::memory_order_release);
    dequeuePosition.store (position + 1, std::memory_order_relaxed);
    return true;
}

} // namespace corvel
