#include "editor/VeskPluginWindow.h"

#include "processor/VeskProcessor.h"

#include <algorithm>

// What the layout's components do when clicked: the page buttons, the envelope
// selector, the effects master, and the captions and symbols that select a switch
// position. Each writes processor state or a parameter; the controls follow on the
// next refresh tick.

namespace
{
namespace P = VeskParam;

// The switches a caption can select: their number of positions, and whether the
// click is a change gesture of its own.
struct SelectRule { int parameter; int positions; bool gesture; };
constexpr SelectRule selectRules[] = {
    { P::dcoModulation, 4, true },
    { P::vcfEnvelopeSource, 2, false },
    { P::vcfEnvelopeMode, 2, false },
    { P::lfoTriggerMode, 3, true },
    { P::vcaMode, 2, false },
    { P::glideLegato, 2, false },
    { P::arpMode, 4, false },
    { P::arpRange, 4, false },
    { P::arpBarReset, 4, false },
    { P::arpVelocity, 2, false },
    { P::arpNoteOrder, 3, false },
    { P::octave, 3, false },
    { P::legato, 2, false },
    { P::chorusModel, 2, false },
};

const SelectRule* findSelectRule (int parameter)
{
    for (const auto& rule : selectRules)
        if (rule.parameter == parameter)
            return &rule;
    return nullptr;
}

// drive, phaser, echo, spring: the order of the processor's stored flags.
constexpr int effectEnables[] = { P::driveEnable, P::phaserEnable, P::echoEnable, P::springEnable };
} // namespace

// --- pages and envelope view ------------------------------------------------------------

void VeskPluginWindow::showKeysPage()
{
    processor->editorState.page = 0;
    applyPage();
}

void VeskPluginWindow::showExtraPage()
{
    processor->editorState.page = 1;
    applyPage();
}

void VeskPluginWindow::showFxPage()
{
    processor->editorState.page = 2;
    applyPage();
}

void VeskPluginWindow::toggleEnvelopeView()
{
    processor->editorState.envelopeView = processor->editorState.envelopeView == 0 ? 1 : 0;
    showEnvelopePage();
}

// --- effects master ----------------------------------------------------------------------

void VeskPluginWindow::toggleAllEffects()
{
    auto& stored = processor->editorState.storedEffectEnables;
    const auto set = [this] (int parameter, bool on) {
        processor->getParameterMember (parameter)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    };

    if (! fxMaster.getToggleState())
    {
        for (size_t i = 0; i < stored.size(); ++i)
            stored[i] = processor->getParameterMember (effectEnables[i])->getValue() >= 0.5f;
        for (int parameter : effectEnables)
            set (parameter, false);
        return;
    }

    const bool anyStored = std::find (stored.begin(), stored.end(), true) != stored.end();
    for (size_t i = 0; i < stored.size(); ++i)
        set (effectEnables[i], anyStored ? stored[i] : true);
    if (! anyStored)
        stored.fill (true);
}

// --- selecting captions and symbols ------------------------------------------------------

// Captions count their positions from the top: caption i of four selects 1 - i / 3,
// computed in single precision as the panel always has (1 - 1 / 3 is 0.66666663);
// of three, 1 - i / 2; a two-way switch takes 0 or 1.
float VeskPluginWindow::selectedValue (int positions, int selects)
{
    const int fromTop = positions - 1 - selects;
    if (positions == 4)
        return 1.0f - static_cast<float> (fromTop) / 3.0f;
    if (positions == 3)
        return 1.0f - static_cast<float> (fromTop) * 0.5f;
    return static_cast<float> (selects);
}

std::function<void()> VeskPluginWindow::makeSelectAction (int parameter, int selects)
{
    const auto* rule = findSelectRule (parameter);
    if (rule == nullptr || selects < 0 || selects >= rule->positions)
        return {};
    return [this, rule, selects] {
        auto* target = processor->getParameterMember (rule->parameter);
        const float value = selectedValue (rule->positions, selects);
        if (rule->gesture)
            target->beginChangeGesture();
        target->setValueNotifyingHost (value);
        if (rule->gesture)
            target->endChangeGesture();
    };
}
