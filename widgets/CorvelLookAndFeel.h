#pragma once

// The one look-and-feel of the user interface: the framework's fourth look with a
// light-grey colour table for menus, tooltips and text fields, rounded light menus
// with a dot for a tick, ring-and-dot tick boxes, and a few rules keyed on
// component names. One instance per processor, owned by it; every editor component
// of that instance draws with it.
//
// It is never the framework's default look-and-feel (it would dangle when its
// processor goes), and a plain juce::Font finds its face through the default one.
// So every font the user interface draws with is built by makeFont from the two
// Open Sans faces compiled into the program.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

class CorvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CorvelLookAndFeel();
    ~CorvelLookAndFeel() override;

    // The embedded faces, made on first use and shared by every instance.
    static juce::Typeface::Ptr getRegularTypeface();
    static juce::Typeface::Ptr getBoldTypeface();

    // A font of the embedded regular or bold face at that height.
    static juce::Font makeFont (float height, bool bold = false, float extraKerning = 0.0f);

    // The text layout both tooltip operations use: centred, balanced lines, at most 400 wide.
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    // Look-and-feel base and scroll bars.
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    // Bold for a plain bold font; regular for every other one.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    // Buttons.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;

    // Popup menus.
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    int getDefaultMenuBarHeight() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSize() override;

    // Combo boxes, labels, sliders.
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    // A selector's words are drawn with their x-height on the pixel grid, so the dot of
    // an "i" stays apart from its stem at 100 % ("sine" would read "slne"); other
    // labels as the framework draws them.
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    // Resizable windows.
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    // Alert windows (the editor's question boxes): the framework's sizes in the embedded faces.
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // Tooltips.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    const float menuHighlightDarken = 0.06f;
    const float menuAlpha = 1.0f;
    const float menuTickOffsetY = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelLookAndFeel)
};

} // namespace corvel
