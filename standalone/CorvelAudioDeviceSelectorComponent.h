/*
 * Puts a device manager's choices on screen as a column of optional and fixed rows, with a nested
 * list box for the MIDI inputs. The public updateAllControls reads everything again from the
 * manager, while the private update methods carry a user's choice the other way. Both directions
 * share the id scheme of the combo boxes and the copied device lists, which are refreshed
 * together. The getters hand out non-owning pointers, and those for the type box, panel and MIDI
 * output box can be null.
 */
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
    class MidiInputSelectorComponentListBox : public juce::ListBox, private juce::ListBoxModel
    {
    public:
        MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager, const juce::String& noItemsText);
        ~MidiInputSelectorComponentListBox() override;

        void updateDevices();
        int getBestHeight (int preferredHeight);
        void flipEnablement (int row);
        const juce::Array<juce::MidiDeviceInfo>& getItems() const { return items; }

        void paint (juce::Graphics& g) override;
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
        void returnKeyPressed (int row) override;

    private:
        int getTickX() const { return getRowHeight(); }

        // Held by reference, so the manager must outlive the list.
        juce::AudioDeviceManager& deviceManager;
        const juce::String noItemsMessage;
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

    juce::ComboBox* getDeviceTypeBox() const { return deviceTypeBox.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const { return settingsPanel.get(); }
    MidiInputSelectorComponentListBox* getMidiInputsList() const { return midiInputsList.get(); }
    juce::ComboBox* getMidiOutputBox() const { return midiOutputBox.get(); }

private:
    void updateDeviceType();
    void updateMidiOutput();

    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<juce::ComboBox> deviceTypeBox;
    std::unique_ptr<juce::Label> deviceTypeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    // The type name settingsPanel was last built for. updateAllControls compares it with the
    // manager's current type to decide whether to rebuild.
    juce::String settingsPanelType;
    const int itemHeight = 24;
    // Declared outputs first, while the constructor takes inputs first; take care with the order,
    // since all four are plain ints.
    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    juce::Array<juce::MidiDeviceInfo> currentMidiOutputs;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputsList;
    std::unique_ptr<juce::ComboBox> midiOutputBox;
    std::unique_ptr<juce::Label> midiInputsLabel, midiOutputLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelAudioDeviceSelectorComponent)
};

} // namespace corvel
