#include "widgets/LockLearnControl.h"


namespace corvel
{

namespace
{
constexpr int lockIconSize = 13;
constexpr int menuItemHeight = 24;

// Padlocks in pure black: the menu recolours black to the control's text colour.
constexpr const char* closedPadlockSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
    "<path fill=\"#000000\" d=\"M6 10V7a6 6 0 0 1 12 0v3h1a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V11"
    "a1 1 0 0 1 1-1zm2 0h8V7a4 4 0 0 0-8 0z\"/></svg>";
constexpr const char* openPadlockSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
    "<path fill=\"#000000\" d=\"M5 10h14a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V11a1 1 0 0 1 1-1z\"/>"
    "<path fill=\"#000000\" d=\"M8 10V6a4 4 0 0 1 8 0h-2a2 2 0 0 0-4 0v4z\"/></svg>";

std::unique_ptr<juce::Drawable> makePadlockIcon (bool closed, juce::Colour colour)
{
    auto xml = juce::parseXML (closed ? closedPadlockSvg : openPadlockSvg);
    if (xml == nullptr)
        return nullptr;
    auto icon = juce::Drawable::createFromSVG (*xml);
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}
} // namespace

juce::ModifierKeys eventModifiers (const juce::MouseEvent& e, bool leftHanded)
{
    const auto m = e.mods;
    if (! leftHanded)
        return m;

    const auto swapped = m.isRightButtonDown()
                           ? m.withoutFlags (juce::ModifierKeys::rightButtonModifier).withFlags (juce::ModifierKeys::leftButtonModifier)
                           : m.withoutFlags (juce::ModifierKeys::leftButtonModifier).withFlags (juce::ModifierKeys::rightButtonModifier);
    return swapped;
}

juce::Image getLockPicture()
{
    // Drawn once, on the first call. Later calls return handles to the same pixels, so a caller
    // must not draw into the result.
    static const juce::Image picture = []
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        juce::Path shackle;
        // Angles run clockwise from the top, so this half circle goes from (18, 26) over the top
        // to (46, 26). The lines after it carry both ends down to y 30, where the body starts.
        shackle.addCentredArc (32.0f, 26.0f, 14.0f, 14.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
        shackle.lineTo (46.0f, 30.0f);
        shackle.startNewSubPath (18.0f, 26.0f);
        shackle.lineTo (18.0f, 30.0f);
        g.setColour (juce::Colour (0xff202020));
        g.strokePath (shackle, juce::PathStrokeType (6.0f));
        g.fillRoundedRectangle (10.0f, 30.0f, 44.0f, 30.0f, 5.0f);
        g.setColour (juce::Colour (0xffffac5c));
        // Inset by 3 on each side of the dark body (13 = 10 + 3, 38 = 44 - 6), which leaves a dark
        // rim around the amber.
        g.fillRoundedRectangle (13.0f, 33.0f, 38.0f, 24.0f, 3.0f);
        g.setColour (juce::Colour (0xff202020));
        g.fillEllipse (28.0f, 39.0f, 8.0f, 8.0f);
        return image;
    }();
    return picture;
}

LockLearnControl::LockLearnControl (juce::Component& owner, LockLearnMenuIds menuIds)
    : control (owner), ids (menuIds)
{
    lockIcon.setImage (getLockPicture(), juce::RectanglePlacement::centred);
    // The icon can lie over the control, so mouse events must pass through it.
    lockIcon.setInterceptsMouseClicks (false, false);
    lockIcon.setAlwaysOnTop (true);
    lockIcon.setVisible (false);
}

LockLearnControl::~LockLearnControl()
{
    if (auto* host = lockIcon.getParentComponent())
        host->removeChildComponent (&lockIcon);
}

void LockLearnControl::setParameterLocked (bool shouldBeLocked)
{
    // The flag is stored even while locking is disabled; the icon then stays hidden until
    // enableLock turns it on. The random lock is overwritten only while enabled.
    locked = shouldBeLocked;
    if (randomLockEnabled)
        randomLocked = shouldBeLocked;
    updateLockIconVisibility();
    control.repaint();
}

void LockLearnControl::setLearnedCC (int controller)
{
    // An unchanged number leaves the learn state alone: a control that is learning with -1 stays
    // armed when -1 is passed again, while 74 moves it to learned and a later -1 back to idle.
    if (controller != learnedController)
    {
        learnedController = controller;
        learnState = controller < 0 ? MidiLearnState::idle : MidiLearnState::learned;
    }
    rebuildPopupMenu();
}

void LockLearnControl::enableLock (bool shouldBeEnabled)
{
    lockEnabled = shouldBeEnabled;
    updateLockIconVisibility();
}

void LockLearnControl::enableRandomLock (bool shouldBeEnabled)
{
    // Disabling clears the random lock. Enabling does not copy the present locked flag; that
    // happens at the next setParameterLocked.
    randomLockEnabled = shouldBeEnabled;
    if (! shouldBeEnabled)
        randomLocked = false;
}

void LockLearnControl::setRandomLocked (bool shouldBeLocked)
{
    if (randomLockEnabled)
        randomLocked = shouldBeLocked;
}

std::function<void (int)> LockLearnControl::makeMenuCallback()
{
    // The menu is asynchronous, so the control may be gone when the result arrives. The raw this
    // is used only after the weak pointer is checked, which relies on this object living as long
    // as the control component. Id 0 means the menu was dismissed.
    return [safeControl = juce::Component::SafePointer<juce::Component> (&control), this] (int resultId)
    {
        if (safeControl != nullptr && resultId != 0)
            menuItemChosen (resultId);
    };
}

void LockLearnControl::addParameterLockItems (juce::PopupMenu& menu, bool asSubmenu) const
{
    const auto iconColour = control.findColour (juce::Label::textColourId);
    juce::PopupMenu submenu;
    // Both layouts fill their items through this one reference. The submenu is passed on by value
    // at the end, so items added to it after that call would be lost.
    auto& items = asSubmenu ? submenu : menu;
    if (locked)
        items.addItem (ids.unlock, "Unlock", true, false, makePadlockIcon (true, iconColour));
    else
        items.addItem (ids.lock, "Lock", true, false, makePadlockIcon (false, iconColour));
    items.addSeparator();
    items.addItem (ids.lockAll, "Lock All");
    items.addItem (ids.unlockAll, "Unlock All");

    if (asSubmenu)
        menu.addSubMenu ("Parameter Lock", submenu);
}

void LockLearnControl::addMidiLearnSubmenu (juce::PopupMenu& menu) const
{
    juce::PopupMenu learn;
    switch (learnState)
    {
        case MidiLearnState::idle:
            learn.addItem (ids.learn, "Learn...");
            break;
        case MidiLearnState::learning:
            // Disabled, so it only shows the state; Stop Learning is the item to choose here.
            learn.addItem (ids.learn, "Learning...", false);
            learn.addItem (ids.stopLearning, "Stop Learning");
            break;
        case MidiLearnState::learned:
            learn.addItem (ids.removeController, "Remove CC(" + juce::String (learnedController) + ")");
            break;
    }
    menu.addSubMenu ("MIDI Learn", learn);
}

void LockLearnControl::addLockThenLearnItems (juce::PopupMenu& menu) const
{
    // Without learning the lock items stand directly in the menu, and no separator is added after
    // them.
    if (! learnEnabled)
    {
        if (lockEnabled)
            addParameterLockItems (menu, false);
        return;
    }
    if (lockEnabled)
    {
        addParameterLockItems (menu, true);
        menu.addSeparator();
    }
    addMidiLearnSubmenu (menu);
    menu.addSeparator();
}

bool LockLearnControl::applyLockLearnResult (int resultId)
{
    if (resultId == 0)
        return false;

    if (resultId == ids.lock || resultId == ids.unlock)
    {
        // The flag changes before the message is sent, so a listener reading it finds the new
        // value.
        setParameterLocked (resultId == ids.lock);
        sendActionMessage (WidgetActionMessage::lockParameterUpdate);
    }
    else if (resultId == ids.lockAll)
        sendActionMessage (WidgetActionMessage::lockParameterAll);
    else if (resultId == ids.unlockAll)
        sendActionMessage (WidgetActionMessage::unlockParameterAll);
    else if (resultId == ids.learn)
        startLearning();
    else if (resultId == ids.stopLearning)
    {
        learnState = MidiLearnState::idle;
        sendActionMessage (WidgetActionMessage::midiLearnCancel);
    }
    else if (resultId == ids.removeController)
    {
        // learnedController keeps its number here; setLearnedCC is what replaces it.
        // removeRequested is raised before the message, so it is already set when a listener
        // handles the removal.
        learnState = MidiLearnState::idle;
        removeRequested = true;
        sendActionMessage (WidgetActionMessage::removeMidiLearned);
    }
    else
        return false;
    return true;
}

void LockLearnControl::startLearning()
{
    // The processor holds one armed parameter. Cancelling the others first (their
    // messages are queued before ours) leaves exactly this one armed.
    std::function<void (juce::Component&)> cancelLearning = [&] (juce::Component& c)
    {
        // The cast gives null for components that are not lock-learn controls. The search still
        // goes on into their children, so controls nested in panels are found too.
        if (auto* other = dynamic_cast<LockLearnControl*> (&c);
            other != nullptr && other != this && other->learnState == MidiLearnState::learning)
        {
            other->learnState = MidiLearnState::idle;
            // Sent by the other control, so the cancel reaches that control's own listeners.
            other->sendActionMessage (WidgetActionMessage::midiLearnCancel);
            other->rebuildPopupMenu();
        }
        for (auto* child : c.getChildren())
            cancelLearning (*child);
    };
    // A control without a parent is its own top-level component, so the pointer is never null.
    cancelLearning (*control.getTopLevelComponent());

    learnState = MidiLearnState::learning;
    sendActionMessage (WidgetActionMessage::midiLearning);
}

void LockLearnControl::showMenu (juce::Component* target)
{
    const auto mouse = juce::Desktop::getMousePosition();
    contextMenu.setLookAndFeel (&control.getLookAndFeel());
    // Returns at once; the choice arrives later through the callback. The zero-sized area makes
    // the menu open at the mouse rather than along the target's edge.
    contextMenu.showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (target)
                                   .withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 })
                                   .withStandardItemHeight (menuItemHeight),
                               makeMenuCallback());
}

void LockLearnControl::attachLockIcon (juce::Component& host, juce::Point<int> topLeft)
{
    // Adds the icon without showing it, and only when the host changes, so repeated layout calls
    // just move it. Visibility is decided last, from the flags.
    if (lockIcon.getParentComponent() != &host)
        host.addChildComponent (lockIcon);
    lockIcon.setBounds (topLeft.x, topLeft.y, lockIconSize, lockIconSize);
    lockIcon.setAlwaysOnTop (true);
    updateLockIconVisibility();
}

void LockLearnControl::updateLockIconVisibility()
{
    // The icon may be a sibling of the control, so hiding the control does not hide it. Call this
    // again after the control's visibility changes.
    lockIcon.setVisible (control.isVisible() && lockEnabled && locked);
}

} // namespace corvel
