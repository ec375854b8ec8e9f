// labels: gui
// The main area of the editor window: where the layout puts every control, frame,
// caption and scale of the two upper rows, how it styles and configures them, what
// a click reaches, the lamps, the tick scales, the envelope view's frame title and
// triangle, where the levers and fader thumbs of the art point, and a screenshot of
// the upper panel.
#include "ArtProbes.h"
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

using MainArea = tavo::test::GuiTest;

// Plain components take the place of a real fader and knob here, so the scale's geometry and depth
// can be checked against bounds the test chooses. The real layout is already on the window from
// open(), and the new children are added in front of it.
TEST_F (MainArea, TickScalesSpanTheirFadersAndLieBehindTheirControls)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    // Both are declared after f, so they are destroyed before the window that holds them as
    // children.
    juce::Component fader, knob;
    window.addAndMakeVisible (fader);
    window.addAndMakeVisible (knob);
    fader.setBounds (800, 110, 52, 120);
    knob.setBounds (292, 372, 47, 47);

    // The expected bounds follow from the fader's: 5 px further left (800 to 795), 1 px higher
    // (110 to 109), the same height, and a width of 54 per column plus 9. One column gives 63, two
    // give 117 and four give 225. The 54 is the distance between neighbouring faders in the tables
    // below, such as 800 and 854.
    struct Case { int columns; juce::Rectangle<int> bounds; };
    for (const auto c : { Case { 1, { 795, 109, 63, 120 } }, Case { 2, { 795, 109, 117, 120 } }, Case { 4, { 795, 109, 225, 120 } } })
    {
        // Counted anew in each turn, because the layout has its own scales in the list and the
        // scales of earlier turns stay on the window until the rebuild.
        const int before = window.sliderScales.size();
        auto* scale = window.addSliderIncrements (fader, c.columns);
        ASSERT_EQ (window.sliderScales.size(), before + 1);
        EXPECT_EQ (window.sliderScales.getLast(), scale);
        EXPECT_EQ (scale->getBounds(), c.bounds) << c.columns << " columns";
        EXPECT_EQ (scale->getParentComponent(), &window);
        EXPECT_TRUE (scale->isVisible());
        // A higher child index is drawn later and is asked first for a click, so this is what
        // keeps the fader on top of its scale.
        EXPECT_GT (window.getIndexOfChildComponent (&fader), window.getIndexOfChildComponent (scale)) << "fader in front";
        // The point lies inside both the scale and the fader, so the answer depends on their depth
        // alone.
        EXPECT_EQ (window.getComponentAt (820, 150), &fader);
    }

    auto* ring = window.addKnobIncrements (knob);
    EXPECT_EQ (window.knobScales.getLast(), ring);
    // A knob's scale covers exactly the knob's own square, unlike a fader's, which reaches beyond
    // it. The point 295, 375 below is therefore within both.
    EXPECT_EQ (ring->getBounds(), knob.getBounds());
    EXPECT_EQ (ring->getCount(), 11);
    EXPECT_GT (window.getIndexOfChildComponent (&knob), window.getIndexOfChildComponent (ring));
    EXPECT_EQ (window.getComponentAt (295, 375), &knob);

    // A rebuild drops every scale; the layout makes its own anew (two knob scales in the
    // upper rows, ten in the lower panel).
    juce::Component::SafePointer<KnobIncrements> ringAlive (ring);
    // This deletes the scales added above, so ring and scale must not be dereferenced from here
    // on. The SafePointer turns null when its component is deleted, which makes the deletion
    // visible. The exact totals afterwards show that the three fader scales and the one ring are
    // gone from the lists too.
    window.rebuildPanels();
    EXPECT_EQ (ringAlive.getComponent(), nullptr);
    EXPECT_EQ (window.knobScales.size(), 12);
    EXPECT_EQ (window.sliderScales.size(), 8);
    // The two components belong to this function and not to the window, so they are taken off it
    // before they go out of scope.
    window.removeChildComponent (&fader);
    window.removeChildComponent (&knob);
}

// Switches the envelope view back and forth and checks that a single call of showEnvelopePage
// brings the title, the triangle and the lamp colours in line with editorState.envelopeView.
TEST_F (MainArea, EnvelopeViewRetitlesTheFrameTurnsTheTriangleAndForcesTheLamps)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    juce::Label attackZero;
    float shown = -1.0f;
    // The entry keeps a pointer to attackZero and a callback that refers to locals of this test.
    // Those locals die before the window does, so the entry has to be out of the list by the end
    // of the test.
    window.switchLamps.add (SwitchLamps::Kind::graded, [&] { return shown = f.processor->editorState.envelopeView != 0 ? 1.0f : 0.0f; },
                            { &attackZero });
    for (const int view : { 1, 0, 1 })
    {
        // Red marks the label as untouched. If it is still red after showEnvelopePage, the update
        // has not written to it.
        attackZero.setColour (juce::Label::textColourId, juce::Colours::red);
        f.processor->editorState.envelopeView = view;
        window.showEnvelopePage();
        EXPECT_EQ (window.sectionFrames[VeskPluginWindow::envelopeFrameIndex].getTitle(), VeskPluginWindow::envelopeTitle (view));
        EXPECT_EQ (window.envelopeTriangle.isPointingUp(), view != 0);
        EXPECT_NE (attackZero.findColour (juce::Label::textColourId), juce::Colours::red) << "recoloured: forced";
    }
    // Unforced, an unchanged value leaves the label as it is.
    attackZero.setColour (juce::Label::textColourId, juce::Colours::red);
    // The last turn left the view at 1, so the callback returns the value already shown and an
    // update without force skips the label. Code that changes a label's colour by other means
    // therefore needs a forced update to get the lamp colour back.
    window.updateSwitchLamps (false);
    EXPECT_EQ (attackZero.findColour (juce::Label::textColourId), juce::Colours::red);
    // Drops the entry that points at the locals, and the layout's own entries with it, so no lamp
    // updates can be tested after this line.
    window.switchLamps.clear();
}

TEST_F (MainArea, TextureCoversTheMainAreaAndLetsClicksThrough)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    // The overlay starts at y 45 and ends at 625, so the strip above y 45 stays without texture.
    EXPECT_EQ (window.textureOverlay.getBounds(), juce::Rectangle<int> (0, 45, 1200, 580));
    EXPECT_TRUE (window.textureOverlay.isVisible());
    EXPECT_FLOAT_EQ (window.textureOverlay.getOpacity(), 0.03f);
    // getComponentAt passes over a component that does not intercept clicks. The overlay covers
    // this point, so if it took clicks itself the controls beneath could not be reached.
    EXPECT_NE (window.getComponentAt (600, 300), &window.textureOverlay);
}

namespace
{
// The two end colours of a lamp. A graded lamp may also stand between them, which the lamp test
// builds with interpolatedWith.
const juce::Colour lit (SwitchLamps::litArgb);
const juce::Colour unlit (SwitchLamps::unlitArgb);

// Bounds are in the window's coordinates. The parameter is the display name, which find compares
// exactly, so renaming a parameter means changing these tables as well.
struct Placed { const char* parameter; int x, y, w, h; };

// Every control of the upper rows where the panel shows it, by parameter name.
const Placed knobsPlaced[] = {
    { "DCO LFO", 65, 110, 52, 120 }, { "DCO PWM", 119, 110, 52, 120 }, { "DCO Modulation", 183, 128, 29, 80 },
    { "DCO Suboscillator Volume", 407, 110, 52, 120 }, { "DCO Noise", 461, 110, 52, 120 },
    { "Highpass", 533, 110, 52, 120 },
    { "VCF Frequency", 610, 110, 52, 120 }, { "VCF Resonance", 664, 110, 52, 120 }, { "VCF Envelope", 800, 110, 52, 120 },
    { "VCF LFO", 854, 110, 52, 120 }, { "VCF Keyboard Tracking", 908, 110, 52, 120 }, { "VCF Velocity", 962, 110, 52, 120 },
    { "LFO Rate", 65, 308, 52, 120 }, { "LFO Delay", 119, 308, 52, 120 }, { "LFO Trigger Mode", 182, 305, 29, 80 },
    { "Velocity", 292, 372, 47, 47 },
    { "ENV1 Attack", 366, 308, 52, 120 }, { "ENV1 Decay", 420, 308, 52, 120 }, { "ENV1 Sustain", 474, 308, 52, 120 },
    { "ENV1 Release", 528, 308, 52, 120 }, { "ENV2 Attack", 366, 308, 52, 120 }, { "ENV2 Decay", 420, 308, 52, 120 },
    { "ENV2 Sustain", 474, 308, 52, 120 }, { "ENV2 Release", 528, 308, 52, 120 },
    { "Glide", 608, 372, 47, 47 },
    { "Arpeggiator Mode", 731, 327, 29, 80 }, { "Arpeggiator Bar Reset", 819, 327, 29, 80 },
    { "Arpeggiator Range", 890, 327, 29, 80 }, { "Arpeggiator Rate", 948, 308, 52, 120 },
    { "Arpeggiator Note Order", 1072, 327, 29, 80 },
};
const Placed buttonsPlaced[] = {
    { "DCO Pulse", 261, 113, 50, 83 }, { "DCO Saw", 303, 113, 50, 83 }, { "DCO Suboscillator", 345, 113, 50, 83 },
    { "VCF Envelope Mode", 729, 107, 29, 60 }, { "VCF Envelope Source", 729, 166, 29, 60 },
    { "Chorus I", 1041, 113, 50, 83 }, { "Chorus II", 1083, 113, 50, 83 },
    { "LFO Sync", 56, 278, 20, 20 }, { "VCA Mode", 285, 287, 29, 60 }, { "Glide Legato", 595, 287, 29, 60 },
    { "Arpeggiator Enable", 677, 312, 50, 83 }, { "Arpeggiator Sync", 939, 278, 20, 20 },
    { "Arpeggiator Velocity", 1010, 338, 29, 60 },
};
const Placed boxesPlaced[] = { { "DCO Suboscillator Octave", 351, 192, 36, 22 }, { "LFO Wave", 186, 385, 76, 22 } };

// Returns the first control whose parameter has this name, or null. Controls without a parameter
// are passed over, so the lists may contain them.
template <typename Control>
Control* find (const juce::Array<Control*>& controls, const juce::String& name)
{
    for (auto* c : controls)
        if (c->getParameter() != nullptr && c->getParameter()->getName (100) == name)
            return c;
    return nullptr;
}

// Looks at direct children only. Labels that sit inside an effect module are not returned, and the
// label count further down allows for that.
std::vector<juce::Label*> labelsIn (juce::Component& window)
{
    std::vector<juce::Label*> labels;
    for (auto* child : window.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            labels.push_back (label);
    return labels;
}

// Text alone would be ambiguous, as "0" and "10" stand beside many scales, so the exact top left
// corner is part of the key. A caption that moves by one pixel gives null, which makes each lookup
// a check of the position too.
juce::Label* labelAt (juce::Component& window, const juce::String& text, int x, int y)
{
    for (auto* label : labelsIn (window))
        if (label->getText() == text && label->getX() == x && label->getY() == y)
            return label;
    return nullptr;
}

juce::Colour textColour (juce::Label* label) { return label->findColour (juce::Label::textColourId); }

// Takes the normalised value from 0 to 1, not the value in its own units. It does not refresh the
// panel: callers go on to updateSwitchLamps, showEnvelopePage or f.tick() before they read a
// control or a lamp. A name that matches no parameter changes nothing and reports nothing, so
// check the spelling first when a case fails.
void setParameter (VeskProcessor& processor, const juce::String& name, float normalised)
{
    for (auto* p : processor.getParameters())
        if (p->getName (100) == name)
            p->setValue (normalised);
}

// One processor and editor whose layout has run twice, as after an image refresh.
struct LaidOut
{
    EditorFixture f;
    // Points into the editor held by f, so it is valid as long as this object is. It is null until
    // open() has run.
    VeskPluginWindow* window = nullptr;

    // The prepare function runs before open(), so the very first layout already sees the state it
    // sets. Without one, the processor keeps its default state.
    LaidOut (std::function<void (VeskProcessor&)> prepare = {})
    {
        if (prepare)
            prepare (*f.processor);
        f.open();
        window = &f.window();
        // This is the second run. A layout that adds to its lists without emptying them first
        // shows up in the tests as doubled counts, doubled labels or scales left behind.
        window->rebuildPanels();
    }
};
} // namespace

// Compares the tables above with the controls found by name, then checks the frames, brackets and
// icons, which are found by their index.
TEST_F (MainArea, EveryControlOfTheUpperRowsSitsAtItsPlaceOnceAfterTwoRuns)
{
    LaidOut l;
    auto& w = *l.window;
    // The whole layout's counts: the upper rows' controls and the lower panel's (and
    // the top bar's on/off switch among the buttons).
    EXPECT_EQ (w.knobControls.size(), 53);
    // The tables place 30 of the 53 knobs and faders, 13 of the 24 buttons and 2 of the 4 boxes.
    // The others are covered here by the totals, so a control added to either panel changes one of
    // these numbers.
    EXPECT_EQ (w.buttonControls.size(), 24);
    EXPECT_EQ (w.boxControls.size(), 4);
    for (const auto& p : knobsPlaced)
    {
        // The lookup goes by name because place is not unique: the four ENV2 faders have the same
        // bounds as the four of ENV1, and one set is hidden while the other shows.
        auto* knob = find (w.knobControls, p.parameter);
        ASSERT_NE (knob, nullptr) << p.parameter;
        EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (p.x, p.y, p.w, p.h)) << p.parameter;
        EXPECT_EQ (knob->getParentComponent(), &w);
        // Counts this one pointer. A second control made for the same parameter would not be
        // caught here but by the totals above.
        EXPECT_EQ (std::count (w.knobControls.begin(), w.knobControls.end(), knob), 1) << p.parameter << " listed once";
        const auto style = knob->getSliderStyle();
        // Width tells the kinds apart in this table: the two 47 px entries, Velocity and Glide,
        // are rotary. The 52 px faders and the 29 px switches with several positions are both
        // vertical sliders.
        EXPECT_EQ (style, p.w == 47 ? juce::Slider::RotaryHorizontalVerticalDrag : juce::Slider::LinearVertical) << p.parameter;
    }
    for (const auto& p : buttonsPlaced)
    {
        auto* button = find (w.buttonControls, p.parameter);
        ASSERT_NE (button, nullptr) << p.parameter;
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (p.x, p.y, p.w, p.h)) << p.parameter;
        EXPECT_EQ (std::count (w.buttonControls.begin(), w.buttonControls.end(), button), 1) << p.parameter << " listed once";
        EXPECT_TRUE (button->getClickingTogglesState()) << p.parameter;
    }
    for (const auto& p : boxesPlaced)
    {
        auto* box = find (w.boxControls, p.parameter);
        ASSERT_NE (box, nullptr) << p.parameter;
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (p.x, p.y, p.w, p.h)) << p.parameter;
    }

    // The order has to match sectionFrames, since the loop pairs them by index and uses the same
    // index for the colour within the scheme. The frames of a row adjoin without gaps: 52 + 468 =
    // 520, 520 + 77 = 597, 597 + 429 = 1026, 1026 + 122 = 1148. The second row ends at 1148 too,
    // and the frame that reaches it is the one marked last.
    struct Frame { const char* title; int x, y, w, h; bool last; };
    const Frame frames[] = {
        { "OSCILLATOR", 52, 54, 468, 190, false }, { "HPF", 520, 54, 77, 190, false }, { "FILTER", 597, 54, 429, 190, false },
        { "CHORUS", 1026, 54, 122, 190, true }, { "LFO", 52, 250, 224, 190, false }, { "VCA", 276, 250, 77, 190, false },
        { "ENVELOPE 1", 353, 250, 239, 190, false }, { "GLIDE", 592, 250, 77, 190, false }, { "ARPEGGIATOR", 669, 250, 479, 190, true },
    };
    for (size_t i = 0; i < std::size (frames); ++i)
    {
        const auto& frame = w.sectionFrames[i];
        EXPECT_EQ (frame.getTitle(), frames[i].title);
        EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (frames[i].x, frames[i].y, frames[i].w, frames[i].h)) << frames[i].title;
        EXPECT_EQ (frame.isLastInRow(), frames[i].last) << frames[i].title;
        EXPECT_EQ (frame.getColour(), juce::Colour (l.f.processor->colourSchemes.colourSchemes[0][i])) << frames[i].title;
    }
    EXPECT_EQ (w.envelopeTriangle.getBounds(), juce::Rectangle<int> (519, 252, 16, 20));
    EXPECT_EQ (w.pwmBracket.getBounds(), juce::Rectangle<int> (144, 85, 143, 62));
    EXPECT_EQ (w.subOscBracket.getBounds(), juce::Rectangle<int> (369, 85, 65, 32));
    EXPECT_EQ (w.envelopeBracket.getBounds(), juce::Rectangle<int> (743, 85, 84, 130));
    const juce::Rectangle<int> icons[] = { { 277, 100, 18, 10 }, { 319, 100, 17, 10 }, { 361, 100, 18, 10 }, { 759, 120, 18, 10 },
                                          { 759, 142, 18, 10 }, { 319, 289, 18, 10 }, { 319, 320, 18, 10 } };
    // Seven icons use six shapes. Shape 3 serves both icon 3 in the filter and icon 5 in the
    // amplifier section, so an icon's index is not its shape number.
    const int shapes[] = { 0, 1, 2, 3, 4, 3, 5 };
    for (size_t i = 0; i < std::size (icons); ++i)
    {
        EXPECT_EQ (w.waveformIcons[i].getBounds(), icons[i]) << "icon " << i;
        EXPECT_EQ (w.waveformIcons[i].getShape(), shapes[i]) << "icon " << i;
    }
}

// Checks the labels and scales as children of the window against the lists that hold them, then a
// sample of each label style.
TEST_F (MainArea, LabelsAndTickScalesAreMadeOnceAndStyled)
{
    LaidOut l;
    auto& w = *l.window;

    // Each label once, and no label of an earlier run left behind.
    const auto labels = labelsIn (w);
    // Counts the listed labels that sit directly on the window. If the window had a label that no
    // list knows, such as one from the first run, labels.size() would be larger than this.
    size_t owned = 0;
    for (auto& list : w.labelLists)
        for (auto* label : list)
            owned += label->getParentComponent() == &w ? 1u : 0u; // the effect modules hold their own
    EXPECT_EQ (labels.size(), owned);
    // The same text may occur many times, but not twice at one place. insert returns false in
    // second for a triple already present, which means two labels lie on top of each other.
    std::set<std::tuple<juce::String, int, int>> seen;
    for (auto* label : labels)
        EXPECT_TRUE (seen.insert ({ label->getText(), label->getX(), label->getY() }).second)
            << label->getText() << " at " << label->getX() << ", " << label->getY() << " twice";
    // The amplifier level has no control on the panel: nothing of it is made.
    EXPECT_EQ (labelAt (w, "LEVEL", 0, 0), nullptr);
    // A label that never got bounds stays at 0, 0. No caption belongs in that corner, so anything
    // found there was made but not placed.
    for (auto* label : labels)
        EXPECT_FALSE (label->getX() < 40 && label->getY() < 45) << label->getText() << " left at the origin";

    EXPECT_EQ (w.sliderScales.size(), 8);
    EXPECT_EQ (w.knobScales.size(), 12);
    // 8 fader scales and 12 knob scales make 20. Counting the children as well as the lists finds
    // a scale that has left its list but still hangs on the window.
    int scales = 0;
    for (auto* child : w.getChildren())
        scales += dynamic_cast<SliderIncrements*> (child) != nullptr || dynamic_cast<KnobIncrements*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (scales, 20);
    // Each x is the x of the group's first fader minus 5, and the width gives the number of
    // faders: 63 for one, 117 for two, 225 for four. Together the eight scales serve 18 faders,
    // the number the thumb test arrives at below.
    struct Scale { int x, y, w; };
    for (const auto s : { Scale { 60, 109, 117 }, Scale { 402, 109, 117 }, Scale { 528, 109, 63 }, Scale { 605, 109, 117 },
                          Scale { 795, 109, 225 }, Scale { 60, 307, 117 }, Scale { 361, 307, 225 }, Scale { 943, 307, 63 } })
    {
        bool found = false;
        // The order in the list does not matter. As the eight expected bounds differ and the list
        // holds eight scales, each scale matches exactly one of them.
        for (auto* scale : w.sliderScales)
            found = found || scale->getBounds() == juce::Rectangle<int> (s.x, s.y, s.w, 120);
        EXPECT_TRUE (found) << "fader scale at " << s.x << ", " << s.y;
    }

    struct Style { const char* text; int x, y; juce::Justification justification; float height; bool bold; bool takesClicks; };
    const Style styles[] = {
        { "LFO", 55, 93, juce::Justification::centred, 13.0f, true, false },          // caption
        { "DELAY\nTIME", 109, 276, juce::Justification::centred, 13.0f, true, false },
        { "0", 59, 194, juce::Justification::left, 9.5f, false, true },               // DCO LFO's left scale
        { "10", 157, 105, juce::Justification::right, 9.5f, false, true },            // DCO PWM's right scale
        { "MANUAL", 209, 146, juce::Justification::left, 11.5f, false, true },        // position captions
        { "UP & DOWN", 757, 345, juce::Justification::left, 11.5f, false, true },
        { "SUB", 345, 108, juce::Justification::centred, 11.5f, false, true },        // position caption style
        { "GATE", 311, 331, juce::Justification::centred, 11.5f, false, true },
        { "OCT", 345, 215, juce::Justification::centred, 11.5f, true, true },         // selector captions
        { "WAVE", 186, 409, juce::Justification::centred, 11.5f, true, true },
        { "10", 328, 411, juce::Justification::right, 9.5f, false, true },
    };
    for (const auto& s : styles)
    {
        auto* label = labelAt (w, s.text, s.x, s.y);
        ASSERT_NE (label, nullptr) << s.text;
        EXPECT_EQ (label->getJustificationType(), s.justification) << s.text;
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), s.height) << s.text;
        EXPECT_EQ (label->getFont().isBold(), s.bold) << s.text;
        EXPECT_EQ (label->getFont().getTypefaceName(), "Open Sans") << s.text << ": the embedded face";
        bool self = false, children = false;
        // Fills both flags through references. The first one says whether the label itself takes
        // clicks, and it is the one compared. In this sample the 13 px captions let clicks through
        // and the smaller ones take them.
        label->getInterceptsMouseClicks (self, children);
        EXPECT_EQ (self, s.takesClicks) << s.text;
        EXPECT_TRUE (label->isVisible());
    }
    EXPECT_EQ (textColour (labelAt (w, "OCT", 345, 215)), juce::Colour (0xffc1c1c1));
    EXPECT_EQ (textColour (labelAt (w, "10", 328, 411)), juce::Colour (0xffc1c1c1)) << "Velocity's scale has no lamp";
}

// Asks the window which component a point hits, so it covers depth, click settings and overlapping
// bounds at once. A caption or scale that grows over a control fails here.
TEST_F (MainArea, APointOnEachControlReachesItThroughCaptionsAndScales)
{
    LaidOut l;
    auto& w = *l.window;
    for (auto* knob : w.knobControls)
    {
        // Hidden controls cannot be hit; the ENV2 faders are among them while ENV1 is shown.
        // Controls inside a module are left out because their bounds are relative to that module,
        // while the points below are in the window's coordinates.
        if (! knob->isVisible() || knob->getParentComponent() != &w)
            continue;
        const auto b = knob->getBounds();
        // The centre and five points close to the left and right edges, where scales and captions
        // come nearest.
        const juce::Point<int> points[] = { b.getCentre(), { b.getX() + 2, b.getY() + 5 }, { b.getX() + 2, b.getY() + 50 },
                                            { b.getX() + 2, b.getBottom() - 10 }, { b.getRight() - 3, b.getY() + 50 },
                                            { b.getRight() - 3, b.getBottom() - 10 } };
        for (const auto p : points)
        {
            // A 47 px knob is too low for the points 50 px down: Velocity spans y 372 to 419, and
            // 372 + 50 = 422 is outside. Such points are skipped.
            if (! b.contains (p))
                continue;
            EXPECT_EQ (w.getComponentAt (p), knob) << knob->getParameter()->getName (100) << " at " << p.toString();
        }
    }
    // The controls on the page shown (the effect controls lie in their modules).
    for (auto* button : w.buttonControls)
    {
        if (! button->isVisible() || button->getParentComponent() != &w)
            continue;
        const auto centre = button->getBounds().getCentre();
        auto* hit = w.getComponentAt (centre);
        // A click area may lie in front of its button. The centre of "DCO Pulse" is 286, 154,
        // which is inside the first area, so either component is a correct answer.
        EXPECT_TRUE (hit == button || dynamic_cast<corvel::ClickArea*> (hit) != nullptr) << button->getParameter()->getName (100);
    }
    for (auto* box : w.boxControls)
    {
        if (! box->isVisible())
            continue;
        auto* hit = w.getComponentAt (box->getBounds().getCentre());
        // The point may hit a child inside the box, which still counts as the box.
        EXPECT_TRUE (hit == box || box->isParentOf (hit)) << box->getParameter()->getName (100);
    }

    // In the order of clickAreas: Pulse, Saw, Suboscillator, Chorus I, Chorus II, then the
    // envelope triangle. The 50 px buttons stand 42 px apart and so overlap by 8; the 40 px areas
    // do not overlap, which settles which button a click means. An area begins 4 px right of its
    // button and 15 px above it, taking in the caption. The sixth leaves 5 px on each side of the
    // triangle.
    const juce::Rectangle<int> areas[] = { { 265, 98, 40, 95 }, { 307, 98, 40, 95 }, { 349, 98, 40, 95 },
                                          { 1045, 98, 40, 95 }, { 1087, 98, 40, 95 }, { 514, 247, 26, 30 } };
    for (size_t i = 0; i < std::size (areas); ++i)
    {
        EXPECT_EQ (w.clickAreas[i].getBounds(), areas[i]) << "area " << i;
        EXPECT_EQ (w.getComponentAt (areas[i].getTopLeft() + juce::Point<int> (2, 2)), &w.clickAreas[i]) << "area " << i;
    }
    // The triangle lies in front of its own area, so a click can arrive at either of the two.
    EXPECT_EQ (w.getComponentAt (w.envelopeTriangle.getBounds().getCentre()), &w.envelopeTriangle);

    // A click anywhere on a button's area is a click on the button.
    auto* pulse = find (w.buttonControls, "DCO Pulse");
    const bool before = pulse->getToggleState();
    // In the coordinates of the first click area, whose corner is at 265, 98. In the window this
    // is 267, 100, which is 13 px above the top edge of the button at 113.
    const juce::Point<float> at (2.0f, 2.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0,
                                  &w.clickAreas[0], &w.clickAreas[0], now, at, now, 1, false);
    // The event is converted to the button's coordinates, where it lies at 6, -13 and so outside
    // the button. It toggles all the same, and does so on the press: no mouseUp is sent.
    pulse->mouseDown (press.getEventRelativeTo (pulse));
    EXPECT_NE (pulse->getToggleState(), before);
}

TEST_F (MainArea, ControlsAreConfiguredByTheirTables)
{
    // Set before the editor opens, so the lock list and the left-handed mouse are there for both
    // runs of the layout. The list holds parameter names and applies to knobs and buttons alike.
    LaidOut l ([] (VeskProcessor& p) {
        p.editorState.parameterLockList = juce::StringArray { "VCF Frequency", "DCO Pulse", "Glide" };
        p.editorState.leftHandedMouse = true;
    });
    auto& w = *l.window;

    using Mode = corvel::CorvelKnob::ValueDisplayMode;
    // The offset is the gap above the control, 44 or 47, plus the control's height, both negative
    // because the bubble goes upwards. "DCO LFO" has -44 - 120 = -164, and "Velocity" has -47 - 47
    // = -94. "VCF Velocity" is a fader with the 47 gap, so the gap does not follow from the kind
    // of control.
    struct Case { const char* parameter; Mode mode; float offset; bool locked; };
    const Case cases[] = {
        { "DCO Modulation", Mode::NoDisplayNoEdit, -44 - 80, false },
        { "LFO Trigger Mode", Mode::NoDisplayNoEdit, -44 - 80, false },
        { "Arpeggiator Mode", Mode::NoDisplayNoEdit, -44 - 80, false },
        { "Arpeggiator Bar Reset", Mode::NoDisplayNoEdit, -44 - 80, false },
        { "Arpeggiator Range", Mode::NoDisplayNoEdit, -44 - 80, false },
        { "Arpeggiator Note Order", Mode::BubbleKnob, -44 - 80, false },
        { "DCO LFO", Mode::BubbleKnob, -44 - 120, false },
        { "VCF Frequency", Mode::BubbleKnob, -44 - 120, true },
        { "VCF Velocity", Mode::BubbleKnob, -47 - 120, false },
        { "Velocity", Mode::BubbleKnob, -47 - 47, false },
        { "Glide", Mode::BubbleKnob, -47 - 47, true },
    };
    for (const auto& c : cases)
    {
        auto* knob = find (w.knobControls, c.parameter);
        ASSERT_NE (knob, nullptr) << c.parameter;
        EXPECT_EQ (knob->getValueDisplayMode(), c.mode) << c.parameter;
        EXPECT_FLOAT_EQ (knob->getBubbleOffset().y, c.offset) << c.parameter;
        EXPECT_EQ (knob->locked, c.locked) << c.parameter;
        EXPECT_TRUE (knob->learnEnabled) << c.parameter;
        // A left press has to come back as a right one, which shows that the left-handed setting
        // has reached this knob.
        const auto leftPress = tavo::test::mouseEventFor (*knob, {}, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE (knob->getModifiers (leftPress).isRightButtonDown()) << c.parameter << ": left-handed";
    }
    EXPECT_TRUE (find (w.buttonControls, "DCO Pulse")->locked);
    EXPECT_FALSE (find (w.buttonControls, "DCO Saw")->locked);
    for (auto* button : w.buttonControls)
        EXPECT_TRUE (button->learnEnabled);
    for (auto* box : w.boxControls)
        EXPECT_TRUE (box->learnEnabled);

    // The list survives a rebuild, and a name taken off it unlocks its control.
    l.f.processor->editorState.parameterLockList.removeString ("Glide");
    // The new run reads the list as it now stands: "Glide" is free again, while the two names
    // still on the list lock their controls anew.
    w.rebuildPanels();
    EXPECT_TRUE (find (w.knobControls, "VCF Frequency")->locked);
    EXPECT_FALSE (find (w.knobControls, "Glide")->locked);
    EXPECT_TRUE (find (w.buttonControls, "DCO Pulse")->locked);

    // The number in brackets is the item's id. Ids start at 1, since a ComboBox uses 0 for no
    // selection, and in the second menu they run on across the separators.
    EXPECT_EQ (tavo::test::describeMenu (*find (w.boxControls, "DCO Suboscillator Octave")->getRootMenu()),
               "-12 [1]\n-24 [2]\n-36 [3]\n");
    EXPECT_EQ (tavo::test::describeMenu (*find (w.boxControls, "LFO Wave")->getRootMenu()),
               "sine [1]\ntriangle [2]\nsquare [3]\n---\nsaw up [4]\nsaw down [5]\n---\ns&h [6]\n");
}

// Sets what a run must not carry over, rebuilds, and reads it back. The value -1 stands for a sync
// state that has not been shown yet, so the next update applies it whatever it is.
TEST_F (MainArea, EachRunForgetsTheSyncStatesAndClampsTheColourScheme)
{
    LaidOut l;
    auto& w = *l.window;
    w.lfoSyncShown = w.echoSyncShown = w.arpSyncShown = 1;
    auto& schemes = l.f.processor->colourSchemes;
    for (const int index : { 99, -5, 4 })
    {
        // The index is written without a check, as a stored setting might hold it. The layout
        // limits it to 0 to 4, since it selects a row of colourSchemes: 99 shows scheme 4, -5
        // shows scheme 0, and 4 stays as it is.
        schemes.colourSchemeIndex = index;
        w.rebuildPanels();
        EXPECT_EQ (w.lfoSyncShown, -1);
        // Echo Rate is set up in every run, which applies its switch afresh.
        EXPECT_EQ (w.echoSyncShown, l.f.processor->getParameterMember (VeskParam::echoSync)->getValue() >= 0.5f ? 1 : 0);
        EXPECT_EQ (w.arpSyncShown, -1);
        const auto shown = static_cast<size_t> (juce::jlimit (0, 4, index));
        EXPECT_EQ (w.sectionFrames[2].getColour(), juce::Colour (schemes.colourSchemes[shown][2])) << "index " << index;
    }
}

TEST_F (MainArea, LampsFollowTheirControls)
{
    LaidOut l;
    auto& w = *l.window;
    auto& p = *l.f.processor;

    // On a graded scale the light is shared between the two nearest marks: 0.25 lies halfway
    // between "0" at 0 and "5" at 0.5, so both are half lit and "10" is dark. On the vertical
    // switches the top caption has the highest value: "DCO Modulation" at 2/3 is the third of four
    // positions from below, "MANUAL". The two-position levers run the other way, with value 0 at
    // the top.
    struct Case { const char* parameter; float value; std::vector<std::tuple<const char*, int, int, juce::Colour>> lamps; };
    const Case cases[] = {
        { "DCO LFO", 0.25f, { { "0", 59, 194, unlit.interpolatedWith (lit, 0.5f) }, { "5", 59, 150, unlit.interpolatedWith (lit, 0.5f) }, { "10", 59, 105, unlit } } },
        { "DCO LFO", 0.5f, { { "0", 59, 194, unlit }, { "5", 59, 150, lit }, { "10", 59, 105, unlit } } },
        { "Highpass", 1.0f, { { "10", 527, 105, lit }, { "10", 571, 105, lit }, { "0", 571, 194, unlit } } },
        { "DCO Modulation", 2.0f / 3.0f, { { "LFO", 209, 129, unlit }, { "MANUAL", 209, 146, lit }, { "ENV1", 209, 163, unlit }, { "ENV2", 209, 180, unlit } } },
        { "LFO Trigger Mode", 0.0f, { { "AUTO", 208, 310, unlit }, { "MODWHEEL", 208, 354, lit } } },
        { "Arpeggiator Range", 1.0f, { { "1", 916, 328, lit }, { "4", 916, 379, unlit } } },
        { "Arpeggiator Note Order", 0.5f, { { "PITCH", 1098, 332, unlit }, { "PLAY", 1098, 354, lit }, { "CHORD", 1098, 376, unlit } } },
        { "VCF Envelope Source", 1.0f, { { "ENV1", 755, 171, unlit }, { "ENV2", 755, 195, lit } } },
        { "VCA Mode", 0.0f, { { "ENV1", 312, 300, lit }, { "GATE", 311, 331, unlit } } },
        { "Glide Legato", 1.0f, { { "ALWAYS", 621, 292, unlit }, { "LEGATO", 621, 316, lit } } },
        { "Glide", 0.0f, { { "0", 603, 411, lit }, { "10", 644, 411, unlit } } },
        { "Arpeggiator Velocity", 0.0f, { { "EACH", 1036, 343, lit }, { "LAST", 1036, 368, unlit } } },
        { "DCO Suboscillator", 1.0f, { { "SUB", 345, 108, lit } } },
        { "Chorus II", 0.0f, { { "II", 1083, 102, unlit } } },
    };
    for (const auto& c : cases)
    {
        // A row changes its own parameter and the others keep what earlier rows set. An update
        // without force is enough, because it repaints the lamps whose value has changed.
        setParameter (p, c.parameter, c.value);
        w.updateSwitchLamps (false);
        for (const auto& [text, x, y, colour] : c.lamps)
        {
            auto* label = labelAt (w, text, x, y);
            ASSERT_NE (label, nullptr) << text;
            EXPECT_EQ (textColour (label), colour) << c.parameter << " at " << c.value << ": " << text;
        }
    }

    // These three switches light icons. Value 1 selects the lower one of a pair, so icons 4 and 6
    // light up and 3 and 5 go dark. "VCA Mode" drives icons here and the captions "ENV1" and
    // "GATE" in the table above.
    setParameter (p, "VCF Envelope Mode", 1.0f);
    setParameter (p, "VCA Mode", 1.0f);
    setParameter (p, "DCO Saw", 0.0f);
    w.updateSwitchLamps (false);
    EXPECT_FALSE (w.waveformIcons[3].isLit());
    EXPECT_TRUE (w.waveformIcons[4].isLit());
    EXPECT_FALSE (w.waveformIcons[5].isLit());
    EXPECT_TRUE (w.waveformIcons[6].isLit());
    EXPECT_FALSE (w.waveformIcons[1].isLit());

    // The envelope's scales follow the envelope shown, through the forced update of the view switch.
    setParameter (p, "ENV1 Attack", 0.0f);
    // The two envelopes get opposite values, so the one set of labels beside the faders tells
    // which envelope it is following: "0" is lit for ENV1 and "10" for ENV2.
    setParameter (p, "ENV2 Attack", 1.0f);
    p.editorState.envelopeView = 0;
    w.showEnvelopePage();
    EXPECT_EQ (textColour (labelAt (w, "0", 360, 392)), lit);
    p.editorState.envelopeView = 1;
    w.showEnvelopePage();
    EXPECT_EQ (textColour (labelAt (w, "0", 360, 392)), unlit);
    EXPECT_EQ (textColour (labelAt (w, "10", 360, 303)), lit);
    p.editorState.envelopeView = 0;
    w.showEnvelopePage();
}

// Reads the handle's position from the drawn pixels and compares it with the lamps, so a strip of
// art whose frames are in the wrong order fails even when the button's state is right.
TEST_F (MainArea, EveryTwoPositionLeverPointsAtItsLitCaption)
{
    LaidOut l;
    auto& w = *l.window;
    auto& p = *l.f.processor;

    // The top caption names value 0, the bottom one value 1 (the filter's envelope
    // mode shows two symbols in place of captions).
    struct Caption { const char* text; int x, y; };
    // The page is the one that must be selected for the lever to show: 0 for the upper rows, 1 for
    // "Legato" and "Chorus Model" in the lower panel.
    struct Case { const char* parameter; int page; Caption top, bottom; };
    const Case cases[] = {
        { "VCF Envelope Mode", 0, {}, {} },
        { "VCF Envelope Source", 0, { "ENV1", 755, 171 }, { "ENV2", 755, 195 } },
        { "VCA Mode", 0, { "ENV1", 312, 300 }, { "GATE", 311, 331 } },
        { "Glide Legato", 0, { "ALWAYS", 621, 292 }, { "LEGATO", 621, 316 } },
        { "Arpeggiator Velocity", 0, { "EACH", 1036, 343 }, { "LAST", 1036, 368 } },
        { "Legato", 1, { "OFF", 668, 526 }, { "ON", 668, 550 } },
        { "Chorus Model", 1, { "Q6", 1110, 526 }, { "Q60", 1110, 550 } },
    };
    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
            for (const float value : { 0.0f, 1.0f })
            {
                SCOPED_TRACE (juce::String (c.parameter) + " at " + juce::String (value) + ", scale " + juce::String (scale));
                // Page first, then the value, then the tick. The tick brings the lever's toggle
                // state and the lamps up to the parameter before anything is drawn or compared.
                p.editorState.page = c.page;
                w.applyPage();
                setParameter (p, c.parameter, value);
                l.f.tick();
                auto* lever = find (w.buttonControls, c.parameter);
                ASSERT_NE (lever, nullptr);
                // Stops here if the lever has not followed its parameter, as the picture would
                // then say nothing about the art.
                ASSERT_EQ (lever->getToggleState(), value >= 0.5f);

                // The handle's face, beside the slot, away from its grip ridges.
                const float handle = tavo::test::brightCentreY (*lever, scale, 5.5f, 0.45f);
                // In the window's coordinates, like the handle and the captions' bounds. For "VCA
                // Mode" it is 287 + 30 = 317, so the handle must be above 317 at value 0 and below
                // it at value 1.
                const float middle = static_cast<float> (lever->getBounds().getCentreY());
                EXPECT_EQ (handle < middle, value < 0.5f) << "handle at " << handle;

                juce::Rectangle<int> topArea, bottomArea;
                bool topLit = false, bottomLit = false;
                // A null text marks the filter's envelope mode, whose two symbols are icons 3 and
                // 4, with isLit in place of a text colour.
                if (c.top.text == nullptr)
                {
                    topArea = w.waveformIcons[3].getBounds();
                    bottomArea = w.waveformIcons[4].getBounds();
                    topLit = w.waveformIcons[3].isLit();
                    bottomLit = w.waveformIcons[4].isLit();
                }
                else
                {
                    auto* top = labelAt (w, c.top.text, c.top.x, c.top.y);
                    auto* bottom = labelAt (w, c.bottom.text, c.bottom.x, c.bottom.y);
                    ASSERT_NE (top, nullptr);
                    ASSERT_NE (bottom, nullptr);
                    topArea = top->getBounds();
                    bottomArea = bottom->getBounds();
                    topLit = textColour (top) == lit;
                    bottomLit = textColour (bottom) == lit;
                }
                EXPECT_EQ (topLit, value < 0.5f);
                EXPECT_EQ (bottomLit, value >= 0.5f);
                // The handle lies nearer the lit caption than the unlit one.
                const auto distance = [handle] (juce::Rectangle<int> r) { return std::abs (r.toFloat().getCentreY() - handle); };
                // Holds for both values: at 0 the handle is nearer the top and the top is lit, at
                // 1 both sides are false.
                EXPECT_EQ (distance (topArea) < distance (bottomArea), topLit);
            }
    p.editorState.page = 0;
    w.applyPage();
}

// Compares the index line drawn on each thumb with the line drawn on the scale beside it, both
// measured from rendered pixels at two scales.
TEST_F (MainArea, FaderThumbsPointAtTheirScaleLines)
{
    LaidOut l;
    auto& w = *l.window;
    auto& p = *l.f.processor;

    // The scale line of the value: "10" is the top line, "5" the sixth, "0" the last.
    // A stepped fader (the arpeggiator's rate) stops at the step of the value instead,
    // its frame in proportion between its "0" and "10" lines.
    struct Case { float value; size_t line; };
    const Case cases[] = { { 0.0f, 10 }, { 0.5f, 5 }, { 1.0f, 0 } };
    int faders = 0;
    for (auto* fader : w.knobControls)
    {
        // The height of 120 keeps out the 80 px switches, which are vertical sliders as well, and
        // the visibility test keeps out the envelope that is not shown.
        if (fader->getSliderStyle() != juce::Slider::LinearVertical || fader->getHeight() != 120 || ! fader->isVisible())
            continue;
        ++faders;
        const auto name = fader->getParameter()->getName (100);
        SliderIncrements* scaleBeside = nullptr;
        // Finds the scale by geometry: it starts 1 px above the fader, at least 5 px to its left,
        // and reaches at least to its right edge. "DCO PWM" at 119 to 171 finds the scale at 60 to
        // 177, which it shares with "DCO LFO".
        for (auto* candidate : w.sliderScales)
            if (candidate->getY() == fader->getY() - 1 && candidate->getX() <= fader->getX() - 5
                && candidate->getRight() >= fader->getRight())
                scaleBeside = candidate;
        ASSERT_NE (scaleBeside, nullptr) << name;

        for (const float scale : { 1.0f, 2.0f })
        {
            // A column left of the faders, where the scale shows its lines.
            const auto lines = tavo::test::lineCentresY (*scaleBeside, scale, 4.5f);
            // Must hold before the loop, which reads lines up to index 10.
            ASSERT_EQ (lines.size(), 11u) << name;
            for (const auto& c : cases)
            {
                setParameter (p, name, c.value);
                l.f.tick();
                // The strip's frame for the position (129 frames, the position truncated).
                const auto shown = std::floor (static_cast<float> (fader->valueToProportionOfLength (fader->getValue())) * 128.0f) / 128.0f;
                // Values 0, 0.5 and 1 fall exactly on frames 0, 64 and 128 and use their own line.
                // A stepped fader may rest elsewhere: a proportion of 0.53 gives floor (67.84) =
                // 67, so shown is 67 / 128, and the expected height is interpolated from the
                // bottom line towards the top one.
                const float line = shown == c.value ? lines[c.line] : lines[10] + (lines[0] - lines[10]) * shown;
                // The index line across the cap, right of the slot.
                const float index = tavo::test::brightCentreY (*fader, scale, 34.0f, 0.6f);
                EXPECT_NEAR (index, line, 0.5f) << name << " at " << shown << ", scale " << scale;
            }
        }
    }
    // Guards the filter above: without this count, a layout that hides or resizes the faders would
    // pass with nothing compared. It is 11 faders in the first row and 7 in the second.
    EXPECT_EQ (faders, 18); // ENV2's four hide while ENV1's show
}

// Counts the caption pixels that fall on the lamp of the button below. None may do so, whether the
// lamp is lit or dark, at either scale.
TEST_F (MainArea, CaptionsOverLampButtonsAndPageKeysClearTheirLamps)
{
    LaidOut l;
    auto& w = *l.window;
    auto& p = *l.f.processor;

    struct Case { const char* caption; int x, y; const char* parameter; };
    const Case cases[] = {
        { "SUB", 345, 108, "DCO Suboscillator" }, { "I", 1041, 102, "Chorus I" }, { "II", 1083, 102, "Chorus II" },
        { "HOLD", 68, 445, "Hold" },
    };
    for (const float scale : { 1.0f, 2.0f })
    {
        for (const auto& c : cases)
            for (const float value : { 0.0f, 1.0f })
            {
                setParameter (p, c.parameter, value);
                l.f.tick();
                auto* caption = labelAt (w, c.caption, c.x, c.y);
                ASSERT_NE (caption, nullptr) << c.caption;
                EXPECT_EQ (tavo::test::textPixelsOnLamp (*caption, *find (w.buttonControls, c.parameter), scale), 0)
                    << c.caption << " at " << value << ", scale " << scale;
            }
        // Each page key lit once and dark twice.
        for (const int page : { 0, 1, 2 })
        {
            p.editorState.page = page;
            w.applyPage();
            // Caption and button are paired by index, so the pageCaption labels must be made in
            // the same order as pageButtons.
            for (size_t key = 0; key < 3; ++key)
            {
                auto* caption = w.labelsOfStyle (VeskPluginWindow::LabelStyle::pageCaption)[static_cast<int> (key)];
                EXPECT_EQ (tavo::test::textPixelsOnLamp (*caption, *w.pageButtons[key], scale), 0)
                    << caption->getText() << " on page " << page << ", scale " << scale;
            }
        }
    }
    p.editorState.page = 0;
    w.applyPage();
}

TEST_F (MainArea, UpperPanelScreenshot)
{
    LaidOut l;
    auto& w = *l.window;
    // Window rows 45 to 445, which hold the two upper rows of frames. The image's own y therefore
    // starts at 45, and that has to be subtracted from any window position.
    const auto image = tavo::test::snapshot (w).getClippedImage ({ 0, 45, 1200, 400 });
    // The picture is written for looking at and is not compared with a stored one. The pixel
    // checks below decide the result.
    tavo::test::writePng (image, "upper-panel");
    // The frames' bands show in their colours, and the art is in place.
    EXPECT_TRUE (tavo::test::pixelIs (image, 60, 54 + 12 - 45, juce::Colour (l.f.processor->colourSchemes.colourSchemes[0][0]), 12));
    auto* fader = find (w.knobControls, "DCO LFO");
    // A fader whose art failed to load would draw nothing and leave its snapshot transparent.
    EXPECT_FALSE (tavo::test::isTransparent (tavo::test::snapshot (*fader), fader->getLocalBounds()));
}
