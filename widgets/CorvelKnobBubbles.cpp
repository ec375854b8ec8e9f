#include "widgets/CorvelKnobBubbles.h"

#include "widgets/CorvelLookAndFeel.h"

#include <cmath>

namespace corvel
{

namespace
{
constexpr int fadeMs = 300, fastFadeInMs = 10, fastFadeOutMs = 20;
constexpr int bubbleGapBelowKnob = 5;
constexpr int editBubbleHeight = 28, editBubbleMinimumWidth = 50;
constexpr int editTextLength = 12;
constexpr int escapeHideMs = 250, focusLostHideMs = 500, editBubbleSoonMs = 100;
constexpr float bubbleCornerRadius = 9.0f;
constexpr juce::uint32 editTextColour = 0xff202020;

void paintBubbleBody (juce::Graphics& g, const juce::Component& bubble, const juce::Component& owner)
{
    // Inset by one pixel so that the outline, stroked half inside and half outside this rectangle,
    // is not clipped at the component's edge.
    const auto body = bubble.getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (owner.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillRoundedRectangle (body, bubbleCornerRadius);
    g.setColour (owner.findColour (juce::BubbleComponent::outlineColourId));
    g.drawRoundedRectangle (body, bubbleCornerRadius, 1.0f);
}

// Hidden at once, the fade carried by a proxy image. A bubble that cannot fade
// (its window not on screen) goes transparent at once, or it would never fade in again.
void fadeOutAndHide (juce::Component& bubble, juce::ComponentAnimator& animator, int milliseconds)
{
    animator.cancelAnimation (&bubble, false); // a fade-in still running would bring it back
    if (bubble.getAlpha() > 0.0f && bubble.isShowing())
        animator.animateComponent (&bubble, bubble.getBounds(), 0.0f, milliseconds, true, 1.0, 1.0);
    else
        bubble.setAlpha (0.0f);
    // The proxied fade has already hidden the bubble; this covers the branch that only sets alpha.
    bubble.setVisible (false);
}

// Adds the bubble without making it visible, so it cannot flash up before it has text and bounds.
// The host does not own it, the knob's unique_ptr does. With a null host the bubble stays without
// a parent.
void addToHost (juce::Component& bubble, juce::Component* host)
{
    if (host != nullptr && bubble.getParentComponent() != host)
        host->addChildComponent (bubble);
}
} // namespace

//==============================================================================
CorvelKnob::CorvelBubbleKnob::CorvelBubbleKnob (CorvelKnob& knob)
    : owner (knob), font (knob.getLookAndFeel().getSliderPopupFont (knob)), targetAlpha (knob.bubbleAlpha)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&knob.getLookAndFeel());
    // Clicks pass through to whatever lies beneath, so the bubble never takes the mouse from a
    // control it covers.
    setInterceptsMouseClicks (false, false);
    setAlpha (0.0f);
    setVisible (false);
}

void CorvelKnob::CorvelBubbleKnob::setText (const juce::String& newText)
{
    // Jumps to the end of a running fade, since the animation holds the old bounds as its target
    // and would pull the bubble back to them. A fade-in ends at full alpha, a fade-out at zero and
    // hidden.
    animator.cancelAnimation (this, true);
    text = newText;
    const auto textWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
    const auto knobArea = owner.getBoundsInBubbleHost();
    // Centres the bubble on the knob, with 20 pixels of padding around the text. A knob at x 100,
    // 40 wide, with a 30 pixel text gives 100 + (40 - 30 - 20) / 2 = 95 and a width of 51.
    const auto x = static_cast<int> (static_cast<float> (knobArea.getX()) + owner.bubbleOffset.x)
                   + (knobArea.getWidth() - textWidth - 20) / 2;
    const auto y = static_cast<int> (static_cast<float> (knobArea.getY()) + owner.bubbleOffset.y)
                   + knobArea.getHeight() + bubbleGapBelowKnob;
    setBounds (x, y, textWidth + 21, 3 + static_cast<int> (1.6f * font.getHeight()));
    repaint();
}

void CorvelKnob::CorvelBubbleKnob::fadeIn (bool fast)
{
    // Stops a pending hide even when the bubble is already visible and the rest is skipped.
    stopTimer();
    if (getAlpha() > 0.0f)
        return;
    setVisible (true);
    animator.animateComponent (this, getBounds(), targetAlpha, fast ? fastFadeInMs : fadeMs, false, 1.0, 1.0);
}

void CorvelKnob::CorvelBubbleKnob::fadeOut (bool fast)
{
    // juce::Timer repeats until stopped, so this is what makes hideAfter fire only once.
    stopTimer();
    fadeOutAndHide (*this, animator, fast ? fastFadeOutMs : fadeMs);
}

void CorvelKnob::CorvelBubbleKnob::timerCallback()
{
    fadeOut (false);
}

void CorvelKnob::CorvelBubbleKnob::paint (juce::Graphics& g)
{
    paintBubbleBody (g, *this, owner);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId));
    g.setFont (font);
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
CorvelKnob::PopupDisplayComponent::PopupDisplayComponent (CorvelKnob& knob)
    : owner (knob), font (knob.getLookAndFeel().getSliderPopupFont (knob))
{
    setAlwaysOnTop (true);
    setLookAndFeel (&knob.getLookAndFeel());
    // Placement and alpha are read only here. As this bubble is deleted after its timed hide, the
    // next one picks up changed settings.
    setAllowedPlacement (knob.popupPlacement);
    setAlpha (knob.bubbleAlpha);
}

void CorvelKnob::PopupDisplayComponent::setText (const juce::String& newText)
{
    // Only stores the text; the size follows when setPosition asks for getContentSize, so the text
    // must be set first.
    text = newText;
}

void CorvelKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    width = static_cast<int> (std::ceil (font.getStringWidthFloat (text))) + 18;
    height = static_cast<int> (font.getHeight() * 1.6f);
}

void CorvelKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

void CorvelKnob::PopupDisplayComponent::timerCallback()
{
    stopTimer();
    // The knob's pointer is cleared before this bubble is deleted; nothing of it is touched afterwards.
    owner.popupDisplay.reset();
}

//==============================================================================
void selectAllForTyping (juce::TextEditor& editor)
{
    editor.setCaretPosition (0);
    editor.moveCaretToEnd (true);
}

//==============================================================================
CorvelKnob::CorvelBubbleEditValueKnob::CorvelBubbleEditValueKnob (CorvelKnob& knob)
    : owner (knob), targetAlpha (knob.bubbleAlpha)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&knob.getLookAndFeel());
    setWantsKeyboardFocus (true);
    editor.setMultiLine (false);
    editor.setJustification (juce::Justification::centred);
    editor.setFont (CorvelLookAndFeel::makeFont (14.0f));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (editTextColour));
    editor.setText ("0", juce::dontSendNotification);
    editor.setWantsKeyboardFocus (true);
    editor.addListener (this);
    addAndMakeVisible (editor);
    setAlpha (0.0f);
    setVisible (false);
}

CorvelKnob::CorvelBubbleEditValueKnob::~CorvelBubbleEditValueKnob()
{
    // Unregistered first, so the editor cannot call back into a bubble that is being destroyed.
    editor.removeListener (this);
    setLookAndFeel (nullptr);
}

void CorvelKnob::CorvelBubbleEditValueKnob::open (const juce::String& valueText, juce::Rectangle<int> bounds)
{
    // A fade-out still running keeps the bubble hidden at full alpha until it ends;
    // finish it, or the bubble would take the focus unseen.
    animator.cancelAnimation (this, true);

    setBounds (bounds);
    editor.setBounds (0, -2, bounds.getWidth(), editBubbleHeight);
    editor.setText (valueText, juce::dontSendNotification);
    repaint();

    if (targetAlpha >= getAlpha())
    {
        stopTimer();
        if (getAlpha() <= 0.0f)
        {
            setVisible (true);
            animator.animateComponent (this, getBounds(), targetAlpha, fadeMs, false, 1.0, 1.0);
        }
    }
    selectAllForTyping (editor);
    editor.grabKeyboardFocus();
}

void CorvelKnob::CorvelBubbleEditValueKnob::hide()
{
    stopTimer();
    fadeOutAndHide (*this, animator, fadeMs);
}

void CorvelKnob::CorvelBubbleEditValueKnob::timerCallback()
{
    hide();
}

void CorvelKnob::CorvelBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
{
    auto* parameter = owner.parameter;
    if (parameter == nullptr)
        return;
    if (const auto value = owner.parseTypedValue (editor.getText()))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (*value);
        parameter->endChangeGesture();
    }
    editor.setText (parameter->getText (parameter->getValue(), editTextLength), juce::dontSendNotification);
    selectAllForTyping (editor);
    editor.grabKeyboardFocus();
}

void CorvelKnob::CorvelBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    startTimer (escapeHideMs);
}

void CorvelKnob::CorvelBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
{
    // Reopening the bubble within this delay stops the timer in open, so it stays up.
    startTimer (focusLostHideMs);
}

void CorvelKnob::CorvelBubbleEditValueKnob::paint (juce::Graphics& g)
{
    paintBubbleBody (g, *this, owner);
}

//==============================================================================
juce::Rectangle<int> CorvelKnob::getBoundsInBubbleHost() const
{
    auto* parent = getParentComponent();
    // With the host as direct parent the bounds are already in its coordinates, and without a host
    // or parent there is nothing to convert. Otherwise a knob at (10, 20) in a panel at (200, 50)
    // of the host becomes (210, 70).
    if (bubbleHost == nullptr || parent == nullptr || parent == bubbleHost)
        return getBounds();
    return bubbleHost->getLocalArea (parent, getBounds());
}

void CorvelKnob::showBubbleKnob (bool fast)
{
    if (valueBubble == nullptr)
    {
        valueBubble = std::make_unique<CorvelBubbleKnob> (*this);
        if (bubbleHostSet)
            addToHost (*valueBubble, bubbleHost);
    }
    // Must come before the alpha test: setText finishes a running fade, so a bubble caught fading
    // out reads zero and is faded in again.
    valueBubble->setText (getTextFromValue (getValue()));
    if (bubbleAlpha > valueBubble->getAlpha())
        valueBubble->fadeIn (fast);
}

void CorvelKnob::showPopupDisplay (bool repaintTwice)
{
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this);
        if (bubbleHostSet)
            addToHost (*popupDisplay, bubbleHost);
    }
    popupDisplay->setVisible (true);
    popupDisplay->setText (getTextFromValue (getValue()));
    // The position is worked out in the parent's coordinates, so it is skipped for a bubble
    // without one.
    if (popupDisplay->getParentComponent() != nullptr)
        popupDisplay->setPosition (this, bubbleDistance, arrowLength);
    popupDisplay->repaint();
    if (repaintTwice)
        popupDisplay->repaint();
}

void CorvelKnob::showEditValueBubble()
{
    if (parameter == nullptr)
        return;
    if (editBubble == nullptr)
    {
        editBubble = std::make_unique<CorvelBubbleEditValueKnob> (*this);
        addToHost (*editBubble, bubbleHost);
    }

    // A set width of 1 or more is used as it is; otherwise the bubble is as wide as the knob but
    // at least 50, so a 40 pixel knob gets 50.
    const auto width = editBubbleWidth >= 1 ? editBubbleWidth : juce::jmax (editBubbleMinimumWidth, getWidth());
    const auto knobArea = getBoundsInBubbleHost();
    // Shifts left by half the excess width: for a 50 pixel bubble under a 40 pixel knob at x 100,
    // 100 - 5 = 95. A narrower bubble shifts right instead.
    const auto x = static_cast<int> (bubbleOffset.x + static_cast<float> (knobArea.getX())) - (width - knobArea.getWidth()) / 2;
    const auto y = static_cast<int> (static_cast<float> (knobArea.getY()) + bubbleOffset.y) + knobArea.getHeight() + bubbleGapBelowKnob;
    editBubble->open (parameter->getText (parameter->getValue(), editTextLength), { x, y, width, editBubbleHeight });
}

void CorvelKnob::hideEditValueBubbleSoon()
{
    // Does nothing if the bubble was never opened; otherwise it replaces any longer delay already
    // running.
    if (editBubble != nullptr)
        editBubble->hideAfter (editBubbleSoonMs);
}

} // namespace corvel
