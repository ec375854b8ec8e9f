#pragma once

// The notices overlay: darkens the whole editor and shows a small rounded panel
// under the top bar's notifications button with a scrollable list of rows. Made
// visible with a short fade by show, closed by a press on the darkened area.
// Its owner makes it an always-on-top child covering the editor content.

#include "notifications/NotificationList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

class NotificationWindow : public juce::Component
{
public:
    NotificationWindow();
    ~NotificationWindow() override;

    void addNotification (const juce::String& title, const juce::String& message,
                          const juce::String& link, const juce::String& identifier);
    void clearNotifications();

    // Sizes the panel for the rows now in the list, lays it out and fades the window in.
    void show();
    // Fades out and hides a window that is not fully transparent.
    void hide();

    // The panel's right edge and the top it is placed from (the panel starts 24 below).
    void setAnchor (int right, int top);
    // The viewport and the list, without working the panel's corner out again.
    void updateLayout();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    NotificationList& getList() noexcept { return list; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    // The panel as painted, in the window's coordinates.
    juce::Rectangle<float> getPanelArea() const;

    static constexpr int fadeMs = 35;

private:
    juce::ComponentAnimator animator;
    juce::Viewport viewport;
    NotificationList list;
    int panelWidth = 300;
    int panelHeight = 72;
    int panelWidthAdjust = 0;  // -10 while no scroll bar is shown
    int panelX = 1, panelY = 1;
    int clickCount = 0;
    int closeClickThreshold = 1;
    int anchorRight = 0, anchorTop = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
};

} // namespace corvel
