#include "editor/VeskPluginWindow.h"

#include "processor/VeskProcessor.h"

#include <cmath>

// The controls' listeners and the refresh tick: what each control writes to its
// parameter, and how the panel follows the parameters. The controls never listen to
// their parameters; host automation, presets and MIDI reach them on the tick.

namespace
{
namespace P = VeskParam;
using corvel::LockLearnControl;
using corvel::MidiLearnState;

constexpr int parameterNameLength = 50;
constexpr int lastRateDivision = 23;     // LFO and Arpeggiator Rate: 24 divisions
constexpr float textureOpacityPerAge = 0.105f, textureOpacityFloor = 0.005f;

// Every bound control in the order the window visits them: knobs, buttons, selectors.
template <typename Visit>
void forEachBoundControl (const VeskPluginWindow& window, Visit&& visit)
{
    for (auto* knob : window.knobControls)
        if (auto* parameter = knob->getParameter())
            visit (static_cast<LockLearnControl&> (*knob), *parameter);
    for (auto* button : window.buttonControls)
        if (auto* parameter = button->getParameter())
            visit (static_cast<LockLearnControl&> (*button), static_cast<juce::RangedAudioParameter&> (*parameter));
    for (auto* box : window.boxControls)
        if (auto* parameter = box->getParameter())
            visit (static_cast<LockLearnControl&> (*box), static_cast<juce::RangedAudioParameter&> (*parameter));
}

juce::RangedAudioParameter* parameterOf (juce::Slider* slider)
{
    auto* knob = dynamic_cast<corvel::CorvelKnob*> (slider);
    return knob != nullptr ? knob->getParameter() : nullptr;
}

bool isOn (const juce::RangedAudioParameter* parameter) { return parameter->getValue() >= 0.5f; }
} // namespace

// --- timers ----------------------------------------------------------------------------

void VeskPluginWindow::timerCallback (int timerId)
{
    if (timerId == refreshTimerId)
        refreshFromParameters();
    else if (timerId == lockMarksTimerId)
        restoreLockMarks();
}

void VeskPluginWindow::refreshFromParameters()
{
    // A host may restore a lock list while the editor is open: show it before any
    // lock change of the user rebuilds the list from the controls.
    if (processor->editorState.parameterLockText != lockTextShown)
        applyLockList();
    // A host may restore the page and the envelope view too; what follows reads the page.
    if (processor->editorState.page != pageShown)
        applyPage();
    if (processor->editorState.envelopeView != envelopeViewShown)
        showEnvelopePage();

    for (auto* knob : knobControls)
        knob->updateFromParameter();
    for (auto* button : buttonControls)
        button->updateFromParameter();
    for (auto* box : boxControls)
        box->updateFromParameter (false);
    updateSwitchLamps (false);

    const int page = processor->editorState.page;
    if (page == 0 || page == 1)
        wheels[0].setKnobValue ((processor->getPitchBendValue() + 1.0f) * 0.5f, juce::dontSendNotification);
    if (page == 1)
        wheels[1].setKnobValue (processor->getModWheelValue(), juce::dontSendNotification);
    if (page == 2)
    {
        bool anyEffectOn = false;
        for (int p : { P::driveEnable, P::phaserEnable, P::echoEnable, P::springEnable })
            anyEffectOn = anyEffectOn || isOn (processor->getParameterMember (p));
        fxMaster.setToggleState (anyEffectOn, juce::dontSendNotification);
        if (auto* echoRate = findKnob (P::echoRate))
            applyEchoSyncDetents (*echoRate);
    }
    applySyncDetents();

    routingWindow.refreshModules();
    // A paste or a host restore changes the order behind the strip's back; a panel
    // click would otherwise write the stale order back.
    routingWindow.animateToProcessorOrder();

    const float age = processor->getParameterMember (P::age)->getValue();
    if (age != lastAge || std::isnan (age) || std::isnan (lastAge))
    {
        lastAge = age;
        textureOverlay.setOpacity (juce::jlimit (0.0f, 1.0f, age * textureOpacityPerAge + textureOpacityFloor));
        textureOverlay.repaint();
    }

    // Taken before the controls are read: a learn the audio thread completes while
    // they are read raises it again for the next tick.
    if (processor->getMidiLearn().changed.exchange (false))
        syncLearnStates();

    // The bell shows on exactly while the notices are open, however they were closed.
    notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);
}

// LFO and Arpeggiator Rate stop at their 24 divisions while synced and are continuous otherwise.
void VeskPluginWindow::applySyncDetents()
{
    const struct { int sync, rate; int& shown; } rates[] = {
        { P::lfoSync, P::lfoRate, lfoSyncShown },
        { P::arpSync, P::arpRate, arpSyncShown },
    };
    for (const auto& r : rates)
    {
        const int synced = isOn (processor->getParameterMember (r.sync)) ? 1 : 0;
        if (synced == r.shown)
            continue;
        auto* knob = findKnob (r.rate);
        if (knob == nullptr)
            continue;
        r.shown = synced;
        const int steps = processor->getParameterMember (r.rate)->getNumSteps();
        knob->setKnobRange (0.0, 1.0, synced != 0 ? 1.0 / lastRateDivision : 1.0 / steps);
    }
}

corvel::CorvelKnob* VeskPluginWindow::findKnob (int parameter) const
{
    auto* wanted = processor->getParameterMember (parameter);
    for (auto* knob : knobControls)
        if (knob->getParameter() == wanted)
            return knob;
    return nullptr;
}

void VeskPluginWindow::syncLearnStates()
{
    auto& map = processor->getMidiLearn();
    const auto& parameters = processor->getParameters();
    forEachBoundControl (*this, [&] (LockLearnControl& control, juce::RangedAudioParameter& parameter) {
        control.setLearnedCC (map.getControllerOfParameter (parameters.indexOf (&parameter)));
    });
    if (armedLearnControl != nullptr && armedLearnControl->learnState != MidiLearnState::learning)
    {
        armedLearnControl = nullptr;
        armedLearnParameter = -1;
    }
    if (afterLearnSync)
        afterLearnSync();
}

void VeskPluginWindow::restoreLockMarks()
{
    stopTimer (lockMarksTimerId);
    const auto& locks = processor->editorState.parameterLockList;
    forEachBoundControl (*this, [&] (LockLearnControl& control, juce::RangedAudioParameter& parameter) {
        if (locks.contains (parameter.getName (parameterNameLength)))
            control.setParameterLocked (true);
    });
    lockTextShown = processor->editorState.parameterLockText;
    routingWindow.syncOrderFromProcessor();
    applyPage();
}

void VeskPluginWindow::applyLockList()
{
    const auto& locks = processor->editorState.parameterLockList;
    forEachBoundControl (*this, [&] (LockLearnControl& control, juce::RangedAudioParameter& parameter) {
        control.setParameterLocked (locks.contains (parameter.getName (parameterNameLength)));
    });
    lockTextShown = processor->editorState.parameterLockText;
}

// --- slider, button and selector listeners ------------------------------------------

void VeskPluginWindow::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = parameterOf (slider))
        parameter->beginChangeGesture();
}

void VeskPluginWindow::sliderValueChanged (juce::Slider* slider)
{
    const auto value = static_cast<float> (slider->getValue());
    if (slider == &wheels[0])
        processor->setPitchBendFromEditor (value * 2.0f - 1.0f);
    else if (slider == &wheels[1])
        processor->setModWheelFromEditor (value);
    else if (auto* parameter = parameterOf (slider))
        parameter->setValueNotifyingHost (value);
}

void VeskPluginWindow::sliderDragEnded (juce::Slider* slider)
{
    // A released pitch wheel springs back; the tick moves it to the centre.
    if (slider == &wheels[0])
        processor->setPitchBendFromEditor (0.0f);
    else if (auto* parameter = parameterOf (slider))
        parameter->endChangeGesture();
}

void VeskPluginWindow::buttonClicked (juce::Button* button)
{
    auto* control = dynamic_cast<corvel::CorvelButton*> (button);
    if (control == nullptr || control->getParameter() == nullptr)
        return;
    auto* parameter = control->getParameter();
    // A momentary trigger writes its own press and release.
    if (processor->productSettings.lfoTriggerMomentary && parameter == processor->getParameterMember (P::lfoTrigger))
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (button->getToggleState() ? 1.0f : 0.0f);
    parameter->endChangeGesture();
}

void VeskPluginWindow::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (auto* box = dynamic_cast<corvel::CorvelBox*> (comboBox); box != nullptr && box->getParameter() != nullptr)
    {
        if (box->getSelectedId() == 0)
            return;
        auto* parameter = box->getParameter();
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (box->getNormalisedSelection());
        parameter->endChangeGesture();
    }
    for (auto* box : boxControls)
        box->updateFromParameter (false);
}

// --- preset chooser ---------------------------------------------------------------------

void VeskPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &presetChooser)
        return;
    processor->loadPresetFile (presetChooser.getCurrentPresetPath());
    for (auto* knob : knobControls)
        knob->updateFromParameter();
    routingWindow.animateToProcessorOrder();
    for (auto* button : buttonControls)
        button->updateFromParameter();
}

// --- lock and MIDI-learn messages ---------------------------------------------------------

void VeskPluginWindow::actionListenerCallback (const juce::String& message)
{
    namespace M = corvel::WidgetActionMessage;
    if (message == M::lockParameterUpdate)
        rebuildParameterLockList();
    else if (message == M::lockParameterAll)
        lockAll (true);
    else if (message == M::unlockParameterAll)
        lockAll (false);
    else if (message == M::midiLearning)
        armMidiLearn();
    else if (message == M::midiLearnCancel)
        cancelMidiLearn();
    else if (message == M::removeMidiLearned)
        removeMidiLearned();
}

void VeskPluginWindow::lockAll (bool shouldBeLocked)
{
    // A button whose locking is disabled (Bypass) stays locked either way.
    forEachBoundControl (*this, [&] (LockLearnControl& control, juce::RangedAudioParameter&) {
        control.setParameterLocked (shouldBeLocked);
    });
    rebuildParameterLockList();
}

void VeskPluginWindow::rebuildParameterLockList()
{
    auto& locks = processor->editorState.parameterLockList;
    locks.clear();
    for (auto* knob : knobControls)
        if (knob->getParameter() != nullptr && knob->lockEnabled && knob->locked)
            locks.add (knob->getParameter()->getName (parameterNameLength));
    // Buttons count whether or not their lock is offered: Bypass is always listed.
    for (auto* button : buttonControls)
        if (button->getParameter() != nullptr && button->locked)
            locks.add (button->getParameter()->getName (parameterNameLength));
    for (auto* box : boxControls)
        if (box->getParameter() != nullptr && box->lockEnabled && box->locked)
            locks.add (box->getParameter()->getName (parameterNameLength));
    processor->editorState.parameterLockText = locks.joinIntoString ("|");
    lockTextShown = processor->editorState.parameterLockText;
}

// The processor waits for one controller at a time: the control that asked last is
// armed and any other one still learning goes back to idle, so no menu keeps showing
// "Learning..." for a parameter that no longer waits.
void VeskPluginWindow::armMidiLearn()
{
    LockLearnControl* newest = nullptr;
    juce::RangedAudioParameter* newestParameter = nullptr;
    const auto findLearning = [&] (bool besidesArmed) {
        forEachBoundControl (*this, [&] (LockLearnControl& control, juce::RangedAudioParameter& parameter) {
            if (control.learnState == MidiLearnState::learning && ! (besidesArmed && &control == armedLearnControl))
            {
                newest = &control; // of several, the last visited wins
                newestParameter = &parameter;
            }
        });
    };
    findLearning (true);
    if (newest == nullptr)
        findLearning (false);
    if (newest == nullptr)
        return;

    forEachBoundControl (*this, [&] (LockLearnControl& control, juce::RangedAudioParameter&) {
        if (&control != newest && control.learnState == MidiLearnState::learning)
        {
            control.learnState = MidiLearnState::idle;
            control.rebuildPopupMenu();
        }
    });
    armedLearnControl = newest;
    armedLearnParameter = processor->getParameters().indexOf (newestParameter);
    processor->getMidiLearn().armedParameter.exchange (armedLearnParameter);
}

void VeskPluginWindow::cancelMidiLearn()
{
    bool stillLearning = false;
    forEachBoundControl (*this, [&] (LockLearnControl& control, juce::RangedAudioParameter&) {
        stillLearning = stillLearning || control.learnState == MidiLearnState::learning;
    });
    if (stillLearning)
        return;
    armedLearnControl = nullptr;
    armedLearnParameter = -1;
    processor->getMidiLearn().armedParameter.exchange (-1);
}

// A learn left armed by a closed editor would wait where nobody sees it and bind the
// next controller of any kind. Only what this window armed is taken back: a learn the
// audio thread completed meanwhile has already cleared the index.
void VeskPluginWindow::disarmOwnLearn()
{
    if (armedLearnParameter < 0)
        return;
    int expected = armedLearnParameter;
    processor->getMidiLearn().armedParameter.compare_exchange_strong (expected, -1);
    armedLearnControl = nullptr;
    armedLearnParameter = -1;
}

void VeskPluginWindow::removeMidiLearned()
{
    auto& map = processor->getMidiLearn();
    const auto& parameters = processor->getParameters();
    forEachBoundControl (*this, [&] (LockLearnControl& control, juce::RangedAudioParameter& parameter) {
        if (! control.removeRequested)
            return;
        // Unbinds both ways, marks the map changed and writes the file.
        map.removeBinding (parameters.indexOf (&parameter));
        control.removeRequested = false;
        control.learnedController = -1;
    });
}
