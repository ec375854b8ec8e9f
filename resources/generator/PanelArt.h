#pragma once

// The editor's bitmap art, drawn by code: one function per kind of image,
// parameterised by its pixel size (twice the on-screen size) and frame count.
// Film strips stack their frames vertically, frame 0 showing the minimum. Controls
// are drawn on a transparent ground, so the panel shows around them.

#include <juce_graphics/juce_graphics.h>

namespace art
{
using juce::Colour;
using juce::Image;

struct KnobStyle
{
    Colour bodyLight, bodyDark;   // the skirt, lit from above
    Colour capLight, capDark;     // the top face
    Colour pointer;
    float size = 0.82f;           // body radius as a share of half the frame
    float capSize = 0.72f;        // cap radius as a share of the body radius
    int flutes = 0;               // grip scallops around the body, 0 for a smooth body
};

Image knobStrip (int width, int height, int frames, const KnobStyle& style);
Image faderStrip (int width, int height, int frames);
Image wheelStrip (int width, int height, int frames);
// A lever in a slot, one frame per position; vertical levers start at the bottom.
Image leverSwitchStrip (int width, int height, int frames, bool horizontal);
// A two-position lever: up when off, down when on.
Image twoWaySwitch (int width, int height, bool on);

enum class ButtonKind
{
    lamp,   // a tall cap under a lamp window (the panel's main switches)
    round,  // a small round button with a lit centre (sync)
    page,   // a tall key with a lamp strip on top (page keys, effects master)
    wide,   // a wide cap with a lamp on the left (LFO trigger)
    stomp   // a metal foot switch with a lamp beside it
};
Image button (int width, int height, ButtonKind kind, Colour cap, bool on);

enum class ModuleStyle { phaser, echo, drive, spring };
Image panelBackground (int width, int height);
Image lowerPanel (int width, int height);
Image modulePanel (int width, int height, ModuleStyle style);
Image wheelWell (int width, int height);

enum class TopIcon { previous, next, save, erase, randomize, bell, more, power };
Image topBarIcon (int width, int height, TopIcon icon, bool on);

// Lit panel colour (lamps, lit captions).
inline const Colour lampLit { 0xffffac5c };
} // namespace art
