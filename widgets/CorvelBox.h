#pragma once

// The selector for choice parameters: a 22-pixel combo box whose item ids are the
// parameter's choice indices plus one, optionally showing a picture per item, with
// the lock and MIDI-learn menu of every control. The editor window is its listener
// and writes the parameter on a pick; guard timers keep the window's refresh from
// undoing a pick (or a wheel step) before that write has happened.

#include "processor/CorvelParameters.h"
#include "widgets/LockLearnControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

class CorvelBox : public juce::ComboBox,
                  public LockLearnControl,
                  private juce::MultiTimer
{
public:
    CorvelBox();
    ~CorvelBox() override;

    // Items first, then setup: binds the parameter (or none) and places the box.
    void setup (CorvelParameterChoice* parameter, int x, int y, int width);
    // An item with its picture; the pictures follow the order of the calls that gave one.
    void addItemWithImage (const juce::String& text, int itemId, const juce::Image& image);
    void clearItems();
    void addListeners (juce::ComboBox::Listener* boxListener, juce::ActionListener* actionListener);
    CorvelParameterChoice* getParameter() const noexcept { return parameter; }

    // Selects the parameter's item; unless forced, not while a guard timer runs or the list is open.
    void updateFromParameter (bool force = false);
    // True from a press or wheel step until the window may overwrite the selection again.
    bool isGuardRunning() const;

    void rebuildPopupMenu() override;
    void menuItemChosen (int resultId) override;
    void showContextMenu();

    void setLeftHanded (bool shouldBeLeftHanded) noexcept { leftHanded = shouldBeLeftHanded; }
    juce::ModifierKeys getModifiers (const juce::MouseEvent& e) const { return eventModifiers (e, leftHanded); }
    int getSelectedIndex() const { return getSelectedItemIndex(); }
    // The parameter's normalised value for the selected item; 0 without a parameter.
    float getNormalisedSelection() const;
    void reloadLockImage();
    const juce::ImageComponent& getItemPicture() const noexcept { return itemPicture; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::MouseCursor getMouseCursor() override;
    void resized() override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;

    static constexpr int height = 22;
    static constexpr int pressGuardMs = 100;
    static constexpr int closedListGuardMs = 50;

private:
    enum TimerIds { arrowFadeTimer = 0, pressTimer = 1, closedListTimer = 2 };

    void timerCallback (int timerId) override;
    void showSelectedImage();
    void startGuard() { startTimer (pressTimer, pressGuardMs); }

    CorvelParameterChoice* parameter = nullptr;
    juce::Array<juce::Image> itemImages;
    bool hasImages = false;
    juce::ImageComponent itemPicture;
    int lastId = -1;
    bool leftHanded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelBox)
};

} // namespace corvel
