#pragma once

// Small vector-drawn parts of the panel: the lines under the logo, the envelope
// selector's triangle, the waveform symbols beside switches, separators and the
// connector shapes of the lower panel. Each caches its drawing; the purely
// decorative ones let clicks through to what lies below.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>

namespace panel
{
// Lit and unlit panel text, shared by the waveform symbols and the switch lamps.
constexpr juce::uint32 litArgb = 0xffffac5c;
constexpr juce::uint32 unlitArgb = 0xffc1c1c1;
constexpr juce::uint32 lineArgb = 0xffc1c1c1;

// A path stroked as the panel's lines are: mitred joints, butt ends.
void strokeLine (juce::Graphics& g, const juce::Path& path, float thickness);
// An open path through the points joined by straight lines.
juce::Path polyline (std::initializer_list<juce::Point<float>> points);
} // namespace panel

// Four thin rules across the full width. Takes clicks and does nothing with them.
class LogoLines : public juce::Component
{
public:
    LogoLines();
    void paint (juce::Graphics& g) override;
};

// The small white triangle in the envelope section's title band: points down for
// the first envelope and up for the second.
class SelectorTriangle : public juce::Component
{
public:
    SelectorTriangle() = default;
    ~SelectorTriangle() override = default;

    void setPointsUp (bool up);
    bool isPointingUp() const noexcept { return pointsUp; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;

private:
    bool pointsUp = false;
};

// A waveform symbol that lights with its switch. Shapes: 0 variable pulse, 1 saw,
// 2 square, 3 envelope, 4 inverted envelope, 5 gate.
class WaveformIcon : public juce::Component
{
public:
    WaveformIcon();
    ~WaveformIcon() override = default;

    void setShape (int newShape);
    void setLit (bool on);
    int getShape() const noexcept { return shape; }
    bool isLit() const noexcept { return lit; }

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // The shape's path for a symbol of the given size (shape 0 without its dashes).
    static juce::Path makeShapePath (int shape, int w, int h);

    std::function<void()> onClick;

    static constexpr float thickness = 1.25f;

private:
    int shape = 0;
    bool lit = false;
};

// An engraved vertical groove.
class ExtraSeparator : public juce::Component
{
public:
    ExtraSeparator();
    void paint (juce::Graphics& g) override;
};

// An engraved horizontal groove.
class HorizontalSeparator : public juce::Component
{
public:
    HorizontalSeparator();
    void paint (juce::Graphics& g) override;
    void resized() override { repaint(); }
};

// A bracket open at the bottom.
class Link : public juce::Component
{
public:
    Link();
    void paint (juce::Graphics& g) override;
};

// A dark panel whose right half reaches the top while its left half starts lower.
class ModLink : public juce::Component
{
public:
    ModLink();
    void paint (juce::Graphics& g) override;
    static juce::Path makeOutline (float w, float h);
};

// A dark rounded panel behind the arpeggiator's controls.
class RoundedRectangleArp : public juce::Component
{
public:
    RoundedRectangleArp();
    void paint (juce::Graphics& g) override;
};
