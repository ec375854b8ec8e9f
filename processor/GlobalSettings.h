#pragma once

// The machine settings a processor reads once when it is built and writes back when
// the editor changes one: two keys of the maker-wide file and nine of the product's
// file, with their defaults and limits. Both run on the message thread.

#include "processor/CorvelProcessor.h"

#include <atomic>
#include <functional>

namespace corvel
{

// The per-product settings kept by the product rather than by the base.
struct ProductSettingsFields
{
    int gainBoost = 0;                 // read and written back; no other effect
    bool lfoTriggerMomentary = false;
    bool velocityToVcfEnvelope = false;

    // Hiss multiplier, read by the audio thread at its next block.
    int getBackgroundNoise() const noexcept { return backgroundNoise.load (std::memory_order_relaxed); }
    void setBackgroundNoise (int level) noexcept { backgroundNoise.store (level, std::memory_order_relaxed); }

private:
    std::atomic<int> backgroundNoise { 1 };
};

// Where the settings load reaches beyond the processor.
struct GlobalSettingsHooks
{
    // The image store, asked to re-process at once (no completion callback) when
    // brightness or contrast is not 0.
    std::function<void (float brightness, float contrast)> applyBrightnessContrast;
    // The engine's velocity-to-filter-envelope switch.
    std::function<void (bool on)> setVelocityToFilterEnvelope;
};

// The maker-wide switches a processor reads when it is built; the editor's options menu
// writes them under the very same keys (the notifications keep their own switch key).
inline constexpr const char* leftHandedMouseKey = "VL-LHMouse";
inline constexpr const char* accelerateGuiKey = "VL-AccelerateGUI";

inline constexpr double minWindowScale = 0.5;
inline constexpr double maxWindowScale = 2.0;
inline constexpr double minImageAdjustment = -0.5;  // brightness and contrast
inline constexpr double maxImageAdjustment = 0.5;

// Reloads both settings files of base.settings into the fields; missing keys and
// non-finite numbers give the defaults.
void loadGlobalSettings (CorvelProcessor& base, ProductSettingsFields& product, const GlobalSettingsHooks& hooks);

// Reloads the product's file, sets the nine keys from the fields and saves;
// returns whether the file was written.
bool saveGlobalSettings (CorvelProcessor& base, const ProductSettingsFields& product);

} // namespace corvel
