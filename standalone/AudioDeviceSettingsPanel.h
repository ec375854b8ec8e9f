#pragma once

// The rows of the audio settings for one device type: output and input devices,
// active channels, sample rate and buffer size, a test tone, an input level meter
// and the device's own control panel. Every change goes straight to the device
// manager; the panel rebuilds itself from the manager's change messages.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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

// One row name of a tick-box list, dimmed when the row is off.
void drawRowText (juce::Graphics& g, juce::Component& owner, const juce::String& text,
                  juce::Rectangle<int> area, bool on);

// One row of a tick-box list: the tick box right-aligned to the first row height,
// then the name.
void drawTickRow (juce::Graphics& g, juce::ListBox& list, const juce::String& name, int width, int height, bool on);

// The grey text an empty tick-box list shows in its top half.
void paintNoItemsMessage (juce::Graphics& g, juce::ListBox& list, const juce::String& message);

// Toggles bit `index` of a channel set, keeping between minCount and maxCount bits
// set: a full set gives up its lowest bit (or its highest, when the new one is
// below the lowest) to make room.
void flipBit (juce::BigInteger& channels, int index, int minCount, int maxCount);

// The buffer sizes offered: powers of two from 16 to 4096.
bool isOfferedBufferSize (int samples);
juce::String bufferSizeText (int samples, double sampleRate);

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
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelSimpleDeviceManagerInputLevelMeter)
};

class AudioDeviceSettingsPanel : public juce::Component, public juce::ChangeListener
{
public:
    class ChannelSelectorListBox : public juce::ListBox, private juce::ListBoxModel
    {
    public:
        enum BoxType { audioInputType = 0, audioOutputType = 1 };

        ChannelSelectorListBox (const AudioDeviceSetupDetails& setupDetails, BoxType boxType,
                                const juce::String& noItemsText);
        ~ChannelSelectorListBox() override;

        void refresh();
        int getBestHeight (int maximumHeight);
        void flipEnablement (int row);
        const juce::StringArray& getItems() const { return items; }

        void paint (juce::Graphics& g) override;
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
        void returnKeyPressed (int row) override;

    private:
        int getTickX() const { return getRowHeight(); }

        const AudioDeviceSetupDetails setup;
        const BoxType type;
        const juce::String noItemsMessage;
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
    juce::ComboBox* getOutputDeviceBox() const { return outputDeviceBox.get(); }
    juce::ComboBox* getInputDeviceBox() const { return inputDeviceBox.get(); }
    juce::ComboBox* getSampleRateBox() const { return sampleRateBox.get(); }
    juce::ComboBox* getBufferSizeBox() const { return bufferSizeBox.get(); }
    juce::Label* getOutputDeviceLabel() const { return outputDeviceLabel.get(); }
    juce::TextButton* getTestButton() const { return testButton.get(); }
    juce::TextButton* getControlPanelButton() const { return controlPanelButton.get(); }
    juce::TextButton* getResetDeviceButton() const { return resetDeviceButton.get(); }
    ChannelSelectorListBox* getInputChannelsList() const { return inputChannelsList.get(); }
    ChannelSelectorListBox* getOutputChannelsList() const { return outputChannelsList.get(); }

private:
    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateControlPanelButton();
    void updateResetButton();
    void updateSampleRateComboBox (juce::AudioIODevice& device);
    void updateBufferSizeComboBox (juce::AudioIODevice& device);
    void addNamesToDeviceBox (juce::ComboBox& box, bool inputs);
    void showCorrectDeviceName (juce::ComboBox* box, bool input);
    void showDeviceControlPanel();
    void resetDevice();
    int getLowestChildBottom() const;

    juce::AudioIODeviceType& type;
    const AudioDeviceSetupDetails setup;

    std::unique_ptr<juce::ComboBox> outputDeviceBox, inputDeviceBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
        inputChannelsLabel, outputChannelsLabel;
    std::unique_ptr<juce::TextButton> testButton;
    std::unique_ptr<CorvelSimpleDeviceManagerInputLevelMeter> inputLevelMeter;
    std::unique_ptr<juce::TextButton> controlPanelButton, resetDeviceButton;
    std::unique_ptr<ChannelSelectorListBox> inputChannelsList, outputChannelsList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};

} // namespace corvel
