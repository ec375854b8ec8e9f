/*
 * Describes every host parameter in one compile-time table and builds the live parameter objects
 * from it. Each row can name a feed, a small function that reads the current values through
 * ParameterReader and fills an array of row writes, returning how many it filled. The templates at
 * the top generate most feeds from a row number and a scale, and the row makers below them
 * assemble the table entries. A static assertion ties the table's order to the VeskParam enum. At
 * run time buildVeskParameters walks the table once, makes one object per row, hands it to the
 * processor and records its pointer. The feeds keep no state, so their result depends only on the
 * parameter values at the moment of the call.
 */
#include "processor/VeskParameterLayout.h"

#include <iterator>

namespace corvel
{
namespace
{
using Type = CorvelParameterFloat::Type;
namespace Row = EngineRow;
using P = VeskParam::Index;

// --- what values become --------------------------------------------------------
// "×scale" of an engine row: the normalised value times scale, within 0..scale.
float times (float v, float scale) noexcept { return juce::jlimit (0.0f, scale, v * scale); }
float onOff (bool on) noexcept { return on ? 1.0f : 0.0f; }

// Row and scale are template arguments, so each instance is a plain function that fits the
// ParameterFeed pointer in the table. With scale 10 a value of 0.66 becomes row value 6.6;
// "Highpass" uses scale 3, so 0.5 becomes 1.5.
template <int row, int scale>
int scaled (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    // The return value tells the caller how many entries of out are filled; entries beyond it are
    // left untouched.
    out[0] = { row, times (p.normalised (i), static_cast<float> (scale)) };
    return 1;
}

// For switches whose on state is 1 in the engine; off sends 0.
template <int row>
int onIsOne (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    out[0] = { row, onOff (p.on (i)) };
    return 1;
}

// For switches whose row counts the other way round: "VCF Envelope Mode" off reads POSITIVE and
// sends 1, on reads NEGATIVE and sends 0.
template <int row>
int onIsZero (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    out[0] = { row, onOff (! p.on (i)) };
    return 1;
}

// The item index within 0..last, counted from the first item or from the last.
template <int row, int last>
int itemIndex (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    // The clamp keeps the row within 0..last even for an index outside the list; -1 would send 0.
    out[0] = { row, static_cast<float> (juce::jlimit (0, last, p.item (i))) };
    return 1;
}

// For lists that run against the row's order. "Arpeggiator Bar Reset" has last 3, so "4 BARS"
// (item 0) sends 3 and "OFF" (item 3) sends 0.
template <int row, int last>
int itemFromLast (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    out[0] = { row, static_cast<float> (juce::jlimit (0, last, last - p.item (i))) };
    return 1;
}

// Each item sends its own row value.
template <int row, const auto& values>
int itemValue (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    // The upper bound comes from the array's own length, so the lookup stays inside it whatever
    // the item: three values give last 2.
    constexpr int last = static_cast<int> (std::size (values)) - 1;
    out[0] = { row, values[static_cast<size_t> (juce::jlimit (0, last, p.item (i)))] };
    return 1;
}

// The target is a FeedTarget number, which lies beyond the engine's rows, and the value goes out
// unscaled in 0..1.
template <int target>
int normalisedTo (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    out[0] = { target, p.normalised (i) };
    return 1;
}

// The switch counterpart of normalisedTo: 1 for on and 0 for off, sent to a processor member and
// not to an engine row.
template <int target>
int switchTo (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    out[0] = { target, onOff (p.on (i)) };
    return 1;
}

// Indexed by item, so these arrays must keep the order and length of their label lists further
// down: "MOD WHEEL" is item 0 and sends 2. They have static storage, which lets itemValue take
// them as template arguments by reference.
constexpr float lfoModeRows[] = { 2.0f, 0.0f, 1.0f };        // MOD WHEEL, MANUAL, AUTO
// Here the first item, "ENV2", sends 3 and each later item sends its index minus one: "LFO", item
// 3, sends 2.
constexpr float dcoModulationRows[] = { 3.0f, 0.0f, 1.0f, 2.0f }; // ENV2, ENV1, MANUAL, LFO
constexpr float arpModeRows[] = { 3.0f, 0.0f, 1.0f, 2.0f };       // RANDOM, DOWN, UP & DOWN, UP

// A rate with a sync switch: the switch reaches the engine before the row it selects,
// the step of a synced rate or the free rate.
struct SyncedRate
{
    // Both are VeskParam indices; the rate must be a float parameter and the sync a switch,
    // because ParameterReader casts without checking.
    int rateParameter, syncParameter;
    int syncRow;
    // What syncRow receives when the switch is on: 1 for the LFO, 2 for the arpeggiator. Off sends
    // 0 for both.
    float syncOn;
    // lastStep is the highest step number, the count of steps minus one. Only one of stepRow and
    // rateRow is written per call; the other keeps what it held.
    int stepRow, lastStep, rateRow;
};

// One knob serves two meanings, a step of the host's beat or a free rate, so the switch and the
// knob's value go out together. Turning the switch alone still sends the value the newly chosen
// row needs.
int syncedRateRows (const SyncedRate& r, const ParameterReader& p, DirectRowWrite* out) noexcept
{
    const float rate = p.normalised (r.rateParameter);
    if (p.on (r.syncParameter))
    {
        out[0] = { r.syncRow, r.syncOn };
        out[1] = { r.stepRow, static_cast<float> (syncStepOf (rate, r.lastStep)) };
    }
    else
    {
        out[0] = { r.syncRow, 0.0f };
        // The free rate fills the row's range 0..10: a knob at 0.5 sends 5.
        out[1] = { r.rateRow, times (rate, 10.0f) };
    }
    return 2;
}

// The index is ignored because both parameters are named here. "LFO Sync" has no feed of its own
// in the table, so this is where its value goes out.
int lfoRateRows (const ParameterReader& p, int, DirectRowWrite* out) noexcept
{
    return syncedRateRows ({ P::lfoRate, P::lfoSync, Row::LFOSYNC, 1.0f, Row::LFOSTEP, numLfoSyncSteps - 1, Row::LFORATE },
                           p, out);
}

// The rows of "Arpeggiator Rate" and "Arpeggiator Sync" both carry this feed, as both take the
// direct road: a change of either one must send the pair. Since it ignores the index, it gives the
// same two writes for both.
int arpeggiatorRateRows (const ParameterReader& p, int, DirectRowWrite* out) noexcept
{
    return syncedRateRows ({ P::arpRate, P::arpSync, Row::ARPSYNC, 2.0f, Row::ARPSTEP, numArpSyncSteps - 1, Row::ARPRATE },
                           p, out);
}

// Feeds a depth scale and not a row: extended gives six times the normal depth, 1.2 against 0.2,
// while "DCO LFO" itself keeps its range 0..10.
int dcoLfoDepth (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    out[0] = { FeedTarget::dcoLfoDepthScale, p.on (i) ? 1.2f : 0.2f };
    return 1;
}

// Both chorus switches decide the mode; with both off the mode stays and only the wet amount falls.
int chorusSwitches (const ParameterReader& p, int, DirectRowWrite* out) noexcept
{
    const bool one = p.on (P::chorus1);
    const bool two = p.on (P::chorus2);
    const float mode = one && two ? 2.0f : (one ? 0.0f : (two ? 1.0f : -1.0f));
    out[0] = { FeedTarget::chorusSwitches, mode };
    return 1;
}

// Squaring gives finer control at the low end: half way sends 0.25, while 0 and 1 stay where they
// are.
int driveAmount (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    const float v = p.normalised (i);
    out[0] = { FeedTarget::driveAmount, v * v };
    return 1;
}

// The sync switch comes first: the time depends on it.
int echoRateWrites (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    // The same knob yields both a division and a free time. Both are sent whatever the switch
    // says, so the writes always number three, the limit set by maxWritesPerParameter.
    const float rate = p.normalised (i);
    out[0] = { FeedTarget::echoSync, onOff (p.on (P::echoSync)) };
    out[1] = { FeedTarget::echoDivision, static_cast<float> (syncStepOf (rate, numEchoSyncSteps - 1)) };
    out[2] = { FeedTarget::echoTime, rate };
    return 3;
}

// Squared like the drive and then scaled past one: 0.5 sends 0.2875 and full travel sends 1.15.
int echoFeedback (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    constexpr float echoFeedbackScale = 1.15f;
    const float v = p.normalised (i);
    out[0] = { FeedTarget::echoFeedback, echoFeedbackScale * v * v };
    return 1;
}

// Takes the plain value, because this row of the table gives the parameter a range of its own,
// 0.01 to 20.
int phaserRate (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    out[0] = { FeedTarget::phaserRate, p.plain (i) }; // in Hz
    return 1;
}

int phaserFeedback (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    // Maps 0..1 onto -0.99..0.99 with the centre at zero feedback, so neither end reaches a full
    // -1 or 1. The -100 to 100 in the table is the plain range and plays no part here.
    out[0] = { FeedTarget::phaserFeedback, p.normalised (i) * 1.98f - 0.99f };
    return 1;
}

// The list starts at "6", so item 0 plus 6 is 6 voices and the last item, 26, gives 32. The offset
// and both limits must move with the voiceCounts list.
int voiceCount (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    out[0] = { Row::POLY, static_cast<float> (juce::jlimit (6, 32, p.item (i) + 6)) };
    return 1;
}

// The normalised age travels along: the pulse-width bounds follow it.
int age (const ParameterReader& p, int i, DirectRowWrite* out) noexcept
{
    const float v = p.normalised (i);
    // The third value is the raw 0..1 age beside the row's 0..10: 0.3 sends 3 to the row and
    // carries 0.3 along.
    out[0] = { Row::AGE, times (v, 10.0f), v };
    return 1;
}

// Adapts a maker that takes no argument to the signature of a row's texts member. The maker is a
// template argument, so the result is still a plain function pointer and can sit in the constexpr
// table.
template <FloatTextConverters (*make)()>
FloatTextConverters withoutSiblings (const ParameterSiblings&)
{
    return make();
}

// --- row makers ------------------------------------------------------------------
// What every row names; each maker below adds what its kind needs.
constexpr VeskParameterRow baseRow (P index, const char* name, ParameterKind kind, float defaultNormalised,
                                    ParameterFeed feed)
{
    // Starts from the struct's member defaults: percent type, batched road, version hint 1, no
    // labels. Whatever a maker or wrapper does not set stays that way.
    VeskParameterRow r;
    r.index = index;
    r.name = name;
    r.kind = kind;
    r.defaultNormalised = defaultNormalised;
    r.feed = feed;
    return r;
}

// The last three arguments are given only by the two phaser rows that show a frequency or an
// offset; the others keep the percent type over 0..1.
constexpr VeskParameterRow typed (P index, const char* name, float defaultNormalised, ParameterFeed feed,
                                  Type type = Type::percent, float minimum = 0.0f, float maximum = 1.0f)
{
    auto r = baseRow (index, name, ParameterKind::typed, defaultNormalised, feed);
    r.type = type;
    r.minimum = minimum;
    r.maximum = maximum;
    return r;
}

// Stores the maker of the texts and not the texts themselves, since these depend on siblings that
// exist only when the parameters are built.
constexpr VeskParameterRow ranged (P index, const char* name, float defaultNormalised,
                                   FloatTextConverters (*texts) (const ParameterSiblings&), ParameterFeed feed)
{
    auto r = baseRow (index, name, ParameterKind::ranged, defaultNormalised, feed);
    r.texts = texts;
    return r;
}

// The default is stored as 1 or 0 and becomes a bool again in makeParameter. Without labels the
// count stays 0, which makes makeParameter put in its own pair.
constexpr VeskParameterRow toggle (P index, const char* name, bool defaultOn, ParameterFeed feed,
                                   const char* const* offOnLabels = nullptr)
{
    auto r = baseRow (index, name, ParameterKind::toggle, defaultOn ? 1.0f : 0.0f, feed);
    r.labels = offOnLabels;
    r.numLabels = offOnLabels != nullptr ? 2 : 0;
    return r;
}

// Taking the list as an array reference lets the compiler count the items, so numLabels cannot
// drift from the list: lfoWaves gives 6.
template <size_t numItems>
constexpr VeskParameterRow choice (P index, const char* name, float defaultNormalised,
                                   const char* const (&items)[numItems], ParameterFeed feed)
{
    auto r = baseRow (index, name, ParameterKind::choice, defaultNormalised, feed);
    r.labels = items;
    r.numLabels = static_cast<int> (numItems);
    return r;
}

// Wraps a finished row and returns a changed copy, so it can go around any maker. Rows without it
// stay batched.
constexpr VeskParameterRow direct (VeskParameterRow r)
{
    r.road = ParameterRoad::direct;
    return r;
}

// The drive and phaser parameters were renamed once, so their IDs carry version 2.
constexpr VeskParameterRow renamed (VeskParameterRow r)
{
    r.versionHint = 2;
    return r;
}

// In these lists the position is the item index that the feeds see. A changed length also needs a
// new last argument in the table: six waves go with itemIndex last 5.
constexpr const char* lfoWaves[] = { "SINE", "TRIANGLE", "SQUARE", "SAW UP", "SAW DOWN", "S&H" };
constexpr const char* lfoTriggerModes[] = { "MOD WHEEL", "MANUAL", "AUTO" };
constexpr const char* dcoModulations[] = { "ENV2", "ENV1", "MANUAL", "LFO" };
constexpr const char* subOctaves[] = { "-12", "-24", "-36" };
// Lists used by a toggle hold exactly two labels, the off one first.
constexpr const char* envelopeModes[] = { "POSITIVE", "NEGATIVE" };
constexpr const char* envelopeSources[] = { "ENV1", "ENV2" };
constexpr const char* vcaModes[] = { "ENVELOPE", "GATE" };
constexpr const char* glideModes[] = { "ALWAYS", "LEGATO" };
constexpr const char* chorusModels[] = { "Q6", "Q60" };
constexpr const char* arpModes[] = { "RANDOM", "DOWN", "UP & DOWN", "UP" };
// Sent by plain index, so "4 OCT" is row value 0 and "1 OCT" is 3; the bar resets below go through
// itemFromLast and run the other way.
constexpr const char* arpRanges[] = { "4 OCT", "3 OCT", "2 OCT", "1 OCT" };
constexpr const char* arpBarResets[] = { "4 BARS", "2 BARS", "1 BAR", "OFF" };
// Sent from the last item: "CHORD" gives 2, "PLAY" 1 and "PITCH" 0.
constexpr const char* arpNoteOrders[] = { "CHORD", "PLAY", "PITCH" };
constexpr const char* arpVelocities[] = { "EACH", "LAST" };
constexpr const char* octaves[] = { "DOWN", "NORMAL", "UP" };
// Item i must read i + 6, because voiceCount computes the number of voices from the index and
// never reads the text.
constexpr const char* voiceCounts[] = { "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14",
                                        "15", "16", "17", "18", "19", "20", "21", "22", "23",
                                        "24", "25", "26", "27", "28", "29", "30", "31", "32" };
constexpr const char* unisonAmounts[] = { "1", "2", "3", "4", "5", "6" };

// clang-format off
constexpr VeskParameterTable table { {
    ranged (P::lfoRate, "LFO Rate", 0.5f, makeLfoRateTexts, lfoRateRows),
    choice (P::lfoWave, "LFO Wave", 0.0f, lfoWaves, itemIndex<Row::LFOSHAPE, 5>),
    toggle (P::lfoSync, "LFO Sync", false, nullptr), // sent with "LFO Rate"
    typed (P::lfoDelay, "LFO Delay", 0.0f, scaled<Row::LFODELAY, 10>),
    direct (choice (P::lfoTriggerMode, "LFO Trigger Mode", 0.0f, lfoTriggerModes, itemValue<Row::LFOMODE, lfoModeRows>)),
    toggle (P::lfoTrigger, "LFO Trigger", false, onIsOne<Row::LFOTRIG>),
    ranged (P::dcoLfo, "DCO LFO", 0.0f, makeDcoLfoTexts, scaled<Row::DCOLFO, 10>),
    toggle (P::dcoLfoExtended, "DCO LFO Extended", false, dcoLfoDepth),
    typed (P::dcoPwm, "DCO PWM", 0.0f, scaled<Row::DCOPWM, 10>),
    choice (P::dcoModulation, "DCO Modulation", 1.0f, dcoModulations, itemValue<Row::DCOMOD, dcoModulationRows>),
    toggle (P::dcoPulse, "DCO Pulse", true, onIsOne<Row::DCOPULSE>),
    toggle (P::dcoSaw, "DCO Saw", true, onIsOne<Row::DCOSAW>),
    toggle (P::dcoSub, "DCO Suboscillator", false, onIsOne<Row::DCOSUB>),
    choice (P::dcoSubOctave, "DCO Suboscillator Octave", 0.0f, subOctaves, itemIndex<Row::SUBDIV, 2>),
    typed (P::dcoSubVolume, "DCO Suboscillator Volume", 0.0f, scaled<Row::DCOSUBVOL, 10>),
    typed (P::dcoNoise, "DCO Noise", 0.0f, scaled<Row::DCONOISE, 10>),
    typed (P::highpass, "Highpass", 0.0f, scaled<Row::HPF, 3>),
    typed (P::vcfFrequency, "VCF Frequency", 0.66f, scaled<Row::VCFFREQ, 10>),
    typed (P::vcfResonance, "VCF Resonance", 0.1f, scaled<Row::VCFRES, 10>),
    toggle (P::vcfEnvelopeMode, "VCF Envelope Mode", false, onIsZero<Row::VCFMODE>, envelopeModes),
    toggle (P::vcfEnvelopeSource, "VCF Envelope Source", false, onIsOne<Row::VCFENVSEL>, envelopeSources),
    typed (P::vcfEnvelope, "VCF Envelope", 0.0f, scaled<Row::VCFENV, 10>),
    typed (P::vcfLfo, "VCF LFO", 0.0f, scaled<Row::VCFLFO, 10>),
    typed (P::vcfKeyboardTracking, "VCF Keyboard Tracking", 0.0f, scaled<Row::VCFKYBD, 10>),
    typed (P::vcfVelocity, "VCF Velocity", 0.0f, scaled<Row::VEL2CUT, 10>),
    toggle (P::vcaMode, "VCA Mode", false, onIsZero<Row::VCAMODE>, vcaModes),
    typed (P::vcaLevel, "VCA Level", 0.5f, scaled<Row::VCALEVEL, 10>),
    typed (P::velocity, "Velocity", 0.0f, scaled<Row::VEL2VOL, 10>),
    typed (P::env1Attack, "ENV1 Attack", 0.0f, scaled<Row::ENVA, 10>),
    typed (P::env1Decay, "ENV1 Decay", 0.0f, scaled<Row::ENVD, 10>),
    typed (P::env1Sustain, "ENV1 Sustain", 1.0f, scaled<Row::ENVS, 10>),
    typed (P::env1Release, "ENV1 Release", 0.1f, scaled<Row::ENVR, 10>),
    typed (P::env2Attack, "ENV2 Attack", 0.0f, scaled<Row::ENV2A, 10>),
    typed (P::env2Decay, "ENV2 Decay", 0.0f, scaled<Row::ENV2D, 10>),
    typed (P::env2Sustain, "ENV2 Sustain", 1.0f, scaled<Row::ENV2S, 10>),
    typed (P::env2Release, "ENV2 Release", 0.1f, scaled<Row::ENV2R, 10>),
    toggle (P::glideLegato, "Glide Legato", false, onIsOne<Row::GLIDEMODE>, glideModes),
    typed (P::glide, "Glide", 0.0f, scaled<Row::GLIDERATE, 10>),
    toggle (P::chorus1, "Chorus I", false, nullptr), // sent with "Chorus II"
    toggle (P::chorus2, "Chorus II", false, chorusSwitches),
    ranged (P::chorusRate, "Chorus Rate", 0.5f, withoutSiblings<makeChorusRateTexts>, normalisedTo<FeedTarget::chorusRate>),
    typed (P::chorusNoise, "Chorus Noise", 0.15f, nullptr),
    toggle (P::chorusModel, "Chorus Model", false, switchTo<FeedTarget::chorusModel>, chorusModels),
    renamed (typed (P::driveAmount, "Drive Amount", 0.5f, driveAmount)),
    renamed (typed (P::driveMix, "Drive Mix", 0.5f, nullptr)),
    renamed (typed (P::driveTone, "Drive Tone", 1.0f, normalisedTo<FeedTarget::driveTone>)),
    renamed (toggle (P::driveEnable, "Drive Enable", false, nullptr)),
    ranged (P::echoRate, "Echo Rate", 0.5f, makeEchoRateTexts, echoRateWrites),
    typed (P::echoFeedback, "Echo Feedback", 0.5f, echoFeedback),
    typed (P::echoMix, "Echo Mix", 0.5f, nullptr),
    toggle (P::echoSync, "Echo Sync", true, nullptr), // sent with "Echo Rate"
    toggle (P::echoEnable, "Echo Enable", false, switchTo<FeedTarget::echoEnable>),
    ranged (P::springPreDelay, "Spring PreDelay", 0.0f, withoutSiblings<makeSpringPreDelayTexts>, normalisedTo<FeedTarget::springPreDelay>),
    typed (P::springTone, "Spring Tone", 0.5f, normalisedTo<FeedTarget::springTone>),
    typed (P::springMix, "Spring Mix", 0.5f, nullptr),
    toggle (P::springEnable, "Spring Enable", false, nullptr),
    renamed (typed (P::phaserRate, "Phaser Rate", 0.5f, phaserRate, Type::frequency, 0.01f, 20.0f)),
    renamed (typed (P::phaserFeedback, "Phaser Feedback", 0.5f, phaserFeedback, Type::offset, -100.0f, 100.0f)),
    renamed (typed (P::phaserMix, "Phaser Mix", 0.5f, nullptr)),
    renamed (toggle (P::phaserEnable, "Phaser Enable", false, nullptr)),
    direct (choice (P::arpMode, "Arpeggiator Mode", 1.0f, arpModes, itemValue<Row::ARPMODE, arpModeRows>)),
    direct (choice (P::arpRange, "Arpeggiator Range", 1.0f, arpRanges, itemIndex<Row::ARPRANGE, 3>)),
    direct (choice (P::arpBarReset, "Arpeggiator Bar Reset", 1.0f, arpBarResets, itemFromLast<Row::ARPRESET, 3>)),
    direct (ranged (P::arpRate, "Arpeggiator Rate", 0.5f, makeArpeggiatorRateTexts, arpeggiatorRateRows)),
    direct (toggle (P::arpSync, "Arpeggiator Sync", true, arpeggiatorRateRows)),
    direct (toggle (P::arpEnable, "Arpeggiator Enable", false, onIsOne<Row::ARPON>)),
    direct (choice (P::arpNoteOrder, "Arpeggiator Note Order", 0.0f, arpNoteOrders, itemFromLast<Row::ARPORDER, 2>)),
    direct (toggle (P::arpVelocity, "Arpeggiator Velocity", false, onIsZero<Row::ARPVELMODE>, arpVelocities)),
    ranged (P::bendDco, "Bend DCO", 0.0f, withoutSiblings<makeBendDcoTexts>, scaled<Row::BENDDCO, 10>),
    typed (P::bendVcf, "Bend VCF", 0.0f, scaled<Row::BENDVCF, 10>),
    ranged (P::modDco, "Mod DCO", 0.5f, withoutSiblings<makeModDcoTexts>, scaled<Row::MODDCO, 10>),
    ranged (P::modVcf, "Mod VCF", 0.5f, withoutSiblings<makeModVcfTexts>, scaled<Row::MODVCF, 10>),
    direct (toggle (P::hold, "Hold", false, onIsOne<Row::HOLD>)),
    typed (P::volume, "Volume", 0.5f, scaled<Row::VOLUME, 10>),
    ranged (P::tune, "Tune", 0.5f, withoutSiblings<makeTuneTexts>, scaled<Row::TUNE, 10>),
    direct (choice (P::octave, "Octave", 0.0f, octaves, itemIndex<Row::OCTAVE, 2>)),
    direct (choice (P::voices, "Voices", 0.0f, voiceCounts, voiceCount)),
    direct (typed (P::age, "Age", 0.0f, age)),
    direct (toggle (P::monophonic, "Monophonic", true, onIsOne<Row::MODE>)),
    direct (toggle (P::legato, "Legato", false, onIsZero<Row::TRIGOFF>)),
    direct (typed (P::unisonFat, "Unison Fat", 0.0f, scaled<Row::FATNESS, 10>)),
    direct (choice (P::unisonAmount, "Unison Amount", 0.0f, unisonAmounts, itemIndex<Row::UNISON, 5>)),
    toggle (P::bypass, "Bypass", true, switchTo<FeedTarget::bypass>), // last: from here on the change handler runs
} };
// clang-format on

// Row i is parameter i of VeskParam, and it has a name (reading a missing one fails to compile).
constexpr bool everyRowInItsPlace()
{
    // A table that is too short is caught as well: the array pads it with default rows whose index
    // is count, and that differs from any i.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].index != static_cast<int> (i) || table[i].name[0] == '\0')
            return false;
    return true;
}
// Both the host index and the position in the members array rest on this order, so a misplaced row
// stops the build.
static_assert (everyRowInItsPlace(), "row i of the parameter table must be parameter i of VeskParam, and named");

// The kind picks the class of the object. ParameterReader casts by index without a check, so a
// feed may only ask for a value in the form that matches the row's kind.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const VeskParameterRow& row,
                                                           const ParameterChangeCallback& callback,
                                                           const ParameterSiblings& siblings)
{
    const juce::ParameterID id { row.name, row.versionHint };
    // For rows without labels the pointer is null and the count 0, which leaves the array empty.
    juce::StringArray labels (row.labels, row.numLabels);
    switch (row.kind)
    {
        case ParameterKind::typed:
            return std::make_unique<CorvelParameterFloat> (id, row.defaultNormalised, callback, row.type,
                                                           juce::Range<float> { row.minimum, row.maximum });
        case ParameterKind::ranged:
        {
            // Made once per parameter at build time; the two converters are then moved into the
            // parameter, leaving this local pair spent.
            auto texts = row.texts (siblings);
            return std::make_unique<CorvelParameterFloat> (id, row.defaultNormalised,
                                                           juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f),
                                                           std::move (texts.valueToText),
                                                           std::move (texts.textToValue), callback);
        }
        case ParameterKind::toggle:
            if (labels.isEmpty())
                labels = { "off", "on" };
            // The stored default of 1 or 0 is read back at the half-way point.
            return std::make_unique<CorvelParameterBool> (id, row.defaultNormalised >= 0.5f, callback, labels);
        case ParameterKind::choice:
            return std::make_unique<CorvelParameterChoice> (id, row.defaultNormalised, callback, labels);
    }
    // Each of the four kinds returns inside the switch; this line only ends the function for
    // values outside the enum.
    return nullptr;
}
} // namespace

// The table is a constant of the program, so the reference stays valid throughout and can be kept.
const VeskParameterTable& veskParameterTable() noexcept
{
    return table;
}

void buildVeskParameters (juce::AudioProcessor& processor, const ParameterChangeCallback& callback,
                          const ParameterSiblings& siblings, VeskParameterArray& members)
{
    // Cleared first, so code that runs while the list is being built sees null for a parameter
    // that does not exist yet and not a stale pointer.
    members.fill (nullptr);
    for (const auto& row : table)
    {
        auto parameter = makeParameter (row, callback, siblings);
        // Taken before release() empties the owner; from addParameter on the processor owns the
        // object and this pointer only refers to it.
        auto* raw = parameter.get();
        processor.addParameter (parameter.release());
        // Stored by the row's own index, which the static assertion has shown to equal the
        // position just added to the processor.
        members[static_cast<size_t> (row.index)] = raw;
    }
}

} // namespace corvel
