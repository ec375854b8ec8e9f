// The top bar's randomizer: new random settings in one click, through the panel's own
// controls, so the listeners write the parameters as for a user's moves. Locked
// controls keep their values; a few knobs have ranges of their own.
#include "editor/VeskPluginWindow.h"

#include "processor/VeskProcessor.h"

#include <cmath>
#include <optional>
#include <vector>

namespace
{
namespace P = VeskParam;

constexpr int arpeggiatorSwitches[] = { P::arpMode, P::arpRange, P::arpBarReset };

bool isLocked (const corvel::CorvelKnob& knob) noexcept { return knob.lockEnabled && knob.locked; }
bool isRandomLocked (const corvel::CorvelKnob& knob) noexcept { return knob.randomLockEnabled && knob.randomLocked; }
} // namespace

void VeskPluginWindow::randomizeParameters()
{
    const auto knobFor = [this] (int parameter) -> corvel::CorvelKnob* {
        auto* member = processor->getParameterMember (parameter);
        for (auto* knob : knobControls)
            if (knob->getParameter() == member)
                return knob;
        return nullptr;
    };

    // Each knob's new value, set only once all are drawn: a knob with a range of its own
    // takes its own rule's value over step 1's, so only that one reaches the parameter.
    std::vector<std::optional<double>> knobValues (static_cast<size_t> (knobControls.size()));
    const auto setKnob = [&] (corvel::CorvelKnob& knob, double value) {
        knobValues[static_cast<size_t> (knobControls.indexOf (&knob))] = value;
    };
    const auto setOwnRange = [&] (int parameter, float value) {
        if (auto* knob = knobFor (parameter); knob != nullptr && ! isRandomLocked (*knob))
            setKnob (*knob, value);
    };

    const auto isExcluded = [this] (const corvel::CorvelKnob& knob) {
        for (int parameter : { P::arpMode, P::arpRange, P::arpBarReset, P::tune })
            if (knob.getParameter() == processor->getParameterMember (parameter))
                return true;
        return false;
    };
    for (auto* knob : knobControls)
        if (! isExcluded (*knob) && ! isLocked (*knob))
            setKnob (*knob, std::floor (random.nextFloat() * 100.0f) / 100.0f);

    if (auto* volume = knobFor (P::volume); volume != nullptr && ! isRandomLocked (*volume))
        setKnob (*volume, random.nextFloat() * 0.33f + 0.33f);

    // These switches reach the engine only through their parameter's change handling, so
    // they are set through the parameter itself; the host is not told, as for no other.
    for (int parameter : arpeggiatorSwitches)
    {
        auto* knob = knobFor (parameter);
        if (knob == nullptr || isLocked (*knob))
            continue;
        auto& choice = processor->choiceParameter (parameter);
        const int index = random.nextInt (choice.getNumSteps());
        choice.setValue (choice.getNormalisableRange().convertTo0to1 (static_cast<float> (index)));
    }

    const auto product = [this] { return random.nextFloat() * random.nextFloat(); };
    setOwnRange (P::age, product() * 0.75f);
    setOwnRange (P::chorusNoise, product() * 0.25f);

    // The listener writes each button's parameter at once.
    auto* hold = processor->getParameterMember (P::hold);
    for (auto* button : buttonControls)
        if (button->getParameter() != hold && ! button->locked)
            button->setToggleState (random.nextBool(), juce::sendNotification);

    for (int parameter : { P::echoFeedback, P::echoMix, P::springMix })
        setOwnRange (parameter, random.nextFloat() * 0.5f);

    // The knobs last, after the buttons, and told at once: a refresh tick arriving before
    // an asynchronous change would put the knob back to its parameter's old value, and
    // the change would then write that old value.
    for (size_t i = 0; i < knobValues.size(); ++i)
    {
        if (! knobValues[i].has_value())
            continue;
        auto& knob = *knobControls[static_cast<int> (i)];
        knob.setValue (*knobValues[i], juce::sendNotificationSync);
        knob.updateValueLabel();
    }
}
