/*
 * Carries settings between the files and the live fields of the processor, the product and the
 * editor. Loading rereads both files, limits the numbers that have a range and passes two results
 * on through the hooks. Saving covers the product's file only; the two maker-wide switches are
 * read here but not written.
 */
#include "processor/GlobalSettings.h"

#include <cmath>

namespace corvel
{
namespace
{
constexpr double defaultWindowScale = 1.0;
constexpr double defaultImageAdjustment = 0.0;
constexpr int defaultMidiChannel = -1;
constexpr int defaultGainBoost = 0;
constexpr int defaultBackgroundNoise = 1;

double limited (double value, double low, double high, double fallback)
{
    // The finite test comes first because jlimit would hand a NaN straight back. With the window
    // limits 3.0 becomes 2.0, while infinity gives the fallback 1.0.
    return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
}

float limitedImageAdjustment (double value)
{
    return (float) limited (value, minImageAdjustment, maxImageAdjustment, defaultImageAdjustment);
}
} // namespace

void loadGlobalSettings (CorvelProcessor& base, ProductSettingsFields& product, const GlobalSettingsHooks& hooks)
{
    auto& settings = base.settings;

    // An explicit load, since the getters alone would reuse a document already in memory.
    settings.loadGlobal();
    base.editorState.leftHandedMouse = settings.getGlobalBool (leftHandedMouseKey, false);
    base.editorState.accelerateGui = settings.getGlobalBool (accelerateGuiKey, false);

    settings.loadProduct();
    base.editorState.windowScale = limited (settings.getDouble ("WindowSize", defaultWindowScale),
                                minWindowScale, maxWindowScale, defaultWindowScale);
    base.setMidiChannel (settings.getInt ("MIDIchannel", defaultMidiChannel));
    product.gainBoost = settings.getInt ("GainBoost", defaultGainBoost);
    base.setSoftClip (settings.getBool ("SoftClip"));
    product.setBackgroundNoise (settings.getInt ("BackgroundNoise", defaultBackgroundNoise));
    product.lfoTriggerMomentary = settings.getBool ("LfoTriggerMomentary");

    product.velocityToVcfEnvelope = settings.getBool ("VelocityToVCFEnvelope");
    // A hook may be left unset, and calling an empty std::function throws.
    if (hooks.setVelocityToFilterEnvelope)
        hooks.setVelocityToFilterEnvelope (product.velocityToVcfEnvelope);

    base.editorState.brightness = limitedImageAdjustment (settings.getDouble ("Brightness", defaultImageAdjustment));
    base.editorState.contrast = limitedImageAdjustment (settings.getDouble ("Contrast", defaultImageAdjustment));

    // With both at 0 the images stay as the store decoded them.
    if ((base.editorState.brightness != 0.0f || base.editorState.contrast != 0.0f) && hooks.applyBrightnessContrast)
        hooks.applyBrightnessContrast (base.editorState.brightness, base.editorState.contrast);
}

bool saveGlobalSettings (CorvelProcessor& base, const ProductSettingsFields& product)
{
    auto& settings = base.settings;

    // Must come before the setters: it brings in what other instances saved, so keys not set below
    // survive, and it would wipe anything set earlier.
    settings.loadProduct();
    // Limited again on the way out; brightness and contrast are written as they are held.
    settings.setDouble ("WindowSize", limited (base.editorState.windowScale, minWindowScale, maxWindowScale, defaultWindowScale));
    settings.setInt ("MIDIchannel", base.getMidiChannel());
    settings.setInt ("GainBoost", product.gainBoost);
    // Flags are stored as 1 or 0, which getBool reads back.
    settings.setInt ("SoftClip", base.getSoftClip() ? 1 : 0);
    settings.setInt ("BackgroundNoise", product.getBackgroundNoise());
    settings.setInt ("LfoTriggerMomentary", product.lfoTriggerMomentary ? 1 : 0);
    settings.setInt ("VelocityToVCFEnvelope", product.velocityToVcfEnvelope ? 1 : 0);
    settings.setDouble ("Brightness", (double) base.editorState.brightness);
    settings.setDouble ("Contrast", (double) base.editorState.contrast);
    return settings.saveProduct();
}

} // namespace corvel
