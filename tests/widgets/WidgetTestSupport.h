#pragma once

// What the control tests share: a processor holding a few real parameters, a
// stand-in for the editor window (it writes parameters from the controls'
// callbacks the way the window does and keeps the messages it hears), a recorder
// of what a host sees, wheel details, and film strips whose frame k is a
// solid colour that names k.

#include "GuiTestSupport.h"
#include "StubProcessor.h"
#include "processor/CorvelParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tavo::test
{

inline juce::ParameterID pid (const juce::String& name)
{
    return { name.removeCharacters (" "), 1 };
}

// Parameters owned by a processor, so gestures and host notifications work as in the plug-in.
struct ParameterHost : StubProcessor<>
{
    ParameterHost()
    {
        addParameter (level = new corvel::CorvelParameterFloat (pid ("Level"), 0.25f, {},
                                                                corvel::CorvelParameterFloat::Type::percent, { 0.0f, 1.0f }));
        addParameter (toggle = new corvel::CorvelParameterBool (pid ("Chorus Model"), false, {}, { "Q6", "Q60" }));
        addParameter (octave = new corvel::CorvelParameterChoice (pid ("Octave"), 0.5f, {}, { "DOWN", "NORMAL", "UP" }));
        addParameter (wave = new corvel::CorvelParameterChoice (pid ("LFO Wave"), 0.0f, {},
                                                                { "SINE", "TRIANGLE", "SQUARE", "SAW UP", "SAW DOWN", "S&H" }));
    }
    const juce::String getName() const override { return "host"; }

    corvel::CorvelParameterFloat* level = nullptr;
    corvel::CorvelParameterBool* toggle = nullptr;
    corvel::CorvelParameterChoice* octave = nullptr;
    corvel::CorvelParameterChoice* wave = nullptr;
};

// What a host records of one parameter: gesture brackets and values, in order.
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    explicit HostRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { events.push_back ("set " + juce::String (value, 3)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::String joined() const
    {
        juce::StringArray a;
        for (const auto& e : events)
            a.add (e);
        return a.joinIntoString (", ");
    }

    juce::AudioProcessorParameter& parameter;
    std::vector<juce::String> events;
};

// The editor window's part in the controls' life: a change gesture around a drag,
// the value with host notification in between, one gesture per click or pick.
struct WindowStandIn : juce::Slider::Listener, juce::Button::Listener, juce::ComboBox::Listener, juce::ActionListener
{
    juce::RangedAudioParameter* parameterOf (juce::Component* c) const
    {
        for (auto& [component, parameter] : bindings)
            if (component == c)
                return parameter;
        return nullptr;
    }
    void bind (juce::Component& c, juce::RangedAudioParameter& p) { bindings.push_back ({ &c, &p }); }

    void sliderDragStarted (juce::Slider* s) override
    {
        if (auto* p = parameterOf (s))
            p->beginChangeGesture();
    }
    void sliderDragEnded (juce::Slider* s) override
    {
        if (auto* p = parameterOf (s))
            p->endChangeGesture();
    }
    void sliderValueChanged (juce::Slider* s) override
    {
        if (auto* p = parameterOf (s))
            p->setValueNotifyingHost (static_cast<float> (s->getValue()));
    }
    void buttonClicked (juce::Button* b) override
    {
        ++clicks;
        if (auto* p = parameterOf (b))
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (b->getToggleState() ? 1.0f : 0.0f);
            p->endChangeGesture();
        }
    }
    void comboBoxChanged (juce::ComboBox* box) override
    {
        ++picks;
        if (auto* p = parameterOf (box))
        {
            const auto steps = p->getNumSteps();
            p->beginChangeGesture();
            p->setValueNotifyingHost (steps > 1 ? static_cast<float> (box->getSelectedId() - 1) / static_cast<float> (steps - 1) : 0.0f);
            p->endChangeGesture();
        }
    }
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    std::vector<std::pair<juce::Component*, juce::RangedAudioParameter*>> bindings;
    juce::StringArray messages;
    int clicks = 0;
    int picks = 0;
};

inline juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f, bool reversed = false)
{
    juce::MouseWheelDetails w;
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    w.isReversed = reversed;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

// Frame k of n is a solid colour whose red and green name k (red = k, green = 255 - k).
inline juce::Colour frameColour (int k)
{
    return juce::Colour (static_cast<juce::uint8> (k), static_cast<juce::uint8> (255 - k), static_cast<juce::uint8> (40));
}

inline juce::Image makeFilmStrip (int frames, int frameWidth, int frameHeight)
{
    juce::Image strip (juce::Image::ARGB, frameWidth, frames * frameHeight, true);
    juce::Graphics g (strip);
    for (int k = 0; k < frames; ++k)
    {
        g.setColour (frameColour (k));
        g.fillRect (0, k * frameHeight, frameWidth, frameHeight);
    }
    return strip;
}

inline juce::Image solidImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

} // namespace tavo::test
