#pragma once

// The process-wide store of the editor's decoded images. Every processor holds one
// strong reference from construction to destruction; a holder keeps a weak one,
// so the store lives exactly as long as some processor does.
//
// Brightness and contrast apply to every image: synchronously at processor
// start-up, or on the store's own thread when an editor asks. The store's thread
// never waits on the message thread: each run builds a fresh image set aside,
// swaps it in under a short lock, and posts the waiting completions to the message
// thread. A request during a run makes the thread run once more with the latest
// values; every completion is called once, after a run that reflects them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace corvel
{

// The images of the store, each drawn at twice its on-screen size; film strips
// stack their frames vertically, frame 0 at the top.
enum class SharedImage
{
    background,           // 2400 x 1250
    mainKnob,             // 110 x 14190, 129 frames
    mainKnob2,            // 94 x 12126, 129 frames
    syncOn, syncOff,      // 40 x 40
    keysOn, keysOff,      // 67 x 112 (page buttons)
    lowerPanel,           // 1864 x 358
    phaserPanel, echoPanel, drivePanel, springPanel, // 460 x 290
    phaserKnob,           // 119 x 15222, 129 frames
    driveKnob,            // 120 x 16512, 129 frames (drive amount and mix)
    toneKnob,             // 106 x 13416, 129 frames
    echoKnob,             // 118 x 15222, 129 frames
    springKnob,           // 90 x 11352, 129 frames
    stompOn, stompOff,    // 70 x 51
    fxOn, fxOff,          // 54 x 128
    bender,               // 246 x 7998, 129 frames (performance wheel)
    whiteOn, whiteOff,    // 100 x 166 (lamp buttons)
    white2On, white2Off,
    white3On, white3Off,
    lfoOff, lfoOn,        // 132 x 76
    fourWaySwitch,        // 58 x 640, 4 frames
    threeWaySwitch,       // 58 x 480, 3 frames
    threeWaySwitchHoriz,  // 160 x 174, 3 frames
    twoWayOn, twoWayOff,  // 58 x 120
    slider,               // 104 x 30960, 129 frames (fader)
    indent                // 212 x 30 (wheel well)
};

inline constexpr int numSharedImages = static_cast<int> (SharedImage::indent) + 1;

// The embedded resource an image is decoded from ("main_knob_png", ...).
const char* getResourceName (SharedImage image) noexcept;

class SharedData : public juce::Thread
{
public:
    using ImageSet = std::array<juce::Image, numSharedImages>;

    SharedData();
    ~SharedData() override;

    // With an empty completion: works here and now (processor start-up). Otherwise
    // returns at once; the completion later runs on the message thread.
    void applyBrightnessContrast (float newBrightness, float newContrast, std::function<void()> completion);

    // As above, with the completion bound to a component (the requesting editor):
    // it runs only if that component still exists by then. Message thread only.
    void applyBrightnessContrast (float newBrightness, float newContrast,
                                  juce::Component& requester, std::function<void()> completion);

    // A copy of the current image (copies share pixels; a run never writes into an
    // image it has handed out). Any thread. The first call decodes the set, so a
    // host that only scans or renders the plug-in never pays for it.
    juce::Image getImage (SharedImage image) const;

    float getBrightness() const;
    float getContrast() const;

    // The unadjusted images, decoded from the embedded PNGs (some through the
    // framework's image cache). An image that fails to decode stays invalid.
    static juce::Image loadImage (SharedImage image);
    static ImageSet loadImages();

    // A new image with brightness and contrast applied; the source is left alone.
    static juce::Image adjustImage (const juce::Image& source, float brightness, float contrast);

    void run() override;

private:
    struct Request
    {
        float brightness = 0.0f, contrast = 0.0f;
        std::uint64_t generation = 0;
    };

    Request latestRequest() const;
    // With runLock held: builds the set for the latest request and swaps it in.
    // Returns the request's generation, 0 when the thread was asked to stop.
    std::uint64_t buildAndInstallLocked (bool abortable) const;
    bool isDecoded() const;
    void ensureLoaded() const;
    void postCompletions (std::vector<std::function<void()>> completions);

    mutable std::mutex requestLock;          // guards the fields up to threadActive
    float brightness = 0.0f;
    float contrast = 0.0f;
    std::uint64_t generation = 1;
    std::vector<std::function<void()>> waitingCompletions;
    bool threadActive = false;

    mutable std::mutex runLock;              // serialises runs; taken before the other two
    mutable std::mutex imageLock;            // guards the two fields below
    mutable ImageSet images;
    mutable std::uint64_t installedGeneration = 0;  // 0: nothing decoded yet

    // Posted completions check it, so none runs once the store is gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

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
