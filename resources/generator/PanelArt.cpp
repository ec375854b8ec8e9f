/*
 * Draws the pictures of the instrument panel with JUCE graphics calls and returns each as an ARGB
 * image that starts out transparent. The exported functions hand a drawing lambda to one of two
 * hosts: strip, which calls it once per frame with a position t from 0 to 1, or single, which
 * calls it once for the whole image. The hosts own the image and its Graphics, while the smaller
 * helpers paint shared parts such as shadows, lamps, caps and screws into the Graphics they
 * receive. Painting runs from back to front, so the order of calls decides what covers what. No
 * state is kept between calls, and random texture comes from seeds derived from the arguments or
 * fixed in the code, so equal arguments repeat the same streaks and grain.
 */
#include "PanelArt.h"

#include <cmath>
#include <functional>

namespace art
{
using namespace juce;

namespace
{
// Half of this sweep lies on each side of straight up; drawKnob turns t into a pointer angle with
// it.
constexpr float knobSweepDegrees = 270.0f; // 7:30 to 4:30, as on the hardware

// A strip of equal frames; draw receives the frame's area and its position 0..1.
Image strip (int width, int height, int frames, const std::function<void (Graphics&, Rectangle<float>, float)>& draw)
{
    // The last argument clears the pixels, so whatever a frame leaves unpainted stays transparent.
    Image image (Image::ARGB, width, height, true);
    Graphics g (image);
    // Whole-pixel frames, stacked from the top down. frames must be at least 1, and height should
    // be a multiple of it: a height of 100 with 3 frames gives 33 rows each and leaves the last
    // row empty.
    const int frameHeight = height / frames;
    for (int k = 0; k < frames; ++k)
    {
        // Undoes the clip at the end of each pass. Without it the clip regions would intersect,
        // and from the second frame on nothing would be left to draw into.
        Graphics::ScopedSaveState state (g);
        const Rectangle<int> area (0, k * frameHeight, width, frameHeight);
        g.reduceClipRegion (area);
        // Dividing by frames - 1 makes the first frame exactly 0 and the last exactly 1: 5 frames
        // give 0, 0.25, 0.5, 0.75 and 1. A lone frame gets 0, which also avoids a division by
        // zero. The clip set above keeps shadows from bleeding into the neighbouring frames.
        draw (g, area.toFloat(), frames > 1 ? static_cast<float> (k) / static_cast<float> (frames - 1) : 0.0f);
    }
    return image;
}

// The counterpart of strip for pictures with one state: the lambda gets the full image area and no
// position, and shadows are cut only by the image edge.
Image single (int width, int height, const std::function<void (Graphics&, Rectangle<float>)>& draw)
{
    Image image (Image::ARGB, width, height, true);
    Graphics g (image);
    draw (g, image.getBounds().toFloat());
    return image;
}

// Paints just the blurred shadow, so call it before filling the same path; called afterwards it
// would darken the shape itself.
void shadow (Graphics& g, const Path& path, float radius, float offsetY, float alpha = 0.55f)
{
    // DropShadow needs a radius above zero. Callers scale the radius with the part, so a tiny part
    // could round to 0: a screw with r = 1 passes 0.4, which becomes 1 here.
    DropShadow (Colours::black.withAlpha (alpha), jmax (1, roundToInt (radius)), { 0, roundToInt (offsetY) })
        .drawForPath (g, path);
}

// Sets the fill and paints nothing; the caller has to fill a shape next, before another setColour
// or setGradientFill replaces it. The colours run from the top edge of r to its bottom edge, so r
// should be the area about to be filled.
void verticalGradient (Graphics& g, Colour top, Colour bottom, Rectangle<float> r)
{
    g.setGradientFill (ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
}

// Fine vertical streaks, like brushed metal; deterministic.
void brushed (Graphics& g, Rectangle<float> r, float strength, int seed)
{
    // Each column takes two values from the generator, first the opacity and then black or white.
    // Adding or reordering draws changes the whole pattern for a given seed. strength is the upper
    // limit of the opacity, so 0.04 keeps a streak below 4 percent.
    Random random (seed);
    for (float x = r.getX(); x < r.getRight(); x += 1.0f)
    {
        const float a = strength * random.nextFloat();
        g.setColour ((random.nextBool() ? Colours::white : Colours::black).withAlpha (a));
        g.fillRect (x, r.getY(), 1.0f, r.getHeight());
    }
}

// Everything scales with r, apart from the one-pixel minimum for the slot. The light runs from the
// upper left to the lower right, and the slot is tilted slightly, falling to the right.
void screw (Graphics& g, Point<float> c, float r)
{
    Path head;
    head.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    shadow (g, head, r * 0.4f, r * 0.25f, 0.6f);
    g.setGradientFill (ColourGradient (Colour (0xffd8dadd), c.x - r, c.y - r, Colour (0xff5d6166), c.x + r, c.y + r, false));
    g.fillPath (head);
    g.setColour (Colour (0xff2a2c2f));
    g.drawLine (c.x - r * 0.65f, c.y - r * 0.3f, c.x + r * 0.65f, c.y + r * 0.3f, jmax (1.0f, r * 0.28f));
}

// A lamp window: dark glass when off, glowing when lit.
void lamp (Graphics& g, Rectangle<float> r, bool on, Colour lit = lampLit)
{
    // The corner follows the shorter side, so upright and flat lamps look equally rounded.
    const float corner = jmin (r.getWidth(), r.getHeight()) * 0.3f;
    g.setColour (Colour (0xff050505));
    g.fillRoundedRectangle (r.expanded (2.0f), corner + 2.0f);
    if (on)
    {
        // The halo is built from the outside in. i = 4 paints 8 pixels beyond r at opacity 0.08,
        // and i = 1 paints 2 pixels beyond at 0.32, so the layers add up towards the lamp. A lit
        // lamp therefore paints up to 8 pixels outside r, over whatever is already there.
        for (int i = 4; i > 0; --i)
        {
            g.setColour (lit.withAlpha (0.08f * static_cast<float> (5 - i)));
            g.fillRoundedRectangle (r.expanded (static_cast<float> (i) * 2.0f), corner + static_cast<float> (i) * 2.0f);
        }
        // A radial gradient: brightest at the centre, with its radius reaching the top left corner
        // of r.
        g.setGradientFill (ColourGradient (lit.brighter (0.6f), r.getCentreX(), r.getCentreY(), lit.darker (0.2f),
                                           r.getX(), r.getY(), true));
    }
    else
    {
        verticalGradient (g, Colour (0xff3b2a22), Colour (0xff1c1410), r);
    }
    g.fillRoundedRectangle (r, corner);
    g.setColour (Colours::white.withAlpha (on ? 0.45f : 0.12f));
    // A glass reflection over the top 30 percent of the lamp, inset by 15 percent of the width on
    // both sides. It is faint when the lamp is off, so the dark glass still shows a shine.
    g.fillRoundedRectangle (r.reduced (r.getWidth() * 0.15f, 0).withHeight (r.getHeight() * 0.3f).translated (0, 1.0f),
                            corner * 0.5f);
}

// A rounded cap with a lit top edge; pressed caps sit lower and darker.
void cap (Graphics& g, Rectangle<float> r, Colour colour, bool pressed, float corner)
{
    // The position is entirely the caller's: button moves r down by 2 pixels when pressed. Here
    // pressing shortens the shadow from an offset of 4 to 1, darkens the face and dims the lit
    // edge.
    Path body;
    body.addRoundedRectangle (r, corner);
    shadow (g, body, pressed ? 3.0f : 6.0f, pressed ? 1.0f : 4.0f);
    const auto face = pressed ? colour.darker (0.18f) : colour;
    verticalGradient (g, face.brighter (0.25f), face.darker (0.35f), r);
    g.fillPath (body);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.strokePath (body, PathStrokeType (1.5f));
    g.setColour (Colours::white.withAlpha (pressed ? 0.15f : 0.35f));
    // Starts and ends one corner radius in from the sides, so the line stays on the straight part
    // of the top edge. r has to be wider than two corners.
    g.drawLine (r.getX() + corner, r.getY() + 2.0f, r.getRight() - corner, r.getY() + 2.0f, 2.0f);
}

// Builds a closed outline whose radius swings between r and r * (1 - depth), once per flute. It
// never reaches beyond r, so r stays the outer size whatever the depth. With zero or fewer flutes
// it is a plain circle.
Path flutedCircle (Point<float> c, float r, int flutes, float depth)
{
    Path p;
    if (flutes <= 0)
    {
        p.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        return p;
    }
    // Twelve straight segments per flute are enough to look curved. The loop runs to steps
    // inclusive, which returns to the starting angle before the path is closed.
    const int steps = flutes * 12;
    for (int i = 0; i <= steps; ++i)
    {
        const float a = MathConstants<float>::twoPi * static_cast<float> (i) / static_cast<float> (steps);
        // The cosine term goes from 0 to 2 and is halved, so the cut runs from nothing to the full
        // depth. With r = 100 and depth 0.045 the radius lies between 95.5 and 100, and a = 0, at
        // twelve o'clock, is the bottom of a groove.
        const float radius = r * (1.0f - depth * 0.5f * (1.0f + std::cos (a * static_cast<float> (flutes))));
        const auto point = c.getPointOnCircumference (radius, a);
        if (i == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    p.closeSubPath();
    return p;
}

// Paints skirt, cap, sheen and pointer in that order. Only the pointer depends on t; the flutes
// and the lighting are the same in all frames, so the light seems to stay put while the knob
// turns.
void drawKnob (Graphics& g, Rectangle<float> f, float t, const KnobStyle& s)
{
    // Raised by 2 percent of the frame height, since the shadow falls downwards and needs more
    // room below than above.
    const auto c = f.getCentre().translated (0.0f, -f.getHeight() * 0.02f);
    // The shorter side of the frame limits the knob. style.size is a fraction of that half side,
    // and a value near 1 leaves no room for the shadow within the frame's clip.
    const float r = jmin (f.getWidth(), f.getHeight()) * 0.5f * s.size;

    const auto body = flutedCircle (c, r, s.flutes, 0.045f);
    shadow (g, body, r * 0.22f, r * 0.12f, 0.7f);
    g.setGradientFill (ColourGradient (s.bodyLight, c.x, c.y - r, s.bodyDark, c.x, c.y + r, false));
    g.fillPath (body);
    g.setColour (Colours::black.withAlpha (0.65f));
    g.strokePath (body, PathStrokeType (jmax (1.0f, r * 0.03f)));

    // capSize is a fraction of the skirt radius, not of the frame, so the cap shrinks and grows
    // with the knob.
    const float rc = r * s.capSize;
    Path capFace;
    capFace.addEllipse (c.x - rc, c.y - rc, 2 * rc, 2 * rc);
    g.setGradientFill (ColourGradient (s.capLight, c.x - rc * 0.6f, c.y - rc * 0.8f, s.capDark, c.x + rc * 0.5f,
                                       c.y + rc, false));
    g.fillPath (capFace);
    g.setColour (Colours::black.withAlpha (0.35f));
    g.strokePath (capFace, PathStrokeType (jmax (1.0f, r * 0.025f)));
    Path sheen;
    // The angles are radians clockwise from the top: from about 63 degrees left of it to 23
    // degrees right, which matches the cap gradient's light from the upper left.
    sheen.addCentredArc (c.x, c.y, rc * 0.86f, rc * 0.86f, 0.0f, -1.1f, 0.4f, true);
    g.setColour (Colours::white.withAlpha (0.22f));
    g.strokePath (sheen, PathStrokeType (jmax (1.0f, r * 0.05f), PathStrokeType::curved, PathStrokeType::rounded));

    // The pointer: a bold line from near the centre out over the skirt.
    const float angle = degreesToRadians (-0.5f * knobSweepDegrees + knobSweepDegrees * t);
    // Angles count clockwise from twelve o'clock, so t = 0 points to -135 degrees, 0.5 straight up
    // and 1 to +135 degrees.
    Path pointer;
    pointer.startNewSubPath (c.getPointOnCircumference (r * 0.28f, angle));
    pointer.lineTo (c.getPointOnCircumference (r * 0.95f, angle));
    g.setColour (Colours::black.withAlpha (0.5f));
    // The same line is stroked twice, first in black at 0.17 r and then in the pointer colour at
    // 0.11 r. The 0.03 r left showing on each side is a dark edge that keeps the pointer readable
    // on a pale cap.
    g.strokePath (pointer, PathStrokeType (r * 0.17f, PathStrokeType::curved, PathStrokeType::rounded));
    g.setColour (s.pointer);
    g.strokePath (pointer, PathStrokeType (r * 0.11f, PathStrokeType::curved, PathStrokeType::rounded));
}

// t = 0 puts the handle at the bottom of an upright switch or at the left of a horizontal one; t =
// 1 is the top or the right.
void drawLever (Graphics& g, Rectangle<float> f, float t, bool horizontal)
{
    // Geometry worked out upright, then turned for the horizontal switch.
    const float w = horizontal ? f.getHeight() : f.getWidth();
    // w is the size across the slot and h the size along it, whichever way the switch lies. The
    // measurements below use these two, not the frame's own width and height.
    const float h = horizontal ? f.getWidth() : f.getHeight();
    // Takes a rectangle measured from the corner of an upright switch and places it in the frame.
    // Parts that must turn with the switch have to pass through it; gradients are set afterwards
    // from the finished rectangle, so the light comes from the upper left in both directions.
    const auto toFrame = [&] (Rectangle<float> upright)
    {
        if (! horizontal)
            return upright.translated (f.getX(), f.getY());
        // upright (x, y) -> frame (h - y, x): the bottom of the slot becomes its left end
        return Rectangle<float> (f.getX() + (h - upright.getBottom()), f.getY() + upright.getX(), upright.getHeight(),
                                 upright.getWidth());
    };

    const float margin = w * 0.2f;
    const auto plate = toFrame ({ w * 0.16f, margin * 0.5f, w * 0.68f, h - margin });
    g.setColour (Colour (0xff0c0c0d));
    g.fillRoundedRectangle (plate, w * 0.12f);
    g.setColour (Colour (0xff3a3c3f));
    g.drawRoundedRectangle (plate, w * 0.12f, 1.5f);

    const auto slot = toFrame ({ w * 0.42f, margin, w * 0.16f, h - 2 * margin });
    g.setColour (Colours::black);
    g.fillRoundedRectangle (slot, w * 0.08f);

    // The handle's centre stops 0.35 of its height inside the slot, so its edge passes the slot's
    // end by 0.15. With w = 50 and h = 100 the slot starts at 10, the centre's top stop is 19.1
    // and the handle's edge reaches 6.1, still inside the plate, which starts at 5.
    const float handleH = w * 0.52f;
    const float travelTop = margin + handleH * 0.35f;
    const float travelBottom = h - margin - handleH * 0.35f;
    // y grows downwards, so t is subtracted from the lower stop. In the example above the stops
    // are 19.1 and 80.9, and t = 0.5 gives 50, the middle of the switch.
    const float centreY = travelBottom - (travelBottom - travelTop) * t;
    const auto handle = toFrame ({ w * 0.14f, centreY - handleH * 0.5f, w * 0.72f, handleH });
    Path handlePath;
    handlePath.addRoundedRectangle (handle, w * 0.14f);
    shadow (g, handlePath, w * 0.1f, w * 0.06f, 0.8f);
    g.setGradientFill (ColourGradient (Colour (0xffeef0f2), handle.getX(), handle.getY(), Colour (0xff7c8187),
                                       handle.getRight(), handle.getBottom(), false));
    g.fillPath (handlePath);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.strokePath (handlePath, PathStrokeType (1.5f));
    // Grip ridges across the handle.
    g.setColour (Colour (0xff55595e));
    for (int i = -1; i <= 1; ++i)
    {
        // The offset of -1 centres the 2-pixel ridge on its line. toFrame turns the ridges too, so
        // they lie across the direction of travel in both layouts.
        const auto ridge = toFrame ({ w * 0.24f, centreY + static_cast<float> (i) * handleH * 0.22f - 1.0f, w * 0.52f, 2.0f });
        g.fillRect (ridge);
    }
}
} // namespace

//==============================================================================
Image knobStrip (int width, int height, int frames, const KnobStyle& style)
{
    // Capturing style by reference is sound because strip makes all its calls to the lambda before
    // it returns.
    return strip (width, height, frames, [&] (Graphics& g, Rectangle<float> f, float t) { drawKnob (g, f, t, style); });
}

Image faderStrip (int width, int height, int frames)
{
    return strip (width, height, frames, [] (Graphics& g, Rectangle<float> f, float t)
    {
        // The cap's index line travels between the outer lines of the tick scale beside
        // the fader: that scale starts a window pixel above the fader and draws its "10"
        // line 13 pixels into itself, its "0" line 18 pixels above its bottom.
        constexpr float pixelsPerWindowPixel = 2.0f;
        const float cx = f.getCentreX();
        const float capW = f.getWidth() * 0.62f, capH = f.getHeight() * 0.15f;
        // The ends follow from the scale: 13 - 1 = 12 window pixels at the top and 18 + 1 = 19 at
        // the bottom, doubled to 24 and 38 image pixels. They are fixed distances and do not grow
        // with the frame, so a change to the tick scale has to be repeated here.
        const float top = f.getY() + 12.0f * pixelsPerWindowPixel, bottom = f.getBottom() - 19.0f * pixelsPerWindowPixel;

        // The slot runs 6 pixels past both end positions, so it still shows rounded ends beyond
        // the travel of the index line.
        const Rectangle<float> slot (cx - 5.0f, top - 6.0f, 10.0f, bottom - top + 12.0f);
        g.setColour (Colour (0xff020202));
        g.fillRoundedRectangle (slot, 5.0f);
        g.setColour (Colour (0xff3c3e41));
        g.drawRoundedRectangle (slot.expanded (1.0f), 6.0f, 1.0f);

        // t = 0 sets the index line on the lower end and t = 1 on the upper. It is the line that
        // stops there, so half of the cap reaches beyond: with capH at 15 percent of the frame,
        // the upper half fits into the 24 pixels for frames up to about 320 pixels high.
        const float capY = bottom - (bottom - top) * t;
        const Rectangle<float> capArea (cx - capW * 0.5f, capY - capH * 0.5f, capW, capH);
        Path capPath;
        capPath.addRoundedRectangle (capArea, 4.0f);
        shadow (g, capPath, 6.0f, 5.0f, 0.8f);
        verticalGradient (g, Colour (0xff45484c), Colour (0xff101112), capArea);
        g.fillPath (capPath);
        g.setColour (Colours::black);
        g.strokePath (capPath, PathStrokeType (1.5f));
        // Grooves above and below a white index line across the cap's middle.
        for (int i = 1; i <= 3; ++i)
        {
            const float dy = capH * 0.12f * static_cast<float> (i);
            g.setColour (Colours::white.withAlpha (0.10f));
            g.fillRect (capArea.getX() + 5.0f, capY - dy, capW - 10.0f, 1.0f);
            g.fillRect (capArea.getX() + 5.0f, capY + dy, capW - 10.0f, 1.0f);
        }
        g.setColour (Colour (0xfff2f2f2));
        // Centred on capY, the same value that the travel is worked out for, which is what lines
        // the mark up with the scale.
        g.fillRect (capArea.getX() + 3.0f, capY - 1.5f, capW - 6.0f, 3.0f);
    });
}

Image wheelStrip (int width, int height, int frames)
{
    return strip (width, height, frames, [] (Graphics& g, Rectangle<float> f, float t)
    {
        // The margin leaves space for the shadow inside the frame, and body also sets the radius
        // of the wheel: half its width.
        const auto body = f.reduced (4.0f, 6.0f);
        const float cx = body.getCentreX(), radius = body.getWidth() * 0.5f;
        Path outline;
        outline.addRoundedRectangle (body, 8.0f);
        shadow (g, outline, 5.0f, 3.0f, 0.8f);
        // A cylinder lying across: bright in the middle, dark towards both ends.
        ColourGradient shade (Colour (0xff08090a), body.getX(), 0.0f, Colour (0xff08090a), body.getRight(), 0.0f, false);
        // The stops mirror each other around 0.5, which is what makes the flat rectangle look
        // round.
        shade.addColour (0.5, Colour (0xff4a4d52));
        shade.addColour (0.35, Colour (0xff33363a));
        shade.addColour (0.65, Colour (0xff33363a));
        g.setGradientFill (shade);
        g.fillPath (outline);

        // Ridges that roll with the wheel; 120 degrees of turn over the range.
        const float turn = degreesToRadians (-60.0f + 120.0f * t);
        const float ridgeStep = degreesToRadians (10.0f);
        // Sixty-one ridges at 10 degree steps cover 300 degrees either way. With turn between -60
        // and 60 degrees, that is more than enough to fill the visible side at both ends of the
        // range.
        for (int i = -30; i <= 30; ++i)
        {
            const float a = turn + static_cast<float> (i) * ridgeStep;
            // Skips ridges behind the wheel or almost on its edge, beyond about 87 degrees. Past
            // 90 degrees the sine would fold them back into view, and the cosine used as opacity
            // would be negative.
            if (std::abs (a) >= MathConstants<float>::halfPi * 0.97f)
                continue;
            // Seen from the front, a point at angle a lies at the sine of a, so equal steps crowd
            // together towards the sides. The cosine fades the ridges there as well.
            const float x = cx + radius * std::sin (a);
            g.setColour (Colours::black.withAlpha (0.55f * std::cos (a)));
            g.fillRect (x - 1.0f, body.getY() + 3.0f, 2.0f, body.getHeight() - 6.0f);
        }
        // The index mark on the rim.
        const float markX = cx + radius * std::sin (turn);
        // The mark sits at the angle of the ridge i = 0 and covers it. At t = 0.5 it is centred
        // with opacity 1; at either end the cosine of 60 degrees gives 0.35 + 0.325 = 0.675.
        g.setColour (Colour (0xfff0f0f0).withAlpha (0.35f + 0.65f * std::cos (turn)));
        g.fillRoundedRectangle (markX - 3.0f, body.getY() + 2.0f, 6.0f, body.getHeight() - 4.0f, 2.0f);
        g.setColour (Colours::black);
        // The outline is stroked last, so its dark edge stays on top of the ridges and the mark.
        g.strokePath (outline, PathStrokeType (1.5f));
    });
}

// The frames spread evenly over the travel: with 3 frames the handle rests at one end, in the
// middle and at the other end.
Image leverSwitchStrip (int width, int height, int frames, bool horizontal)
{
    return strip (width, height, frames, [horizontal] (Graphics& g, Rectangle<float> f, float t) { drawLever (g, f, t, horizontal); });
}

// Since drawLever counts t upwards, off passes 1 and on passes 0. Swapping them would make the
// lever contradict its labels.
Image twoWaySwitch (int width, int height, bool on)
{
    // A two-position switch names its off position on top and its on position below
    // it, the other way round from the multi-position levers.
    return single (width, height, [on] (Graphics& g, Rectangle<float> f) { drawLever (g, f, on ? 0.0f : 1.0f, false); });
}

//==============================================================================
Image button (int width, int height, ButtonKind kind, Colour capColour, bool on)
{
    // Everything is captured by value. Caps move down by 2 pixels when on, and a lamp that sits on
    // a cap must get the same shift, or it would slide across the cap. capColour matters to the
    // kinds that draw a cap; round and stomp use fixed colours.
    return single (width, height, [=] (Graphics& g, Rectangle<float> f)
    {
        const float w = f.getWidth(), h = f.getHeight();
        switch (kind)
        {
            case ButtonKind::lamp:
                // The lamp sits low enough to leave room for a caption over the button.
                lamp (g, { w * 0.3f, h * 0.13f, w * 0.4f, h * 0.11f }, on);
                // This lamp is separate from the cap and stays where it is when pressed. It ends
                // at 0.24 of the height and the cap starts at 0.3; the cap is painted second, so
                // it covers any glow that reaches that far down.
                cap (g, { w * 0.1f, h * 0.3f + (on ? 2.0f : 0.0f), w * 0.8f, h * 0.64f }, capColour, on, w * 0.08f);
                break;
            case ButtonKind::round:
            {
                const auto ring = f.reduced (w * 0.1f);
                Path p;
                p.addEllipse (ring);
                shadow (g, p, 3.0f, 2.0f);
                verticalGradient (g, Colour (0xff5a5d61), Colour (0xff17181a), ring);
                g.fillPath (p);
                // The lit area is inset by 22 percent of the ring's width, which leaves the metal
                // ring visible around it.
                const auto centre = ring.reduced (ring.getWidth() * 0.22f);
                if (on)
                {
                    g.setColour (lampLit.withAlpha (0.35f));
                    g.fillEllipse (centre.expanded (3.0f));
                    g.setGradientFill (ColourGradient (lampLit.brighter (0.5f), centre.getCentreX(), centre.getCentreY(),
                                                       lampLit.darker (0.3f), centre.getX(), centre.getY(), true));
                }
                else
                {
                    verticalGradient (g, Colour (0xff2a2b2d), Colour (0xff0d0d0e), centre);
                }
                g.fillEllipse (centre);
                g.setColour (Colours::black);
                g.strokePath (p, PathStrokeType (1.5f));
                break;
            }
            case ButtonKind::page:
                // A thin lamp at the very top: the page keys carry their caption, read
                // upwards, over the rest of the key.
                cap (g, { w * 0.1f, h * 0.04f + (on ? 2.0f : 0.0f), w * 0.8f, h * 0.9f }, capColour, on, w * 0.1f);
                // Painted after the cap, since it lies within the cap's area and would otherwise
                // be hidden.
                lamp (g, { w * 0.3f, h * 0.07f + (on ? 2.0f : 0.0f), w * 0.4f, h * 0.06f }, on);
                break;
            case ButtonKind::wide:
                cap (g, { w * 0.05f, h * 0.1f + (on ? 2.0f : 0.0f), w * 0.9f, h * 0.76f }, capColour, on, h * 0.12f);
                lamp (g, { w * 0.13f, h * 0.38f + (on ? 2.0f : 0.0f), w * 0.12f, h * 0.2f }, on);
                break;
            case ButtonKind::stomp:
            {
                // Both sides use w, so the lamp stays square whatever the button's proportions.
                lamp (g, { w * 0.76f, h * 0.12f, w * 0.14f, w * 0.14f }, on, Colour (0xffff3b2e));
                // The nut is sized from the height and centred at 0.38 of the width, which leaves
                // the right side to the lamp. The button has to be clearly wider than high, or the
                // two would overlap.
                const float d = h * 0.74f;
                const Rectangle<float> nut (w * 0.38f - d * 0.5f, h * 0.5f - d * 0.5f, d, d);
                Path hex;
                hex.addPolygon (nut.getCentre(), 6, d * 0.5f, 0.0f);
                shadow (g, hex, 4.0f, 3.0f);
                g.setGradientFill (ColourGradient (Colour (0xffe4e6e9), nut.getX(), nut.getY(), Colour (0xff6b7076),
                                                   nut.getRight(), nut.getBottom(), false));
                g.fillPath (hex);
                // Pressing shrinks the knob instead of moving it: its diameter is 0.6 d when off
                // and 0.52 d when on, as if it had sunk away from the viewer.
                const auto knob = nut.reduced (d * (on ? 0.24f : 0.2f));
                g.setGradientFill (ColourGradient (Colour (0xfff6f7f8), knob.getX(), knob.getY(), Colour (0xff8a8f95),
                                                   knob.getRight(), knob.getBottom(), false));
                g.fillEllipse (knob);
                g.setColour (Colours::black.withAlpha (0.6f));
                g.drawEllipse (knob, 1.5f);
                g.strokePath (hex, PathStrokeType (1.5f));
                break;
            }
        }
    });
}

//==============================================================================
Image panelBackground (int width, int height)
{
    return single (width, height, [] (Graphics& g, Rectangle<float> f)
    {
        // The layout below is written for a window 1200 units wide. An image 2400 pixels wide
        // gives s = 2, so a band at x = 52 starts at pixel 104. Height has no scale of its own, so
        // the image needs the window's proportions; line widths and corner radii without s stay in
        // image pixels.
        const float s = f.getWidth() / 1200.0f; // window pixels to image pixels
        verticalGradient (g, Colour (0xff26282b), Colour (0xff1a1b1d), f);
        g.fillRect (f);
        // Comes before the bar, cheeks and bands, which are opaque, so the streaks remain visible
        // just in the gaps around them.
        brushed (g, f, 0.035f, 7);

        // Top bar: a darker strip with a lit lower edge.
        const auto bar = f.withHeight (45.0f * s);
        verticalGradient (g, Colour (0xff161718), Colour (0xff0f1011), bar);
        g.fillRect (bar);
        g.setColour (Colour (0xff3a3d41));
        g.fillRect (bar.withTop (bar.getBottom() - 2.0f));

        // Wooden cheeks left and right of the sections.
        for (const auto cheek : { Rectangle<float> (0.0f, bar.getBottom(), 44.0f * s, f.getHeight() - bar.getBottom()),
                                  Rectangle<float> (f.getWidth() - 44.0f * s, bar.getBottom(), 44.0f * s,
                                                    f.getHeight() - bar.getBottom()) })
        {
            g.setGradientFill (ColourGradient (Colour (0xff5b3521), cheek.getX(), 0.0f, Colour (0xff3a2013),
                                               cheek.getRight(), 0.0f, false));
            g.fillRect (cheek);
            // The seed comes from the cheek's position, so the left and right cheeks get different
            // grain while each stays the same from run to run.
            Random grain (static_cast<int> (cheek.getX()) + 3);
            for (int i = 0; i < 70; ++i)
            {
                const float x = cheek.getX() + grain.nextFloat() * cheek.getWidth();
                g.setColour (Colour (0xff23120a).withAlpha (0.15f + 0.3f * grain.nextFloat()));
                Path line;
                line.startNewSubPath (x, cheek.getY());
                // The line starts and ends at the same x, and the two control points stray by up
                // to 3 window pixels to either side, which gives each grain line a slight bend.
                line.cubicTo (x + 6.0f * s * (grain.nextFloat() - 0.5f), cheek.getY() + cheek.getHeight() * 0.3f,
                              x + 6.0f * s * (grain.nextFloat() - 0.5f), cheek.getY() + cheek.getHeight() * 0.7f, x,
                              cheek.getBottom());
                g.strokePath (line, PathStrokeType (1.0f + grain.nextFloat() * 2.0f));
            }
            g.setColour (Colours::black.withAlpha (0.6f));
            g.drawRect (cheek, 2.0f);
        }

        // Section bands behind the three rows of frames.
        struct Band { float x, y, w, h; };
        // The bands span 52 to 1148 and so leave equal margins left and right. Dividers, title
        // strips and rails below repeat these numbers, so moving a band means changing them too.
        for (const auto& band : { Band { 52, 54, 1096, 190 }, Band { 52, 250, 1096, 190 }, Band { 52, 443, 1096, 178 } })
        {
            const Rectangle<float> r (band.x * s, band.y * s, band.w * s, band.h * s);
            g.setColour (Colours::black.withAlpha (0.35f));
            g.fillRoundedRectangle (r.expanded (4.0f).translated (0.0f, 3.0f), 10.0f);
            verticalGradient (g, Colour (0xff303337), Colour (0xff212326), r);
            g.fillRoundedRectangle (r, 8.0f);
            g.setColour (Colour (0xff45484d));
            g.drawRoundedRectangle (r, 8.0f, 1.5f);
        }
        // Engraved dividers where one section ends and the next begins, and a
        // darker title strip along the top of each band.
        struct Divider { float x, y, h; };
        for (const auto& d : { Divider { 520, 54, 190 }, Divider { 597, 54, 190 }, Divider { 1026, 54, 190 },
                               Divider { 276, 250, 190 }, Divider { 353, 250, 190 }, Divider { 592, 250, 190 },
                               Divider { 669, 250, 190 }, Divider { 570, 443, 178 },
                               Divider { 942, 443, 178 } })
        {
            g.setColour (Colour (0xff0e0f10));
            g.fillRect (d.x * s - 1.0f, d.y * s + 6.0f, 2.0f, d.h * s - 12.0f);
            g.setColour (Colour (0xff3d4045));
            g.fillRect (d.x * s + 1.0f, d.y * s + 6.0f, 1.0f, d.h * s - 12.0f);
        }
        // Lists the upper two bands only; the row at 443 gets no title strip.
        for (const auto& band : { Band { 52, 54, 1096, 190 }, Band { 52, 250, 1096, 190 } })
        {
            const Rectangle<float> strip (band.x * s + 2.0f, band.y * s + 2.0f, band.w * s - 4.0f, 23.0f * s);
            g.setColour (Colours::black.withAlpha (0.22f));
            g.fillRoundedRectangle (strip, 6.0f);
        }

        // Rails between the rows.
        for (const float y : { 247.0f, 441.5f })
        {
            g.setColour (Colour (0xff0b0c0d));
            g.fillRect (52.0f * s, y * s - 2.0f, 1096.0f * s, 4.0f);
        }
        for (const auto c : { Point<float> (22, 60), Point<float> (22, 600), Point<float> (1178, 60), Point<float> (1178, 600) })
            screw (g, c * s, 7.0f * s);
    });
}

Image lowerPanel (int width, int height)
{
    return single (width, height, [] (Graphics& g, Rectangle<float> f)
    {
        verticalGradient (g, Colour (0xff141516), Colour (0xff1d1f21), f);
        g.fillRoundedRectangle (f, 12.0f);
        g.setColour (Colours::black);
        g.drawRoundedRectangle (f.reduced (1.0f), 12.0f, 2.0f);
        // Four bays, one per effect slot of the effects-order window.
        const float bayW = (f.getWidth() - 24.0f) / 4.0f;
        for (int i = 0; i < 4; ++i)
        {
            const Rectangle<float> bay (12.0f + bayW * static_cast<float> (i) + 4.0f, 14.0f, bayW - 8.0f, f.getHeight() - 28.0f);
            g.setColour (Colour (0xff0a0a0b));
            g.fillRoundedRectangle (bay, 10.0f);
            // A shadow fading out over the top 20 pixels makes the bay look recessed. It has to
            // lie over the bay's fill and under its outline.
            verticalGradient (g, Colours::black.withAlpha (0.6f), Colours::transparentBlack, bay.withHeight (20.0f));
            g.fillRoundedRectangle (bay.withHeight (20.0f), 10.0f);
            g.setColour (Colour (0xff303236));
            g.drawRoundedRectangle (bay, 10.0f, 1.5f);
        }
    });
}

Image modulePanel (int width, int height, ModuleStyle style)
{
    // What sets one module style apart from another: face gradient, trim colour and the seed of
    // the streaks. The distinct seeds keep neighbouring modules from showing the same pattern.
    struct Look { Colour light, dark, trim; int seed; };
    const Look look = [style]
    {
        switch (style)
        {
            case ModuleStyle::phaser: return Look { Colour (0xff2f5566), Colour (0xff1b3340), Colour (0xff7fa9ba), 11 };
            case ModuleStyle::echo:   return Look { Colour (0xff3a3d44), Colour (0xff22242a), Colour (0xff8e939c), 12 };
            case ModuleStyle::drive:  return Look { Colour (0xffe2cc84), Colour (0xffb89a4c), Colour (0xff6d5a2a), 13 };
            case ModuleStyle::spring: return Look { Colour (0xffc2cdbb), Colour (0xff96a48e), Colour (0xff55614f), 14 };
        }
        // Reached only if style holds none of the listed values; it gives a neutral grey panel, so
        // the lambda returns a Look on every path.
        return Look { Colour (0xff444444), Colour (0xff222222), Colour (0xff888888), 1 };
    }();

    return single (width, height, [look] (Graphics& g, Rectangle<float> f)
    {
        const auto face = f.reduced (6.0f);
        Path outline;
        outline.addRoundedRectangle (face, 16.0f);
        shadow (g, outline, 8.0f, 5.0f, 0.8f);
        verticalGradient (g, look.light, look.dark, face);
        g.fillPath (outline);
        {
            // The streaks are plain rectangles, so they are clipped to the rounded outline to keep
            // them out of the corners. The clip ends with this block, because the border stroked
            // next lies half outside the outline and would lose that half.
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (outline);
            brushed (g, face, 0.04f, look.seed);
            // A trim line framing the knob area.
            g.setColour (look.trim.withAlpha (0.8f));
            g.drawRoundedRectangle (face.reduced (30.0f), 10.0f, 2.0f);
        }
        g.setColour (Colours::black.withAlpha (0.8f));
        g.strokePath (outline, PathStrokeType (2.0f));
        g.setColour (Colours::white.withAlpha (0.25f));
        g.drawLine (face.getX() + 16.0f, face.getY() + 1.5f, face.getRight() - 16.0f, face.getY() + 1.5f, 1.5f);
        // The screws sit 16 pixels in from both edges, the same as the corner radius, so each is
        // centred on the arc of its corner.
        for (const auto c : { face.getTopLeft() + Point<float> (16, 16), face.getTopRight() + Point<float> (-16, 16),
                              face.getBottomLeft() + Point<float> (16, -16), face.getBottomRight() + Point<float> (-16, -16) })
            screw (g, c, 6.0f);
    });
}

// Dark at the top and lighter below, with a bright line along the lower edge: the reverse of a
// raised cap, so the well looks sunk into the panel.
Image wheelWell (int width, int height)
{
    return single (width, height, [] (Graphics& g, Rectangle<float> f)
    {
        const auto well = f.reduced (1.0f);
        verticalGradient (g, Colour (0xff000000), Colour (0xff2a2c2f), well);
        g.fillRoundedRectangle (well, well.getHeight() * 0.45f);
        g.setColour (Colour (0xff505359));
        g.drawLine (well.getX() + 8.0f, well.getBottom() - 0.5f, well.getRight() - 8.0f, well.getBottom() - 0.5f, 1.0f);
    });
}

//==============================================================================
namespace
{
// Returns one path that topBarIcon fills, so holes have to come from the winding rule and strokes
// have to be turned into outlines first. Sizes follow the height of r, except for the width of the
// arrows, and each icon is centred in r.
Path topIconPath (TopIcon icon, Rectangle<float> r)
{
    Path p;
    const float w = r.getWidth(), h = r.getHeight();
    const auto c = r.getCentre();
    switch (icon)
    {
        case TopIcon::previous:
        case TopIcon::next:
        {
            // The triangles point up for previous and down for next, as y grows downwards.
            const float tw = w * 0.42f, th = h * 0.5f;
            if (icon == TopIcon::previous)
                p.addTriangle (c.x - tw * 0.5f, c.y + th * 0.5f, c.x + tw * 0.5f, c.y + th * 0.5f, c.x, c.y - th * 0.5f);
            else
                p.addTriangle (c.x - tw * 0.5f, c.y - th * 0.5f, c.x + tw * 0.5f, c.y - th * 0.5f, c.x, c.y + th * 0.5f);
            break;
        }
        case TopIcon::save:
        {
            const float s = h * 0.6f;
            const Rectangle<float> disk (c.x - s * 0.5f, c.y - s * 0.5f, s, s);
            p.startNewSubPath (disk.getX(), disk.getY());
            p.lineTo (disk.getRight() - s * 0.2f, disk.getY());
            p.lineTo (disk.getRight(), disk.getY() + s * 0.2f);
            p.lineTo (disk.getRight(), disk.getBottom());
            p.lineTo (disk.getX(), disk.getBottom());
            p.closeSubPath();
            p.addRectangle (disk.getX() + s * 0.22f, disk.getY(), s * 0.46f, s * 0.3f);           // shutter
            p.addRoundedRectangle (disk.getX() + s * 0.16f, disk.getY() + s * 0.5f, s * 0.68f, s * 0.38f, s * 0.05f); // label
            // Even-odd filling turns the shutter and the label, which lie inside the disk, into
            // holes. With the default rule the icon would be a solid block.
            p.setUsingNonZeroWinding (false);
            break;
        }
        case TopIcon::erase:
        {
            const float s = h * 0.62f;
            const float x = c.x - s * 0.4f, y = c.y - s * 0.5f;
            // x is chosen so that handle, lid and bin share the centre c.x, at 0.4 s. The handle
            // ends exactly where the lid starts, so they touch without overlapping, and even-odd
            // filling cuts nothing out of them.
            p.addRoundedRectangle (x + s * 0.28f, y, s * 0.24f, s * 0.1f, s * 0.03f);          // handle
            p.addRoundedRectangle (x - s * 0.05f, y + s * 0.1f, s * 0.9f, s * 0.1f, s * 0.03f); // lid
            Path bin;
            bin.startNewSubPath (x + s * 0.04f, y + s * 0.26f);
            bin.lineTo (x + s * 0.76f, y + s * 0.26f);
            bin.lineTo (x + s * 0.68f, y + s);
            bin.lineTo (x + s * 0.12f, y + s);
            bin.closeSubPath();
            for (int i = 0; i < 3; ++i)
                bin.addRoundedRectangle (x + s * (0.2f + 0.16f * static_cast<float> (i)), y + s * 0.36f, s * 0.07f, s * 0.52f, s * 0.03f);
            bin.setUsingNonZeroWinding (false);
            p.addPath (bin);
            // The rule set on bin is not enough: the combined path is filled by its own rule, and
            // this is what opens the three slots.
            p.setUsingNonZeroWinding (false);
            break;
        }
        case TopIcon::randomize:
        {
            const float s = h * 0.64f;
            const Rectangle<float> die (c.x - s * 0.5f, c.y - s * 0.5f, s, s);
            p.addRoundedRectangle (die, s * 0.18f);
            // The pips must stay apart from each other, since even-odd filling would turn an
            // overlap solid again. The nearest centres are about 0.37 s apart and a pip is 0.17 s
            // wide.
            const float pip = s * 0.17f;
            for (const auto offset : { Point<float> (-0.26f, -0.26f), Point<float> (0.26f, -0.26f), Point<float> (0.0f, 0.0f),
                                       Point<float> (-0.26f, 0.26f), Point<float> (0.26f, 0.26f) })
                p.addEllipse (c.x + offset.x * s - pip * 0.5f, c.y + offset.y * s - pip * 0.5f, pip, pip);
            p.setUsingNonZeroWinding (false);
            break;
        }
        case TopIcon::bell:
        {
            const float s = h * 0.64f;
            const float top = c.y - s * 0.5f;
            // The knob reaches down to 0.12 s while the body starts at 0.08 s, so they overlap.
            // The default non-zero rule keeps that overlap filled; even-odd would punch a gap into
            // it.
            p.addEllipse (c.x - s * 0.09f, top - s * 0.04f, s * 0.18f, s * 0.16f);
            p.startNewSubPath (c.x - s * 0.5f, top + s * 0.8f);
            p.cubicTo (c.x - s * 0.3f, top + s * 0.6f, c.x - s * 0.38f, top + s * 0.08f, c.x, top + s * 0.08f);
            p.cubicTo (c.x + s * 0.38f, top + s * 0.08f, c.x + s * 0.3f, top + s * 0.6f, c.x + s * 0.5f, top + s * 0.8f);
            p.closeSubPath();
            // The clapper starts 0.04 s below the body's lower edge, which leaves a thin gap
            // between them.
            p.addEllipse (c.x - s * 0.12f, top + s * 0.84f, s * 0.24f, s * 0.16f);
            break;
        }
        case TopIcon::more:
        {
            const float s = h * 0.56f;
            for (int i = 0; i < 3; ++i)
                p.addRoundedRectangle (c.x - s * 0.5f, c.y - s * 0.5f + s * 0.4f * static_cast<float> (i), s, s * 0.18f, s * 0.08f);
            break;
        }
        case TopIcon::power:
        {
            const float s = h * 0.62f;
            Path ring;
            // The arc leaves out 0.6 radians on each side of the top, about 69 degrees in all, to
            // make room for the upright bar.
            ring.addCentredArc (c.x, c.y + s * 0.04f, s * 0.42f, s * 0.42f, 0.0f, 0.6f, MathConstants<float>::twoPi - 0.6f, true);
            // Turns the arc into a fillable outline and stores it in p, so the bar has to be added
            // afterwards. The bar is 0.13 s wide, the same as this stroke.
            PathStrokeType (s * 0.13f, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (p, ring);
            p.addRoundedRectangle (c.x - s * 0.065f, c.y - s * 0.5f, s * 0.13f, s * 0.5f, s * 0.065f);
            break;
        }
    }
    return p;
}
} // namespace

Image topBarIcon (int width, int height, TopIcon icon, bool on)
{
    return single (width, height, [=] (Graphics& g, Rectangle<float> f)
    {
        const auto path = topIconPath (icon, f);
        // Only the power icon takes the lamp colour when on; the others turn near-white. Off is
        // the same grey for all.
        const Colour colour = on ? (icon == TopIcon::power ? lampLit : Colour (0xffe6e6e6)) : Colour (0xff7d8084);
        g.setColour (Colours::black.withAlpha (0.6f));
        // The same path in translucent black, 1.5 pixels lower, gives a hard shadow; the icon
        // itself has to be painted over it.
        g.fillPath (path, AffineTransform::translation (0.0f, 1.5f));
        g.setColour (colour);
        g.fillPath (path);
    });
}
} // namespace art
