#pragma once

// Small components the editor uses as labels, click targets, frames and overlays:
// a label that can be clicked, an invisible click area, two rounded frames, a grey
// text box refreshed by a timer, and the translucent cover shown while the images
// are re-adjusted. None of them touches the processor.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A label that calls its owner when clicked (the editor's click-to-select captions).
class CorvelLabel : public juce::Label
{
public:
    using juce::Label::Label;

    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
};

namespace corvel
{

// An invisible click target with the pointing-hand cursor.
class ClickArea : public juce::Component
{
public:
    ClickArea();

    std::function<void()> onClick;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
};

// A rounded body with an outline and a second outline one pixel lower, so a thin
// lower edge shows under the body. Lets clicks through.
class RoundedFrame : public juce::Component
{
public:
    RoundedFrame();

    int cornerSize = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour outlineColour { 0xff000000 };
    juce::Colour lowerOutlineColour { 0xff1f2122 };

    void paint (juce::Graphics&) override;
};

// The frame behind selectors; buffered to an image, with an animator for its owner.
class RoundedBox : public RoundedFrame
{
public:
    RoundedBox();

    void setCornerSize (int size);
    void setColours (juce::Colour outline, juce::Colour lowerOutline, juce::Colour fill);

    juce::ComponentAnimator animator;
};

// The top bar's frames; the owner writes the colours directly.
class CorvelTopBox : public RoundedFrame
{
};

// A grey text box whose owner refreshes it from a 60 ms timer callback.
class DebugOverlay : public juce::Component, public juce::Timer
{
public:
    DebugOverlay();

    juce::String text { "..." };
    std::function<void()> callback;

    void timerCallback() override;
    void paint (juce::Graphics&) override;
};

// Covers the whole editor while its images are re-adjusted; the caption's dots
// cycle while its timer runs (the editor starts it at 350 ms).
class LoadingOverlay : public juce::Component, public juce::Timer
{
public:
    LoadingOverlay();

    const juce::String& getDots() const noexcept { return dots; }

    void timerCallback() override;
    void paint (juce::Graphics&) override;

private:
    juce::String dots;
};

} // namespace corvel
