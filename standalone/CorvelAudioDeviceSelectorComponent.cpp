/*
 * Shows one column of audio and MIDI settings over a shared juce::AudioDeviceManager and holds no
 * settings of its own. A choice in a row is written to the manager; the manager's change message
 * then leads to updateAllControls(), which refills the rows and lays them out again. Box item ids
 * are list indices plus one, so a box and the list behind it have to be filled from the same
 * reading. The settings panel is the one part that is replaced as a whole, when the device type
 * differs from the one it was built for. The layout sets the component's own height from the rows
 * that show.
 */
#include "standalone/CorvelAudioDeviceSelectorComponent.h"

#include <algorithm>

namespace corvel
{

// --- MIDI input list ------------------------------------------------------------

using MidiList = CorvelAudioDeviceSelectorComponent::MidiInputSelectorComponentListBox;

MidiList::MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager, const juce::String& noItemsText)
    : TickBoxList (noItemsText), deviceManager (manager)
{
    // The devices are read first, so getNumRows() already has its real answer when
    // becomeOwnModel() runs.
    updateDevices();
    becomeOwnModel();
}

MidiList::~MidiInputSelectorComponentListBox() = default;

void MidiList::updateDevices() { items = juce::MidiInput::getAvailableDevices(); }

// At least two rows tall, so an empty list has room for its message.
int MidiList::getBestHeight (int preferredHeight)
{
    const int outline = 2 * getOutlineThickness();
    const int allRows = getNumRows() * getRowHeight() + outline;
    // With 22-pixel rows and a 1-pixel outline, no devices give 46, five give 112, and ten give
    // 222, which a preferred height of 192 cuts to 192. The two-row minimum wins even over a
    // negative preferredHeight.
    return juce::jmax (2 * getRowHeight() + outline, juce::jmin (allRows, preferredHeight));
}

int MidiList::getNumRows() { return items.size(); }

bool MidiList::isRowOn (int row) const
{
    // The tick is read from the manager on each call, so there is no copy to keep in step. The row
    // must be a valid index into items.
    return deviceManager.isMidiInputDeviceEnabled (items.getReference (row).identifier);
}

void MidiList::paintRowBackground (juce::Graphics& g, bool rowIsSelected)
{
    constexpr float selectionOpacity = 0.3f;
    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (selectionOpacity));
}

void MidiList::flipEnablement (int row)
{
    // A row outside the current items, -1 included, changes nothing.
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;
    const auto& identifier = items.getReference (row).identifier;
    // The new state is the opposite of what the manager reports now. The tick is not repainted
    // here: the manager's change message does that through updateAllControls().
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
    // A type box only when there is a choice; item id = the type's index + 1.
    const auto& types = deviceManager.getAvailableDeviceTypes();
    if (types.size() > 1)
    {
        auto& box = deviceType.make (*this, std::make_unique<juce::ComboBox>(), juce::translate ("Audio device type:"),
                                     juce::Justification::centredRight);
        int id = 0;
        for (auto* each : types)
        {
            // Unnamed types are counted too, so an id stays index + 1 when one is left out: with
            // the second of three types unnamed, the box holds ids 1 and 3.
            ++id;
            if (each->getTypeName().isNotEmpty())
                box.addItem (each->getTypeName(), id);
        }
        box.onChange = [this] { updateDeviceType(); };
    }

    midiInputs.make (*this,
                     std::make_unique<MidiInputSelectorComponentListBox> (
                         deviceManager, "(" + juce::translate ("No MIDI inputs available") + ")"),
                     juce::translate ("Active MIDI inputs:"), juce::Justification::topRight);

    if (showMidiOutput)
        midiOutput.make (*this, std::make_unique<juce::ComboBox>(), juce::translate ("MIDI Output:"))
            .onChange = [this] { updateMidiOutput(); };

    // Listening starts once the rows exist, because updateAllControls() uses the MIDI list without
    // a null test. The first fill is called directly, as no change message has come yet.
    deviceManager.addChangeListener (this);
    updateAllControls();
}

CorvelAudioDeviceSelectorComponent::~CorvelAudioDeviceSelectorComponent()
{
    // Done before the members are destroyed, so that no later change message reaches a component
    // that is gone.
    deviceManager.removeChangeListener (this);
}

void CorvelAudioDeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*) { updateAllControls(); }

AudioDeviceSetupDetails CorvelAudioDeviceSelectorComponent::getSetupDetails() const
{
    // Filled by position: the struct takes inputs before outputs, while this class declares its
    // output limits first.
    return { &deviceManager, minInputChannels, maxInputChannels, minOutputChannels, maxOutputChannels };
}

void CorvelAudioDeviceSelectorComponent::updateAllControls()
{
    // Setting the text also selects the item with that name, and
    // rebuildSettingsPanelIfTypeChanged() reads that selection, so this has to come first. It is
    // done silently, or it would run updateDeviceType() as if the user had chosen.
    if (deviceType.exists())
        deviceType.control->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    rebuildSettingsPanelIfTypeChanged();

    auto& inputs = *midiInputs.control;
    // Three steps: read the devices, let the list box take the new row count, and repaint for
    // ticks that changed while the count did not.
    inputs.updateDevices();
    inputs.updateContent();
    inputs.repaint();

    if (midiOutput.exists())
        refillMidiOutputBox();

    // Called by hand because a row's height can change while the component's own size does not,
    // and then the framework would not lay it out.
    resized();
}

void CorvelAudioDeviceSelectorComponent::rebuildSettingsPanelIfTypeChanged()
{
    const auto current = deviceManager.getCurrentAudioDeviceType();
    // A panel of the same type is kept. A null panel is tried again on each update, even if the
    // type name is unchanged.
    if (settingsPanel != nullptr && settingsPanelType == current)
        return;

    settingsPanelType = current;
    settingsPanel.reset();

    // Id 2 is index 1. Without a type box there is at most one type, at index 0. With nothing
    // selected the id is 0 and the index -1, for which the array returns null, so no panel is
    // made.
    const int typeIndex = deviceType.exists() ? deviceType.control->getSelectedId() - 1 : 0;
    auto* type = deviceManager.getAvailableDeviceTypes()[typeIndex];
    if (type == nullptr)
        return;

    settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (*type, getSetupDetails());
    addAndMakeVisible (*settingsPanel);
    settingsPanel->updateAllControls();
}

void CorvelAudioDeviceSelectorComponent::refillMidiOutputBox()
{
    auto& box = *midiOutput.control;
    box.clear();
    // Kept as a member because updateMidiOutput() looks ids up in it; it must be replaced whenever
    // the box is refilled.
    currentMidiOutputs = juce::MidiOutput::getAvailableDevices();

    // The "none" row needs an id of its own: 0 means no selection to a ComboBox, and 1 upwards are
    // devices.
    box.addItem (getNoDeviceString(), -1);
    box.addSeparator();
    for (int index = 0; index < currentMidiOutputs.size(); ++index)
        if (const auto& name = currentMidiOutputs.getReference (index).name; name.isNotEmpty())
            box.addItem (name, index + 1);

    // Only the default output is ticked; without one the box shows nothing.
    const auto defaultIdentifier = deviceManager.getDefaultMidiOutputIdentifier();
    if (defaultIdentifier.isEmpty())
        return;
    const auto found = std::find_if (currentMidiOutputs.begin(), currentMidiOutputs.end(),
                                     [&] (const juce::MidiDeviceInfo& info) { return info.identifier == defaultIdentifier; });
    if (found != currentMidiOutputs.end())
        box.setSelectedId (static_cast<int> (found - currentMidiOutputs.begin()) + 1);
}

void CorvelAudioDeviceSelectorComponent::updateDeviceType()
{
    auto* type = deviceManager.getAvailableDeviceTypes()[deviceType.control->getSelectedId() - 1];
    // No selection gives index -1 and so a null type; the present panel then stays.
    if (type == nullptr)
        return;

    // Picking the current type again rebuilds its panel too.
    settingsPanel.reset();
    deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
    updateAllControls();
}

void CorvelAudioDeviceSelectorComponent::updateMidiOutput()
{
    const int id = midiOutput.control->getSelectedId();
    // Stays empty for "none" (-1), for no selection (0) and for an id past the list, and an empty
    // identifier leaves the manager without a default output. Id 3 takes the device at index 2.
    juce::String identifier;
    if (id != -1 && juce::isPositiveAndBelow (id - 1, currentMidiOutputs.size()))
        identifier = currentMidiOutputs.getReference (id - 1).identifier;
    deviceManager.setDefaultMidiOutputDevice (identifier);
}

void CorvelAudioDeviceSelectorComponent::resized()
{
    // Each row that shows, with the spaces below it.
    const struct
    {
        Row row;
        int spacesBelow;
    } rows[] = { { Row::deviceType, 3 }, { Row::settingsPanel, 1 }, { Row::midiInputs, 1 }, { Row::midiOutput, 0 } };

    constexpr int top = 15;
    constexpr int unboundedHeight = 3000;
    // A space is 6 pixels for 24-pixel items, so 18 pixels follow the type row and 6 the panel.
    const int space = itemHeight / 4;
    // Deliberately far taller than needed: rows are cut off the top, and what is left begins where
    // the next row goes, so column.getY() ends up as the height used.
    auto column = juce::Rectangle<int> (proportionOfWidth (0.35f), top, proportionOfWidth (0.6f), unboundedHeight);
    for (const auto& slot : rows)
        if (placeRow (slot.row, column))
            column.removeFromTop (slot.spacesBelow * space);

    // One empty row below the last.
    column.removeFromTop (itemHeight);
    // A changed height makes setSize() call resized() again; this ends once the rows add up to the
    // height the component already has.
    setSize (getWidth(), column.getY());
}

bool CorvelAudioDeviceSelectorComponent::placeRow (Row row, juce::Rectangle<int>& column)
{
    switch (row)
    {
        // An absent control returns false, so resized() leaves no gap for it.
        case Row::deviceType: return deviceType.placeAtTop (column, itemHeight);
        case Row::midiOutput: return midiOutput.placeAtTop (column, itemHeight);

        case Row::settingsPanel:
        {
            if (settingsPanel == nullptr)
                return false;
            // The panel spans the whole width: its own labels stand left of the column.
            settingsPanel->resized();
            // The height is read only after the panel has laid itself out in the call above.
            const auto slot = column.removeFromTop (settingsPanel->getHeight());
            settingsPanel->setBounds (0, slot.getY(), getWidth(), slot.getHeight());
            return true;
        }

        case Row::midiInputs:
        {
            const int space = itemHeight / 4;
            // At most eight items (192 pixels), or less if the component is short, leaving one
            // space and the empty last row. At a height of 400 with the list at 200 that is 400 -
            // 200 - 6 - 24 = 170. A negative result is caught by getBestHeight().
            const int preferred = juce::jmin (8 * itemHeight, getHeight() - column.getY() - space - itemHeight);
            auto& list = *midiInputs.control;
            // Set before getBestHeight(), which measures in rows.
            list.setRowHeight (juce::jmin (22, itemHeight));
            list.setBounds (column.removeFromTop (list.getBestHeight (preferred)));
            return true;
        }
    }
    return false;
}

} // namespace corvel
