/*
 * Runs one audio processor against the machine's audio and MIDI devices, and keeps its state and
 * the device setup in a property set. The device manager calls the size enforcer, which hands its
 * inner callback blocks no longer than the announced size. The holder's own callback swaps in
 * silence while input is muted, then passes the block to the player that drives the processor. The
 * processor must exist before the devices are opened, because its buses decide the channel counts,
 * and the player must let go of it before it is deleted. State also travels to and from files
 * through asynchronous dialogs, so the processor is checked again when a dialog returns.
 */
#include "standalone/CorvelStandalonePluginHolder.h"

#include "processor/CorvelSettings.h"
#include "processor/SettingsXml.h"

namespace corvel
{

// On Linux the options' folder name lands directly under HOME; name the XDG config
// folder explicitly.
juce::PropertiesFile::Options standalonePropertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "TAVO";
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config/Velmora";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    // Changes reach the disk about three seconds after the last one, so a burst of setValue calls
    // costs a single write.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

// --- size enforcer --------------------------------------------------------------

void CorvelStandalonePluginHolder::CallbackMaxSizeEnforcer::prepare (int maximumBlockSize, int numInputs, int numOutputs)
{
    // The pointer tables get their size here, so the audio callback only fills them and does not
    // allocate. They hold one entry per active channel, and a negative count becomes 0 before the
    // cast to size_t could turn it into a huge size.
    maximumSize = maximumBlockSize;
    storedInputChannels.resize (static_cast<size_t> (juce::jmax (0, numInputs)));
    storedOutputChannels.resize (static_cast<size_t> (juce::jmax (0, numOutputs)));
}

void CorvelStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The limit and tables must be in place before the inner callback starts, since it may size
    // its own buffers from the same device figures.
    prepare (device->getCurrentBufferSizeSamples(), device->getActiveInputChannels().countNumberOfSetBits(),
             device->getActiveOutputChannels().countNumberOfSetBits());
    inner.audioDeviceAboutToStart (device);
}

void CorvelStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped() { inner.audioDeviceStopped(); }

// Cuts a block longer than the announced maximum into consecutive slices. With a maximum of 512
// and 1200 samples, the inner callback runs three times, at positions 0, 512 and 1024, with
// lengths 512, 512 and 176. Each slice receives the same context, so any time in it belongs to the
// start of the whole block.
void CorvelStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
    const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
    const juce::AudioIODeviceCallbackContext& context)
{
    // Never more channels than both the device and the pointer tables hold.
    const auto ins = static_cast<size_t> (juce::jlimit (0, static_cast<int> (storedInputChannels.size()), numInputs));
    const auto outs = static_cast<size_t> (juce::jlimit (0, static_cast<int> (storedOutputChannels.size()), numOutputs));
    // A maximum of 0 or less (no device start seen) would never advance: pass the block whole.
    const int chunk = maximumSize > 0 ? maximumSize : numSamples;

    // With numSamples at 0 the loop body does not run, so a chunk of 0 cannot spin here and the
    // inner callback is not called for an empty block.
    for (int position = 0; position < numSamples; position += chunk)
    {
        const int length = juce::jmin (chunk, numSamples - position);
        // A null channel has to stay null. Adding the position to it would give a pointer that
        // looks valid to the inner callback's own null checks.
        for (size_t c = 0; c < ins; ++c)
            storedInputChannels[c] = inputs[c] != nullptr ? inputs[c] + position : nullptr;
        for (size_t c = 0; c < outs; ++c)
            storedOutputChannels[c] = outputs[c] != nullptr ? outputs[c] + position : nullptr;
        inner.audioDeviceIOCallbackWithContext (storedInputChannels.data(), static_cast<int> (ins),
                                                storedOutputChannels.data(), static_cast<int> (outs), length, context);
    }
}

// --- settings dialog content ----------------------------------------------------

CorvelStandalonePluginHolder::SettingsComponent::SettingsComponent (CorvelStandalonePluginHolder& holder,
                                                                    juce::AudioDeviceManager& manager, int maxInputs,
                                                                    int maxOutputs)
    : owner (holder),
      deviceSelector (manager, 0, maxInputs, 0, maxOutputs,
                      holder.getProcessor() != nullptr && holder.getProcessor()->producesMidi())
{
    // Opaque means JUCE does not draw what lies behind, so paint has to cover the whole area.
    setOpaque (true);
    addAndMakeVisible (deviceSelector);
}

CorvelStandalonePluginHolder::SettingsComponent::~SettingsComponent() = default;

void CorvelStandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void CorvelStandalonePluginHolder::SettingsComponent::resized()
{
    // Placing the selector triggers childBoundsChanged before setBounds returns. The flag keeps
    // that call from resizing this component again in the middle of its own layout, and the setter
    // restores the old value on leaving.
    const juce::ScopedValueSetter<bool> scope (isResizing, true);
    deviceSelector.setBounds (getLocalBounds());
}

void CorvelStandalonePluginHolder::SettingsComponent::childBoundsChanged (juce::Component* child)
{
    // Only a height change the selector makes by itself gets through, for example when another
    // device type shows more controls. The dialog content then follows it.
    if (! isResizing && child == &deviceSelector)
        setToRecommendedSize();
}

void CorvelStandalonePluginHolder::SettingsComponent::setToRecommendedSize()
{
    setSize (getWidth(), deviceSelector.getHeight());
}

// --- holder ---------------------------------------------------------------------

void CorvelStandalonePluginHolder::DeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    // An empty factory means the platform's usual device types. A supplied one replaces them
    // entirely, as the base version is not called as well.
    if (typeFactory)
        typeFactory (types);
    else
        juce::AudioDeviceManager::createAudioDeviceTypes (types);
}

CorvelStandalonePluginHolder::CorvelStandalonePluginHolder (juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                                                            const juce::String& preferredDefaultDeviceName,
                                                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup,
                                                            const juce::Array<ChannelConfiguration>& channels,
                                                            ProcessorFactory processorFactory, DeviceTypeFactory deviceTypes)
    : settings (settingsToUse, takeOwnershipOfSettings),
      makeProcessor (std::move (processorFactory)),
      deviceManager (std::move (deviceTypes)),
      channelConfiguration (channels)
{
    // Value notifies its listeners asynchronously, so muteInput follows from the message loop and
    // not within the assignment below.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    // Has to come before init: without a processor both channel counts are 0, and the devices
    // would be opened for no channels.
    createPlugin();

    // Keeps its own copy, so the caller's setup need not outlive the constructor. init reads this
    // copy, so it must be filled first.
    if (preferredSetup != nullptr)
        preferredSetupOptions = std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup> (*preferredSetup);

    // A processor without input channels asks for no audio input at all.
    init (getNumInputChannels() > 0, preferredDefaultDeviceName);
}

CorvelStandalonePluginHolder::~CorvelStandalonePluginHolder()
{
    // The player holds a bare pointer, so deletePlugin detaches it before freeing the processor.
    // The plug-in's state is not stored here, and savePluginState does nothing once the processor
    // is gone, so a caller that wants it kept must save it earlier.
    deletePlugin();
    // After the processor is gone, so the saved setup is the one in use at the end.
    saveAudioDeviceState();
    // Undoes the two registrations made in init while the player and the enforcer still exist.
    // Removing the audio callback with a device open also calls its audioDeviceStopped, which
    // still needs them.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&maxSizeEnforcer);
}

void CorvelStandalonePluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // Order matters here. The callbacks are registered first, so they see the device start when
    // the setup is loaded. The saved plug-in state goes in before startPlaying, so the audio
    // thread does not run the processor while it is being restored.
    deviceManager.addAudioCallback (&maxSizeEnforcer);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, preferredSetupOptions.get());
    reloadPluginState();
    startPlaying();
}

void CorvelStandalonePluginHolder::createPlugin()
{
    // AudioProcessor's constructor reads this type, so it must be set just before the factory
    // runs. It is put back afterwards so that a processor created later for another purpose is not
    // marked as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = makeProcessor();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    jassert (processor != nullptr);
    // Only the main buses stay enabled, which matches the channel counts reported below. The rate
    // and block size are provisional, and the player replaces them when it prepares the processor
    // for a real device.
    processor->disableNonMainBuses();
    processor->setRateAndBufferSizeDetails (44100.0, 512);
}

void CorvelStandalonePluginHolder::deletePlugin()
{
    stopPlaying();
    processor = nullptr;
}

// The player does not own the processor. If a device is already running, setProcessor also
// prepares the processor, which covers the first start, where the device opens before the
// processor is attached.
void CorvelStandalonePluginHolder::startPlaying() { player.setProcessor (processor.get()); }
void CorvelStandalonePluginHolder::stopPlaying() { player.setProcessor (nullptr); }

int CorvelStandalonePluginHolder::getNumInputChannels() const
{
    if (processor == nullptr)
        return 0;
    // A supplied configuration wins over the main bus, and only its first entry counts. If that
    // entry says 1 input, the answer is 1 even when the main bus is stereo.
    return channelConfiguration.isEmpty() ? processor->getMainBusNumInputChannels() : channelConfiguration[0].numIns;
}

int CorvelStandalonePluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 0;
    return channelConfiguration.isEmpty() ? processor->getMainBusNumOutputChannels() : channelConfiguration[0].numOuts;
}

// Copies the setting into an atomic, so the audio callback can read it without touching
// juce::Value.
void CorvelStandalonePluginHolder::valueChanged (juce::Value& value) { muteInput = static_cast<bool> (value.getValue()); }

void CorvelStandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    // MemoryBlock's text form is JUCE's own, with the byte count in front: 100 bytes begin with
    // "100.". It has to be read back with fromBase64Encoding, not with a standard Base64 decoder.
    settings->setValue ("filterState", data.toBase64Encoding());
}

void CorvelStandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    // On a first run the key is missing and decoding fails, so the processor keeps its initial
    // state. The size check also skips a state that was stored with no bytes.
    if (data.fromBase64Encoding (settings->getValue ("filterState")) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), static_cast<int> (data.getSize()));
}

void CorvelStandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;
    // createStateXml returns null when no setup was chosen explicitly. Storing that blanks the
    // entry, and the next start falls back to the preferred or default device.
    const auto xml = deviceManager.createStateXml();
    settings->setValue ("audioSetup", xml.get());
    settings->setValue ("shouldMuteInput", static_cast<bool> (shouldMuteInput.getValue()));
}

void CorvelStandalonePluginHolder::reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                                           const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup)
{
    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
    {
        // A damaged properties file may hold text nested deep enough to overflow the parser's stack.
        savedState = SettingsXml::parseBounded (settings->getValue ("audioSetup"));
        // Without a stored choice the input starts muted.
        shouldMuteInput.setValue (settings->getBoolValue ("shouldMuteInput", true));
    }
    // XML with another root is not a device setup. Dropping it lets initialise take the same path
    // as a first run.
    if (savedState != nullptr && ! savedState->hasTagName ("DEVICESETUP"))
        savedState.reset();

    const int inputs = enableAudioInput ? getNumInputChannels() : 0;
    int outputs = getNumOutputChannels();
    // A MIDI effect with no audio channels still needs a running device, because the audio
    // callback is what drives it. Counts of 0 and 0 therefore become 0 inputs and 1 output.
    if (inputs == 0 && outputs == 0 && processor != nullptr && processor->isMidiEffect())
        outputs = 1;

    // The true lets the manager fall back to a default device when the saved one cannot be opened,
    // for instance because it is unplugged.
    deviceManager.initialise (inputs, outputs, savedState.get(), true, preferredDefaultDeviceName, preferredSetup);
}

juce::File CorvelStandalonePluginHolder::getLastFile() const
{
    juce::File file;
    if (settings != nullptr)
    {
        const auto path = settings->getValue ("lastStateFile");
        // A missing entry gives an empty path, which is not absolute, so the documents folder is
        // used. The test also keeps relative text away from File, whose constructor expects a full
        // path.
        if (juce::File::isAbsolutePath (path))
            file = juce::File (path);
    }
    if (file == juce::File())
        file = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return file;
}

void CorvelStandalonePluginHolder::setLastFile (const juce::FileChooser& chooser)
{
    if (settings != nullptr)
        settings->setValue ("lastStateFile", chooser.getResult().getFullPathName());
}

juce::String CorvelStandalonePluginHolder::getFilePatterns (const juce::String& fileSuffix)
{
    if (fileSuffix.isEmpty())
        return {};
    // Accepts the suffix with or without its dot: both "state" and ".state" give "*.state".
    return (fileSuffix.startsWithChar ('.') ? "*" : "*.") + fileSuffix;
}

// File::replaceWithData ignores a failed write and swaps a short file in.
bool CorvelStandalonePluginHolder::writeStateFile (const juce::File& file, const juce::MemoryBlock& data)
{
    return CorvelSettings::writeDataFileSafely (file, data.getData(), data.getSize());
}

void CorvelStandalonePluginHolder::chooseStateFile (const juce::String& title, int modeFlags, const juce::String& fileSuffix,
                                                    std::function<void (const juce::File&)> useFile)
{
    // Kept while the dialog is open; a new dialog replaces the last one.
    stateFileChooser = std::make_unique<juce::FileChooser> (title, getLastFile(), getFilePatterns (fileSuffix));
    // Returns at once, and the function runs later on the message thread. It captures this, which
    // works because the holder owns the chooser.
    stateFileChooser->launchAsync (modeFlags | juce::FileBrowserComponent::canSelectFiles,
                                   [this, useFile = std::move (useFile)] (const juce::FileChooser& chooser) {
                                       // A cancelled dialog changes nothing.
                                       const auto file = chooser.getResult();
                                       // The processor may have been deleted while the dialog was
                                       // open. This check is also what allows the save and load
                                       // functions below to use the processor without testing it.
                                       if (file == juce::File() || processor == nullptr)
                                           return;
                                       // Remembered before the file is used, so the next dialog
                                       // starts there even if reading or writing fails.
                                       setLastFile (chooser);
                                       useFile (file);
                                   });
}

void CorvelStandalonePluginHolder::askUserToSaveState (const juce::String& fileSuffix)
{
    // The file holds the processor's raw bytes, without the Base64 text form used in the settings.
    // The state is taken when the user confirms, not when the dialog opens.
    const auto saveTo = [this] (const juce::File& file) {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        if (! writeStateFile (file, state))
            showStateFileError ("Error whilst saving", "Couldn't write to the specified file!");
    };
    chooseStateFile (juce::translate ("Save current state"),
                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting, fileSuffix,
                     saveTo);
}

void CorvelStandalonePluginHolder::askUserToLoadState (const juce::String& fileSuffix)
{
    const auto loadFrom = [this] (const juce::File& file) {
        juce::MemoryBlock state;
        // A failed read returns before setStateInformation, so the running state stays as it was.
        if (! file.loadFileAsData (state))
        {
            showStateFileError ("Error whilst loading", "Couldn't read from the specified file!");
            return;
        }
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    };
    chooseStateFile (juce::translate ("Load a saved state"), juce::FileBrowserComponent::openMode, fileSuffix, loadFrom);
}

void CorvelStandalonePluginHolder::showStateFileError (const char* title, const char* message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, juce::translate (title),
                                            juce::translate (message));
}

// The channels the settings may offer on one side: the main bus's default layout,
// else the first preferred configuration's count, else none.
int CorvelStandalonePluginHolder::getMaximumChannelsToOffer (bool isInput) const
{
    // A processor with no bus on this side falls through to the configuration. The default layout
    // is used because it does not depend on what is enabled now. An instrument without an input
    // bus or a configuration yields 0.
    if (processor != nullptr)
        if (auto* bus = processor->getBus (isInput, 0))
            return juce::jmax (0, bus->getDefaultLayout().size());
    if (channelConfiguration.isEmpty())
        return 0;
    const auto& first = channelConfiguration.getReference (0);
    return juce::jmax (0, static_cast<int> (isInput ? first.numIns : first.numOuts));
}

void CorvelStandalonePluginHolder::showAudioSettingsDialog()
{
    constexpr int initialWidth = 500, initialHeight = 550;
    auto content = std::make_unique<SettingsComponent> (*this, deviceManager, getMaximumChannelsToOffer (true),
                                                        getMaximumChannelsToOffer (false));
    // The first size makes the selector lay itself out and settle on the height its controls need.
    // That change is ignored during resized, so the second call is needed to adopt it, with the
    // width left at 500.
    content->setSize (initialWidth, initialHeight);
    content->setToRecommendedSize();

    juce::DialogWindow::LaunchOptions dialog;
    dialog.dialogTitle = juce::translate ("Audio/MIDI Settings");
    dialog.resizable = false;
    dialog.useNativeTitleBar = true;
    dialog.escapeKeyTriggersCloseButton = true;
    // Reads from content, so it has to come before the release below empties the pointer.
    dialog.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    dialog.content.setOwned (content.release()); // the dialog owns it from here
    dialog.launchAsync();
}

void CorvelStandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                                     float* const* outputs, int numOutputs, int numSamples,
                                                                     const juce::AudioIODeviceCallbackContext& context)
{
    if (muteInput.load())
    {
        // The silent buffer holds only as many samples as the device announced at start, so
        // numSamples must not exceed that. This is the limit CallbackMaxSizeEnforcer cuts blocks
        // to.
        emptyBuffer.clear();
        inputs = emptyBuffer.getArrayOfReadPointers();
        // The count must not exceed the substituted pointer table. With 2 silent channels and 4
        // device inputs, the player is told 2.
        numInputs = juce::jmin (numInputs, emptyBuffer.getNumChannels());
    }
    player.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
}

void CorvelStandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The silent input is sized here, so a callback never allocates it.
    const int activeInputs = device->getActiveInputChannels().countNumberOfSetBits();
    emptyBuffer.setSize (activeInputs, device->getCurrentBufferSizeSamples());
    emptyBuffer.clear();
    player.audioDeviceAboutToStart (device); // prepares the processor
    // Fetched anew at each device start, so a changed default MIDI output is picked up then.
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void CorvelStandalonePluginHolder::audioDeviceStopped()
{
    // Detaches the MIDI output first, so the player keeps no pointer to it while stopped. The
    // silent buffer goes last, and the next start sizes it again.
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

} // namespace corvel
