/*
 * Draws the tick rules of faders and the tick arcs of knobs as components that depend only on
 * their size and, for knobs, on the count and angles given at construction. Each constructor sets
 * up click-through and a cached drawing, so paint runs again only when that cache is invalidated.
 */
#include "editor/ScaleTicks.h"

#include "editor/PanelDecorations.h"

#include <cmath>

namespace
{
constexpr juce::uint32 sliderTickArgb = 0xe6c1c1c1;
}

SliderIncrements::SliderIncrements()
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void SliderIncrements::paint (juce::Graphics& g)
{
    const auto left = 4.0f, right = static_cast<float> (getWidth() - 5);
    g.setColour (juce::Colour (sliderTickArgb));
    for (int i = 0; i <= 10; ++i)
    {
        // At height 131, tick 0 lies at y 13, tick 5 at 63 and tick 10 at 113.
        const float y = tickY (i, getHeight());
        g.drawLine (left, y, right, y, i % 5 == 0 ? 2.0f : 1.0f);
    }
}

KnobIncrements::KnobIncrements (int tickCount, float start, float end)
    : count (tickCount), startAngle (start), endAngle (end)
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

// Divides the arc by the gaps, not the ticks, so both ends get one: with the default 11 ticks the
// step is 0.15 pi and tick 5 points straight up at -0.5 pi.
float KnobIncrements::tickAngle (int index) const noexcept
{
    // One tick has no spacing to divide: it marks the start.
    if (count <= 1)
        return startAngle;
    return startAngle + static_cast<float> (index) * (endAngle - startAngle) / static_cast<float> (count - 1);
}

void KnobIncrements::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;
    // The 10-pixel margin on each side holds the outer tick ends: a 60 by 60 component gives r =
    // 20, so ticks run from 15 to 30 pixels off centre and just reach the edge.
    const auto a = static_cast<float> (juce::jmax (0, getHeight() - 20));
    const auto b = static_cast<float> (juce::jmax (0, getWidth() - 20));
    const float r = juce::jmin (a, b) / 2.0f;
    const juce::Point<float> centre (b / 2.0f + 10.0f, a / 2.0f + 10.0f);

    g.setColour (juce::Colour (panel::lineArgb));
    for (int i = 0; i < count; ++i)
    {
        const float t = tickAngle (i);
        const juce::Point<float> direction (std::cos (t), std::sin (t));
        g.drawLine ({ centre + direction * (r - 5.0f), centre + direction * (r + 10.0f) }, 1.5f);
    }
}
