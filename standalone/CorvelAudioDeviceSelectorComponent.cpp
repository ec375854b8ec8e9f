/*
 * Builds the settings rows around one AudioDeviceManager and keeps them in step with it. A click
 * or selection writes to the manager, whose change message comes back through
 * changeListenerCallback to updateAllControls, which reads the state again and ends in resized.
 * Combo box ids are list indexes plus one, so a handler has to look an id up in the same list that
 * filled the box. The nested MIDI list acts as its own model and works from a copied device list,
 * which updateAllControls reloads.
 */
#include "standalone/CorvelAudioDeviceSelectorComponent.h"

namespace corvel
{

// --- MIDI input list ------------------------------------------------------------

using MidiList = CorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox;

// The list box starts with a null model because its ListBoxModel base is constructed after it. The
// devices are read before setModel, so the rows exist when the list first asks for them.
MidiList::MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager, const juce::String& noItemsText)
    : juce::ListBox ({}, nullptr), deviceManager (manager), noItemsMessage (noItemsText)
{
    updateDevices();
    setModel (this);
    setOutlineThickness (1);
}

MidiList::~MidiInputSelectorComponentListBox() = default;

// Replaces only the copied list. The caller must follow with updateContent, or the list box keeps
// the old row count.
void MidiList::updateDevices() { items = juce::MidiInput::getAvailableDevices(); }

int MidiList::getBestHeight (int preferredHeight)
{
    const int outline = getOutlineThickness() * 2;
    // With 22-pixel rows and a 1-pixel outline, 5 rows give 112, and 20 rows (442) are cut to a
    // preferred 192. An empty list or a negative preferred height still gets two rows, 46.
    return juce::jmax (getRowHeight() * 2 + outline, juce::jmin (getRowHeight() * getNumRows() + outline, preferredHeight));
}

int MidiList::getNumRows() { return items.size(); }

void MidiList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A list box may ask for rows past the last item when it is taller than its content.
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const auto& item = items.getReference (row);
    // The tick is read from the manager at paint time and not kept in items, so a repaint is
    // enough to show a changed state.
    drawTickRow (g, *this, item.name, width, height, deviceManager.isMidiInputDeviceEnabled (item.identifier));
}

void MidiList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    // The tick box is as wide as the row is high: in a 22-pixel row a click at x = 10 toggles the
    // device, one at x = 40 only selects the row.
    if (e.x < getTickX())
        flipEnablement (row);
}

void MidiList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { flipEnablement (row); }
void MidiList::returnKeyPressed (int row) { flipEnablement (row); }

void MidiList::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);
    if (items.isEmpty())
        paintNoItemsMessage (g, *this, noItemsMessage);
}

void MidiList::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;
    const auto identifier = items[row].identifier;
    deviceManager.setMidiInputDeviceEnabled (identifier, ! deviceManager.isMidiInputDeviceEnabled (identifier));
}

// --- selector -------------------------------------------------------------------

juce::String CorvelAudioDeviceSelectorComponent::getNoDeviceString()
{
    return "<< " + juce::translate ("none") + " >>";
}

CorvelAudioDeviceSelectorComponent::CorvelAudioDeviceSelectorComponent (juce::AudioDeviceManager& manager,
                                                                        int minInputs, int maxInputs,
                                                                        int minOutputs, int maxOutputs,
                                                                        bool showMidiOutput)
    : deviceManager (manager),
      minOutputChannels (minOutputs),
      maxOutputChannels (maxOutputs),
      minInputChannels (minInputs),
      maxInputChannels (maxInputs)
{
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // With a single type there is nothing to choose, so the box stays null and updateAllControls
    // falls back to type index 0.
    if (types.size() > 1)
    {
        deviceTypeBox = std::make_unique<juce::ComboBox>();
        // A ComboBox uses id 0 for "nothing selected", hence i + 1. Skipping an unnamed type does
        // not shift the ids of the types after it.
        for (int i = 0; i < types.size(); ++i)
            if (types.getUnchecked (i)->getTypeName().isNotEmpty())
                deviceTypeBox->addItem (types.getUnchecked (i)->getTypeName(), i + 1);
        addAndMakeVisible (deviceTypeBox.get());
        deviceTypeBox->onChange = [this] { updateDeviceType(); };

        deviceTypeLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Audio device type:"));
        deviceTypeLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeLabel->attachToComponent (deviceTypeBox.get(), true);
    }

    midiInputsList = std::make_unique<MidiInputSelectorComponentListBox> (
        deviceManager, "(" + juce::translate ("No MIDI inputs available") + ")");
    addAndMakeVisible (midiInputsList.get());
    midiInputsLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Active MIDI inputs:"));
    midiInputsLabel->setJustificationType (juce::Justification::topRight);
    midiInputsLabel->attachToComponent (midiInputsList.get(), true);

    if (showMidiOutput)
    {
        midiOutputBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (midiOutputBox.get());
        midiOutputBox->onChange = [this] { updateMidiOutput(); };
        midiOutputLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("MIDI Output:"));
        midiOutputLabel->attachToComponent (midiOutputBox.get(), true);
    }

    // Registered once the MIDI list exists, because updateAllControls uses midiInputsList without
    // a null check.
    deviceManager.addChangeListener (this);
    updateAllControls();
}

CorvelAudioDeviceSelectorComponent::~CorvelAudioDeviceSelectorComponent()
{
    // Ends the callbacks before the controls they use are destroyed. Each label then goes before
    // the component it is attached to.
    deviceManager.removeChangeListener (this);
    midiOutputLabel.reset();
    midiInputsLabel.reset();
    midiOutputBox.reset();
    midiInputsList.reset();
    currentMidiOutputs.clear();
    settingsPanel.reset();
    deviceTypeLabel.reset();
    deviceTypeBox.reset();
}

void CorvelAudioDeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*) { updateAllControls(); }

void CorvelAudioDeviceSelectorComponent::updateAllControls()
{
    const auto currentType = deviceManager.getCurrentAudioDeviceType();
    // setText also selects the item with that text, which sets the id read below. A notification
    // here would run updateDeviceType, turning a refresh into a change of type.
    if (deviceTypeBox != nullptr)
        deviceTypeBox->setText (currentType, juce::dontSendNotification);

    // The panel holds a reference to its device type, so another type needs a new panel. For the
    // same type it is kept and follows the manager's messages itself.
    if (settingsPanel == nullptr || settingsPanelType != currentType)
    {
        settingsPanelType = currentType;
        settingsPanel.reset();

        // If no item matches, the id is 0 and the index -1. The array returns null for an index
        // out of range, so no panel is made and the next refresh tries again.
        const int typeIndex = deviceTypeBox == nullptr ? 0 : deviceTypeBox->getSelectedId() - 1;
        if (auto* type = deviceManager.getAvailableDeviceTypes()[typeIndex])
        {
            AudioDeviceSetupDetails details;
            details.manager = &deviceManager;
            details.minNumInputChannels = minInputChannels;
            details.maxNumInputChannels = maxInputChannels;
            details.minNumOutputChannels = minOutputChannels;
            details.maxNumOutputChannels = maxOutputChannels;

            settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (*type, details);
            addAndMakeVisible (settingsPanel.get());
            settingsPanel->updateAllControls();
        }
    }

    midiInputsList->updateDevices();
    midiInputsList->updateContent();
    // Enabled states can change while the row count stays the same, so the repaint is requested
    // explicitly.
    midiInputsList->repaint();

    if (midiOutputBox != nullptr)
    {
        midiOutputBox->clear();
        // Kept as a member so that updateMidiOutput can map ids back: id 3 is
        // currentMidiOutputs[2].
        currentMidiOutputs = juce::MidiOutput::getAvailableDevices();
        midiOutputBox->addItem (getNoDeviceString(), -1);
        midiOutputBox->addSeparator();

        const auto defaultOutput = deviceManager.getDefaultMidiOutputIdentifier();
        for (int i = 0; i < currentMidiOutputs.size(); ++i)
        {
            const auto& output = currentMidiOutputs.getReference (i);
            if (output.name.isNotEmpty())
                midiOutputBox->addItem (output.name, i + 1);
            if (defaultOutput.isNotEmpty() && output.identifier == defaultOutput)
                midiOutputBox->setSelectedId (i + 1);
        }
    }

    resized();
}

void CorvelAudioDeviceSelectorComponent::updateDeviceType()
{
    if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeBox->getSelectedId() - 1])
    {
        // With the panel gone, updateAllControls builds a new one even if the type name equals
        // settingsPanelType.
        settingsPanel.reset();
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        updateAllControls(); // the type may not have changed: rebuild anyway
    }
}

void CorvelAudioDeviceSelectorComponent::updateMidiOutput()
{
    const int id = midiOutputBox->getSelectedId();
    // Id -1 is the no-device row. Any other id is checked against the copied list, and one out of
    // range becomes an empty identifier.
    if (id == -1)
        deviceManager.setDefaultMidiOutputDevice ({});
    else
        deviceManager.setDefaultMidiOutputDevice (juce::isPositiveAndBelow (id - 1, currentMidiOutputs.size())
                                                      ? currentMidiOutputs[id - 1].identifier
                                                      : juce::String());
}

void CorvelAudioDeviceSelectorComponent::resized()
{
    // A column used up from the top, so r.getY() is the running position and 3000 is just ample
    // height. The 35% on the left holds the attached labels: at width 500 the column starts at 175
    // and is 300 wide.
    juce::Rectangle<int> r (proportionOfWidth (0.35f), 15, proportionOfWidth (0.6f), 3000);
    const int space = itemHeight / 4;

    if (deviceTypeBox != nullptr)
    {
        deviceTypeBox->setBounds (r.removeFromTop (itemHeight));
        r.removeFromTop (space * 3);
    }

    if (settingsPanel != nullptr)
    {
        // The panel lays itself out first because its own height is read next and kept; only its
        // position and width are set here.
        settingsPanel->resized();
        settingsPanel->setBounds (r.removeFromTop (settingsPanel->getHeight()).withX (0).withWidth (getWidth()));
        r.removeFromTop (space);
    }

    midiInputsList->setRowHeight (juce::jmin (22, itemHeight));
    // The list gets at most 8 * 24 = 192 pixels, or less if the current height leaves less room
    // after the gap and the bottom margin.
    midiInputsList->setBounds (r.removeFromTop (
        midiInputsList->getBestHeight (juce::jmin (itemHeight * 8, getHeight() - r.getY() - space - itemHeight))));
    r.removeFromTop (space);

    if (midiOutputBox != nullptr)
        midiOutputBox->setBounds (r.removeFromTop (itemHeight));

    r.removeFromTop (itemHeight);
    // A changed height makes setSize call resized again. With the MIDI output row, each pass can
    // let the list grow by up to 24 pixels, until its rows fit or it reaches 192; then the height
    // repeats and the calls stop.
    setSize (getWidth(), r.getY());
}

} // namespace corvel
