#pragma once

// Shared support for tests of the user interface: a fixture with the framework's
// GUI state, a message-loop helper, snapshot pixel probes, a model of a popup
// menu for table tests, and a PNG writer into the build folder. Tests that put a
// window on the desktop carry "// labels: gui"; snapshots need no display.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#ifndef TAVO_TEST_OUTPUT_DIR
 #define TAVO_TEST_OUTPUT_DIR "."
#endif

namespace tavo::test
{

//==============================================================================
// A fixture holding the framework's GUI state (message manager, desktop) for
// each test.
class GuiTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

// Runs the message loop until the condition holds or the time-out passes; true
// when the condition held. Message thread only.
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// Delivers whatever is posted for the given time (async calls, timers, change messages).
inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A mouse event on the component at that local position, as the framework would
// deliver it (for calling mouseDown and friends directly), carrying the given modifiers.
inline juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> position = {},
                                       juce::ModifierKeys modifiers = {}, int numberOfClicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                             numberOfClicks, false);
}

//==============================================================================
// The component drawn into an ARGB image at its own size (1 image pixel per
// component pixel unless a scale is given).
inline juce::Image snapshot (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), false, scale);
}

// An image of the size filled by a paint function: for look-and-feel calls that
// take a Graphics. The background starts transparent unless one is given.
inline juce::Image paintToImage (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                                 juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

inline juce::String describeColour (juce::Colour c)
{
    return "0x" + c.toDisplayString (true).toLowerCase();
}

// True when the pixel matches within the tolerance on every channel (alpha
// included; colours compared unpremultiplied). The message names the pixel.
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           int tolerance = 2)
{
    if (! image.isValid() || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the "
                                             << image.getWidth() << " x " << image.getHeight() << " image";
    const auto actual = image.getPixelAt (x, y);
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), expected.getAlpha())
        && (expected.getAlpha() == 0
            || (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
                && near (actual.getBlue(), expected.getBlue()))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                         << describeColour (actual) << ", expected "
                                         << describeColour (expected) << " +-" << tolerance;
}

// Number of pixels in the area whose colour matches within the tolerance.
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixelIs (image, x, y, colour, tolerance))
                ++count;
    return count;
}

// True when every pixel of the area is fully transparent.
inline bool isTransparent (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

//==============================================================================
// A popup menu as plain data, walked with PopupMenu::MenuItemIterator.
struct MenuItemModel
{
    juce::String text;
    int id = 0;
    bool ticked = false;
    bool enabled = true;
    bool separator = false;
    bool sectionHeader = false;
    bool hasIcon = false;
    bool hasAction = false;   // carries a function object (the editor's menus)
    bool hasSubMenu = false;
    std::vector<MenuItemModel> subMenu;
};

inline std::vector<MenuItemModel> modelOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemModel> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuItemModel model;
        model.text = item.text;
        model.id = item.itemID;
        model.ticked = item.isTicked;
        model.enabled = item.isEnabled;
        model.separator = item.isSeparator;
        model.sectionHeader = item.isSectionHeader;
        model.hasIcon = item.image != nullptr;
        model.hasAction = item.action != nullptr;
        if (item.subMenu != nullptr)
        {
            model.hasSubMenu = true;
            model.subMenu = modelOf (*item.subMenu);
        }
        items.push_back (std::move (model));
    }
    return items;
}

// One line per item, submenu items indented by two spaces:
//   "---" for a separator, "# text" for a section header,
//   "text [id]" (or "text {action}" for an item carrying a function object)
//   with " ticked", " disabled", " icon" as they apply, and
//   "text >" for a submenu, followed by its items.
// A table test compares it against a literal.
inline juce::String describeMenu (const std::vector<MenuItemModel>& items, const juce::String& indent = {})
{
    juce::String out;
    for (const auto& item : items)
    {
        out << indent;
        if (item.separator)
            out << "---";
        else if (item.sectionHeader)
            out << "# " << item.text;
        else if (item.hasSubMenu)
            out << item.text << " >" << (item.enabled ? "" : " disabled");
        else
            out << item.text << (item.hasAction ? juce::String (" {action}") : " [" + juce::String (item.id) + "]")
                << (item.ticked ? " ticked" : "") << (item.enabled ? "" : " disabled")
                << (item.hasIcon ? " icon" : "");
        out << "\n";
        if (item.hasSubMenu)
            out << describeMenu (item.subMenu, indent + "  ");
    }
    return out;
}

inline juce::String describeMenu (const juce::PopupMenu& menu)
{
    return describeMenu (modelOf (menu));
}

//==============================================================================
// The folder in the build tree where tests leave screenshots for a reader.
inline juce::File testOutputFolder()
{
    const juce::File folder (TAVO_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}

// Writes the image as "<name>.png" into the test output folder; returns the file
// (a non-existent one when writing failed).
inline juce::File writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = testOutputFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return {};
    out.flush();
    return out.getStatus().wasOk() ? file : juce::File();
}

} // namespace tavo::test
