#pragma once

// The editor's vector icons, drawn as paths and written as SVG documents with pure
// black fills (the editor recolours black when it shows them).

#include <juce_graphics/juce_graphics.h>

namespace art
{
struct Icon
{
    juce::Rectangle<float> viewBox;
    juce::Path path; // filled black; even-odd where the path says so
};

Icon makerLogo();
Icon titleLettering (const juce::Font& boldFont); // the product name, from the bold face
Icon cogwheel();
Icon discordGlyph();
Icon instagramGlyph();
Icon blueskyGlyph();
Icon facebookGlyph();
Icon youtubeGlyph();
Icon downloadGlyph();
Icon faceGlyph();
Icon newspaperGlyph();

juce::String toSvg (const Icon& icon);
} // namespace art
