#pragma once

// The life hosts give plug-in instances: built and destroyed on the message
// thread, used on other threads in between. runInstanceLives builds `count`
// objects one after another on the calling thread (the message thread), hands
// each to one of `threadCount` workers, which runs `use` on it and hands it back,
// and destroys the returned ones there while the rest are still in use. The
// message loop runs whenever the calling thread waits.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

template <typename T>
class Handover
{
public:
    void put (std::unique_ptr<T> object)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        queue.push_back (std::move (object));
    }

    // Null when none is waiting.
    std::unique_ptr<T> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (queue.empty())
            return nullptr;
        auto object = std::move (queue.front());
        queue.pop_front();
        return object;
    }

private:
    std::mutex mutex;
    std::deque<std::unique_ptr<T>> queue;
};

// Message thread: the processor's editor on the desktop for a moment, then closed,
// as a musician looking at an instrument before switching it off. False without one.
inline bool openAndCloseEditor (juce::AudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;
    editor->addToDesktop (0);
    editor->setVisible (true);
    constexpr int shownMs = 30;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (shownMs);
    return true;
}

// Returns how many were built: fewer than count when `build` returned null.
template <typename T>
int runInstanceLives (int count, int threadCount, const std::function<std::unique_ptr<T>()>& build,
                      const std::function<void (T&)>& use)
{
    Handover<T> built, used;
    std::atomic<bool> allBuilt { false };
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t)
        workers.emplace_back ([&] {
            for (;;)
            {
                auto object = built.take();
                if (object == nullptr)
                {
                    if (allBuilt.load())
                        return;
                    std::this_thread::yield();
                    continue;
                }
                use (*object);
                used.put (std::move (object));
            }
        });

    int destroyed = 0;
    auto destroyUsed = [&] {
        for (auto object = used.take(); object != nullptr; object = used.take())
        {
            object.reset();
            ++destroyed;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    };

    int builtCount = 0;
    for (; builtCount < count; ++builtCount)
    {
        auto object = build();
        if (object == nullptr)
            break;
        built.put (std::move (object));
        destroyUsed();
    }
    allBuilt.store (true);
    while (destroyed < builtCount)
        destroyUsed();
    for (auto& w : workers)
        w.join();
    return builtCount;
}
