/*
 * Checks where a window lands for given stored coordinates and screens, without opening a window.
 * Each case writes text into a fresh PropertySet, and placeWindow() works out the bounds from that
 * and a hand-built pair of displays. The size must come back unchanged whatever happens to the
 * position.
 */
#include "standalone/CorvelStandaloneFilterWindow.h"

#include <gtest/gtest.h>

using namespace corvel;

namespace
{
// The task bar is taken from the bottom of the usable area only; the total area keeps its full
// height.
juce::Displays::Display makeDisplay (juce::Rectangle<int> total, int taskBarHeight, bool isMain)
{
    juce::Displays::Display display {};
    display.isMain = isMain;
    display.totalArea = total;
    display.userArea = total.withTrimmedBottom (taskBarHeight);
    display.scale = 1.0;
    return display;
}
} // namespace

TEST (FilterWindowPlacement, StoredPositionIsPulledOntoTheNearestScreenOrCentred)
{
    // The side screen comes first, so a search that takes the last display when the
    // window lies on none lands on the wrong one.
    juce::Array<juce::Displays::Display> displays;
    displays.add (makeDisplay ({ 1920, 0, 1280, 1024 }, 0, false));
    displays.add (makeDisplay ({ 0, 0, 1920, 1080 }, 40, true));

    constexpr int w = 800, h = 600;
    struct Case { const char* what; const char* x; const char* y; juce::Point<int> expected; };
    // At x 1800 the window has 120 pixels on the main screen and 680 on the side one, so the side
    // screen wins. Centring uses the usable height of 1040, which gives { 560, 220 }.
    const Case cases[] = {
        { "on the main screen: kept", "100", "200", { 100, 200 } },
        { "mostly on the side screen: pulled wholly onto it", "1800", "10", { 1920, 10 } },
        { "past the bottom: lifted above the task bar", "100", "900", { 100, 1040 - h } },
        { "beyond the side screen's right end: right edge on it", "5000", "100", { 3200 - w, 100 } },
        { "left of every screen: left edge on the main one", "-3000", "100", { 0, 100 } },
        { "above every screen: top edge on the nearest", "2000", "-2000", { 2000, 0 } },
        { "nothing stored: centred on the main screen", nullptr, nullptr, { 960 - w / 2, 520 - h / 2 } },
        { "x stored as -100: centred", "-100", "300", { 960 - w / 2, 520 - h / 2 } },
        { "empty text reads as 0", "", "", { 0, 0 } },
    };
    for (const auto& c : cases)
    {
        juce::PropertySet settings;
        // A null pointer leaves the key out, which differs from storing an empty text.
        if (c.x != nullptr)
            settings.setValue ("windowX", c.x);
        if (c.y != nullptr)
            settings.setValue ("windowY", c.y);
        const auto bounds = CorvelStandaloneFilterWindow::placeWindow (displays, &settings, w, h);
        EXPECT_EQ (bounds.getPosition(), c.expected) << c.what;
        EXPECT_EQ (bounds.getWidth(), w) << c.what;
        EXPECT_EQ (bounds.getHeight(), h) << c.what;
    }
}
