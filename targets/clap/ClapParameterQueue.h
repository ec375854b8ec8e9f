#pragma once

// Parameter changes made on the plug-in side (the editor's gestures, a preset load),
// on their way to the host as gesture and value events. A fixed-size single-producer,
// single-consumer queue: the message thread writes, the audio thread (process) or the
// message thread (flush while inactive) reads. Nothing allocates after construction.

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace tavo::clap
{

struct ParameterChange
{
    enum class Kind : uint8_t { begin, value, end };
    Kind kind = Kind::value;
    int index = 0;       // host order
    float normalised = 0.0f;
};

class ParameterQueue
{
public:
    static constexpr int capacity = 2048;

    // False when full; the change is dropped and overflowed() reports it once.
    bool push (const ParameterChange& change) noexcept
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
        {
            lost.store (true, std::memory_order_relaxed);
            return false;
        }
        items[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = change;
        return true;
    }

    template <typename Consumer>
    void drain (Consumer&& consume)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            consume (items[static_cast<size_t> (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            consume (items[static_cast<size_t> (scope.startIndex2 + i)]);
    }

    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }
    bool overflowed() noexcept { return lost.exchange (false, std::memory_order_relaxed); }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<ParameterChange, capacity> items {};
    std::atomic<bool> lost { false };
};

} // namespace tavo::clap
