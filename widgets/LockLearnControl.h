#pragma once

// What every parameter-bound control (knob, selector, button) shares: the parameter
// lock and MIDI-learn flags that the editor window reads and writes, the lock icon,
// and the right-click menu offering both. A control changes only its own flags and
// broadcasts a WidgetActionMessage; the window applies the change to the processor.

#include "widgets/WidgetActionMessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel
{

// A control's own result ids for the shared menu items.
struct LockLearnMenuIds
{
    int lock, unlock, lockAll, unlockAll, learn, stopLearning, removeController;
};

class LockLearnControl : public juce::ActionBroadcaster
{
public:
    ~LockLearnControl() override;

    // Sets the locked flag and shows the icon when locking is enabled; copies the
    // flag into the random lock while that is enabled.
    virtual void setParameterLocked (bool shouldBeLocked);
    virtual void rebuildPopupMenu() = 0;
    virtual void menuItemChosen (int resultId) = 0;

    // The editor's rule after the learn table changed: store a new number and move
    // to Learned (or Idle for -1); the menu is rebuilt either way.
    void setLearnedCC (int controller);

    void enableLock (bool shouldBeEnabled);
    void enableRandomLock (bool shouldBeEnabled);
    void setRandomLocked (bool shouldBeLocked);
    void enableMidiLearn (bool shouldBeEnabled = true) { learnEnabled = shouldBeEnabled; }

    const juce::PopupMenu& getContextMenu() const noexcept { return contextMenu; }
    const juce::ImageComponent& getLockIcon() const noexcept { return lockIcon; }

    // The menu's result handler: holds the control weakly, ignores 0 and a deleted control.
    std::function<void (int)> makeMenuCallback();

    // Flags the editor window reads and writes directly.
    bool lockEnabled = false;
    bool locked = false;
    bool randomLockEnabled = false;
    bool randomLocked = false;
    bool learnEnabled = false;
    MidiLearnState learnState = MidiLearnState::idle;
    int learnedController = -1;
    bool removeRequested = false;

protected:
    LockLearnControl (juce::Component& owner, LockLearnMenuIds ids);

    // Lock items, straight in the menu or as the "Parameter Lock" submenu.
    void addParameterLockItems (juce::PopupMenu& menu, bool asSubmenu) const;
    // The "MIDI Learn" submenu for the current learn state; always added.
    void addMidiLearnSubmenu (juce::PopupMenu& menu) const;

    // The selector's and the button's menu: with learning, the lock submenu and the
    // learn submenu, each followed by a separator; without, the lock items straight.
    void addLockThenLearnItems (juce::PopupMenu& menu) const;

    // Applies the shared ids and sends their message; false for any other id.
    bool applyLockLearnResult (int resultId);

    // Shows the already rebuilt menu at the mouse, attached to the target.
    void showMenu (juce::Component* target);

    // The icon goes into the host (the control's parent, or the control) at the given place.
    void attachLockIcon (juce::Component& host, juce::Point<int> topLeft);
    void updateLockIconVisibility();

    juce::PopupMenu contextMenu;
    juce::ImageComponent lockIcon;

private:
    // Only one control can wait for a controller: any other learning control in
    // the same window is cancelled first.
    void startLearning();

    juce::Component& control;
    const LockLearnMenuIds ids;

    JUCE_DECLARE_NON_COPYABLE (LockLearnControl)
};

// The modifier keys and buttons the event carried: by the time a handler runs, a
// quick click's button (a touchpad's two-finger tap) is already up. With leftHanded
// the left and right buttons are swapped.
juce::ModifierKeys eventModifiers (const juce::MouseEvent& e, bool leftHanded);

// A press that opens a control's menu: right button, or Ctrl with any button.
inline bool isMenuPress (juce::ModifierKeys m) noexcept { return m.isRightButtonDown() || m.isCtrlDown(); }

// The 64 x 64 closed-padlock picture laid over a locked control.
juce::Image getLockPicture();

} // namespace corvel
