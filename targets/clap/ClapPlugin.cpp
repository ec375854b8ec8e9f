/*
 * Runs one JUCE processor behind CLAP's C tables. The host's calls enter through static functions
 * that find the instance and forward to it; init creates the processor, activate prepares it, and
 * process turns host events into MIDI and parameter values, renders, then sends parameter changes
 * back. Changes made on the main thread travel through the toHost queue, and those made while
 * rendering through the fromAudio array. Work that belongs on the main thread is gathered as bits
 * in pendingWork, which onMainThread collects after a host callback.
 */
#include "targets/clap/ClapPlugin.h"

#include "processor/SettingsXml.h"
#include "targets/clap/ClapEditor.h"
#include "targets/clap/ClapEventLoop.h"

#include <cstring>

// JUCE's usual factory function for the processor; init takes ownership of what it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace tavo::clap
{

namespace
{
// Sets an atomic for a scope and restores what it held.
template <typename T>
struct ScopedAtomic
{
    // The exchange takes the old value and sets the new one in a single atomic step. Scopes can
    // nest, since each puts back what it found.
    ScopedAtomic (std::atomic<T>& a, T value) : target (a), previous (a.exchange (value)) {}
    ~ScopedAtomic() { target.store (previous); }
    std::atomic<T>& target;
    T previous;
};

// How often, in milliseconds, the host's timer is asked to run JUCE's messages.
constexpr uint32_t pumpPeriodMs = 30;
constexpr int maximumMidiEvents = 2048;
constexpr int midiBytesPerEvent = 16; // JUCE stores time, size and up to three bytes

// The host state is JUCE's binary XML: magic, text length, text, NUL.
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr size_t stateHeaderBytes = 8;
// Header, longest accepted text and the closing NUL. loadState stops reading a stream once it
// would exceed this.
constexpr size_t maximumStateBytes = stateHeaderBytes + static_cast<size_t> (corvel::SettingsXml::maximumTextBytes) + 1;

// Checks a whole state before the processor sees any of it, because setStateInformation returns no
// result that could report a bad one.
bool isUsableState (const juce::MemoryBlock& block)
{
    // Leaves at least one byte of text and makes both four-byte reads below stay inside the block.
    if (block.getSize() <= stateHeaderBytes)
        return false;
    const auto* bytes = static_cast<const char*> (block.getData());
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return false;
    const auto declared = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    // The declared length is bounded before it is added to the header size, so the sum cannot
    // wrap. A length of 100 needs a block of at least 108 bytes; the closing NUL is not required.
    if (declared == 0 || declared > static_cast<size_t> (corvel::SettingsXml::maximumTextBytes)
        || stateHeaderBytes + declared > block.getSize())
        return false; // empty, oversized or cut short
    const auto xml = corvel::SettingsXml::parseBounded (
        juce::String::fromUTF8 (bytes + stateHeaderBytes, static_cast<int> (declared)));
    // Text that does not parse gives null, and well-formed XML still needs the settings tag.
    return xml != nullptr && corvel::SettingsXml::hasSettingsTag (*xml);
}
} // namespace

//==============================================================================
// The C side: every table entry finds its instance through plugin_data.
struct ClapPluginTables
{
    static ClapPlugin& of (const clapabi::Plugin* p) { return *ClapPlugin::from (p); }

    static bool init (const clapabi::Plugin* p) { return of (p).init(); }
    // The instance goes together with the plugin table its constructor filled, so the host must
    // not use its pointer after this call.
    static void destroy (const clapabi::Plugin* p) { delete ClapPlugin::from (p); }
    static bool activate (const clapabi::Plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    {
        return of (p).activate (rate, minFrames, maxFrames);
    }
    static void deactivate (const clapabi::Plugin* p) { of (p).deactivate(); }
    // Starting and stopping keep no state of their own: the active flag set by activate is what
    // process tests.
    static bool startProcessing (const clapabi::Plugin*) { return true; }
    static void stopProcessing (const clapabi::Plugin*) {}
    static void reset (const clapabi::Plugin* p) { of (p).reset(); }
    static int32_t process (const clapabi::Plugin* p, const clapabi::Process* data)
    {
        return data != nullptr ? of (p).process (*data) : clapabi::processError;
    }
    static const void* getExtension (const clapabi::Plugin* p, const char* id) { return of (p).getExtension (id); }
    static void onMainThread (const clapabi::Plugin* p) { of (p).onMainThread(); }

    // No inputs and one output. The fixed channel count of 2 below has to match the layout
    // activate gives the processor.
    static uint32_t audioPortCount (const clapabi::Plugin*, bool isInput) { return isInput ? 0 : 1; }
    static bool audioPortInfo (const clapabi::Plugin* p, uint32_t index, bool isInput, clapabi::AudioPortInfo* info)
    {
        if (isInput || index != 0 || info == nullptr)
            return false;
        *info = {};
        info->id = 0;
        const auto* bus = of (p).processor->getBus (false, 0);
        copyText (bus != nullptr ? bus->getName() : juce::String ("Output"), info->name, sizeof (info->name));
        info->flags = clapabi::audioPortIsMain;
        info->channel_count = 2;
        info->port_type = "stereo";
        // There is no input port whose buffer this output could share.
        info->in_place_pair = clapabi::invalidId;
        return true;
    }

    static uint32_t notePortCount (const clapabi::Plugin*, bool isInput) { return isInput ? 1 : 0; }
    static bool notePortInfo (const clapabi::Plugin*, uint32_t index, bool isInput, clapabi::NotePortInfo* info)
    {
        if (! isInput || index != 0 || info == nullptr)
            return false;
        *info = {};
        info->id = 0;
        info->supported_dialects = clapabi::noteDialectClap | clapabi::noteDialectMidi;
        info->preferred_dialect = clapabi::noteDialectClap;
        copyText ("Notes", info->name, sizeof (info->name));
        return true;
    }

    static uint32_t paramCount (const clapabi::Plugin* p) { return static_cast<uint32_t> (of (p).parameters->size()); }
    static bool paramInfo (const clapabi::Plugin* p, uint32_t index, clapabi::ParamInfo* info)
    {
        // The index is compared while still unsigned, so a huge value is refused before the cast
        // could make it negative.
        return info != nullptr && index < paramCount (p) && of (p).parameters->getInfo (static_cast<int> (index), *info);
    }
    static bool paramValue (const clapabi::Plugin* p, clapabi::Id id, double* value)
    {
        const auto& params = *of (p).parameters;
        const int index = params.indexOf (id);
        if (index < 0 || value == nullptr)
            return false;
        *value = params.currentValue (index);
        return true;
    }
    static bool valueToText (const clapabi::Plugin* p, clapabi::Id id, double value, char* text, uint32_t capacity)
    {
        const auto& params = *of (p).parameters;
        // An unknown id gives index -1, which the range check in valueToText refuses; textToValue
        // below relies on the same check.
        return params.valueToText (params.indexOf (id), value, text, capacity);
    }
    static bool textToValue (const clapabi::Plugin* p, clapabi::Id id, const char* text, double* value)
    {
        const auto& params = *of (p).parameters;
        // The null test must stay in front, because the call dereferences the pointer to pass a
        // reference.
        return value != nullptr && params.textToValue (params.indexOf (id), text, *value);
    }
    static void flush (const clapabi::Plugin* p, const clapabi::InputEvents* in, const clapabi::OutputEvents* out)
    {
        of (p).flush (in, out);
    }

    static bool saveState (const clapabi::Plugin* p, const clapabi::OutputStream* s) { return of (p).saveState (s); }
    static bool loadState (const clapabi::Plugin* p, const clapabi::InputStream* s) { return of (p).loadState (s); }
    static uint32_t latency (const clapabi::Plugin*) { return 0; }

    static void onTimer (const clapabi::Plugin* p, clapabi::Id id)
    {
        // Ids of other timers are ignored.
        if (id == of (p).pumpTimer)
            dispatchJuceEvents();
    }
    static void onFd (const clapabi::Plugin*, int fd, uint32_t) { dispatchJuceFd (fd); }
};

const clapabi::PluginAudioPorts ClapPlugin::audioPortsTable { ClapPluginTables::audioPortCount,
                                                              ClapPluginTables::audioPortInfo };
const clapabi::PluginNotePorts ClapPlugin::notePortsTable { ClapPluginTables::notePortCount,
                                                            ClapPluginTables::notePortInfo };
const clapabi::PluginParams ClapPlugin::paramsTable { ClapPluginTables::paramCount, ClapPluginTables::paramInfo,
                                                      ClapPluginTables::paramValue, ClapPluginTables::valueToText,
                                                      ClapPluginTables::textToValue, ClapPluginTables::flush };
const clapabi::PluginState ClapPlugin::stateTable { ClapPluginTables::saveState, ClapPluginTables::loadState };
const clapabi::PluginLatency ClapPlugin::latencyTable { ClapPluginTables::latency };
const clapabi::PluginTimerSupport ClapPlugin::timerTable { ClapPluginTables::onTimer };
const clapabi::PluginPosixFdSupport ClapPlugin::fdTable { ClapPluginTables::onFd };

//==============================================================================
ClapPlugin::ClapPlugin (const clapabi::Host* h, const clapabi::PluginDescriptor* descriptor) : host (h)
{
    // Only fills the table; the host is not called and no processor exists until init. The table
    // holds this object's address, so the instance must stay where it was allocated.
    plugin.desc = descriptor;
    plugin.plugin_data = this;
    plugin.init = ClapPluginTables::init;
    plugin.destroy = ClapPluginTables::destroy;
    plugin.activate = ClapPluginTables::activate;
    plugin.deactivate = ClapPluginTables::deactivate;
    plugin.start_processing = ClapPluginTables::startProcessing;
    plugin.stop_processing = ClapPluginTables::stopProcessing;
    plugin.reset = ClapPluginTables::reset;
    plugin.process = ClapPluginTables::process;
    plugin.get_extension = ClapPluginTables::getExtension;
    plugin.on_main_thread = ClapPluginTables::onMainThread;
}

ClapPlugin::~ClapPlugin()
{
    // The editor refers to the processor and has to be gone before it. The timer goes next, so the
    // host cannot call into a half-destroyed instance.
    editor.reset();
    if (hostTimers != nullptr && pumpTimer != clapabi::invalidId)
        hostTimers->unregister_timer (host, pumpTimer);
    // Null when init never ran or could not create a processor.
    if (processor != nullptr)
    {
        if (active)
            processor->releaseResources();
        // Listener and play head are members of this object, so the processor is detached from
        // both before it is destroyed.
        processor->removeListener (this);
        processor->setPlayHead (nullptr);
        processor.reset();
    }
    // Whatever the processor's destruction left behind runs now, not in a later host's loop.
    dispatchJuceEvents();
}

ClapPlugin* ClapPlugin::from (const clapabi::Plugin* p) noexcept
{
    // Does no check: the pointer must be a table whose plugin_data was set by the constructor.
    return static_cast<ClapPlugin*> (p->plugin_data);
}

bool ClapPlugin::isMainThread() const noexcept
{
    // Compares with the thread that called init, so the answer means nothing before then.
    return std::this_thread::get_id() == mainThread;
}

bool ClapPlugin::init()
{
    // Both lines come before the processor is created, so that timers and asynchronous messages it
    // sets up belong to this thread.
    mainThread = std::this_thread::get_id();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    // A host may lack any of these extensions. The pointer is then null, and the code below tests
    // it before each call.
    const auto extension = [this] (const char* id) { return host->get_extension != nullptr ? host->get_extension (host, id) : nullptr; };
    hostParams = static_cast<const clapabi::HostParams*> (extension (clapabi::ids::params));
    hostState = static_cast<const clapabi::HostState*> (extension (clapabi::ids::state));
    hostThreadCheck = static_cast<const clapabi::HostThreadCheck*> (extension (clapabi::ids::threadCheck));
    hostTimers = static_cast<const clapabi::HostTimerSupport*> (extension (clapabi::ids::timerSupport));
    hostFds = static_cast<const clapabi::HostPosixFdSupport*> (extension (clapabi::ids::posixFdSupport));
    hostGui = static_cast<const clapabi::HostGui*> (extension (clapabi::ids::gui));

    processor.reset (createPluginFilter());
    // The instance stays without parameters as well, and the destructor copes with that.
    if (processor == nullptr)
        return false;
    parameters = std::make_unique<ClapParameters> (*processor);
    // One flag per parameter instead of a queue: ten host changes to the same parameter before the
    // next main-thread call lead to one notification with the latest value.
    hostChanged = std::make_unique<std::atomic<bool>[]> (static_cast<size_t> (parameters->size()));
    for (int i = 0; i < parameters->size(); ++i)
        hostChanged[static_cast<size_t> (i)].store (false);
    // The listener is added after the parameter list and flags exist, since its callbacks lead to
    // code that uses them.
    processor->setPlayHead (&playHead);
    processor->addListener (this);

    // A refused timer does not fail init. The id is made invalid so that the destructor does not
    // unregister a timer that was never granted.
    if (hostTimers != nullptr && ! hostTimers->register_timer (host, pumpPeriodMs, &pumpTimer))
        pumpTimer = clapabi::invalidId;
    return true;
}

bool ClapPlugin::activate (double sampleRate, uint32_t, uint32_t maxFrames)
{
    // Written as a negated comparison so that NaN is refused too. The block size must fit an int
    // because JUCE takes it as one.
    if (! (sampleRate > 0.0) || maxFrames == 0 || maxFrames > static_cast<uint32_t> (std::numeric_limits<int>::max()))
        return false;
    const int block = static_cast<int> (maxFrames);
    // The limit process holds each block to, as the buffers below and the processor are prepared
    // for no more.
    maximumFrames = maxFrames;
    processor->setPlayConfigDetails (0, 2, sampleRate, block);
    processor->setNonRealtime (false);
    playHead.setSampleRate (sampleRate);
    // Allocated here at full size so that process can use any shorter length without allocating.
    scratch.setSize (2, block);
    // Reserves 2048 * 16 = 32768 bytes. A three-byte message takes 9 in JUCE's buffer, so the
    // event limit is reached before the space runs out.
    midi.ensureSize (static_cast<size_t> (maximumMidiEvents * midiBytesPerEvent));
    processor->prepareToPlay (sampleRate, block);
    // Set last, once everything process relies on is ready.
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;
    // Cleared before the resources are released, so a later process call gives silence and an
    // error instead of rendering.
    active = false;
    processor->releaseResources();
}

void ClapPlugin::reset()
{
    // A host's reset also ends every voice; the processor's own keeps them sounding.
    processor->reset();
    processor->releaseResources();
}

const void* ClapPlugin::getExtension (const char* id) const
{
    // An unknown id also ends in null, which tells the host that the extension is not supported.
    // The tables are static and shared by the instances.
    if (id == nullptr)
        return nullptr;
    const auto is = [id] (const char* other) { return std::strcmp (id, other) == 0; };
    if (is (clapabi::ids::audioPorts)) return &audioPortsTable;
    if (is (clapabi::ids::notePorts)) return &notePortsTable;
    if (is (clapabi::ids::params)) return &paramsTable;
    if (is (clapabi::ids::state)) return &stateTable;
    if (is (clapabi::ids::latency)) return &latencyTable;
    if (is (clapabi::ids::timerSupport)) return &timerTable;
    if (is (clapabi::ids::posixFdSupport)) return &fdTable;
    if (is (clapabi::ids::gui)) return ClapEditor::table();
    return nullptr;
}

//==============================================================================
int32_t ClapPlugin::process (const clapabi::Process& data)
{
    // Very small floats, as in decaying tails, can slow the processor badly; they are treated as
    // zero until this call returns.
    const juce::ScopedNoDenormals noDenormals;
    const uint32_t frames = data.frames_count;
    // One output port is declared, so just the first buffer is used, and there may be none.
    clapabi::AudioBuffer* port = data.audio_outputs_count > 0 ? data.audio_outputs : nullptr;
    const auto clearPort = [port, frames]
    {
        if (port != nullptr && port->data32 != nullptr)
            for (uint32_t c = 0; c < port->channel_count; ++c)
                if (port->data32[c] != nullptr)
                    std::fill (port->data32[c], port->data32[c] + frames, 0.0f);
    };
    // After activation with 512 frames, a block of 513 is refused with processError. The output is
    // zeroed first so the host does not play whatever its buffer held.
    if (! active || frames == 0 || frames > maximumFrames)
    {
        clearPort();
        return frames == 0 ? clapabi::processContinue : clapabi::processError;
    }

    // Marks this thread as the one rendering. queueChange compares against it to tell changes made
    // inside the block from those of the editor, and the old value returns when process ends.
    const ScopedAtomic<std::thread::id> inProcess (processingThread, std::this_thread::get_id());
    const int numSamples = static_cast<int> (frames);
    // When the host supplies two usable channels the processor renders straight into them, with no
    // copy. Otherwise it renders into scratch and the result is copied afterwards.
    const bool direct = port != nullptr && port->data32 != nullptr && port->channel_count >= 2
                        && port->data32[0] != nullptr && port->data32[1] != nullptr;
    juce::AudioBuffer<float>* buffer = &scratch;
    if (direct)
    {
        hostBuffer.setDataToReferTo (port->data32, 2, numSamples);
        buffer = &hostBuffer;
    }
    else
    {
        // The last argument keeps the memory allocated in activate, so shortening the buffer
        // allocates nothing.
        scratch.setSize (2, numSamples, false, false, true);
    }
    // The buffer may hold an earlier block or the host's old data, and the processor receives no
    // audio input.
    buffer->clear();

    // Comes before the events are read, because a transport event among them replaces this one.
    playHead.setTransport (data.transport);
    midi.clear();
    midiEvents = 0;
    // Reset before the events are read, so changes caused by them and by processBlock are
    // collected in the same list.
    fromAudioCount = 0;
    readInputEvents (data.in_events, frames);

    {
        // Never waits: a state or preset load holding the processor's lock gets a silent block.
        const juce::ScopedTryLock guard (processor->getCallbackLock());
        if (guard.isLocked() && ! processor->isSuspended())
            processor->processBlock (*buffer, midi);
        else
            buffer->clear();
    }

    if (port != nullptr && port->data32 != nullptr)
    {
        if (! direct)
        {
            clearPort();
            if (port->channel_count >= 1 && port->data32[0] != nullptr)
                std::copy (scratch.getReadPointer (0), scratch.getReadPointer (0) + numSamples, port->data32[0]);
        }
        else
        {
            // Two channels are rendered; further ones the host supplied are silenced.
            for (uint32_t c = 2; c < port->channel_count; ++c)
                if (port->data32[c] != nullptr)
                    std::fill (port->data32[c], port->data32[c] + frames, 0.0f);
        }
        // Makes no promise that a channel is constant, so the host reads every sample.
        port->constant_mask = 0;
    }

    // Follows the rendering, so changes made inside this block leave with it and not with the
    // next.
    writeOutputEvents (data.out_events);
    return clapabi::processContinue;
}

void ClapPlugin::readInputEvents (const clapabi::InputEvents* in, uint32_t frames)
{
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return;
    const uint32_t count = in->size (in);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* header = in->get (in, i);
        // Event type numbers have meaning only within their space, so other spaces are skipped
        // before the switch.
        if (header == nullptr || header->space_id != clapabi::coreEventSpace)
            continue;
        // In a block of 512 frames an event at 600 is moved to 511. The test for zero keeps frames
        // - 1 from wrapping round.
        const uint32_t time = frames > 0 ? std::min (header->time, frames - 1) : 0;
        switch (header->type)
        {
            case clapabi::eventNoteOn:
            case clapabi::eventNoteOff:
            case clapabi::eventNoteChoke:
                // The header's size is checked before each cast, so that a shorter event is not
                // read beyond its end.
                if (header->size >= sizeof (clapabi::NoteEvent))
                    addNote (*reinterpret_cast<const clapabi::NoteEvent*> (header), header->type == clapabi::eventNoteOn, time);
                break;
            case clapabi::eventMidi:
                if (header->size >= sizeof (clapabi::MidiEvent))
                {
                    const auto& event = *reinterpret_cast<const clapabi::MidiEvent*> (header);
                    const int size = juce::MidiMessage::getMessageLengthFromFirstByte (event.data[0]);
                    // Lets through channel messages alone: a program change at 0xC0 is two bytes,
                    // a controller at 0xB0 three. System messages and stray data bytes are
                    // dropped.
                    if (event.data[0] >= 0x80 && event.data[0] < 0xF0 && size <= 3)
                        addMidi (event.data, size, time);
                }
                break;
            case clapabi::eventParamValue:
                // The value is applied now, before the block is rendered, whatever its time within
                // the block.
                if (header->size >= sizeof (clapabi::ParamValueEvent))
                    applyHostValue (*reinterpret_cast<const clapabi::ParamValueEvent*> (header));
                break;
            case clapabi::eventTransport:
                // The last transport event in the list is the one the processor sees for the whole
                // block.
                if (header->size >= sizeof (clapabi::TransportEvent))
                    playHead.setTransport (reinterpret_cast<const clapabi::TransportEvent*> (header));
                break;
            default:
                break; // expressions, modulation, sysex and MIDI 2 have nothing to drive here
        }
    }
}

void ClapPlugin::addMidi (const uint8_t* bytes, int size, uint32_t time)
{
    // The buffer was sized in activate; past that many events a block drops the rest
    // rather than allocate.
    if (midiEvents >= maximumMidiEvents)
        return;
    midi.addEvent (bytes, size, static_cast<int> (time));
    ++midiEvents;
}

void ClapPlugin::addNote (const clapabi::NoteEvent& note, bool on, uint32_t time)
{
    // Puts the channel in the low four bits: 0x90 with channel 3 gives 0x93.
    const auto channelByte = [] (int status, int channel) { return static_cast<uint8_t> (status | (channel & 0x0F)); };
    if (on)
    {
        // A note-on has to name one key and one channel; the wildcard -1 is accepted for endings
        // only.
        if (note.key < 0 || note.key > 127 || note.channel < 0 || note.channel > 15)
            return;
        // A CLAP note-on of velocity 0 is still a note-on; in MIDI it would end the note.
        const auto velocity = static_cast<uint8_t> (juce::jlimit (1, 127, juce::roundToInt (note.velocity * 127.0)));
        // Velocity 0.5 gives 63.5, rounded to 64, while 0.001 rounds to 0 and is raised to 1.
        const uint8_t bytes[3] { channelByte (0x90, note.channel), static_cast<uint8_t> (note.key), velocity };
        addMidi (bytes, 3, time);
        return;
    }
    // Off and choke: -1 is a wildcard for the channel and the key.
    const auto velocity = static_cast<uint8_t> (juce::jlimit (0, 127, juce::roundToInt (note.velocity * 127.0)));
    // Channel -1 with key 60 sends sixteen note-offs; channel 2 with key -1 sends one
    // all-notes-off on that channel; both at -1 send sixteen of those. A choke is sent just like
    // an off.
    const int firstChannel = note.channel >= 0 ? note.channel : 0;
    const int lastChannel = note.channel >= 0 ? note.channel : 15;
    if (note.channel > 15 || note.key > 127)
        return;
    for (int channel = firstChannel; channel <= lastChannel; ++channel)
    {
        if (note.key >= 0)
        {
            const uint8_t bytes[3] { channelByte (0x80, channel), static_cast<uint8_t> (note.key), velocity };
            addMidi (bytes, 3, time);
        }
        else
        {
            const uint8_t bytes[3] { channelByte (0xB0, channel), 123, 0 }; // all notes off
            addMidi (bytes, 3, time);
        }
    }
}

void ClapPlugin::applyHostValue (const clapabi::ParamValueEvent& event)
{
    // The cookie, if the host passes it back, saves the search. An id that is not ours is ignored.
    const int index = parameters->indexOf (event.param_id, event.cookie);
    if (index < 0)
        return;
    // setValue reaches the processor's own change handling and no listener, so no
    // lock is taken here; the editor hears of it on the main thread.
    parameters->parameterAt (index).setValue (parameters->toNormalised (index, event.value));
    // The flag is raised before the work is requested. In the other order the main thread could
    // run between the two, find no flag and leave the editor showing the old value.
    hostChanged[static_cast<size_t> (index)].store (true, std::memory_order_release);
    requestMainThreadWork (notifyHostValues);
}

void ClapPlugin::writeOutputEvents (const clapabi::OutputEvents* out)
{
    // Builds one host event from one change. The index is checked here because it goes straight
    // into the parameter list.
    const auto send = [this, out] (const ParameterChange& change, uint32_t flags)
    {
        if (out == nullptr || out->try_push == nullptr || change.index < 0 || change.index >= parameters->size())
            return;
        const clapabi::Id id = parameters->idAt (change.index);
        if (change.kind == ParameterChange::Kind::value)
        {
            clapabi::ParamValueEvent event {};
            // The time is 0, so the host sees the change at the start of the block.
            event.header = { sizeof (event), 0, clapabi::coreEventSpace, clapabi::eventParamValue, flags };
            event.param_id = id;
            // -1 in these four fields means the value applies to the whole parameter, not to one
            // note, port, channel or key.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = parameters->toClap (change.index, change.normalised);
            out->try_push (out, &event.header);
            return;
        }
        clapabi::ParamGestureEvent event {};
        const auto type = change.kind == ParameterChange::Kind::begin ? clapabi::eventParamGestureBegin
                                                                      : clapabi::eventParamGestureEnd;
        // A gesture event carries no value; it tells the host when the user takes hold of a
        // control and lets go.
        event.header = { sizeof (event), 0, clapabi::coreEventSpace, type, flags };
        event.param_id = id;
        out->try_push (out, &event.header);
    };

    // The queue keeps its order, so a begin reaches the host before its values and its end.
    toHost.drain ([&send] (const ParameterChange& change) { send (change, 0); });
    // Changes made inside the block come from MIDI learn: controller-driven, not for recording.
    for (int i = 0; i < fromAudioCount; ++i)
        send (fromAudio[static_cast<size_t> (i)], clapabi::eventDontRecord);
    fromAudioCount = 0;
    // Some changes did not fit the queue and cannot be sent again. A rescan makes the host read
    // the current values instead.
    if (toHost.overflowed())
        requestMainThreadWork (rescanValues);
}

void ClapPlugin::flush (const clapabi::InputEvents* in, const clapabi::OutputEvents* out)
{
    // On the main thread an empty id is stored, which equals no running thread, so queueChange
    // does not mistake the main thread for the audio thread. Any other calling thread is marked as
    // in process.
    const ScopedAtomic<std::thread::id> inFlush (processingThread, isMainThread() ? std::thread::id() : std::this_thread::get_id());
    if (in != nullptr && in->size != nullptr && in->get != nullptr)
    {
        const uint32_t count = in->size (in);
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto* header = in->get (in, i);
            // Parameter values are all a flush takes; notes, MIDI and transport need a block to be
            // rendered.
            if (header != nullptr && header->space_id == clapabi::coreEventSpace && header->type == clapabi::eventParamValue
                && header->size >= sizeof (clapabi::ParamValueEvent))
                applyHostValue (*reinterpret_cast<const clapabi::ParamValueEvent*> (header));
        }
    }
    writeOutputEvents (out);
}

void ClapPlugin::requestMainThreadWork (uint32_t work)
{
    // fetch_or returns the bits from before, so the host is called only when a requested bit is
    // new. A hundred parameter events before the next main-thread call cause one callback, not a
    // hundred.
    const uint32_t before = pendingWork.fetch_or (work, std::memory_order_acq_rel);
    if ((before & work) != work && host->request_callback != nullptr)
        host->request_callback (host);
}

void ClapPlugin::onMainThread()
{
    // Takes and clears all bits before acting on them. Work requested while this runs therefore
    // counts as new and brings another callback.
    const uint32_t work = pendingWork.exchange (0, std::memory_order_acq_rel);
    if ((work & notifyHostValues) != 0)
    {
        // Notifying listeners also reaches this object's own parameter callback; the flag makes
        // queueChange drop those calls so the host's value is not sent back to it.
        const ScopedAtomic<bool> fromHost (applyingHostChanges, true);
        for (int i = 0; i < parameters->size(); ++i)
            if (hostChanged[static_cast<size_t> (i)].exchange (false, std::memory_order_acq_rel))
            {
                // The flag was cleared before the value is read here, so a change arriving later
                // raises it again and is not missed.
                auto& parameter = parameters->parameterAt (i);
                parameter.sendValueChangedMessageToListeners (parameter.getValue());
            }
    }
    // Values and texts share one rescan call when both are pending.
    if (hostParams != nullptr && (work & (rescanValues | rescanTexts)) != 0)
        hostParams->rescan (host, ((work & rescanValues) != 0 ? clapabi::paramRescanValues : 0u)
                                      | ((work & rescanTexts) != 0 ? clapabi::paramRescanText : 0u));
    if (hostState != nullptr && (work & markDirty) != 0)
        hostState->mark_dirty (host);
    if (hostParams != nullptr && (work & requestFlush) != 0)
        hostParams->request_flush (host);
}

//==============================================================================
void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    queueChange ({ ParameterChange::Kind::value, index, value });
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    queueChange ({ ParameterChange::Kind::begin, index, 0.0f });
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    queueChange ({ ParameterChange::Kind::end, index, 0.0f });
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Other kinds of change lead to no work. The requests go through the pending bits because JUCE
    // may report from a thread other than the main one.
    uint32_t work = 0;
    if (details.nonParameterStateChanged)
        work |= markDirty;
    if (details.parameterInfoChanged)
        work |= rescanTexts;
    if (work != 0)
        requestMainThreadWork (work);
}

void ClapPlugin::queueChange (ParameterChange change)
{
    // Tested first, since a host may also call process on its main thread; such a change still
    // belongs to the running block. The thread that fills the array also empties it in
    // writeOutputEvents, so it needs no lock.
    if (processingThread.load() == std::this_thread::get_id())
    {
        if (fromAudioCount < static_cast<int> (fromAudio.size()))
            fromAudio[static_cast<size_t> (fromAudioCount++)] = change;
        return;
    }
    if (! isMainThread())
    {
        // The queue has one writer, the main thread; anything else makes the host re-read.
        requestMainThreadWork (rescanValues);
        return;
    }
    if (applyingHostChanges.load())
        return; // the host sent it: not echoed back
    // The result can be ignored: a full queue remembers the loss, and writeOutputEvents turns that
    // into a rescan.
    toHost.push (change);
    // Without a running process the queue would not be emptied, so the host is asked to call
    // flush.
    if (hostParams != nullptr)
        hostParams->request_flush (host);
}

//==============================================================================
bool ClapPlugin::saveState (const clapabi::OutputStream* stream)
{
    if (stream == nullptr || stream->write == nullptr)
        return false;
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto* bytes = static_cast<const char*> (block.getData());
    size_t written = 0;
    // A stream may take less than it is offered: if it accepts 400 of 1000 bytes, the next write
    // starts at 400 with 600 remaining.
    while (written < block.getSize())
    {
        const uint64_t remaining = block.getSize() - written;
        const int64_t n = stream->write (stream, bytes + written, remaining);
        // A count above what was offered would push written beyond the block, so it is treated as
        // an error.
        if (n <= 0 || static_cast<uint64_t> (n) > remaining)
            return false; // an error, or a stream that takes nothing more
        written += static_cast<size_t> (n);
    }
    return true;
}

bool ClapPlugin::loadState (const clapabi::InputStream* stream)
{
    if (stream == nullptr || stream->read == nullptr)
        return false;
    juce::MemoryBlock block;
    char chunk[4096];
    for (;;)
    {
        const int64_t n = stream->read (stream, chunk, sizeof (chunk));
        // Zero marks the end of the stream, the one way out of the loop that goes on to load.
        if (n == 0)
            break;
        // The size is tested before appending, so an endless stream cannot grow the block past the
        // limit.
        if (n < 0 || static_cast<uint64_t> (n) > sizeof (chunk) || block.getSize() + static_cast<size_t> (n) > maximumStateBytes)
            return false;
        block.append (chunk, static_cast<size_t> (n));
    }
    // Failures up to this point return before the processor is touched, so its present state
    // survives a bad stream.
    if (! isUsableState (block))
        return false;

    {
        // The load sets every parameter as a gesture; the host learns of it by one rescan.
        const ScopedAtomic<bool> fromHost (applyingHostChanges, true);
        processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }
    // The flag above kept the individual changes from the host, so it must read the values again.
    // CLAP allows the rescan on the main thread only.
    if (hostParams != nullptr && isMainThread())
        hostParams->rescan (host, clapabi::paramRescanValues);
    return true;
}

} // namespace tavo::clap
