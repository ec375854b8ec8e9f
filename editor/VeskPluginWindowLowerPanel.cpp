/*
 * Fills the window's lower strip in passes that build on each other. buildLowerPanel sets up the
 * controls from the row tables and sorts them into item lists that decide what appears together.
 * buildLowerPanelLabels runs once those controls are in place, since it hangs tick scales on the
 * knobs and hands labels to switchLamps. bringLowerControlsToFront follows the labels, which could
 * otherwise cover the controls, and placeKeyboard adds the keyboard. The passes find a row's
 * control by counting rows of the same kind, so they must walk lowerRows in the same order and
 * with the same grouping.
 */
#include "editor/VeskPluginWindow.h"

#include "editor/LowerPanelLayout.h"
#include "editor/SharedData.h"
#include "processor/VeskProcessor.h"

// The paged strip below the second row: the KEYS, EXTRA and FX page buttons, the
// performance controls, wheels and keyboard of KEYS and EXTRA, the voice and chorus
// settings of EXTRA, and the effects-order strip with the effect controls inside its
// modules on FX. Everything is placed from the tables of LowerPanelLayout.h; applyPage
// decides what shows.

using namespace lowerPanel;

// --- controls (layout steps 3 to 5) ---------------------------------------------------

void VeskPluginWindow::buildLowerPanel()
{
    auto& store = *processor->getSharedData();

    // Page buttons, always shown; applyPage keeps exactly one of them on.
    for (size_t i = 0; i < pageSwitches.size(); ++i)
    {
        // The index i is also the page number held in editorState.page, so pageSwitches and
        // pageButtonRows must keep the order KEYS 0, EXTRA 1, FX 2.
        auto& button = pageSwitches[i];
        const auto& row = pageButtonRows[i];
        addAndMakeVisible (button);
        button.setupWithListener (store.getImage (I::keysOff), store.getImage (I::keysOn), row.x, row.y, this);
        button.setImageScale (2);
        button.setClickingTogglesState (true);
        // Set without notification, so that showing the stored page does not run a page action
        // while the layout is still being built.
        button.setToggleState (processor->editorState.page == static_cast<int> (i), juce::dontSendNotification);
        // Three lambdas have three unrelated types; wrapping each in std::function gives the
        // conditional operator one common type.
        button.onClick = i == 0 ? std::function<void()> ([this] { showKeysPage(); })
                       : i == 1 ? std::function<void()> ([this] { showExtraPage(); })
                                : std::function<void()> ([this] { showFxPage(); });
        pageButtons[i] = &button;
    }

    // Running counters: a row takes the next unused element of the array for its kind. The order
    // of lowerRows therefore decides which element a row gets, and the arrays need at least as
    // many elements as there are rows of their kinds.
    size_t knob = 0, button = 0, box = 0;
    for (const auto& row : lowerRows)
    {
        auto* parameter = processor->getParameterMember (row.parameter);
        // Two lists only: a row that is not marked keysAndExtra goes to the EXTRA list, whatever
        // else its page says.
        auto& page = row.page == keysAndExtra ? keysPageItems : extraPageItems;
        switch (row.kind)
        {
            case LowerKind::knob:
            case LowerKind::largeKnob:
            case LowerKind::horizontalSwitch:
            {
                auto& control = lowerKnobs[knob++];
                knobControls.add (&control);
                page.add (&control);
                addAndMakeVisible (control);
                if (row.kind == LowerKind::horizontalSwitch)
                {
                    // The three-way switch is a knob control too, drawn from a strip of 3 pictures
                    // instead of 129 and dragged in a line. It takes its place in lowerKnobs and
                    // knobControls like the round knobs, so later walks must count it with them.
                    control.setup (parameter, store.getImage (I::threeWaySwitchHoriz), 3, row.x, row.y,
                                   juce::Slider::LinearHorizontal);
                    control.setFrameSource (parameter);
                }
                else
                {
                    control.setup (parameter, store.getImage (row.kind == LowerKind::largeKnob ? I::mainKnob : I::mainKnob2),
                                   129, row.x, row.y, juce::Slider::RotaryHorizontalVerticalDrag);
                }
                break;
            }
            case LowerKind::lampButton:
            case LowerKind::lfoTrigger:
            case LowerKind::twoWay:
            {
                auto& control = lowerButtons[button++];
                buttonControls.add (&control);
                page.add (&control);
                addAndMakeVisible (control);
                const auto off = row.kind == LowerKind::lampButton ? I::whiteOff
                               : row.kind == LowerKind::lfoTrigger ? I::lfoOff : I::twoWayOff;
                const auto on = row.kind == LowerKind::lampButton ? I::whiteOn
                              : row.kind == LowerKind::lfoTrigger ? I::lfoOn : I::twoWayOn;
                control.setup (&processor->boolParameter (row.parameter), store.getImage (off), store.getImage (on),
                               row.x, row.y);
                // Read once at this point; toggleLfoTriggerMomentary passes later changes to the
                // button by finding it in buttonControls through its parameter.
                if (row.kind == LowerKind::lfoTrigger)
                    control.setMomentary (processor->productSettings.lfoTriggerMomentary);
                break;
            }
            case LowerKind::selector:
            {
                auto& frame = lowerBoxFrames[box];
                auto& selector = lowerBoxes[box++];
                // The frame becomes a child before its selector, and JUCE paints later children on
                // top, so the frame forms the background of the box.
                addChildComponent (frame);
                page.add (&frame);
                frame.setBounds (row.x, row.y + 1, selectorWidth, 21);
                frame.setColours (juce::Colour (0xff000000), juce::Colour (0xff333535), juce::Colour (0xff18191a));
                frame.setCornerSize (2);

                // Emptied first, so that running the layout again does not append a second set of
                // items.
                selector.clearItems();
                // Voices offers 6..32 voices, Unison Amount 1..6 voices per note.
                const bool voices = row.parameter == P::voices;
                // Item ids start at 1 because JUCE keeps 0 for no selection, hence the - 1 in the
                // text. For Voices, id 1 reads 6 + 1 - 1 = 6 and id 27 reads 6 + 27 - 1 = 32; for
                // Unison Amount, ids 1 to 6 read the same as their number.
                const int first = voices ? 6 : 1, count = voices ? 27 : 6;
                for (int id = 1; id <= count; ++id)
                    selector.addItemWithImage (juce::String (first + id - 1), id, {});
                boxControls.add (&selector);
                page.add (&selector);
                addAndMakeVisible (selector);
                selector.setup (&processor->choiceParameter (row.parameter), row.x, row.y, selectorWidth);
                selector.addListeners (this, this);
                break;
            }
        }
    }

    // The wheels: not parameters; the window's slider callbacks turn them into bend and
    // modulation.
    for (size_t i = 0; i < wheels.size(); ++i)
    {
        auto& wheel = wheels[i];
        const auto& row = wheelRows[i];
        auto& page = row.page == keysAndExtra ? keysPageItems : extraPageItems;
        addChildComponent (wheel);
        page.add (&wheel);
        // The null parameter leaves the wheel unattached, so its movements reach the processor
        // only by way of the listeners added below.
        wheel.setup (nullptr, store.getImage (I::bender), wheelFrames, row.x, row.y, juce::Slider::RotaryHorizontalVerticalDrag);
        // Without a value display before scaling, so no label row is added below the strip.
        wheel.setValueDisplayMode (corvel::CorvelKnob::NoDisplayNoEdit, this);
        wheel.setImageScale (2);
        wheel.addListeners (this, this);

        // The well joins the window after its wheel and so starts in front of it;
        // bringLowerControlsToFront raises the wheels above their wells again.
        auto& well = wheelWells[i];
        addChildComponent (well);
        page.add (&well);
        well.setImage (store.getImage (I::indent), juce::RectanglePlacement::stretchToFit);
        well.setBounds (row.x + wellInsetX, row.y - wellLiftY, wellWidth, wellHeight);
    }
    // Wheel 1 is the modulation wheel. It takes over the processor's present value without
    // notification, so building the panel sends no modulation of its own.
    wheels[1].setKnobValue (processor->getModWheelValue(), juce::dontSendNotification);

    // VOICE CONTROL and CHORUS+, the last two frames.
    extraPageItems.add (&sectionFrames[numSectionFrames - 2]);
    extraPageItems.add (&sectionFrames[numSectionFrames - 1]);

    // FX page: the effect controls live in their modules.
    size_t effectKnob = 0, effectButton = 0;
    for (const auto& row : effectRows)
    {
        // These controls are children of their module: x and y count from the module's corner, and
        // they show and hide with it. That is why they are missing from fxPageItems.
        auto& module = routingWindow.getModule (row.module);
        auto* parameter = processor->getParameterMember (row.parameter);
        if (row.kind == EffectKind::knob)
        {
            auto& control = effectKnobs[effectKnob++];
            knobControls.add (&control);
            module.addAndMakeVisible (control);
            control.setup (parameter, store.getImage (row.strip), 129, row.x, row.y, juce::Slider::RotaryHorizontalVerticalDrag);
            if (row.parameter == P::echoRate)
                applyEchoSyncDetents (control);
        }
        else
        {
            auto& control = effectButtons[effectButton++];
            buttonControls.add (&control);
            module.addAndMakeVisible (control);
            const bool sync = row.kind == EffectKind::sync;
            control.setup (&processor->boolParameter (row.parameter), store.getImage (sync ? I::syncOff : I::stompOff),
                           store.getImage (sync ? I::syncOn : I::stompOn), row.x, row.y);
        }
    }

    const auto& extraButton = pageButtonRows[1];
    addChildComponent (fxMaster);
    fxPageItems.add (&fxMaster);
    // Placed relative to the EXTRA button, 74 to the right and 3 up, so it moves along when that
    // table row changes. It needs no listener because onClick does the work.
    fxMaster.setupWithListener (store.getImage (I::fxOff), store.getImage (I::fxOn), extraButton.x + 74, extraButton.y - 3, nullptr);
    fxMaster.setImageScale (2);
    fxMaster.setClickingTogglesState (true);
    fxMaster.onClick = [this] { toggleAllEffects(); };
    // The master shows on as soon as one of the four effects is on: with only the drive enabled it
    // lights, with all four off it stays dark. Since onClick is already assigned, the state is set
    // without notification; otherwise opening the window could switch the effects.
    bool anyEffectOn = false;
    for (int p : { P::driveEnable, P::phaserEnable, P::echoEnable, P::springEnable })
        anyEffectOn = anyEffectOn || processor->getParameterMember (p)->getValue() >= 0.5f;
    fxMaster.setToggleState (anyEffectOn, juce::dontSendNotification);

    // Added before routingWindow so that this picture lies behind the modules.
    addChildComponent (fxPageImage);
    fxPageItems.add (&fxPageImage);
    fxPageImage.setImage (store.getImage (I::lowerPanel), juce::RectanglePlacement::stretchToFit);
    fxPageImage.setBounds (lowerPanelBounds);

    addChildComponent (routingWindow);
    fxPageItems.add (&routingWindow);
    routingWindow.setBounds (lowerPanelBounds.getX() + 6, lowerPanelBounds.getY() + 8, 919, 175);
    routingWindow.refreshPanelPictures();
    // Removing before adding keeps this window registered once, however often the layout runs.
    routingWindow.removeChangeListener (this);
    routingWindow.addChangeListener (this);
    routingWindow.removeActionListener (this);
    routingWindow.addActionListener (this);
}

// Echo Rate snaps to the tempo divisions while Echo Sync is on and is continuous
// otherwise; the refresh timer applies the same rule when the switch moves.
void VeskPluginWindow::applyEchoSyncDetents (corvel::CorvelKnob& echoRate)
{
    const int syncOn = processor->getParameterMember (P::echoSync)->getValue() >= 0.5f ? 1 : 0;
    // Leaves the knob alone while the state is the one last applied, so repeated calls from the
    // timer cost almost nothing.
    if (syncOn == echoSyncShown)
        return;
    echoSyncShown = syncOn;
    const int steps = processor->getParameterMember (P::echoRate)->getNumSteps();
    // The last argument is the step size. With sync on, 0.05 gives 21 stops: 0, 0.05, 0.1 and so
    // on up to 1. With sync off it is the parameter's own resolution; 1.0 keeps the division in
    // floating point, where an integer one would give 0 for more than one step.
    echoRate.setKnobRange (0.0, 1.0, syncOn != 0 ? 0.05 : 1.0 / steps);
}

// --- labels (the label phase) ----------------------------------------------------------

void VeskPluginWindow::buildLowerPanelLabels()
{
    // Maps a label's page to the list that shows and hides it. The result is null for always, and
    // the loop over lowerLabelRows makes no label for such a row.
    const auto pageList = [this] (LabelPage page) -> juce::Array<juce::Component*>* {
        switch (page)
        {
            case LabelPage::keysAndExtra: return &keysPageItems;
            case LabelPage::extraOnly: return &extraPageItems;
            case LabelPage::fx: return &fxPageItems;
            case LabelPage::always: break;
        }
        return nullptr;
    };

    // Captions rotated a quarter turn about their centres, reading upwards over their buttons.
    std::vector<juce::Label*> pageCaptions;
    for (const auto& row : pageButtonRows)
    {
        // The 80 by 30 box is given unrotated. Its centre is (x + 16, y + 27), so after the
        // quarter turn the caption covers x + 1 to x + 31 across and y - 13 to y + 67 down.
        auto* caption = addLabel (Style::pageCaption, row.caption, { row.x - 24, row.y + 12, 80, 30 });
        const auto centre = caption->getBounds().toFloat().getCentre();
        caption->setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        pageCaptions.push_back (caption);
    }

    // One vector per lamp, sized up front and filled by lampSlot, so label rows may come in a
    // different order from the slots. A slot must be below the lamp's label count, as the indexing
    // is unchecked; a slot that no row claims stays null.
    std::array<std::vector<juce::Label*>, numLowerLamps> lampLabels;
    for (size_t i = 0; i < numLowerLamps; ++i)
        lampLabels[i].resize (static_cast<size_t> (lowerLampRows[i].labels), nullptr);
    juce::Label* fxOnLabel = nullptr;
    for (const auto& row : lowerLabelRows)
    {
        if (auto* list = pageList (row.page))
        {
            auto* label = addLabel (row.style, row.text, { row.x, row.y, row.w, row.h });
            label->onClick = makeSelectAction (row.parameter, row.selects);
            list->add (label);
            if (row.lamp != noLowerLamp)
                lampLabels[static_cast<size_t> (row.lamp)][static_cast<size_t> (row.lampSlot)] = label;
            // The master's label is recognised by its page and its text, so rewording "ON" in the
            // table would leave the lamp below without a label. If several rows match, the last
            // one wins.
            if (row.page == LabelPage::fx && juce::String (row.text) == "ON")
                fxOnLabel = label;
        }
    }

    for (size_t i = 0; i < numLowerLamps; ++i)
    {
        const auto& row = lowerLampRows[i];
        switchLamps.add (row.kind, lampInputOf (row.parameter), {}, row.page).labels = lampLabels[i];
    }
    // The value is the page number, and pageCaptions was filled in pageButtonRows order, so number
    // and caption position agree.
    switchLamps.add (SwitchLamps::Kind::position, [this] { return static_cast<float> (processor->editorState.page); }, {})
        .labels = pageCaptions;
    switchLamps.add (SwitchLamps::Kind::single, [this] { return fxMaster.getToggleState() ? 1.0f : 0.0f; }, { fxOnLabel },
                     SwitchLamps::Page::fx);

    // Tick scales behind the knobs, on their knobs' pages.
    size_t knob = 0;
    for (const auto& row : lowerRows)
    {
        // Must let through exactly the kinds that took an element of lowerKnobs in
        // buildLowerPanel. Skipping one more or one fewer would shift the counter and put the
        // ticks on the wrong knobs; for the same reason the counter advances even for rows without
        // ticks.
        if (row.kind != LowerKind::knob && row.kind != LowerKind::largeKnob && row.kind != LowerKind::horizontalSwitch)
            continue;
        auto& control = lowerKnobs[knob++];
        if (row.ticks)
            (row.page == keysAndExtra ? keysPageItems : extraPageItems).add (addKnobIncrements (control));
    }

    // The entries hold references to members of the window, so the table itself can go when the
    // method ends.
    const struct { juce::Component& graphic; juce::Rectangle<int> bounds; Page page; } graphics[] = {
        { pitchBracket, { 117, 546, 138, 17 }, keysAndExtra },
        { modBracket, { 378, 546, 138, 17 }, extraOnly },
        { octaveBracket, { 351, 498, 56, 23 }, extraOnly },
        { leftDownBrackets[0], { 627, 494, 32, 8 }, extraOnly },
        { horizontalBracket, { 852, 507, 34, 2 }, extraOnly },
        { extraSeparators[0], { 315, 446, 4, 162 }, extraOnly },
    };
    for (const auto& g : graphics)
    {
        addChildComponent (g.graphic);
        g.graphic.setBounds (g.bounds);
        (g.page == keysAndExtra ? keysPageItems : extraPageItems).add (&g.graphic);
    }

    // Passing a label to a module makes the module its parent, so these coordinates count from the
    // module's corner and not from the window's.
    for (const auto& row : moduleLabelRows)
        routingWindow.getModule (row.module).addChildComponent (addLabel (row.style, row.text, { row.x, row.y, row.w, row.h }));
}

// Labels take clicks and some overlap their controls; lamp buttons stay behind their
// captions, as in the upper rows.
void VeskPluginWindow::bringLowerControlsToFront()
{
    // The false argument raises a control without giving it the keyboard focus.
    for (auto& knob : lowerKnobs)
        knob.toFront (false);
    size_t button = 0;
    for (const auto& row : lowerRows)
    {
        // Lamp buttons pass this test although they are not raised, because they too hold elements
        // of lowerButtons and have to advance the counter.
        if (row.kind != LowerKind::lfoTrigger && row.kind != LowerKind::twoWay && row.kind != LowerKind::lampButton)
            continue;
        auto& control = lowerButtons[button++];
        if (row.kind != LowerKind::lampButton)
            control.toFront (false);
    }
    for (auto& box : lowerBoxes)
        box.toFront (false);
    for (auto& wheel : wheels)
        wheel.toFront (false);
    // toFront reorders siblings only, so this lifts the effect controls above the labels inside
    // their own modules.
    for (auto& knob : effectKnobs)
        knob.toFront (false);
    for (auto& control : effectButtons)
        control.toFront (false);
}

// --- keyboard (the layout's last step) ---------------------------------------------------

void VeskPluginWindow::placeKeyboard()
{
    addChildComponent (keyboard);
    // A list apart from keysPageItems, whose controls also belong to EXTRA; the keyboard is for
    // KEYS alone.
    keysOnlyItems.add (&keyboard);
    keyboard.setKeyWidth (42.0f);
    keyboard.setScrollButtonWidth (14);
    // Tied to the window size: the right edge ends 43 short of the window's (317 + width - 360)
    // and the bottom edge 10 short (height - 178 + 168).
    keyboard.setBounds (317, height - 178, width - 360, 168);
    keyboard.setBlackNoteLengthProportion (0.6f);
    // MIDI note 36 is a C, two octaves below middle C at 60.
    keyboard.setLowestVisibleKey (36);
}
