/*
 * Paints the panel's small parts from each component's current size. Lines share one look through
 * the two panel helpers: polyline builds an open path and strokeLine strokes it. Setters that
 * change the drawing store the value and repaint, since a buffered component would otherwise keep
 * showing its old picture. The triangle and the waveform symbol pass clicks on through onClick and
 * don't change their own state, so whoever handles the click has to call the setters.
 */
#include "editor/PanelDecorations.h"

namespace
{
constexpr juce::uint32 logoLineArgb = 0xff1f2021;
constexpr juce::uint32 grooveShadowArgb = 0x667c7c7c;
constexpr juce::uint32 grooveDarkArgb = 0xff484848;
constexpr juce::uint32 grooveLightArgb = 0xbfc3c3c3;
// 0xff292b29 brightened by 0.4 at alpha 0.6.
constexpr juce::uint32 insetOutlineArgb = 0x99666766;
constexpr juce::uint32 insetFillArgb = 0xff1d1e1d;

void drawInsetPanel (juce::Graphics& g, const juce::Path& outline)
{
    g.setColour (juce::Colour (insetOutlineArgb));
    panel::strokeLine (g, outline, 1.25f);
    g.setColour (juce::Colour (insetFillArgb));
    g.fillPath (outline);
}
} // namespace

// An empty list gives an empty path. The path is never closed, so a shape that should end where it
// began has to repeat its first point.
juce::Path panel::polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    bool first = true;
    for (auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    return path;
}

void panel::strokeLine (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

LogoLines::LogoLines()
{
    setBufferedToImage (true);
}

void LogoLines::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (logoLineArgb));
    for (int y : { 0, 4, 10, 15 })
        g.drawRect (0, y, getWidth(), 1, 1);
}

void SelectorTriangle::setPointsUp (bool up)
{
    pointsUp = up;
    repaint();
}

void SelectorTriangle::mouseDown (const juce::MouseEvent&)
{
    // Calling an empty std::function throws, so without a handler the click is ignored.
    if (onClick)
        onClick();
}

void SelectorTriangle::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // At 20 by 10, s is 4: the base runs from x 6 to 14 and the triangle from y 3 to 7, centred
    // whichever way it points.
    const float cx = w / 2, cy = h / 2, s = 0.4f * juce::jmin (w, h);
    juce::Path triangle;
    if (pointsUp)
        triangle.addTriangle (cx - s, cy + s / 2, cx + s, cy + s / 2, cx, cy - s / 2);
    else
        triangle.addTriangle (cx - s, cy - s / 2, cx + s, cy - s / 2, cx, cy + s / 2);
    g.setColour (juce::Colours::white);
    // Stroking in the fill's colour makes the triangle half a pixel larger all round than its
    // points.
    panel::strokeLine (g, triangle, 1.0f);
    g.fillPath (triangle);
}

WaveformIcon::WaveformIcon()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setBufferedToImage (true);
}

void WaveformIcon::setShape (int newShape)
{
    shape = newShape;
    repaint();
}

void WaveformIcon::setLit (bool on)
{
    lit = on;
    repaint();
}

void WaveformIcon::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

juce::Path WaveformIcon::makeShapePath (int shape, int wi, int hi)
{
    const float w = static_cast<float> (wi), h = static_cast<float> (hi);
    // Integer halving keeps the middle edge on a whole pixel: a width of 19 gives 9, not 9.5.
    const float half = static_cast<float> (wi / 2);
    switch (shape)
    {
        case 0:
        case 2:
            // Shapes 0 and 2 share this outline; paint adds what sets shape 0 apart.
            return panel::polyline ({ { 1, h - 1 }, { 1, 1 }, { half, 1 }, { half, h - 1 }, { w - 1, h - 1 }, { w - 1, 1 } });
        case 1:
            return panel::polyline ({ { 1, h - 1 }, { w - 1, 1 }, { w - 1, h - 1 } });
        case 3:
        {
            juce::Path path;
            // This curve is built from fractions of w and h, so it scales as a whole, while the
            // straight shapes keep fixed margins.
            path.startNewSubPath (0, 0.95f * h);
            path.lineTo (0.1f * w, 0.95f * h);
            path.cubicTo (0.15f * w, 0.95f * h, 0.22f * w, 0.15f * h, 0.3f * w, 0.05f * h);
            path.cubicTo (0.38f * w, 0, 0.45f * w, 0.45f * h, 0.6f * w, 0.5f * h);
            path.cubicTo (0.75f * w, 0.55f * h, 0.85f * w, 0.95f * h, 0.95f * w, 0.95f * h);
            return path;
        }
        case 4:
        {
            // The inverted envelope is the envelope upside down.
            auto path = makeShapePath (3, wi, hi);
            // The flip maps y to h - y, so the start at 0.95h moves to 0.05h.
            path.applyTransform (juce::AffineTransform::verticalFlip (h));
            return path;
        }
        case 5:
            // The shoulders are fixed at x 5 and w - 5, so w has to exceed 10 for the top to run
            // from left to right.
            return panel::polyline ({ { 1, h - 1 }, { 5, h - 1 }, { 5, 1 }, { w - 5, 1 }, { w - 5, h - 1 }, { w - 1, h - 1 } });
        default:
            // An unknown shape gives an empty path, for which paint strokes nothing.
            return {};
    }
}

void WaveformIcon::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (lit ? panel::litArgb : panel::unlitArgb));
    if (shape == 0)
    {
        // The variable width: a short step at the top and a dashed second edge.
        const float half = static_cast<float> (w / 2);
        g.drawLine (half + 1, 1, half + 2, 1, 1.0f);
        const float dashes[] = { 1.0f, 1.0f };
        // Two thirds of the width: at w = 18 the solid edge is at 9 and the dashed one at 12,
        // short of the right edge at 17.
        const float x = static_cast<float> (w) / 1.5f;
        g.drawDashedLine ({ x, 1.0f, x, static_cast<float> (h - 1) }, dashes, 2, thickness);
    }
    panel::strokeLine (g, makeShapePath (shape, w, h), thickness);
}

ExtraSeparator::ExtraSeparator()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void ExtraSeparator::paint (juce::Graphics& g)
{
    const auto bottom = static_cast<float> (getHeight() - 2);
    g.setColour (juce::Colour (panel::lineArgb));
    // The groove uses columns 1 and 2, so it needs a component at least 3 pixels wide.
    g.drawVerticalLine (1, 1.0f, bottom);
    g.setColour (juce::Colour (grooveShadowArgb));
    g.drawVerticalLine (2, 1.0f, bottom);
}

HorizontalSeparator::HorizontalSeparator()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void HorizontalSeparator::paint (juce::Graphics& g)
{
    const auto right = static_cast<float> (getWidth());
    g.setColour (juce::Colour (grooveDarkArgb));
    g.drawHorizontalLine (0, 0.0f, right);
    g.setColour (juce::Colour (grooveLightArgb));
    g.drawHorizontalLine (1, 0.0f, right);
}

Link::Link()
{
    setBufferedToImage (true);
}

void Link::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (juce::Colour (panel::lineArgb));
    panel::strokeLine (g, panel::polyline ({ { 1, h - 1 }, { 1, 1 }, { w - 1, 1 }, { w - 1, h - 1 } }), 1.25f);
}

ModLink::ModLink()
{
    setBufferedToImage (true);
}

// The left block's top edge stays at y 119 at any height; 113 and 125 are that value minus and
// plus the corner radius. The height has to exceed 132, or the left side, drawn from h - 7 up to
// 125, would run the wrong way.
juce::Path ModLink::makeOutline (float w, float h)
{
    // Straight runs joined by quadratic corners of radius 6 whose control point is the corner itself.
    const float mid = w / 2;
    juce::Path path;
    path.startNewSubPath (mid, 113);
    path.lineTo (mid, 7);
    path.quadraticTo (mid, 1, mid + 6, 1);
    path.lineTo (w - 7.5f, 1);
    path.quadraticTo (w - 1.5f, 1, w - 1.5f, 7);
    path.lineTo (w - 1.5f, h - 7);
    path.quadraticTo (w - 1.5f, h - 1, w - 7.5f, h - 1);
    path.lineTo (8, h - 1);
    path.quadraticTo (2, h - 1, 2, h - 7);
    path.lineTo (2, 125);
    path.quadraticTo (2, 119, 8, 119);
    path.lineTo (mid - 6, 119);
    path.quadraticTo (mid, 119, mid, 113);
    path.closeSubPath();
    return path;
}

void ModLink::paint (juce::Graphics& g)
{
    drawInsetPanel (g, makeOutline (static_cast<float> (getWidth()), static_cast<float> (getHeight())));
}

RoundedRectangleArp::RoundedRectangleArp()
{
    setBufferedToImage (true);
}

void RoundedRectangleArp::paint (juce::Graphics& g)
{
    juce::Path outline;
    // The inset of one pixel on each side leaves room for the outer half of the outline, which the
    // component's edge would clip.
    outline.addRoundedRectangle (1.0f, 1.0f, static_cast<float> (getWidth() - 2), static_cast<float> (getHeight() - 2), 6.0f);
    drawInsetPanel (g, outline);
}
