#pragma once

// A titled frame around one synthesizer section, in the colour the current colour
// scheme gives that section, and the fine dot texture laid over the frames and the
// main area.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// White dots of 1 to 4 % alpha over a fraction `opacity` of the pixels. The pattern
// comes from a fixed seed, so every repaint gives the same dots. Lets clicks through.
class TextureOverlay : public juce::Component
{
public:
    explicit TextureOverlay (float opacity);
    ~TextureOverlay() override = default;

    void setOpacity (float newOpacity);
    float getOpacity() const noexcept { return opacity; }

    void paint (juce::Graphics& g) override;

    static constexpr juce::int64 seed = 0xA11CE5ED;

private:
    float opacity;
};

class SectionBox : public juce::Component
{
public:
    SectionBox();
    ~SectionBox() override = default;

    void setColour (juce::Colour newColour);
    void setTitle (const juce::String& newTitle);
    void setLastInRow (bool last);

    juce::Colour getColour() const noexcept { return colour; }
    const juce::String& getTitle() const noexcept { return title; }
    bool isLastInRow() const noexcept { return lastInRow; }

    // Light section colours get dark title text and dark ones light text.
    static juce::Colour titleTextColourFor (juce::Colour sectionColour);
    // Only the title band and the bottom band open the colour editor.
    static bool isColourEditZone (int y, int frameHeight) noexcept { return y < 26 || y > frameHeight - 15; }

    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The colour editor's three answers: a live change, a commit (which writes the
    // colour into the scheme through onColourChange) and a cancel (which puts back the
    // colour the frame had when the editor opened).
    void previewColour (juce::Colour c);
    void commitColour (juce::Colour c);
    void cancelColourEdit();

    // Receives the colour the user committed in the colour editor.
    std::function<void (juce::Colour)> onColourChange;
    // Opens the colour editor for this frame; the colour editor fills it in.
    std::function<void (SectionBox&)> onColourEditRequested;

    static constexpr juce::uint32 startArgb = 0xff8f3233;
    static constexpr juce::uint32 darkTextArgb = 0xff2b2a27;
    static constexpr juce::uint32 lightTextArgb = 0xfff0f0f0;
    static constexpr juce::uint32 sideLineArgb = 0xffc7c7c7;
    static constexpr float titleHeight = 15.5f;

private:
    juce::Colour colour { startArgb };
    juce::Colour colourAtEditStart { startArgb };
    bool lastInRow = false;
    juce::String title { "NA" };
    TextureOverlay titleBandTexture { 0.03f };
    TextureOverlay bottomBandTexture { 0.03f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionBox)
};
