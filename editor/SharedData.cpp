#include "editor/SharedData.h"

#include <thread>

namespace corvel
{

SharedData::SharedData() : juce::Thread ("TAVOGraphicUpdate")
{
    loadImages();
}

SharedData::~SharedData()
{
    stopThread (-1);
}

void SharedData::applyBrightnessContrast (float newBrightness, float newContrast, std::function<void()> newCompletion)
{
    // A run in progress finishes before its inputs change.
    stopThread (-1);
    brightness = newBrightness;
    contrast = newContrast;
    completion = std::move (newCompletion);
    if (completion)
        startThread();
    else
        run();
}

void SharedData::run()
{
    loadImages();
    if (completion)
        completion();
}

void SharedData::loadImages()
{
    // The editor's images arrive with the editor; until then there is nothing to decode.
}

std::shared_ptr<SharedData> SharedDataHolder::getOrCreate()
{
    lock();
    auto live = store.lock();
    if (live == nullptr)
    {
        live = std::make_shared<SharedData>();
        store = live;
    }
    unlock();
    return live;
}

void SharedDataHolder::lock() noexcept
{
    constexpr int attemptsBeforeYielding = 20;
    for (int attempt = 0;; ++attempt)
    {
        int expected = 0;
        if (spinLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
            return;
        if (attempt >= attemptsBeforeYielding)
            std::this_thread::yield();
    }
}

void SharedDataHolder::unlock() noexcept
{
    spinLock.exchange (0, std::memory_order_release);
}

SharedDataHolder& getSharedDataHolder()
{
    static SharedDataHolder holder;
    return holder;
}

} // namespace corvel
