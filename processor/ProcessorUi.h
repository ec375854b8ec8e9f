#pragma once

// What a processor owns for its editor but cannot build itself, since those classes
// live in the layers above this one: the look-and-feel, the store of decoded images,
// the update notices, and the editor it returns to the host. The editor library makes
// them (editor/VeskProcessorUi.h); whoever makes the processor passes that factory to
// it. A processor made without one (a headless test, a benchmark) has no editor.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VeskProcessor;

namespace corvel
{

class CorvelLookAndFeel;
class PluginNotifications;
class SharedData;

class ProcessorUi
{
public:
    virtual ~ProcessorUi() = default;

    virtual CorvelLookAndFeel& getLookAndFeel() noexcept = 0;
    virtual PluginNotifications& getNotifications() noexcept = 0;
    virtual const std::shared_ptr<SharedData>& getSharedData() const noexcept = 0;

    // Here and now, on the calling thread: the settings load at start-up.
    virtual void applyBrightnessContrast (float brightness, float contrast) = 0;
    // Once the processor is complete: starts the notice fetch.
    virtual void start() = 0;
    virtual juce::AudioProcessorEditor* createEditor (VeskProcessor& processor) = 0;
};

// Called while the processor is built, where it used to build these parts itself.
using ProcessorUiFactory = std::unique_ptr<ProcessorUi> (*)();

} // namespace corvel
