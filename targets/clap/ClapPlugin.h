#pragma once

// One CLAP plug-in instance over the processor that createPluginFilter() returns:
// the lifecycle, process, and the extensions audio-ports, note-ports, params,
// state, latency, timer-support, posix-fd-support and gui. The host's main thread
// is JUCE's message thread; process runs on the host's audio thread and neither
// allocates nor waits.

#include "targets/clap/ClapAbi.h"
#include "targets/clap/ClapParameterQueue.h"
#include "targets/clap/ClapParameters.h"
#include "targets/clap/ClapPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace tavo::clap
{

class ClapEditor;

class ClapPlugin : private juce::AudioProcessorListener
{
public:
    ClapPlugin (const clapabi::Host* host, const clapabi::PluginDescriptor* descriptor);
    ~ClapPlugin() override;

    const clapabi::Plugin* object() const noexcept { return &plugin; }
    static ClapPlugin* from (const clapabi::Plugin* p) noexcept;

    // --- called by the editor --------------------------------------------------------
    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    const clapabi::Host* getHost() const noexcept { return host; }
    const clapabi::HostGui* getHostGui() const noexcept { return hostGui; }
    const clapabi::HostPosixFdSupport* getHostFds() const noexcept { return hostFds; }
    bool isMainThread() const noexcept;

private:
    // --- lifecycle ---------------------------------------------------------------------
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void reset();
    int32_t process (const clapabi::Process& data);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // --- events --------------------------------------------------------------------------
    void readInputEvents (const clapabi::InputEvents* in, uint32_t frames);
    void addMidi (const uint8_t* bytes, int size, uint32_t time);
    void addNote (const clapabi::NoteEvent& note, bool on, uint32_t time);
    void applyHostValue (const clapabi::ParamValueEvent& event);
    void writeOutputEvents (const clapabi::OutputEvents* out);
    void requestMainThreadWork (uint32_t work);

    // --- params, state -------------------------------------------------------------------
    void flush (const clapabi::InputEvents* in, const clapabi::OutputEvents* out);
    bool saveState (const clapabi::OutputStream* stream);
    bool loadState (const clapabi::InputStream* stream);

    // --- juce::AudioProcessorListener ---------------------------------------------------------
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void queueChange (ParameterChange change);

    // The C tables: each forwards to the instance behind the plug-in pointer.
    static const clapabi::PluginAudioPorts audioPortsTable;
    static const clapabi::PluginNotePorts notePortsTable;
    static const clapabi::PluginParams paramsTable;
    static const clapabi::PluginState stateTable;
    static const clapabi::PluginLatency latencyTable;
    static const clapabi::PluginTimerSupport timerTable;
    static const clapabi::PluginPosixFdSupport fdTable;
    friend struct ClapPluginTables;
    friend class ClapEditor;

    enum MainThreadWork : uint32_t
    {
        notifyHostValues = 1,  // tell the editor about values the host set
        rescanValues = 2,      // the host re-reads every value
        rescanTexts = 4,
        markDirty = 8,
        requestFlush = 16,
    };

    clapabi::Plugin plugin {};
    const clapabi::Host* host;
    const clapabi::HostParams* hostParams = nullptr;
    const clapabi::HostState* hostState = nullptr;
    const clapabi::HostThreadCheck* hostThreadCheck = nullptr;
    const clapabi::HostTimerSupport* hostTimers = nullptr;
    const clapabi::HostPosixFdSupport* hostFds = nullptr;
    const clapabi::HostGui* hostGui = nullptr;
    std::thread::id mainThread;

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParameters> parameters;
    std::unique_ptr<ClapEditor> editor;
    clapabi::Id pumpTimer = clapabi::invalidId;

    // Audio side, sized in activate.
    bool active = false;
    uint32_t maximumFrames = 0;
    juce::AudioBuffer<float> scratch;     // when the host's port is not stereo
    juce::AudioBuffer<float> hostBuffer;  // refers to the host's channels
    juce::MidiBuffer midi;
    int midiEvents = 0;
    ClapPlayHead playHead;

    ParameterQueue toHost;                         // changes from the message thread
    std::array<ParameterChange, 256> fromAudio {}; // changes made inside processBlock (MIDI learn)
    int fromAudioCount = 0;
    std::unique_ptr<std::atomic<bool>[]> hostChanged; // per parameter: set by the host, editor not told yet
    std::atomic<uint32_t> pendingWork { 0 };
    // Members, not thread_local: a host's threads would keep this library's
    // thread-local blocks after the host has unloaded it.
    std::atomic<std::thread::id> processingThread {}; // inside process or an audio-thread flush
    std::atomic<bool> applyingHostChanges { false };  // main thread: the host's values reach the editor

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};

} // namespace tavo::clap
