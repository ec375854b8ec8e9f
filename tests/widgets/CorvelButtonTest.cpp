// labels: gui
#include "WidgetTestSupport.h"
#include "widgets/CorvelButton.h"

using namespace corvel;
using namespace tavo::test;
using juce::ModifierKeys;

namespace
{
// Counts notifications rather than presses, which lets a test tell a state change that reports a
// click from one that does not.
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

// The buttons are locals of the tests because each needs a different set-up. They are destroyed
// before the panel, and a JUCE component removes itself from its parent when it is destroyed.
struct ButtonTest : GuiTest
{
    ButtonTest() { panel.setSize (300, 200); }

    // Gives the button its parent before it is set up. The scale test relies on a parent being
    // there, since it finds the lock icon as a child of the panel.
    CorvelButton& add (CorvelButton& b)
    {
        panel.addAndMakeVisible (b);
        return b;
    }

    // The default is a plain left press. Menu and left-handed cases pass other modifiers.
    static void press (CorvelButton& b, int mods = ModifierKeys::leftButtonModifier)
    {
        b.mouseDown (mouseEventFor (b, { 5.0f, 5.0f }, ModifierKeys (mods)));
    }
    static void release (CorvelButton& b)
    {
        b.mouseUp (mouseEventFor (b));
    }

    // Two plain colours of the same size, so the one pixel at (20, 20) is enough to tell which
    // state is painted.
    const juce::Image off = solidImage (40, 40, juce::Colours::darkgrey);
    const juce::Image on = solidImage (40, 40, juce::Colours::orange);
    ParameterHost host;
    juce::Component panel;
    WindowStandIn window;
};
} // namespace

TEST_F (ButtonTest, PushButtonShowsItsOnImageUntilShortlyAfterRelease)
{
    CorvelButton push;
    add (push);
    ClickCounter counter;
    // No parameter is involved here: the push button just reports to its listener.
    push.setupWithListener (off, on, 10, 10, &counter);
    EXPECT_EQ (push.getBounds(), juce::Rectangle<int> (10, 10, 40, 40)) << "unscaled: the images' pixel size";

    press (push);
    EXPECT_EQ (counter.clicks, 1) << "clicked at the press";
    EXPECT_TRUE (pixelIs (snapshot (push), 20, 20, juce::Colours::orange));
    release (push);
    EXPECT_TRUE (push.getToggleState());
    // Read after the release, so the measured time can fall slightly short of the button's own
    // delay. The bound below is a minimum, not the exact delay.
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! push.getToggleState(); }, 1000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 60u);
    EXPECT_TRUE (pixelIs (snapshot (push), 20, 20, juce::Colours::darkgrey));
    // Falling back to the off image must not count as a second click.
    EXPECT_EQ (counter.clicks, 1);
}

TEST_F (ButtonTest, ToggleWritesThroughTheWindowAndShowsTheSwitchAsTheSoundReadsIt)
{
    CorvelButton toggle;
    add (toggle);
    toggle.setup (host.toggle, off, on, 10, 10);
    toggle.addListeners (&window, &window);
    window.bind (toggle, *host.toggle);
    // Created after the binding, so it records just what the press and the release cause.
    HostRecorder recorder (*host.toggle);

    press (toggle);
    release (toggle);
    // Checked after the release as well, so this one gesture is the whole output of a click.
    EXPECT_EQ (recorder.joined(), "begin, set 1.000, end");
    EXPECT_TRUE (toggle.getToggleState());

    struct Case { float value; bool shown; };
    // From the second row on each value flips the shown state, so a refresh that did nothing would
    // fail. 0.5 and 0.49 lie on either side of the switching point, and get() is the reading the
    // button has to agree with.
    for (const auto& c : { Case { 0.5f, true }, Case { 0.49f, false }, Case { 1.0f, true }, Case { 0.0f, false } })
    {
        host.toggle->setValueNotifyingHost (c.value);
        toggle.updateFromParameter();
        EXPECT_EQ (toggle.getToggleState(), host.toggle->get()) << c.value;
        EXPECT_EQ (toggle.getToggleState(), c.shown) << c.value;
    }

    host.toggle->setValueNotifyingHost (0.5f);
    CorvelButton fresh;
    // There is no refresh after this call, so setup() itself must read the parameter, with the
    // same rounding at 0.5.
    fresh.setup (host.toggle, off, on, 0, 0);
    EXPECT_TRUE (fresh.getToggleState()) << "set up from a value of exactly 0.5";
}

TEST_F (ButtonTest, MomentaryWritesOneAtThePressAndZeroAfterTheRelease)
{
    CorvelButton trigger;
    add (trigger);
    trigger.setup (host.toggle, off, on, 10, 10);
    // No window is attached in this test, so the gestures recorded below are written by the button
    // itself.
    trigger.setMomentary (true);
    HostRecorder recorder (*host.toggle);

    press (trigger);
    EXPECT_EQ (recorder.joined(), "begin, set 1.000, end");
    release (trigger);
    EXPECT_EQ (recorder.joined(), "begin, set 1.000, end") << "nothing at the release itself";
    const auto start = juce::Time::getMillisecondCounter();
    // Each gesture is three events (begin, set, end), so six means that the delayed write of zero
    // is complete.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return recorder.events.size() == 6; }, 1000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 80u);
    EXPECT_EQ (recorder.joined(), "begin, set 1.000, end, begin, set 0.000, end");
    EXPECT_FALSE (trigger.getToggleState());

    // Held by pointer so that it can be destroyed while its delayed write is still pending.
    auto doomed = std::make_unique<CorvelButton>();
    doomed->setup (host.toggle, off, on, 0, 0);
    doomed->setMomentary (true);
    panel.addAndMakeVisible (*doomed);
    // Drops the six events of the first button, so the last check sees the second button's output
    // alone.
    recorder.events.clear();
    press (*doomed);
    release (*doomed);
    doomed.reset();
    // Twice the 100 ms delay, long enough for a write that outlived the button to show up.
    runMessageLoopFor (200);
    EXPECT_EQ (recorder.joined(), "begin, set 1.000, end") << "a button gone within 100 ms writes nothing more";
}

TEST_F (ButtonTest, LeftHandedReleaseEndsTheMomentaryPress)
{
    CorvelButton trigger;
    add (trigger);
    trigger.setup (host.toggle, off, on, 10, 10);
    trigger.setMomentary (true);
    trigger.setLeftHanded (true);
    HostRecorder recorder (*host.toggle);
    // Left-handed mode swaps the buttons, so the right one presses. The release event carries no
    // such modifier, and the button must still end the press and write the zero.
    press (trigger, ModifierKeys::rightButtonModifier);
    release (trigger);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return recorder.events.size() == 6; }, 1000)) << recorder.joined();
}

TEST_F (ButtonTest, Wheel)
{
    CorvelButton toggle;
    add (toggle);
    ClickCounter counter;
    toggle.setup (host.toggle, off, on, 10, 10);
    toggle.addListeners (&counter, nullptr);

    struct Case { const char* name; juce::MouseWheelDetails w; bool state; int clicks; };
    // The rows build on each other: one toggle runs through them and clicks is a running total.
    // Vertical and horizontal movement have opposite signs, so deltaX -0.02 switches on just as
    // deltaY 0.02 does. A step towards the state already shown adds no click.
    const Case cases[] = {
        { "0.005 does nothing", wheel (0.005f), false, 0 },
        { "0.02 switches on", wheel (0.02f), true, 1 },
        { "a second step up does nothing", wheel (0.02f), true, 1 },
        { "down switches off", wheel (-0.02f), false, 2 },
        { "deltaX -0.02 switches on", wheel (0.0f, -0.02f), true, 3 },
        { "deltaX 0.02 switches off", wheel (0.0f, 0.02f), false, 4 },
    };
    for (const auto& c : cases)
    {
        toggle.mouseWheelMove (mouseEventFor (toggle), c.w);
        EXPECT_EQ (toggle.getToggleState(), c.state) << c.name;
        EXPECT_EQ (counter.clicks, c.clicks) << c.name;
    }
}

TEST_F (ButtonTest, ImageScaleClampsAndTheLockIconFollows)
{
    CorvelButton b;
    add (b);
    b.setup (host.toggle, solidImage (200, 120, juce::Colours::grey), solidImage (200, 120, juce::Colours::red), 30, 40);
    struct Case { int scale; int width, height; };
    // The scale divides the image size and drops the fraction: 200 / 3 gives 66. Values outside 1
    // to 3 fall back to full size, so 4 gives 200 x 120 and not the size of 3.
    for (const auto& c : { Case { 2, 100, 60 }, Case { 0, 200, 120 }, Case { 4, 200, 120 }, Case { 3, 66, 40 }, Case { 1, 200, 120 } })
    {
        b.setImageScale (c.scale);
        EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (30, 40, c.width, c.height)) << c.scale;
        EXPECT_EQ (b.getLockIcon().getParentComponent(), &panel);
        // The icon sits 2 pixels in from the button's top left corner, in the panel's coordinates:
        // 30 + 2 and 40 + 2. Its 13 x 13 size does not change with the scale.
        EXPECT_EQ (b.getLockIcon().getBounds(), juce::Rectangle<int> (32, 42, 13, 13)) << c.scale;
    }
    b.setParameterLocked (true);
    EXPECT_TRUE (b.getLockIcon().isVisible());

    CorvelButton unbound;
    unbound.setupWithListener (off, on, 0, 0, nullptr);
    // Asks for unlocked on a button that has no parameter; the flag must stay set all the same.
    unbound.setParameterLocked (false);
    EXPECT_TRUE (unbound.locked) << "without locking enabled the button counts as locked";
}

TEST_F (ButtonTest, MenuPresses)
{
    const auto left = ModifierKeys::leftButtonModifier, right = ModifierKeys::rightButtonModifier;
    // A menu press on an unbound button does nothing at all, whereas CorvelKnob treats it as an
    // ordinary press.
    struct Case { const char* name; bool bound; bool leftHanded; int mods; bool menu; bool toggled; };
    const Case cases[] = {
        { "right click opens the menu", true, false, right, true, false },
        { "Ctrl-click opens the menu", true, false, left | ModifierKeys::ctrlModifier, true, false },
        { "right click without lock or learn does nothing", false, false, right, false, false },
        { "Ctrl-click without lock or learn does nothing", false, false, left | ModifierKeys::ctrlModifier, false, false },
        { "left-handed: left opens the menu", true, true, left, true, false },
        { "left-handed: right presses", true, true, right, false, true },
    };
    for (const auto& c : cases)
    {
        // A new button for each row, so no toggle state carries over from the row before.
        CorvelButton b;
        add (b);
        b.setup (c.bound ? host.toggle : nullptr, off, on, 10, 10);
        b.setLeftHanded (c.leftHanded);
        press (b, c.mods);
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.menu) << c.name;
        // Lets the dismissed menu finish closing while the button it belongs to still exists.
        runMessageLoopFor (30);
        EXPECT_EQ (b.getToggleState(), c.toggled) << c.name;
        release (b);
    }
}
