#pragma once

// A small text bubble floating above the other components: one line of text in
// the look-and-feel's bubble colours. Its owner shows it and fades it in with the
// bubble's animator; hide (or a click on it) fades it out, hides it and tells the
// change listeners.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

class CorvelBubble : public juce::Component, public juce::ChangeBroadcaster
{
public:
    // The number is kept for its callers and not used.
    explicit CorvelBubble (float unused);

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    // Nothing happens while the bubble is fully transparent (never faded in).
    void hide();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::ComponentAnimator animator;

private:
    juce::Font font;
    juce::String text;
    float unusedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelBubble)
};

} // namespace corvel
