/*
 * Lays out, paints and closes the panel around a viewport that scrolls the list. Adding or
 * clearing rows only forwards to the list; show then reads the row count, sets the panel's height
 * and painted width, and calls resized, which turns the anchor into the panel's corner and ends in
 * updateLayout. Painting reads the same panel fields, so show also repaints.
 */
#include "notifications/NotificationWindow.h"

namespace corvel
{
namespace
{
constexpr juce::uint32 shadeColour = 0x73000000;
constexpr juce::uint32 panelColour = 0xf2d2d2d2;
constexpr juce::uint32 panelOutlineColour = 0x73969696;
constexpr float panelCornerSize = 9.0f;
constexpr int panelBelowAnchor = 24;
constexpr int scrollBarThickness = 12;
constexpr int listNarrowerThanPanel = 18;
constexpr int panelWidthWithoutScrollBar = -10;
constexpr int oneRowPanelHeight = 66;
constexpr int morePanelHeight = 130;
} // namespace

NotificationWindow::NotificationWindow()
{
    setAlwaysOnTop (true);
    setVisible (false);
    viewport.setScrollBarThickness (scrollBarThickness);
}

NotificationWindow::~NotificationWindow()
{
    // Passing false stops a running fade where it stands instead of jumping to its end state.
    animator.cancelAllAnimations (false);
}

void NotificationWindow::addNotification (const juce::String& title, const juce::String& message,
                                          const juce::String& link, const juce::String& identifier)
{
    list.addNotification (title, message, link, identifier);
}

void NotificationWindow::clearNotifications()
{
    list.clearNotifications();
}

void NotificationWindow::show()
{
    const int n = list.getNumRows();
    // Set before resized, which sizes the viewport from panelHeight: one row gives 66, two or more
    // give 130.
    panelWidthAdjust = n <= 2 ? panelWidthWithoutScrollBar : 0;
    panelHeight = n < 2 ? oneRowPanelHeight : morePanelHeight;
    // Up to two rows fit: no scroll bar, and no scrolling without one.
    viewport.setScrollBarsShown (n > 2, false, false, false);

    resized();
    repaint();
    animator.fadeIn (this, fadeMs);

    clickCount = 0;
    closeClickThreshold = 1;
}

void NotificationWindow::hide()
{
    if (getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}

void NotificationWindow::setAnchor (int right, int top)
{
    anchorRight = right;
    anchorTop = top;
    resized();
}

void NotificationWindow::resized()
{
    // A right edge of 800 and a top of 40 put the corner at 500, 64.
    panelX = anchorRight - panelWidth;
    panelY = anchorTop + panelBelowAnchor;
    updateLayout();
}

void NotificationWindow::updateLayout()
{
    addAndMakeVisible (viewport);
    viewport.setBounds (panelX + 4, panelY + 4, panelWidth - 6, panelHeight - 8);
    viewport.setScrollBarThickness (scrollBarThickness);
    // The list is 282 wide in a viewport of 294, leaving exactly the scroll bar's 12 pixels.
    list.setSize (panelWidth - listNarrowerThanPanel, NotificationList::rowHeight * list.getNumRows());
    // False keeps ownership here: the list is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&list, false);
}

juce::Rectangle<float> NotificationWindow::getPanelArea() const
{
    // The half-pixel offset centres the one-pixel outline on whole pixels. The width is 289
    // without a scroll bar, 299 with one.
    return { static_cast<float> (panelX) + 0.5f, static_cast<float> (panelY) + 0.5f,
             static_cast<float> (panelWidth + panelWidthAdjust - 1), static_cast<float> (panelHeight - 1) };
}

void NotificationWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (shadeColour));

    const auto panel = getPanelArea();
    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (panel, panelCornerSize);
    g.setColour (juce::Colour (panelOutlineColour));
    g.drawRoundedRectangle (panel, panelCornerSize, 1.0f);
}

// Since show resets the count, the first press reaches the threshold of 1 and closes the window.
void NotificationWindow::mouseDown (const juce::MouseEvent&)
{
    // Rows take their own presses; this is the darkened area or the panel's border.
    if (++clickCount < closeClickThreshold)
        return;
    if (getAlpha() <= 0.0f)
        return;

    // A snapshot fades while the window itself is hidden at once.
    animator.fadeOut (this, fadeMs);
}

} // namespace corvel
