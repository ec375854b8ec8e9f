/*
 * Checks the image store from three sides: how long it lives, what the brightness and contrast
 * rule does to a single pixel, and whether the pictures it hands out match their resources. The
 * pixel tests work on tiny images and need no store, with helpers that write and read the stored
 * bytes directly so that premultiplied values are compared exactly. The picture tests compare the
 * store with a decode made straight from the embedded data. Where a store is adjusted here, the
 * results are read right after the call on the same thread.
 */
#include "editor/SharedData.h"

#include "resources/EditorResources.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace corvel;

TEST (SharedData, OneStoreWhileAnyHolderLivesAndAFreshOneAfter)
{
    auto& holder = getSharedDataHolder();
    auto first = holder.getOrCreate();
    auto second = holder.getOrCreate();
    EXPECT_EQ (first.get(), second.get()) << "a second instance shares the store";
    EXPECT_EQ (first->getThreadName(), "TAVOGraphicUpdate");

    // The weak pointer watches without owning. The store outlives the first release because second
    // still holds it, and its end at the second release shows that the holder itself keeps no
    // owning reference.
    std::weak_ptr<SharedData> watch = first;
    first.reset();
    EXPECT_FALSE (watch.expired());
    second.reset();
    EXPECT_TRUE (watch.expired()) << "freed with the last holder";

    // The holder can be used again after its store has died, and both values are readable as soon
    // as the call returns.
    auto third = holder.getOrCreate();
    ASSERT_NE (third, nullptr);
    third->applyBrightnessContrast (0.25f, -0.1f, nullptr);
    EXPECT_FLOAT_EQ (third->getBrightness(), 0.25f);
    EXPECT_FLOAT_EQ (third->getContrast(), -0.1f);
}

namespace
{
// One stored (premultiplied for ARGB) pixel through adjustImage.
juce::PixelARGB adjustPixel (juce::Image::PixelFormat format, juce::PixelARGB stored, float brightness, float contrast)
{
    juce::Image image (format, 1, 1, true);
    {
        // The access object lives in an inner block so that writing has ended before adjustImage
        // reads the image.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        auto* p = data.getPixelPointer (0, 0);
        if (format == juce::Image::ARGB)
            *reinterpret_cast<juce::PixelARGB*> (p) = stored;
        else if (format == juce::Image::RGB)
            reinterpret_cast<juce::PixelRGB*> (p)->set (stored);
        else
            *p = stored.getAlpha();
    }
    // The result is read back in the format of the input, which relies on adjustImage keeping the
    // pixel format.
    const auto result = SharedData::adjustImage (image, brightness, contrast);
    const juce::Image::BitmapData data (result, juce::Image::BitmapData::readOnly);
    const auto* p = data.getPixelPointer (0, 0);
    if (format == juce::Image::ARGB)
        return *reinterpret_cast<const juce::PixelARGB*> (p);
    if (format == juce::Image::RGB)
    {
        const auto* rgb = reinterpret_cast<const juce::PixelRGB*> (p);
        // An RGB pixel has no alpha, so 255 is filled in and the expected values for RGB cases
        // must carry 255 too.
        return juce::PixelARGB (255, rgb->getRed(), rgb->getGreen(), rgb->getBlue());
    }
    // A single-channel pixel is one alpha byte; the colour channels are reported as zero.
    return juce::PixelARGB (*p, 0, 0, 0);
}

juce::String describe (juce::PixelARGB p)
{
    // Eight hex digits show every channel of a mismatch at once. The padding keeps leading zeros,
    // so an empty pixel reads 00000000.
    return juce::String::toHexString ((int) p.getNativeARGB()).paddedLeft ('0', 8);
}
} // namespace

TEST (SharedData, AdjustImageMapsEachPixelByTheBrightnessAndContrastRule)
{
    using juce::Image;
    using juce::PixelARGB;
    struct Case
    {
        const char* name;
        Image::PixelFormat format;
        // For ARGB both in and out are premultiplied, so no colour channel may exceed the alpha.
        PixelARGB in;
        float brightness, contrast;
        PixelARGB out;
    };
    // Brightness adds its value times 128 to each colour channel: at 0.5 that is 64, so 128
    // becomes 192, 100 becomes 164, and 200 would reach 264 and is clamped to 255. Contrast scales
    // the distance from 128: 200 is 72 above it, and 72 x 1.264 is about 91, giving 219. Alpha is
    // never changed.
    const Case cases[] = {
        { "no change", Image::ARGB, { 255, 16, 128, 240 }, 0.0f, 0.0f, { 255, 16, 128, 240 } },
        { "opaque grey 128 brighter", Image::ARGB, { 255, 128, 128, 128 }, 0.5f, 0.0f, { 255, 192, 192, 192 } },
        { "clamped at white", Image::ARGB, { 255, 250, 200, 100 }, 0.5f, 0.0f, { 255, 255, 255, 164 } },
        { "clamped at black", Image::ARGB, { 255, 10, 60, 100 }, -0.5f, 0.0f, { 255, 0, 0, 36 } },
        // factor about 1.264 and 0.791: 200 -> 219 and 184, 56 -> 36 and 71 (truncated)
        { "contrast up", Image::ARGB, { 255, 200, 56, 128 }, 0.0f, 0.3f, { 255, 219, 36, 128 } },
        { "contrast down", Image::ARGB, { 255, 200, 56, 128 }, 0.0f, -0.3f, { 255, 184, 71, 128 } },
        { "transparent stays empty", Image::ARGB, { 0, 0, 0, 0 }, 0.5f, 0.3f, { 0, 0, 0, 0 } },
        // stored 64 at alpha 128 reads as 127 unpremultiplied; 191 stores as (191 x 128 + 127) / 256
        { "half alpha premultiplied", Image::ARGB, { 128, 64, 64, 64 }, 0.5f, 0.0f, { 128, 95, 95, 95 } },
        { "rgb image", Image::RGB, { 255, 128, 20, 250 }, 0.5f, 0.0f, { 255, 192, 84, 255 } },
        { "alpha-only image keeps alpha", Image::SingleChannel, { 77, 0, 0, 0 }, 0.5f, 0.3f, { 77, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto out = adjustPixel (c.format, c.in, c.brightness, c.contrast);
        EXPECT_EQ (describe (out), describe (c.out)) << c.name;
    }
}

TEST (SharedData, AdjustImageLeavesItsSourceAndItsCopiesAlone)
{
    juce::Image source (juce::Image::ARGB, 2, 2, true);
    source.setPixelAt (1, 1, juce::Colour (0xff808080));
    const auto sharedCopy = source; // shares pixels, as the image cache's entry does

    // 0x80 is 128, and 128 + 64 = 192 is 0xc0. The source and its copy share one pixel block, so a
    // write in place would show up in both.
    const auto adjusted = SharedData::adjustImage (source, 0.5f, 0.0f);
    EXPECT_EQ (adjusted.getPixelAt (1, 1), juce::Colour (0xffc0c0c0));
    EXPECT_EQ (source.getPixelAt (1, 1), juce::Colour (0xff808080));
    EXPECT_EQ (sharedCopy.getPixelAt (1, 1), juce::Colour (0xff808080));
    EXPECT_FALSE (SharedData::adjustImage (juce::Image(), 0.5f, 0.0f).isValid());
}

namespace
{
// Exact comparison, row by row, because rows may be padded in memory and only width times
// pixelStride bytes hold pixels. The sizes are compared first so that no row is read past its end.
// Both images must have the same pixel format.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
            return false;
    return true;
}

// Decodes the embedded bytes on each call, past both the store and the image cache, so the
// reference cannot have been altered by an earlier adjustment. An unknown resource name gives a
// null image.
juce::Image freshDecode (SharedImage image)
{
    const auto* resource = tavo::resources::findEditorResource (getResourceName (image));
    return resource != nullptr ? juce::ImageFileFormat::loadFrom (resource->data, resource->size) : juce::Image();
}
} // namespace

TEST (SharedData, EveryImageComesFromItsResource)
{
    // Declared before the store so that it is destroyed after it, and JUCE is still running when
    // the store goes.
    const juce::ScopedJuceInitialiser_GUI gui;
    SharedData store;
    const auto loaded = SharedData::loadImages();
    for (int i = 0; i < numSharedImages; ++i)
    {
        const auto role = static_cast<SharedImage> (i);
        // Stops here if the resource is missing or does not decode, before a null image is used as
        // the reference.
        ASSERT_TRUE (freshDecode (role).isValid()) << getResourceName (role);
        EXPECT_TRUE (samePixels (store.getImage (role), freshDecode (role))) << getResourceName (role);
        EXPECT_TRUE (samePixels (loaded[(size_t) i], freshDecode (role))) << getResourceName (role);
    }
}

TEST (SharedData, BrighterThenNeutralGivesBackTheFreshDecodeExactly)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    SharedData store;
    // One image decoded afresh on every load and one taken through the image cache.
    for (const auto role : { SharedImage::background, SharedImage::keysOn })
    {
        SCOPED_TRACE (getResourceName (role));
        // Kept across the next call to show that the store replaces its image and does not write
        // into pixels it has already given out.
        const auto before = store.getImage (role);
        store.applyBrightnessContrast (0.5f, 0.0f, nullptr);
        const auto brighter = store.getImage (role);
        EXPECT_FALSE (samePixels (brighter, before));
        EXPECT_TRUE (samePixels (before, freshDecode (role))) << "a copy handed out earlier is never written";

        // At 0.5 every channel above 191 ends at 255 and its old value is lost. An exact match
        // therefore needs the unadjusted picture as its source; undoing the last adjustment could
        // not give it.
        store.applyBrightnessContrast (0.0f, 0.0f, nullptr);
        EXPECT_TRUE (samePixels (store.getImage (role), freshDecode (role)));
    }
}
