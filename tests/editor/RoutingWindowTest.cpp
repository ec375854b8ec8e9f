// labels: gui
// The effects-order strip: where a dragged panel lands (the gaps one pixel either
// side of each threshold), orders that are not a permutation, Ctrl at the press and
// mid-drag, the dimming of switched-off effects, a preset's new order, and panel
// pictures taken again after the store is re-adjusted.
#include "GuiTestSupport.h"
#include "editor/RoutingWindow.h"
#include "editor/SharedData.h"
#include "processor/VeskParameterLayout.h"
#include "editor/VeskProcessorUi.h"
#include "processor/VeskProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using tavo::test::mouseEventFor;
using corvel::EffectOrder;
using juce::ModifierKeys;

namespace
{
const ModifierKeys left { ModifierKeys::leftButtonModifier };
const ModifierKeys ctrlLeft { ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier };

// The position in the text is the slot and the number is the effect, so "1,0,2,3" has effect 1 in
// the first slot.
juce::String describe (const EffectOrder& order)
{
    return juce::String (order[0]) + "," + juce::String (order[1]) + "," + juce::String (order[2]) + ","
           + juce::String (order[3]);
}

struct Strip : tavo::test::GuiTest
{
    // The strip is constructed on a reference to the processor, so the processor is declared first
    // and must outlive it.
    std::unique_ptr<VeskProcessor> processor = std::make_unique<VeskProcessor> (corvel::makeVeskProcessorUi);
    std::unique_ptr<RoutingWindow> strip;

    void build (const EffectOrder& order = { 0, 1, 2, 3 })
    {
        // The order is stored before the strip exists, so the constructor is what has to pick it
        // up. A second call replaces the strip, which leaves Module references taken from the
        // earlier one dangling.
        processor->setRequestedEffectOrder (order);
        strip = std::make_unique<RoutingWindow> (*processor);
        strip->setBounds (186, 451, 919, 175);
    }

    // Looks a panel up by effect number, not by the slot it is in; the two differ as soon as the
    // order changes.
    RoutingWindow::Module& module (int effect) { return strip->getModule (effect); }

    // The mouse's share of a drag: press 10 pixels into the panel, move so that its
    // left edge would reach x, one slot tick, release.
    static void press (RoutingWindow::Module& m, ModifierKeys mods = left) { m.mouseDown (mouseEventFor (m, { 10.0f, 10.0f }, mods)); }
    static void dragTo (RoutingWindow::Module& m, int x, ModifierKeys mods = left)
    {
        // Event positions are relative to the panel, so the panel's current x is taken off. To
        // bring a panel from -6 to 224 the event is at 10 + 224 + 6 = 240, which is 230 past the
        // press at 10. A later call works from wherever the panel is by then.
        m.mouseDrag (mouseEventFor (m, { static_cast<float> (10 + x - m.getX()), 10.0f }, mods));
    }
    static void release (RoutingWindow::Module& m, ModifierKeys mods = {})
    {
        m.mouseUp (mouseEventFor (m, { 10.0f, 10.0f }, mods));
    }

    // Every module rests in its own slot, in the order the processor holds.
    void expectSettled (const EffectOrder& order, const juce::String& context)
    {
        // Ends any glide first, because the bounds below are those of panels at rest.
        strip->finishAnimations();
        EXPECT_EQ (describe (processor->getRequestedEffectOrder()), describe (order)) << context;
        EXPECT_EQ (describe (strip->getSlotOrder()), describe (order)) << context;
        for (int s = 0; s < 4; ++s)
        {
            // The order maps a slot to an effect, so the panel expected in slot s is the one for
            // order[s].
            auto& m = module (order[static_cast<size_t> (s)]);
            EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (RoutingWindow::slotX (s), 5, 230, 152))
                << context << ", slot " << s;
            EXPECT_TRUE (m.isVisible()) << context << ", slot " << s;
        }
    }

    ~Strip() override
    {
        // The strip goes before the processor it was built on.
        strip.reset();
        processor.reset();
    }
};

using RoutingStrip = Strip;

TEST_F (RoutingStrip, ADraggedPanelLandsAtTheGapItsLeftEdgeIsNearest)
{
    // dx is counted from the panel's resting place. Echo rests at -6: 349 to the right is x 343,
    // and 344 / 230 rounds to gap 1, the near side of its neighbour, so it stays. One pixel more
    // gives 345 / 230 = 1.5, gap 2, and it passes drive. A panel in slot k stays put for gaps k
    // and k + 1.
    struct Case { const char* name; int effect; int dx; EffectOrder expected; };
    // Slots start at x -6, 224, 454, 684; the gap is round ((x + 1) / 230).
    const Case cases[] = {
        { "echo to the far right is last",          RoutingWindow::echo,   2000, { 1, 2, 3, 0 } },
        { "echo right by one slot stays",           RoutingWindow::echo,    230, { 0, 1, 2, 3 } },
        { "echo right 349 stays",                   RoutingWindow::echo,    349, { 0, 1, 2, 3 } },
        { "echo right 350 swaps",                   RoutingWindow::echo,    350, { 1, 0, 2, 3 } },
        { "drive left 110 stays",                   RoutingWindow::drive,  -110, { 0, 1, 2, 3 } },
        { "drive left 111 swaps",                   RoutingWindow::drive,  -111, { 1, 0, 2, 3 } },
        { "drive right 349 stays",                  RoutingWindow::drive,   349, { 0, 1, 2, 3 } },
        { "drive right 350 swaps",                  RoutingWindow::drive,   350, { 0, 2, 1, 3 } },
        { "drive right 580 passes two",             RoutingWindow::drive,   580, { 0, 2, 3, 1 } },
        { "phaser left 110 stays",                  RoutingWindow::phaser, -110, { 0, 1, 2, 3 } },
        { "phaser left 111 swaps",                  RoutingWindow::phaser, -111, { 0, 2, 1, 3 } },
        { "spring to the far right stays",          RoutingWindow::spring, 2000, { 0, 1, 2, 3 } },
        { "spring to the far left is first",        RoutingWindow::spring, -2000, { 3, 0, 1, 2 } },
    };

    for (const auto& c : cases)
    {
        // A new strip in the plain order for each case, so no case starts from the result of the
        // one before.
        build();
        auto& m = module (c.effect);
        press (m);
        dragTo (m, m.getX() + c.dx);
        // A panel may hang out of the strip by half its width of 230. The limits, x -115 and 804,
        // round to gaps 0 and 4, so even a drag of 2000 pixels ends at a gap that exists.
        EXPECT_GE (m.getX(), -115) << c.name;
        EXPECT_LE (m.getX(), 919 - 115) << c.name;
        EXPECT_EQ (m.getY(), 5) << c.name;
        EXPECT_TRUE (strip->getIndicator().isVisible()) << c.name;
        EXPECT_EQ (describe (processor->getRequestedEffectOrder()), "0,1,2,3") << c.name << ": written before release";

        // Called by hand because the message loop is not running here and the timer cannot fire by
        // itself. The tick is what turns the panel's position into a gap.
        m.timerCallback();
        dragTo (m, m.getX()); // the others make room at the gap of the last tick
        release (m);
        EXPECT_FALSE (m.dragging) << c.name;
        EXPECT_FALSE (m.isTimerRunning()) << c.name;
        EXPECT_FALSE (strip->getIndicator().isVisible()) << c.name;
        expectSettled (c.expected, c.name);
    }
}

TEST_F (RoutingStrip, PositionsAndMovesWithoutTheMouseGiveTheSameGaps)
{
    // The pairs sit on both sides of each threshold. At x 113 the quotient is 114 / 230, just
    // under a half, so gap 0; at 114 it is exactly 0.5 and goes up to gap 1. Halves go up at the
    // other thresholds too, as with 575 / 230 = 2.5 giving gap 3.
    struct Case { int x; int gap; };
    const Case cases[] = { { -115, 0 }, { 113, 0 }, { 114, 1 }, { 343, 1 }, { 344, 2 },
                           { 573, 2 }, { 574, 3 }, { 803, 3 }, { 804, 4 } };
    build();
    auto& m = module (RoutingWindow::echo);
    for (const auto& c : cases)
    {
        m.setTopLeftPosition (c.x, 5);
        // After this call the slot member holds a gap from 0 to 4, not one of the four slots.
        m.updateSlotFromPosition();
        EXPECT_EQ (m.slot, c.gap) << "x " << c.x;
    }

    // Gap 3 from slot 0: echo lands in slot 2, drive and phaser move left.
    m.setTopLeftPosition (574, 5);
    m.updateSlotFromPosition();
    // Gaps are counted with echo still in the row. Taking it out of slot 0 moves everything after
    // it one place left, which is why gap 3 becomes slot 2.
    strip->moveModuleToSlot (m, true);
    expectSettled ({ 1, 2, 0, 3 }, "moved to gap 3");
}

TEST_F (RoutingStrip, AnOrderThatIsNoPermutationIsShownRepairedAndCommitted)
{
    // The first appearance of a valid number keeps its slot; the slots left over take the missing
    // effects in ascending order. For 7, 2, -5, 2 only the first 2 stays, and 0, 1 and 3 fill the
    // rest, giving 0, 2, 1, 3.
    struct Case { EffectOrder stored; EffectOrder shown; };
    const Case cases[] = {
        { { 0, 0, 0, 0 }, { 0, 1, 2, 3 } },
        { { -1, 1, 2, 3 }, { 0, 1, 2, 3 } },
        { { 3, 3, 1, 0 }, { 3, 2, 1, 0 } },
        { { 7, 7, 7, 7 }, { 0, 1, 2, 3 } },
        { { 7, 2, -5, 2 }, { 0, 2, 1, 3 } },
        { { 2, 0, 3, 1 }, { 2, 0, 3, 1 } },
    };

    for (const auto& c : cases)
    {
        const auto name = "stored " + describe (c.stored);
        // Construction alone has to write the repaired order back, since expectSettled also
        // compares the processor's order.
        build (c.stored);
        expectSettled (c.shown, name + " at construction");

        std::set<int> xs;
        for (int effect = 0; effect < 4; ++effect)
            xs.insert (module (effect).getX());
        // Four different positions mean that no panel lies hidden under another.
        EXPECT_EQ (xs.size(), 4u) << name;

        // The same order arriving with a preset.
        build();
        // The strip was just rebuilt in the plain order, so the stored order reaches it through
        // the animation path and not through the constructor.
        processor->setRequestedEffectOrder (c.stored);
        strip->animateToProcessorOrder();
        expectSettled (c.shown, name + " from a preset");

        // The step before committed the repaired order, so the bad one is stored again to give the
        // sync something to repair.
        processor->setRequestedEffectOrder (c.stored);
        strip->syncOrderFromProcessor();
        expectSettled (c.shown, name + " synced");
    }
}

TEST_F (RoutingStrip, CtrlAtThePressStartsNothingButCannotStrandAStartedDrag)
{
    build();
    auto& echo = module (RoutingWindow::echo);
    {
        // With no drag started by this press, the move, the tick and the release after it must all
        // have no effect.
        press (echo, ctrlLeft);
        dragTo (echo, 2000, ctrlLeft);
        echo.timerCallback();
        release (echo, ModifierKeys (ModifierKeys::ctrlModifier));
    }
    EXPECT_FALSE (echo.dragging);
    EXPECT_FALSE (echo.isTimerRunning());
    EXPECT_FALSE (strip->getIndicator().isVisible());
    expectSettled ({ 0, 1, 2, 3 }, "ctrl at the press");

    {
        press (echo);
        EXPECT_TRUE (echo.isTimerRunning());
        dragTo (echo, 400);
        // This move must still count although Ctrl is down. Stopping at x 400 would mean gap 2 and
        // the order 1, 0, 2, 3; the expected 1, 2, 3, 0 is reached only from the far right.
        dragTo (echo, 2000, ctrlLeft);
        echo.timerCallback();
        release (echo, ModifierKeys (ModifierKeys::ctrlModifier));
    }
    EXPECT_FALSE (echo.dragging);
    EXPECT_FALSE (echo.isTimerRunning());
    expectSettled ({ 1, 2, 3, 0 }, "ctrl pressed mid-drag");

    // The strip still takes the next drag.
    press (echo);
    // Echo is in the last slot now, and the far left is gap 0, so this drag brings back the plain
    // order.
    dragTo (echo, -2000);
    echo.timerCallback();
    release (echo);
    expectSettled ({ 0, 1, 2, 3 }, "the drag after");
}

TEST_F (RoutingStrip, ASwitchedOffEffectIsDimmedUntilItIsSwitchedOn)
{
    build();
    auto* enable = processor->getParameterMember (VeskParam::phaserEnable);
    auto& phaser = module (RoutingWindow::phaser);
    // Hides the layer so that the reference pixel is the undimmed panel, whatever state the effect
    // starts in.
    phaser.disabledLayer.setVisible (false);
    const auto probe = juce::Point<int> (120, 60);
    const auto lit = tavo::test::snapshot (phaser).getPixelAt (probe.x, probe.y);

    // Going through the values twice covers the change in both directions, whichever state came
    // first.
    for (const float value : { 0.0f, 1.0f, 0.0f, 1.0f })
    {
        enable->setValueNotifyingHost (value);
        strip->refreshModules();
        const bool dim = enable->getValue() < 0.5f;
        EXPECT_EQ (phaser.disabledLayer.isVisible(), dim) << "enable " << value;
        EXPECT_TRUE (phaser.shownEnabled == ! dim) << "enable " << value;
        // The other panels must go by their own switches and not by the phaser's.
        for (int other : { RoutingWindow::echo, RoutingWindow::drive, RoutingWindow::spring })
            EXPECT_EQ (module (other).disabledLayer.isVisible(),
                       module (other).enableParameter->getValue() < 0.5f) << "effect " << other;

        const auto shown = tavo::test::snapshot (phaser).getPixelAt (probe.x, probe.y);
        // The colour is ARGB: grey 0x55 (85) at alpha 0x59, about 35 percent. A lit channel of 200
        // becomes roughly 200 * 0.65 + 85 * 0.35 = 160. The tolerance of 2 leaves room for
        // rounding in 8-bit blending.
        const auto expected = dim ? lit.overlaidWith (juce::Colour (0x59555555)) : lit;
        for (auto [got, want] : { std::pair { shown.getRed(), expected.getRed() },
                                  std::pair { shown.getGreen(), expected.getGreen() },
                                  std::pair { shown.getBlue(), expected.getBlue() } })
            EXPECT_NEAR (got, want, 2) << "enable " << value;
    }

    // The layer is drawn by itself here, without the panel beneath, so its own alpha and grey can
    // be read.
    const auto layer = tavo::test::snapshot (phaser.disabledLayer).getPixelAt (100, 60);
    EXPECT_NEAR (layer.getAlpha(), 0x59, 1);
    EXPECT_NEAR (layer.getRed(), 0x55, 2);
}

TEST_F (RoutingStrip, APresetsOrderGlidesThePanelsUnlessOneIsDragged)
{
    build();
    processor->setRequestedEffectOrder ({ 3, 2, 1, 0 });
    strip->animateToProcessorOrder();
    EXPECT_TRUE (module (RoutingWindow::echo).isAnimating());
    // The glide has to finish through the message loop before expectSettled is called, because
    // finishAnimations() there would cover up one that never ends.
    EXPECT_TRUE (tavo::test::runMessageLoopUntil ([this] {
        for (int effect = 0; effect < 4; ++effect)
            if (module (effect).isAnimating())
                return false;
        return true;
    }));
    expectSettled ({ 3, 2, 1, 0 }, "after the glide");

    auto& drive = module (RoutingWindow::drive);
    // Pressed but not moved: being held is enough to keep a preset's order from moving the panels.
    press (drive);
    processor->setRequestedEffectOrder ({ 0, 1, 2, 3 });
    strip->animateToProcessorOrder();
    for (int effect = 0; effect < 4; ++effect)
        EXPECT_FALSE (module (effect).isAnimating()) << "effect " << effect;
    EXPECT_EQ (describe (strip->getSlotOrder()), "3,2,1,0");
    EXPECT_EQ (module (RoutingWindow::echo).getX(), RoutingWindow::slotX (3));

    release (drive);
    // The release commits the order the strip shows, so the processor is back at 3, 2, 1, 0 and
    // the preset's order is overwritten.
    expectSettled ({ 3, 2, 1, 0 }, "released where it was");
}

TEST_F (RoutingStrip, PanelPicturesFollowTheStoresAdjustment)
{
    build();
    auto& store = *processor->getSharedData();
    // The same pixel is read from the panel's picture and from the store's image, so equal colours
    // show that the panel follows the store.
    const auto pixel = [] (const juce::Image& image) { return image.getPixelAt (230, 145); };
    const auto before = pixel (module (RoutingWindow::drive).panelPicture.getImage());
    EXPECT_EQ (before, pixel (store.getImage (corvel::SharedImage::drivePanel)));

    store.applyBrightnessContrast (0.4f, 0.2f, {});
    strip->refreshPanelPictures();
    const auto after = pixel (module (RoutingWindow::drive).panelPicture.getImage());
    // Without this check, an adjustment that changed nothing would pass the comparison below.
    EXPECT_NE (after, before);
    EXPECT_EQ (after, pixel (store.getImage (corvel::SharedImage::drivePanel)));
}
} // namespace
