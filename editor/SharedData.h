#pragma once

// The process-wide store of the editor's decoded images. Every processor holds one
// strong reference from construction to destruction; a holder keeps a weak one,
// so the store lives exactly as long as some processor does. Brightness and
// contrast are applied synchronously (processor start-up) or on the store's own
// thread with a completion callback (the editor's image refresh).

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace corvel
{

class SharedData : public juce::Thread
{
public:
    SharedData();
    ~SharedData() override;

    // With a completion: starts the thread and returns; without: works here and now.
    void applyBrightnessContrast (float newBrightness, float newContrast, std::function<void()> newCompletion);

    void run() override;
    void loadImages();

    float getBrightness() const { return brightness; }
    float getContrast() const { return contrast; }

private:
    float brightness = 0.0f;
    float contrast = 0.0f;
    std::function<void()> completion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};

class SharedDataHolder
{
public:
    // The live store, or a new one when none lives.
    std::shared_ptr<SharedData> getOrCreate();

private:
    void lock() noexcept;
    void unlock() noexcept;

    std::atomic<int> spinLock { 0 };
    std::weak_ptr<SharedData> store;
};

SharedDataHolder& getSharedDataHolder();

} // namespace corvel
