#pragma once

// Thin bracket lines that tie a caption to its controls: lines over a group of
// faders that turn down at their ends, gaps for a caption to sit in, a centre tick.
// Each lets clicks through and caches its drawing.

#include <juce_gui_basics/juce_gui_basics.h>

class LabelBracket : public juce::Component
{
public:
    LabelBracket();
    void paint (juce::Graphics& g) override;

    // The bracket's lines for a component of size w x h, as one path of open sub-paths.
    virtual juce::Path makePath (float w, float h) const = 0;

    static constexpr float thickness = 1.25f;
};

// Over the pulse-width faders, with a drop line 54 pixels from its left end.
class PWMT : public LabelBracket
{
public:
    juce::Path makePath (float w, float h) const override;
};

// Over the sub-oscillator's controls.
class SUBOSCT : public LabelBracket
{
public:
    juce::Path makePath (float w, float h) const override;
};

// Around the filter's envelope switches; its left leg is 99 pixels long.
class ENVT : public LabelBracket
{
public:
    juce::Path makePath (float w, float h) const override;
};

// A line with a gap for a caption that turns down at its right end.
class PITCHT : public LabelBracket
{
public:
    juce::Path makePath (float w, float h) const override;
};

// The mirror image of PITCHT, turning down at its left end.
class MODT : public LabelBracket
{
public:
    juce::Path makePath (float w, float h) const override;
};

// Two stepped legs and a centre tick.
class OCTAVET : public LabelBracket
{
public:
    juce::Path makePath (float w, float h) const override;
};

// A short line from the left that turns down at its right end.
class LEFTDOWNT : public LabelBracket
{
public:
    juce::Path makePath (float w, float h) const override;
};

// A plain 1-pixel line.
class HORIZONTALT : public LabelBracket
{
public:
    void paint (juce::Graphics& g) override;
    juce::Path makePath (float w, float h) const override;
};
