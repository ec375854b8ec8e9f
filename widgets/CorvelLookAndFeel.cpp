/*
 * Paints and sizes the stock JUCE widgets of the interface: buttons, menus, selectors, labels,
 * tooltips and the resize corner. JUCE calls these methods whenever a component needs painting or
 * measuring, and they share two embedded typefaces, reached through makeFont, and a colour table
 * filled in by the constructor. A selector passes through several of them: createComboBoxTextBox
 * marks its label, positionComboBoxText gives it bounds and a font, and drawLabel recognises the
 * mark and paints the text aligned to the pixel grid. Some fonts and menu layouts are chosen by
 * component name, so those names are part of the contract with the code that builds the
 * components.
 */
#include "widgets/CorvelLookAndFeel.h"

#include "resources/EditorResources.h"

#include <cmath>

namespace corvel
{
namespace
{
// Stops in debug builds when the resource is absent; a release build gets a null pointer instead.
// The two getters keep whatever comes back, null included, so the lookup is not tried again.
juce::Typeface::Ptr makeEmbeddedTypeface (const char* resourceName)
{
    const auto* file = tavo::resources::findEditorResource (resourceName);
    jassert (file != nullptr);
    return file != nullptr ? juce::Typeface::createSystemTypefaceFor (file->data, file->size) : nullptr;
}

// Marks the text label of a combo box (the selectors' text).
const juce::Identifier selectorTextProperty ("selectorText");

// The height of a lower-case letter without ascender ("x") as a share of the font
// height, in the regular face.
float xHeightShare()
{
    // Measured once, on the first call, and kept, because drawLabel needs it on every repaint. A
    // missing face or glyph gives 0, and lower-case text is then aligned by its baseline like
    // numbers and capitals.
    static const float share = []
    {
        const auto face = CorvelLookAndFeel::getRegularTypeface();
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        juce::Path outline;
        if (face == nullptr)
            return 0.0f;
        face->getGlyphPositions ("x", glyphs, offsets);
        if (glyphs.isEmpty() || ! face->getOutlineForGlyph (glyphs[0], outline))
            return 0.0f;
        // Upward is negative in the outline, so the top of the "x" is negated: a top at -0.5 gives
        // a share of 0.5, which is 8 units in a font 16 high.
        return -outline.getBounds().getY(); // outlines are in font heights, the baseline at 0
    }();
    return share;
}

// Each colour channel times the factor, truncated; alpha kept.
juce::Colour scaledChannels (juce::Colour c, float factor)
{
    // A channel of 210 times 1 / 1.15 is 182.6 and becomes 182. The factor has to keep the product
    // within 0 to 255, since converting a float outside that range to uint8 is undefined.
    const auto scale = [factor] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<float> (v) * factor); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}
} // namespace

juce::Typeface::Ptr CorvelLookAndFeel::getRegularTypeface()
{
    // The static keeps one shared typeface for the life of the program, so repeated calls return
    // the same pointer. getLabelFont relies on that when it compares typefaces by pointer.
    static const juce::Typeface::Ptr face = makeEmbeddedTypeface ("OpenSansRegular_ttf");
    return face;
}

juce::Typeface::Ptr CorvelLookAndFeel::getBoldTypeface()
{
    static const juce::Typeface::Ptr face = makeEmbeddedTypeface ("OpenSansBold_ttf");
    return face;
}

juce::Font CorvelLookAndFeel::makeFont (float height, bool bold, float extraKerning)
{
    // The font is built straight from the typeface object, not from a family name, so no installed
    // font is searched for. The kerning is a share of the font height: 0.01 at height 16 adds 0.16
    // units between characters.
    return juce::Font (bold ? getBoldTypeface() : getRegularTypeface())
        .withHeight (height)
        .withExtraKerningFactor (extraKerning);
}


CorvelLookAndFeel::CorvelLookAndFeel()
{
    using namespace juce;
    struct Entry { int id; uint32 argb; };
    // The top byte is alpha: 0x80 is about half and 0x00 is invisible. The menu background is
    // transparent because JUCE treats a menu window as opaque when this colour is, and the
    // rounded, partly transparent panel is painted by drawPopupMenuBackground from the highlighted
    // background colour. Ids not listed, such as the tooltip outline, keep the value the base
    // class gave them.
    static constexpr Entry colourTable[] = {
        { PopupMenu::backgroundColourId, 0x00000000 },
        { PopupMenu::textColourId, 0xff202020 },
        { PopupMenu::highlightedBackgroundColourId, 0xffd2d2d2 },
        { PopupMenu::highlightedTextColourId, 0xff151515 },
        { PopupMenu::headerTextColourId, 0xff202020 },
        { Label::textColourId, 0xff202020 },
        { Label::textWhenEditingColourId, 0xff202020 },
        { ComboBox::textColourId, 0xffd2d2d2 },
        { ComboBox::arrowColourId, 0xffd2d2d2 },
        { BubbleComponent::backgroundColourId, 0xf2d2d2d2 },
        { BubbleComponent::outlineColourId, 0x73969696 },
        { TooltipWindow::backgroundColourId, 0xffd2d2d2 },
        { TooltipWindow::textColourId, 0xff202020 },
        { TextButton::buttonColourId, 0x80d2d2d2 },
        { TextButton::buttonOnColourId, 0xff3b3b3b },
        { TextButton::textColourOffId, 0xff000000 },
        { TextButton::textColourOnId, 0xff202020 },
        { ToggleButton::textColourId, 0xff202020 },
        { ToggleButton::tickColourId, 0xff202020 },
        { TextEditor::backgroundColourId, 0x00000000 },
        { TextEditor::textColourId, 0xff202020 },
        { TextEditor::outlineColourId, 0x00000000 },
        { TextEditor::focusedOutlineColourId, 0x00000000 },
        { TextEditor::highlightColourId, 0xffa1a1a1 },
        { TextEditor::highlightedTextColourId, 0xff181818 },
        { CaretComponent::caretColourId, 0xff535353 },
        { ScrollBar::thumbColourId, 0xffa1a1a1 },
        { ListBox::backgroundColourId, 0x00000000 },
        { ListBox::textColourId, 0xff202020 },
        { Slider::thumbColourId, 0xff788593 },
        { Slider::trackColourId, 0xff35495e },
        { Slider::backgroundColourId, 0xff18191a },
    };
    for (const auto& entry : colourTable)
        setColour (entry.id, Colour (entry.argb));

    // JUCE's message box helpers then show the system's own boxes; the alert fonts further down
    // matter only for alert windows that JUCE itself draws.
    setUsingNativeAlertWindows (true);
}

CorvelLookAndFeel::~CorvelLookAndFeel() = default;

//==============================================================================
int CorvelLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    // The thumb never gets shorter than twice the bar's thickness: a bar 12 wide and 200 high has
    // a thumb of at least 24.
    return 2 * juce::jmin (bar.getWidth(), bar.getHeight());
}

juce::Typeface::Ptr CorvelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The comparison is exact, so bold combined with italic or underline gets the regular face, as
    // does every other style.
    return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
}

//==============================================================================
void CorvelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool isHighlighted, bool isDown)
{
    using namespace juce;
    // The outline is inset by half a pixel so that its 1 pixel stroke covers whole pixels. At
    // width 100 the path runs from 0.5 to 99.5 and the stroke fills 0 to 100. A button one pixel
    // wide or high leaves no room and is not drawn.
    const int w1 = button.getWidth() - 1, h1 = button.getHeight() - 1;
    if (w1 <= 0 || h1 <= 0)
        return;

    auto body = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);
    if (isHighlighted)
        body = scaledChannels (body, 1.0f / 1.15f);

    // A corner is rounded only if neither of the sides meeting there touches a neighbouring
    // button. Connected on the right alone, a button has round left corners and square right ones,
    // so a row of buttons reads as one strip.
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
    Path outline;
    outline.addRoundedRectangle (0.5f, 0.5f, static_cast<float> (w1), static_cast<float> (h1), 6.0f, 6.0f,
                                 ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    g.setColour (body);
    g.fillPath (outline);
    // Taken from this look-and-feel, not from the button, so a colour set on a single button
    // changes its text but not its outline.
    const auto stroke = findColour (TextButton::textColourOffId);
    g.setColour (isDown ? scaledChannels (stroke, 1.0f / 1.2f) : stroke);
    g.strokePath (outline, PathStrokeType (1.0f));
}

juce::Font CorvelLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return makeFont (16.0f);
}

void CorvelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    using namespace juce;
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    const int w = button.getWidth(), h = button.getHeight();
    // Both insets shrink with the button so that the text area does not turn negative on a low
    // one. At 80 by 24 the vertical inset is 4 and the horizontal one min (16, 24 / 8 + 2) = 5,
    // leaving 70 by 16 for the text; at height 6 the vertical inset is 3 and no height is left.
    const int yIndent = jmin (4, roundToInt (static_cast<float> (h) * 0.5f));
    const int indent = jmin (roundToInt (font.getHeight()), jmin (w, h) / 8 + 2);
    g.drawText (button.getButtonText(), indent, yIndent, w - 2 * indent, h - 2 * yIndent, Justification::centred, true);
}

void CorvelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    using namespace juce;
    const int w = button.getWidth(), h = button.getHeight();
    if (button.hasKeyboardFocus (true))
    {
        // The table makes this colour transparent, so the focus frame shows only on a button that
        // has been given a colour of its own.
        g.setColour (button.findColour (TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, w, h);
    }
    // At height 24 this is min (14, 18) * 1.1 = 15.4, placed 4.3 from the top to centre it, and
    // the text starts at 15 + 5 = 20.
    const float size = jmin (14.0f, static_cast<float> (h) * 0.75f) * 1.1f;
    drawTickBox (g, button, 4.0f, (static_cast<float> (h) - size) * 0.5f, size, size, button.getToggleState(),
                 button.isEnabled(), isHighlighted, isDown);

    g.setColour (button.findColour (ToggleButton::textColourId));
    // The colour must be set before the opacity below, because setOpacity changes the alpha of the
    // current colour and a later setColour would undo it. Only the text is dimmed when disabled;
    // drawTickBox ignores the enabled state.
    g.setFont (makeFont (16.0f));
    if (! button.isEnabled())
        g.setOpacity (0.5f);
    const int textX = static_cast<int> (size) + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, w - textX - 2, h, Justification::centredLeft, 10);
}

void CorvelLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    // The ring takes 70 % of the given width: 15.4 gives a diameter of 10.78. Its left edge lies 2
    // left of x, so callers must leave that much room.
    const float d = 0.7f * w;
    const float top = y + 0.5f + (h - d) * 0.5f;
    g.setColour (findColour (juce::ToggleButton::textColourId));
    g.drawEllipse (x - 2.0f, top, d, d, 1.0f);
    if (ticked)
    {
        // The dot is inset 3 from the ring on every side: the ring starts at x - 2 and the dot at
        // x + 1, and the diameter is 6 smaller. A ring of 6 or less gives a dot of size 0.
        const float dot = juce::jmax (0.0f, d - 6.0f);
        g.setColour (findColour (juce::ToggleButton::tickColourId));
        g.fillEllipse (x + 1.0f, top + 3.0f, dot, dot);
    }
}

//==============================================================================
void CorvelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> body (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height));
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (menuAlpha));
    g.fillRoundedRectangle (body, 2.0f);
    g.setColour (juce::Colour (0x73969696));
    g.drawRoundedRectangle (body, 2.0f, 1.0f);
}

void CorvelLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    using namespace juce;
    const auto font = getPopupMenuFont();
    g.setFont (font);
    // The area is expected to start at the origin, as the highlight and the tick dot are placed
    // from 0, 0 while the rest is offset by x and y.
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int rw = jmax (0, w - 2), rh = jmax (0, h - 2);

    if (isSeparator)
    {
        // Picks the middle pixel row: a height of 9 gives 9 * 0.5 - 0.5 = 4, with four rows above
        // and four below. The line is 1 pixel thick, or 0 when the item has no height.
        const int k = jmin (h, roundToInt (static_cast<float> (h) * 0.5f - 0.5f));
        g.setColour (findColour (PopupMenu::textColourId).withAlpha (static_cast<uint8> (0x4c)));
        g.fillRect (x + 5, y + k, jmax (0, w - 10), jmin (1, h - k));
        return;
    }

    // An item's own colour replaces the default, but highlighting overrides both, and the dimming
    // for inactive items is applied last so that it affects whichever colour won.
    auto colour = textColour != nullptr ? *textColour : findColour (PopupMenu::textColourId);
    if (isHighlighted)
    {
        g.setColour (scaledChannels (findColour (PopupMenu::highlightedBackgroundColourId), 1.0f / (1.0f + menuHighlightDarken))
                         .withAlpha (menuAlpha));
        // In an item of 200 by 24, rw is 198 and rh is 22, so the bar is 190 by 18, with a margin
        // of 5 at the sides and 3 above and below.
        g.fillRoundedRectangle (5.0f, 3.0f, static_cast<float> (rw - 8), static_cast<float> (rh - 4), 3.0f);
        colour = findColour (PopupMenu::highlightedTextColourId);
    }
    // An inactive item's dot, arrow and text at 30 % (setting a colour would undo
    // a graphics-wide opacity, so the colour carries it).
    if (! isActive)
        colour = colour.withMultipliedAlpha (0.3f);

    // The icon column is as wide as the item is high (or the item, when narrower).
    const int s = jmin (rw, rh);
    // For an item of 200 by 24, s is 22, so left is 23 and remaining is 176. These two describe
    // the space right of the icon column, and the arrow and the text share it.
    const int left = x + 1 + s;
    int remaining = rw - s;

    if (icon != nullptr)
    {
        // With s and rh at 22 the icon gets 14 by 14. It is only ever scaled down, so a smaller
        // icon keeps its size. An item with an icon shows no tick dot, since the dot uses the same
        // column.
        const Rectangle<float> iconArea (static_cast<float> (x + 9), static_cast<float> (y + 5),
                                         static_cast<float> (jmax (0, jmax (0, s - 2) - 6)),
                                         static_cast<float> (jmax (0, jmax (0, rh - 2) - 6)));
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.setColour (colour);
        g.fillEllipse (static_cast<float> (jmax (0, s - 2) / 2 + 4),
                       static_cast<float> (jmax (0, rh - 2) / 2 - 2) + menuTickOffsetY, 6.0f, 6.0f);
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the font's ascent and so follows the text size. With a of 8,
        // left 23 and remaining 176, it starts at 23 + 176 - 8 - 5 = 186 and its tip is 4.8
        // further right.
        const float a = 0.65f * font.getAscent();
        const int aw = jmin (remaining, static_cast<int> (a));
        const float ax = static_cast<float> (left + remaining - aw - 5);
        const float cy = static_cast<float> (y + 1) + static_cast<float> (rh) * 0.5f;
        Path arrow;
        arrow.addTriangle (ax, cy - a * 0.5f, ax, cy + a * 0.5f, ax + 0.6f * a, cy);
        g.setColour (colour);
        g.fillPath (arrow);
        remaining -= aw;
    }

    // Subtracting at most what remains keeps the width from going negative in a very narrow item.
    const Rectangle<int> textArea (roundToInt (static_cast<float> (left) + 7.0f), y,
                                   remaining - jmin (remaining, 9), rh);
    g.setColour (colour);
    g.drawFittedText (text, textArea, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // menuAlpha serves here as the horizontal scale, so changing it to alter the menu's
        // transparency also changes the width of the shortcut text.
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (menuAlpha));
        g.drawText (shortcutKeyText, textArea, Justification::centredRight, true);
    }
}

void CorvelLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& name)
{
    g.setFont (makeFont (16.0f, true));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text rests on the bottom of the upper four fifths of the row: in a header 30 high it
    // ends at 24, leaving a gap of 6 before the first item.
    g.drawFittedText (name, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      static_cast<int> (static_cast<float> (area.getHeight()) * 0.8f), juce::Justification::bottomLeft, 1);
}

juce::Font CorvelLookAndFeel::getPopupMenuFont()
{
    return makeFont (16.0f, false, 0.01f);
}

void CorvelLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool) {}

int CorvelLookAndFeel::getDefaultMenuBarHeight()
{
    return 24;
}

juce::Component* CorvelLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Menus open inside the target's parent, not as windows of their own. The
    // material switch sits three levels down in its panel; its menu opens above that.
    if (auto* target = options.getTargetComponent())
    {
        // Returns the fourth ancestor. If fewer than three ancestors exist, the code falls through
        // to the ordinary case and uses the direct parent. With a third ancestor but no fourth,
        // the result is null.
        if (target->getName() == "MaterialSwitch")
        {
            auto* parent = target->getParentComponent();
            auto* grandparent = parent != nullptr ? parent->getParentComponent() : nullptr;
            if (auto* greatGrandparent = grandparent != nullptr ? grandparent->getParentComponent() : nullptr)
                return greatGrandparent->getParentComponent();
        }
        if (auto* parent = target->getParentComponent())
            return parent;
    }
    // Reached when there is no target or the target has no parent. Selector menus always name
    // their box as target, through getOptionsForComboBoxPopupMenu.
    return options.getParentComponent();
}

int CorvelLookAndFeel::getPopupMenuBorderSize()
{
    return 2;
}

//==============================================================================
void CorvelLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font CorvelLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The match is exact and case-sensitive, so renaming a box elsewhere silently drops its text
    // from 16 to 14.
    const auto& name = box.getName();
    const bool large = name == "SpringType" || name == "NoiseType" || name == "Type" || name == "MaterialSwitch";
    return makeFont (large ? 16.0f : 14.0f, false, 0.01f);
}

void CorvelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label spans the whole width because drawComboBox paints no arrow to keep clear of. Its
    // height also sets the height of the menu items: a box 24 high has a label of 22 and items of
    // 22.
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    // Only the size and the choice of bold or regular reach the screen, as drawLabel asks
    // getLabelFont, which rebuilds the font without this kerning.
    label.setFont (getComboBoxFont (box));
    label.repaint();
}

juce::PopupMenu::Options CorvelLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (box.getName() == "NoiseType" ? 2 : 1)
        .withStandardItemHeight (label.getHeight());
}

juce::Label* CorvelLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    auto* label = LookAndFeel_V4::createComboBoxTextBox (box);
    // The mark has to be set on the label itself, because drawLabel receives only the label and
    // not the box. The combo box takes ownership of the returned pointer.
    label->getProperties().set (selectorTextProperty, true);
    return label;
}

void CorvelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label without the mark yields an empty value, which converts to false, so ordinary labels
    // take the standard path. So does a selector label while it is being edited.
    if (! label.getProperties()[selectorTextProperty] || label.isBeingEdited())
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
    const auto text = label.getText();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label.getJustificationType(), 1, label.getMinimumHorizontalScale());
    // Empty text has no first glyph to read the baseline from below.
    if (glyphs.getNumGlyphs() == 0)
        return;
    // Glyphs drawn as text sit on a whole pixel, wherever that puts the x-height; as a
    // path the text can move by a fraction. Lower-case text brings its x-height onto a
    // pixel edge, numbers and capitals keep their baseline on one.
    const bool lowerCase = text.containsAnyOf ("abcdefghijklmnopqrstuvwxyz");
    // The factor converts to physical pixels, so the text also aligns on scaled displays. One
    // lower-case letter from a to z is enough to choose the x-height, so "Type" counts as
    // lower-case text.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // With a baseline at 17.3, a font height of 14, an x-height share of 0.5 and a scale of 2, the
    // edge is (17.3 - 7) * 2 = 20.6. It rounds to 21, so the text moves down by 0.4 / 2 = 0.2. The
    // shift is at most half a physical pixel. Positions count from the label's origin, so the
    // result is exact only if that origin lies on a pixel itself.
    const float edge = (glyphs.getGlyph (0).getBaselineY() - (lowerCase ? font.getHeight() * xHeightShare() : 0.0f)) * scale;
    juce::Path outline;
    glyphs.createPath (outline);
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, (std::round (edge) - edge) / scale));
}

juce::Font CorvelLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label with this name gets a fixed size and weight, whatever font was set on it.
    if (label.getName() == "pluginName")
        return makeFont (27.0f, true, 0.01f);
    const auto font = label.getFont();
    // Here the label's own font is used unchanged, with its typeface, kerning and scale.
    if (label.getName() == "ignoreFont")
        return font;
    // The same size in the embedded face; kerning and scale are dropped. The size is
    // not converted through the face the label's font would find on this machine:
    // that would make label sizes depend on the installed fonts (and crash on a
    // machine with none).
    return makeFont (font.getHeight(), getTypefaceForFont (font) == getBoldTypeface());
}

juce::Font CorvelLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return makeFont (14.0f, false, 0.01f);
}

//==============================================================================
void CorvelLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
{
    // A thick L-shaped grip with round ends, its corner at the lower right.
    static constexpr const char* gripSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 512 512\"><path d=\"m386.54199 38.43001c-48.11 "
        "0-87.028 38.918-87.028 87.028v174.056h-174.056c-48.11 0-87.028 38.918-87.028 87.028s38.918 87.028 87.028 "
        "87.028h261.084c48.11 0 87.028-38.918 87.028-87.028v-261.084c0-48.137-38.891-87.028-87.028-87.028z\"/></svg>";
    if (w - 4 <= 0 || h - 4 <= 0)
        return;
    const auto xml = juce::parseXML (gripSvg);
    auto grip = xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
    if (grip == nullptr)
        return;
    // The path in the SVG names no fill, so it is drawn in the default black, and this call
    // recolours it. Giving the path another fill would leave it unaffected. The grip is at about
    // 30 % alpha normally and solid under the mouse.
    grip->replaceColour (juce::Colours::black, juce::Colour (isMouseOver ? 0xffd3d3d3 : 0x4cd3d3d3));
    grip->drawWithin (g, { 2.0f, 2.0f, static_cast<float> (w - 4), static_cast<float> (h - 4) },
                      juce::RectanglePlacement::stretchToFit, 1.0f);
}

void CorvelLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

//==============================================================================
juce::Font CorvelLookAndFeel::getAlertWindowTitleFont()   { return makeFont (18.0f, true); }
juce::Font CorvelLookAndFeel::getAlertWindowMessageFont() { return makeFont (16.0f); }
juce::Font CorvelLookAndFeel::getAlertWindowFont()        { return makeFont (14.0f); }

//==============================================================================
juce::TextLayout CorvelLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    // getTooltipBounds and drawTooltip both lay out the text here, so the measured size fits what
    // is drawn. The colour has no effect on the size, which is why the measuring call can pass
    // black.
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, getPopupMenuFont(), colour);
    juce::TextLayout layout;
    // Lines wrap at 400 at most, and the width is then reduced so that they come out similar in
    // length instead of leaving a short last one.
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    return layout;
}

juce::Rectangle<int> CorvelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // Adds room around the text and drops the fraction: a layout of 100.6 by 16.4 gives 118 by 25.
    // As the text is drawn centred, that is about 9 at each side and 4 above and below.
    const int w = static_cast<int> (layout.getWidth() + 18.0f);
    const int h = static_cast<int> (layout.getHeight() + 9.0f);
    // Beside the mouse, on the side of the area with more room.
    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - w - 12 : screenPos.x + 24;
    // In an area of 800 by 600 with the mouse at 700, 100, a tip of 118 by 25 goes to x = 700 -
    // 118 - 12 = 570 and y = 106. The last step moves a tip that would still cross the edge back
    // inside the area.
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - h - 6 : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void CorvelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // Insetting by half a pixel puts the 1 pixel outline on whole pixels inside the filled shape.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 3.0f, 1.0f);
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)).draw (g, { 0.0f, 0.0f, w, h });
}

} // namespace corvel
