/*
 * Shows one of two images by toggle state and turns presses into one of three behaviours:
 * toggling, push (on, then off shortly after release) or momentary (which also writes 1 and then 0
 * to the parameter). mouseDown decides between a normal press and the lock and learn menu, and
 * mouseUp relies on that decision through normalPressDown. Other state changes reach the outside
 * through the button's listeners; updateFromParameter brings the parameter's value back silently.
 * Images must be set before the scale, because the button's size is derived from the off image.
 */
#include "widgets/CorvelButton.h"

namespace corvel
{

namespace
{
// These can start at 1 because the button has no entries of its own: menuItemChosen passes each
// result straight to the lock and learn handling.
constexpr LockLearnMenuIds buttonMenuIds { 1, 2, 3, 4, 5, 6, 7 };
constexpr int setupSize = 50;
constexpr int lockIconOffset = 2;
constexpr float wheelThreshold = 0.01f;
} // namespace

CorvelButton::CorvelButton()
    : LockLearnControl (static_cast<juce::Component&> (*this), buttonMenuIds)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

CorvelButton::~CorvelButton()
{
    contextMenu.setLookAndFeel (nullptr);
}

void CorvelButton::setup (CorvelParameterBool* newParameter, const juce::Image& off, const juce::Image& on, int x, int y)
{
    setBounds (x, y, setupSize, setupSize);
    setButtonImages (off, on);
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);
    parameter = newParameter;
    if (parameter != nullptr)
    {
        lockEnabled = true;
        updateFromParameter();
        setTitle (parameter->getName (50));
    }
    // Needs the image size stored by setButtonImages above, and replaces the size set so far with
    // the scaled one; the position stays.
    setImageScale (imageScale);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

void CorvelButton::setupWithListener (const juce::Image& off, const juce::Image& on, int x, int y,
                                      juce::Button::Listener* listener)
{
    setBounds (x, y, setupSize, setupSize);
    setButtonImages (off, on);
    if (listener != nullptr)
    {
        // Removing first leaves a single registration when setup is repeated with the same
        // listener.
        removeListener (listener);
        addListener (listener);
    }
    setTriggeredOnMouseDown (true);
}

void CorvelButton::setButtonImages (const juce::Image& off, const juce::Image& on)
{
    offImage = off;
    onImage = on;
    // The first argument resizes the button to a valid off image, so the 50 by 50 bounds given by
    // the setup methods last only when that image is empty. The empty middle image is the hover
    // one; paintButton picks by toggle state alone.
    setImages (true, true, true,
               off, 1.0f, juce::Colours::transparentBlack,
               {}, 1.0f, juce::Colours::transparentBlack,
               on, 1.0f, juce::Colours::transparentBlack);
    imageWidth = off.isValid() ? off.getWidth() : 0;
    imageHeight = off.isValid() ? off.getHeight() : 0;
}

// A scale outside 1 to 3 falls back to 1. The division drops fractions: an off image 45 pixels
// wide at scale 2 gives a button 22 wide. Without a valid off image the size becomes 0 by 0 and
// paintButton draws nothing.
void CorvelButton::setImageScale (int scale)
{
    imageScale = (scale >= 1 && scale <= 3) ? scale : 1;
    setSize (imageWidth / imageScale, imageHeight / imageScale);

    // With a parent the icon goes into the parent's coordinates, so it is placed from the button's
    // position at this moment; without one it sits inside the button.
    if (auto* parent = getParentComponent())
        attachLockIcon (*parent, getPosition() + juce::Point<int> (lockIconOffset, lockIconOffset));
    else
        attachLockIcon (*this, { lockIconOffset, lockIconOffset });
}

void CorvelButton::addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
{
    if (buttonListener != nullptr)
    {
        removeListener (buttonListener);
        addListener (buttonListener);
    }
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

// Sends no notification, so a value coming from the parameter isn't reported to the listeners as a
// click.
void CorvelButton::updateFromParameter()
{
    if (parameter != nullptr)
        setToggleState (parameter->get(), juce::dontSendNotification);
}

void CorvelButton::setParameterLocked (bool shouldBeLocked)
{
    if (! lockEnabled)
    {
        locked = true;
        return;
    }
    locked = shouldBeLocked;
    lockIcon.setVisible (shouldBeLocked);
    lockIcon.toFront (false);
    visibilityChanged();
}

void CorvelButton::rebuildPopupMenu()
{
    contextMenu.clear();
    addLockThenLearnItems (contextMenu);
}

void CorvelButton::menuItemChosen (int resultId)
{
    applyLockLearnResult (resultId);
}

// The begin and end calls mark the write as one complete user gesture for the host, which matters
// when it records automation.
void CorvelButton::writeParameterInGesture (float normalisedValue)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalisedValue);
    parameter->endChangeGesture();
}

void CorvelButton::mouseDown (const juce::MouseEvent& e)
{
    const auto m = eventModifiers (e, leftHanded);
    normalPressDown = ! isMenuPress (m);
    if (normalPressDown)
    {
        // A push button is switched on by hand because the click won't toggle it. This comes
        // before the base class call, which with trigger-on-press set sends the click at once, so
        // listeners already find the button on.
        if (! getClickingTogglesState())
            setToggleState (true, juce::dontSendNotification);
        if (momentary)
        {
            setToggleState (true, juce::dontSendNotification);
            writeParameterInGesture (1.0f);
        }
        juce::ImageButton::mouseDown (e);
        return;
    }

    if (! (lockEnabled || learnEnabled))
        return;

    rebuildPopupMenu();
    juce::Component* target = this;
    if (menuTargetGrandparent && getParentComponent() != nullptr)
        target = getParentComponent()->getParentComponent();
    showMenu (target);
}

void CorvelButton::mouseUp (const juce::MouseEvent& e)
{
    // Decided by the press, not by the buttons now: at a release the button is
    // already up, and with the left-handed swap every release would read as the
    // right button, leaving push and momentary buttons on.
    if (normalPressDown)
    {
        normalPressDown = false;
        // The off state is delayed so that even a quick click is seen; timerCallback then clears
        // it without a notification.
        if (! getClickingTogglesState())
            startTimer (pushReleaseMs);
        if (momentary)
        {
            // The button may be deleted during the delay, hence the safe pointer. Unlike the push
            // release, this one notifies the listeners and also writes 0 to the parameter.
            juce::Timer::callAfterDelay (momentaryReleaseMs, [safeThis = juce::Component::SafePointer<CorvelButton> (this)]
            {
                if (safeThis == nullptr)
                    return;
                safeThis->setToggleState (false, juce::sendNotification);
                safeThis->writeParameterInGesture (0.0f);
            });
        }
    }
    juce::ImageButton::mouseUp (e);
}

// Stops itself, so each push release switches the button off once.
void CorvelButton::timerCallback()
{
    setToggleState (false, juce::dontSendNotification);
    stopTimer();
}

// Up or left switches on, down or right switches off, and movement within 0.01 is ignored. "On" is
// tested first, so deltaY 0.5 with deltaX 0.5 switches on. Repeating a direction does nothing, as
// setToggleState notifies only on a change.
void CorvelButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY > wheelThreshold || wheel.deltaX < -wheelThreshold)
        setToggleState (true, juce::sendNotification);
    else if (wheel.deltaY < -wheelThreshold || wheel.deltaX > wheelThreshold)
        setToggleState (false, juce::sendNotification);
}

void CorvelButton::visibilityChanged()
{
    juce::ImageButton::visibilityChanged();
    updateLockIconVisibility();
}

void CorvelButton::lookAndFeelChanged()
{
    juce::ImageButton::lookAndFeelChanged();
    // The menu isn't a component and doesn't inherit the look-and-feel, so it has to be handed the
    // new one.
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

juce::Image CorvelButton::getCurrentImage() const
{
    return getToggleState() ? onImage : offImage;
}

void CorvelButton::paintButton (juce::Graphics& g, bool, bool)
{
    // A local copy, since drawImageButton takes a non-const pointer. The on image may differ in
    // size from the off image that sized the button: 40 by 20 in a 20 by 20 button is drawn 20 by
    // 10, 5 pixels down.
    auto image = getCurrentImage();
    if (! image.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return;

    // Scaled to fit with its proportions kept, centred, as the framework button places it.
    const auto area = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                          .appliedTo (image.getBounds().toFloat(), getLocalBounds().toFloat())
                          .toNearestInt();
    getLookAndFeel().drawImageButton (g, &image, area.getX(), area.getY(),
                                      area.getWidth(), area.getHeight(), juce::Colours::transparentBlack, 1.0f, *this);
}

} // namespace corvel
