#pragma once

// The control behind every knob, fader and multi-position switch: a slider bound
// to one host parameter and drawn from a film strip (all frames of the control in
// one image, stacked), showing the frame that matches its value. Around it: the
// value display (a label, a pointing bubble or a rounded value bubble), typed
// entry, Alt-click and double-click reset, wheel steps for discrete parameters,
// and the lock and MIDI-learn menu with an "Edit Value" item.
//
// The knob never writes its parameter from a drag: the editor window, its slider
// listener, writes it between the drag-start and drag-end callbacks and brings
// the knob back in line on its refresh timer. Typed entry writes the parameter.

#include "widgets/LockLearnControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace corvel
{

class CorvelKnob : public juce::Slider,
                   public LockLearnControl,
                   public juce::Label::Listener,
                   private juce::MultiTimer
{
public:
    enum ValueDisplayMode
    {
        LabelBelow = 0,
        PopupBubble = 1,
        BubbleKnob = 2,
        NoDisplay = 3,
        NoDisplayNoEdit = 4
    };

    class CorvelBubbleKnob;
    class PopupDisplayComponent;
    class CorvelBubbleEditValueKnob;

    CorvelKnob();
    ~CorvelKnob() override;

    // Binds the parameter, takes the strip and places the knob: the one call that makes it usable.
    void setup (juce::RangedAudioParameter* parameter, const juce::Image& filmStrip, int frameCount, int x, int y,
                juce::Slider::SliderStyle style);
    void attachParameter (juce::RangedAudioParameter* parameter, juce::Slider::SliderStyle style);
    void setParameter (juce::RangedAudioParameter* parameter);
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    void setFilmStrip (const juce::Image& filmStrip, int frameCount);
    void setKnobPosition (int x, int y, float labelGap);
    // Strip pixels per screen pixel (the editor's images are drawn at 2).
    void setImageScale (int scale);
    void setValueDisplayMode (ValueDisplayMode mode, juce::Component* bubbleHost);
    ValueDisplayMode getValueDisplayMode() const noexcept { return displayMode; }
    void setKnobRange (double minimum, double maximum, double interval);
    void setKnobValue (double value, juce::NotificationType notification);
    // The frame follows this parameter's plain value (a switch's choice index).
    void setFrameSource (juce::RangedAudioParameter* source);

    // Editor refresh: the slider takes the parameter's value unless the user holds the knob.
    void updateFromParameter();
    void updateValueLabel();

    void setLeftHanded (bool shouldBeLeftHanded) noexcept { leftHanded = shouldBeLeftHanded; }
    bool isLeftHanded() const noexcept { return leftHanded; }
    void setBubbleAlpha (float alpha) noexcept { bubbleAlpha = alpha; }
    void setPopupPlacement (int placement) noexcept { popupPlacement = placement; }
    // Only the vertical shift is kept.
    void setBubbleOffset (float x, float y) noexcept;
    juce::Point<float> getBubbleOffset() const noexcept { return bubbleOffset; }
    void setEditBubbleWidth (int width) noexcept { editBubbleWidth = width; }
    void setMenuTargetGrandparent (bool shouldTarget = true) noexcept { menuTargetGrandparent = shouldTarget; }
    void enableEditValue (bool shouldBeEnabled) noexcept { editingEnabled = shouldBeEnabled; }
    bool isEditingEnabled() const noexcept { return editingEnabled; }
    bool isInteracting() const noexcept { return interacting; }

    void addListeners (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener);

    void rebuildPopupMenu() override;
    void menuItemChosen (int resultId) override;
    void showContextMenu();

    // Bubbles, made on first use and children of the bubble host.
    void showPopupDisplay (bool repaintTwice);
    void showBubbleKnob (bool fast);
    void showEditValueBubble();
    void hideEditValueBubbleSoon();
    CorvelBubbleKnob* getValueBubble() const noexcept { return valueBubble.get(); }
    PopupDisplayComponent* getPopupDisplay() const noexcept { return popupDisplay.get(); }
    CorvelBubbleEditValueKnob* getEditBubble() const noexcept { return editBubble.get(); }

    float getValueForText (const juce::String& text) const;
    int getFrameIndex() const;
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    juce::ModifierKeys getModifiers (const juce::MouseEvent& e) const { return eventModifiers (e, leftHanded); }

    // Draws the frame for the value into the destination (proportion 0..1 of the travel).
    virtual void drawKnob (juce::Graphics& g, juce::Rectangle<int> destination, float proportion);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    juce::String getTextFromValue (double value) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    juce::Label& getValueLabel() noexcept { return valueLabel; }

private:
    friend class CorvelBubbleKnob;
    friend class PopupDisplayComponent;
    friend class CorvelBubbleEditValueKnob;

    void timerCallback (int timerId) override;
    bool isKnobAndParentEnabled() const;
    double getRangeLength() const { return getMaximum() - getMinimum(); }
    void recomputeStripSizes();
    void setUpValueLabel();
    // Sets the slider inside one change gesture of the editor's listeners.
    void setValueInOneGesture (double newValue);
    // A typed text as a normalised value; nothing for a text that reads as no number.
    std::optional<float> parseTypedValue (const juce::String& text) const;
    juce::Rectangle<int> getBoundsInBubbleHost() const;
    const juce::Image& getFrameImage (int frame);

    juce::RangedAudioParameter* parameter = nullptr;
    juce::RangedAudioParameter* frameSource = nullptr;
    juce::String name;

    juce::Image filmStrip;
    juce::Image frameImage; // the current frame, a clipped view of the strip
    int frameImageIndex = -1;
    int frameCount = 0, lastFrame = 0;
    bool horizontalStrip = false;
    int frameWidth = 0, frameHeight = 0;
    int stripWidth = 1, stripHeight = 1;
    int imageScale = 1;

    ValueDisplayMode displayMode = LabelBelow;
    float labelGap = 0.0f;
    juce::Label valueLabel;
    juce::Font font;

    bool leftHanded = false;
    bool interacting = false;
    bool editingEnabled = false;
    bool menuTargetGrandparent = false;

    juce::Component* bubbleHost = nullptr;
    bool bubbleHostSet = false;
    float bubbleAlpha = 0.95f;
    int bubbleDistance = 10, arrowLength = 15;
    int popupPlacement = 15;
    juce::Point<float> bubbleOffset;
    int editBubbleWidth = -1;

    juce::Array<juce::Slider::Listener*> gestureListeners;

    std::unique_ptr<CorvelBubbleKnob> valueBubble;
    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    std::unique_ptr<CorvelBubbleEditValueKnob> editBubble;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelKnob)
};

} // namespace corvel
