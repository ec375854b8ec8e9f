/*
 * Exercises the float, switch and choice parameters as a host would: through normalised values,
 * display texts and indices. Setting a value updates what the parameter stores, reports to the
 * change callback and gives the smoother of a float or switch a new target, and the tests look at
 * each of these effects. The callback log and the smoother counter below turn the reports and ramp
 * lengths into plain numbers.
 */
#include "processor/CorvelParameters.h"

#include "TestParameterHost.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace corvel;

namespace
{
// Records the reports in order as pairs of index and value. The callback captures this, so a log
// must stay where it is and outlive the parameters that use it; the tests declare it first for
// that reason.
struct CallbackLog
{
    std::vector<std::pair<int, float>> calls;
    ParameterChangeCallback callback()
    {
        return [this] (int index, float v) { calls.emplace_back (index, v); };
    }
};

juce::ParameterID pid (const char* name) { return { name, 1 }; }

// Counts the getNextValue() calls up to and including the one that lands exactly on the target
// with the ramp finished. It uses up the ramp as it counts. A smoother that does not settle within
// 99999 calls gives -1, so the test fails instead of hanging.
int callsUntilSettled (LinearSmoother& s, float target)
{
    for (int calls = 1; calls < 100000; ++calls)
        if (s.getNextValue() == target && ! s.isSmoothing())
            return calls;
    return -1;
}
} // namespace

TEST (CorvelParameters, IdIsTheDisplayNameWithoutSpaces)
{
    CorvelParameterChoice order (juce::ParameterID ("Arpeggiator Note Order", 1), 0.0f, {}, { "CHORD", "PLAY", "PITCH" });
    EXPECT_EQ (order.getParameterID(), "ArpeggiatorNoteOrder");
    EXPECT_EQ (order.getName (100), "Arpeggiator Note Order");
    EXPECT_EQ (order.getVersionHint(), 1);

    CorvelParameterFloat drive (juce::ParameterID ("Drive Amount", 2), 0.5f, {}, CorvelParameterFloat::Type::percent, { 0.0f, 1.0f });
    EXPECT_EQ (drive.getParameterID(), "DriveAmount");
    EXPECT_EQ (drive.getVersionHint(), 2);
}

TEST (CorvelParameters, StepCountsAndKinds)
{
    CorvelParameterFloat f (pid ("F"), 0.0f, {}, CorvelParameterFloat::Type::percent, { 0.0f, 1.0f });
    CorvelParameterBool b (pid ("B"), false, {}, { "off", "on" });
    CorvelParameterChoice c (pid ("C"), 0.0f, {}, { "a", "b", "c", "d" });

    // 2147483647 is JUCE's default step count for a continuous parameter.
    EXPECT_EQ (f.getNumSteps(), 2147483647);
    EXPECT_FALSE (f.isDiscrete());
    EXPECT_FALSE (f.isMetaParameter());
    EXPECT_EQ (b.getNumSteps(), 2);
    EXPECT_TRUE (b.isDiscrete());
    EXPECT_TRUE (b.isBoolean());
    EXPECT_EQ (c.getNumSteps(), 4);
    EXPECT_TRUE (c.isDiscrete());
    EXPECT_FALSE (c.isBoolean());
    EXPECT_TRUE (c.isAutomatable());
}

TEST (CorvelParameters, FloatReportsItsDefaultTwiceWhileBuildingAndEverySetAfter)
{
    CallbackLog log;
    TestParameterHost host;
    // With a switch at index 0 the float gets index 1, so a report with a fixed index of 0 would
    // be noticed.
    host.addParameter (new CorvelParameterBool (pid ("B"), false, {}, { "off", "on" }));
    auto* p = new CorvelParameterFloat (pid ("VCF Frequency"), 1.5f, log.callback(),
                                        CorvelParameterFloat::Type::percent, { 0.0f, 1.0f });

    EXPECT_FLOAT_EQ (p->value.load(), 1.0f) << "a default above 1 is the end of the range";
    ASSERT_EQ (log.calls.size(), 2u);
    // JUCE gives a parameter its index when it joins a processor's list. Until then the index is
    // -1, which is what reports from inside the constructor carry.
    EXPECT_EQ (log.calls[0].first, -1) << "in no list while it is built";

    host.addParameter (p);
    p->setValue (1.0f); // unchanged: still reported, and no ramp
    ASSERT_EQ (log.calls.size(), 3u);
    EXPECT_EQ (log.calls[2].first, 1) << "its index in the host's list";
    EXPECT_FLOAT_EQ (log.calls[2].second, 1.0f);

    // After prepare() the value is set to what it already is, which must not start a ramp.
    p->plainSmoother.prepare (44100.0, 0.01);
    p->setValue (1.0f);
    EXPECT_FALSE (p->plainSmoother.isSmoothing());
}

TEST (CorvelParameters, SwitchAndChoiceConstructorsStaySilent)
{
    CallbackLog log;
    CorvelParameterBool b (pid ("B"), true, log.callback(), { "off", "on" });
    CorvelParameterChoice c (pid ("C"), 1.0f, log.callback(), { "a", "b" });
    EXPECT_TRUE (log.calls.empty());

    b.setValue (0.0f);
    c.setValue (0.0f);
    c.setValue (0.0f);
    // The second setValue (0.0f) on the choice changes nothing and is still reported, which makes
    // three.
    EXPECT_EQ (log.calls.size(), 3u);
}

TEST (CorvelParameters, SmootherLengthFollowsThePreparedRate)
{
    struct Case { double rate; int calls; };
    // The length is the rate times 0.01 s, rounded down: 22050 gives 220.5 and so 220 calls.
    for (const auto c : { Case { 44100.0, 441 }, Case { 48000.0, 480 }, Case { 22050.0, 220 } })
    {
        CorvelParameterFloat f (pid ("F"), 0.0f, {}, CorvelParameterFloat::Type::percent, { 0.0f, 1.0f });
        CorvelParameterBool b (pid ("B"), false, {}, { "off", "on" });
        // Both smoothers are prepared before the target moves, so the ramp being counted is one
        // that starts at the new rate.
        f.plainSmoother.prepare (c.rate, 0.01);
        b.smoother.prepare (c.rate, 0.01);
        f.setValue (1.0f);
        b.setValue (1.0f);
        EXPECT_EQ (callsUntilSettled (f.plainSmoother, 1.0f), c.calls) << c.rate;
        EXPECT_EQ (callsUntilSettled (b.smoother, 1.0f), c.calls) << c.rate;
    }
}

TEST (CorvelParameters, UnpreparedFloatRampsFromItsInitialValueTowardsTheDefault)
{
    CorvelParameterFloat f (pid ("F"), 0.5f, {}, CorvelParameterFloat::Type::percent, { 0.0f, 1.0f });
    EXPECT_TRUE (f.plainSmoother.isSmoothing());
    // 441 calls is 10 ms at 44100 Hz, so a float has a usable ramp length before prepare() has
    // run.
    EXPECT_EQ (callsUntilSettled (f.plainSmoother, 0.5f), 441);
}

TEST (CorvelParameters, SwitchTexts)
{
    CorvelParameterBool onOff (pid ("Hold"), false, {}, { "off", "on" });
    CorvelParameterBool model (pid ("Chorus Model"), false, {}, { "Q6", "Q60" });

    struct Case { const CorvelParameterBool* p; const char* text; float expected; };
    // Whole words are matched without regard to case, and a leading number other than zero means
    // on, as in "2 apples" or "  -3". The labels Q6 and Q60 need a comparison of the full text,
    // since the first is the beginning of the second. Unknown text such as "maybe" reads as off.
    const Case cases[] = {
        { &onOff, "Yes", 1.0f }, { &onOff, "TRUE", 1.0f }, { &onOff, "Enabled", 1.0f }, { &onOff, "1", 1.0f },
        { &onOff, "on", 1.0f }, { &onOff, "2 apples", 1.0f }, { &onOff, "  -3", 1.0f },
        { &onOff, "No", 0.0f }, { &onOff, "disable", 0.0f }, { &onOff, "0", 0.0f }, { &onOff, "maybe", 0.0f },
        { &model, "Q60", 1.0f }, { &model, "q60", 1.0f }, { &model, "Q6", 0.0f }, { &model, "q6", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.p->getValueForText (c.text), c.expected) << c.text;

    // The raw 0.3 is kept for the host, while get() and the text reduce it to off. A value of
    // exactly 0.5 already counts as on.
    onOff.setValue (0.3f);
    EXPECT_FLOAT_EQ (onOff.getValue(), 0.3f);
    EXPECT_EQ (onOff.getText (onOff.getValue(), 0), "off");
    EXPECT_FALSE (onOff.get());
    EXPECT_EQ (model.getText (0.5f, 0), "Q60");
}

TEST (CorvelParameters, ChoiceIndicesAndTexts)
{
    CorvelParameterChoice wave (pid ("LFO Wave"), 0.0f, {},
                                { "SINE", "TRIANGLE", "SQUARE", "SAW UP", "SAW DOWN", "S&H" });

    struct Case { const char* text; float expected; };
    // The result is the index divided by the last index: TRIANGLE is 1 / 5 = 0.2. Matching is
    // case-sensitive here, and a text without a match gives 0, the same value as the first choice.
    for (const auto c : { Case { "TRIANGLE", 0.2f }, Case { "S&H", 1.0f }, Case { "triangle", 0.0f }, Case { "nothing", 0.0f } })
        EXPECT_FLOAT_EQ (wave.getValueForText (c.text), c.expected) << c.text;

    struct IndexCase { float normalised; int index; const char* text; };
    // The index is the value times 5, rounded: 0.7 gives 3.5, which goes to the even 4. Values
    // outside 0 to 1 end at the first or last choice.
    for (const auto c : { IndexCase { 0.0f, 0, "SINE" }, IndexCase { 0.5f, 2, "SQUARE" }, // 2.5 rounds to even
                          IndexCase { 0.7f, 4, "SAW DOWN" }, IndexCase { 1.0f, 5, "S&H" }, IndexCase { -1.0f, 0, "SINE" },
                          IndexCase { 7.0f, 5, "S&H" } })
    {
        wave.setValue (c.normalised);
        EXPECT_EQ (wave.getIndex(), c.index) << c.normalised;
        EXPECT_EQ (wave.getText (c.normalised, 0), c.text) << c.normalised;
    }

    CorvelParameterChoice mode (pid ("Arpeggiator Mode"), 1.0f, {}, { "RANDOM", "DOWN", "UP & DOWN", "UP" });
    EXPECT_EQ (mode.getIndex(), 3);
    EXPECT_FLOAT_EQ (mode.getDefaultValue(), 1.0f);
}

TEST (CorvelParameters, ExplicitRangeDefaultTextsFollowTheInterval)
{
    struct Case { float interval; float plain; const char* text; };
    // The number of decimals is taken from the interval: none for 1, one for 0.5, two for 0.01. An
    // interval of 0 means a continuous range and gives seven.
    const Case cases[] = {
        { 0.0f, 0.25f, "0.2500000" },
        { 1.0f, 3.0f, "3" },
        { 0.5f, 2.5f, "2.5" },
        { 0.01f, 0.25f, "0.25" },
    };
    for (const auto& c : cases)
    {
        CorvelParameterFloat p (pid ("P"), 0.0f, juce::NormalisableRange<float> (0.0f, 10.0f, c.interval), {}, {}, {});
        // getText() takes a normalised value, so a plain 0.25 in the range 0 to 10 goes in as
        // 0.025 and has to come out as 0.25 again.
        EXPECT_EQ (p.getText (p.getNormalisableRange().convertTo0to1 (c.plain), 0), c.text) << c.interval;
    }

    CorvelParameterFloat p (pid ("P"), 0.0f, juce::NormalisableRange<float> (0.0f, 10.0f), {}, {}, {});
    // The second argument limits the length of the text: 0.5 is 5 in this range, and three
    // characters of it are "5.0".
    EXPECT_EQ (p.getText (0.5f, 3), "5.0");
    EXPECT_FLOAT_EQ (p.getValueForText ("2.5"), 0.25f);
}

// Comparisons with NaN are false, so an ordinary clamp can let it through, and converting it to an
// integer index is undefined. Both parameters start above zero, which shows that the zeros read
// below come from the NaN and not from the initial state.
TEST (CorvelParameters, NotANumberFromAHostReadsAsTheRangeStart)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CorvelParameterFloat f (pid ("F"), 0.5f, {}, CorvelParameterFloat::Type::percent, { 0.0f, 1.0f });
    CorvelParameterChoice c (pid ("C"), 1.0f, {}, { "a", "b", "c" });

    f.setValue (nan);
    c.setValue (nan);
    EXPECT_EQ (f.value.load(), 0.0f);
    EXPECT_EQ (c.getIndex(), 0);
    EXPECT_EQ (f.getText (nan, 0), "0%");
    EXPECT_EQ (c.getText (nan, 0), "a");
}

