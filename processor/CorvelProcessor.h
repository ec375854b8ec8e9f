#pragma once

// The in-house framework's base for audio processors: the on/off switch, the MIDI
// channel filter, the prepared rate and block size with a two-channel render buffer,
// the editor's state (preset path, lock list, page, machine settings the editor reads),
// and its own settings-file accessor. juce::AudioProcessor is a virtual base: the most derived
// class constructs it with its own buses.

#include "processor/CorvelSettings.h"
#include "processor/EditorState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace corvel
{

class CorvelProcessor : public virtual juce::AudioProcessor
{
public:
    CorvelProcessor();
    ~CorvelProcessor() override;

    // Off means the instrument renders nothing.
    virtual void setBypassed (bool off);

    // Keeps the events of one channel (1 to 16; -1 keeps all) and drops notes whose
    // note number is above 127 or missing. System messages count as channel 0.
    // Allocates nothing while the events fit the capacity reserved below.
    void filterMidiChannel (juce::MidiBuffer& midi, int channel);
    void reserveMidiChannelFilter (size_t capacityBytes);

    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Cross-thread settings: written by the editor or the settings load, read by the
    // audio thread at its next block.
    void requestAllNotesOff() noexcept { allNotesOffRequested.store (true, std::memory_order_release); }
    bool takeAllNotesOffRequest() noexcept { return allNotesOffRequested.exchange (false, std::memory_order_acq_rel); }
    bool isAllNotesOffRequested() const noexcept { return allNotesOffRequested.load (std::memory_order_acquire); }

    bool getSoftClip() const noexcept { return softClip.load (std::memory_order_relaxed); }
    void setSoftClip (bool on) noexcept { softClip.store (on, std::memory_order_relaxed); }

    // -1 keeps every channel.
    int getMidiChannel() const noexcept { return midiChannel.load (std::memory_order_relaxed); }
    void setMidiChannel (int channel) noexcept { midiChannel.store (channel, std::memory_order_relaxed); }

    // Written by the full push (the audio thread, or prepareToPlay), read by the audio thread.
    bool bypassed = false;
    // Everything the editor reads and writes here besides the parameters, each field
    // with its thread rule.
    EditorState editorState;
    CorvelSettings settings;
    // Written by prepareToPlay, read by the audio thread.
    bool midiChannelFilterOn = false;  // true only in the standalone program
    double sampleRate = 44100.0;
    int blockSize = 256;
    juce::AudioBuffer<float> monoRenderBuffer;
    // Any thread raises it when a parameter of the full push changes; the audio thread takes it.
    std::atomic<bool> parametersChanged { false };

private:
    // Any thread writes these; the audio thread reads them at its next block.
    std::atomic<bool> allNotesOffRequested { false };
    std::atomic<bool> softClip { true };  // the settings load replaces this before any block runs
    std::atomic<int> midiChannel { -1 };
    juce::MidiBuffer midiFilterScratch; // audio thread only (and prepareToPlay)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelProcessor)
};

} // namespace corvel
