#include "widgets/CorvelLookAndFeel.h"

#include "resources/EditorResources.h"

namespace corvel
{
namespace
{
juce::Typeface::Ptr makeEmbeddedTypeface (const char* resourceName)
{
    const auto* file = tavo::resources::findEditorResource (resourceName);
    jassert (file != nullptr);
    return file != nullptr ? juce::Typeface::createSystemTypefaceFor (file->data, file->size) : nullptr;
}
} // namespace

juce::Typeface::Ptr CorvelLookAndFeel::getRegularTypeface()
{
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
    return juce::Font (bold ? getBoldTypeface() : getRegularTypeface())
        .withHeight (height)
        .withExtraKerningFactor (extraKerning);
}

juce::Typeface::Ptr CorvelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
}

CorvelLookAndFeel::CorvelLookAndFeel()
{
    using namespace juce;
    struct Entry { int id; uint32 argb; };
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

    setUsingNativeAlertWindows (true);
}

} // namespace corvel
