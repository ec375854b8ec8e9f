/*
 * Builds and runs the settings page for one type of audio device: boxes for device, sample rate
 * and buffer size, tick lists of channels, and a few buttons. The device manager holds the real
 * state. A user's choice copies the manager's current setup, changes that copy and hands it back,
 * and the manager's change message then leads to updateAllControls(), which rereads everything and
 * rebuilds the rows. Output and input share one set of methods, told apart by a Side record.
 * Layout is a single pass down a column that also sets the panel's own height, and it needs a
 * CorvelAudioDeviceSelectorComponent among the parents to supply the row height.
 */
#include "standalone/AudioDeviceSettingsPanel.h"

#include "standalone/CorvelAudioDeviceSelectorComponent.h"

#include <cmath>

namespace corvel
{

using DeviceSetup = juce::AudioDeviceManager::AudioDeviceSetup;

// Toggles one channel while keeping the number of active ones within the limits. Turning a channel
// off is silently refused at minCount. Turning one on at maxCount first drops another.
void flipBit (juce::BigInteger& channels, int index, int minCount, int maxCount)
{
    const int active = channels.countNumberOfSetBits();
    if (channels[index])
    {
        if (active > minCount)
            channels.clearBit (index);
        return;
    }

    if (active >= maxCount)
    {
        // The channel dropped is the lowest one, or the highest when the new channel lies below
        // all active ones. With a maximum of 2, channels {0, 1} and a click on 3 give {1, 3},
        // while {2, 3} and a click on 0 give {0, 2}. The drop comes before setBit(), so the new
        // channel cannot be picked as the one to go.
        const int lowest = channels.findNextSetBit (0);
        channels.clearBit (index > lowest ? lowest : channels.getHighestBit());
    }
    channels.setBit (index);
}

// Keeps the box to powers of two from 16 to 4096, whatever else the driver lists: 512 passes, 480
// and 8192 do not.
bool isOfferedBufferSize (int samples)
{
    return samples >= 16 && samples <= 4096 && juce::isPowerOfTwo (samples);
}

// Needs a non-zero rate, which updateBufferSizeComboBox() ensures. 512 samples at 48000 Hz read
// "512 samples (10.7 ms)".
juce::String bufferSizeText (int samples, double sampleRate)
{
    const auto milliseconds = 1000.0 * samples / sampleRate;
    return juce::String (samples) + " samples (" + juce::String (milliseconds, 1) + " ms)";
}

// --- level meter ----------------------------------------------------------------

CorvelSimpleDeviceManagerInputLevelMeter::CorvelSimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
{
    constexpr int pollsPerSecond = 20;
    // Timer callbacks come later, on the message thread, so none finds inputLevelGetter still
    // unset by the line below.
    startTimerHz (pollsPerSecond);
    // The getter is reference-counted, so it is held as a member for as long as the meter lives.
    inputLevelGetter = deviceManager.getInputLevelGetter();
}

CorvelSimpleDeviceManagerInputLevelMeter::~CorvelSimpleDeviceManagerInputLevelMeter() = default;

void CorvelSimpleDeviceManagerInputLevelMeter::timerCallback()
{
    // A meter off screen reads nothing, and starts from silence when it shows again.
    if (! isShowing())
    {
        level = 0.0f;
        return;
    }

    constexpr float smallestVisibleChange = 0.005f;
    const auto latest = static_cast<float> (inputLevelGetter->getCurrentLevel());
    // level keeps the last value drawn, not the last one read, so a slow drift adds up until it
    // passes the threshold and is painted.
    if (std::abs (latest - level) <= smallestVisibleChange)
        return;
    level = latest;
    repaint();
}

// A level of 0.125 draws as 0.5. Silence needs no special case: the logarithm of 0 is minus
// infinity, and its exponential is 0 again.
void CorvelSimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    // Drawn at the cube root of the level, so quiet input still moves the bar.
    const auto shown = static_cast<float> (std::exp (std::log (level) / 3.0));
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), shown);
}

// --- channel list ---------------------------------------------------------------

using ChannelList = AudioDeviceSettingsPanel::ChannelSelectorListBox;

ChannelList::ChannelSelectorListBox (const AudioDeviceSetupDetails& setupDetails, BoxType boxType,
                                     const juce::String& noItemsText)
    : TickBoxList (noItemsText), setup (setupDetails), type (boxType)
{
    refresh();
    becomeOwnModel();
}

ChannelList::~ChannelSelectorListBox() = default;

// Caches the channel names only. Which rows are ticked is asked of the manager at paint time
// through isRowOn(), so the repaint is needed even when the names are unchanged.
void ChannelList::refresh()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device == nullptr)
        items.clear();
    else
        items = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();
    updateContent();
    repaint();
}

// Fits the list to its rows, with at least two rows and at most what maximumHeight holds. With
// 22-pixel rows and a maximum of 100, eight channels get 4 rows, 88 pixels, plus the outline at
// top and bottom. The outline is not counted against the maximum.
int ChannelList::getBestHeight (int maximumHeight)
{
    const int rowPixels = getRowHeight();
    const int mostRows = juce::jmax (2, maximumHeight / rowPixels);
    return juce::jlimit (2, mostRows, getNumRows()) * rowPixels + 2 * getOutlineThickness();
}

int ChannelList::getNumRows() { return items.size(); }

// Reads the setup afresh on each call, so the ticks follow what the manager accepted, not what was
// clicked.
bool ChannelList::isRowOn (int row) const
{
    const auto current = setup.manager->getAudioDeviceSetup();
    return (type == audioInputType ? current.inputChannels : current.outputChannels)[row];
}

void ChannelList::paintRowBackground (juce::Graphics& g, bool)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));
}

void ChannelList::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // Works on a copy of the setup. Nothing changes until the copy is handed back to the manager.
    auto wanted = setup.manager->getAudioDeviceSetup();
    // The default-channels flag of this side has to go off below, since the manager ignores the
    // explicit channel bits while it is set.
    const bool inputs = type == audioInputType;
    (inputs ? wanted.useDefaultInputChannels : wanted.useDefaultOutputChannels) = false;
    flipBit (inputs ? wanted.inputChannels : wanted.outputChannels, row,
             inputs ? setup.minNumInputChannels : setup.minNumOutputChannels,
             inputs ? setup.maxNumInputChannels : setup.maxNumOutputChannels);
    // A refusal shows at the next refresh, as the channels the manager kept.
    setup.manager->setAudioDeviceSetup (wanted, true);
}

// --- panel ----------------------------------------------------------------------

// What tells the output rows from the input rows.
struct AudioDeviceSettingsPanel::Side
{
    // The two records below are filled by position, so a new or moved field must be matched in
    // both.
    bool input;
    const char* deviceCaption; // for a type with separate inputs and outputs
    const char* channelsCaption;
    const char* noChannelsText;
    ChannelSelectorListBox::BoxType listType;
    // Pointers to members, so one method can read the limit of either side as
    // setup.*side.minChannels.
    int AudioDeviceSetupDetails::*minChannels;
    int AudioDeviceSetupDetails::*maxChannels;
};

const AudioDeviceSettingsPanel::Side AudioDeviceSettingsPanel::outputSide {
    false, "Output:", "Active output channels:", "(no audio output channels found)", ChannelList::audioOutputType,
    &AudioDeviceSetupDetails::minNumOutputChannels, &AudioDeviceSetupDetails::maxNumOutputChannels
};
const AudioDeviceSettingsPanel::Side AudioDeviceSettingsPanel::inputSide {
    true, "Input:", "Active input channels:", "(no audio input channels found)", ChannelList::audioInputType,
    &AudioDeviceSetupDetails::minNumInputChannels, &AudioDeviceSetupDetails::maxNumInputChannels
};

// The row height and the gap of the selector that holds the panel.
struct AudioDeviceSettingsPanel::Metrics
{
    // A row height of 24 gives a space of 6, as resized() takes a quarter of it.
    int rowHeight;
    int space;
};

AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& deviceType, const AudioDeviceSetupDetails& details)
    : type (deviceType), setup (details)
{
    // JUCE requires a scan before a device type is asked for its device names, which
    // fillDeviceBox() does. No rows are made here; they come with the first updateAllControls().
    type.scanForDevices();
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    // Without this the manager would go on calling a panel that no longer exists.
    setup.manager->removeChangeListener (this);
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*) { updateAllControls(); }

CaptionedControl<juce::ComboBox>& AudioDeviceSettingsPanel::deviceRow (const Side& side)
{
    return side.input ? inputDevice : outputDevice;
}

CaptionedControl<ChannelList>& AudioDeviceSettingsPanel::channelRow (const Side& side)
{
    return side.input ? inputChannels : outputChannels;
}

// Brings every row in line with the manager. Safe to repeat: existing controls are refilled or
// replaced rather than added twice. The device pointer is fetched on each run and not stored,
// because the manager deletes the device when it closes it.
void AudioDeviceSettingsPanel::updateAllControls()
{
    updateDeviceBox (outputSide);
    updateDeviceBox (inputSide);
    updateControlPanelButton();
    updateResetButton();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        updateChannelList (outputSide, *device);
        updateChannelList (inputSide, *device);
        updateSampleRateComboBox (*device);
        updateBufferSizeComboBox (*device);
    }
    else
    {
        forgetDevice();
    }

    sendLookAndFeelChange();
    resized();
    setSize (getWidth(), getLowestChildBottom() + 4);
}

// With no device open only the device boxes stay, showing "<< none >>".
void AudioDeviceSettingsPanel::forgetDevice()
{
    for (auto* row : { &inputChannels, &outputChannels })
        row->reset();
    for (auto* row : { &sampleRate, &bufferSize })
        row->reset();
    // Selected without notification, as a notified change would run the box's handler and send a
    // new setup to the manager.
    for (auto* row : { &outputDevice, &inputDevice })
        if (row->exists())
            row->control->setSelectedId (-1, juce::dontSendNotification);
}

int AudioDeviceSettingsPanel::getLowestChildBottom() const
{
    int lowest = 0;
    for (auto* child : getChildren())
        lowest = juce::jmax (lowest, child->getBottom());
    return lowest;
}

// With separate inputs and outputs, each side gets a box if it may have any channels. Otherwise
// the output side's box stands for the whole device and always shows, even with a maximum of 0
// outputs, and the input side has none.
bool AudioDeviceSettingsPanel::wantsDeviceBox (const Side& side) const
{
    const bool separate = type.hasSeparateInputsAndOutputs();
    const bool hasChannels = setup.*side.maxChannels > 0;
    return side.input ? hasChannels && separate : hasChannels || ! separate;
}

void AudioDeviceSettingsPanel::updateDeviceBox (const Side& side)
{
    auto& row = deviceRow (side);
    if (wantsDeviceBox (side))
    {
        if (! row.exists())
        {
            const bool separate = type.hasSeparateInputsAndOutputs();
            auto& box = row.make (*this, std::make_unique<juce::ComboBox>(),
                                  juce::translate (separate ? side.deviceCaption : "Device:"));
            // The flag is captured by value, so the handler does not depend on the side reference.
            // Filling the box and selecting its item are done without notification, so only a
            // choice made in the box gets here.
            box.onChange = [this, input = side.input] { updateConfig (! input, input, false, false); };

            if (side.input)
            {
                // Made together with the input box, which is why placeRow() uses the meter without
                // a null check once that box exists.
                inputLevelMeter = std::make_unique<CorvelSimpleDeviceManagerInputLevelMeter> (*setup.manager);
                addAndMakeVisible (*inputLevelMeter);
            }
            else if (setup.maxNumOutputChannels > 0)
            {
                // The test button exists only where outputs are allowed, so other code has to
                // check it for null.
                testButton = std::make_unique<juce::TextButton> (juce::translate ("Test"), juce::translate ("Plays a test tone"));
                testButton->onClick = [this] { setup.manager->playTestSound(); };
                addAndMakeVisible (*testButton);
            }
        }
        fillDeviceBox (*row.control, side.input);
    }
    showCorrectDeviceName (side);
}

void AudioDeviceSettingsPanel::fillDeviceBox (juce::ComboBox& box, bool inputs)
{
    box.clear (juce::dontSendNotification);
    int id = 0;
    for (const auto& name : type.getDeviceNames (inputs))
    {
        // Counted before the name is tested, so a nameless device still uses up its id and the
        // others keep index + 1. Names "A", "" and "C" get ids 1 and 3, with 2 left out.
        ++id;
        if (name.isNotEmpty())
            box.addItem (name, id);
    }
    box.addItem (CorvelAudioDeviceSelectorComponent::getNoDeviceString(), -1);
    box.setSelectedId (-1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::showCorrectDeviceName (const Side& side)
{
    auto& row = deviceRow (side);
    if (! row.exists())
        return;

    // Item ids are device indices + 1; -1 stands for "<< none >>".
    const int index = type.getIndexOfDevice (setup.manager->getCurrentAudioDevice(), side.input);
    // Index 2 selects id 3. An index of -1, meaning no such device, is passed on as it is and
    // selects "<< none >>".
    row.control->setSelectedId (index >= 0 ? index + 1 : index, juce::dontSendNotification);
    if (! side.input && testButton != nullptr)
        testButton->setEnabled (index >= 0);
}

void AudioDeviceSettingsPanel::updateChannelList (const Side& side, juce::AudioIODevice& device)
{
    auto& row = channelRow (side);
    const auto names = side.input ? device.getInputChannelNames() : device.getOutputChannelNames();
    // A minimum that already takes in every channel leaves nothing to choose: a stereo device with
    // a minimum of 2 gets no list.
    const bool worthShowing = setup.*side.maxChannels > 0 && setup.*side.minChannels < names.size();
    if (! worthShowing)
    {
        row.reset();
        return;
    }

    if (! row.exists())
        row.make (*this, std::make_unique<ChannelList> (setup, side.listType, juce::translate (side.noChannelsText)),
                  juce::translate (side.channelsCaption), juce::Justification::centredRight);
    // A list kept from before may still hold the names of the previous device.
    row.control->refresh();
}

// Both buttons show exactly while the current device has a control panel.
void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    controlPanelButton.reset();
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device != nullptr && device->hasControlPanel())
    {
        controlPanelButton = std::make_unique<juce::TextButton> (juce::translate ("Control Panel"),
                                                                 juce::translate ("Opens the device's own control panel"));
        controlPanelButton->onClick = [this] { showDeviceControlPanel(); };
        addAndMakeVisible (*controlPanelButton);
    }
    resized();
}

void AudioDeviceSettingsPanel::updateResetButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device == nullptr || ! device->hasControlPanel())
    {
        // No layout follows here, because updateAllControls(), the caller, lays out the panel at
        // its end.
        resetDeviceButton.reset();
        return;
    }
    if (resetDeviceButton != nullptr)
        return;

    resetDeviceButton = std::make_unique<juce::TextButton> (
        juce::translate ("Reset Device"),
        juce::translate ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
    resetDeviceButton->onClick = [this] { resetDevice(); };
    addAndMakeVisible (*resetDeviceButton);
    resized();
}

// The box of a device setting, made on first use and emptied (its handler off)
// on every later one, ready for the caller's items.
juce::ComboBox& AudioDeviceSettingsPanel::refillSettingBox (CaptionedControl<juce::ComboBox>& row, const char* caption)
{
    if (! row.exists())
        return row.make (*this, std::make_unique<juce::ComboBox>(), juce::translate (caption));

    row.control->clear();
    row.control->onChange = nullptr;
    return *row.control;
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice& device)
{
    const auto hertzText = [] (double rate) { return juce::String (juce::roundToInt (rate)) + " Hz"; };

    auto& box = refillSettingBox (sampleRate, "Sample rate:");
    // The item id is the rate in whole hertz, which applySettingChoice() later turns back into the
    // setting.
    for (const auto rate : device.getAvailableSampleRates())
        box.addItem (hertzText (rate), juce::roundToInt (rate));
    // A rate the device runs at but does not list still shows, with no item ticked.
    box.setText (hertzText (device.getCurrentSampleRate()), juce::dontSendNotification);
    box.onChange = [this] { updateConfig (false, false, true, false); };
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice& device)
{
    constexpr double rateWhenUnknown = 48000.0;
    // bufferSizeText() divides by the rate, so a device that reports 0 is shown with times for 48
    // kHz.
    const double rate = device.getCurrentSampleRate() != 0.0 ? device.getCurrentSampleRate() : rateWhenUnknown;

    auto& box = refillSettingBox (bufferSize, "Audio buffer size:");
    for (const int samples : device.getAvailableBufferSizes())
        if (isOfferedBufferSize (samples))
            box.addItem (bufferSizeText (samples, rate), samples);
    // A size that is not offered leaves the box empty.
    box.setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
    box.onChange = [this] { updateConfig (false, false, false, true); };
}

// Applies what the device boxes show and returns the manager's error text, empty on success.
juce::String AudioDeviceSettingsPanel::applyDeviceChoice (DeviceSetup& config, bool inputChanged)
{
    // The name in a box, or none for "<< none >>"; a side without a box keeps its device.
    const auto chosenName = [] (const CaptionedControl<juce::ComboBox>& row, const juce::String& unchanged) {
        if (! row.exists())
            return unchanged;
        return row.control->getSelectedId() < 0 ? juce::String() : row.control->getText();
    };

    // The output name is settled first, since a type without separate inputs copies it as its
    // input name.
    config.outputDeviceName = chosenName (outputDevice, config.outputDeviceName);
    config.inputDeviceName = type.hasSeparateInputsAndOutputs() ? chosenName (inputDevice, config.inputDeviceName)
                                                                : config.outputDeviceName;
    // The side that changed device starts with that device's default channels.
    (inputChanged ? config.useDefaultInputChannels : config.useDefaultOutputChannels) = true;

    const auto error = setup.manager->setAudioDeviceSetup (config, true);
    // Read back from the manager even after an error, so the boxes show the device that is really
    // open and not the one asked for.
    showCorrectDeviceName (inputSide);
    showCorrectDeviceName (outputSide);
    updateControlPanelButton();
    resized();
    return error;
}

// The field's type sets the conversion: id 48000 becomes 48000.0 for the sample rate, while 512
// stays an int for the buffer size. An empty result also covers the case where nothing was chosen
// and nothing was applied.
template <typename Field>
juce::String AudioDeviceSettingsPanel::applySettingChoice (const CaptionedControl<juce::ComboBox>& row,
                                                           DeviceSetup& config, Field DeviceSetup::*field)
{
    // Item ids are the values themselves; 0 means nothing is chosen.
    const int chosen = row.exists() ? row.control->getSelectedId() : 0;
    if (chosen <= 0)
        return {};
    config.*field = static_cast<Field> (chosen);
    return setup.manager->setAudioDeviceSetup (config, true);
}

// Handles one kind of change per call; if several flags are set, a device change wins over the
// rate, and the rate over the buffer size. Starting from the current setup carries over every
// setting that was not touched.
void AudioDeviceSettingsPanel::updateConfig (bool outputChanged, bool inputChanged, bool rateChanged, bool sizeChanged)
{
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;
    if (outputChanged || inputChanged)
        error = applyDeviceChoice (config, inputChanged);
    else if (rateChanged)
        error = applySettingChoice (sampleRate, config, &DeviceSetup::sampleRate);
    else if (sizeChanged)
        error = applySettingChoice (bufferSize, config, &DeviceSetup::bufferSize);

    if (error.isEmpty())
        return;
    // Owned by the framework, not by the panel, which may be gone before it is closed.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            juce::translate ("Error when trying to open audio device!"), error);
}

void AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device == nullptr)
        return;

    // The device's panel runs its own loop; an invisible modal component keeps our
    // windows from taking clicks meanwhile.
    bool settingsChanged = false;
    {
        juce::Component blocker;
        blocker.setOpaque (true);
        blocker.addToDesktop (0);
        blocker.enterModalState();
        // The inner block ends right after this, so the blocker is gone before the device is
        // reopened and the window comes to the front.
        settingsChanged = device->showControlPanel();
    }
    if (! settingsChanged)
        return;

    // Closes the device, so the local device pointer must not be used after this.
    resetDevice();
    if (auto* window = getTopLevelComponent())
        window->toFront (true);
}

void AudioDeviceSettingsPanel::resetDevice()
{
    // The order matters: restartLastAudioDevice() does nothing while a device is still open. It
    // reopens the device from the setup the manager remembers.
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();
}

// --- layout ---------------------------------------------------------------------

void AudioDeviceSettingsPanel::resized()
{
    // A panel not yet placed inside a selector has no row height to work with, so it is left as it
    // is.
    auto* selector = findParentComponentOfClass<CorvelAudioDeviceSelectorComponent>();
    if (selector == nullptr)
        return;

    const Metrics metrics { selector->getItemHeight(), selector->getItemHeight() / 4 };

    // The rows top to bottom, with the gap (in spaces) that stands above each one
    // whether it shows or not; every row that shows has one space below it.
    const struct
    {
        Row row;
        int spacesAbove;
    } rows[] = {
        { Row::outputDevice, 0 }, { Row::inputDevice, 0 }, { Row::outputChannels, 0 }, { Row::inputChannels, 0 },
        { Row::sampleRate, 2 },   { Row::bufferSize, 0 },  { Row::deviceButtons, 1 },
    };

    constexpr int unboundedHeight = 3000;
    // Controls take 60% of the width, starting at 35%; captions use the part to the left. A panel
    // 400 wide has its column from 140 to 380. The great height keeps rows from being cut short.
    auto column = juce::Rectangle<int> (proportionOfWidth (0.35f), 0, proportionOfWidth (0.6f), unboundedHeight);
    for (const auto& slot : rows)
    {
        column.removeFromTop (slot.spacesAbove * metrics.space);
        if (placeRow (slot.row, column, metrics))
            column.removeFromTop (metrics.space);
    }
    // The top of what remains of the column is the height used. A changed height calls resized()
    // again, but the rows depend on the width alone, so the second pass arrives at the same height
    // and stops there.
    setSize (getWidth(), column.getY());
}

// Places one row at the top of the column, taking its height from it; false when
// the row has nothing to show.
bool AudioDeviceSettingsPanel::placeRow (Row row, juce::Rectangle<int>& column, const Metrics& metrics)
{
    const int h = metrics.rowHeight;

    // A device box with a control of fixed width at its right end.
    const auto placeWithSideControl = [&] (juce::ComboBox& box, juce::Component& side, int sideWidth) {
        auto line = column.removeFromTop (h);
        // Limited to the line's width, so in a very narrow panel the side control takes the whole
        // line and the box shrinks to nothing.
        side.setBounds (line.removeFromRight (juce::jmin (sideWidth, line.getWidth())));
        line.removeFromRight (metrics.space);
        box.setBounds (line);
    };

    const auto placeChannels = [&] (CaptionedControl<ChannelList>& channels) {
        constexpr int tallestList = 100;
        auto& list = *channels.control;
        // Set before getBestHeight(), which computes from the row height.
        list.setRowHeight (juce::jmin (22, h));
        list.setBounds (column.removeFromTop (list.getBestHeight (tallestList)));
        // Placed after the list, since it is centred on the list's height and ends where the
        // column begins.
        channels.label->setBounds (0, list.getBounds().getCentreY() - h / 2, column.getX(), h);
    };

    switch (row)
    {
        case Row::outputDevice:
            if (! outputDevice.exists())
                return false;
            if (testButton == nullptr)
                return outputDevice.placeAtTop (column, h);
            testButton->changeWidthToFitText (h);
            placeWithSideControl (*outputDevice.control, *testButton, testButton->getWidth());
            return true;

        case Row::inputDevice:
            if (! inputDevice.exists())
                return false;
            // Takes the width of the test button so that both device boxes end at the same point.
            // That width was set when the output row was placed, so the output row has to come
            // first in resized().
            placeWithSideControl (*inputDevice.control, *inputLevelMeter,
                                  testButton != nullptr ? testButton->getWidth() : column.getWidth() / 6);
            return true;

        case Row::outputChannels:
        case Row::inputChannels:
        {
            auto& channels = row == Row::inputChannels ? inputChannels : outputChannels;
            if (! channels.exists())
                return false;
            placeChannels (channels);
            return true;
        }

        case Row::sampleRate: return sampleRate.placeAtTop (column, h);
        case Row::bufferSize: return bufferSize.placeAtTop (column, h);

        case Row::deviceButtons:
        {
            if (controlPanelButton == nullptr && resetDeviceButton == nullptr)
                return false;
            auto line = column.removeFromTop (h);
            // The gap is 0 until a button has been placed, so whichever button comes first starts
            // at the left edge.
            int gap = 0;
            for (auto* button : { controlPanelButton.get(), resetDeviceButton.get() })
            {
                if (button == nullptr)
                    continue;
                line.removeFromLeft (gap);
                button->changeWidthToFitText (h);
                button->setBounds (line.removeFromLeft (juce::jmin (button->getWidth(), line.getWidth())));
                gap = metrics.space;
            }
            return true;
        }
    }
    return false;
}

} // namespace corvel
