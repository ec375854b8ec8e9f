// labels: gui
#include "WidgetTestSupport.h"
#include "widgets/CorvelKnob.h"
#include "widgets/CorvelKnobBubbles.h"

using namespace corvel;
using namespace tavo::test;
using juce::ModifierKeys;

namespace
{
// Stands in for the knob's parent. A JUCE component hands wheel events it does not use to its
// parent, so the count shows whether the knob kept the event or passed it on.
struct WheelCounter : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

// Kept apart from the test fixture so that a table-driven test can build a complete new set for
// each row and start without a held knob or an open bubble.
struct KnobSet
{
    KnobSet()
    {
        panel.setSize (400, 300);
        panel.addAndMakeVisible (knob);
        knob.setValueDisplayMode (CorvelKnob::BubbleKnob, &panel);
    }

    // Connects the knob both ways: setup() gives it the parameter to follow, and the window writes
    // the user's changes back. Frames of 80 x 80 at image scale 2 make a 40 x 40 knob, which is
    // what the pixel and mouse positions in the tests assume.
    void bindTo (juce::RangedAudioParameter& p, int frames = 129, juce::Slider::SliderStyle style = juce::Slider::RotaryHorizontalVerticalDrag)
    {
        knob.setup (&p, makeFilmStrip (frames, 80, 80), frames, 20, 20, style);
        knob.setImageScale (2);
        knob.addListeners (&window, &window);
        window.bind (knob, p);
    }

    // The knob is declared after the panel and the host, so it is destroyed before its parent and
    // its parameter.
    ParameterHost host;
    WheelCounter panel;
    CorvelKnob knob;
    WindowStandIn window;
};

// GuiTest comes first among the bases, so it is constructed before the components in KnobSet and
// destroyed after them.
struct KnobTest : GuiTest, KnobSet
{
};
} // namespace

TEST_F (KnobTest, DrawsTheFrameOfItsValue)
{
    // The frame is the value's position in its range times the last frame index, truncated: 0.999
    // * 128 = 127.87 gives 127, and the last frame appears at the very end of the range. A range
    // without length has no position to compute and must give frame 0.
    struct Case { const char* name; double minimum, maximum, value; int frame; };
    const Case cases[] = {
        { "value 0", 0.0, 1.0, 0.0, 0 },
        { "just below 1 truncates", 0.0, 1.0, 0.999, 127 },
        { "value 1", 0.0, 1.0, 1.0, 128 },
        { "middle", 0.0, 1.0, 0.5, 64 },
        { "zero-length range", 0.5, 0.5, 0.5, 0 },
    };
    for (const auto& c : cases)
    {
        CorvelKnob k;
        k.setValueDisplayMode (CorvelKnob::NoDisplayNoEdit, nullptr);
        k.setup (nullptr, makeFilmStrip (129, 80, 80), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);
        k.setImageScale (2);
        k.setKnobRange (c.minimum, c.maximum, 0.0);
        k.setKnobValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (k.getFrameIndex(), c.frame) << c.name;
        const auto image = snapshot (k);
        // Stops before the pixel reads if the size is wrong, as the points below go up to 38.
        ASSERT_EQ (image.getWidth(), 40) << c.name;
        // Two opposite corners and the centre: a strip drawn at a wrong offset would show a
        // neighbouring frame at one of the edges.
        for (const auto& p : { juce::Point<int> (1, 1), juce::Point<int> (20, 20), juce::Point<int> (38, 38) })
            EXPECT_TRUE (pixelIs (image, p.x, p.y, frameColour (c.frame))) << c.name << " at " << p.toString();
    }
}

TEST_F (KnobTest, AFrameSourceChoosesTheFrameByItsChoiceIndex)
{
    // The value comes from octave and the picture from wave, so a frame chosen by the knob's own
    // value would not follow the writes below.
    bindTo (*host.octave, 3, juce::Slider::LinearVertical);
    knob.setFrameSource (host.wave);
    host.wave->setValueNotifyingHost (host.wave->convertTo0to1 (2.0f));
    EXPECT_EQ (knob.getFrameIndex(), 2);
    // The strip ends at frame 2, so a larger index must stay on the last frame instead of reading
    // past the image.
    host.wave->setValueNotifyingHost (1.0f); // index 5, beyond the three frames
    EXPECT_EQ (knob.getFrameIndex(), 2);
    EXPECT_TRUE (pixelIs (snapshot (knob), 20, 20, frameColour (2)));
}

TEST_F (KnobTest, SizesAtImageScaleTwo)
{
    // An empty label rectangle means that the label is not checked for that row.
    struct Case { const char* name; CorvelKnob::ValueDisplayMode mode; int frames, frameWidth, frameHeight; juce::Rectangle<int> bounds, label; };
    // Bounds are the frame size divided by the scale, fraction dropped: 61 x 41 becomes 30 x 20. A
    // label below adds 21 to the height: a gap of 3, the label's 16 (from 53 to 69) and 2 beneath
    // it, so 50 becomes 71.
    const Case cases[] = {
        { "bubble knob", CorvelKnob::BubbleKnob, 129, 100, 100, { 20, 30, 50, 50 }, {} },
        { "odd frame size", CorvelKnob::NoDisplayNoEdit, 4, 61, 41, { 20, 30, 30, 20 }, {} },
        { "label below", CorvelKnob::LabelBelow, 129, 100, 100, { 20, 30, 50, 71 }, { 0, 53, 50, 16 } },
    };
    for (const auto& c : cases)
    {
        CorvelKnob k;
        k.setValueDisplayMode (c.mode, nullptr);
        k.setup (host.level, makeFilmStrip (c.frames, c.frameWidth, c.frameHeight), c.frames, 20, 30,
                 juce::Slider::RotaryHorizontalVerticalDrag);
        k.setImageScale (2);
        EXPECT_EQ (k.getBounds(), c.bounds) << c.name;
        if (! c.label.isEmpty())
        {
            EXPECT_EQ (k.getValueLabel().getBounds(), c.label) << c.name;
        }
    }

    CorvelKnob empty;
    // No image and zero frames: setting up and painting must both cope with a strip that has
    // nothing to divide or draw.
    empty.setup (host.level, {}, 0, 5, 5, juce::Slider::LinearVertical);
    EXPECT_EQ (empty.getWidth(), 0);
    EXPECT_TRUE (isTransparent (snapshot (empty), {}));
}

TEST_F (KnobTest, WheelSteps)
{
    // start and expected are normalised values, passedOn is the number of wheel events that
    // reached the parent, and host is the gesture the parameter must have received.
    struct Case { const char* name; bool discrete; double start; juce::MouseWheelDetails w; double expected; int passedOn; const char* host; };
    // A switch moves one position whatever the size of the movement, so 0.1 and 0.3 both step by
    // 0.5 on three positions, and it wraps at the ends, unlike the box. On the continuous knob the
    // size counts: 0.1 adds 0.015, which takes 0.25 to 0.265.
    const Case cases[] = {
        { "switch: up from the top wraps to the bottom", true, 1.0, wheel (0.1f), 0.0, 0, "begin, set 0.000, end" },
        { "switch: down from the bottom wraps to the top", true, 0.0, wheel (-0.1f), 1.0, 0, "begin, set 1.000, end" },
        { "switch: up one position", true, 0.5, wheel (0.3f), 1.0, 0, "begin, set 1.000, end" },
        { "switch: reversed wheel", true, 0.5, wheel (0.3f, 0.0f, true), 0.0, 0, "begin, set 0.000, end" },
        { "switch: horizontal scroll goes to the parent", true, 0.5, wheel (0.0f, 0.5f), 0.5, 1, "" },
        { "continuous: the slider's own step", false, 0.25, wheel (0.1f), 0.265, 0, "begin, set 0.265, end" },
    };
    for (const auto& c : cases)
    {
        ParameterHost h;
        WheelCounter parent;
        parent.setSize (200, 200);
        CorvelKnob k;
        WindowStandIn w;
        parent.addAndMakeVisible (k);
        k.setValueDisplayMode (CorvelKnob::NoDisplayNoEdit, nullptr);
        // The two parameters have different types, so the cast gives both branches of the
        // conditional one common base to refer to.
        juce::RangedAudioParameter& p = c.discrete ? static_cast<juce::RangedAudioParameter&> (*h.octave) : *h.level;
        // Set before the recorder exists, so the starting value does not appear among the recorded
        // events.
        p.setValueNotifyingHost (static_cast<float> (c.start));
        k.setup (&p, makeFilmStrip (c.discrete ? 3 : 129, 40, 40), c.discrete ? 3 : 129, 0, 0, juce::Slider::LinearVertical);
        k.addListeners (&w, &w);
        w.bind (k, p);
        HostRecorder recorder (p);

        k.mouseWheelMove (mouseEventFor (k), c.w);
        EXPECT_NEAR (p.getValue(), c.expected, 1.0e-3) << c.name;
        EXPECT_EQ (recorder.joined(), juce::String (c.host)) << c.name;
        EXPECT_EQ (parent.wheels, c.passedOn) << c.name;
        // A wheel step must not leave the knob counted as held, or this refresh would be ignored.
        k.updateFromParameter();
        EXPECT_NEAR (k.getValue(), p.getValue(), 1.0e-6) << c.name << ": the knob follows its parameter";
    }
}

TEST_F (KnobTest, APressActsOnTheModifiersItsEventCarries)
{
    const auto left = ModifierKeys::leftButtonModifier, right = ModifierKeys::rightButtonModifier;
    // host is compared before the button is released, which is why a drag shows a "begin" without
    // its "end".
    struct Case { const char* name; int mods; bool leftHanded; const char* host; bool menu; bool editBubble; };
    const Case cases[] = {
        { "Alt resets to the default in one gesture", left | ModifierKeys::altModifier, false, "begin, set 0.250, end", false, false },
        { "Alt with the right button resets too", right | ModifierKeys::altModifier, false, "begin, set 0.250, end", false, false },
        { "Shift opens typed entry", left | ModifierKeys::shiftModifier, false, "", false, true },
        { "right button opens the menu", right, false, "", true, false },
        { "left-handed: the left button opens the menu", left, true, "", true, false },
        { "left-handed: the right button drags", right, true, "begin", false, false },
        { "a left press starts a drag", left, false, "begin", false, false },
    };
    for (const auto& c : cases)
    {
        // The fixture's own members remain in scope, so the lines below have to go through this
        // set to reach the right knob and host.
        KnobSet t;
        // Well away from the default of 0.25, so a reset is a real change.
        t.host.level->setValueNotifyingHost (0.8f);
        t.bindTo (*t.host.level);
        t.knob.setLeftHanded (c.leftHanded);
        HostRecorder recorder (*t.host.level);
        t.knob.mouseDown (mouseEventFor (t.knob, { 20.0f, 20.0f }, ModifierKeys (c.mods)));
        EXPECT_EQ (recorder.joined(), juce::String (c.host)) << c.name;
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.menu) << c.name;
        runMessageLoopFor (30); // a dismissed menu goes asynchronously
        EXPECT_EQ (t.knob.getEditBubble() != nullptr, c.editBubble) << c.name;
        // Ends the drag if one was started. The refresh after it would otherwise leave a held knob
        // alone, and the comparison would not show whether the knob follows its parameter.
        t.knob.mouseUp (mouseEventFor (t.knob, { 20.0f, 20.0f }));
        t.knob.updateFromParameter();
        EXPECT_FLOAT_EQ (static_cast<float> (t.knob.getValue()), t.host.level->getValue()) << c.name;
    }
}

TEST_F (KnobTest, ARightPressWithNoMenuFeatureIsAnOrdinaryPress)
{
    // Without a parameter there is nothing for a context menu to offer, so the right button has to
    // fall through to a normal drag start.
    knob.setup (nullptr, makeFilmStrip (129, 80, 80), 129, 0, 0, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.addListeners (&window, &window);
    int dragStarts = 0;
    knob.onDragStart = [&] { ++dragStarts; };
    knob.mouseDown (mouseEventFor (knob, { 10.0f, 10.0f }, ModifierKeys (ModifierKeys::rightButtonModifier)));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (dragStarts, 1);
    knob.mouseUp (mouseEventFor (knob));
}

TEST_F (KnobTest, FollowsItsParameterExceptWhileHeld)
{
    bindTo (*host.level);
    HostRecorder recorder (*host.level);

    const auto start = mouseEventFor (knob, { 20.0f, 20.0f }, ModifierKeys (ModifierKeys::leftButtonModifier));
    {
        knob.mouseDown (start);
        // The drag goes from x = 20 to x = 45. Those 25 pixels are 25 / 250 = 0.1 of the range,
        // added to the default of 0.25.
        auto drag = mouseEventFor (knob, { 45.0f, 20.0f }, ModifierKeys (ModifierKeys::leftButtonModifier));
        knob.mouseDrag (drag);
    }
    EXPECT_NEAR (host.level->getValue(), 0.35f, 1.0e-3) << "25 pixels right of 250 for the whole range";

    host.level->setValueNotifyingHost (0.9f); // automation while the user holds the knob
    knob.updateFromParameter();
    EXPECT_NEAR (knob.getValue(), 0.35, 1.0e-3) << "left alone while held";

    // Released where the drag ended, so the release brings no further movement.
    knob.mouseUp (mouseEventFor (knob, { 45.0f, 20.0f }));
    knob.updateFromParameter();
    EXPECT_NEAR (knob.getValue(), 0.9, 1.0e-6);
    // The recorder also hears the automation write, so 0.900 appears inside the user's gesture
    // although the knob did not send it.
    EXPECT_EQ (recorder.joined(), "begin, set 0.350, set 0.900, end") << "one gesture from press to release";
}

TEST_F (KnobTest, SmallSetters)
{
    knob.setBubbleOffset (7.0f, 20.0f);
    // Just the vertical offset is kept: the 7 passed for x comes back as 0.
    EXPECT_EQ (knob.getBubbleOffset(), juce::Point<float> (0.0f, 20.0f));

    knob.setValueDisplayMode (CorvelKnob::NoDisplayNoEdit, nullptr);
    bindTo (*host.level);
    knob.setValueDisplayMode (CorvelKnob::NoDisplayNoEdit, nullptr);
    // The same Shift press opens the edit bubble on a knob in bubble mode, so the mode alone makes
    // the difference here.
    knob.mouseDown (mouseEventFor (knob, {}, ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier)));
    knob.mouseUp (mouseEventFor (knob));
    EXPECT_EQ (knob.getEditBubble(), nullptr) << "mode 4 disables typed entry";

    CorvelKnob disabled;
    disabled.setValueDisplayMode (CorvelKnob::NoDisplay, nullptr);
    // Even with a valid parameter, the mode chosen beforehand leaves the knob disabled and its
    // locking off.
    disabled.setup (host.level, makeFilmStrip (3, 10, 10), 3, 0, 0, juce::Slider::LinearVertical);
    EXPECT_FALSE (disabled.isEnabled());
    EXPECT_FALSE (disabled.lockEnabled);
}
