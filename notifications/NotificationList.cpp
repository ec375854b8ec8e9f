/*
 * Stacks notice rows that light up under the mouse and pass their link to a launcher on a click.
 * addNotification creates a row, places it below the others, fills it and grows the list to match.
 * A row's paint draws the text setContent prepared and follows two flags, hover and last row,
 * whose changes are each followed by a repaint. openLinkInBrowser checks an address before handing
 * it to the system.
 */
#include "notifications/NotificationList.h"

#include "notifications/NotificationIcons.h"
#include "widgets/CorvelLookAndFeel.h"

namespace corvel
{
namespace
{
constexpr float textHeight = 14.0f;
constexpr float highlightBrighten = 0.08f;
constexpr float highlightAlpha = 0.95f;
constexpr float cornerSize = 9.0f;
constexpr int highlightMarginBelow = 6;
constexpr int separatorAboveBottom = 3;
const juce::Rectangle<float> iconArea { 5.0f, 5.0f, 15.0f, 15.0f };
} // namespace

bool openLinkInBrowser (const juce::String& link)
{
    // The system opens links through a shell command line: only a plain web address
    // made of characters that mean nothing to a shell inside double quotes goes there.
    if (! (link.startsWithIgnoreCase ("https://") || link.startsWithIgnoreCase ("http://")))
        return false;
    // Quotes, spaces, backslashes, dollar signs and non-ASCII letters fail here, so a link with an
    // accented letter must arrive percent-encoded.
    if (! link.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!&()*+,;=%"))
        return false;
    return juce::URL (link).launchInDefaultBrowser();
}

//==============================================================================
NotificationList::NotificationEntry::NotificationEntry (const LinkLauncher& linkLauncher)
    : launcher (linkLauncher)
{
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (0.0f);
}

NotificationList::NotificationEntry::~NotificationEntry() = default;

bool NotificationList::NotificationEntry::hasLink (const juce::String& link)
{
    // A lone # counts as no link, so such a row keeps the normal cursor and ignores clicks.
    return link.isNotEmpty() && ! link.equalsIgnoreCase ("#");
}

void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& message,
                                                      const juce::String& newLink, const juce::String& identifier)
{
    // A row can be filled again; without this the new text would follow the old.
    text.clear();
    text.append (title + "\n", CorvelLookAndFeel::makeFont (textHeight, true));
    text.append (message + "\n", CorvelLookAndFeel::makeFont (textHeight));
    // Comes after both appends because it colours only the text already present.
    text.setColour (juce::Colour (textColour));
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);

    link = newLink;
    setMouseCursor (hasLink (link) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (icon != nullptr)
        removeChildComponent (icon.get());
    const auto kind = notificationIconFor (identifier);
    icon = createNotificationIcon (kind);
    if (icon != nullptr)
    {
        icon->replaceColour (juce::Colours::black, juce::Colour (textColour));
        // Scales evenly and centres: a 576 x 512 view box is scaled by 15 / 576 to 15 x 13.3, with
        // about 0.8 left free above and below.
        icon->setTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                .getTransformToFit (notificationIconViewBox (kind), iconArea));
        // The row takes the clicks over its symbol.
        icon->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*icon);
    }
    repaint();
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    if (hasLink (link) && launcher)
        launcher (link);
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    if (isHovered)
    {
        const auto fill = findColour (juce::PopupMenu::highlightedBackgroundColourId)
                              .brighter (highlightBrighten)
                              .withAlpha (highlightAlpha);
        g.setColour (fill);
        // Ends 6 pixels above the row's bottom, so the separator, 3 above it, stays outside the
        // highlight.
        g.fillRoundedRectangle (0.0f, 0.0f, width, height - highlightMarginBelow, cornerSize);
    }

    // Text starts at 26, clear of the symbol area that ends at 20; taking 30 off the width leaves
    // 4 on the right.
    text.draw (g, { 26.0f, 4.0f, width - 30.0f, height - highlightMarginBelow });

    if (! isLast)
    {
        g.setColour (juce::Colour (textColour));
        g.drawHorizontalLine (getHeight() - separatorAboveBottom, 0.0f, width);
    }
}

//==============================================================================
NotificationList::NotificationList() = default;

NotificationList::~NotificationList() = default;

void NotificationList::addNotification (const juce::String& title, const juce::String& message,
                                        const juce::String& link, const juce::String& identifier)
{
    auto* row = rows.add (std::make_unique<NotificationEntry> (launcher));
    addAndMakeVisible (row);

    const int n = rows.size();
    row->setBounds (0, (n - 1) * rowHeight, getWidth(), rowHeight);
    row->setContent (title, message, link, identifier);
    // The height follows the row count: a third row sits at 2 x rowHeight and makes the list 3 x
    // rowHeight high. The position goes back to 0, 0 in the parent each time.
    setBounds (0, 0, getWidth(), n * rowHeight);

    if (n > 1)
    {
        // The former last row now needs its separator, and its own bounds haven't changed to cause
        // a repaint.
        rows[n - 2]->isLast = false;
        rows[n - 2]->repaint();
    }
}

void NotificationList::clearNotifications()
{
    // Deleting a component also takes it out of its parent, so the rows need no separate removal.
    rows.clear();
}

void NotificationList::resized()
{
    // Rows added before the list had its width follow it.
    for (auto* row : rows)
        row->setSize (getWidth(), rowHeight);
}

} // namespace corvel
