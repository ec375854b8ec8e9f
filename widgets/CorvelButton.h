#pragma once

// The editor's on/off switch and push button: a picture button drawn from an off
// and an on image, usually bound to one switch parameter, with the lock and
// MIDI-learn menu of every control. Ordinary clicks go to the editor window's
// button listener, which writes the parameter; only momentary mode writes itself.

#include "processor/CorvelParameters.h"
#include "widgets/LockLearnControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{

class CorvelButton : public juce::ImageButton,
                     public LockLearnControl,
                     private juce::Timer
{
public:
    CorvelButton();
    ~CorvelButton() override;

    // A 50 x 50 toggle bound to the parameter (or to none), clicking on mouse down.
    void setup (CorvelParameterBool* parameter, const juce::Image& offImage, const juce::Image& onImage, int x, int y);
    // A push button reporting to the listener; keeps its images' pixel size until scaled.
    void setupWithListener (const juce::Image& offImage, const juce::Image& onImage, int x, int y,
                            juce::Button::Listener* listener);
    void setButtonImages (const juce::Image& offImage, const juce::Image& onImage);
    // Image pixels per screen pixel: 1, 2 or 3 (anything else is 1).
    void setImageScale (int scale);
    int getImageScale() const noexcept { return imageScale; }

    void addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);
    CorvelParameterBool* getParameter() const noexcept { return parameter; }

    // Shows the bound switch as the sound reads it (on from 0.5 up).
    void updateFromParameter();

    // Without locking enabled the button counts as locked whatever the value.
    void setParameterLocked (bool shouldBeLocked) override;
    void setLeftHanded (bool shouldBeLeftHanded) noexcept { leftHanded = shouldBeLeftHanded; }
    bool isLeftHanded() const noexcept { return leftHanded; }
    void setMomentary (bool shouldBeMomentary) noexcept { momentary = shouldBeMomentary; }
    bool isMomentary() const noexcept { return momentary; }
    void setMenuTargetGrandparent (bool shouldTarget = true) noexcept { menuTargetGrandparent = shouldTarget; }

    void rebuildPopupMenu() override;
    void menuItemChosen (int resultId) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The on image when the toggle state is on, else the off image (no hover image).
    juce::Image getCurrentImage() const;

    static constexpr int pushReleaseMs = 80;
    static constexpr int momentaryReleaseMs = 100;

private:
    void timerCallback() override;
    void writeParameterInGesture (float normalisedValue);

    CorvelParameterBool* parameter = nullptr;
    juce::Image offImage, onImage;
    int imageScale = 1;
    int imageWidth = 1, imageHeight = 1;
    bool momentary = false;
    bool leftHanded = false;
    bool menuTargetGrandparent = false;
    bool normalPressDown = false; // the press in progress was a playing press, not a menu press

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelButton)
};

} // namespace corvel
