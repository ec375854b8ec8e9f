// labels: gui
#include "FakeAudioDevice.h"
#include "StubProcessor.h"
#include "standalone/CorvelStandaloneFilterWindow.h"

#include <gtest/gtest.h>

using namespace corvel;

namespace
{
// The task bar is taken off the bottom of the user area only; the total area keeps the full
// screen. A scale of 1 keeps logical and physical pixels equal, so expected positions can be
// worked out directly from the rectangles.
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
    // The 40 pixel task bar leaves a user height of 1040, which is why a window 600 high may start
    // no lower than y = 440 and is centred at y = 520 - 300 = 220. At x = 1800 an 800 wide window
    // has 120 pixels on this screen and 680 on the side one, so it belongs to the side screen.
    displays.add (makeDisplay ({ 0, 0, 1920, 1080 }, 40, true));

    constexpr int w = 800, h = 600;
    struct Case { const char* what; const char* x; const char* y; juce::Point<int> expected; };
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
        // A new set for each case, so a position from the case before cannot leak in. A null in
        // the table leaves the key out altogether, which is different from storing a text.
        juce::PropertySet settings;
        if (c.x != nullptr)
            settings.setValue ("windowX", c.x);
        if (c.y != nullptr)
            settings.setValue ("windowY", c.y);
        const auto bounds = CorvelStandaloneFilterWindow::placeWindow (displays, &settings, w, h);
        EXPECT_EQ (bounds.getPosition(), c.expected) << c.what;
        // Placement may move the window but never shrink it to fit.
        EXPECT_EQ (bounds.getWidth(), w) << c.what;
        EXPECT_EQ (bounds.getHeight(), h) << c.what;
    }
}

namespace
{
// An instrument whose editor keeps a 2:1 shape between 200 x 100 and 800 x 400, and
// whose one parameter tells a fresh processor from a used one.
class FixedShapeInstrument : public StubProcessor<>
{
public:
    FixedShapeInstrument()
        : StubProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        // addParameter() takes ownership, so level is valid only as long as this processor. The
        // default of 0.5 is what a new instance reports.
        addParameter (level = new juce::AudioParameterFloat (juce::ParameterID ("level", 1), "Level", 0.0f, 1.0f, 0.5f));
    }

    const juce::String getName() const override { return "Shape"; }
    bool hasEditor() const override { return true; }
    // The caller owns the returned editor, as JUCE requires of createEditor().
    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }

    juce::AudioParameterFloat* level = nullptr;

private:
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& owner) : juce::AudioProcessorEditor (owner)
        {
            setResizable (true, false);
            setResizeLimits (200, 100, 800, 400);
            getConstrainer()->setFixedAspectRatio (2.0);
            // The starting size already meets the limits and the 2:1 shape, so the window opens at
            // 400 x 200 without correction.
            setSize (400, 200);
        }
    };
};

// The JUCE initialiser is declared first so that it is set up before the other members and
// outlives them. The windows are locals of the tests and therefore go before settings, to which
// they hold a pointer.
struct FilterWindow : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::PropertySet settings;

    std::unique_ptr<CorvelStandaloneFilterWindow> makeWindow()
    {
        // The first lambda builds a new instrument each time it is called, which is how a reset
        // can arrive at constructor state. The second offers the fake device type; the OwnedArray
        // takes ownership of it.
        auto window = std::make_unique<CorvelStandaloneFilterWindow> (
            "Shape", juce::Colours::black, &settings, false, juce::String(), nullptr,
            juce::Array<CorvelStandalonePluginHolder::ChannelConfiguration>(),
            [] { return std::make_unique<FixedShapeInstrument>(); },
            [] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new FakeAudioDeviceType()); });
        // Off the desktop there is no native frame: the border is the window's own.
        window->removeFromDesktop();
        return window;
    }

    // Ask again after a reset instead of keeping the reference, because the reset replaces the
    // processor it refers to.
    static FixedShapeInstrument& instrument (CorvelStandaloneFilterWindow& window)
    {
        return *dynamic_cast<FixedShapeInstrument*> (window.getPluginHolder()->getProcessor());
    }
};
} // namespace

TEST_F (FilterWindow, TheEditorsConstrainerSizesTheWindowAndTheEdgeOppositeADraggedOneStays)
{
    auto window = makeWindow();
    // The constrainer works on whole window bounds while the limits and the shape apply to the
    // editor inside, so the border is subtracted before each size is checked.
    const auto border = window->getContentComponentBorder();
    const auto start = window->getBounds();
    ASSERT_EQ (border.subtractedFrom (start).getWidth(), 400) << "the window fits the editor";
    ASSERT_EQ (border.subtractedFrom (start).getHeight(), 200);

    struct Case
    {
        const char* what;
        juce::Rectangle<int> offered;
        bool top, left, bottom, right;
    };
    // Most offers break a rule on purpose. The left drag offers an editor of 550 x 200 and the
    // corner drag 310 x 190, neither of them 2:1, and the far right drag offers 2400 wide against
    // a maximum of 800. The pure move is valid and must keep its offered position.
    const Case cases[] = {
        { "left edge dragged out", start.withLeft (start.getX() - 150), false, true, false, false },
        { "top edge dragged up", start.withTop (start.getY() - 120), true, false, false, false },
        { "bottom-right corner dragged in", start.withSize (start.getWidth() - 90, start.getHeight() - 10), false, false, true, true },
        { "right edge dragged far out", start.withWidth (start.getWidth() + 2000), false, false, false, true },
        { "moved, not resized", start.translated (30, 40), false, false, false, false },
    };
    for (const auto& c : cases)
    {
        auto bounds = c.offered;
        // checkBounds() corrects bounds in place, with start as the bounds before the drag. The
        // flags go in the order top, left, bottom, right.
        window->getConstrainer()->checkBounds (bounds, start, juce::Desktop::getInstance().getDisplays().getTotalBounds (true),
                                               c.top, c.left, c.bottom, c.right);
        const auto editorArea = border.subtractedFrom (bounds);
        EXPECT_EQ (editorArea.getWidth(), 2 * editorArea.getHeight()) << c.what;
        EXPECT_TRUE (editorArea.getWidth() >= 200 && editorArea.getWidth() <= 800) << c.what;

        // Keeping the shape can change the width even when only the top or bottom edge is dragged.
        // In that case x has to stay as offered and the change goes to the right edge.
        if (c.left && ! c.right)
            EXPECT_EQ (bounds.getRight(), start.getRight()) << c.what;
        else if (c.right && ! c.left)
            EXPECT_EQ (bounds.getX(), start.getX()) << c.what;
        else
            EXPECT_EQ (bounds.getX(), c.offered.getX()) << c.what;

        // The same rule for the other axis: a drag on the left or right edge changes the height
        // too, and the window's top must not move for it.
        if (c.top && ! c.bottom)
            EXPECT_EQ (bounds.getBottom(), start.getBottom()) << c.what;
        else if (c.bottom && ! c.top)
            EXPECT_EQ (bounds.getY(), start.getY()) << c.what;
        else
            EXPECT_EQ (bounds.getY(), c.offered.getY()) << c.what;
    }
}

TEST_F (FilterWindow, OptionsMenuResetGivesAFreshProcessorAndDismissingDoesNothing)
{
    auto window = makeWindow();
    settings.setValue ("filterState", "kept until reset");
    *instrument (*window).level = 0.9f;

    // A popup menu reports 0 when it is dismissed; -1 and 5 stand for results that match no action
    // here. The parameter and the stored state must both survive each of them.
    for (const int ignored : { 0, -1, 5 })
    {
        window->handleMenuResult (ignored);
        EXPECT_FLOAT_EQ (instrument (*window).level->get(), 0.9f) << "result " << ignored;
        EXPECT_TRUE (settings.containsKey ("filterState")) << "result " << ignored;
    }

    // Taken before the reset so that the same pointer can be expected afterwards: only the
    // processor is replaced.
    auto* device = window->getPluginHolder()->getDeviceManager().getCurrentAudioDevice();
    window->handleMenuResult (4);
    EXPECT_FLOAT_EQ (instrument (*window).level->get(), 0.5f) << "constructor state";
    // The saved state has to go as well, or it could bring the old sound back later.
    EXPECT_FALSE (settings.containsKey ("filterState"));
    EXPECT_EQ (window->getPluginHolder()->getDeviceManager().getCurrentAudioDevice(), device) << "the device keeps running";
    ASSERT_NE (window->getContentComponent(), nullptr);
    // Exactly one child means that the old editor was removed and not left beneath the new one.
    EXPECT_EQ (window->getContentComponent()->getNumChildComponents(), 1) << "the new processor's editor shows";
}
