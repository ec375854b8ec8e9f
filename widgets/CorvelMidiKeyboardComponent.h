#pragma once

// The on-screen piano of the KEYS page. It plays notes into the processor's MIDI
// keyboard state (from which the audio thread merges them into each block) and
// shows every note that is on there, whatever its source. It plays and listens as
// the framework's MIDI keyboard does, with its own drawing, a black line along its
// top edge, and held computer-key notes kept when the focus moves elsewhere.

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>

namespace corvel
{

class CorvelMidiKeyboardComponent : public juce::KeyboardComponentBase,
                                    private juce::MidiKeyboardState::Listener,
                                    private juce::Timer
{
public:
    // The framework keyboard's colour ids.
    enum ColourIds
    {
        whiteNoteColourId = 0x1005000,
        blackNoteColourId = 0x1005001,
        keySeparatorLineColourId = 0x1005002,
        mouseOverKeyOverlayColourId = 0x1005003,
        keyDownOverlayColourId = 0x1005004,
        textLabelColourId = 0x1005005,
        shadowColourId = 0x1005006
    };

    static constexpr juce::uint32 backgroundColour = 0xff2c2c2d;
    static constexpr juce::uint32 whiteKeyColour = 0xffeeede2;
    static constexpr juce::uint32 pressedKeyColour = 0xffffa500;
    static constexpr int refreshIntervalMs = 50;

    explicit CorvelMidiKeyboardComponent (juce::MidiKeyboardState& state);
    ~CorvelMidiKeyboardComponent() override;

    void setMidiChannel (int channel);
    int getMidiChannel() const noexcept { return midiChannel; }
    void setMidiChannelsToDisplay (int channelMask);
    void setVelocity (float newVelocity, bool useMousePosition);
    void setKeyPressBaseOctave (int octave);
    int getKeyPressBaseOctave() const noexcept { return keyMappingOctave; }
    void setKeyPressForNote (const juce::KeyPress& key, int noteOffsetFromC);
    void clearKeyMappings();

    // How the keyboard asks whether a computer key is held (the framework's key state by default).
    void setKeyDownQuery (std::function<bool (const juce::KeyPress&)> query);

    // Label font height for a white-key width: 0.9 of it, at most 12.
    static float labelFontHeightForKeyWidth (float keyWidth) noexcept;
    juce::String getWhiteNoteText (int midiNoteNumber) const;

    void drawKeyboardBackground (juce::Graphics&, juce::Rectangle<float> area) override;
    void drawWhiteKey (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area) override;
    void drawBlackKey (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area) override;
    void drawUpDownButton (juce::Graphics&, int width, int height, bool isMouseOver, bool isButtonPressed,
                           bool movesOctavesUp) override;
    virtual void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown,
                                bool isOver, juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown,
                                bool isOver, juce::Colour noteFillColour);

    void resized() override;
    void colourChanged() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    // Keeps held computer-key notes: a musician holds a key and reaches for a knob.
    void focusLost (juce::Component::FocusChangeType) override {}

    // Runs what the refresh timer runs: releases computer-key notes whose key is
    // no longer held (released while another component had the focus), then
    // repaints the keys whose state changed.
    void refresh();

private:
    struct BlackLine : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    void timerCallback() override { refresh(); }
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { noPendingUpdates.store (false); }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { noPendingUpdates.store (false); }

    void updateNoteUnderMouse (const juce::MouseEvent&, bool isDown);
    void updateNoteUnderMouse (juce::Point<float> position, bool isDown, int sourceIndex);
    void repaintNote (int midiNoteNumber);
    void releaseComputerKeysNoLongerHeld();
    bool isComputerKeyDown (const juce::KeyPress& key) const;

    juce::MidiKeyboardState& state;
    int midiChannel = 1;
    int midiInChannelMask = 0xffff;
    int keyMappingOctave = 6;
    float velocity = 1.0f;
    bool useMousePositionForVelocity = true;

    juce::Array<juce::KeyPress> keyPresses;
    juce::Array<int> keyPressNotes;
    juce::BigInteger keysPressed, keysCurrentlyDrawnDown;
    juce::Array<int> mouseOverNotes, mouseDownNotes;
    std::atomic<bool> noPendingUpdates { true };
    std::function<bool (const juce::KeyPress&)> keyDownQuery;

    BlackLine blackLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelMidiKeyboardComponent)
};

} // namespace corvel
