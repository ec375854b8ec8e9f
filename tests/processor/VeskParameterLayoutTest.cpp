/*
 * Builds the instrument's whole parameter list into a bare host and compares it with a table
 * written out by hand, so an accidental change to a name, ID, order, default, item or label fails
 * here. The table is read by position: row i describes host index i, and the same index must find
 * the same object in the member array that the build function fills. Float parameters are sorted
 * into kinds by their range and their text, since both kinds share one class. Two smaller tests
 * look at natural values behind the normalised defaults and at what the change callback can see
 * while the list is still growing.
 */
#include "processor/VeskParameterLayout.h"

#include "TestParameterHost.h"

#include <gtest/gtest.h>

using namespace corvel;

namespace
{
// Both `typed` and `ranged` stand for CorvelParameterFloat. `ranged` is a plain 0..1 float whose
// text is no percentage, and `typed` is any other float; kindOf draws the line.
enum class Kind { typed, ranged, toggle, choice };

// One expected parameter. The row's place in the table is its host index, so a new parameter has
// to be entered at the position where it is built.
struct Row
{
    const char* name;
    const char* id;
    Kind kind;
    // For a choice this is the item index divided by the last index: "DCO Modulation" has four
    // items and defaults to 1.0, so it starts on item 3, "LFO".
    float normalisedDefault;
    juce::StringArray itemsOrLabels; // choice items, or off/on labels ({} = "off"/"on")
};

// Gives the 27 texts "6" to "32". Item 0 therefore means 6 voices and item 26 means 32, an offset
// of 6 between the index and the count.
juce::StringArray voices()
{
    juce::StringArray v;
    // The upper end is included; stopping at 31 would shorten the list and shift the normalised
    // position of the items after the first.
    for (int i = 6; i <= 32; ++i)
        v.add (juce::String (i));
    return v;
}

// The order of these rows is part of what is tested. Swapping two rows here without swapping them
// in the build function makes both indexes fail.
const std::vector<Row>& expectedLayout()
{
    // Static, so the rows are built on the first call and the returned reference stays valid for
    // the callers that keep it.
    static const std::vector<Row> rows = {
        { "LFO Rate", "LFORate", Kind::ranged, 0.5f, {} },
        { "LFO Wave", "LFOWave", Kind::choice, 0.0f, { "SINE", "TRIANGLE", "SQUARE", "SAW UP", "SAW DOWN", "S&H" } },
        { "LFO Sync", "LFOSync", Kind::toggle, 0.0f, {} },
        { "LFO Delay", "LFODelay", Kind::typed, 0.0f, {} },
        { "LFO Trigger Mode", "LFOTriggerMode", Kind::choice, 0.0f, { "MOD WHEEL", "MANUAL", "AUTO" } },
        { "LFO Trigger", "LFOTrigger", Kind::toggle, 0.0f, {} },
        { "DCO LFO", "DCOLFO", Kind::ranged, 0.0f, {} },
        { "DCO LFO Extended", "DCOLFOExtended", Kind::toggle, 0.0f, {} },
        { "DCO PWM", "DCOPWM", Kind::typed, 0.0f, {} },
        { "DCO Modulation", "DCOModulation", Kind::choice, 1.0f, { "ENV2", "ENV1", "MANUAL", "LFO" } },
        { "DCO Pulse", "DCOPulse", Kind::toggle, 1.0f, {} },
        { "DCO Saw", "DCOSaw", Kind::toggle, 1.0f, {} },
        { "DCO Suboscillator", "DCOSuboscillator", Kind::toggle, 0.0f, {} },
        { "DCO Suboscillator Octave", "DCOSuboscillatorOctave", Kind::choice, 0.0f, { "-12", "-24", "-36" } },
        { "DCO Suboscillator Volume", "DCOSuboscillatorVolume", Kind::typed, 0.0f, {} },
        { "DCO Noise", "DCONoise", Kind::typed, 0.0f, {} },
        { "Highpass", "Highpass", Kind::typed, 0.0f, {} },
        { "VCF Frequency", "VCFFrequency", Kind::typed, 0.66f, {} },
        { "VCF Resonance", "VCFResonance", Kind::typed, 0.1f, {} },
        { "VCF Envelope Mode", "VCFEnvelopeMode", Kind::toggle, 0.0f, { "POSITIVE", "NEGATIVE" } },
        { "VCF Envelope Source", "VCFEnvelopeSource", Kind::toggle, 0.0f, { "ENV1", "ENV2" } },
        { "VCF Envelope", "VCFEnvelope", Kind::typed, 0.0f, {} },
        { "VCF LFO", "VCFLFO", Kind::typed, 0.0f, {} },
        { "VCF Keyboard Tracking", "VCFKeyboardTracking", Kind::typed, 0.0f, {} },
        { "VCF Velocity", "VCFVelocity", Kind::typed, 0.0f, {} },
        { "VCA Mode", "VCAMode", Kind::toggle, 0.0f, { "ENVELOPE", "GATE" } },
        { "VCA Level", "VCALevel", Kind::typed, 0.5f, {} },
        { "Velocity", "Velocity", Kind::typed, 0.0f, {} },
        { "ENV1 Attack", "ENV1Attack", Kind::typed, 0.0f, {} },
        { "ENV1 Decay", "ENV1Decay", Kind::typed, 0.0f, {} },
        { "ENV1 Sustain", "ENV1Sustain", Kind::typed, 1.0f, {} },
        { "ENV1 Release", "ENV1Release", Kind::typed, 0.1f, {} },
        { "ENV2 Attack", "ENV2Attack", Kind::typed, 0.0f, {} },
        { "ENV2 Decay", "ENV2Decay", Kind::typed, 0.0f, {} },
        { "ENV2 Sustain", "ENV2Sustain", Kind::typed, 1.0f, {} },
        { "ENV2 Release", "ENV2Release", Kind::typed, 0.1f, {} },
        { "Glide Legato", "GlideLegato", Kind::toggle, 0.0f, { "ALWAYS", "LEGATO" } },
        { "Glide", "Glide", Kind::typed, 0.0f, {} },
        { "Chorus I", "ChorusI", Kind::toggle, 0.0f, {} },
        { "Chorus II", "ChorusII", Kind::toggle, 0.0f, {} },
        { "Chorus Rate", "ChorusRate", Kind::ranged, 0.5f, {} },
        { "Chorus Noise", "ChorusNoise", Kind::typed, 0.15f, {} },
        { "Chorus Model", "ChorusModel", Kind::toggle, 0.0f, { "Q6", "Q60" } },
        { "Drive Amount", "DriveAmount", Kind::typed, 0.5f, {} },
        { "Drive Mix", "DriveMix", Kind::typed, 0.5f, {} },
        { "Drive Tone", "DriveTone", Kind::typed, 1.0f, {} },
        { "Drive Enable", "DriveEnable", Kind::toggle, 0.0f, {} },
        { "Echo Rate", "EchoRate", Kind::ranged, 0.5f, {} },
        { "Echo Feedback", "EchoFeedback", Kind::typed, 0.5f, {} },
        { "Echo Mix", "EchoMix", Kind::typed, 0.5f, {} },
        { "Echo Sync", "EchoSync", Kind::toggle, 1.0f, {} },
        { "Echo Enable", "EchoEnable", Kind::toggle, 0.0f, {} },
        { "Spring PreDelay", "SpringPreDelay", Kind::ranged, 0.0f, {} },
        { "Spring Tone", "SpringTone", Kind::typed, 0.5f, {} },
        { "Spring Mix", "SpringMix", Kind::typed, 0.5f, {} },
        { "Spring Enable", "SpringEnable", Kind::toggle, 0.0f, {} },
        { "Phaser Rate", "PhaserRate", Kind::typed, 0.5f, {} },
        { "Phaser Feedback", "PhaserFeedback", Kind::typed, 0.5f, {} },
        { "Phaser Mix", "PhaserMix", Kind::typed, 0.5f, {} },
        { "Phaser Enable", "PhaserEnable", Kind::toggle, 0.0f, {} },
        { "Arpeggiator Mode", "ArpeggiatorMode", Kind::choice, 1.0f, { "RANDOM", "DOWN", "UP & DOWN", "UP" } },
        { "Arpeggiator Range", "ArpeggiatorRange", Kind::choice, 1.0f, { "4 OCT", "3 OCT", "2 OCT", "1 OCT" } },
        { "Arpeggiator Bar Reset", "ArpeggiatorBarReset", Kind::choice, 1.0f, { "4 BARS", "2 BARS", "1 BAR", "OFF" } },
        { "Arpeggiator Rate", "ArpeggiatorRate", Kind::ranged, 0.5f, {} },
        { "Arpeggiator Sync", "ArpeggiatorSync", Kind::toggle, 1.0f, {} },
        { "Arpeggiator Enable", "ArpeggiatorEnable", Kind::toggle, 0.0f, {} },
        { "Arpeggiator Note Order", "ArpeggiatorNoteOrder", Kind::choice, 0.0f, { "CHORD", "PLAY", "PITCH" } },
        { "Arpeggiator Velocity", "ArpeggiatorVelocity", Kind::toggle, 0.0f, { "EACH", "LAST" } },
        { "Bend DCO", "BendDCO", Kind::ranged, 0.0f, {} },
        { "Bend VCF", "BendVCF", Kind::typed, 0.0f, {} },
        { "Mod DCO", "ModDCO", Kind::ranged, 0.5f, {} },
        { "Mod VCF", "ModVCF", Kind::ranged, 0.5f, {} },
        { "Hold", "Hold", Kind::toggle, 0.0f, {} },
        { "Volume", "Volume", Kind::typed, 0.5f, {} },
        { "Tune", "Tune", Kind::ranged, 0.5f, {} },
        { "Octave", "Octave", Kind::choice, 0.0f, { "DOWN", "NORMAL", "UP" } },
        { "Voices", "Voices", Kind::choice, 0.0f, voices() },
        { "Age", "Age", Kind::typed, 0.0f, {} },
        { "Monophonic", "Monophonic", Kind::toggle, 1.0f, {} },
        { "Legato", "Legato", Kind::toggle, 0.0f, {} },
        { "Unison Fat", "UnisonFat", Kind::typed, 0.0f, {} },
        { "Unison Amount", "UnisonAmount", Kind::choice, 0.0f, { "1", "2", "3", "4", "5", "6" } },
        { "Bypass", "Bypass", Kind::toggle, 1.0f, {} },
    };
    return rows;
}

// Sorts by trying the float class first, then the bool class; whatever is neither counts as a
// choice. A null pointer would also come back as `choice`, so callers check the pointer before
// they rely on the answer.
Kind kindOf (juce::AudioProcessorParameter* p)
{
    if (auto* f = dynamic_cast<CorvelParameterFloat*> (p))
    {
        const auto& r = f->getNormalisableRange();
        // All four numbers have to match exactly. A 0..1 range with a step or a skew is already
        // `typed`, whatever its text says.
        const bool unitRange = r.start == 0.0f && r.end == 1.0f && r.interval == 0.0f && r.skew == 1.0f;
        // A `percent` parameter also spans 0..1; its text tells it apart.
        return unitRange && f->getText (0.5f, 0) != "50%" ? Kind::ranged : Kind::typed;
    }
    if (dynamic_cast<CorvelParameterBool*> (p) != nullptr)
        return Kind::toggle;
    return Kind::choice;
}
} // namespace

// Walks the host's list once and checks identity, order, naming, version hint, kind, default,
// starting value and texts against the row with the same index. The build gets an empty callback
// here, so building must also work when nobody listens.
TEST (VeskParameterLayout, EveryParameterInHostOrder)
{
    TestParameterHost host;
    NoSiblings siblings;
    VeskParameterArray members {};
    buildVeskParameters (host, {}, siblings, members);

    const auto& rows = expectedLayout();
    const auto& parameters = host.getParameters();
    // A fatal check, because the loop below indexes the table with the host's positions and would
    // read past its end if the host had more parameters than rows.
    ASSERT_EQ (parameters.size(), static_cast<int> (rows.size()));
    ASSERT_EQ (parameters.size(), VeskParam::count);

    // These eight carry version hint 2 and the remaining parameters carry 1. The lookup goes by
    // display name, so renaming one of them means changing it here as well as in the table.
    const juce::StringArray versionTwo { "Drive Amount", "Drive Mix", "Drive Tone", "Drive Enable",
                                         "Phaser Rate", "Phaser Feedback", "Phaser Mix", "Phaser Enable" };
    for (int i = 0; i < parameters.size(); ++i)
    {
        const Row& row = rows[static_cast<size_t> (i)];
        auto* p = parameters[i];
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        // Adds index and name to the failures inside the loop; without it a mismatch would not
        // tell which parameter it belongs to.
        SCOPED_TRACE (juce::String (i) + " " + row.name);
        // Stops the test before `withId` is dereferenced. It also rules out a null `p`, since
        // casting a null pointer gives null.
        ASSERT_NE (withId, nullptr);
        // The member array and the host must hold the same object at the same index, as the
        // processor's code addresses parameters through VeskParam constants.
        EXPECT_EQ (members[static_cast<size_t> (i)], p);
        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (withId->getParameterID(), row.id);
        EXPECT_EQ (withId->getVersionHint(), versionTwo.contains (row.name) ? 2 : 1);
        EXPECT_EQ (kindOf (p), row.kind);
        // Compared with a tolerance because a default kept in natural units goes through the range
        // conversion and may come back a rounding step away from 0.66 or 0.15.
        EXPECT_NEAR (p->getDefaultValue(), row.normalisedDefault, 1e-6f);
        EXPECT_NEAR (p->getValue(), row.normalisedDefault, 1e-6f);

        if (auto* choice = dynamic_cast<CorvelParameterChoice*> (p))
        {
            // Compares texts and order. The order matters as much as the words, since a stored
            // normalised value picks an item by its position.
            EXPECT_EQ (choice->getItems(), row.itemsOrLabels);
        }
        if (row.kind == Kind::toggle)
        {
            const auto labels = row.itemsOrLabels.isEmpty() ? juce::StringArray { "off", "on" } : row.itemsOrLabels;
            EXPECT_EQ (p->getText (0.0f, 0), labels[0]);
            EXPECT_EQ (p->getText (1.0f, 0), labels[1]);
        }
    }
}

// Looks behind the normalised 0.5 that the table gives for the phaser, at the natural values the
// two parameters hold.
TEST (VeskParameterLayout, ValueTypesOfThePhaser)
{
    TestParameterHost host;
    NoSiblings siblings;
    VeskParameterArray members {};
    buildVeskParameters (host, {}, siblings, members);

    auto* rate = dynamic_cast<CorvelParameterFloat*> (members[VeskParam::phaserRate]);
    auto* feedback = dynamic_cast<CorvelParameterFloat*> (members[VeskParam::phaserFeedback]);
    ASSERT_NE (rate, nullptr);
    ASSERT_NE (feedback, nullptr);
    // The square root of 0.01 * 20 is about 0.447, the geometric mean. That is where the middle of
    // a logarithmic range from 0.01 to 20 lies; a linear one would give about 10.
    EXPECT_NEAR (rate->value.load(), std::sqrt (0.01f * 20.0f), 1e-4f);
    // Normalised 0.5 has to land on zero feedback, so the range must be balanced around 0.
    EXPECT_NEAR (feedback->value.load(), 0.0f, 1e-5f);
    EXPECT_EQ (dynamic_cast<CorvelParameterChoice*> (members[VeskParam::voices])->getIndex(), 0);
}

// Records what the callback finds in the member array while the build function is filling it.
// Bypass is the last row of the table, so an empty Bypass slot means the list is not complete yet.
TEST (VeskParameterLayout, CallbacksSeeOnlyTheParametersBuiltSoFar)
{
    TestParameterHost host;
    NoSiblings siblings;
    // The braces start the slots as null. The callback below tests a slot for null, which would
    // mean nothing with uninitialised pointers.
    VeskParameterArray members {};
    std::vector<int> indexesSeenWithBypassMissing;
    bool bypassSeenAfterBuilt = false;
    buildVeskParameters (host, [&] (int index, float) {
        if (members[VeskParam::bypass] == nullptr)
            indexesSeenWithBypassMissing.push_back (index);
        else
            bypassSeenAfterBuilt = true;
    }, siblings, members);

    EXPECT_FALSE (bypassSeenAfterBuilt) << "no callback may find the list complete while it is built";
    ASSERT_FALSE (indexesSeenWithBypassMissing.empty()) << "\"LFO Rate\" reports its default while it is built";
    for (int index : indexesSeenWithBypassMissing)
        EXPECT_EQ (index, -1) << "a parameter being built is in no list yet";

    // Once built, a change carries the parameter's host index.
    int reported = -2;
    TestParameterHost second;
    VeskParameterArray built {};
    // Building reports defaults through this callback too, so `reported` may change here already.
    // What counts is the call made by the next line.
    buildVeskParameters (second, [&] (int index, float) { reported = index; }, siblings, built);
    // The table's default for "Echo Mix" is 0.5, so 0.25 is a real change and not a repeat of the
    // current value.
    built[VeskParam::echoMix]->setValueNotifyingHost (0.25f);
    EXPECT_EQ (reported, VeskParam::echoMix);
}
