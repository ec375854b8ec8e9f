/*
 * Lays out and runs the about overlay: resized centres the panel, then layOut places the logo,
 * labels and bubble from fixed offsets. show repeats that layout, fades the window in and clears
 * both click counts, so each opening starts afresh. Presses on the window and on the bubble both
 * reach mouseDown, which tests for the logo, then the bubble, and otherwise counts towards
 * closing.
 */
#include "editor/AboutWindow.h"

#include "notifications/PluginNotifications.h"
#include "resources/EditorResources.h"
#include "widgets/CorvelLookAndFeel.h"

namespace
{
// Row i describes labels[i], so the table's order is the labels' order.
struct LabelRow
{
    int y, height;
    float fontHeight;
    bool bold;
    const char* text;    // UTF-8; the version line is made by versionText
};

// y relative to the panel's top; every line spans the panel's width.
const LabelRow labelRows[] = {
    { 73, 20, 16.0f, true, "TAVO" },
    { 93, 20, 12.0f, false, nullptr },
    { 125, 22, 14.0f, true, "Design and Programming" },
    { 141, 22, 14.0f, false, "Velmora Audio" },
    { 170, 22, 14.0f, true, "Sound Design" },
    { 186, 32, 14.0f, false, "The Velmora sound team" },
    { 225, 22, 14.0f, true, "Artwork" },
    { 241, 22, 14.0f, false, "Velmora Design Studio" },
    { 270, 22, 14.0f, true, "Thanks" },
    { 286, 22, 14.0f, false, "To everyone who plays it" },
    { 318, 42, 14.0f, false, "Copyright \xc2\xa9 2026 Velmora\nAll rights reserved." },
};

struct Remark
{
    int logoClicks;
    const char* text;
};

// A remark needs a count above 4: press 4 returns from logoClicked before this table is searched.
const Remark remarks[] = {
    { 6, "Still clicking?" },
    { 8, "There is nothing more to see here." },
    { 10, "Really, nothing at all." },
    { 38, "Patience is a virtue, they say." },
    { 42, "That is the answer. Now go and play!" },
};

constexpr int logoTop = 11;
constexpr int logoHeight = 48;
// Relative to the panel: (240 - 210) / 2 = 15 centres the bubble across it.
constexpr int bubbleX = 15, bubbleY = 78, bubbleWidth = 210, bubbleHeight = 38;
constexpr int logoClicksShowingBubble = 4;
} // namespace

AboutWindow::AboutWindow()
{
    // layOut indexes the rows by label number, so a missing row would be read past the table's
    // end.
    static_assert (std::size (labelRows) == std::tuple_size<decltype (labels)>::value, "one row per label");
    setAlwaysOnTop (true);
}

AboutWindow::~AboutWindow()
{
    bubble.removeMouseListener (this);
}

juce::String AboutWindow::versionText()
{
    return juce::String ("Version ") + corvel::PluginNotifications::currentVersion + " (64-bit Linux" + ")";
}

// A window 800 x 600 puts the 240 x 370 panel at x = 280, y = 115.
void AboutWindow::resized()
{
    panelX = (getWidth() - panelWidth) / 2;
    panelY = (getHeight() - panelHeight) / 2;
    layOut();
}

void AboutWindow::layOut()
{
    // Destroying the old drawable also takes it out of this component, so repeated layouts do not
    // stack logos.
    logo.reset();
    if (const auto* svg = tavo::resources::findEditorResource ("velmoralogo_svg"))
        logo = juce::Drawable::createFromImageData (svg->data, svg->size);
    // With no resource, or one that cannot be parsed, the panel is laid out without a logo.
    if (logo != nullptr)
    {
        addAndMakeVisible (*logo);
        if (panelWidth > 0)
            logo->setTransformToFit (getLogoZone().toFloat(), juce::RectanglePlacement::centred);
        // The logo is parsed anew on each layout, so its black is there to be replaced by the
        // current text colour.
        logo->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
    }

    for (size_t i = 0; i < labels.size(); ++i)
    {
        auto& label = labels[i];
        const auto& row = labelRows[i];
        addAndMakeVisible (label);
        label.setJustificationType (juce::Justification::centred);
        label.setBounds (panelX, panelY + row.y, panelWidth, row.height);
        label.setFont (corvel::CorvelLookAndFeel::makeFont (row.fontHeight, row.bold));
        label.setText (row.text != nullptr ? juce::String::fromUTF8 (row.text) : versionText(),
                       juce::dontSendNotification);
        // Presses on the text fall through to the window and count towards closing it.
        label.setInterceptsMouseClicks (false, false);
    }

    addChildComponent (bubble);
    bubble.setBounds (panelX + bubbleX, panelY + bubbleY, bubbleWidth, bubbleHeight);
    // Any layout restores the first remark, even a resize while shown, but leaves the click count
    // alone.
    bubble.setText (bubbleStartText);
    // Adding twice would deliver each press twice.
    bubble.removeMouseListener (this);
    bubble.addMouseListener (this, true);
}

void AboutWindow::show()
{
    resized();
    animator.fadeIn (this, fadeMs);
    closeThreshold = 1;
    logoClicks = 0;
    closeClicks = 0;
    bubble.hide();
}

void AboutWindow::hide()
{
    if (getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}

void AboutWindow::mouseDown (const juce::MouseEvent& event)
{
    // Presses on the bubble arrive in the bubble's coordinates.
    const auto position = event.getEventRelativeTo (this).getPosition();
    // The zone spans the panel's full width and ends at y = 59, above the bubble's top at 78, so
    // the two never compete for a press.
    const auto zone = getLogoZone();
    if (position.x >= zone.getX() && position.x <= zone.getRight()
        && position.y >= zone.getY() && position.y <= zone.getBottom())
    {
        logoClicked();
        return;
    }

    // Dismissing the bubble does not count towards closing the window.
    if (event.eventComponent == &bubble)
    {
        bubble.hide();
        return;
    }

    // At or past the threshold: a press during the fade-in (alpha still 0) is counted
    // but cannot close, and the next one must still close the window.
    ++closeClicks;
    if (closeClicks >= closeThreshold && getAlpha() > 0.0f)
        hide();
}

// Press 4 fades the bubble in; later presses change its text only on an exact match, so press 6
// sets a remark and press 7 keeps it.
void AboutWindow::logoClicked()
{
    ++logoClicks;
    if (logoClicks == logoClicksShowingBubble)
    {
        bubble.animator.fadeIn (&bubble, bubbleFadeMs);
        bubble.sendChangeMessage();
        return;
    }
    for (const auto& remark : remarks)
        if (remark.logoClicks == logoClicks)
            bubble.setText (remark.text);
}

void AboutWindow::paint (juce::Graphics& g)
{
    // Inset by one pixel a side, to 238 x 368, so the outline centred on this edge stays within
    // the panel.
    const auto panel = juce::Rectangle<int> (panelX + 1, panelY + 1, panelWidth - 2, panelHeight - 2).toFloat();
    g.setColour (juce::Colour (panelFillArgb));
    g.fillRoundedRectangle (panel, 9.0f);
    g.setColour (juce::Colour (panelOutlineArgb));
    g.drawRoundedRectangle (panel, 9.0f, 1.0f);
}
