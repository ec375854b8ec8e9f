#include "widgets/CorvelKnob.h"

#include "processor/CheckedText.h"
#include "widgets/CorvelLookAndFeel.h"

#include "widgets/CorvelKnobBubbles.h"

#include <cmath>

namespace corvel
{

namespace
{
constexpr LockLearnMenuIds knobMenuIds { 1, 2, 3, 4, 5, 6, 7 };
// The first id after the seven shared lock and learn ids, so menuItemChosen can single it out.
constexpr int editValueId = 8;

constexpr float labelGapBelowFrame = 10.0f;
constexpr int labelHeight = 16;
constexpr int lockIconOffset = 2;
constexpr int parameterNameLength = 50;
constexpr int valueTextLength = 4;
constexpr int minimumDragPixels = 8;

// Hide timers, in milliseconds.
constexpr int labelHoverStartMs = 200, labelHoverLeaveMs = 450, labelEditorClosedMs = 50;
constexpr int editBubbleOnPressMs = 150, editBubbleOnValueBubblePressMs = 250, editBubbleOnDragMs = 150;
constexpr int editBubbleOnWheelMs = 150;
constexpr int bubbleOnReleaseMs = 500, bubbleOnLeaveMs = 500, bubbleOnDoubleClickMs = 600, bubbleOnWheelMs = 600;
constexpr int popupHideMs = 500;
} // namespace

CorvelKnob::CorvelKnob()
    : LockLearnControl (static_cast<juce::Component&> (*this), knobMenuIds),
      font (CorvelLookAndFeel::makeFont (14.0f))
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    valueLabel.setVisible (false);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

CorvelKnob::~CorvelKnob()
{
    // Released here rather than with the members, so they go while the knob is still complete.
    editBubble.reset();
    valueBubble.reset();
    popupDisplay.reset();
    contextMenu.setLookAndFeel (nullptr);
}

//==============================================================================
void CorvelKnob::setup (juce::RangedAudioParameter* newParameter, const juce::Image& strip, int numFrames, int x, int y,
                        juce::Slider::SliderStyle style)
{
    // The order matters: attaching stores the name that setFilmStrip puts on the label, and the
    // strip supplies the frame size that setKnobPosition needs.
    attachParameter (newParameter, style);
    setFilmStrip (strip, numFrames);
    labelGap = displayMode == LabelBelow ? labelGapBelowFrame : 0.0f;
    setKnobPosition (x, y, labelGap);
    // The drag distance is half the slider's length but at least 8 pixels: a width of 200 gives
    // 100, a width of 12 gives 8.
    if (style == juce::Slider::LinearHorizontal)
        setMouseDragSensitivity (juce::jmax (minimumDragPixels, getWidth() / 2));
    else if (style == juce::Slider::LinearVertical)
        setMouseDragSensitivity (juce::jmax (minimumDragPixels, getHeight() / 2));
}

void CorvelKnob::attachParameter (juce::RangedAudioParameter* newParameter, juce::Slider::SliderStyle style)
{
    setParameter (newParameter);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (style);
    // Attaching again drops earlier locks. The flags come back on at the end, and only for a knob
    // that has a parameter and a display mode other than NoDisplay.
    lockEnabled = locked = randomLockEnabled = randomLocked = editingEnabled = false;
    lockIcon.setVisible (false);

    if (parameter == nullptr)
    {
        // Without a parameter the knob still works as a plain slider resting at its middle, with
        // locks and value editing left off.
        setRange (0.0, 1.0, 0.001);
        setValue (0.5, juce::dontSendNotification);
        setDoubleClickReturnValue (true, 0.5);
        return;
    }

    const auto steps = parameter->getNumSteps();
    const auto discrete = parameter->isDiscrete() && steps > 1;
    // The interval places the steps evenly on 0 to 1: five steps give 0.25. An interval of 0 means
    // continuous, and the test for more than one step avoids dividing by zero.
    setRange (0.0, 1.0, discrete ? 1.0 / (steps - 1) : 0.0);
    setValue (parameter->getValue(), juce::dontSendNotification);
    setDoubleClickReturnValue (true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);
    if (displayMode != NoDisplay)
        lockEnabled = editingEnabled = randomLockEnabled = true;
}

void CorvelKnob::setParameter (juce::RangedAudioParameter* newParameter)
{
    parameter = newParameter;
    name = parameter != nullptr ? parameter->getName (parameterNameLength) : juce::String();
    setTitle (name);
}

void CorvelKnob::setFilmStrip (const juce::Image& strip, int numFrames)
{
    filmStrip = strip;
    frameCount = numFrames;
    horizontalStrip = false;
    // Frame sizes must be fresh before setKnobPosition below turns them into bounds.
    recomputeStripSizes();
    if (displayMode == LabelBelow)
        setUpValueLabel();
    else
        valueLabel.setVisible (false);
    setKnobPosition (getX(), getY(), labelGap);
    repaint();
}

void CorvelKnob::recomputeStripSizes()
{
    // With fewer than two frames the last index is 0, and getFrameIndex then has only frame 0 to
    // return.
    lastFrame = frameCount >= 2 ? frameCount - 1 : 0;
    stripWidth = filmStrip.isValid() ? filmStrip.getWidth() : 1;
    stripHeight = filmStrip.isValid() ? filmStrip.getHeight() : 1;
    // A frame size of 0 is the mark for "nothing to draw" that drawKnob checks.
    if (frameCount < 1 || ! filmStrip.isValid())
        frameWidth = frameHeight = 0;
    else
    {
        frameWidth = stripWidth;
        // Frames are stacked from top to bottom: a strip 6400 pixels high with 100 frames gives
        // frames 64 pixels high. A remainder is left unused at the bottom.
        frameHeight = stripHeight / frameCount;
    }
    // The cached cut-out may belong to the previous strip, so it is dropped and cut again at the
    // next paint.
    frameImage = {};
    frameImageIndex = -1;
}

void CorvelKnob::setKnobPosition (int x, int y, float gap)
{
    if (displayMode == LabelBelow)
    {
        labelGap = gap;
        const auto width = frameWidth / imageScale;
        // The gap and frame are scaled, the label height is not: a 100-pixel frame with a gap of
        // 10 at scale 2 gives 55 + 16 = 71 pixels.
        setBounds (x, y, width, static_cast<int> ((gap + static_cast<float> (frameHeight)) / static_cast<float> (imageScale))
                                    + labelHeight);
        valueLabel.setBounds (0, (frameHeight + 6) / imageScale, getWidth(), labelHeight);
    }
    else
        // Rounded: a 119-pixel frame shows 60 pixels wide at scale 2.
        setBounds (x, y, juce::roundToInt (static_cast<float> (frameWidth) / static_cast<float> (imageScale)),
                   juce::roundToInt (static_cast<float> (frameHeight) / static_cast<float> (imageScale)));
}

void CorvelKnob::setImageScale (int scale)
{
    // Values below 1 become 1; there is no upper limit. The frame sizes stay in image pixels, and
    // only the bounds are divided by the scale.
    imageScale = juce::jmax (1, scale);
    recomputeStripSizes();
    setKnobPosition (getX(), getY(), labelGap);

    // The icon sits beside the knob in its parent when there is one, at the knob's position plus 2
    // pixels each way, otherwise inside the knob.
    if (auto* parent = getParentComponent())
        attachLockIcon (*parent, getPosition() + juce::Point<int> (lockIconOffset, lockIconOffset));
    else
        attachLockIcon (*this, { lockIconOffset, lockIconOffset });
}

void CorvelKnob::setValueDisplayMode (ValueDisplayMode mode, juce::Component* host)
{
    // The lock flags are not revisited here: attachParameter derives them from the mode in force
    // when it runs.
    displayMode = mode;
    switch (mode)
    {
        case LabelBelow:
            setUpValueLabel();
            valueLabel.setBounds (0, static_cast<int> (static_cast<float> (frameHeight) + labelGap), getWidth(), labelHeight);
            break;
        case PopupBubble:
        case BubbleKnob:
            valueLabel.setVisible (false);
            bubbleHost = host;
            bubbleHostSet = true;
            bubbleDistance = 10;
            arrowLength = mode == PopupBubble ? 15 : -1;
            break;
        case NoDisplay:
            valueLabel.setVisible (false);
            bubbleHost = nullptr;
            bubbleHostSet = false;
            // Disabling the component makes isKnobAndParentEnabled false, which stops drags and
            // wheel movement from reaching the slider.
            setEnabled (false);
            break;
        case NoDisplayNoEdit:
            bubbleHost = nullptr;
            bubbleHostSet = false;
            // Unlike NoDisplay, this leaves the knob enabled: it can be turned, but its value
            // cannot be typed.
            editingEnabled = false;
            break;
    }
}

void CorvelKnob::setUpValueLabel()
{
    addAndMakeVisible (valueLabel);
    valueLabel.setFont (font);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setText (name, juce::dontSendNotification);
    // The label opens its editor on a double click, not on a single one, and keeps the typed text
    // when it loses the focus.
    valueLabel.setEditable (false, true, false);
    // This method runs again with each new strip or mode, and removing first keeps the knob
    // registered once.
    valueLabel.removeListener (this);
    valueLabel.addListener (this);
}

void CorvelKnob::setKnobRange (double minimum, double maximum, double interval)
{
    setRange (minimum, maximum, interval);
}

void CorvelKnob::setKnobValue (double value, juce::NotificationType notification)
{
    setValue (value, notification);
    updateValueLabel();
}

void CorvelKnob::setFrameSource (juce::RangedAudioParameter* source)
{
    // From now on the picture follows this parameter's plain value, while the slider keeps its own
    // value. Null returns the picture to the slider.
    frameSource = source;
    repaint();
}

void CorvelKnob::setBubbleOffset (float, float y) noexcept
{
    bubbleOffset = { 0.0f, y };
}

void CorvelKnob::updateFromParameter()
{
    // During a drag the parameter may still hold an older value, and taking it over would pull the
    // knob back under the user's hand.
    if (interacting || parameter == nullptr)
        return;
    const auto target = static_cast<double> (parameter->getValue());
    if (getValue() != target)
    {
        // Silent, so that a value coming from the parameter is not sent back to it by the
        // listeners.
        setValue (target, juce::dontSendNotification);
        updateValueLabel();
    }
}

void CorvelKnob::updateValueLabel()
{
    valueLabel.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void CorvelKnob::addListeners (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener)
{
    if (sliderListener != nullptr)
    {
        addListener (sliderListener);
        // This second list lets setValueInOneGesture call the drag callbacks itself. A listener
        // added to the slider directly would get the value but not those brackets. The pointers
        // are not owned, so a listener must live as long as the knob can call it.
        gestureListeners.addIfNotAlreadyThere (sliderListener);
    }
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

juce::String CorvelKnob::getTextFromValue (double value)
{
    if (parameter == nullptr)
        return "na";
    return parameter->getText (static_cast<float> (value), valueTextLength);
}

float CorvelKnob::getValueForText (const juce::String& text) const
{
    return parameter != nullptr ? parameter->getValueForText (text) : 0.0f;
}

std::optional<float> CorvelKnob::parseTypedValue (const juce::String& text) const
{
    // The number reader takes "nan" and "inf" (which the range would turn into an
    // end of it): such a text changes nothing.
    if (! std::isfinite (readCheckedDouble (text)))
        return std::nullopt;
    const auto value = getValueForText (text);
    if (! std::isfinite (value))
        return std::nullopt;
    return juce::jlimit (0.0f, 1.0f, value);
}

void CorvelKnob::setValueInOneGesture (double newValue)
{
    // Hosts recording touch automation need a gesture around every write; the
    // slider's own bracket is private to it, so the knob calls its listeners.
    juce::Component::BailOutChecker checker (this);
    for (auto* listener : gestureListeners)
        listener->sliderDragStarted (this);
    if (checker.shouldBailOut())
        return;
    // Synchronous, so the value arrives between the start and end calls; an asynchronous one would
    // come after the gesture had closed.
    setValue (newValue, juce::sendNotificationSync);
    if (checker.shouldBailOut())
        return;
    for (auto* listener : gestureListeners)
        listener->sliderDragEnded (this);
}

//==============================================================================
int CorvelKnob::getFrameIndex() const
{
    if (frameSource != nullptr)
    {
        // The source's plain value is itself the frame number: a value of 3 shows frame 3, limited
        // to the strip's last frame.
        const auto plain = frameSource->convertFrom0to1 (frameSource->getValue());
        return juce::jlimit (0, lastFrame, juce::roundToInt (plain));
    }
    const auto length = getRangeLength();
    // An empty range would divide by zero below.
    if (length == 0.0 || lastFrame <= 0)
        return 0;
    // The fraction is cut off: with 100 frames, 0.5 gives 49.5 and so frame 49, and the last frame
    // appears only at the maximum.
    const auto frame = static_cast<int> ((getValue() - getMinimum()) / length * lastFrame);
    return juce::jlimit (0, lastFrame, frame);
}

const juce::Image& CorvelKnob::getFrameImage (int frame)
{
    // One frame cut out of the strip (sharing its pixels): whole strips are taller
    // than a GPU texture may be, so an accelerated renderer is only ever given a frame.
    if (frame != frameImageIndex || ! frameImage.isValid())
    {
        const auto source = horizontalStrip ? juce::Rectangle<int> (frame * frameWidth, 0, frameWidth, frameHeight)
                                            : juce::Rectangle<int> (0, frame * frameHeight, frameWidth, frameHeight);
        // Only the latest frame is kept, so repainting an unmoved knob cuts nothing. The returned
        // reference changes its picture when another frame is asked for.
        frameImage = filmStrip.getClippedImage (source);
        frameImageIndex = frame;
    }
    return frameImage;
}

void CorvelKnob::paint (juce::Graphics& g)
{
    float proportion = 0.0f;
    if (frameSource != nullptr)
    {
        const auto steps = parameter != nullptr ? parameter->getNumSteps() : lastFrame + 1;
        const auto plain = juce::roundToInt (frameSource->convertFrom0to1 (frameSource->getValue()));
        // Plain value 2 of five steps gives 0.5. drawKnob below does not read this proportion; it
        // takes its picture from getFrameIndex.
        proportion = steps > 1 ? static_cast<float> (plain) / static_cast<float> (steps - 1) : 0.0f;
    }
    else if (getMaximum() > getMinimum())
        proportion = static_cast<float> (valueToProportionOfLength (getValue()));

    // The frame fills the top of the component only, which leaves the space below it free for the
    // label.
    drawKnob (g, { 0, 0, juce::roundToInt (static_cast<float> (frameWidth) / static_cast<float> (imageScale)),
                   juce::roundToInt (static_cast<float> (frameHeight) / static_cast<float> (imageScale)) },
              juce::jlimit (0.0f, 1.0f, proportion));
}

void CorvelKnob::drawKnob (juce::Graphics& g, juce::Rectangle<int> destination, float)
{
    // These checks also protect the divisions by the frame size further down.
    if (! filmStrip.isValid() || frameCount < 1 || frameWidth <= 0 || frameHeight <= 0)
        return;
    if (! g.getClipBounds().intersects (destination))
        return;

    const auto& frame = getFrameImage (getFrameIndex());
    // The frame is scaled first and then moved, so the destination's offset is not scaled with it.
    // A 128-pixel frame in a 64-pixel destination gets the factor 0.5.
    g.drawImageTransformed (frame, juce::AffineTransform::scale (static_cast<float> (destination.getWidth()) / static_cast<float> (frameWidth),
                                                                 static_cast<float> (destination.getHeight()) / static_cast<float> (frameHeight))
                                       .translated (static_cast<float> (destination.getX()),
                                                    static_cast<float> (destination.getY())));
}

//==============================================================================
void CorvelKnob::rebuildPopupMenu()
{
    contextMenu.clear();
    if (editingEnabled)
    {
        contextMenu.addItem (editValueId, "Edit Value");
        if (learnEnabled || lockEnabled)
            contextMenu.addSeparator();
    }
    if (learnEnabled)
    {
        addMidiLearnSubmenu (contextMenu);
        contextMenu.addSeparator();
    }
    if (lockEnabled)
        addParameterLockItems (contextMenu, true);
}

void CorvelKnob::menuItemChosen (int resultId)
{
    if (resultId == editValueId)
        showEditValueBubble();
    else
        applyLockLearnResult (resultId);
}

void CorvelKnob::showContextMenu()
{
    rebuildPopupMenu();
    juce::Component* target = this;
    // Both levels are checked, so a knob without a grandparent opens the menu on itself.
    if (menuTargetGrandparent && getParentComponent() != nullptr && getParentComponent()->getParentComponent() != nullptr)
        target = getParentComponent()->getParentComponent();
    showMenu (target);
}

//==============================================================================
bool CorvelKnob::isKnobAndParentEnabled() const
{
    const auto* parent = getParentComponent();
    return isEnabled() && (parent == nullptr || parent->isEnabled());
}

void CorvelKnob::mouseDown (const juce::MouseEvent& e)
{
    interacting = true;
    const auto m = getModifiers (e);

    if (m.isAltDown())
    {
        if (isKnobAndParentEnabled())
            juce::Slider::mouseDoubleClick (e); // the default, inside one gesture
        return;
    }

    if (m.isShiftDown() && editingEnabled)
    {
        showEditValueBubble();
        return;
    }

    if (m.isRightButtonDown())
    {
        if (editingEnabled || lockEnabled || randomLockEnabled || learnEnabled)
        {
            showContextMenu();
            return;
        }
    }
    else if (editingEnabled && editBubble != nullptr)
        editBubble->hideAfter (editBubbleOnPressMs);

    if (displayMode == PopupBubble && popupDisplay == nullptr)
        showPopupDisplay (false);
    else if (displayMode == BubbleKnob)
    {
        if (editingEnabled && editBubble != nullptr)
            editBubble->hideAfter (editBubbleOnValueBubblePressMs);
        showBubbleKnob (false);
    }

    juce::Slider::mouseDown (e);
}

void CorvelKnob::mouseDrag (const juce::MouseEvent& e)
{
    interacting = true;
    if (isKnobAndParentEnabled())
        juce::Slider::mouseDrag (e);

    if (displayMode == LabelBelow)
        updateValueLabel();
    else if (displayMode == PopupBubble)
        showPopupDisplay (true);
    else if (displayMode == BubbleKnob && ! e.mods.isShiftDown())
    {
        if (editBubble != nullptr)
            editBubble->hideAfter (editBubbleOnDragMs);
        showBubbleKnob (false);
    }

    if (editingEnabled && editBubble != nullptr)
        editBubble->hide();
}

void CorvelKnob::mouseUp (const juce::MouseEvent& e)
{
    // From here on updateFromParameter may set the slider again.
    interacting = false;
    if (displayMode == PopupBubble && popupDisplay != nullptr)
        popupDisplay->hideAfter (popupHideMs);
    else if (displayMode == BubbleKnob && valueBubble != nullptr)
        valueBubble->hideAfter (bubbleOnReleaseMs);
    juce::Slider::mouseUp (e);
}

void CorvelKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double clicks passed on from another component do not reset the knob.
    if (e.eventComponent == this && isKnobAndParentEnabled())
        juce::Slider::mouseDoubleClick (e);

    if (displayMode == BubbleKnob && valueBubble != nullptr)
    {
        // Read after the reset, so the bubble shows the value the knob has returned to.
        valueBubble->setText (getTextFromValue (getValue()));
        valueBubble->fadeIn (false);
        valueBubble->hideAfter (bubbleOnDoubleClickMs);
    }
}

void CorvelKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (displayMode == LabelBelow)
        updateValueLabel();

    const auto step = getInterval();
    if (parameter != nullptr && parameter->isDiscrete() && step > 0.0)
    {
        // A horizontal-only scroll has no direction for a switch: it goes to the parent.
        if (wheel.deltaY == 0.0f)
        {
            juce::Component::mouseWheelMove (e, wheel);
            return;
        }
        const auto direction = wheel.deltaY > 0.0f ? step : -step;
        const auto sign = wheel.isReversed ? -1.0 : 1.0;
        // Rounding to a multiple of the step keeps the value on the grid. With a step of 0.25,
        // moving up from 0.5 gives 0.75; from 1.0 it gives 1.25, which exceeds the maximum and
        // wraps to 0.
        auto newValue = std::round ((sign * direction + getValue()) / step) * step;
        if (newValue > getMaximum())
            newValue = getMinimum();
        else if (newValue < getMinimum())
            newValue = getMaximum();
        // Each wheel step of a switch is a complete gesture of its own.
        setValueInOneGesture (newValue);
        updateValueLabel();
    }
    else if (isKnobAndParentEnabled())
        juce::Slider::mouseWheelMove (e, wheel);
    else
        juce::Component::mouseWheelMove (e, wheel);

    if (displayMode == PopupBubble)
    {
        // Noted before showPopupDisplay, which may create the popup; the hide delay here is for
        // one that was already there.
        const auto existed = popupDisplay != nullptr;
        showPopupDisplay (false);
        if (existed && popupDisplay != nullptr)
            popupDisplay->hideAfter (popupHideMs);
    }
    else if (displayMode == BubbleKnob)
    {
        if (editingEnabled && editBubble != nullptr)
            editBubble->hideAfter (editBubbleOnWheelMs);
        const auto existed = valueBubble != nullptr;
        showBubbleKnob (false);
        if (existed)
            valueBubble->hideAfter (bubbleOnWheelMs);
    }
}

void CorvelKnob::mouseEnter (const juce::MouseEvent& e)
{
    // The timer repeats, so the label keeps following the value while the pointer stays over the
    // knob.
    if (displayMode == LabelBelow)
        startTimer (0, labelHoverStartMs);
    juce::Slider::mouseEnter (e);
}

void CorvelKnob::mouseExit (const juce::MouseEvent& e)
{
    if (displayMode == LabelBelow && ! valueLabel.isBeingEdited())
        startTimer (0, labelHoverLeaveMs);
    else if (displayMode == PopupBubble && popupDisplay != nullptr)
        popupDisplay->hideAfter (popupHideMs);
    else if (displayMode == BubbleKnob && valueBubble != nullptr)
        valueBubble->hideAfter (bubbleOnLeaveMs);
    juce::Slider::mouseExit (e);
}

void CorvelKnob::timerCallback (int timerId)
{
    if (timerId != 0)
        return;
    // Setting a label's text closes its open editor, so refreshing stops while the user types;
    // editorHidden starts the timer again.
    if (valueLabel.isBeingEdited())
    {
        stopTimer (0);
        return;
    }
    if (isMouseOverOrDragging() || valueLabel.isMouseOver())
        updateValueLabel();
    else
        stopTimer (0);
}

void CorvelKnob::visibilityChanged()
{
    juce::Slider::visibilityChanged();
    updateLockIconVisibility();
}

void CorvelKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

//==============================================================================
void CorvelKnob::labelTextChanged (juce::Label*)
{
    if (const auto value = parseTypedValue (valueLabel.getText()))
        setValueInOneGesture (*value);
    // Runs for rejected text too, replacing what was typed with the text of the value in force.
    updateValueLabel();
}

void CorvelKnob::editorShown (juce::Label*, juce::TextEditor& editor)
{
    selectAllForTyping (editor);
    valueLabel.setTopLeftPosition (getWidth() / 2 - 35, valueLabel.getY());
}

void CorvelKnob::editorHidden (juce::Label*, juce::TextEditor&)
{
    // The same placement as in setKnobPosition, so the two have to be changed together.
    valueLabel.setBounds (0, (frameHeight + 6) / imageScale, getWidth(), labelHeight);
    startTimer (0, labelEditorClosedMs);
}

} // namespace corvel
