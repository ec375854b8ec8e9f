// labels: gui
// The main area of the editor window: tick scales beside faders and around knobs,
// the envelope view's frame title, triangle and lamps.
#include "EditorFixture.h"

#include <gtest/gtest.h>

using MainArea = tavo::test::GuiTest;

TEST_F (MainArea, TickScalesSpanTheirFadersAndLieBehindTheirControls)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    juce::Component fader, knob;
    window.addAndMakeVisible (fader);
    window.addAndMakeVisible (knob);
    fader.setBounds (800, 110, 52, 120);
    knob.setBounds (292, 372, 47, 47);

    struct Case { int columns; juce::Rectangle<int> bounds; };
    for (const auto c : { Case { 1, { 795, 109, 63, 120 } }, Case { 2, { 795, 109, 117, 120 } }, Case { 4, { 795, 109, 225, 120 } } })
    {
        const int before = window.sliderScales.size();
        auto* scale = window.addSliderIncrements (fader, c.columns);
        ASSERT_EQ (window.sliderScales.size(), before + 1);
        EXPECT_EQ (window.sliderScales.getLast(), scale);
        EXPECT_EQ (scale->getBounds(), c.bounds) << c.columns << " columns";
        EXPECT_EQ (scale->getParentComponent(), &window);
        EXPECT_TRUE (scale->isVisible());
        EXPECT_GT (window.getIndexOfChildComponent (&fader), window.getIndexOfChildComponent (scale)) << "fader in front";
        EXPECT_EQ (window.getComponentAt (820, 150), &fader);
    }

    auto* ring = window.addKnobIncrements (knob);
    EXPECT_EQ (window.knobScales.getLast(), ring);
    EXPECT_EQ (ring->getBounds(), knob.getBounds());
    EXPECT_EQ (ring->getCount(), 11);
    EXPECT_GT (window.getIndexOfChildComponent (&knob), window.getIndexOfChildComponent (ring));
    EXPECT_EQ (window.getComponentAt (295, 375), &knob);

    // A rebuild drops the knob scales with the registries; the layout makes the fader scales anew.
    window.rebuildPanels();
    EXPECT_EQ (window.knobScales.size(), 0);
    window.removeChildComponent (&fader);
    window.removeChildComponent (&knob);
}

TEST_F (MainArea, EnvelopeViewRetitlesTheFrameTurnsTheTriangleAndForcesTheLamps)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    juce::Label attackZero;
    float shown = -1.0f;
    window.switchLamps.add (SwitchLamps::Kind::graded, [&] { return shown = f.processor->envelopeView != 0 ? 1.0f : 0.0f; },
                            { &attackZero });
    for (const int view : { 1, 0, 1 })
    {
        attackZero.setColour (juce::Label::textColourId, juce::Colours::red);
        f.processor->envelopeView = view;
        window.showEnvelopePage();
        EXPECT_EQ (window.sectionFrames[VeskPluginWindow::envelopeFrameIndex].getTitle(), VeskPluginWindow::envelopeTitle (view));
        EXPECT_EQ (window.envelopeTriangle.isPointingUp(), view != 0);
        EXPECT_NE (attackZero.findColour (juce::Label::textColourId), juce::Colours::red) << "recoloured: forced";
    }
    // Unforced, an unchanged value leaves the label as it is.
    attackZero.setColour (juce::Label::textColourId, juce::Colours::red);
    window.updateSwitchLamps (false);
    EXPECT_EQ (attackZero.findColour (juce::Label::textColourId), juce::Colours::red);
    window.switchLamps.clear();
}

TEST_F (MainArea, TextureCoversTheMainAreaAndLetsClicksThrough)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    EXPECT_EQ (window.textureOverlay.getBounds(), juce::Rectangle<int> (0, 45, 1200, 580));
    EXPECT_TRUE (window.textureOverlay.isVisible());
    EXPECT_FLOAT_EQ (window.textureOverlay.getOpacity(), 0.03f);
    EXPECT_NE (window.getComponentAt (600, 300), &window.textureOverlay);
}
