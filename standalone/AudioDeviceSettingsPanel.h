#pragma once

// The rows of the audio settings for one device type: output and input devices,
// active channels, sample rate and buffer size, a test tone, an input level meter
// and the device's own control panel. Every change goes straight to the device
// manager; the panel rebuilds itself from the manager's change messages.

#include "standalone/CaptionedControl.h"
#include "standalone/TickBoxList.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace corvel
{

// What the selector hands to its settings panel and the panel to its channel lists.
struct AudioDeviceSetupDetails
{
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0;
    int maxNumInputChannels = 0;
    int minNumOutputChannels = 0;
    int maxNumOutputChannels = 0;
};

// Toggles bit `index` of a channel set, keeping between minCount and maxCount bits
// set: a full set gives up its lowest bit (or its highest, when the new one is
// below the lowest) to make room.
void flipBit (juce::BigInteger& channels, int index, int minCount, int maxCount);

// The buffer sizes offered: powers of two from 16 to 4096.
bool isOfferedBufferSize (int samples);
juce::String bufferSizeText (int samples, double sampleRate);

// The input level beside the input device box, polled 20 times a second.
class CorvelSimpleDeviceManagerInputLevelMeter : public juce::Component, private juce::Timer
{
public:
    explicit CorvelSimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager);
    ~CorvelSimpleDeviceManagerInputLevelMeter() override;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    juce::AudioDeviceManager& deviceManager;
    juce::AudioDeviceManager::LevelMeter::Ptr inputLevelGetter;
    float level = 0.0f; // linear, as last painted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelSimpleDeviceManagerInputLevelMeter)
};

class AudioDeviceSettingsPanel : public juce::Component, public juce::ChangeListener
{
public:
    // The active channels of one side of the current device; row r is channel r.
    class ChannelSelectorListBox : public TickBoxList
    {
    public:
        enum BoxType { audioInputType = 0, audioOutputType = 1 };

        ChannelSelectorListBox (const AudioDeviceSetupDetails& setupDetails, BoxType boxType,
                                const juce::String& noItemsText);
        ~ChannelSelectorListBox() override;

        // Re-reads the channel names of the current device.
        void refresh();
        int getBestHeight (int maximumHeight);
        void flipEnablement (int row) override;

        int getNumRows() override;

    private:
        juce::String getRowName (int row) const override { return items[row]; }
        bool isRowOn (int row) const override;
        void paintRowBackground (juce::Graphics& g, bool rowIsSelected) override;

        const AudioDeviceSetupDetails setup;
        const BoxType type;
        juce::StringArray items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
    };

    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const AudioDeviceSetupDetails& setup);
    ~AudioDeviceSettingsPanel() override;

    void updateAllControls();
    void updateConfig (bool outputChanged, bool inputChanged, bool rateChanged, bool sizeChanged);

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // The controls, for the dialog's owner and for tests; each may be absent.
    juce::ComboBox* getOutputDeviceBox() const { return outputDevice.control.get(); }
    juce::ComboBox* getInputDeviceBox() const { return inputDevice.control.get(); }
    juce::ComboBox* getSampleRateBox() const { return sampleRate.control.get(); }
    juce::ComboBox* getBufferSizeBox() const { return bufferSize.control.get(); }
    juce::Label* getOutputDeviceLabel() const { return outputDevice.label.get(); }
    juce::TextButton* getTestButton() const { return testButton.get(); }
    juce::TextButton* getControlPanelButton() const { return controlPanelButton.get(); }
    juce::TextButton* getResetDeviceButton() const { return resetDeviceButton.get(); }
    ChannelSelectorListBox* getInputChannelsList() const { return inputChannels.control.get(); }
    ChannelSelectorListBox* getOutputChannelsList() const { return outputChannels.control.get(); }

private:
    struct Side;
    static const Side outputSide, inputSide;
    enum class Row { outputDevice, inputDevice, outputChannels, inputChannels, sampleRate, bufferSize, deviceButtons };
    struct Metrics;

    CaptionedControl<juce::ComboBox>& deviceRow (const Side& side);
    CaptionedControl<ChannelSelectorListBox>& channelRow (const Side& side);

    bool wantsDeviceBox (const Side& side) const;
    void updateDeviceBox (const Side& side);
    void updateChannelList (const Side& side, juce::AudioIODevice& device);
    void fillDeviceBox (juce::ComboBox& box, bool inputs);
    void showCorrectDeviceName (const Side& side);
    void updateControlPanelButton();
    void updateResetButton();
    juce::ComboBox& refillSettingBox (CaptionedControl<juce::ComboBox>& row, const char* caption);
    void updateSampleRateComboBox (juce::AudioIODevice& device);
    void updateBufferSizeComboBox (juce::AudioIODevice& device);
    void forgetDevice();

    juce::String applyDeviceChoice (juce::AudioDeviceManager::AudioDeviceSetup& config, bool inputChanged);
    template <typename Field>
    juce::String applySettingChoice (const CaptionedControl<juce::ComboBox>& row,
                                     juce::AudioDeviceManager::AudioDeviceSetup& config, Field juce::AudioDeviceManager::AudioDeviceSetup::*field);

    void showDeviceControlPanel();
    void resetDevice();

    bool placeRow (Row row, juce::Rectangle<int>& column, const Metrics& metrics);
    int getLowestChildBottom() const;

    juce::AudioIODeviceType& type;
    const AudioDeviceSetupDetails setup;

    CaptionedControl<juce::ComboBox> outputDevice, inputDevice, sampleRate, bufferSize;
    std::unique_ptr<juce::TextButton> testButton;
    std::unique_ptr<CorvelSimpleDeviceManagerInputLevelMeter> inputLevelMeter;
    std::unique_ptr<juce::TextButton> controlPanelButton, resetDeviceButton;
    CaptionedControl<ChannelSelectorListBox> inputChannels, outputChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};

} // namespace corvel
