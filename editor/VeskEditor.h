#pragma once

// The editor a host (or the standalone window) owns: one 1200 x 625 content window
// shown at the scale the processor's "WindowSize" names, 0.5 to 2, at a fixed aspect
// ratio. The scale is saved 1.5 s after a resize (and once 1.5 s after opening); a
// double-click on the corner resizer snaps back to 100 %. Host HiDPI scaling comes
// on top through setScaleFactor and leaves every size here logical.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VeskProcessor;
class VeskPluginWindow;

class VeskEditor : public juce::AudioProcessorEditor,
                   private juce::Timer
{
public:
    explicit VeskEditor (VeskProcessor& owner);
    ~VeskEditor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    VeskPluginWindow& getWindow() const noexcept { return *window; }
    juce::ResizableCornerComponent* getCornerResizer() const noexcept { return resizableCorner.get(); }

    static constexpr int contentWidth = 1200;
    static constexpr int contentHeight = 625;
    static constexpr int minWidth = 600, minHeight = 312;
    static constexpr int maxWidth = 2400, maxHeight = 1250;
    static constexpr double aspectRatio = 1.92;
    static constexpr int saveDelayMs = 1500;   // after a resize, and after opening
    static constexpr int resetDelayMs = 100;   // after a double-click on the corner

private:
    void timerCallback() override;
    void applyScale();

    VeskProcessor& processor;
    std::unique_ptr<VeskPluginWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskEditor)
};
