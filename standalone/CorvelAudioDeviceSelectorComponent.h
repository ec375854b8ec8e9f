#pragma once

// The content of the standalone program's audio and MIDI settings: the device
// type, the settings panel of the current type, the MIDI inputs and (optionally)
// the MIDI output. Works directly on the device manager and rebuilds its rows from
// the manager's change messages; it stores nothing itself.

#include "standalone/AudioDeviceSettingsPanel.h"

namespace corvel
{

class CorvelAudioDeviceSelectorComponent : public juce::Component, public juce::ChangeListener
{
public:
    // The MIDI inputs the system offers; ticking one enables it in the device manager.
    class MidiInputSelectorComponentListBox : public TickBoxList
    {
    public:
        MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager, const juce::String& noItemsText);
        ~MidiInputSelectorComponentListBox() override;

        // Re-reads the inputs; the owner updates the content and repaints.
        void updateDevices();
        int getBestHeight (int preferredHeight);
        void flipEnablement (int row) override;

        int getNumRows() override;

    private:
        juce::String getRowName (int row) const override { return items.getReference (row).name; }
        bool isRowOn (int row) const override;
        void paintRowBackground (juce::Graphics& g, bool rowIsSelected) override;

        juce::AudioDeviceManager& deviceManager;
        // A copy from the last updateDevices call; row numbers index into it.
        juce::Array<juce::MidiDeviceInfo> items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
    };

    CorvelAudioDeviceSelectorComponent (juce::AudioDeviceManager& manager, int minInputChannels, int maxInputChannels,
                                        int minOutputChannels, int maxOutputChannels, bool showMidiOutput);
    ~CorvelAudioDeviceSelectorComponent() override;

    static juce::String getNoDeviceString();
    int getItemHeight() const { return itemHeight; }

    void updateAllControls();
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::ComboBox* getDeviceTypeBox() const { return deviceType.control.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const { return settingsPanel.get(); }
    MidiInputSelectorComponentListBox* getMidiInputsList() const { return midiInputs.control.get(); }
    juce::ComboBox* getMidiOutputBox() const { return midiOutput.control.get(); }

private:
    enum class Row { deviceType, settingsPanel, midiInputs, midiOutput };

    AudioDeviceSetupDetails getSetupDetails() const;
    void rebuildSettingsPanelIfTypeChanged();
    void refillMidiOutputBox();
    void updateDeviceType();
    void updateMidiOutput();
    bool placeRow (Row row, juce::Rectangle<int>& column);

    juce::AudioDeviceManager& deviceManager;
    CaptionedControl<juce::ComboBox> deviceType;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    juce::String settingsPanelType; // the device type settingsPanel was built for
    const int itemHeight = 24;
    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    juce::Array<juce::MidiDeviceInfo> currentMidiOutputs; // item id = index + 1
    CaptionedControl<MidiInputSelectorComponentListBox> midiInputs;
    CaptionedControl<juce::ComboBox> midiOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelAudioDeviceSelectorComponent)
};

} // namespace corvel
