/*
 * Tests the parts of the processor that need no audio: filtering MIDI by channel, accepting bus
 * layouts, the values it starts with and the all-notes-off request. The filter works on one block
 * of good and malformed messages, whose sample positions tell the test which of them are left. The
 * other tests use small tables or direct calls on a new processor.
 */
#include "CorvelTestProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The bytes are raw MIDI: the low half of a channel message's first byte is the channel minus one,
// so 0x91 is a note-on for channel 2. Data bytes go up to 0x7f, which makes note bytes 0x80 and
// 0xff malformed.
struct Event
{
    const char* what;
    std::vector<juce::uint8> bytes;
};

// One block of assorted messages, each at its own sample position (its index times 10).
const std::vector<Event>& block()
{
    static const std::vector<Event> events {
        { "note-on ch 1", { 0x90, 60, 100 } },
        { "note-on ch 2", { 0x91, 60, 100 } },
        { "note-on ch 3", { 0x92, 60, 100 } },
        { "clock", { 0xf8 } },
        { "note-on ch 2 with note byte 0x80", { 0x91, 0x80, 100 } },
        { "note-off ch 2 with note byte 0xff", { 0x81, 0xff, 0 } },
        { "note-on ch 2 velocity 0 with note byte 0x80", { 0x91, 0x80, 0 } },
        { "note-on ch 2 without its note byte", { 0x91 } },
        { "controller ch 2 with second byte 0x80", { 0xb1, 0x80, 0x10 } },
        { "note-off ch 2", { 0x81, 60, 0 } },
        { "pitch bend ch 16", { 0xef, 0x00, 0x40 } },
        { "note-on ch 16", { 0x9f, 127, 1 } },
    };
    return events;
}

juce::MidiBuffer makeBlock()
{
    juce::MidiBuffer midi;
    // The position is the index times 10, so that a message can be traced back to its entry after
    // others have been removed.
    for (size_t i = 0; i < block().size(); ++i)
        midi.addEvent (block()[i].bytes.data(), (int) block()[i].bytes.size(), (int) i * 10);
    return midi;
}
} // namespace

TEST (CorvelProcessor, MidiChannelFilterKeepsOneChannelAndDropsMalformedNotes)
{
    // The numbers in kept are indices into block(), and -1 lets every channel through. Entries 4
    // to 7 are malformed notes and are dropped in all cases. Entry 8 also has a data byte of 0x80
    // but is a controller, and it stays wherever channel 2 passes.
    const struct { int channel; std::vector<size_t> kept; } cases[] = {
        { -1, { 0, 1, 2, 3, 8, 9, 10, 11 } },
        { 2, { 1, 8, 9 } },
        { 1, { 0 } },
        { 16, { 10, 11 } },
        { 17, {} },  // a channel outside 1 to 16 keeps nothing that has a channel
        { 0, { 3 } },  // system messages count as channel 0
    };

    CorvelTestProcessor processor;
    for (const auto& c : cases)
    {
        auto midi = makeBlock();
        // Taken before filtering and compared afterwards: the filter has to work inside the buffer
        // it is given, not swap in a newly allocated one.
        const auto* storage = midi.data.begin();
        processor.filterMidiChannel (midi, c.channel);

        std::vector<size_t> kept;
        for (const auto metadata : midi)
        {
            const auto index = (size_t) metadata.samplePosition / 10;
            ASSERT_LT (index, block().size());
            EXPECT_EQ (std::vector<juce::uint8> (metadata.data, metadata.data + metadata.numBytes), block()[index].bytes)
                << "channel " << c.channel << ": " << block()[index].what << " keeps its bytes and position";
            kept.push_back (index);
        }

        // Comparing whole vectors also checks that the order is unchanged and that nothing else
        // got through.
        EXPECT_EQ (kept, c.kept) << "channel " << c.channel;
        EXPECT_EQ (midi.data.begin(), storage) << "channel " << c.channel << ": the host's buffer keeps its storage";
    }
}

TEST (CorvelProcessor, BaseLayoutRule)
{
    // The table amounts to one or two outputs, at least one input and no fewer outputs than
    // inputs. So 1 in and 2 out is accepted while 2 in and 1 out is refused.
    const struct { int inputs; int outputs; bool supported; } cases[] = {
        { 1, 1, true }, { 1, 2, true }, { 2, 2, true },
        { 2, 1, false }, { 0, 2, false }, { 0, 1, false }, { 1, 0, false }, { 2, 0, false }, { 1, 6, false },
    };

    CorvelTestProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // Zero channels means that no bus is added at all, so those rows test a layout without an
        // input or output bus.
        if (c.inputs > 0)
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.inputs));
        if (c.outputs > 0)
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outputs));

        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.inputs << " in, " << c.outputs << " out";
    }
}

TEST (CorvelProcessor, StartsWithTheBaseValuesAndHandsOverRequests)
{
    CorvelTestProcessor processor;
    EXPECT_EQ (processor.getName(), "TAVO");
    EXPECT_FALSE (processor.bypassed);
    EXPECT_TRUE (processor.getSoftClip()) << "until the settings load replaces it";
    EXPECT_EQ (processor.getMidiChannel(), -1);
    EXPECT_DOUBLE_EQ (processor.sampleRate, 44100.0);
    EXPECT_EQ (processor.blockSize, 256);
    EXPECT_EQ (processor.editorState.uiRefreshIntervalMs, 55);
    EXPECT_DOUBLE_EQ (processor.editorState.windowScale, 1.0);

    processor.setBypassed (true);
    EXPECT_TRUE (processor.bypassed);

    // Taking a request also clears it. The first call shows that a new processor has none pending,
    // and the last that a request is handed over once.
    EXPECT_FALSE (processor.takeAllNotesOffRequest());
    processor.requestAllNotesOff();
    processor.requestAllNotesOff();
    EXPECT_TRUE (processor.takeAllNotesOffRequest()) << "two requests before a block make one";
    EXPECT_FALSE (processor.takeAllNotesOffRequest());
}
