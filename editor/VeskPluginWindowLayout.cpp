#include "editor/VeskPluginWindow.h"

#include "editor/SharedData.h"
#include "processor/VeskProcessor.h"
#include "widgets/CorvelLookAndFeel.h"

// The main area below the top bar: section frames, controls, captions, scale labels,
// tick scales, lamps and click areas of the two upper rows. Everything is placed from
// the tables below, in window pixels.

namespace
{
using Style = VeskPluginWindow::LabelStyle;
namespace P = VeskParam;

// Picks the setup call in buildUpperControls: faders and knobs take 129 as their third argument,
// the switches their number of positions, 4 or 3. Rows of kind toggle belong to buttonRows.
enum class Kind { fader, fourWay, threeWay, knob, toggle };
// For a button row this picks the pair of off and on images. The three lamp arts also mark the
// buttons that buildLabels leaves behind their captions.
enum class Art { fader, fourWay, threeWay, knob, lampA, lampB, lampC, twoWay, sync };
// Bit flags, tested one side at a time in buildLabels: bothScales is 1 | 2, so such a fader gets a
// label column on its left and another on its right.
enum Scales : unsigned { noScales = 0, leftScale = 1, rightScale = 2, bothScales = 3 };
// Negative so that it can't be mistaken for a column count: buildLabels takes ticks above 0 as
// fader columns, this value as a knob scale, and 0 as no scale.
constexpr int knobTicks = -1; // a knob's tick scale instead of a fader's columns

// One control of the upper rows. The row's position in its table is also the index of its
// component in upperKnobs or upperButtons, so moving a row moves it to another component.
struct ControlRow
{
    Kind kind;
    int parameter;
    int x, y;
    Art art;
    // Neighbouring faders share one strip, so the first of a run carries the count and the others
    // hold 0: vcfEnvelope has 4, and the LFO, keyboard tracking and velocity faders after it have
    // 0.
    int ticks;        // fader columns of its tick scale, knobTicks, or 0
    unsigned scales;  // the "0", "5", "10" scales beside a fader
};

// In layout order: the order of knobControls and of the members they point to.
constexpr ControlRow knobRows[] = {
    // OSCILLATOR
    { Kind::fader, P::dcoLfo, 65, 110, Art::fader, 2, leftScale },
    { Kind::fader, P::dcoPwm, 119, 110, Art::fader, 0, rightScale },
    { Kind::fourWay, P::dcoModulation, 183, 128, Art::fourWay, 0, noScales },
    { Kind::fader, P::dcoSubVolume, 407, 110, Art::fader, 2, leftScale },
    { Kind::fader, P::dcoNoise, 461, 110, Art::fader, 0, rightScale },
    // HPF
    { Kind::fader, P::highpass, 533, 110, Art::fader, 1, bothScales },
    // FILTER
    { Kind::fader, P::vcfFrequency, 610, 110, Art::fader, 2, leftScale },
    { Kind::fader, P::vcfResonance, 664, 110, Art::fader, 0, rightScale },
    { Kind::fader, P::vcfEnvelope, 800, 110, Art::fader, 4, leftScale },
    { Kind::fader, P::vcfLfo, 854, 110, Art::fader, 0, noScales },
    { Kind::fader, P::vcfKeyboardTracking, 908, 110, Art::fader, 0, noScales },
    { Kind::fader, P::vcfVelocity, 962, 110, Art::fader, 0, rightScale },
    // LFO
    { Kind::fader, P::lfoRate, 65, 308, Art::fader, 2, leftScale },
    { Kind::fader, P::lfoDelay, 119, 308, Art::fader, 0, rightScale },
    { Kind::threeWay, P::lfoTriggerMode, 182, 305, Art::threeWay, 0, noScales },
    // VCA
    { Kind::knob, P::velocity, 292, 372, Art::knob, knobTicks, noScales },
    // ENVELOPE: two sets sharing four places; the scales belong to the places.
    { Kind::fader, P::env1Attack, 366, 308, Art::fader, 4, leftScale },
    { Kind::fader, P::env1Decay, 420, 308, Art::fader, 0, noScales },
    { Kind::fader, P::env1Sustain, 474, 308, Art::fader, 0, noScales },
    { Kind::fader, P::env1Release, 528, 308, Art::fader, 0, rightScale },
    { Kind::fader, P::env2Attack, 366, 308, Art::fader, 0, noScales },
    { Kind::fader, P::env2Decay, 420, 308, Art::fader, 0, noScales },
    { Kind::fader, P::env2Sustain, 474, 308, Art::fader, 0, noScales },
    { Kind::fader, P::env2Release, 528, 308, Art::fader, 0, noScales },
    // GLIDE
    { Kind::knob, P::glide, 608, 372, Art::knob, knobTicks, noScales },
    // ARPEGGIATOR
    { Kind::fourWay, P::arpMode, 731, 327, Art::fourWay, 0, noScales },
    { Kind::fourWay, P::arpBarReset, 819, 327, Art::fourWay, 0, noScales },
    { Kind::fourWay, P::arpRange, 890, 327, Art::fourWay, 0, noScales },
    { Kind::fader, P::arpRate, 948, 308, Art::fader, 1, bothScales },
    { Kind::threeWay, P::arpNoteOrder, 1072, 327, Art::threeWay, 0, noScales },
};
// The loops run to the table's size and index upperKnobs with the same i, so a table longer than
// the component count would run past the array, and a shorter one would leave knobs without a
// setup.
static_assert (std::size (knobRows) == VeskPluginWindow::upperKnobCount);

// Other code names these rows by number: rows 0 to 2 are paired with the waveform symbols of the
// same index, and buildClickAreas lays its areas over rows 0, 1, 2, 5 and 6. A row inserted or
// moved needs those numbers changed with it.
constexpr ControlRow buttonRows[] = {
    { Kind::toggle, P::dcoPulse, 261, 113, Art::lampA, 0, noScales },
    { Kind::toggle, P::dcoSaw, 303, 113, Art::lampB, 0, noScales },
    { Kind::toggle, P::dcoSub, 345, 113, Art::lampC, 0, noScales },
    { Kind::toggle, P::vcfEnvelopeMode, 729, 107, Art::twoWay, 0, noScales },
    { Kind::toggle, P::vcfEnvelopeSource, 729, 166, Art::twoWay, 0, noScales },
    { Kind::toggle, P::chorus1, 1041, 113, Art::lampA, 0, noScales },
    { Kind::toggle, P::chorus2, 1083, 113, Art::lampB, 0, noScales },
    { Kind::toggle, P::lfoSync, 56, 278, Art::sync, 0, noScales },
    { Kind::toggle, P::vcaMode, 285, 287, Art::twoWay, 0, noScales },
    { Kind::toggle, P::glideLegato, 595, 287, Art::twoWay, 0, noScales },
    { Kind::toggle, P::arpEnable, 677, 312, Art::lampA, 0, noScales },
    { Kind::toggle, P::arpSync, 939, 278, Art::sync, 0, noScales },
    { Kind::toggle, P::arpVelocity, 1010, 338, Art::twoWay, 0, noScales },
};
// Catches a row added or removed, but not a change of order, which would compile and pair the
// symbols and click areas with other buttons.
static_assert (std::size (buttonRows) == VeskPluginWindow::upperButtonCount);

// colourIndex is the section's slot in a colour scheme, used both to read the starting colour and
// to store an edited one. Stored schemes are read through this number, so renumbering it would
// give sections each other's colours.
struct FrameRow { const char* title; int x, y, w, h; int colourIndex; bool lastInRow; };
constexpr FrameRow frameRows[] = {
    { "OSCILLATOR", 52, 54, 468, 190, 0, false },
    { "HPF", 520, 54, 77, 190, 1, false },
    { "FILTER", 597, 54, 429, 190, 2, false },
    { "CHORUS", 1026, 54, 122, 190, 3, true },
    { "LFO", 52, 250, 224, 190, 4, false },
    { "VCA", 276, 250, 77, 190, 5, false },
    { "ENVELOPE 1", 353, 250, 239, 190, 6, false },
    { "GLIDE", 592, 250, 77, 190, 7, false },
    { "ARPEGGIATOR", 669, 250, 479, 190, 8, true },
    // On the EXTRA page.
    { "VOICE CONTROL", 570, 446, 372, 169, 9, false },
    { "CHORUS+", 942, 446, 206, 169, 10, true },
};

// A drop-down box and the border drawn behind it. The border is a component of its own with its
// own bounds, here 1 px lower than the box, so moving a box means changing both.
struct BoxRow
{
    int parameter;
    int x, y, width;
    juce::Rectangle<int> frame;
    // An initializer_list doesn't own its strings' array. It stays valid here because the table
    // lives at namespace scope for the whole run of the program.
    std::initializer_list<const char*> items; // nullptr: a separator
};
const BoxRow boxRows[] = {
    { P::dcoSubOctave, 351, 192, 36, { 352, 193, 36, 21 }, { "-12", "-24", "-36" } },
    { P::lfoWave, 186, 385, 76, { 186, 386, 76, 21 }, { "sine", "triangle", "square", nullptr, "saw up", "saw down", nullptr, "s&h" } },
};

// The lamp groups of the upper rows, besides the fader scales (one graded group each).
enum Lamp
{
    // These values index lampRows and the label vectors in buildLabels, so both enum and table
    // must keep the same order. -1 lies outside that range and is tested before a label is filed
    // under its lamp.
    noLamp = -1,
    dcoModulationLamp, vcfEnvelopeSourceLamp, lfoTriggerModeLamp, vcaModeLamp, glideLamp, glideLegatoLamp,
    arpModeLamp, arpRangeLamp, arpBarResetLamp, arpVelocityLamp, arpNoteOrderLamp, subLamp, chorus1Lamp, chorus2Lamp,
    numLamps
};
// labels is the number of slots the group gets, and each lampSlot in labelRows must stay below it:
// dcoModulation has 4, so its captions use slots 0 to 3.
struct LampRow { SwitchLamps::Kind kind; int parameter; int labels; };
// The array takes its size from numLamps. A row too many fails to compile, but a missing one is
// silently filled with zeros, which would give a group without labels, so add the enum value and
// the row together.
constexpr LampRow lampRows[numLamps] = {
    { SwitchLamps::Kind::position, P::dcoModulation, 4 },
    { SwitchLamps::Kind::twoState, P::vcfEnvelopeSource, 2 },
    { SwitchLamps::Kind::position, P::lfoTriggerMode, 3 },
    { SwitchLamps::Kind::twoState, P::vcaMode, 2 },
    { SwitchLamps::Kind::graded, P::glide, 2 },
    { SwitchLamps::Kind::twoState, P::glideLegato, 2 },
    { SwitchLamps::Kind::position, P::arpMode, 4 },
    { SwitchLamps::Kind::position, P::arpRange, 4 },
    { SwitchLamps::Kind::position, P::arpBarReset, 4 },
    { SwitchLamps::Kind::twoState, P::arpVelocity, 2 },
    { SwitchLamps::Kind::position, P::arpNoteOrder, 3 },
    { SwitchLamps::Kind::single, P::dcoSub, 1 },
    { SwitchLamps::Kind::single, P::chorus1, 1 },
    { SwitchLamps::Kind::single, P::chorus2, 1 },
};

// A caption or label: its style and bounds; a selecting caption sets its switch to
// `selects` when clicked; a lamp label lights as slot `lampSlot` of its group.
struct LabelRow
{
    const char* text;
    Style style;
    int x, y, w, h;
    // The -1 defaults here and in selects mark a label tied to no switch. Both values still go to
    // makeSelectAction, which is called for each label row.
    int parameter = -1;
    int selects = -1;
    Lamp lamp = noLamp;
    int lampSlot = 0;
};
// In rows with both, selects equals lampSlot, so the caption that sets a position is also the one
// lit for it. The three- and four-position switches count upwards on screen, the top caption
// having the highest index ("LFO" is 3, "ENV2" at the bottom 0), while the two-way switches count
// downwards from 0 ("ENV1" above "ENV2").
const LabelRow labelRows[] = {
    // OSCILLATOR
    { "LFO", Style::caption, 55, 93, 72, 20 },
    { "PWM", Style::caption, 109, 93, 72, 20 },
    { "LFO", Style::leftScale, 209, 129, 52, 24, P::dcoModulation, 3, dcoModulationLamp, 3 },
    { "MANUAL", Style::leftScale, 209, 146, 52, 24, P::dcoModulation, 2, dcoModulationLamp, 2 },
    { "ENV1", Style::leftScale, 209, 163, 52, 24, P::dcoModulation, 1, dcoModulationLamp, 1 },
    { "ENV2", Style::leftScale, 209, 180, 52, 24, P::dcoModulation, 0, dcoModulationLamp, 0 },
    { "SUB", Style::position, 345, 108, 50, 16, -1, -1, subLamp, 0 },
    { "OCT", Style::boxCaption, 345, 215, 50, 16 },
    { "SUB OSC", Style::caption, 397, 93, 72, 20 },
    { "NOISE", Style::caption, 451, 93, 72, 20 },
    // HPF
    { "FREQ", Style::caption, 523, 93, 72, 20 },
    // FILTER
    { "FREQ", Style::caption, 600, 93, 72, 20 },
    { "RES", Style::caption, 654, 93, 72, 20 },
    { "ENV1", Style::leftScale, 755, 171, 40, 24, P::vcfEnvelopeSource, 0, vcfEnvelopeSourceLamp, 0 },
    { "ENV2", Style::leftScale, 755, 195, 40, 24, P::vcfEnvelopeSource, 1, vcfEnvelopeSourceLamp, 1 },
    { "ENV", Style::caption, 790, 93, 72, 20 },
    { "LFO", Style::caption, 844, 93, 72, 20 },
    { "KYBD", Style::caption, 898, 93, 72, 20 },
    { "VEL", Style::caption, 952, 93, 72, 20 },
    // CHORUS
    { "I", Style::caption, 1041, 102, 50, 16, -1, -1, chorus1Lamp, 0 },
    { "II", Style::caption, 1083, 102, 50, 16, -1, -1, chorus2Lamp, 0 },
    // LFO
    { "RATE", Style::caption, 55, 291, 72, 20 },
    { "DELAY\nTIME", Style::caption, 109, 276, 72, 40 },
    { "TRIG MODE", Style::caption, 182, 291, 79, 20 },
    { "AUTO", Style::leftScale, 208, 310, 63, 24, P::lfoTriggerMode, 2, lfoTriggerModeLamp, 2 },
    { "MANUAL", Style::leftScale, 208, 332, 63, 24, P::lfoTriggerMode, 1, lfoTriggerModeLamp, 1 },
    { "MODWHEEL", Style::leftScale, 208, 354, 63, 24, P::lfoTriggerMode, 0, lfoTriggerModeLamp, 0 },
    { "WAVE", Style::boxCaption, 186, 409, 76, 16 },
    // VCA
    { "ENV1", Style::position, 312, 300, 34, 16, P::vcaMode, 0, vcaModeLamp, 0 },
    { "GATE", Style::position, 311, 331, 34, 16, P::vcaMode, 1, vcaModeLamp, 1 },
    { "VEL", Style::caption, 282, 351, 67, 20 },
    { "0", Style::leftScale, 287, 411, 20, 20 },
    { "10", Style::rightScale, 328, 411, 20, 20 },
    // ENVELOPE
    { "A", Style::caption, 356, 291, 72, 20 },
    { "D", Style::caption, 410, 291, 72, 20 },
    { "S", Style::caption, 464, 291, 72, 20 },
    { "R", Style::caption, 518, 291, 72, 20 },
    // GLIDE
    { "ALWAYS", Style::leftScale, 621, 292, 51, 24, P::glideLegato, 0, glideLegatoLamp, 0 },
    { "LEGATO", Style::leftScale, 621, 316, 51, 24, P::glideLegato, 1, glideLegatoLamp, 1 },
    { "GLIDE", Style::caption, 598, 351, 67, 20 },
    { "0", Style::leftScale, 603, 411, 20, 20, -1, -1, glideLamp, 0 },
    { "10", Style::rightScale, 644, 411, 20, 20, -1, -1, glideLamp, 1 },
    // ARPEGGIATOR
    { "ON/OFF", Style::caption, 667, 291, 70, 20 },
    { "MODE", Style::caption, 722, 291, 69, 20 },
    { "UP", Style::leftScale, 757, 328, 65, 24, P::arpMode, 3, arpModeLamp, 3 },
    { "UP & DOWN", Style::leftScale, 757, 345, 65, 24, P::arpMode, 2, arpModeLamp, 2 },
    { "DOWN", Style::leftScale, 757, 362, 65, 24, P::arpMode, 1, arpModeLamp, 1 },
    { "RANDOM", Style::leftScale, 757, 379, 65, 24, P::arpMode, 0, arpModeLamp, 0 },
    { "BAR RESET", Style::caption, 809, 291, 69, 20 },
    { "OFF", Style::leftScale, 845, 328, 40, 24, P::arpBarReset, 3, arpBarResetLamp, 3 },
    { "1 BAR", Style::leftScale, 845, 345, 40, 24, P::arpBarReset, 2, arpBarResetLamp, 2 },
    { "2 BARS", Style::leftScale, 845, 362, 40, 24, P::arpBarReset, 1, arpBarResetLamp, 1 },
    { "4 BARS", Style::leftScale, 845, 379, 40, 24, P::arpBarReset, 0, arpBarResetLamp, 0 },
    { "RANGE", Style::caption, 876, 291, 69, 20 },
    { "1", Style::leftScale, 916, 328, 40, 24, P::arpRange, 3, arpRangeLamp, 3 },
    { "2", Style::leftScale, 916, 345, 40, 24, P::arpRange, 2, arpRangeLamp, 2 },
    { "3", Style::leftScale, 916, 362, 40, 24, P::arpRange, 1, arpRangeLamp, 1 },
    { "4", Style::leftScale, 916, 379, 40, 24, P::arpRange, 0, arpRangeLamp, 0 },
    { "RATE", Style::caption, 938, 291, 72, 20 },
    { "VELOCITY", Style::caption, 1004, 291, 69, 20 },
    { "EACH", Style::leftScale, 1036, 343, 40, 24, P::arpVelocity, 0, arpVelocityLamp, 0 },
    { "LAST", Style::leftScale, 1036, 368, 40, 24, P::arpVelocity, 1, arpVelocityLamp, 1 },
    { "ORDER", Style::caption, 1060, 291, 79, 20 },
    { "PITCH", Style::leftScale, 1098, 332, 63, 24, P::arpNoteOrder, 2, arpNoteOrderLamp, 2 },
    { "PLAY", Style::leftScale, 1098, 354, 63, 24, P::arpNoteOrder, 1, arpNoteOrderLamp, 1 },
    { "CHORD", Style::leftScale, 1098, 376, 63, 24, P::arpNoteOrder, 0, arpNoteOrderLamp, 0 },
};

// The waveform symbols: shape, bounds, and the switch a selecting symbol sets.
struct IconRow { int shape; int x, y, w, h; int parameter; int selects; };
// Rows are named by index in buildLabels: 0 to 2 go with the first three button rows, 3 and 4 with
// vcfEnvelopeMode, 5 and 6 with vcaMode. Within those two pairs the symbol for value 0 comes
// first.
constexpr IconRow iconRows[VeskPluginWindow::numWaveformIcons] = {
    { 0, 277, 100, 18, 10, -1, -1 },
    { 1, 319, 100, 17, 10, -1, -1 },
    { 2, 361, 100, 18, 10, -1, -1 },
    { 3, 759, 120, 18, 10, P::vcfEnvelopeMode, 0 },
    { 4, 759, 142, 18, 10, P::vcfEnvelopeMode, 1 },
    { 3, 319, 289, 18, 10, P::vcaMode, 0 },
    { 5, 319, 320, 18, 10, P::vcaMode, 1 },
};

// The look shared by the labels of one style. applyLabelStyle makes two exceptions to the height:
// numbers in the side scales, and the "FX" title, which is also made bold.
struct StyleRow
{
    juce::Justification justification;
    float height;
    bool bold;
    juce::uint32 colour;
    // When true the label receives no mouse events and a click reaches whatever lies behind it. A
    // label that selects a switch therefore needs a style with false here, as the rows using
    // leftScale and position have.
    bool passesClicks;
};
// Indexed by LabelStyle.
const StyleRow styleRows[] = {
    { juce::Justification::centred, 13.0f, true, 0xffc1c1c1, true },     // caption
    { juce::Justification::left, 11.5f, false, 0xffc1c1c1, false },      // left scale
    { juce::Justification::right, 11.5f, false, 0xffc1c1c1, false },     // right scale
    { juce::Justification::centred, 11.5f, false, 0xffc1c1c1, false },   // position
    { juce::Justification::centred, 11.5f, true, 0xffc1c1c1, false },    // selector caption
    { juce::Justification::centred, 14.0f, false, 0xffd2d2d2, true },    // page caption
    { juce::Justification::centred, 12.5f, false, 0xffa9afb2, true },    // effects page
    { juce::Justification::centred, 12.5f, true, 0xff373636, true },     // drive module
    { juce::Justification::centred, 12.5f, true, 0xff9c9ea4, true },     // echo module
    { juce::Justification::centred, 12.5f, true, 0xffb8b8b8, true },     // phaser module
    { juce::Justification::centred, 12.5f, true, 0xff373636, true },     // spring module
};
// The table is indexed by the style's value without a check, so a new LabelStyle needs its row
// here, at the same position as in the enum.
static_assert (std::size (styleRows) == static_cast<size_t> (VeskPluginWindow::numLabelStyles));

// The order in which the styles are applied (and their labels become children).
constexpr Style styleOrder[] = { Style::position, Style::boxCaption, Style::leftScale, Style::rightScale,
                                 Style::caption, Style::pageCaption, Style::fxPage, Style::drive,
                                 Style::echo, Style::spring, Style::phaser };

// Numbers in the scales draw smaller than words.
bool isScaleNumber (const juce::String& text)
{
    // The texts are compared whole. The range captions "1" to "4" of the arpeggiator are missing
    // from the list, so they keep the 11.5 height of words although they share the leftScale
    // style.
    for (auto* number : { "0", "5", "10", "+5", "-5", "+7", "-7", "12", "-10", "+10", "-12", "+12" })
        if (text == number)
            return true;
    return false;
}

// Knobs that show no value, and the value bubble's height above the knob.
bool showsNoValue (int parameter)
{
    for (int p : { P::dcoModulation, P::lfoTriggerMode, P::arpMode, P::arpBarReset, P::arpRange, P::octave })
        if (p == parameter)
            return true;
    return false;
}

// Decides three things in configureControls: which component a knob's value bubble is shown in,
// whether the control's menu targets its grandparent, and how far the bubble is lifted.
bool isEffectParameter (int parameter)
{
    for (int p : { P::driveAmount, P::driveMix, P::driveTone, P::driveEnable, P::echoRate, P::echoFeedback, P::echoMix,
                   P::echoSync, P::echoEnable, P::springPreDelay, P::springTone, P::springMix, P::springEnable,
                   P::phaserRate, P::phaserFeedback, P::phaserMix, P::phaserEnable })
        if (p == parameter)
            return true;
    return false;
}

// The knob's height is subtracted from this in configureControls. The effect test comes first, so
// an effect knob gets -26 whatever the list below holds. The listed knobs get -47 and the rest
// -44, so a knob 60 px high outside both groups ends at -104.
int bubbleLift (int parameter)
{
    if (isEffectParameter (parameter))
        return -26;
    for (int p : { P::velocity, P::glide, P::volume, P::bendDco, P::bendVcf, P::modDco, P::modVcf, P::tune, P::age,
                   P::unisonFat, P::chorusRate, P::chorusNoise, P::vcfVelocity })
        if (p == parameter)
            return -47;
    return -44;
}

bool isLampButton (Art art)
{
    return art == Art::lampA || art == Art::lampB || art == Art::lampC;
}

// The result is compared with VeskParam constants, so those constants have to follow the order in
// which the parameters were added to the processor. A control without a parameter gives -1.
int parameterIndexOf (const juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr ? parameter->getParameterIndex() : -1;
}

// ENV1 fills rows 16 to 19 and ENV2 rows 20 to 23, in the same order of stages, so row i + 4 is
// the ENV2 partner of row i. A row added above them in knobRows must raise this number too.
constexpr int envelopeSet = 16; // knobRows index of ENV1 Attack; the ENV2 set follows 4 rows on

// A section's colour in the current scheme. The index and the schemes come from a
// file: an index out of range takes the nearest scheme, a short scheme the base colour.
juce::Colour sectionColour (const corvel::SectionColourSchemes& schemes, int section)
{
    // The fallback is indexed without a check, so the base scheme needs an entry for each
    // colourIndex in frameRows, 0 to 10.
    const auto& base = corvel::SectionColourSchemes::baseScheme();
    // Must come before the clamp: with no schemes the upper limit would be -1, and there would be
    // no element to pick.
    if (schemes.colourSchemes.empty())
        return juce::Colour (base[static_cast<size_t> (section)]);
    // With three schemes, a stored index of 7 becomes 2 and -1 becomes 0. The clamp is done on
    // signed values, before the cast, because a negative index cast first would turn into a huge
    // one.
    const auto index = static_cast<size_t> (juce::jlimit (0, static_cast<int> (schemes.colourSchemes.size()) - 1,
                                                          schemes.colourSchemeIndex));
    const auto& scheme = schemes.colourSchemes[index];
    // The length is checked per section, so a scheme with nine colours still serves sections 0 to
    // 8, and only VOICE CONTROL (9) and CHORUS+ (10) take their base colour.
    return juce::Colour (static_cast<size_t> (section) < scheme.size() ? scheme[static_cast<size_t> (section)]
                                                                       : base[static_cast<size_t> (section)]);
}
} // namespace

// --- the main area ------------------------------------------------------------------

void VeskPluginWindow::buildLayout()
{
    // Every knob setup resets a rate knob's interval: the sync detents must be applied again.
    lfoSyncShown = echoSyncShown = arpSyncShown = -1;
    // The lamps point at the labels of the last run until the label phase makes new ones.
    switchLamps.clear();

    // The frames come first because JUCE puts a newly added child in front of its siblings: the
    // controls added after them lie over the frames.
    buildSectionFrames();
    buildUpperControls();
    showEnvelopePage();
    buildLowerPanel();

    // Runs once the controls are set up, since it reads their parameters and heights, and before
    // the labels, whose scales are measured from the placed controls.
    configureControls();
    buildLabels();

    // Forced, because the labels were just made and the lamp groups were just filled: the new
    // labels have to be given their state even if no parameter has moved.
    updateSwitchLamps (true);
    startTimer (lockMarksTimerId, lockMarksDelayMs);

    // Needs the final bounds of the buttons and of the envelope triangle, from which the areas are
    // computed.
    buildClickAreas();
    placeKeyboard();
    envelopeTriangle.toFront (false);
    // Labels and scales made this run lie above the texture made once with the window.
    if (textureOverlay.getParentComponent() == this)
        textureOverlay.toFront (false);
    routingWindow.syncOrderFromProcessor();
    applyPage();
}

void VeskPluginWindow::buildSectionFrames()
{
    const auto& schemes = processor->colourSchemes;
    for (size_t i = 0; i < std::size (frameRows); ++i)
    {
        const auto& row = frameRows[i];
        auto& frame = sectionFrames[i];
        addAndMakeVisible (frame);
        frame.setBounds (row.x, row.y, row.w, row.h);
        frame.setTitle (row.title);
        frame.setColour (sectionColour (schemes, row.colourIndex));
        frame.setLastInRow (row.lastInRow);
        // Capturing box by reference binds to the section frame itself, not to this lambda's
        // parameter, so the three callbacks can be called after the lambda has returned, for as
        // long as the frame exists.
        frame.onColourEditRequested = [this] (SectionBox& box) {
            showSectionColourEditor (
                box, box.getColour(), [&box] (juce::Colour c) { box.previewColour (c); },
                [&box] (juce::Colour c) { box.commitColour (c); }, [&box] { box.cancelColourEdit(); });
        };
        // The index is copied into the lambda because the callback runs long after this loop. It
        // is the scheme slot, not the loop counter: the two agree in the present table, but only
        // the slot may be stored.
        frame.onColourChange = [this, index = (size_t) row.colourIndex] (juce::Colour c) {
            storeSectionColour (index, c);
        };
    }
}

void VeskPluginWindow::buildUpperControls()
{
    auto& store = *processor->getSharedData();
    using I = corvel::SharedImage;

    for (size_t i = 0; i < std::size (knobRows); ++i)
    {
        const auto& row = knobRows[i];
        auto& knob = upperKnobs[i];
        auto* parameter = processor->getParameterMember (row.parameter);
        // configureControls later walks this list instead of upperKnobs, so a knob left out of it
        // would get no listeners, no bubble settings and no MIDI learn.
        knobControls.add (&knob);
        addAndMakeVisible (knob);
        // The lower bound guards the unsigned subtraction below as well. Rows 16 to 19 give set 0
        // and rows 20 to 23 set 1: for ENV2 Decay, (21 - 16) / 4 is 1.
        if (i >= envelopeSet && i < envelopeSet + 8)
            envelopeFaders[(i - envelopeSet) / 4].add (&knob);

        switch (row.kind)
        {
            case Kind::fader:
                knob.setup (parameter, store.getImage (I::slider), 129, row.x, row.y, juce::Slider::LinearVertical);
                break;
            case Kind::fourWay:
            case Kind::threeWay:
            {
                // Both switch kinds share one branch and differ in the image and the number of
                // positions, which must agree with each other.
                const bool four = row.kind == Kind::fourWay;
                knob.setup (parameter, store.getImage (four ? I::fourWaySwitch : I::threeWaySwitch), four ? 4 : 3, row.x, row.y,
                            juce::Slider::LinearVertical);
                knob.setFrameSource (parameter);
                break;
            }
            case Kind::knob:
                knob.setup (parameter, store.getImage (I::mainKnob2), 129, row.x, row.y,
                            juce::Slider::RotaryHorizontalVerticalDrag);
                break;
            case Kind::toggle:
                break;
        }
    }

    for (size_t i = 0; i < std::size (buttonRows); ++i)
    {
        const auto& row = buttonRows[i];
        auto& button = upperButtons[i];
        buttonControls.add (&button);
        addAndMakeVisible (button);
        const auto [off, on] = [&]() -> std::pair<I, I> {
            switch (row.art)
            {
                case Art::lampA: return { I::whiteOff, I::whiteOn };
                case Art::lampB: return { I::white2Off, I::white2On };
                case Art::lampC: return { I::white3Off, I::white3On };
                case Art::twoWay: return { I::twoWayOff, I::twoWayOn };
                default: return { I::syncOff, I::syncOn };
            }
        }();
        button.setup (&processor->boolParameter (row.parameter), store.getImage (off), store.getImage (on), row.x, row.y);
    }

    for (size_t i = 0; i < std::size (boxRows); ++i)
    {
        const auto& row = boxRows[i];
        auto& box = upperBoxes[i];
        auto& frame = upperBoxFrames[i];
        // Added before its box, so that on the first run the border lies behind the box and
        // doesn't cover it.
        addAndMakeVisible (frame);
        frame.setBounds (row.frame);
        frame.setColours (juce::Colour (0xff000000), juce::Colour (0xff333535), juce::Colour (0xff18191a));
        frame.setCornerSize (2);

        // The layout can be built again on the same boxes, and without this the items would be
        // added a second time.
        box.clearItems();
        // Ids start at 1 because JUCE uses 0 for "nothing selected". Separators take no id, so the
        // ids follow the choices without gaps: in the LFO box "square" is 3, "saw up" 4, "saw
        // down" 5 and "s&h" 6.
        int id = 1;
        for (const char* item : row.items)
        {
            if (item == nullptr)
                box.addSeparator();
            else
                box.addItemWithImage (item, id++, {});
        }
        boxControls.add (&box);
        addAndMakeVisible (box);
        box.setup (&processor->choiceParameter (row.parameter), row.x, row.y, row.width);
        box.addListeners (this, this);
    }

    for (size_t i = 0; i < std::size (iconRows); ++i)
    {
        const auto& row = iconRows[i];
        auto& icon = waveformIcons[i];
        addAndMakeVisible (icon);
        icon.setBounds (row.x, row.y, row.w, row.h);
        icon.setShape (row.shape);
        icon.onClick = makeSelectAction (row.parameter, row.selects);
    }
    // The oscillator's symbols start lit with their switches; the lamps keep them in step.
    for (size_t i = 0; i < 3; ++i)
        waveformIcons[i].setLit (processor->getParameterMember (buttonRows[i].parameter)->getValue() >= 0.5f);

    // In the envelope section's title band.
    addAndMakeVisible (envelopeTriangle);
    // Taken from the frame's row so that the triangle moves with its section: with the envelope
    // frame at 353, 250 it lands at 519, 252.
    const auto& envelopeFrame = frameRows[envelopeFrameIndex];
    envelopeTriangle.setBounds (envelopeFrame.x + 166, envelopeFrame.y + 2, 16, 20);
    envelopeTriangle.onClick = [this] { toggleEnvelopeView(); };
}

void VeskPluginWindow::configureControls()
{
    const auto& locks = processor->editorState.parameterLockList;
    const bool leftHanded = processor->editorState.leftHandedMouse;
    const auto isLocked = [&] (const juce::RangedAudioParameter* p) { return p != nullptr && locks.contains (p->getName (100)); };

    for (auto* knob : knobControls)
    {
        const int parameter = parameterIndexOf (knob->getParameter());
        const bool inEffectModule = isEffectParameter (parameter);
        // An effect knob's bubble shows inside its module.
        knob->setValueDisplayMode (showsNoValue (parameter) ? corvel::CorvelKnob::NoDisplayNoEdit : corvel::CorvelKnob::BubbleKnob,
                                   inEffectModule ? knob->getParentComponent() : this);
        if (inEffectModule)
            knob->setMenuTargetGrandparent();
        knob->addListeners (this, this);
        knob->setPopupPlacement (2);
        knob->setBubbleAlpha (0.95f);
        knob->setImageScale (2);
        knob->setBubbleOffset (0.0f, static_cast<float> (bubbleLift (parameter) - knob->getHeight()));
        knob->setLeftHanded (leftHanded);
        knob->enableMidiLearn();
        if (isLocked (knob->getParameter()))
            knob->setParameterLocked (true);
    }

    for (auto* button : buttonControls)
    {
        button->addListeners (this, this);
        button->setImageScale (2);
        button->setLeftHanded (leftHanded);
        button->enableMidiLearn();
        if (isLocked (button->getParameter()))
            button->setParameterLocked (true);
        if (isEffectParameter (parameterIndexOf (button->getParameter())))
            button->setMenuTargetGrandparent();
    }

    for (auto* box : boxControls)
        box->enableMidiLearn();
}

// The label goes into its style's list but not yet into the window: applyLabelStyle adds it as a
// child if it has no parent by then. The returned pointer is good until buildLabels next clears
// the lists.
CorvelLabel* VeskPluginWindow::addLabel (LabelStyle style, const juce::String& text, juce::Rectangle<int> bounds)
{
    auto* label = labelLists[static_cast<size_t> (style)].add (new CorvelLabel ({}, text));
    label->setBounds (bounds);
    return label;
}

void VeskPluginWindow::buildLabels()
{
    for (auto& list : labelLists)
        list.clear();
    sliderScales.clear();

    // The path-drawn captions.
    addAndMakeVisible (pwmBracket);
    pwmBracket.setBounds (144, 85, 143, 62);
    addAndMakeVisible (subOscBracket);
    subOscBracket.setBounds (369, 85, 65, 32);
    addAndMakeVisible (envelopeBracket);
    envelopeBracket.setBounds (743, 85, 84, 130);
    addAndMakeVisible (leftDownBrackets[1]);
    leftDownBrackets[1].setBounds (74, 286, 18, 6);
    addAndMakeVisible (leftDownBrackets[2]);
    leftDownBrackets[2].setBounds (957, 286, 18, 6);

    std::array<std::vector<juce::Label*>, numLamps> lampLabels;
    for (size_t i = 0; i < numLamps; ++i)
        lampLabels[i].resize (static_cast<size_t> (lampRows[i].labels), nullptr);

    for (const auto& row : labelRows)
    {
        auto* label = addLabel (row.style, row.text, { row.x, row.y, row.w, row.h });
        label->onClick = makeSelectAction (row.parameter, row.selects);
        if (row.lamp != noLamp)
            lampLabels[static_cast<size_t> (row.lamp)][static_cast<size_t> (row.lampSlot)] = label;
    }

    // Every fader scale lights with its fader; the envelope's follow the envelope shown.
    for (size_t i = 0; i < std::size (knobRows); ++i)
    {
        const auto& row = knobRows[i];
        auto& control = upperKnobs[i];
        for (const unsigned side : { leftScale, rightScale })
        {
            if ((row.scales & side) == 0)
                continue;
            const int x = side == leftScale ? row.x - 6 : row.x + 38;
            const auto style = side == leftScale ? LabelStyle::leftScale : LabelStyle::rightScale;
            auto* zero = addLabel (style, "0", { x, row.y + 84, 20, 24 });
            auto* five = addLabel (style, "5", { x, row.y + 40, 20, 24 });
            auto* ten = addLabel (style, "10", { x, row.y - 5, 20, 24 });
            SwitchLamps::Input input;
            if (i >= envelopeSet && i < envelopeSet + 4)
            {
                auto* first = processor->getParameterMember (row.parameter);
                auto* second = processor->getParameterMember (knobRows[i + 4].parameter);
                input = [this, first, second] { return (processor->editorState.envelopeView != 0 ? second : first)->getValue(); };
            }
            else
            {
                auto* parameter = processor->getParameterMember (row.parameter);
                input = [parameter] { return parameter->getValue(); };
            }
            switchLamps.add (SwitchLamps::Kind::graded, std::move (input), { zero, five, ten });
        }
        if (row.ticks > 0)
            addSliderIncrements (control, row.ticks);
        else if (row.ticks == knobTicks)
            addKnobIncrements (control);
    }

    for (size_t i = 0; i < numLamps; ++i)
    {
        const auto& row = lampRows[i];
        auto& group = switchLamps.add (row.kind, lampInputOf (row.parameter), {});
        group.labels = lampLabels[i];
    }

    const auto valueOf = [this] (int parameter) {
        auto* p = processor->getParameterMember (parameter);
        return [p] { return p->getValue(); };
    };
    switchLamps.addSymbols (SwitchLamps::Kind::symbols, valueOf (P::vcfEnvelopeMode), { &waveformIcons[3], &waveformIcons[4] });
    switchLamps.addSymbols (SwitchLamps::Kind::symbols, valueOf (P::vcaMode), { &waveformIcons[5], &waveformIcons[6] });
    for (size_t i = 0; i < 3; ++i)
        switchLamps.addSymbols (SwitchLamps::Kind::symbol, valueOf (buttonRows[i].parameter), { &waveformIcons[i] });

    buildLowerPanelLabels();
    for (const auto style : styleOrder)
        applyLabelStyle (style);

    // Scale and position labels take clicks and some overlap their controls: the
    // controls go in front of the labels made this run. The lamp buttons stay behind
    // their captions, which are drawn over them; their click areas lie on top anyway.
    for (auto& knob : upperKnobs)
        knob.toFront (false);
    for (size_t i = 0; i < std::size (buttonRows); ++i)
        if (! isLampButton (buttonRows[i].art))
            upperButtons[i].toFront (false);
    for (auto& box : upperBoxes)
        box.toFront (false);
    bringLowerControlsToFront();
}

void VeskPluginWindow::applyLabelStyle (LabelStyle style)
{
    const auto& row = styleRows[static_cast<size_t> (style)];
    for (auto* label : labelLists[static_cast<size_t> (style)])
    {
        label->setJustificationType (row.justification);
        // The style is tested as well as the text, so a number in another style keeps the height
        // of its row.
        const bool scaleNumber = (style == LabelStyle::leftScale || style == LabelStyle::rightScale) && isScaleNumber (label->getText());
        const bool effectsTitle = style == LabelStyle::fxPage && label->getText() == "FX";
        // "10" in a side scale gets 9.5, "OFF" in the same style 11.5, and the "FX" title 14 in
        // bold although its style row says 12.5 and plain.
        label->setFont (corvel::CorvelLookAndFeel::makeFont (scaleNumber ? 9.5f : effectsTitle ? 14.0f : row.height,
                                                             row.bold || effectsTitle));
        label->setColour (juce::Label::textColourId, juce::Colour (row.colour));
        label->setInterceptsMouseClicks (! row.passesClicks, ! row.passesClicks);
        // Module labels are placed inside their module by the lower panel.
        if (label->getParentComponent() == nullptr)
            addAndMakeVisible (label);
        else
            label->setVisible (true);
    }
}

void VeskPluginWindow::buildClickAreas()
{
    // Wider targets over the waveform and chorus buttons, forwarding to the button.
    const size_t targets[] = { 0, 1, 2, 5, 6 };
    for (size_t i = 0; i < std::size (targets); ++i)
    {
        auto& button = upperButtons[targets[i]];
        auto& area = clickAreas[i];
        addAndMakeVisible (area);
        // The area starts 15 px above the button and ends 3 px short of its bottom, and is inset
        // by 4 px on the left and 6 on the right. For a button at y 113 it begins at 98, which
        // takes in the symbol or caption drawn above it.
        area.setBounds (button.getX() + 4, button.getY() - 15, button.getWidth() - 10, button.getHeight() + 12);
        // Removing before adding keeps the button registered once however often the layout is
        // built.
        area.removeMouseListener (&button);
        // The button hears the mouse as a listener, so the events it gets carry the area as their
        // component and positions relative to the area.
        area.addMouseListener (&button, true);
    }
    // Index 5 is the first one free after the five button areas, 0 to 4. A sixth button target
    // would need this number moved on.
    auto& triangleArea = clickAreas[5];
    addAndMakeVisible (triangleArea);
    // Grows the 16 by 20 triangle by 5 px on each side, to a target of 26 by 30.
    triangleArea.setBounds (envelopeTriangle.getBounds().expanded (5));
    triangleArea.onClick = [this] { toggleEnvelopeView(); };
}


// --- lamps and tick scales ------------------------------------------------------------

// A position group reads the choice index, every other group the normalised value.
SwitchLamps::Input VeskPluginWindow::lampInputOf (int parameter) const
{
    auto* member = processor->getParameterMember (parameter);
    // A four-position choice has to give 0, 1, 2 or 3 to match its label slots, whereas the
    // normalised value would be a fraction between 0 and 1. The lookup isn't tested for null, so
    // the parameter must be one the processor has.
    if (auto* choice = dynamic_cast<corvel::CorvelParameterChoice*> (member))
        return [choice] { return static_cast<float> (choice->getIndex()); };
    return [member] { return member->getValue(); };
}

void VeskPluginWindow::updateSwitchLamps (bool force)
{
    switchLamps.update (force, processor->editorState.page);
}

SliderIncrements* VeskPluginWindow::addSliderIncrements (juce::Component& fader, int columns)
{
    // sliderScales holds the scale, and buildLabels clears that list before making new ones, so
    // the returned pointer lasts until the next build.
    auto* scale = sliderScales.add (new SliderIncrements());
    addAndMakeVisible (scale);
    // The strip reaches 5 px left of the fader and allows 2 px of gap per column. A fader 52 px
    // wide with 2 columns gives 2 * 54 + 9 = 117, and 54 is also the spacing of neighbouring
    // faders in knobRows.
    scale->setBounds (fader.getX() - 5, fader.getY() - 1, columns * (fader.getWidth() + 2) + 9, fader.getHeight());
    // The scale was added in front, so its own fader is raised over it at once. The other faders
    // that the strip passes under are raised at the end of buildLabels.
    fader.toFront (false);
    return scale;
}

KnobIncrements* VeskPluginWindow::addKnobIncrements (juce::Component& knob)
{
    auto* scale = knobScales.add (new KnobIncrements());
    addAndMakeVisible (scale);
    // The scale covers the same rectangle as the knob, so the knob has to be raised afterwards, or
    // the scale would lie over it.
    scale->setBounds (knob.getBounds());
    knob.toFront (false);
    return scale;
}
