/*
 * Builds icons as vector outlines and turns them into one-colour SVG text. A drawing function
 * collects shapes in a single path, in the units of its own view box, and returns both as an Icon.
 * Shapes in an even-odd path cut holes where they overlap, while a non-zero path can merge
 * overlapping shapes into one silhouette. That choice travels as the path's winding flag, which
 * toSvg writes out as the fill rule, so the SVG fills as the path does.
 */
#include "IconArt.h"

namespace art
{
using namespace juce;

namespace
{
constexpr float pi = MathConstants<float>::pi;

// Turns an open line into the outline of a band of the given thickness, with curved joints and
// rounded ends. toSvg writes a fill and no stroke, so a line has to become an area before it can
// show.
Path stroked (const Path& centreLine, float thickness)
{
    Path out;
    PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (out, centreLine);
    return out;
}

// Both ellipses run the same way round, so a non-zero fill would give a solid disc; even-odd
// leaves the inner one open. Expects inner to be smaller than outer.
Path ring (Point<float> c, float outer, float inner)
{
    Path p;
    p.addEllipse (c.x - outer, c.y - outer, 2 * outer, 2 * outer);
    p.addEllipse (c.x - inner, c.y - inner, 2 * inner, 2 * inner);
    p.setUsingNonZeroWinding (false);
    return p;
}

// Takes the path by value, so setting the flag leaves the caller's path alone. The flag covers the
// whole path, including shapes added before this call.
Icon evenOdd (Rectangle<float> box, Path p)
{
    p.setUsingNonZeroWinding (false);
    return { box, p };
}

// Shortest text for a coordinate, at two decimals. 7.5 becomes "7.50", then "7.5"; 100 becomes
// "100.00", then "100".
juce::String number (float v)
{
    auto text = juce::String (v, 2);
    // The test for a point ends the loop once the fraction is gone, so the zeros of "100" survive.
    while (text.containsChar ('.') && (text.endsWithChar ('0') || text.endsWithChar ('.')))
        text = text.dropLastCharacters (1);
    // A tiny negative such as -0.001 rounds to "-0.00" and is trimmed to "-0".
    return text == "-0" ? juce::String ("0") : text;
}
} // namespace

Icon makerLogo()
{
    // A ring around a bold V.
    const Rectangle<float> box (0, 0, 100, 100);
    // The V lies wholly inside the inner circle, its farthest corner about 34 from the centre
    // against a radius of 40. A point in it is inside three shapes, an odd count, so it is filled.
    Path p = ring ({ 50, 50 }, 48, 40);
    p.startNewSubPath (24, 28);
    p.lineTo (38, 28);
    p.lineTo (50, 60);
    p.lineTo (62, 28);
    p.lineTo (76, 28);
    p.lineTo (56, 76);
    p.lineTo (44, 76);
    p.closeSubPath();
    return evenOdd (box, p);
}

Icon titleLettering (const Font& boldFont)
{
    GlyphArrangement glyphs;
    // The baseline is at y = 0, so the letters stand at negative y until the outline is moved to
    // the origin below.
    glyphs.addLineOfText (boldFont.withHeight (100.0f).withExtraKerningFactor (0.18f), "TAVO", 0.0f, 0.0f);
    Path p;
    glyphs.createPath (p);
    const auto bounds = p.getBounds();
    p.applyTransform (AffineTransform::translation (-bounds.getX(), -bounds.getY()));
    // The box hugs the lettering, so its size follows from the font passed in. The position is set
    // to exactly 0, whatever rounding the translation left.
    return { p.getBounds().withPosition (0, 0), p };
}

Icon cogwheel()
{
    const Rectangle<float> box (0, 0, 640, 512);
    const Point<float> c (320, 256);
    constexpr int teeth = 8;
    const float outer = 236, root = 186;
    Path p;
    for (int i = 0; i < teeth * 4; ++i)
    {
        // Each tooth: a flank up, a flat top, a flank down, a flat root.
        const float a = 2.0f * pi * static_cast<float> (i) / static_cast<float> (teeth * 4);
        // 32 points, 11.25 degrees apart, make the 8 teeth: steps 0 and 3 of each four lie on the
        // root circle, 1 and 2 on the outer one.
        const float r = (i % 4 == 1 || i % 4 == 2) ? outer : root;
        const auto point = c.getPointOnCircumference (r, a);
        if (i == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    p.closeSubPath();
    // The hub hole, open only because the path is filled even-odd.
    p.addEllipse (c.x - 80, c.y - 80, 160, 160);
    return evenOdd (box, p);
}

// The logo menu's community links get neutral pictures of our own: the services'
// own marks belong to them.

Icon discordGlyph()
{
    // Chat: two overlapping speech bubbles.
    const Rectangle<float> box (0, 0, 640, 512);
    Path p;
    p.addRoundedRectangle (40, 60, 360, 240, 60);
    p.addTriangle (100, 280, 190, 290, 90, 380);
    Path back;
    back.addRoundedRectangle (260, 190, 340, 220, 60);
    back.addTriangle (520, 390, 450, 400, 560, 470);
    p.addPath (back);
    return { box, p };
}

Icon instagramGlyph()
{
    // Photos: a picture frame with a hill and a sun.
    const Rectangle<float> box (0, 0, 448, 512);
    Path p;
    p.addRoundedRectangle (24, 96, 400, 320, 28);
    p.addRoundedRectangle (60, 132, 328, 248, 12);
    Path hill;
    hill.startNewSubPath (60, 380);
    hill.lineTo (170, 240);
    hill.lineTo (240, 320);
    hill.lineTo (290, 270);
    hill.lineTo (388, 380);
    hill.closeSubPath();
    p.addPath (hill);
    // The sun, like the hill, lies in the frame's opening as a third layer and so is filled again.
    // The two must not overlap, or the shared part would turn hollow.
    p.addEllipse (300, 160, 56, 56);
    return evenOdd (box, p);
}

Icon blueskyGlyph()
{
    // A cloud.
    const Rectangle<float> box (0, 0, 576, 512);
    Path p;
    p.addEllipse (70, 230, 180, 160);
    p.addEllipse (170, 130, 230, 230);
    p.addEllipse (330, 210, 180, 180);
    p.addRoundedRectangle (150, 290, 280, 100, 20);
    // Stays non-zero: the overlapping puffs run the same way round and merge, where even-odd would
    // punch holes between them.
    return { box, p };
}

Icon facebookGlyph()
{
    // People: two heads and shoulders.
    const Rectangle<float> box (0, 0, 512, 512);
    Path p;
    p.addEllipse (100, 96, 130, 130);
    p.addRoundedRectangle (40, 250, 250, 170, 80);
    p.addEllipse (300, 136, 110, 110);
    p.addRoundedRectangle (260, 270, 220, 150, 70);
    return { box, p };
}

Icon youtubeGlyph()
{
    // Videos: a play symbol in a disc.
    const Rectangle<float> box (0, 0, 576, 512);
    Path p;
    p.addEllipse (58, 26, 460, 460);
    // The second layer over the disc, so the triangle is a hole.
    p.addTriangle (220, 156, 220, 356, 396, 256);
    return evenOdd (box, p);
}

Icon downloadGlyph()
{
    // An arrow down into a tray.
    const Rectangle<float> box (0, 0, 512, 512);
    Path p;
    p.startNewSubPath (216, 32);
    p.lineTo (296, 32);
    p.lineTo (296, 220);
    p.lineTo (380, 220);
    p.lineTo (256, 356);
    p.lineTo (132, 220);
    p.lineTo (216, 220);
    p.closeSubPath();
    p.startNewSubPath (24, 330);
    p.lineTo (100, 330);
    p.lineTo (100, 410);
    p.lineTo (412, 410);
    p.lineTo (412, 330);
    p.lineTo (488, 330);
    p.lineTo (488, 480);
    p.lineTo (24, 480);
    p.closeSubPath();
    return { box, p };
}

Icon faceGlyph()
{
    // A round face: eyes and a smile cut out of a disc.
    const Rectangle<float> box (0, 0, 496, 512);
    Path p;
    p.addEllipse (8, 16, 480, 480);
    p.addEllipse (150, 170, 56, 70);
    p.addEllipse (290, 170, 56, 70);
    Path smile;
    // Angles run clockwise from the top, so pi is the bottom: the arc goes from about 112 to 248
    // degrees through the lowest point, which makes a smile.
    smile.addCentredArc (248, 280, 120, 110, 0.0f, pi * 0.62f, pi * 1.38f, true);
    p.addPath (stroked (smile, 36));
    return evenOdd (box, p);
}

// A filled page with the picture and text lines as holes. The holes must stay clear of each other,
// since an overlap would be filled again.
Icon newspaperGlyph()
{
    const Rectangle<float> box (0, 0, 576, 512);
    Path p;
    p.addRoundedRectangle (40, 64, 496, 384, 36);
    p.addRoundedRectangle (88, 112, 180, 150, 12);
    // Tops at 120, 176 and 232; the last line ends at 258, just above the picture's lower edge at
    // 262.
    for (int i = 0; i < 3; ++i)
        p.addRoundedRectangle (300, 120 + 56.0f * static_cast<float> (i), 190, 26, 12);
    for (int i = 0; i < 2; ++i)
        p.addRoundedRectangle (88, 300 + 56.0f * static_cast<float> (i), 402, 26, 12);
    return evenOdd (box, p);
}

// Writes absolute path commands without separators, as the letters already divide them: a move and
// a line give "M24 28L38 28".
juce::String toSvg (const Icon& icon)
{
    juce::String d;
    for (Path::Iterator it (icon.path); it.next();)
    {
        switch (it.elementType)
        {
            case Path::Iterator::startNewSubPath: d << "M" << number (it.x1) << " " << number (it.y1); break;
            case Path::Iterator::lineTo: d << "L" << number (it.x1) << " " << number (it.y1); break;
            case Path::Iterator::quadraticTo:
                d << "Q" << number (it.x1) << " " << number (it.y1) << " " << number (it.x2) << " " << number (it.y2);
                break;
            case Path::Iterator::cubicTo:
                d << "C" << number (it.x1) << " " << number (it.y1) << " " << number (it.x2) << " " << number (it.y2) << " "
                  << number (it.x3) << " " << number (it.y3);
                break;
            case Path::Iterator::closePath: d << "Z"; break;
            default: break;
        }
    }
    const auto& b = icon.viewBox;
    // The fill rule must match the path's winding flag, or the holes cut by even-odd icons could
    // fill up.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + number (b.getX()) + " " + number (b.getY()) + " "
           + number (b.getWidth()) + " " + number (b.getHeight()) + "\">"
           + "<path fill=\"#000000\" fill-rule=\"" + (icon.path.isUsingNonZeroWinding() ? "nonzero" : "evenodd")
           + "\" d=\"" + d + "\"/></svg>\n";
}
} // namespace art
