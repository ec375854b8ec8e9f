#pragma once

// The panel's lamps. There are no lamp images: what looks lit is the text of the
// labels around a control. A fader's scale numbers glow in turn as it moves, the
// captions of a switch show its position in orange, and the waveform symbols light
// with their switches. Each group remembers what it last showed, so an unchanged
// input is not recoloured unless the update is forced.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <vector>

class WaveformIcon;

class SwitchLamps
{
public:
    enum class Kind
    {
        graded,       // two or three scale labels sharing the light along the travel
        position,     // one label per choice index: the selected one lit
        twoState,     // first label lit below 0.5, second from 0.5
        single,       // lit from 0.5
        symbols,      // two waveform symbols, first lit below 0.5, second from 0.5
        symbol        // one waveform symbol lit from 0.5, set at every update
    };

    // The pages a group waits for: it is left alone while another page shows.
    enum class Page { any = -1, keys = 0, extra = 1, fx = 2 };

    // What a group reads: a normalised value, or a choice index for a position group.
    using Input = std::function<float()>;

    struct Group
    {
        Kind kind;
        Input input;
        std::vector<juce::Label*> labels;     // by index for a position group; may hold nullptr
        std::vector<WaveformIcon*> icons;
        Page page = Page::any;
        float cache = -1.0f;
    };

    // Lit and unlit text; the graded scales run from unlit to lit.
    static constexpr juce::uint32 litArgb = 0xffffac5c;
    static constexpr juce::uint32 unlitArgb = 0xffc1c1c1;

    void clear() { groups.clear(); }
    bool isEmpty() const noexcept { return groups.empty(); }
    size_t size() const noexcept { return groups.size(); }

    Group& add (Kind kind, Input input, std::initializer_list<juce::Label*> labels, Page page = Page::any);
    Group& addSymbols (Kind kind, Input input, std::initializer_list<WaveformIcon*> icons);

    // Recolours every group whose input changed, or all when forced. `page` is the
    // lower panel's page: a group waiting for another page is skipped, and catches up
    // on the first update after its page is shown.
    void update (bool force, int page);

    // A scale label's share of the light: label i of n at normalised value v.
    static float gradedBrightness (int index, int count, float value) noexcept;
    static juce::Colour gradedColour (float brightness);

private:
    static void show (Group& group, float input);

    std::vector<Group> groups;
    int lastPage = -1;
};
