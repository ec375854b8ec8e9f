#pragma once

// The about overlay: the maker's logo, the product's name, its version and a few fixed
// lines on a small light panel in the middle of the editor. It covers the whole editor
// while shown and takes every click: a press outside the logo and the speech bubble
// closes it, repeated presses on the logo bring up the bubble and change its remark.
// Message thread only.

#include "widgets/CorvelBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class AboutWindow : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    // Lays the panel out, fades the window in and starts the click counts again.
    void show();
    // Fades the window out (when it is not fully transparent) and hides it.
    void hide();

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Rectangle<int> getPanelBounds() const noexcept { return { panelX, panelY, panelWidth, panelHeight }; }
    juce::Rectangle<int> getLogoZone() const noexcept { return { panelX, panelY + 11, panelWidth, 48 }; }
    int getLogoClicks() const noexcept { return logoClicks; }

    static juce::String versionText();

    static constexpr const char* bubbleStartText = "You are uncommonly curious!";
    static constexpr int fadeMs = 35;
    static constexpr int bubbleFadeMs = 300;
    static constexpr juce::uint32 panelFillArgb = 0xf2d2d2d2;
    static constexpr juce::uint32 panelOutlineArgb = 0x73969696;

    std::unique_ptr<juce::Drawable> logo;
    // Product name, version line, the four caption/text pairs, the copyright line.
    std::array<juce::Label, 11> labels;
    corvel::CorvelBubble bubble { 0.99f };
    juce::ComponentAnimator animator;

private:
    void layOut();
    void logoClicked();

    int panelWidth = 240, panelHeight = 370;
    int panelX = 1, panelY = 1;
    int closeClicks = 0;
    int closeThreshold = 1;
    int logoClicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
