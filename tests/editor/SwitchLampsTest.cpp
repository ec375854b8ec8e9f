// The lamps: scale numbers sharing the light along a fader's travel, a switch's
// selected caption lit, two-state and single captions, the waveform symbols; each
// group recolours only when its input changed, unless forced, and groups of one page
// wait until that page shows.
#include "GuiTestSupport.h"
#include "editor/PanelDecorations.h"
#include "editor/SwitchLamps.h"

#include <gtest/gtest.h>

#include <array>

using Lamps = tavo::test::GuiTest;

namespace
{
const juce::Colour lit (SwitchLamps::litArgb);
const juce::Colour unlit (SwitchLamps::unlitArgb);
// A marker colour: a label that still has it was not recoloured by the last update.
const juce::Colour odd (0xff123456);

juce::Colour colourOf (const juce::Label& label) { return label.findColour (juce::Label::textColourId); }
// The expected colour for a partly lit label: 0 gives unlit, 1 gives lit.
juce::Colour share (float b) { return unlit.interpolatedWith (lit, b); }
} // namespace

TEST_F (Lamps, EachKindOfGroupLightsItsLabelsFromItsInput)
{
    struct Case { SwitchLamps::Kind kind; int labels; float input; std::vector<juce::Colour> expected; const char* what; };
    using K = SwitchLamps::Kind;
    // Three graded labels divide the travel in two: 0.9 x 2 = 1.8, so the second label gets 0.2 of
    // the light and the third 0.8. Two graded labels behave as if an unlabelled middle stood
    // between them: 0.75 x 2 = 1.5 leaves half for the right one, and 0.5 lights neither. Position
    // takes the rounded input as an index, and the two-state and single kinds switch at 0.5
    // inclusive.
    const Case cases[] = {
        { K::graded, 3, 0.0f, { lit, unlit, unlit }, "fader at 0: \"0\" lit" },
        { K::graded, 3, 0.25f, { share (0.5f), share (0.5f), unlit }, "fader at 0.25: \"0\" and \"5\" half each" },
        { K::graded, 3, 0.5f, { unlit, lit, unlit }, "fader at 0.5: \"5\" lit" },
        { K::graded, 3, 0.9f, { unlit, share (0.2f), share (0.8f) }, "fader at 0.9" },
        { K::graded, 3, 1.0f, { unlit, unlit, lit }, "fader at 1: \"10\" lit" },
        { K::graded, 2, 0.0f, { lit, unlit }, "knob at 0: left lit" },
        { K::graded, 2, 0.5f, { unlit, unlit }, "bipolar knob at its centre: both dark" },
        { K::graded, 2, 0.75f, { unlit, share (0.5f) }, "Tune at 0.75: \"+7\" half" },
        { K::graded, 2, 1.0f, { unlit, lit }, "knob at 1: right lit" },
        { K::position, 4, 0.0f, { lit, unlit, unlit, unlit }, "index 0" },
        { K::position, 4, 3.0f, { unlit, unlit, unlit, lit }, "index 3" },
        { K::position, 3, 1.4f, { unlit, lit, unlit }, "index rounded" },
        { K::position, 3, 7.0f, { unlit, unlit, unlit }, "index no label has" },
        { K::twoState, 2, 0.0f, { lit, unlit }, "two-state off" },
        { K::twoState, 2, 0.49f, { lit, unlit }, "just below half" },
        { K::twoState, 2, 0.5f, { unlit, lit }, "half is on" },
        { K::single, 1, 0.49f, { unlit }, "single off" },
        { K::single, 1, 0.5f, { lit }, "single on from half" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Declared before the lamps because the groups keep plain pointers to these labels; the
        // lamps are destroyed first.
        std::array<juce::Label, 4> labels;
        SwitchLamps lamps;
        // The group starts without labels and is filled through the returned reference, so the
        // number of labels can differ from case to case.
        auto& group = lamps.add (c.kind, [&] { return c.input; }, {});
        for (int i = 0; i < c.labels; ++i)
            group.labels.push_back (&labels[static_cast<size_t> (i)]);
        lamps.update (false, 0);
        for (int i = 0; i < c.labels; ++i)
            EXPECT_EQ (colourOf (labels[static_cast<size_t> (i)]), c.expected[static_cast<size_t> (i)]) << "label " << i;
    }
}

TEST_F (Lamps, SymbolsLightWithTheirSwitches)
{
    WaveformIcon positive, inverted, pulse;
    float mode = 0.0f, pulseOn = 1.0f;
    SwitchLamps lamps;
    // The inputs are read through references to the locals, so assigning to mode or pulseOn is all
    // it takes to change what the next update sees.
    lamps.addSymbols (SwitchLamps::Kind::symbols, [&] { return mode; }, { &positive, &inverted });
    lamps.addSymbols (SwitchLamps::Kind::symbol, [&] { return pulseOn; }, { &pulse });

    lamps.update (false, 0);
    EXPECT_TRUE (positive.isLit());
    EXPECT_FALSE (inverted.isLit());
    EXPECT_TRUE (pulse.isLit());

    // Half is enough to move the light to the second symbol, the same threshold as for two-state
    // captions.
    mode = 0.5f;
    lamps.update (false, 0);
    EXPECT_FALSE (positive.isLit());
    EXPECT_TRUE (inverted.isLit());

    // The oscillator symbols have no cache: they follow at every update.
    pulse.setLit (false);
    lamps.update (false, 0);
    EXPECT_TRUE (pulse.isLit());
}

TEST_F (Lamps, AnUnchangedInputIsNotRecolouredUnlessForced)
{
    juce::Label zero, five, ten;
    float value = 0.5f;
    SwitchLamps lamps;
    lamps.add (SwitchLamps::Kind::graded, [&] { return value; }, { &zero, &five, &ten });

    lamps.update (false, 0); // caches start at -1: the first run always recolours
    EXPECT_EQ (colourOf (five), lit);

    // Changes the colour from outside so that the next update shows whether it wrote to the label.
    five.setColour (juce::Label::textColourId, odd);
    lamps.update (false, 0);
    EXPECT_EQ (colourOf (five), odd) << "same value: left alone";

    lamps.update (true, 0);
    EXPECT_EQ (colourOf (five), lit) << "forced";

    five.setColour (juce::Label::textColourId, odd);
    // A changed input recolours the whole group: the light moves from the middle label to the
    // last, and the middle one loses its marker colour too.
    value = 1.0f;
    lamps.update (false, 0);
    EXPECT_EQ (colourOf (five), unlit) << "changed value";
    EXPECT_EQ (colourOf (ten), lit);
}

TEST_F (Lamps, PageGroupsWaitForTheirPageAndCatchUpWhenItShows)
{
    juce::Label zero, ten, keysCaption;
    float age = 0.0f;
    SwitchLamps lamps;
    // Bound to page EXTRA, while the group below names no page and follows on either. The second
    // argument of update is the page being shown: 0 for KEYS, 1 for EXTRA.
    lamps.add (SwitchLamps::Kind::graded, [&] { return age; }, { &zero, &ten }, SwitchLamps::Page::extra);
    lamps.add (SwitchLamps::Kind::single, [&] { return age; }, { &keysCaption });

    lamps.update (true, 0); // forced, but page EXTRA is not shown
    EXPECT_EQ (colourOf (zero), juce::Label().findColour (juce::Label::textColourId)) << "untouched while on KEYS";
    EXPECT_EQ (colourOf (keysCaption), unlit);

    // Not forced: the group must still count as outdated from the update it sat out.
    lamps.update (false, 1);
    EXPECT_EQ (colourOf (zero), lit) << "lit on the first update after EXTRA shows";

    // At 1 the light belongs to the last label, so zero would go dark if its group were updated
    // while its page is hidden.
    age = 1.0f;
    lamps.update (false, 0);
    EXPECT_EQ (colourOf (zero), lit) << "keeps its colour while KEYS shows";
    EXPECT_EQ (colourOf (keysCaption), lit);

    // The value changed while away and back again: the first update on EXTRA catches up anyway.
    zero.setColour (juce::Label::textColourId, odd);
    // The group was last coloured at 0 and the input is 0 again, so comparing with that last value
    // would find no change and leave the marker colour. Sitting out an update therefore has to
    // make the group recolour when its page returns.
    age = 0.0f;
    lamps.update (false, 0);
    lamps.update (false, 1);
    EXPECT_EQ (colourOf (zero), lit);
}

TEST_F (Lamps, MissingLabelsAreSkipped)
{
    juce::Label level;
    SwitchLamps lamps;
    // A null entry still takes up its place on the scale. At 0.5 the middle of three is lit; if
    // the nulls were dropped, level would not be the middle label.
    lamps.add (SwitchLamps::Kind::graded, [] { return 0.5f; }, { nullptr, &level, nullptr });
    // Here the selected entry itself is null, so the lit label has to be checked as well as the
    // dark ones.
    lamps.add (SwitchLamps::Kind::position, [] { return 1.0f; }, { nullptr, nullptr });
    lamps.addSymbols (SwitchLamps::Kind::symbols, [] { return 1.0f; }, { nullptr, nullptr });
    lamps.update (true, 0);
    EXPECT_EQ (colourOf (level), lit);
}
