/*
 * Turns polled values into text colours on labels and lit states on waveform icons. Groups
 * registered through add and addSymbols hold a callback and the components it colours; update
 * reads the callbacks, passes over groups with nothing to show, and hands the rest to show, which
 * applies the rule of the group's kind. The components are raw pointers, so the groups must be
 * cleared before an update that would follow their deletion.
 */
#include "editor/SwitchLamps.h"

#include "editor/PanelDecorations.h"

#include <cmath>

namespace
{
void setTextColour (juce::Label* label, juce::Colour colour)
{
    // A null entry keeps its place in the list, so the labels after it keep their indices.
    if (label != nullptr)
        label->setColour (juce::Label::textColourId, colour);
}

juce::Colour onOff (bool on)
{
    return juce::Colour (on ? SwitchLamps::litArgb : SwitchLamps::unlitArgb);
}
} // namespace

SwitchLamps::Group& SwitchLamps::add (Kind kind, Input input, std::initializer_list<juce::Label*> labels, Page page)
{
    // The returned reference points into the vector, and a later add can reallocate it: use it
    // before adding another group.
    groups.push_back ({ kind, std::move (input), labels, {}, page });
    return groups.back();
}

SwitchLamps::Group& SwitchLamps::addSymbols (Kind kind, Input input, std::initializer_list<WaveformIcon*> icons)
{
    groups.push_back ({ kind, std::move (input), {}, icons, Page::any });
    return groups.back();
}

float SwitchLamps::gradedBrightness (int index, int count, float v) noexcept
{
    float b = 0.0f;
    // A label peaks at its own point and is dark half the travel away. At v = 0.25 three labels
    // get 0.5, 0.5 and 0 (clamped from -0.5); two get 0.5 and 0. Other counts stay at 0.
    if (count == 3)
        b = 1.0f - 2.0f * std::abs (v - static_cast<float> (index) / 2.0f);
    else if (count == 2)
        b = index == 0 ? 1.0f - 2.0f * v : 2.0f * v - 1.0f;
    return juce::jlimit (0.0f, 1.0f, b);
}

juce::Colour SwitchLamps::gradedColour (float brightness)
{
    return juce::Colour (unlitArgb).interpolatedWith (juce::Colour (litArgb), brightness);
}

void SwitchLamps::update (bool force, int page)
{
    // Compared before lastPage is overwritten, or no page change would be seen.
    const bool pageChanged = page != lastPage;
    lastPage = page;

    for (auto& group : groups)
    {
        const bool waitsForPage = group.page != Page::any;
        if (waitsForPage && static_cast<int> (group.page) != page)
            continue;
        const float input = group.input();
        // The oscillator symbols are set at every update, without a cache.
        const bool due = force || group.kind == Kind::symbol || input != group.cache || (waitsForPage && pageChanged);
        if (! due)
            continue;
        group.cache = input;
        show (group, input);
    }
}

void SwitchLamps::show (Group& group, float input)
{
    const auto count = static_cast<int> (group.labels.size());
    switch (group.kind)
    {
        case Kind::graded:
            for (int i = 0; i < count; ++i)
                setTextColour (group.labels[static_cast<size_t> (i)], gradedColour (gradedBrightness (i, count, input)));
            break;
        case Kind::position:
        {
            // Rounding absorbs float error: 1.9999 selects index 2. An index outside the list
            // leaves all labels unlit.
            const int selected = juce::roundToInt (input);
            for (int i = 0; i < count; ++i)
                setTextColour (group.labels[static_cast<size_t> (i)], onOff (i == selected));
            break;
        }
        case Kind::twoState:
            // At 0.7 the comparison is false for i = 0 and true for i = 1.
            for (int i = 0; i < count; ++i)
                setTextColour (group.labels[static_cast<size_t> (i)], onOff ((i == 0) == (input < 0.5f)));
            break;
        case Kind::single:
            for (auto* label : group.labels)
                setTextColour (label, onOff (input >= 0.5f));
            break;
        case Kind::symbols:
            for (size_t i = 0; i < group.icons.size(); ++i)
                if (auto* icon = group.icons[i])
                    icon->setLit ((i == 0) == (input < 0.5f));
            break;
        case Kind::symbol:
            for (auto* icon : group.icons)
                if (icon != nullptr)
                    icon->setLit (input >= 0.5f);
            break;
    }
}
