#include "processor/CorvelProcessor.h"

namespace corvel
{
namespace
{
constexpr size_t initialMidiFilterBytes = 8192;

// 0 for system messages, else 1 to 16.
int channelOfStatus (juce::uint8 status) noexcept
{
    return status >= 0xf0 ? 0 : (status & 0x0f) + 1;
}

bool isNoteStatus (juce::uint8 status) noexcept
{
    return status >= 0x80 && status <= 0x9f;  // note-off, or note-on (velocity 0 included)
}
} // namespace

CorvelProcessor::CorvelProcessor()
{
    midiFilterScratch.ensureSize (initialMidiFilterBytes);
}

CorvelProcessor::~CorvelProcessor() = default;

void CorvelProcessor::setBypassed (bool off)
{
    bypassed = off;
}

void CorvelProcessor::reserveMidiChannelFilter (size_t capacityBytes)
{
    midiFilterScratch.ensureSize (capacityBytes);
}

void CorvelProcessor::filterMidiChannel (juce::MidiBuffer& midi, int channel)
{
    midiFilterScratch.clear();

    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 1)
            continue;

        const auto status = metadata.data[0];
        if (channel != -1 && channelOfStatus (status) != channel)
            continue;

        if (isNoteStatus (status) && (metadata.numBytes < 2 || metadata.data[1] > 127))
            continue;

        midiFilterScratch.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    // Copied back rather than swapped, so the host's buffer and the scratch each keep
    // their capacity: the result is never longer than what the host's buffer held.
    midi.data.clearQuick();
    midi.data.addArray (midiFilterScratch.data);
}

const juce::String CorvelProcessor::getName() const
{
    return productDisplayName;
}

bool CorvelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int inputs = layouts.getMainInputChannels();
    const int outputs = layouts.getMainOutputChannels();
    return (inputs == 1 && (outputs == 1 || outputs == 2)) || (inputs == 2 && outputs == 2);
}

} // namespace corvel
