// labels: gui
#include "WidgetTestSupport.h"
#include "widgets/CorvelBox.h"

using namespace corvel;
using namespace tavo::test;
using juce::ModifierKeys;

namespace
{
// Indexed by the zero-based choice index, so the colour found in a snapshot tells which item's
// picture is drawn. The constructor reads one entry for each item of host.octave, so the list may
// not have more than three items unless a colour is added here.
const juce::Colour pictureColours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };

// Each test gets a box bound to host.octave with window as its listener. The window writes the
// user's picks to the parameter, while the tests call updateFromParameter() themselves, so they
// decide when a refresh falls between two user actions.
struct BoxTest : GuiTest
{
    BoxTest()
    {
        panel.setSize (300, 200);
        panel.addAndMakeVisible (box);
        // Ids start at 1 because a JUCE combo box uses id 0 for "nothing selected".
        for (int i = 0; i < host.octave->getItems().size(); ++i)
            box.addItemWithImage (host.octave->getItems()[i], i + 1, solidImage (80, 22, pictureColours[i]));
        box.setup (host.octave, 10, 10, 80);
        box.addListeners (&window, &window);
        window.bind (box, *host.octave);
    }

    // Goes through the normalised value as a host would: with three choices index 1 becomes 0.5
    // and index 2 becomes 1.0.
    void setIndex (int index) { host.octave->setValueNotifyingHost (host.octave->convertTo0to1 (static_cast<float> (index))); }

    // Calls the handler directly with a made-up event, so the modifiers under test come from the
    // event and not from a real mouse or keyboard.
    void press (int mods)
    {
        box.mouseDown (mouseEventFor (box, { 5.0f, 5.0f }, ModifierKeys (mods)));
    }

    // Members are destroyed in reverse order, so the window and the box go before the panel and
    // the parameters they were given.
    ParameterHost host;
    juce::Component panel;
    CorvelBox box;
    WindowStandIn window;
};
} // namespace

TEST_F (BoxTest, ItemIdsAreChoiceIndicesPlusOne)
{
    // The normalised value is index / (items - 1), so the middle one of three items gives 1 / 2 =
    // 0.5.
    struct Case { float index; int id; int selectedIndex; float normalised; };
    for (const auto& c : { Case { 0.0f, 1, 0, 0.0f }, Case { 1.0f, 2, 1, 0.5f }, Case { 2.0f, 3, 2, 1.0f } })
    {
        host.octave->value.store (c.index); // the editor may write the index directly
        box.updateFromParameter (true);
        EXPECT_EQ (box.getSelectedId(), c.id) << c.index;
        EXPECT_EQ (box.getSelectedIndex(), c.selectedIndex) << c.index;
        EXPECT_FLOAT_EQ (box.getNormalisedSelection(), c.normalised) << c.index;
        // (40, 11) is the centre of the 80 x 22 picture.
        EXPECT_TRUE (pixelIs (snapshot (box), 40, 11, pictureColours[c.selectedIndex])) << "the item's picture";
    }

    // Index 7 would need id 8, which was not added. The loop above ended at index 2, so blue is
    // the image that has to stay.
    host.octave->value.store (7.0f);
    box.updateFromParameter (true);
    EXPECT_EQ (box.getSelectedId(), 0) << "no item for an index outside the list";
    EXPECT_TRUE (pixelIs (snapshot (box), 40, 11, pictureColours[2])) << "the picture keeps its last image";

    CorvelBox unbound;
    EXPECT_FLOAT_EQ (unbound.getNormalisedSelection(), 0.0f);
}

TEST_F (BoxTest, APressGuardsTheSelectionUntilShortlyAfterTheListCloses)
{
    press (ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return box.isPopupActive(); }, 1000)) << "a left press opens the list";
    // The parameter now stands at id 3 while the box shows id 2, so a refresh that got past the
    // guard would show at once.
    setIndex (2);
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 2) << "the list is open";

    juce::PopupMenu::dismissAllActiveMenus();
    // Read before the message loop runs again, so the measured time also includes the wait for the
    // popup to report itself closed.
    const auto closedAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! box.isPopupActive(); }, 1000));
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 2) << "guarded just after the list closed";
    // Timers never fire early, but a loaded machine can deliver them late: the
    // upper bound only tells the short guard from a stuck one.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! box.isGuardRunning(); }, 3000));
    // Unsigned subtraction stays correct even if the millisecond counter wraps between the two
    // readings.
    const auto guardedFor = juce::Time::getMillisecondCounter() - closedAt;
    EXPECT_GE (guardedFor, 40u);
    EXPECT_LE (guardedFor, 1500u);
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 3) << "the first refresh after the guard follows the parameter";
}

TEST_F (BoxTest, AWheelStepIsNotUndoneByTheRefreshBeforeTheWindowHearsOfIt)
{
    ASSERT_EQ (box.getSelectedId(), 2);
    box.mouseWheelMove (mouseEventFor (box), wheel (0.3f)); // 1.5 units: one item up
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (window.picks, 0) << "the change notification is asynchronous";
    box.updateFromParameter(); // the 55 ms refresh, parameter still at the old item
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_TRUE (pixelIs (snapshot (box), 40, 11, pictureColours[0])) << "the picture follows the wheel";

    // Running the loop delivers the pending notification, and the window then writes index 0 to
    // the parameter.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return window.picks == 1; }));
    EXPECT_EQ (host.octave->getIndex(), 0) << "the window wrote the step";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! box.isGuardRunning(); }));
    // With the guard over, id 1 can hold here because the parameter itself has moved, not because
    // the refresh was held back.
    box.updateFromParameter();
    EXPECT_EQ (box.getSelectedId(), 1);
}

TEST_F (BoxTest, SmallWheelMovementsAccumulate)
{
    // By the scale used above (0.3 is 1.5 units) each 0.1 adds 0.5 units. The first leaves the
    // selection alone, and the three together reach 1.5 and move one item.
    box.mouseWheelMove (mouseEventFor (box), wheel (0.1f));
    EXPECT_EQ (box.getSelectedId(), 2);
    box.mouseWheelMove (mouseEventFor (box), wheel (0.1f));
    box.mouseWheelMove (mouseEventFor (box), wheel (0.1f));
    EXPECT_EQ (box.getSelectedId(), 1) << "three of 0.1 make one step";
    box.mouseWheelMove (mouseEventFor (box), wheel (0.3f));
    EXPECT_EQ (box.getSelectedId(), 1) << "no wrap-around at the first item";
}

TEST_F (BoxTest, CtrlClickOpensTheMenuNotTheList)
{
    // menu and list are the two possible results of a press. An unbound box has no context menu,
    // so a right click opens nothing, but its list still works.
    struct Case { const char* name; bool bound; bool leftHanded; int mods; bool menu; bool list; };
    const auto left = ModifierKeys::leftButtonModifier, right = ModifierKeys::rightButtonModifier;
    const Case cases[] = {
        { "Ctrl-click", true, false, left | ModifierKeys::ctrlModifier, true, false },
        { "right click", true, false, right, true, false },
        { "left click", true, false, left, false, true },
        { "left-handed left click", true, true, left, true, false },
        { "unbound: right click", false, false, right, false, false },
        { "unbound: left click", false, false, left, false, true },
    };
    for (const auto& c : cases)
    {
        // One box serves all rows, so the binding and the handedness are set again before each
        // press.
        box.setup (c.bound ? host.octave : nullptr, 10, 10, 80);
        box.setLeftHanded (c.leftHanded);
        press (c.mods);
        // The context menu opens at once; the list is asked for at once and opens a moment later.
        EXPECT_EQ (box.isPopupActive(), c.list) << c.name;
        if (c.list)
        {
            // The list must be open before it can be dismissed. Without this wait it could open
            // after the dismissal and still be there in the next row.
            runMessageLoopFor (30);
        }
        else
        {
            // dismissAllActiveMenus() returns whether a menu was active, so one call both checks
            // for the context menu and closes it.
            EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.menu) << c.name;
        }
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoopUntil ([&] { return ! box.isPopupActive(); }, 1000);
        runMessageLoopFor (30);
    }
}
