#pragma once

// Owns the instrument in the standalone program: makes the processor, drives it
// from the computer's audio and MIDI devices through a processor player, keeps the
// device setup and the instrument's state in the standalone properties file, and
// offers the state dialogs and the "Audio/MIDI Settings" dialog.

#include "standalone/CorvelAudioDeviceSelectorComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace corvel
{

// The standalone properties file: "TAVO.settings" in ~/.config/Velmora.
juce::PropertiesFile::Options standalonePropertiesOptions();

class CorvelStandalonePluginHolder : public juce::AudioIODeviceCallback, private juce::Value::Listener
{
public:
    struct ChannelConfiguration
    {
        int numIns = 0;
        int numOuts = 0;
    };

    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;
    // Fills the device manager's device types; empty means the platform's own.
    using DeviceTypeFactory = std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)>;

    // Splits device callbacks so the processor never gets more than the buffer
    // size the device started with.
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& innerCallback) : inner (innerCallback) {}

        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                               int numOutputs, int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;

        // For tests and callers without a device: what a device start would set.
        void prepare (int maximumBlockSize, int numInputs, int numOutputs);

    private:
        juce::AudioIODeviceCallback& inner;
        int maximumSize = 0;
        std::vector<const float*> storedInputChannels;
        std::vector<float*> storedOutputChannels;
    };

    class SettingsComponent : public juce::Component
    {
    public:
        SettingsComponent (CorvelStandalonePluginHolder& holder, juce::AudioDeviceManager& manager,
                           int maxInputs, int maxOutputs);
        ~SettingsComponent() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void childBoundsChanged (juce::Component* child) override;
        void setToRecommendedSize();

        CorvelAudioDeviceSelectorComponent& getDeviceSelector() { return deviceSelector; }

    private:
        CorvelStandalonePluginHolder& owner;
        CorvelAudioDeviceSelectorComponent deviceSelector;
        bool isResizing = false;
    };

    CorvelStandalonePluginHolder (juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                                  const juce::String& preferredDefaultDeviceName,
                                  const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup,
                                  const juce::Array<ChannelConfiguration>& channels,
                                  ProcessorFactory processorFactory, DeviceTypeFactory deviceTypes = {});
    ~CorvelStandalonePluginHolder() override;

    void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);

    virtual void createPlugin();
    virtual void deletePlugin();
    void startPlaying();
    void stopPlaying();

    void savePluginState();
    void reloadPluginState();
    void saveAudioDeviceState();
    void reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                 const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup);

    juce::File getLastFile() const;
    void setLastFile (const juce::FileChooser& chooser);
    static juce::String getFilePatterns (const juce::String& fileSuffix);
    // Replaces the file's content through a temporary file beside it; false, with
    // the old file left whole, when any byte could not be written.
    static bool writeStateFile (const juce::File& file, const juce::MemoryBlock& data);
    void askUserToSaveState (const juce::String& fileSuffix = {});
    void askUserToLoadState (const juce::String& fileSuffix = {});

    void showAudioSettingsDialog();

    juce::AudioProcessor* getProcessor() const { return processor.get(); }
    juce::PropertySet* getSettings() const { return settings.get(); }
    juce::AudioDeviceManager& getDeviceManager() { return deviceManager; }
    juce::Value& getMuteInputValue() { return shouldMuteInput; }
    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    // Device callbacks, reached through the size enforcer.
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    class DeviceManager : public juce::AudioDeviceManager
    {
    public:
        explicit DeviceManager (DeviceTypeFactory factory) : typeFactory (std::move (factory)) {}
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

    private:
        DeviceTypeFactory typeFactory;
    };

    void valueChanged (juce::Value& value) override;
    void chooseStateFile (const juce::String& title, int modeFlags, const juce::String& fileSuffix,
                          std::function<void (const juce::File&)> useFile);
    static void showStateFileError (const char* title, const char* message);
    int getMaximumChannelsToOffer (bool isInput) const;

    juce::OptionalScopedPointer<juce::PropertySet> settings;
    ProcessorFactory makeProcessor;
    std::unique_ptr<juce::AudioProcessor> processor;
    DeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<ChannelConfiguration> channelConfiguration;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> emptyBuffer;
    std::unique_ptr<juce::FileChooser> stateFileChooser;
    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> preferredSetupOptions;
    CallbackMaxSizeEnforcer maxSizeEnforcer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelStandalonePluginHolder)
};

} // namespace corvel
