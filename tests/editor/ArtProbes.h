#pragma once

// Where a control's art puts its moving part and where a tick scale draws its
// lines, read from the components' own snapshots at a given scale and given in
// window pixels (continuous: a line centred on a pixel edge reads as that edge).

#include "GuiTestSupport.h"

#include <cmath>
#include <vector>

namespace tavo::test
{
// Centre height, in the component's parent, of the pixels of column x (component
// pixels) that pass the test, each weighted by what the test returns; -1 when none do.
template <typename Weight>
float weightedCentreY (juce::Component& component, float scale, float x, Weight weight)
{
    const auto image = snapshot (component, scale);
    const int column = juce::jlimit (0, image.getWidth() - 1, static_cast<int> (x * scale));
    double sum = 0.0, weighted = 0.0;
    for (int row = 0; row < image.getHeight(); ++row)
    {
        const double w = weight (image.getPixelAt (column, row));
        sum += w;
        weighted += w * (row + 0.5);
    }
    if (sum <= 0.0)
        return -1.0f;
    return static_cast<float> (component.getY()) + static_cast<float> (weighted / sum) / scale;
}

// The bright parts of a control (a lever's handle, a fader's index line) in one column.
inline float brightCentreY (juce::Component& control, float scale, float x, float minimumBrightness)
{
    return weightedCentreY (control, scale, x, [minimumBrightness] (juce::Colour c)
    {
        const float b = c.getBrightness() * c.getFloatAlpha();
        return b >= minimumBrightness ? static_cast<double> (b) : 0.0;
    });
}

// The centre heights of the separate lines a scale draws through column x, top first.
inline std::vector<float> lineCentresY (juce::Component& scaleComponent, float scale, float x)
{
    const auto image = snapshot (scaleComponent, scale);
    const int column = juce::jlimit (0, image.getWidth() - 1, static_cast<int> (x * scale));
    std::vector<float> centres;
    double sum = 0.0, weighted = 0.0;
    for (int row = 0; row <= image.getHeight(); ++row)
    {
        const double alpha = row < image.getHeight() ? image.getPixelAt (column, row).getFloatAlpha() : 0.0;
        if (alpha > 0.0)
        {
            sum += alpha;
            weighted += alpha * (row + 0.5);
        }
        else if (sum > 0.0)
        {
            centres.push_back (static_cast<float> (scaleComponent.getY()) + static_cast<float> (weighted / sum) / scale);
            sum = weighted = 0.0;
        }
    }
    return centres;
}
} // namespace tavo::test

namespace tavo::test
{
// How many of a caption's text pixels fall on the lamp of the control beside it (a
// warm or black-glass pixel of the control's art), both drawn where the window
// shows them (a turned caption included).
inline int textPixelsOnLamp (juce::Component& caption, juce::Component& control, float scale)
{
    const auto text = snapshot (caption, scale), art = snapshot (control, scale);
    int count = 0;
    for (int y = 0; y < text.getHeight(); ++y)
        for (int x = 0; x < text.getWidth(); ++x)
        {
            if (text.getPixelAt (x, y).getAlpha() <= 100)
                continue;
            const auto at = control.getLocalPoint (&caption, juce::Point<float> ((static_cast<float> (x) + 0.5f) / scale,
                                                                                 (static_cast<float> (y) + 0.5f) / scale))
                            * scale;
            const int ax = static_cast<int> (std::floor (at.x)), ay = static_cast<int> (std::floor (at.y));
            if (ax < 0 || ay < 0 || ax >= art.getWidth() || ay >= art.getHeight())
                continue;
            const auto c = art.getPixelAt (ax, ay);
            const int brightest = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
            count += c.getAlpha() > 40 && (c.getRed() - c.getBlue() > 10 || brightest < 16) ? 1 : 0;
        }
    return count;
}
} // namespace tavo::test
