/*
 * Decodes the editor's images on first demand, adjusts them for brightness and contrast, and hands
 * them out from one store shared by its users. A request records its values and raises a
 * generation number; the rebuild then runs on the caller's thread or, when a completion is given,
 * on the background thread. The lock runLock admits one build at a time and is taken before the
 * briefly held requestLock and imageLock. Completions go back to the message thread once the
 * latest generation is installed.
 */
#include "editor/SharedData.h"

#include "resources/EditorResources.h"

#include <thread>

namespace corvel
{
namespace
{
struct ImageSource
{
    SharedImage image;
    const char* resource;
    bool freshDecode; // else taken through the framework's image cache
};

// Rows are indexed directly by enum value, so a new image needs its row at the matching position.
// The assertions below stop the build when the number or the order of rows is off.
constexpr ImageSource imageSources[] = {
    { SharedImage::background, "background_png", true },
    { SharedImage::mainKnob, "main_knob_png", true },
    { SharedImage::mainKnob2, "main_knob2_png", true },
    { SharedImage::syncOn, "sync_on_png", true },
    { SharedImage::syncOff, "sync_off_png", true },
    { SharedImage::keysOn, "keys_on_png", false },
    { SharedImage::keysOff, "keys_off_png", false },
    { SharedImage::lowerPanel, "scews_x2_png", false },
    { SharedImage::phaserPanel, "phaser_png", false },
    { SharedImage::echoPanel, "echo_png", false },
    { SharedImage::drivePanel, "overdrive_png", false },
    { SharedImage::springPanel, "spring_png", false },
    { SharedImage::phaserKnob, "phase_knob_png", false },
    { SharedImage::driveKnob, "overdrive_knob_png", false },
    { SharedImage::toneKnob, "tone_knob_png", false },
    { SharedImage::echoKnob, "echo_knob_png", false },
    { SharedImage::springKnob, "spring_knob_png", false },
    { SharedImage::stompOn, "stomp_on_png", false },
    { SharedImage::stompOff, "stomp_off_png", false },
    { SharedImage::fxOn, "fx_on_png", false },
    { SharedImage::fxOff, "fx_off_png", false },
    { SharedImage::bender, "bender_png", false },
    { SharedImage::whiteOn, "white_on_png", false },
    { SharedImage::whiteOff, "white_off_png", false },
    { SharedImage::white2On, "white2_on_png", false },
    { SharedImage::white2Off, "white2_off_png", false },
    { SharedImage::white3On, "white3_on_png", false },
    { SharedImage::white3Off, "white3_off_png", false },
    { SharedImage::lfoOff, "lfo_off_png", true },
    { SharedImage::lfoOn, "lfo_on_png", false },
    { SharedImage::fourWaySwitch, "_4way_switch_png", false },
    { SharedImage::threeWaySwitch, "_3way_switch_png", false },
    { SharedImage::threeWaySwitchHoriz, "_3way_switch_small_horiz_png", false },
    { SharedImage::twoWayOn, "_2way_on_png", false },
    { SharedImage::twoWayOff, "_2way_off_png", false },
    { SharedImage::slider, "slider_png", false },
    { SharedImage::indent, "indent_png", false },
};
static_assert (std::size (imageSources) == numSharedImages);

constexpr bool listedInEnumOrder()
{
    for (size_t i = 0; i < std::size (imageSources); ++i)
        if (static_cast<size_t> (imageSources[i].image) != i)
            return false;
    return true;
}
static_assert (listedInEnumOrder());

const ImageSource& sourceOf (SharedImage image) noexcept
{
    return imageSources[static_cast<size_t> (image)];
}

// Contrast scales the distance from 128, so mid grey moves only with the offset. The clamp must
// come before the cast, since converting an out-of-range float to a byte is undefined.
juce::uint8 adjustChannel (juce::uint8 channel, float factor, float offset) noexcept
{
    const float value = (static_cast<float> (channel) - 128.0f) * factor + 128.0f + offset;
    return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, value));
}

// Stored form of an unpremultiplied channel at that alpha.
juce::uint8 premultiplied (juce::uint8 channel, juce::uint8 alpha) noexcept
{
    // Without this shortcut the division by 256 would turn opaque 255 into 254. For the rest,
    // channel 200 at alpha 128 gives (25600 + 127) / 256 = 100, and the result never exceeds
    // alpha, as premultiplied pixels require.
    if (alpha == 255)
        return channel;
    if (alpha == 0)
        return 0;
    return static_cast<juce::uint8> ((static_cast<int> (channel) * alpha + 127) / 256);
}
} // namespace

const char* getResourceName (SharedImage image) noexcept
{
    return sourceOf (image).resource;
}

//==============================================================================
SharedData::SharedData() : juce::Thread ("TAVOGraphicUpdate") {}

SharedData::~SharedData()
{
    // Cleared first, so completions already queued on the message thread see it and do not run.
    // They hold the flag through a shared pointer and can therefore test it after the store is
    // gone.
    alive->store (false);
    stopThread (-1); // a run in progress gives up at its next image
}

SharedData::Request SharedData::latestRequest() const
{
    const std::lock_guard<std::mutex> lock (requestLock);
    return { brightness, contrast, generation };
}

float SharedData::getBrightness() const { return latestRequest().brightness; }
float SharedData::getContrast() const { return latestRequest().contrast; }

// Without a completion the call blocks until the images are rebuilt, waiting first for any build
// in progress. With one it returns early and the completion runs later on the message thread.
void SharedData::applyBrightnessContrast (float newBrightness, float newContrast, std::function<void()> completion)
{
    const bool asynchronous = completion != nullptr;
    bool startThreadNow = false;
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        brightness = newBrightness;
        contrast = newContrast;
        ++generation;
        if (asynchronous)
        {
            waitingCompletions.push_back (std::move (completion));
            // Only the call that finds no active thread starts one. A call made during a run just
            // queues its completion, and the raised generation makes run() go round again.
            startThreadNow = ! std::exchange (threadActive, true);
        }
    }

    if (! asynchronous)
    {
        const std::lock_guard<std::mutex> run (runLock);
        // Nothing decoded yet means nothing to redo: the first image asked for
        // decodes with these values.
        if (isDecoded())
            buildAndInstallLocked (false);
        return;
    }

    if (startThreadNow)
    {
        // A thread that has just marked itself idle may still be on its way out.
        waitForThreadToExit (-1);
        startThread();
    }
}

// Ties the completion to a component: if the requester is deleted before the images are ready, the
// completion is skipped. The wrapper is never null, so this overload takes the asynchronous path
// even when given an empty completion.
void SharedData::applyBrightnessContrast (float newBrightness, float newContrast,
                                          juce::Component& requester, std::function<void()> completion)
{
    JUCE_ASSERT_MESSAGE_THREAD
    applyBrightnessContrast (newBrightness, newContrast,
                             [target = juce::Component::SafePointer<juce::Component> (&requester),
                              completion = std::move (completion)]
                             {
                                 if (target != nullptr && completion)
                                     completion();
                             });
}

// Builds until the installed set matches the latest request. If generation 6 is requested while 5
// is being built, the loop runs again and the completions of both requests wait for 6.
void SharedData::run()
{
    for (;;)
    {
        std::uint64_t built = 0;
        {
            const std::lock_guard<std::mutex> run (runLock);
            built = buildAndInstallLocked (true);
        }
        if (built == 0)
            return; // asked to stop

        std::vector<std::function<void()>> done;
        {
            // The generation check and the clearing of threadActive share one lock, so a new
            // request is either noticed here or finds no active thread and starts one. Apart, a
            // request could slip in between and never be built.
            const std::lock_guard<std::mutex> lock (requestLock);
            if (generation != built)
                continue; // asked again meanwhile: run once more with the latest values
            done.swap (waitingCompletions);
            threadActive = false;
        }
        postCompletions (std::move (done));
        return;
    }
}

void SharedData::postCompletions (std::vector<std::function<void()>> completions)
{
    if (completions.empty())
        return;
    juce::MessageManager::callAsync ([token = alive, completions = std::move (completions)]
                                     {
                                         for (const auto& completion : completions)
                                         {
                                             // Tested before each completion, not once, because a
                                             // completion may itself release the last reference to
                                             // the store.
                                             if (! token->load())
                                                 return;
                                             completion();
                                         }
                                     });
}

bool SharedData::isDecoded() const
{
    const std::lock_guard<std::mutex> lock (imageLock);
    return installedGeneration != 0;
}

// The caller must hold runLock. The request is read once, so every image in the set gets the same
// values even if new ones arrive meanwhile. A result of 0 means the build gave up, and an
// installed generation of 0 means nothing is decoded, so no request may carry the number 0.
std::uint64_t SharedData::buildAndInstallLocked (bool abortable) const
{
    const auto request = latestRequest();
    const bool adjust = request.brightness != 0.0f || request.contrast != 0.0f;
    ImageSet set;
    for (int i = 0; i < numSharedImages; ++i)
    {
        // The store's destructor waits for this thread: give up between images.
        if (abortable && threadShouldExit())
            return 0;
        auto image = loadImage (static_cast<SharedImage> (i));
        set[static_cast<size_t> (i)] = adjust ? adjustImage (image, request.brightness, request.contrast) : image;
    }

    // The complete set is swapped in at once, so readers never see a mix of old and new images.
    // The lock is declared after set and released first, which lets the old images be freed
    // outside it.
    const std::lock_guard<std::mutex> lock (imageLock);
    images.swap (set);
    installedGeneration = request.generation;
    return request.generation;
}

void SharedData::ensureLoaded() const
{
    if (isDecoded())
        return;
    // Decoding waits for the first image asked for, so a host that only scans or
    // renders never pays for it.
    const std::lock_guard<std::mutex> run (runLock);
    // Checked again because another thread may have finished the build while this one waited for
    // runLock.
    if (! isDecoded())
        buildAndInstallLocked (false);
}

// The returned image is a handle on shared pixels and stays valid after a rebuild, but keeps its
// old look. Users must ask again after a brightness or contrast change. An image whose resource
// was not found comes back invalid.
juce::Image SharedData::getImage (SharedImage image) const
{
    ensureLoaded();
    const std::lock_guard<std::mutex> lock (imageLock);
    return images[static_cast<size_t> (image)];
}

// Goes back to the embedded resource each time, so successive adjustments start from the original
// pixels and do not add up.
juce::Image SharedData::loadImage (SharedImage image)
{
    const auto& source = sourceOf (image);
    const auto* resource = tavo::resources::findEditorResource (source.resource);
    if (resource == nullptr)
        return {};
    return source.freshDecode ? juce::ImageFileFormat::loadFrom (resource->data, resource->size)
                              : juce::ImageCache::getFromMemory (resource->data, static_cast<int> (resource->size));
}

SharedData::ImageSet SharedData::loadImages()
{
    ImageSet set;
    for (int i = 0; i < numSharedImages; ++i)
        set[static_cast<size_t> (i)] = loadImage (static_cast<SharedImage> (i));
    return set;
}

juce::Image SharedData::adjustImage (const juce::Image& source, float brightness, float contrast)
{
    if (! source.isValid())
        return source;

    // Copies of an image share its pixels (the image cache holds one of them),
    // so the adjustment writes into a copy of its own.
    auto result = source.createCopy();
    if (result.getFormat() != juce::Image::ARGB && result.getFormat() != juce::Image::RGB)
        return result; // alpha only: alpha is kept

    const float c = contrast * 100.0f;
    // Contrast 0 gives a factor of exactly 1. At 0.5, c is 50 and the factor about 1.48, which
    // moves channel 200 to about 234. Contrast must stay below 2.59, where the divisor reaches
    // zero.
    const float factor = (c + 255.0f) * 259.0f / ((259.0f - c) * 255.0f);
    const float offset = brightness * 128.0f;
    // Every channel maps alone, so one table serves all 80 million pixels.
    std::array<juce::uint8, 256> mapped {};
    for (size_t v = 0; v < mapped.size(); ++v)
        mapped[v] = adjustChannel (static_cast<juce::uint8> (v), factor, offset);

    const juce::Image::BitmapData data (result, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
    {
        auto* line = data.getLinePointer (y);
        for (int x = 0; x < data.width; ++x, line += data.pixelStride)
        {
            if (data.pixelFormat == juce::Image::RGB)
            {
                auto* rgb = reinterpret_cast<juce::PixelRGB*> (line);
                rgb->setARGB (255, mapped[rgb->getRed()], mapped[rgb->getGreen()], mapped[rgb->getBlue()]);
                continue;
            }
            auto* argb = reinterpret_cast<juce::PixelARGB*> (line);
            const auto alpha = argb->getAlpha();
            if (alpha == 0)
            {
                argb->setARGB (0, 0, 0, 0);
                continue;
            }
            auto colour = *argb;
            // The table expects plain colour values, while translucent pixels store them scaled by
            // alpha. A stored 100 at alpha 128 is first restored to 199; brightness 0.25 adds 32
            // to make 231, which is stored again as 115. Mapping the stored value directly would
            // treat the pixel as darker than it is.
            if (alpha != 255)
                colour.unpremultiply();
            argb->setARGB (alpha, premultiplied (mapped[colour.getRed()], alpha), premultiplied (mapped[colour.getGreen()], alpha),
                           premultiplied (mapped[colour.getBlue()], alpha));
        }
    }
    return result;
}

//==============================================================================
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
        // Reset on every attempt, because a failed exchange writes the current value 1 into it.
        // Carried over, the next exchange would match a held lock and wrongly succeed.
        int expected = 0;
        if (spinLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
            return;
        if (attempt >= attemptsBeforeYielding)
            std::this_thread::yield();
    }
}

void SharedDataHolder::unlock() noexcept
{
    // The release order pairs with the acquire in lock(), so the next holder sees the store
    // written under the lock.
    spinLock.exchange (0, std::memory_order_release);
}

SharedDataHolder& getSharedDataHolder()
{
    // A local static is built on first use, and the language makes that initialisation happen once
    // even when several threads arrive together.
    static SharedDataHolder holder;
    return holder;
}

} // namespace corvel
