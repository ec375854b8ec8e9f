// labels: gui
// The lower panel: what each page shows, the page buttons and their upward captions,
// every control at its place from the layout's own tables (effect controls inside
// their modules), the keyboard's configuration, the effects master's first state,
// the selectors' items, and screenshots of the three pages and of the ENV2 view.
#include "EditorFixture.h"
#include "editor/LowerPanelLayout.h"

#include <vector>

#include <gtest/gtest.h>

using LowerPanel = tavo::test::GuiTest;
using namespace lowerPanel;

namespace
{
// Looks through the knobs, then the buttons, then the boxes, and gives the first control bound to
// this parameter index. Controls without a parameter are skipped, and null means that none is
// bound. The pointer belongs to the window, so look it up again after a rebuild.
juce::Component* controlOf (VeskPluginWindow& window, int parameter)
{
    for (auto* knob : window.knobControls)
        if (knob->getParameter() != nullptr && knob->getParameter()->getParameterIndex() == parameter)
            return knob;
    for (auto* button : window.buttonControls)
        if (button->getParameter() != nullptr && button->getParameter()->getParameterIndex() == parameter)
            return button;
    for (auto* box : window.boxControls)
        if (box->getParameter() != nullptr && box->getParameter()->getParameterIndex() == parameter)
            return box;
    return nullptr;
}

// Used for failure messages, so a failing row shows the parameter's name, cut at 100 characters,
// instead of its index.
juce::String nameOf (int parameter, VeskProcessor& processor)
{
    return processor.getParameterMember (parameter)->getName (100);
}

// Gives the first match within one style. The style matters because a word can occur more than
// once on the panel: "ON" is both the effects master's text and a legato position.
CorvelLabel* labelWithText (VeskPluginWindow& window, VeskPluginWindow::LabelStyle style, const juce::String& text)
{
    for (auto* label : window.labelsOfStyle (style))
        if (label->getText() == text)
            return label;
    return nullptr;
}

// The expected sizes are written out here, apart from the layout's tables, which give only the
// kind and position of these controls.
juce::Point<int> onScreenSize (LowerKind kind)
{
    switch (kind)
    {
        case LowerKind::knob: return { 47, 47 };
        case LowerKind::largeKnob: return { 55, 55 };
        case LowerKind::horizontalSwitch: return { 80, 29 };
        case LowerKind::lampButton: return { 50, 83 };
        case LowerKind::lfoTrigger: return { 66, 38 };
        case LowerKind::twoWay: return { 29, 60 };
        case LowerKind::selector: return { 55, 22 };
    }
    // Reached only by a kind that the switch does not list. It gives 0 by 0, so a new kind fails
    // the size checks until it is added above.
    return {};
}

// The kind decides first: an enable or sync control has one size whatever its strip. Only the
// other kinds take their size from the strip, and strips not named here share 45 by 44.
juce::Point<int> onScreenSize (const EffectRow& row)
{
    if (row.kind == EffectKind::enable)
        return { 35, 25 };
    if (row.kind == EffectKind::sync)
        return { 20, 20 };
    switch (row.strip)
    {
        case I::driveKnob: return { 60, 64 };
        case I::toneKnob: return { 53, 52 };
        case I::echoKnob: return { 59, 59 };
        case I::phaserKnob: return { 60, 59 };
        default: return { 45, 44 };
    }
}
} // namespace

TEST_F (LowerPanel, EachPageShowsItsOwnItemsAndOnePageButtonIsOn)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    auto& processor = *f.processor;
    auto* volume = controlOf (window, P::volume);
    auto* tune = controlOf (window, P::tune);
    auto* voices = controlOf (window, P::voices);
    auto* fxLabel = labelWithText (window, VeskPluginWindow::LabelStyle::fxPage, "FX");
    auto* tuneCaption = labelWithText (window, VeskPluginWindow::LabelStyle::caption, "TUNE");
    // These pointers are used without another check below, so the test stops here if one is
    // missing.
    ASSERT_TRUE (volume != nullptr && tune != nullptr && voices != nullptr && fxLabel != nullptr && tuneCaption != nullptr);

    // The three flags are the expected visibility on pages 0, 1 and 2, in that order. Volume, for
    // example, is true, true, false: shown on KEYS and EXTRA, hidden on FX.
    struct Sample { const char* name; juce::Component* component; bool keys, extra, fx; };
    const Sample samples[] = {
        { "Volume", volume, true, true, false },
        { "Hold", controlOf (window, P::hold), true, true, false },
        { "pitch wheel", &window.wheels[0], true, true, false },
        { "pitch well", &window.wheelWells[0], true, true, false },
        { "keyboard", &window.keyboard, true, false, false },
        { "Tune", tune, false, true, false },
        { "TUNE caption", tuneCaption, false, true, false },
        { "Voices", voices, false, true, false },
        { "modulation wheel", &window.wheels[1], false, true, false },
        { "modulation well", &window.wheelWells[1], false, true, false },
        { "effects strip", &window.routingWindow, false, false, true },
        { "lower panel image", &window.fxPageImage, false, false, true },
        { "effects master", &window.fxMaster, false, false, true },
        { "FX text", fxLabel, false, false, true },
    };

    for (int page : { 0, 1, 2 })
    {
        // The page is set in the state and then applied, without a click, so this checks
        // applyPage() apart from the buttons' handlers.
        processor.editorState.page = page;
        window.applyPage();
        // isVisible() reads the component's own flag and not its parents', so each sample must be
        // switched itself and not merely sit in a hidden parent.
        for (const auto& s : samples)
            EXPECT_EQ (s.component->isVisible(), page == 0 ? s.keys : page == 1 ? s.extra : s.fx)
                << s.name << " on page " << page;
        for (int b = 0; b < 3; ++b)
        {
            EXPECT_TRUE (window.pageSwitches[static_cast<size_t> (b)].isVisible()) << "button " << b;
            EXPECT_EQ (window.pageSwitches[static_cast<size_t> (b)].getToggleState(), b == page)
                << "button " << b << " on page " << page;
        }
    }

    // The captions turn about their centres over their buttons and read upwards.
    for (size_t b = 0; b < 3; ++b)
    {
        auto* caption = labelWithText (window, VeskPluginWindow::LabelStyle::pageCaption, pageButtonRows[b].caption);
        ASSERT_NE (caption, nullptr) << pageButtonRows[b].caption;
        EXPECT_TRUE (caption->isVisible());
        const auto button = window.pageSwitches[b].getBounds().toFloat();
        // getBounds() leaves the transform out, and a turn about the centre does not move the
        // centre, so the two centres can be compared directly.
        const auto centre = caption->getBounds().toFloat().getCentre();
        EXPECT_NEAR (centre.x, button.getCentreX(), 1.0f) << pageButtonRows[b].caption;
        EXPECT_NEAR (centre.y, button.getCentreY(), 1.0f) << pageButtonRows[b].caption;
        // Follows the middle of the caption's right edge, where the text ends, through the
        // transform. For a caption 40 wide centred on 100, 50, that point is 120, 50; a quarter
        // turn anticlockwise takes it to 100, 30. The x now equals the centre's and the y is
        // smaller, which is upwards on screen.
        auto textEnd = juce::Point<float> (static_cast<float> (caption->getRight()), centre.y);
        textEnd.applyTransform (caption->getTransform());
        EXPECT_NEAR (textEnd.x, centre.x, 0.01f) << "the text runs vertically";
        EXPECT_LT (textEnd.y, centre.y) << "and upwards";
    }
}

TEST_F (LowerPanel, EveryControlSitsAtItsPlaceAndEffectControlsInsideTheirModules)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    auto& processor = *f.processor;

    for (const auto& row : lowerRows)
    {
        const auto name = nameOf (row.parameter, processor);
        auto* control = controlOf (window, row.parameter);
        ASSERT_NE (control, nullptr) << name;
        // The row's coordinates are relative to the window, so they mean the right place only if
        // the window is the direct parent.
        EXPECT_EQ (control->getParentComponent(), &window) << name;
        EXPECT_EQ (control->getPosition(), juce::Point<int> (row.x, row.y)) << name;
        const auto size = onScreenSize (row.kind);
        EXPECT_EQ (control->getWidth(), size.x) << name;
        EXPECT_EQ (control->getHeight(), size.y) << name;
    }

    for (const auto& row : effectRows)
    {
        const auto name = nameOf (row.parameter, processor);
        auto* control = controlOf (window, row.parameter);
        ASSERT_NE (control, nullptr) << name;
        // Effect rows count from their module's corner, not the window's, so the parent is checked
        // along with the bounds.
        auto& module = window.routingWindow.getModule (row.module);
        EXPECT_EQ (control->getParentComponent(), &module) << name;
        const auto size = onScreenSize (row);
        EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (row.x, row.y, size.x, size.y)) << name;
        EXPECT_TRUE (module.getLocalBounds().contains (control->getBounds())) << name;
    }

    for (const auto& row : moduleLabelRows)
    {
        auto& module = window.routingWindow.getModule (row.module);
        bool found = false;
        // Parent, text and bounds must all match on the same label; a label with the right text in
        // another module does not count.
        for (auto* label : window.labelsOfStyle (row.style))
            found = found || (label->getParentComponent() == &module && label->getText() == row.text
                              && label->getBounds() == juce::Rectangle<int> (row.x, row.y, row.w, row.h));
        EXPECT_TRUE (found) << row.text << " in module " << row.module;
    }

    for (size_t b = 0; b < 3; ++b)
        EXPECT_EQ (window.pageSwitches[b].getBounds(),
                   juce::Rectangle<int> (pageButtonRows[b].x, pageButtonRows[b].y, 33, 56)) << pageButtonRows[b].caption;
    for (size_t w = 0; w < 2; ++w)
    {
        EXPECT_EQ (window.wheels[w].getBounds(), juce::Rectangle<int> (wheelRows[w].x, wheelRows[w].y, 123, 31)) << "wheel " << w;
        // The well is derived from its wheel: 8 to the right, 9 up, 106 by 15. It therefore
        // overlaps the wheel's top 6 pixels and leaves 9 of the wheel's 123 free on the right.
        EXPECT_EQ (window.wheelWells[w].getBounds(),
                   juce::Rectangle<int> (wheelRows[w].x + 8, wheelRows[w].y - 9, 106, 15)) << "well " << w;
    }
    EXPECT_EQ (window.fxMaster.getBounds(), juce::Rectangle<int> (117, 501, 27, 64));
    EXPECT_EQ (window.fxPageImage.getBounds(), juce::Rectangle<int> (180, 443, 932, 178));
    EXPECT_EQ (window.routingWindow.getBounds(), juce::Rectangle<int> (186, 451, 919, 175));

    auto& keyboard = window.keyboard;
    EXPECT_EQ (keyboard.getBounds(), juce::Rectangle<int> (317, 447, 840, 168));
    // At 42 pixels a key, the width of 840 holds 20 white keys. Counted from note 36, a C, the
    // last white key is note 69, an A.
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 42.0f);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 36);
    EXPECT_FLOAT_EQ (keyboard.getBlackNoteLengthProportion(), 0.6f);

    // A rebuild places everything again without doubling the page lists' entries.
    const int keysItems = window.keysPageItems.size();
    window.rebuildPanels();
    EXPECT_EQ (window.keysPageItems.size(), keysItems);
    // The control is looked up anew, because the rebuild may have replaced the one found earlier.
    EXPECT_EQ (controlOf (window, P::tune)->getPosition(), juce::Point<int> (447, 471));
}

TEST_F (LowerPanel, TheEffectsMasterStartsOnWhenAnyEffectIsOn)
{
    struct Case { float drive, phaser, echo, spring; bool on; };
    const Case cases[] = {
        { 0, 0, 0, 0, false }, { 0, 0, 0, 1, true }, { 1, 0, 0, 0, true }, { 0, 1, 1, 0, true }, { 1, 1, 1, 1, true },
    };
    for (const auto& c : cases)
    {
        EditorFixture f;
        const std::pair<int, float> enables[] = {
            { P::driveEnable, c.drive }, { P::phaserEnable, c.phaser }, { P::echoEnable, c.echo }, { P::springEnable, c.spring } };
        // The enables are set before the editor exists and no tick follows, so the toggle checked
        // below is the one the master gets while the editor opens.
        for (auto [parameter, value] : enables)
            f.processor->getParameterMember (parameter)->setValueNotifyingHost (value);
        f.open();
        EXPECT_EQ (f.window().fxMaster.getToggleState(), c.on)
            << c.drive << c.phaser << c.echo << c.spring;
    }
}

TEST_F (LowerPanel, LampsFollowTheLowerControlsAndThePage)
{
    EditorFixture f;
    // The lamps of page EXTRA are updated only while it shows, and the table below has some of
    // them, such as those of tune and age.
    f.processor->editorState.page = 1;
    f.open();
    auto& window = f.window();
    const juce::Colour lit (SwitchLamps::litArgb), unlit (SwitchLamps::unlitArgb);
    // Finds the label by text and position, since "0" and "10" label several knobs, and gives its
    // current text colour. Transparent black means that no such label was found.
    const auto colourAt = [&] (const char* text, int x, int y) {
        for (auto& list : window.labelLists)
            for (auto* label : list)
                if (label->getText() == text && label->getX() == x && label->getY() == y)
                    return label->findColour (juce::Label::textColourId);
        return juce::Colours::transparentBlack;
    };
    struct Lamp { const char* text; int x, y; juce::Colour colour; };
    struct Case { int parameter; float value; std::vector<Lamp> lamps; };
    // A knob's end lamp is fully lit at that end: volume at 0.0 lights "0" and leaves "10" unlit.
    // Tune is centred, so at 0.5 neither end is lit, and 0.75 is half of the way from the centre
    // to the top, (0.75 - 0.5) / 0.5 = 0.5, which gives the graded colour for 0.5.
    const Case cases[] = {
        { P::volume, 0.0f, { { "0", 235, 518, lit }, { "10", 285, 518, unlit } } },
        { P::bendDco, 1.0f, { { "0", 75, 597, unlit }, { "12", 116, 597, lit } } },
        { P::tune, 0.5f, { { "-7", 442, 510, unlit }, { "+7", 483, 510, unlit } } },
        { P::tune, 0.75f, { { "+7", 483, 510, SwitchLamps::gradedColour (0.5f) } } },
        { P::age, 1.0f, { { "0", 501, 510, unlit }, { "10", 543, 510, lit } } },
        { P::octave, 1.0f, { { "DOWN", 330, 517, unlit }, { "NORMAL", 339, 504, unlit }, { "UP", 395, 517, lit } } },
        { P::legato, 1.0f, { { "OFF", 668, 526, unlit }, { "ON", 668, 550, lit } } },
        { P::chorusModel, 0.0f, { { "Q6", 1110, 526, lit }, { "Q60", 1110, 550, unlit } } },
        { P::lfoTrigger, 1.0f, { { "LFO TRIG", 148, 470, lit } } },
    };
    for (const auto& c : cases)
    {
        f.processor->getParameterMember (c.parameter)->setValueNotifyingHost (c.value);
        // Updates the lamps directly, so each case is checked without waiting for the window's
        // timer.
        window.updateSwitchLamps (false);
        for (const auto& lamp : c.lamps)
            EXPECT_EQ (colourAt (lamp.text, lamp.x, lamp.y), lamp.colour)
                << nameOf (c.parameter, *f.processor) << " at " << c.value << ": " << lamp.text;
    }

    // The page captions show the page; the FX "ON" follows the master while FX shows.
    const auto caption = [&] (const char* text) { return labelWithText (window, Style::pageCaption, text)->findColour (juce::Label::textColourId); };
    EXPECT_EQ (caption ("EXTRA"), lit);
    EXPECT_EQ (caption ("KEYS"), unlit);
    // Echo alone is on, which is enough for the master to count as on.
    for (int p : { P::driveEnable, P::phaserEnable, P::echoEnable, P::springEnable })
        f.processor->getParameterMember (p)->setValueNotifyingHost (p == P::echoEnable ? 1.0f : 0.0f);
    f.processor->editorState.page = 2;
    window.applyPage();
    // The master follows the enables on one tick, its lamp on the next.
    window.timerCallback (VeskPluginWindow::refreshTimerId);
    window.timerCallback (VeskPluginWindow::refreshTimerId);
    EXPECT_EQ (caption ("FX"), lit);
    EXPECT_EQ (caption ("EXTRA"), unlit);
    EXPECT_EQ (labelWithText (window, Style::fxPage, "ON")->findColour (juce::Label::textColourId), lit);

    // Page EXTRA's lamps wait while another page shows.
    f.processor->getParameterMember (P::age)->setValueNotifyingHost (0.0f);
    window.updateSwitchLamps (false);
    // Age was left at 1.0 by the cases above, with its "0" unlit. At 0.0 that lamp would light,
    // but page 2 is showing, so it must keep its old colour.
    EXPECT_EQ (colourAt ("0", 501, 510), unlit);
}

TEST_F (LowerPanel, SelectorsOfferTheirVoiceCounts)
{
    EditorFixture f;
    f.open();
    // "first" is the number shown by the first item and "count" how many items follow one another
    // from there: voices run from 6 to 32, unison from 1 to 6.
    struct Case { int parameter; int first, count; };
    for (const auto& c : { Case { P::voices, 6, 27 }, Case { P::unisonAmount, 1, 6 } })
    {
        auto* box = dynamic_cast<corvel::CorvelBox*> (controlOf (f.window(), c.parameter));
        ASSERT_NE (box, nullptr);
        ASSERT_EQ (box->getNumItems(), c.count);
        for (int i = 0; i < c.count; ++i)
        {
            // Ids start at 1 because a juce::ComboBox keeps 0 for "nothing selected". For voices,
            // id 1 therefore reads "6" and id 27 reads "32".
            EXPECT_EQ (box->getItemId (i), i + 1);
            EXPECT_EQ (box->getItemText (i), juce::String (c.first + i));
        }
    }
}

TEST_F (LowerPanel, ScreenshotsOfThePagesAndTheSecondEnvelope)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    struct Shot { int page, view; const char* file; };
    for (const auto& shot : { Shot { 0, 0, "lower-panel-keys" }, Shot { 1, 0, "lower-panel-extra" },
                              Shot { 2, 0, "lower-panel-fx" }, Shot { 0, 1, "envelope-2" } })
    {
        f.processor->editorState.page = shot.page;
        f.processor->editorState.envelopeView = shot.view;
        // Page and envelope view are applied by separate calls, and both are needed: the last shot
        // goes back from FX to KEYS and changes the envelope view as well.
        window.applyPage();
        window.showEnvelopePage();
        // Brings the strip to its final state at once, so the picture does not catch a movement
        // half way.
        window.routingWindow.finishAnimations();
        const auto image = tavo::test::snapshot (window);
        // Only the writing of the file is checked; the picture is not compared with a stored one.
        EXPECT_TRUE (tavo::test::writePng (image, shot.file).existsAsFile()) << shot.file;

        // The FX page draws the strip's panels over the lower panel image.
        if (shot.page == 2)
        {
            // The point 300, 520 lies inside the strip, whose bounds start at 186, 451, while 300,
            // 440 lies just above both the strip and the lower panel image, which starts at 443.
            // Equal colours would suggest that nothing was drawn there.
            EXPECT_NE (image.getPixelAt (300, 520), image.getPixelAt (300, 440)) << shot.file;
        }
    }
}
