// labels: gui
// The randomizer over a seeded run of clicks: every knob within its rule's range, the
// switches on a position, the arpeggiator's switches visiting every position and
// reaching the engine without the host being told; what it never touches; locks.
#include "EditorFixture.h"
#include "engine/par-def.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace
{
namespace P = VeskParam;

// A test starts with an open editor and a generator seeded with a fixed number, so its sequence of
// draws repeats from run to run and the checks on spread do not depend on luck.
class Randomizer : public tavo::test::GuiTest
{
protected:
    Randomizer()
    {
        f.open();
        window().random.setSeed (20);
    }

    VeskPluginWindow& window() { return f.window(); }

    // Matches on the parameter object itself, not on a name. The result is null when no knob in
    // the window controls that parameter, so callers assert on it before use.
    corvel::CorvelKnob* knobOf (int parameter)
    {
        for (auto* knob : window().knobControls)
            if (knob->getParameter() == f.processor->getParameterMember (parameter))
                return knob;
        return nullptr;
    }

    corvel::CorvelButton* buttonOf (int parameter)
    {
        for (auto* button : window().buttonControls)
            if (button->getParameter() == f.processor->getParameterMember (parameter))
                return button;
        return nullptr;
    }

    // The way back from a parameter object to its VeskParam number, by linear search. The -1 for
    // an unknown parameter matches no entry in the tables below, so such a knob would be held to
    // the general rule.
    int indexOf (const juce::RangedAudioParameter* parameter) const
    {
        for (int i = 0; i < VeskParam::count; ++i)
            if (f.processor->getParameterMember (i) == parameter)
                return i;
        return -1;
    }

    // Clicks, letting the knobs' asynchronous changes through now and then.
    void clickTimes (int clicks)
    {
        // The message loop runs after the first click and then after each twentieth: 100 clicks
        // pump it at 0, 20, 40, 60 and 80, and 5 clicks pump it once, after the first.
        for (int i = 0; i < clicks; ++i)
        {
            window().randomizeParameters();
            if (i % 20 == 0)
                tavo::test::runMessageLoopFor (1);
        }
    }

    EditorFixture f;
};

// Both bounds are inclusive and on the scale of the knob's own value, which runs from 0 to 1 for
// the knobs without a rule here.
struct OwnRule { int parameter; double low, high; };
const OwnRule ownRules[] = {
    { P::volume, 0.33, 0.66 }, { P::age, 0.0, 0.75 },      { P::chorusNoise, 0.0, 0.25 },
    { P::echoFeedback, 0.0, 0.5 }, { P::echoMix, 0.0, 0.5 }, { P::springMix, 0.0, 0.5 },
};
// A click sets these through their parameters, so their knobs lag behind until a refresh tick. A
// check that compares a knob before and after the tick has to leave them out.
constexpr int arpeggiatorSwitches[] = { P::arpMode, P::arpRange, P::arpBarReset };
// Knobs whose value says nothing about the draw right after a click: tune is left alone, and the
// arpeggiator's three have not followed yet. Separate tests cover both.
constexpr int untouchedKnobs[] = { P::tune, P::arpMode, P::arpRange, P::arpBarReset };
} // namespace

TEST_F (Randomizer, EveryKnobStaysWithinItsRuleAndSwitchesEndOnAPosition)
{
    std::map<int, std::pair<double, double>> seen; // own-rule parameter: lowest, highest value
    std::set<double> plainValues;

    for (int click = 0; click < 300; ++click)
    {
        // The knobs are read before the message loop runs again, so the values checked are those
        // the click put on the controls themselves.
        window().randomizeParameters();
        for (auto* knob : window().knobControls)
        {
            const int parameter = indexOf (knob->getParameter());
            if (std::find (std::begin (untouchedKnobs), std::end (untouchedKnobs), parameter) != std::end (untouchedKnobs))
                continue;
            const double v = knob->getValue();
            const auto name = knob->getParameter()->getName (50);
            const auto rule = std::find_if (std::begin (ownRules), std::end (ownRules),
                                            [&] (const OwnRule& r) { return r.parameter == parameter; });
            if (rule != std::end (ownRules))
            {
                EXPECT_GE (v, rule->low) << name;
                EXPECT_LE (v, rule->high) << name;
                // try_emplace stores the pair (v, v) at the first sighting and otherwise leaves
                // the entry as it is; either way the reference leads to the stored pair, which is
                // then widened. Values 0.4, 0.5, 0.35 end as (0.35, 0.5).
                auto& range = seen.try_emplace (parameter, v, v).first->second;
                range = { std::min (range.first, v), std::max (range.second, v) };
                continue;
            }
            const double interval = knob->getInterval();
            EXPECT_GE (v, 0.0) << name;
            EXPECT_LE (v, 1.0) << name;
            // A switch or a synced rate snaps to its positions; a plain knob is in hundredths.
            const double step = interval >= 0.01 ? interval : 0.01;
            // With an interval of 0.25, a value of 0.75 gives 3, a whole position; a plain knob at
            // 0.37 gives 37. The floor of 0.01 on the step also avoids dividing by a zero
            // interval. The tolerance absorbs floating-point error in the quotient.
            EXPECT_NEAR (v / step, std::round (v / step), 1e-4) << name << " at " << v;
            if (interval < 0.01)
            {
                EXPECT_LE (v, 0.99 + 1e-6) << name;
                // Rounding to whole hundredths keeps one drawn value from entering the set twice
                // through floating-point noise. The set is shared by all the plain knobs.
                plainValues.insert (std::round (v * 100.0));
            }
        }
        if (click % 20 == 0)
            tavo::test::runMessageLoopFor (1);
    }
    // The own rules are drawn, not fixed: they spread over most of their range.
    for (const auto& rule : ownRules)
    {
        // at() throws for a rule whose knob never turned up in the loop, so a missing knob fails
        // the test instead of passing unnoticed.
        const auto [low, high] = seen.at (rule.parameter);
        EXPECT_LT (low, rule.low + (rule.high - rule.low) * 0.2) << rule.parameter;
        // Volume must get below 0.396 and above 0.594. Rules that start at zero have a looser
        // upper check: age, from 0 to 0.75, only has to get above 0.30.
        EXPECT_GT (high, rule.high - (rule.high - rule.low) * (rule.low > 0.0 ? 0.2 : 0.6)) << rule.parameter;
    }
    EXPECT_EQ (plainValues.size(), 100u) << "every hundredth from 0.00 to 0.99 drawn";
}

TEST_F (Randomizer, ArpeggiatorSwitchesVisitEveryPositionAndReachTheEngineUntoldToTheHost)
{
    // JUCE calls a processor's listeners when a parameter is set with notification to the host, so
    // a parameter whose index is absent from the set was not announced while this listener was
    // attached.
    struct HostWatch : juce::AudioProcessorListener
    {
        std::set<int> changed;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.insert (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;
    f.processor->addListener (&host);

    const std::pair<int, int> rows[] = { { P::arpMode, EngineRow::ARPMODE }, { P::arpRange, EngineRow::ARPRANGE },
                                         { P::arpBarReset, EngineRow::ARPRESET } };
    // Keyed by parameter, then by switch position, holding each engine value seen at that
    // position. A correct link gives one value per position.
    std::map<int, std::map<int, std::set<float>>> engineValueByIndex;
    for (int click = 0; click < 200; ++click)
    {
        window().randomizeParameters();
        for (const auto& [parameter, row] : rows)
        {
            // Switch and engine are read with no message loop in between, so the engine must
            // already hold the new value when randomizeParameters() returns.
            const int index = f.processor->choiceParameter (parameter).getIndex();
            engineValueByIndex[parameter][index].insert (f.processor->getEngine().getParameter (row));
        }
    }
    // The listener is a local object and the processor outlives it, so it must be detached before
    // the test body ends.
    f.processor->removeListener (&host);

    for (const auto& [parameter, row] : rows)
    {
        const auto& byIndex = engineValueByIndex[parameter];
        EXPECT_EQ (byIndex.size(), 4u) << parameter << ": every position";
        std::set<float> engineValues;
        for (const auto& [index, values] : byIndex)
        {
            EXPECT_EQ (values.size(), 1u) << parameter << " position " << index << ": the engine plays what the switch shows";
            engineValues.insert (values.begin(), values.end());
        }
        // One value per position would also hold for an engine row that never moved; four
        // different values rule that out.
        EXPECT_EQ (engineValues.size(), 4u) << parameter;
        EXPECT_EQ (host.changed.count (parameter), 0u) << parameter << " is not the host's automation";
    }
}

TEST_F (Randomizer, NeverTouchesTuneHoldBypassSelectorsWheelsOrTheEffectOrder)
{
    auto& w = window();
    auto* tune = knobOf (P::tune);
    auto* hold = buttonOf (P::hold);
    ASSERT_NE (tune, nullptr);
    ASSERT_NE (hold, nullptr);
    const double tuneBefore = tune->getValue();
    const bool holdBefore = hold->getToggleState();
    const bool bypassBefore = w.bypassButton.getToggleState();
    const auto wheelsBefore = std::make_pair (w.wheels[0].getValue(), w.wheels[1].getValue());
    std::vector<int> selectorsBefore;
    for (auto* box : w.boxControls)
        selectorsBefore.push_back (box->getSelectedId());
    const auto orderBefore = f.processor->getRequestedEffectOrder();

    clickTimes (100);

    // The comparison is exact, so even a value written back with a rounding difference would fail.
    EXPECT_EQ (tune->getValue(), tuneBefore);
    EXPECT_EQ (hold->getToggleState(), holdBefore);
    EXPECT_EQ (w.bypassButton.getToggleState(), bypassBefore);
    EXPECT_EQ (std::make_pair (w.wheels[0].getValue(), w.wheels[1].getValue()), wheelsBefore);
    for (int i = 0; i < w.boxControls.size(); ++i)
        EXPECT_EQ (w.boxControls[i]->getSelectedId(), selectorsBefore[static_cast<size_t> (i)]) << i;
    EXPECT_EQ (f.processor->getRequestedEffectOrder(), orderBefore);
}

TEST_F (Randomizer, LockedControlsKeepTheirValues)
{
    auto& w = window();
    std::vector<std::pair<corvel::CorvelKnob*, double>> knobs;
    // The picks cover different paths: volume, age and echoMix have their own rules, arpMode is
    // set through its parameter, and the others fall under the general rule.
    for (int parameter : { P::vcfFrequency, P::volume, P::age, P::echoMix, P::arpMode, P::dcoModulation })
    {
        auto* knob = knobOf (parameter);
        ASSERT_NE (knob, nullptr) << parameter;
        knob->setParameterLocked (true);
        knobs.emplace_back (knob, knob->getValue());
    }
    auto* saw = buttonOf (P::dcoSaw);
    ASSERT_NE (saw, nullptr);
    saw->setParameterLocked (true);
    const bool sawBefore = saw->getToggleState();
    // The arpeggiator's knob follows its parameter only at a tick, so the knob alone could miss a
    // late change. The parameter's index is compared as well.
    const int arpModeBefore = f.processor->choiceParameter (P::arpMode).getIndex();

    clickTimes (60);

    for (const auto& [knob, value] : knobs)
        EXPECT_EQ (knob->getValue(), value) << knob->getParameter()->getName (50);
    EXPECT_EQ (saw->getToggleState(), sawBefore);
    EXPECT_EQ (f.processor->choiceParameter (P::arpMode).getIndex(), arpModeBefore);

    // Everything locked: a click changes nothing at all, once what the last clicks
    // started has settled. That takes refresh ticks: the arpeggiator switches follow
    // their parameters only at a tick, and a tick gives every knob its parameter's value.
    tavo::test::runMessageLoopFor (4 * f.processor->editorState.uiRefreshIntervalMs);
    for (auto* knob : w.knobControls)
        knob->setParameterLocked (true);
    for (auto* button : w.buttonControls)
        button->setParameterLocked (true);
    std::vector<double> values;
    for (auto* knob : w.knobControls)
        values.push_back (knob->getValue());
    std::vector<bool> toggles;
    for (auto* button : w.buttonControls)
        toggles.push_back (button->getToggleState());
    // Comparing the settings as text also catches a change in them that no knob or button shows.
    const auto state = f.processor->createSettingsXml()->toString();

    clickTimes (5);

    for (int i = 0; i < w.knobControls.size(); ++i)
        EXPECT_EQ (w.knobControls[i]->getValue(), values[static_cast<size_t> (i)]) << i;
    for (int i = 0; i < w.buttonControls.size(); ++i)
        EXPECT_EQ (w.buttonControls[i]->getToggleState(), toggles[static_cast<size_t> (i)]) << i;
    EXPECT_EQ (f.processor->createSettingsXml()->toString(), state);
}

TEST_F (Randomizer, ParametersTakeWhatTheControlsShowEvenWhenARefreshTickComesFirst)
{
    auto& w = window();
    for (int click = 0; click < 20; ++click)
    {
        SCOPED_TRACE (click);
        w.randomizeParameters();
        // Recorded before the tick. If a click left a parameter to be written later by a posted
        // message, the tick would put the old value back on the knob, and the comparison with this
        // list would show it.
        std::vector<double> shown;
        for (auto* knob : w.knobControls)
            shown.push_back (knob->getValue());
        // A tick already waiting when the click came runs before anything posted since.
        w.timerCallback (VeskPluginWindow::refreshTimerId);
        tavo::test::runMessageLoopFor (1);

        for (int i = 0; i < w.knobControls.size(); ++i)
        {
            auto* knob = w.knobControls[i];
            const auto name = knob->getParameter()->getName (50);
            // A synced rate shows the nearest division of what it holds; the arpeggiator's
            // switches, set through their parameters, follow at the tick.
            const double slack = knob->getInterval() / 2.0 + 1e-6;
            EXPECT_NEAR (knob->getParameter()->getValue(), knob->getValue(), slack) << name;
            const int parameter = indexOf (knob->getParameter());
            if (std::find (std::begin (arpeggiatorSwitches), std::end (arpeggiatorSwitches), parameter) == std::end (arpeggiatorSwitches))
            {
                EXPECT_NEAR (knob->getValue(), shown[static_cast<size_t> (i)], slack) << name << " kept what the click gave it";
            }
        }
        for (auto* button : w.buttonControls)
            EXPECT_EQ (button->getParameter()->get(), button->getToggleState()) << button->getParameter()->getName (50);
    }
}
