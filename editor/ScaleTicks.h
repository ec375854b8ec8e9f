#pragma once

// Tick scales drawn beside faders and around knobs. Both let clicks through to the
// control in front of them and cache their drawing.

#include <juce_gui_basics/juce_gui_basics.h>

// Eleven rules across one or more neighbouring faders; every fifth one heavier.
class SliderIncrements : public juce::Component
{
public:
    SliderIncrements();
    void paint (juce::Graphics& g) override;

    static float tickY (int index, int height) noexcept { return 13.0f + static_cast<float> (index * (height - 31)) / 10.0f; }
};

// Ticks on an arc around a knob, from startAngle to endAngle (radians, clockwise on
// screen from the positive x axis).
class KnobIncrements : public juce::Component
{
public:
    KnobIncrements (int count = 11, float startAngle = -1.25f * juce::MathConstants<float>::pi,
                    float endAngle = 0.25f * juce::MathConstants<float>::pi);
    ~KnobIncrements() override = default;

    void paint (juce::Graphics& g) override;

    int getCount() const noexcept { return count; }
    // The angle of tick i; a single tick sits at the start.
    float tickAngle (int index) const noexcept;

private:
    int count;
    float startAngle, endAngle;
};
