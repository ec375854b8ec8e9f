/*
 * Keeps a combo box in step with a choice parameter. setup binds the parameter and selects its
 * item; later calls of updateFromParameter bring the value in, while picks go out through the
 * combo box's listeners, since the selection code here writes no parameter. A press or wheel step
 * starts a guard timer that holds unforced refreshes back. Items and pictures must be added before
 * setup, which decides whether the picture is shown. Menu presses take a separate path, through a
 * rebuilt context menu to the lock and learn handling.
 */
#include "widgets/CorvelBox.h"

namespace corvel
{

namespace
{
// Ids 5 to 11 leave 1 to 4 to RandomLockIds. Both sets come back through menuItemChosen, so an
// overlap would run a random-lock action for a lock or learn entry.
constexpr LockLearnMenuIds boxMenuIds { 5, 6, 7, 8, 9, 10, 11 };
enum RandomLockIds { randomLockOn = 1, randomLockOff = 2, randomLockAll = 3, randomUnlockAll = 4 };
constexpr int lockIconOffset = 2;
} // namespace

CorvelBox::CorvelBox()
    : LockLearnControl (static_cast<juce::Component&> (*this), boxMenuIds)
{
    attachLockIcon (*this, { lockIconOffset, lockIconOffset });
    itemPicture.setInterceptsMouseClicks (false, false);
    itemPicture.setVisible (false);
    contextMenu.setLookAndFeel (&getLookAndFeel());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

CorvelBox::~CorvelBox()
{
    contextMenu.setLookAndFeel (nullptr);
}

void CorvelBox::setup (CorvelParameterChoice* newParameter, int x, int y, int width)
{
    parameter = newParameter;
    locked = randomLocked = false;
    setBounds (x, y, width, height);
    setJustificationType (juce::Justification::centred);
    setScrollWheelEnabled (true);
    lockEnabled = randomLockEnabled = parameter != nullptr;
    updateLockIconVisibility();
    // -1 matches no choice's id, so the forced update below can't stop at its "already shown" test
    // when a box is set up again.
    lastId = -1;
    updateFromParameter (true);

    hasImages = ! itemImages.isEmpty();
    if (hasImages)
    {
        addAndMakeVisible (itemPicture);
        itemPicture.setBounds (getLocalBounds());
        itemPicture.setInterceptsMouseClicks (false, false);
        itemPicture.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // The update above may have run while hasImages was still false, in which case it set no
        // picture.
        showSelectedImage();
    }
    else
        itemPicture.setVisible (false);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    lockIcon.setVisible (false);
    lockIcon.toFront (false);
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

// An item without a picture takes no slot in itemImages, yet showSelectedImage looks pictures up
// by item index. The third item finds its own at index 2 only if both items before it had one.
void CorvelBox::addItemWithImage (const juce::String& text, int itemId, const juce::Image& image)
{
    if (text.isNotEmpty() && itemId != 0)
        addItem (text, itemId);
    if (image.isValid())
        itemImages.add (image);
}

void CorvelBox::clearItems()
{
    itemImages.clear();
    hasImages = false;
    itemPicture.setVisible (false);
    clear (juce::dontSendNotification);
}

void CorvelBox::addListeners (juce::ComboBox::Listener* boxListener, juce::ActionListener* actionListener)
{
    if (boxListener != nullptr)
        addListener (boxListener);
    if (actionListener != nullptr)
        addActionListener (actionListener);
}

bool CorvelBox::isGuardRunning() const
{
    return isTimerRunning (arrowFadeTimer) || isTimerRunning (pressTimer) || isTimerRunning (closedListTimer);
}

void CorvelBox::updateFromParameter (bool force)
{
    if (parameter == nullptr)
        return;
    if (! force && (isGuardRunning() || isPopupActive()))
        return;

    const auto id = juce::roundToInt (parameter->value.load()) + 1;
    // Both ids must match. After a pick from item 2 to item 3 the box already has id 3 while
    // lastId is still 2; once the parameter holds 2.0 (id 3), going on here is what brings the
    // picture up to date.
    if (id == getSelectedId() && id == lastId)
        return;
    lastId = id;
    setSelectedId (id, juce::dontSendNotification);
    showSelectedImage();
    repaint();
}

// Id 3 stands for value 2, which on a linear range of 0 to 3 comes out as about 0.667. With
// nothing selected the id is 0, so -1 goes in and has to be snapped before it is converted.
float CorvelBox::getNormalisedSelection() const
{
    if (parameter == nullptr)
        return 0.0f;
    const auto& range = parameter->getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (static_cast<float> (getSelectedId() - 1)));
}

void CorvelBox::showSelectedImage()
{
    // The index is -1 when nothing is selected; the range check then leaves the last picture in
    // place.
    const auto index = getSelectedItemIndex();
    if (hasImages && juce::isPositiveAndBelow (index, itemImages.size()))
        itemPicture.setImage (itemImages.getReference (index), juce::RectanglePlacement::centred);
}

void CorvelBox::reloadLockImage()
{
    lockIcon.setImage (getLockPicture(), juce::RectanglePlacement::centred);
}

//==============================================================================
void CorvelBox::rebuildPopupMenu()
{
    contextMenu.clear();
    addLockThenLearnItems (contextMenu);
}

void CorvelBox::menuItemChosen (int resultId)
{
    switch (resultId)
    {
        case randomLockOn:
        case randomLockOff:
            setRandomLocked (resultId == randomLockOn);
            sendActionMessage (WidgetActionMessage::lockRandomUpdate);
            break;
        case randomLockAll:
            sendActionMessage (WidgetActionMessage::lockRandomAll);
            break;
        case randomUnlockAll:
            sendActionMessage (WidgetActionMessage::unlockRandomAll);
            break;
        default:
            applyLockLearnResult (resultId);
            break;
    }
}

void CorvelBox::showContextMenu()
{
    showMenu (this);
}

//==============================================================================
void CorvelBox::mouseDown (const juce::MouseEvent& e)
{
    // The framework reads only the right button as a menu press on Linux; Ctrl+click counts too.
    if (isMenuPress (getModifiers (e)) && (lockEnabled || learnEnabled))
    {
        rebuildPopupMenu();
        showContextMenu();
        return;
    }
    // The guard starts before the list opens, so a refresh can't slip in before isPopupActive
    // turns true. A menu press also gets here when neither locking nor learning is enabled.
    startGuard();
    juce::ComboBox::mouseDown (e);
}

void CorvelBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto idBefore = getSelectedId();
    juce::ComboBox::mouseWheelMove (e, wheel);
    showSelectedImage();
    // The window hears of the step asynchronously: until it has written the
    // parameter, its refresh must not put the old item back.
    if (getSelectedId() != idBefore)
        startGuard();
}

// The press timer repeats every 100 ms for as long as the list is open. The first tick that finds
// it closed hands over to the 50 ms timer, started before the other stops so that isGuardRunning
// stays true throughout. A refresh is thus held back for roughly 50 to 150 ms after the list
// closes.
void CorvelBox::timerCallback (int timerId)
{
    if (timerId == pressTimer)
    {
        if (! isPopupActive())
        {
            startTimer (closedListTimer, closedListGuardMs);
            stopTimer (pressTimer);
        }
        return;
    }
    stopTimer (timerId);
}

juce::MouseCursor CorvelBox::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

void CorvelBox::resized()
{
    // With pictures the base class is skipped, so the text label isn't laid out again.
    if (hasImages)
        itemPicture.setBounds (getLocalBounds());
    else
        juce::ComboBox::resized();
}

void CorvelBox::visibilityChanged()
{
    juce::ComboBox::visibilityChanged();
    updateLockIconVisibility();
}

void CorvelBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    contextMenu.setLookAndFeel (&getLookAndFeel());
}

} // namespace corvel
