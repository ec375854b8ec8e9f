#pragma once

// The rows of the notification window: each row shows its symbol, a bold title and
// a message, lights up under the mouse and opens its link when pressed. Rows are
// 64 pixels high and stacked in the order added; the list is as high as its rows.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvel
{

// Opens a link in the system's browser; links that are not plain http(s) addresses
// are refused. The rows' default launcher.
bool openLinkInBrowser (const juce::String& link);

class NotificationList : public juce::Component
{
public:
    using LinkLauncher = std::function<void (const juce::String& link)>;

    class NotificationEntry : public juce::Component
    {
    public:
        explicit NotificationEntry (const LinkLauncher& launcher);
        ~NotificationEntry() override;

        void setContent (const juce::String& title, const juce::String& message,
                         const juce::String& link, const juce::String& identifier);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        // An empty link or "#" means the row opens nothing.
        static bool hasLink (const juce::String& link);

        static constexpr juce::uint32 textColour = 0xff202020;

        bool isLast = true;     // no separator line under this row
        bool isHovered = false;
        juce::AttributedString text;
        std::unique_ptr<juce::Drawable> icon;
        juce::String link;

    private:
        const LinkLauncher& launcher;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    NotificationList();
    ~NotificationList() override;

    void addNotification (const juce::String& title, const juce::String& message,
                          const juce::String& link, const juce::String& identifier);
    // Deletes every row; the list keeps its size until the next row is added.
    void clearNotifications();

    int getNumRows() const noexcept { return rows.size(); }
    NotificationEntry* getRow (int index) const noexcept { return rows[index]; }

    // How a pressed row opens its link; the browser unless a test says otherwise.
    void setLinkLauncher (LinkLauncher newLauncher) { launcher = std::move (newLauncher); }

    void resized() override;

    static constexpr int rowHeight = 64;

private:
    LinkLauncher launcher { [] (const juce::String& link) { (void) openLinkInBrowser (link); } };
    juce::OwnedArray<NotificationEntry> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
};

} // namespace corvel
