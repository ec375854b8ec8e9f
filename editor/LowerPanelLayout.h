/*
 * Keeps positions, parameters and page membership as rows of data, so a control is moved or put on
 * another page by editing its row. Controls, labels and lamps are separate tables joined by value:
 * a label names its lamp group through LowerLamp, and that same value is the index of the group's
 * row in lowerLampRows. No field ties a control to its caption, so a knob that moves needs its
 * caption and scale labels moved in lowerLabelRows as well.
 */
#pragma once

// The lower panel's tables, in window pixels (effect controls and their labels in
// module pixels). The layout turns them into components; the tests check the
// components against them.

#include "editor/RoutingWindow.h"
#include "editor/SharedData.h"
#include "editor/SwitchLamps.h"
#include "editor/VeskPluginWindow.h"
#include "processor/VeskParameterLayout.h"

namespace lowerPanel
{
using Style = VeskPluginWindow::LabelStyle;
using I = corvel::SharedImage;
namespace P = VeskParam;

// Controls of the KEYS page also belong to EXTRA, so there is no value for KEYS alone. The FX page
// has no value here either; its controls are in effectRows.
enum Page { keysAndExtra, extraOnly };

// The lower panel's knobs, switches and selectors, in layout order.
enum class LowerKind { knob, largeKnob, horizontalSwitch, lampButton, lfoTrigger, twoWay, selector };

// A row gives a position but no size, unlike LowerLabelRow.
struct LowerRow
{
    LowerKind kind;
    int parameter;
    int x, y;
    Page page;
    bool ticks; // a knob tick scale (made in the label phase, after its scale labels)
};

// In these rows ticks is true for exactly the knobs and the large knob, and each of those also has
// a graded lamp row with two scale labels. Neighbouring knobs of a pair sit 59 pixels apart, such
// as bendDco at 80 and bendVcf at 139. Labels are placed by hand around the knob: bendDco at (80,
// 558) has its caption at (70, 537) and its scale labels at (75, 597) and (116, 597).
inline constexpr LowerRow lowerRows[] = {
    { LowerKind::lampButton, P::hold, 78, 456, keysAndExtra, false },
    { LowerKind::lfoTrigger, P::lfoTrigger, 148, 491, keysAndExtra, false },
    { LowerKind::largeKnob, P::volume, 240, 471, keysAndExtra, true },
    { LowerKind::knob, P::bendDco, 80, 558, keysAndExtra, true },
    { LowerKind::knob, P::bendVcf, 139, 558, keysAndExtra, true },
    { LowerKind::knob, P::modDco, 447, 558, extraOnly, true },
    { LowerKind::knob, P::modVcf, 506, 558, extraOnly, true },
    { LowerKind::horizontalSwitch, P::octave, 338, 478, extraOnly, false },
    { LowerKind::knob, P::tune, 447, 471, extraOnly, true },
    { LowerKind::knob, P::age, 506, 471, extraOnly, true },
    { LowerKind::lampButton, P::monophonic, 580, 496, extraOnly, false },
    { LowerKind::twoWay, P::legato, 642, 521, extraOnly, false },
    { LowerKind::selector, P::voices, 717, 535, extraOnly, false },
    { LowerKind::selector, P::unisonAmount, 797, 535, extraOnly, false },
    { LowerKind::knob, P::unisonFat, 877, 526, extraOnly, true },
    { LowerKind::knob, P::chorusRate, 960, 526, extraOnly, true },
    { LowerKind::knob, P::chorusNoise, 1019, 526, extraOnly, true },
    { LowerKind::twoWay, P::chorusModel, 1084, 521, extraOnly, false },
};

// The captions are centred on this width: the voices selector at x 717 has its centre at 717 +
// 27.5 = 744.5, the same as POLYPHONY at 702 + 42.5 and MAX VOICES at 707 + 37.5. Another width
// calls for other caption positions.
inline constexpr int selectorWidth = 55;

struct PageButtonRow { const char* caption; int x, y; };
// The buttons step down by 56 pixels: 448, 504, 560.
inline constexpr PageButtonRow pageButtonRows[] = { { "KEYS", 43, 448 }, { "EXTRA", 43, 504 }, { "FX", 43, 560 } };

struct WheelRow { int x, y; Page page; };
// Each wheel shares its x and page with a caption in lowerLabelRows, PITCH at 192 and MOD at 317.
// The captions start 17 pixels higher, at y 561 against 578, so the two tables have to move
// together.
inline constexpr WheelRow wheelRows[] = { { 192, 578, keysAndExtra }, { 317, 578, extraOnly } };

// Effect controls in module pixels; module = the effect identifier of RoutingWindow.
enum class EffectKind { enable, sync, knob };
// x and y count inside the module named by the first field, so they hold whichever slot of the
// strip that module is in.
struct EffectRow { int module; EffectKind kind; int parameter; int x, y; I strip; };
// Each module has one enable switch, at (32, 24) in all four, and three knobs. Echo adds a sync
// switch at (19, 48), which starts 9 pixels left of its rate knob at (28, 47).
inline constexpr EffectRow effectRows[] = {
    { RoutingWindow::drive, EffectKind::enable, P::driveEnable, 32, 24, I::stompOff },
    { RoutingWindow::drive, EffectKind::knob, P::driveAmount, 27, 52, I::driveKnob },
    { RoutingWindow::drive, EffectKind::knob, P::driveTone, 95, 53, I::toneKnob },
    { RoutingWindow::drive, EffectKind::knob, P::driveMix, 156, 52, I::driveKnob },
    { RoutingWindow::echo, EffectKind::enable, P::echoEnable, 32, 24, I::stompOff },
    { RoutingWindow::echo, EffectKind::knob, P::echoRate, 28, 47, I::echoKnob },
    { RoutingWindow::echo, EffectKind::knob, P::echoFeedback, 91, 47, I::echoKnob },
    { RoutingWindow::echo, EffectKind::knob, P::echoMix, 154, 47, I::echoKnob },
    { RoutingWindow::echo, EffectKind::sync, P::echoSync, 19, 48, I::syncOff },
    { RoutingWindow::spring, EffectKind::enable, P::springEnable, 32, 24, I::stompOff },
    { RoutingWindow::spring, EffectKind::knob, P::springPreDelay, 38, 52, I::springKnob },
    { RoutingWindow::spring, EffectKind::knob, P::springTone, 98, 52, I::springKnob },
    { RoutingWindow::spring, EffectKind::knob, P::springMix, 158, 52, I::springKnob },
    { RoutingWindow::phaser, EffectKind::enable, P::phaserEnable, 32, 24, I::stompOff },
    { RoutingWindow::phaser, EffectKind::knob, P::phaserRate, 28, 47, I::phaserKnob },
    { RoutingWindow::phaser, EffectKind::knob, P::phaserFeedback, 91, 47, I::phaserKnob },
    { RoutingWindow::phaser, EffectKind::knob, P::phaserMix, 154, 47, I::phaserKnob },
};

// Window labels of the lower panel: page captions, KEYS/EXTRA labels, the FX texts.
enum class LabelPage { always, keysAndExtra, extraOnly, fx };
// The lamp groups of the lower panel's labels; the page captions and the effects
// master's "ON" light too.
enum LowerLamp
{
    // The value -1 lies outside the index range and makes the next enumerator 0, so the names that
    // follow can index lowerLampRows directly.
    noLowerLamp = -1,
    volumeLamp, bendDcoLamp, bendVcfLamp, lfoTriggerLamp, modDcoLamp, modVcfLamp, tuneLamp, ageLamp,
    octaveLamp, legatoLamp, unisonFatLamp, chorusRateLamp, chorusNoiseLamp, chorusModelLamp,
    // Has to stay last: it is the number of groups, 14 here, and sets the length of lowerLampRows.
    numLowerLamps
};
// labels is the number of lowerLabelRows entries that name the group, and their lampSlot values
// run from 0 to labels - 1. Adding or removing a lamp label means changing this count too.
struct LowerLampRow { SwitchLamps::Kind kind; int parameter; int labels; SwitchLamps::Page page; };
// The rows have to follow the order of LowerLamp, because no row names its lamp. octaveLamp is 8,
// for example, and row 8 holds P::octave with 3 labels: DOWN, NORMAL and UP in slots 0 to 2. A row
// too many doesn't compile, but a row too few does and leaves the last one zeroed, so a new
// enumerator needs its row at the same place.
inline constexpr LowerLampRow lowerLampRows[numLowerLamps] = {
    { SwitchLamps::Kind::graded, P::volume, 2, SwitchLamps::Page::any },
    { SwitchLamps::Kind::graded, P::bendDco, 2, SwitchLamps::Page::any },
    { SwitchLamps::Kind::graded, P::bendVcf, 2, SwitchLamps::Page::any },
    { SwitchLamps::Kind::single, P::lfoTrigger, 1, SwitchLamps::Page::any },
    { SwitchLamps::Kind::graded, P::modDco, 2, SwitchLamps::Page::extra },
    { SwitchLamps::Kind::graded, P::modVcf, 2, SwitchLamps::Page::extra },
    { SwitchLamps::Kind::graded, P::tune, 2, SwitchLamps::Page::extra },
    { SwitchLamps::Kind::graded, P::age, 2, SwitchLamps::Page::extra },
    { SwitchLamps::Kind::position, P::octave, 3, SwitchLamps::Page::any },
    { SwitchLamps::Kind::twoState, P::legato, 2, SwitchLamps::Page::extra },
    { SwitchLamps::Kind::graded, P::unisonFat, 2, SwitchLamps::Page::extra },
    { SwitchLamps::Kind::graded, P::chorusRate, 2, SwitchLamps::Page::extra },
    { SwitchLamps::Kind::graded, P::chorusNoise, 2, SwitchLamps::Page::extra },
    { SwitchLamps::Kind::twoState, P::chorusModel, 2, SwitchLamps::Page::extra },
};

// A selecting caption sets `parameter` to the position `selects` when clicked; a lamp
// label lights as slot `lampSlot` of its group.
struct LowerLabelRow
{
    // Points to a string literal, which lives as long as the program, so rows can be copied
    // freely. The text may hold a newline, as the octave caption does.
    const char* text;
    Style style;
    int x, y, w, h;
    LabelPage page;
    // Plain captions such as HOLD end their row before this field and take the defaults from here
    // on: no parameter, no position, no lamp.
    int parameter = -1;
    int selects = -1;
    // Rows are filled by position, so a label that has a lamp but selects nothing must spell out
    // -1, -1 first, as the scale labels do.
    LowerLamp lamp = noLowerLamp;
    int lampSlot = 0;
};
// In the rows that select, selects equals lampSlot, so the caption that sets a position is also
// the label in that slot: clicking UP sets octave to 2, and UP is slot 2 of octaveLamp. The two
// numbers have to change together if positions are reordered.
inline const LowerLabelRow lowerLabelRows[] = {
    { "HOLD", Style::caption, 68, 445, 70, 20, LabelPage::keysAndExtra },
    { "LFO TRIG", Style::caption, 148, 470, 66, 20, LabelPage::keysAndExtra, -1, -1, lfoTriggerLamp, 0 },
    { "VOLUME", Style::caption, 230, 450, 75, 20, LabelPage::keysAndExtra },
    { "0", Style::leftScale, 235, 518, 20, 20, LabelPage::keysAndExtra, -1, -1, volumeLamp, 0 },
    { "10", Style::rightScale, 285, 518, 20, 20, LabelPage::keysAndExtra, -1, -1, volumeLamp, 1 },
    { "DCO", Style::caption, 70, 537, 67, 20, LabelPage::keysAndExtra },
    { "0", Style::leftScale, 75, 597, 20, 20, LabelPage::keysAndExtra, -1, -1, bendDcoLamp, 0 },
    { "12", Style::rightScale, 116, 597, 20, 20, LabelPage::keysAndExtra, -1, -1, bendDcoLamp, 1 },
    { "VCF", Style::caption, 129, 537, 67, 20, LabelPage::keysAndExtra },
    { "0", Style::leftScale, 134, 597, 20, 20, LabelPage::keysAndExtra, -1, -1, bendVcfLamp, 0 },
    { "10", Style::rightScale, 175, 597, 20, 20, LabelPage::keysAndExtra, -1, -1, bendVcfLamp, 1 },
    { "PITCH", Style::caption, 192, 561, 123, 20, LabelPage::keysAndExtra },

    { "TUNE", Style::caption, 437, 450, 67, 20, LabelPage::extraOnly },
    { "-7", Style::leftScale, 442, 510, 20, 20, LabelPage::extraOnly, -1, -1, tuneLamp, 0 },
    { "+7", Style::rightScale, 483, 510, 20, 20, LabelPage::extraOnly, -1, -1, tuneLamp, 1 },
    { "AGE", Style::caption, 496, 450, 67, 20, LabelPage::extraOnly },
    { "0", Style::leftScale, 501, 510, 20, 20, LabelPage::extraOnly, -1, -1, ageLamp, 0 },
    { "10", Style::rightScale, 543, 510, 20, 20, LabelPage::extraOnly, -1, -1, ageLamp, 1 },
    { "MOD", Style::caption, 317, 561, 123, 20, LabelPage::extraOnly },
    { "OCTAVE\nTRANSPOSE", Style::caption, 339, 443, 80, 40, LabelPage::extraOnly },
    { "DOWN", Style::position, 330, 517, 44, 16, LabelPage::extraOnly, P::octave, 0, octaveLamp, 0 },
    { "NORMAL", Style::position, 339, 504, 80, 16, LabelPage::extraOnly, P::octave, 1, octaveLamp, 1 },
    { "UP", Style::position, 395, 517, 22, 16, LabelPage::extraOnly, P::octave, 2, octaveLamp, 2 },
    { "DCO", Style::caption, 437, 537, 67, 20, LabelPage::extraOnly },
    { "-12", Style::leftScale, 438, 597, 24, 20, LabelPage::extraOnly, -1, -1, modDcoLamp, 0 },
    { "+12", Style::rightScale, 480, 597, 24, 20, LabelPage::extraOnly, -1, -1, modDcoLamp, 1 },
    { "VCF", Style::caption, 496, 537, 67, 20, LabelPage::extraOnly },
    { "-10", Style::leftScale, 497, 597, 24, 20, LabelPage::extraOnly, -1, -1, modVcfLamp, 0 },
    { "+10", Style::rightScale, 539, 597, 24, 20, LabelPage::extraOnly, -1, -1, modVcfLamp, 1 },
    { "MONO", Style::caption, 570, 485, 70, 20, LabelPage::extraOnly },
    { "LEGATO", Style::caption, 640, 498, 52, 20, LabelPage::extraOnly },
    { "OFF", Style::leftScale, 668, 526, 35, 24, LabelPage::extraOnly, P::legato, 0, legatoLamp, 0 },
    { "ON", Style::leftScale, 668, 550, 35, 24, LabelPage::extraOnly, P::legato, 1, legatoLamp, 1 },
    { "POLYPHONY", Style::caption, 702, 498, 85, 20, LabelPage::extraOnly },
    { "MAX VOICES", Style::boxCaption, 707, 560, 75, 16, LabelPage::extraOnly },
    { "UNISON", Style::caption, 787, 498, 75, 20, LabelPage::extraOnly },
    { "AMOUNT", Style::boxCaption, 797, 560, 55, 16, LabelPage::extraOnly },
    { "FAT", Style::caption, 867, 498, 67, 20, LabelPage::extraOnly },
    { "0", Style::leftScale, 872, 565, 20, 20, LabelPage::extraOnly, -1, -1, unisonFatLamp, 0 },
    { "10", Style::rightScale, 913, 565, 20, 20, LabelPage::extraOnly, -1, -1, unisonFatLamp, 1 },
    { "MODEL", Style::caption, 1082, 498, 52, 20, LabelPage::extraOnly },
    { "Q6", Style::leftScale, 1110, 526, 35, 24, LabelPage::extraOnly, P::chorusModel, 0, chorusModelLamp, 0 },
    { "Q60", Style::leftScale, 1110, 550, 35, 24, LabelPage::extraOnly, P::chorusModel, 1, chorusModelLamp, 1 },
    { "RATE", Style::caption, 950, 498, 67, 20, LabelPage::extraOnly },
    { "0", Style::leftScale, 955, 565, 20, 20, LabelPage::extraOnly, -1, -1, chorusRateLamp, 0 },
    { "10", Style::rightScale, 996, 565, 20, 20, LabelPage::extraOnly, -1, -1, chorusRateLamp, 1 },
    { "NOISE", Style::caption, 1009, 498, 67, 20, LabelPage::extraOnly },
    { "0", Style::leftScale, 1014, 565, 20, 20, LabelPage::extraOnly, -1, -1, chorusNoiseLamp, 0 },
    { "10", Style::rightScale, 1055, 565, 20, 20, LabelPage::extraOnly, -1, -1, chorusNoiseLamp, 1 },

    { "ON", Style::fxPage, 107, 483, 47, 20, LabelPage::fx },
    { "FX", Style::fxPage, 87, 556, 87, 40, LabelPage::fx },
};

// Module labels, in module pixels.
struct ModuleLabelRow { int module; const char* text; Style style; int x, y, w, h; };
// Each label starts 10 pixels left of its knob in effectRows: driveTone is at x 95 and its TONE
// label at 85. Moving a knob means moving its label by the same amount.
inline const ModuleLabelRow moduleLabelRows[] = {
    { RoutingWindow::drive, "DRIVE", Style::drive, 17, 112, 80, 20 },
    { RoutingWindow::drive, "MIX", Style::drive, 146, 112, 80, 20 },
    { RoutingWindow::drive, "TONE", Style::drive, 85, 101, 73, 20 },
    { RoutingWindow::echo, "RATE", Style::echo, 18, 104, 79, 20 },
    { RoutingWindow::echo, "FEEDBACK", Style::echo, 81, 104, 79, 20 },
    { RoutingWindow::echo, "MIX", Style::echo, 144, 104, 79, 20 },
    { RoutingWindow::spring, "PREDELAY", Style::spring, 28, 104, 65, 20 },
    { RoutingWindow::spring, "TONE", Style::spring, 88, 104, 65, 20 },
    { RoutingWindow::spring, "MIX", Style::spring, 148, 104, 65, 20 },
    { RoutingWindow::phaser, "RATE", Style::phaser, 18, 104, 80, 20 },
    { RoutingWindow::phaser, "FEEDBACK", Style::phaser, 81, 104, 80, 20 },
    { RoutingWindow::phaser, "MIX", Style::phaser, 144, 104, 80, 20 },
};

// Spans x 180 to 1112 and y 443 to 621. It doesn't enclose everything in the tables: the hold
// button at x 78 and the page buttons at x 43 lie to its left.
inline const juce::Rectangle<int> lowerPanelBounds { 180, 443, 932, 178 };
inline constexpr int wheelFrames = 129;
inline constexpr int wellInsetX = 8, wellLiftY = 9, wellWidth = 106, wellHeight = 15;
} // namespace lowerPanel
