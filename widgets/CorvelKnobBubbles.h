#pragma once

// The knob's three bubbles, each a child of the knob's bubble host so that it can
// draw outside the knob and above its neighbours: the rounded value bubble under
// the knob, the pointing bubble, and the typed-entry bubble.

#include "widgets/CorvelKnob.h"

namespace corvel
{

class CorvelKnob::CorvelBubbleKnob : public juce::Component,
                                     private juce::Timer
{
public:
    explicit CorvelBubbleKnob (CorvelKnob& owner);

    // Places the bubble under the knob, sized to the text.
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    // From fully transparent to the knob's bubble alpha (10 ms fast, else 300 ms).
    void fadeIn (bool fast);
    // To transparent through a proxy image; the bubble itself hides at once.
    void fadeOut (bool fast);
    void hideAfter (int milliseconds) { startTimer (milliseconds); }
    bool isHideTimerRunning() const noexcept { return isTimerRunning(); }
    int getHideTimerInterval() const noexcept { return getTimerInterval(); }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    CorvelKnob& owner;
    juce::Font font;
    juce::String text;
    float targetAlpha;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE (CorvelBubbleKnob)
};

class CorvelKnob::PopupDisplayComponent : public juce::BubbleComponent,
                                          private juce::Timer
{
public:
    explicit PopupDisplayComponent (CorvelKnob& owner);

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    // When the timer fires the knob lets go of the bubble and it is deleted.
    void hideAfter (int milliseconds) { startTimer (milliseconds); }
    bool isHideTimerRunning() const noexcept { return isTimerRunning(); }

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

private:
    void timerCallback() override;

    CorvelKnob& owner;
    juce::Font font;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE (PopupDisplayComponent)
};

class CorvelKnob::CorvelBubbleEditValueKnob : public juce::Component,
                                              private juce::Timer,
                                              private juce::TextEditor::Listener
{
public:
    explicit CorvelBubbleEditValueKnob (CorvelKnob& owner);
    ~CorvelBubbleEditValueKnob() override;

    // Shows the text in the given bounds, fades in when transparent and takes the focus.
    void open (const juce::String& valueText, juce::Rectangle<int> bounds);
    // A 300 ms fade through a proxy image; the bubble itself hides at once.
    void hide();
    void hideAfter (int milliseconds) { startTimer (milliseconds); }
    bool isHideTimerRunning() const noexcept { return isTimerRunning(); }
    int getHideTimerInterval() const noexcept { return getTimerInterval(); }

    juce::TextEditor& getTextEditor() noexcept { return editor; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    CorvelKnob& owner;
    juce::TextEditor editor;
    float targetAlpha;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE (CorvelBubbleEditValueKnob)
};

// Selects the whole typed value with the caret after its last character, where one
// types on; the framework's select-all leaves the caret before the first.
void selectAllForTyping (juce::TextEditor& editor);

} // namespace corvel
