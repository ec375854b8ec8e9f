/*
 * Builds the controls for choosing an audio device and adjusting it: device names, active
 * channels, sample rate, buffer size and the driver's own panel. The device manager holds the real
 * state; updateAllControls reads it to create, refill or drop controls. A user's choice goes the
 * other way: updateConfig or flipEnablement copies the current setup, alters a few fields and
 * hands it back with setAudioDeviceSetup. The manager's change message then runs updateAllControls
 * again, so the controls show what the device accepted. Layout happens in resized, which needs a
 * CorvelAudioDeviceSelectorComponent among the parents for its row height.
 */
#include "standalone/AudioDeviceSettingsPanel.h"

#include "standalone/CorvelAudioDeviceSelectorComponent.h"

#include <cmath>

namespace corvel
{

// Draws one line of text centred vertically in the area, with a font 60% of its height. Rows that
// are off keep the list's text colour at 60% opacity, so they look dimmed but can still be read.
void drawRowText (juce::Graphics& g, juce::Component& owner, const juce::String& text, juce::Rectangle<int> area, bool on)
{
    const auto colour = owner.findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (on ? 1.0f : 0.6f);

    juce::AttributedString attributed (text);
    attributed.setColour (colour);
    attributed.setFont (static_cast<float> (area.getHeight()) * 0.6f);
    attributed.setJustification (juce::Justification::centredLeft);
    // Without wrapping, a long channel name stays on one line instead of breaking into a second
    // one that the row has no height for.
    attributed.setWordWrap (juce::AttributedString::WordWrap::none);

    juce::TextLayout layout;
    layout.createLayout (attributed, static_cast<float> (area.getWidth()), static_cast<float> (area.getHeight()));
    layout.draw (g, area.toFloat());
}

// The tick box is right-aligned to an edge one row height from the left, and the text starts 5
// pixels after that edge. In a 22-pixel row the box is 16.5 wide and starts at x 5.5, y 2.75, and
// the name starts at x 27.
void drawTickRow (juce::Graphics& g, juce::ListBox& list, const juce::String& name, int width, int height, bool on)
{
    const int tickX = list.getRowHeight();
    const float tickSize = static_cast<float> (height) * 0.75f;
    list.getLookAndFeel().drawTickBox (g, list, static_cast<float> (tickX) - tickSize,
                                       (static_cast<float> (height) - tickSize) * 0.5f, tickSize, tickSize, on, true, true,
                                       false);
    drawRowText (g, list, name, { tickX + 5, 0, width - tickX - 5, height }, on);
}

// The message is centred in the upper half of the list, with a font half a row high, and is
// shortened with an ellipsis if it doesn't fit.
void paintNoItemsMessage (juce::Graphics& g, juce::ListBox& list, const juce::String& message)
{
    g.setColour (juce::Colour (0xff808080));
    g.setFont (0.5f * static_cast<float> (list.getRowHeight()));
    g.drawText (message, 0, 0, list.getWidth(), list.getHeight() / 2, juce::Justification::centred, true);
}

// Toggles one channel while keeping the number of active ones within the limits. Switching off
// does nothing once only minCount are left. Switching on at maxCount first gives up another
// channel, so the click still takes effect.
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
        // The channel given up is the lowest one if the new index lies above it, otherwise the
        // highest. With a maximum of 2 and channels 0 and 1 on, clicking 3 leaves 1 and 3; with 1
        // and 2 on, clicking 0 leaves 0 and 1.
        const int first = channels.findNextSetBit (0);
        channels.clearBit (index > first ? first : channels.getHighestBit());
    }
    channels.setBit (index);
}

// Accepts the powers of two from 16 to 4096, both ends included. A driver that reports every size
// in small steps would otherwise fill the menu; sizes such as 480 are left out.
bool isOfferedBufferSize (int samples)
{
    return samples >= 16 && samples <= 4096 && juce::isPowerOfTwo (samples);
}

// The time is one buffer's length to one decimal place: 512 samples at 48000 Hz read "512 samples
// (10.7 ms)". The rate must not be zero, which the caller ensures.
juce::String bufferSizeText (int samples, double sampleRate)
{
    return juce::String (samples) + " samples (" + juce::String (samples * 1000.0 / sampleRate, 1) + " ms)";
}

// --- level meter ----------------------------------------------------------------

CorvelSimpleDeviceManagerInputLevelMeter::CorvelSimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager)
    : deviceManager (manager)
{
    // Timer callbacks arrive on the message thread, so none can run before this constructor has
    // also set the getter that timerCallback uses.
    startTimerHz (20);
    // The manager measures the input level only while a getter is held, so it is kept as a member
    // rather than fetched on each tick.
    inputLevelGetter = deviceManager.getInputLevelGetter();
}

CorvelSimpleDeviceManagerInputLevelMeter::~CorvelSimpleDeviceManagerInputLevelMeter() = default;

void CorvelSimpleDeviceManagerInputLevelMeter::timerCallback()
{
    // While hidden, the meter drops to zero without repainting. Once it shows again, the first
    // reading above the threshold differs from zero and so gets drawn.
    if (! isShowing())
    {
        level = 0.0f;
        return;
    }

    const auto newLevel = static_cast<float> (inputLevelGetter->getCurrentLevel());
    // Changes of 0.005 or less are ignored, which spares repaints for a steady signal. The
    // comparison is with the last drawn level, so a slow drift still shows once it adds up.
    if (std::abs (level - newLevel) > 0.005f)
    {
        level = newLevel;
        repaint();
    }
}

// A level of 0.125 is drawn as 0.5. At zero the logarithm is minus infinity and its exponential is
// 0, so silence gives an empty meter.
void CorvelSimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    // The cube root makes quiet input visible.
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), static_cast<float> (std::exp (std::log (level) / 3.0)));
}

// --- channel list ---------------------------------------------------------------

using ChannelList = AudioDeviceSettingsPanel::ChannelSelectorListBox;

// The base class gets no model at first, because this object is its own model and isn't built yet.
// The names are read before setModel, since that makes the list ask for its row count.
ChannelList::ChannelSelectorListBox (const AudioDeviceSetupDetails& setupDetails, BoxType boxType,
                                     const juce::String& noItemsText)
    : juce::ListBox ({}, nullptr), setup (setupDetails), type (boxType), noItemsMessage (noItemsText)
{
    refresh();
    setModel (this);
    setOutlineThickness (1);
}

ChannelList::~ChannelSelectorListBox() = default;

// Reads the channel names from the current device again. Without a device the list stays empty,
// and paint shows the message instead. The repaint is needed even if the names are the same,
// because the ticks may have changed.
void ChannelList::refresh()
{
    items.clear();
    if (auto* device = setup.manager->getCurrentAudioDevice())
        items = type == audioInputType ? device->getInputChannelNames() : device->getOutputChannelNames();
    updateContent();
    repaint();
}

// Fits whole rows plus the outline, at least two rows and at most what maximumHeight holds. With
// 22-pixel rows and a limit of 100, eight channels get four rows, 88 + 2 = 90 pixels, and one
// channel gets 46. The inner maximum keeps the upper bound from falling below 2 when the limit is
// very small.
int ChannelList::getBestHeight (int maximumHeight)
{
    const int rowPixels = getRowHeight();
    return rowPixels * juce::jlimit (2, juce::jmax (2, maximumHeight / rowPixels), getNumRows())
           + getOutlineThickness() * 2;
}

int ChannelList::getNumRows() { return items.size(); }

void ChannelList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A list box may ask for rows past the last item, so the index is checked before the names are
    // read.
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    // The ticks come from the manager's setup on each paint. No copy is kept here that could
    // differ from the channels in use.
    const auto config = setup.manager->getAudioDeviceSetup();
    const bool on = (type == audioInputType ? config.inputChannels : config.outputChannels)[row];
    drawTickRow (g, *this, items[row], width, height, on);
}

// A single click toggles only in the tick area; on the name it just selects the row.
// Double-clicking or pressing return toggles from anywhere in the row.
void ChannelList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);
    if (e.x < getTickX())
        flipEnablement (row);
}

void ChannelList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { flipEnablement (row); }
void ChannelList::returnKeyPressed (int row) { flipEnablement (row); }

void ChannelList::paint (juce::Graphics& g)
{
    // The base class paints first, otherwise its background would cover the message.
    juce::ListBox::paint (g);
    if (items.isEmpty())
        paintNoItemsMessage (g, *this, noItemsMessage);
}

void ChannelList::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    auto config = setup.manager->getAudioDeviceSetup();
    if (type == audioInputType)
    {
        // With the default flag set, the manager picks the channels itself and would overwrite the
        // bits chosen below.
        config.useDefaultInputChannels = false;
        flipBit (config.inputChannels, row, setup.minNumInputChannels, setup.maxNumInputChannels);
    }
    else
    {
        config.useDefaultOutputChannels = false;
        flipBit (config.outputChannels, row, setup.minNumOutputChannels, setup.maxNumOutputChannels);
    }
    // Passing true marks the setup as the user's own choice, so the manager includes it in the
    // state it saves. The ticks follow through the manager's change message, which leads back to
    // refresh.
    setup.manager->setAudioDeviceSetup (config, true);
}

// --- panel ----------------------------------------------------------------------

AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& deviceType, const AudioDeviceSetupDetails& details)
    : type (deviceType), setup (details)
{
    // A device type has to be scanned before it can be asked for names or indexes, which the combo
    // box methods do.
    type.scanForDevices();
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    // The manager is not owned by the panel and may outlive it, so it must not keep a pointer to a
    // destroyed listener.
    setup.manager->removeChangeListener (this);
}

// Runs for any change the manager reports, including those made outside this panel.
void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*) { updateAllControls(); }

void AudioDeviceSettingsPanel::updateAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();
    updateControlPanelButton();
    updateResetButton();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        auto updateChannelList = [this, device] (bool input) {
            // References to the owning pointers, so the code below creates or destroys the members
            // themselves for either direction.
            auto& list = input ? inputChannelsList : outputChannelsList;
            auto& label = input ? inputChannelsLabel : outputChannelsLabel;
            const int maxChannels = input ? setup.maxNumInputChannels : setup.maxNumOutputChannels;
            const int minChannels = input ? setup.minNumInputChannels : setup.minNumOutputChannels;
            const int available = (input ? device->getInputChannelNames() : device->getOutputChannelNames()).size();

            // A list appears only if there is something to choose. If the minimum is 2 and the
            // device has just 2 channels, none could be switched off, so the list and its label
            // are removed.
            if (maxChannels > 0 && minChannels < available)
            {
                if (list == nullptr)
                {
                    list = std::make_unique<ChannelSelectorListBox> (
                        setup, input ? ChannelSelectorListBox::audioInputType : ChannelSelectorListBox::audioOutputType,
                        juce::translate (input ? "(no audio input channels found)" : "(no audio output channels found)"));
                    addAndMakeVisible (list.get());
                    label = std::make_unique<juce::Label> (
                        juce::String(), juce::translate (input ? "Active input channels:" : "Active output channels:"));
                    label->setJustificationType (juce::Justification::centredRight);
                    label->attachToComponent (list.get(), true);
                }
                list->refresh();
            }
            else
            {
                label.reset();
                list.reset();
            }
        };
        updateChannelList (false);
        updateChannelList (true);
        updateSampleRateComboBox (*device);
        updateBufferSizeComboBox (*device);
    }
    else
    {
        // Without a device there are no channels, rates or sizes to offer. The device boxes stay,
        // so another device can be picked.
        inputChannelsLabel.reset();
        outputChannelsLabel.reset();
        sampleRateLabel.reset();
        bufferSizeLabel.reset();
        inputChannelsList.reset();
        outputChannelsList.reset();
        sampleRateBox.reset();
        bufferSizeBox.reset();

        if (outputDeviceBox != nullptr)
            outputDeviceBox->setSelectedId (-1, juce::dontSendNotification);
        if (inputDeviceBox != nullptr)
            inputDeviceBox->setSelectedId (-1, juce::dontSendNotification);
    }

    // Comes after the controls are created, so that new children get the look and feel callback
    // too.
    sendLookAndFeelChange();
    resized();
    setSize (getWidth(), getLowestChildBottom() + 4);
}

int AudioDeviceSettingsPanel::getLowestChildBottom() const
{
    int y = 0;
    for (auto* child : getChildren())
        y = juce::jmax (y, child->getBottom());
    return y;
}

// Types that don't separate inputs from outputs use this one box for both, labelled "Device:", so
// it exists even if no outputs are wanted. The test button is added only when there are outputs to
// play through.
void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    if (setup.maxNumOutputChannels > 0 || ! type.hasSeparateInputsAndOutputs())
    {
        if (outputDeviceBox == nullptr)
        {
            outputDeviceBox = std::make_unique<juce::ComboBox>();
            outputDeviceBox->onChange = [this] { updateConfig (true, false, false, false); };
            addAndMakeVisible (outputDeviceBox.get());
            outputDeviceLabel = std::make_unique<juce::Label> (
                juce::String(), juce::translate (type.hasSeparateInputsAndOutputs() ? "Output:" : "Device:"));
            // Attaching adds the label to the box's parent and keeps it to the left of the box
            // when that moves, so resized needs to place only the box.
            outputDeviceLabel->attachToComponent (outputDeviceBox.get(), true);

            if (setup.maxNumOutputChannels > 0)
            {
                testButton = std::make_unique<juce::TextButton> (juce::translate ("Test"), juce::translate ("Plays a test tone"));
                addAndMakeVisible (testButton.get());
                testButton->onClick = [this] { setup.manager->playTestSound(); };
            }
        }
        addNamesToDeviceBox (*outputDeviceBox, false);
    }
    showCorrectDeviceName (outputDeviceBox.get(), false);
}

// There is no input box for combined devices; updateConfig copies the output name instead. The
// level meter is created together with the box, and resized relies on that when it places the
// meter without a null check.
void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    if (setup.maxNumInputChannels > 0 && type.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceBox == nullptr)
        {
            inputDeviceBox = std::make_unique<juce::ComboBox>();
            inputDeviceBox->onChange = [this] { updateConfig (false, true, false, false); };
            addAndMakeVisible (inputDeviceBox.get());
            inputDeviceLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Input:"));
            inputDeviceLabel->attachToComponent (inputDeviceBox.get(), true);
            inputLevelMeter = std::make_unique<CorvelSimpleDeviceManagerInputLevelMeter> (*setup.manager);
            addAndMakeVisible (inputLevelMeter.get());
        }
        addNamesToDeviceBox (*inputDeviceBox, true);
    }
    showCorrectDeviceName (inputDeviceBox.get(), true);
}

// Item ids are the device index plus one, because a combo box reserves 0 for no selection. Blank
// names are skipped but still use up their number: for "A", "" and "B" the ids are 1 and 3. The
// "no device" entry is -1.
void AudioDeviceSettingsPanel::addNamesToDeviceBox (juce::ComboBox& box, bool inputs)
{
    const auto names = type.getDeviceNames (inputs);
    box.clear (juce::dontSendNotification);
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            box.addItem (names[i], i + 1);
    box.addItem (CorvelAudioDeviceSelectorComponent::getNoDeviceString(), -1);
    box.setSelectedId (-1, juce::dontSendNotification);
}

// Selects the device that is really open, using the same numbering: index 2 becomes id 3, and a
// negative index selects the "no device" entry. No notification is sent, because onChange would
// set the device again.
void AudioDeviceSettingsPanel::showCorrectDeviceName (juce::ComboBox* box, bool input)
{
    if (box == nullptr)
        return;

    const int index = type.getIndexOfDevice (setup.manager->getCurrentAudioDevice(), input);
    box->setSelectedId (index < 0 ? index : index + 1, juce::dontSendNotification);
    if (testButton != nullptr && ! input)
        testButton->setEnabled (index >= 0);
}

void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    controlPanelButton.reset();
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device != nullptr && device->hasControlPanel())
    {
        controlPanelButton = std::make_unique<juce::TextButton> (juce::translate ("Control Panel"),
                                                                 juce::translate ("Opens the device's own control panel"));
        addAndMakeVisible (controlPanelButton.get());
        controlPanelButton->onClick = [this] { showDeviceControlPanel(); };
    }
    // Needed in both cases: a new button must be placed, and a removed one gives up its space.
    resized();
}

// Depends on the same condition as the control panel button, but an existing button is kept rather
// than rebuilt.
void AudioDeviceSettingsPanel::updateResetButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device != nullptr && device->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<juce::TextButton> (
                juce::translate ("Reset Device"),
                juce::translate ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
            addAndMakeVisible (resetDeviceButton.get());
            resetDeviceButton->onClick = [this] { resetDevice(); };
            resized();
        }
        return;
    }
    resetDeviceButton.reset();
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice& device)
{
    if (sampleRateBox == nullptr)
    {
        sampleRateBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (sampleRateBox.get());
        sampleRateLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Sample rate:"));
        sampleRateLabel->attachToComponent (sampleRateBox.get(), true);
    }
    else
    {
        sampleRateBox->clear();
        sampleRateBox->onChange = nullptr;
    }

    auto rateText = [] (int rate) { return juce::String (rate) + " Hz"; };
    for (const auto rate : device.getAvailableSampleRates())
    {
        const int hz = juce::roundToInt (rate);
        // The id is the rate in hertz, so updateConfig reads the chosen rate straight from the
        // selected id.
        sampleRateBox->addItem (rateText (hz), hz);
    }
    // Setting the text selects the matching item. A current rate that isn't in the list is still
    // shown, but with id 0, which updateConfig ignores.
    sampleRateBox->setText (rateText (juce::roundToInt (device.getCurrentSampleRate())), juce::dontSendNotification);
    sampleRateBox->onChange = [this] { updateConfig (false, false, true, false); };
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice& device)
{
    if (bufferSizeBox == nullptr)
    {
        bufferSizeBox = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (bufferSizeBox.get());
        bufferSizeLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Audio buffer size:"));
        bufferSizeLabel->attachToComponent (bufferSizeBox.get(), true);
    }
    else
    {
        bufferSizeBox->clear();
        bufferSizeBox->onChange = nullptr;
    }

    // A device that reports no rate would cause a division by zero in the millisecond text, so
    // 48000 stands in for the display only.
    double rate = device.getCurrentSampleRate();
    if (rate == 0.0)
        rate = 48000.0;
    for (const int size : device.getAvailableBufferSizes())
        if (isOfferedBufferSize (size))
            bufferSizeBox->addItem (bufferSizeText (size, rate), size);

    bufferSizeBox->setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeBox->onChange = [this] { updateConfig (false, false, false, true); };
}

// Exactly one flag is set by each caller. The change starts from the manager's current setup, so
// the settings not touched here are kept.
void AudioDeviceSettingsPanel::updateConfig (bool outputChanged, bool inputChanged, bool rateChanged, bool sizeChanged)
{
    auto config = setup.manager->getAudioDeviceSetup();
    juce::String error;

    if (outputChanged || inputChanged)
    {
        // A negative id is the "no device" entry, which the manager expects as an empty name. Both
        // boxes are read whichever one changed.
        if (outputDeviceBox != nullptr)
            config.outputDeviceName = outputDeviceBox->getSelectedId() < 0 ? juce::String() : outputDeviceBox->getText();
        if (inputDeviceBox != nullptr)
            config.inputDeviceName = inputDeviceBox->getSelectedId() < 0 ? juce::String() : inputDeviceBox->getText();
        if (! type.hasSeparateInputsAndOutputs())
            config.inputDeviceName = config.outputDeviceName;

        // The old channel selection belonged to the previous device, so the changed side goes back
        // to the default channels.
        if (inputChanged)
            config.useDefaultInputChannels = true;
        else
            config.useDefaultOutputChannels = true;

        error = setup.manager->setAudioDeviceSetup (config, true);

        // If the device failed to open, the boxes return to the one in use instead of showing the
        // failed choice.
        showCorrectDeviceName (inputDeviceBox.get(), true);
        showCorrectDeviceName (outputDeviceBox.get(), false);
        updateControlPanelButton();
        resized();
    }
    else if (rateChanged)
    {
        // Id 0 means that no listed rate is selected, so there is nothing to apply.
        if (sampleRateBox != nullptr && sampleRateBox->getSelectedId() > 0)
        {
            config.sampleRate = sampleRateBox->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }
    else if (sizeChanged)
    {
        if (bufferSizeBox != nullptr && bufferSizeBox->getSelectedId() > 0)
        {
            config.bufferSize = bufferSizeBox->getSelectedId();
            error = setup.manager->setAudioDeviceSetup (config, true);
        }
    }

    // Not tied to the panel: the box may outlive it.
    if (error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                juce::translate ("Error when trying to open audio device!"), error);
}

void AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device == nullptr)
        return;

    bool changed = false;
    {
        // An empty modal component keeps the program's other components from taking input while
        // the driver's panel is open. Its block ends before the reset, so the modal state is over
        // by then.
        juce::Component modalBlocker;
        modalBlocker.setOpaque (true);
        modalBlocker.addToDesktop (0);
        modalBlocker.enterModalState();
        changed = device->showControlPanel();
    }

    if (changed)
    {
        // Closing the device destroys its object, so the device pointer must not be used after
        // this call.
        resetDevice();
        if (auto* top = getTopLevelComponent())
            top->toFront (true);
    }
}

// The order matters: the manager restarts the last device only when none is open, and it then uses
// the same settings as before.
void AudioDeviceSettingsPanel::resetDevice()
{
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();
}

void AudioDeviceSettingsPanel::resized()
{
    auto* selector = findParentComponentOfClass<CorvelAudioDeviceSelectorComponent>();
    if (selector == nullptr)
        return;

    constexpr int maxListHeight = 100;
    const int h = selector->getItemHeight();
    const int space = h / 4;
    // Controls take the width from 35% to 95%, leaving the left part for labels. The height of
    // 3000 is only a working space to cut rows from; the panel's own height is set at the end.
    juce::Rectangle<int> r (proportionOfWidth (0.35f), 0, proportionOfWidth (0.6f), 3000);

    if (outputDeviceBox != nullptr)
    {
        auto row = r.removeFromTop (h);
        if (testButton != nullptr)
        {
            testButton->changeWidthToFitText (h);
            // The fitted width is capped at the row's width, so a narrow panel can't push the
            // button out of the row.
            testButton->setBounds (row.removeFromRight (juce::jmin (testButton->getWidth(), row.getWidth())));
            row.removeFromRight (space);
        }
        outputDeviceBox->setBounds (row);
        r.removeFromTop (space);
    }

    if (inputDeviceBox != nullptr)
    {
        auto row = r.removeFromTop (h);
        // Taking the test button's width lines up the input box with the output box above it. The
        // button must therefore be sized first; without one, the meter gets a sixth of the row.
        inputLevelMeter->setBounds (row.removeFromRight (testButton != nullptr ? testButton->getWidth() : row.getWidth() / 6));
        row.removeFromRight (space);
        inputDeviceBox->setBounds (row);
        r.removeFromTop (space);
    }

    auto placeList = [&] (ChannelSelectorListBox* list, juce::Label* label) {
        if (list == nullptr)
            return;
        // The row height comes before getBestHeight, which calculates from it.
        list->setRowHeight (juce::jmin (22, h));
        list->setBounds (r.removeFromTop (list->getBestHeight (maxListHeight)));
        // Moving the list also stretches its attached label to the list's height, so the label is
        // set afterwards to one row, centred beside the list.
        label->setBounds (0, list->getBounds().getCentreY() - h / 2, r.getX(), h);
        r.removeFromTop (space);
    };
    placeList (outputChannelsList.get(), outputChannelsLabel.get());
    placeList (inputChannelsList.get(), inputChannelsLabel.get());

    r.removeFromTop (space * 2);

    for (auto* box : { sampleRateBox.get(), bufferSizeBox.get() })
    {
        if (box == nullptr)
            continue;
        box->setBounds (r.removeFromTop (h));
        r.removeFromTop (space);
    }

    r.removeFromTop (space);

    if (controlPanelButton != nullptr || resetDeviceButton != nullptr)
    {
        auto buttons = r.removeFromTop (h);
        bool first = true;
        for (auto* button : { controlPanelButton.get(), resetDeviceButton.get() })
        {
            if (button == nullptr)
                continue;
            // The gap goes only between two buttons, so a single one starts at the left edge.
            if (! first)
                buttons.removeFromLeft (space);
            button->changeWidthToFitText (h);
            button->setBounds (buttons.removeFromLeft (juce::jmin (button->getWidth(), buttons.getWidth())));
            first = false;
        }
        r.removeFromTop (space);
    }

    // The top of the unused space is the height needed. A changed size calls resized again, but
    // the layout depends on the width and not the height, so the second pass gets the same result
    // and stops.
    setSize (getWidth(), r.getY());
}

} // namespace corvel
