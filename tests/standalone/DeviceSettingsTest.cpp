// labels: gui
#include "FakeAudioDevice.h"
#include "standalone/CorvelAudioDeviceSelectorComponent.h"
#include "standalone/CorvelStandalonePluginHolder.h"

#include <gtest/gtest.h>

using namespace corvel;

namespace
{
// Replaces the step in which JUCE's manager collects its device types, so that it sees just what
// the factory adds and no real hardware.
class FakeDeviceManager : public juce::AudioDeviceManager
{
public:
    explicit FakeDeviceManager (std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)> f) : factory (std::move (f)) {}
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override { factory (types); }

private:
    std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)> factory;
};

// Builds a channel mask from bit numbers; an empty list gives an empty mask.
juce::BigInteger bits (std::initializer_list<int> set)
{
    juce::BigInteger b;
    for (int i : set)
        b.setBit (i);
    return b;
}

struct DeviceSettings : ::testing::Test
{
    // Components and the device manager need JUCE's message system. As a fixture member it
    // outlives the managers and selectors, which are locals of the test bodies.
    juce::ScopedJuceInitialiser_GUI gui;

    // The lambda captures by value because the manager keeps it and may call it after this
    // function has returned. Type 0 is called "Fake", later ones "Other", and each gets its own
    // copy of the spec.
    std::unique_ptr<FakeDeviceManager> makeManager (bool separateInputs, FakeDeviceSpec spec = {}, int types = 1)
    {
        auto manager = std::make_unique<FakeDeviceManager> ([=] (juce::OwnedArray<juce::AudioIODeviceType>& list) {
            for (int i = 0; i < types; ++i)
                list.add (new FakeAudioDeviceType (i == 0 ? "Fake" : "Other", separateInputs, spec));
        });
        // No inputs, two outputs, no saved setup, and permission to fall back to the default
        // device.
        manager->initialise (0, 2, nullptr, true);
        return manager;
    }
};
} // namespace

TEST (ChannelFlipBit, KeepsTheCountWithinItsLimits)
{
    struct Case { const char* what; juce::BigInteger before; int index; int minCount; int maxCount; juce::BigInteger after; };
    // With at most 2 bits, setting bit 2 in { 0, 1 } drops 0, while setting bit 0 in { 1, 2 }
    // drops 2. Whether the new bit lies below the lowest set one decides which end gives way.
    // Clearing a bit is refused when it would take the count under the minimum.
    const Case cases[] = {
        { "full set gives up its lowest bit", bits ({ 0, 1 }), 2, 0, 2, bits ({ 1, 2 }) },
        { "below the lowest, the highest goes", bits ({ 1, 2 }), 0, 0, 2, bits ({ 0, 1 }) },
        { "room left: just set", bits ({ 0 }), 3, 0, 2, bits ({ 0, 3 }) },
        { "minimum reached: unticking does nothing", bits ({ 0 }), 0, 1, 2, bits ({ 0 }) },
        { "minimum 0: the last can go", bits ({ 0 }), 0, 0, 2, bits ({}) },
    };
    for (const auto& c : cases)
    {
        auto set = c.before;
        // Changes the mask in place, hence the copy of the table's entry.
        flipBit (set, c.index, c.minCount, c.maxCount);
        EXPECT_EQ (set, c.after) << c.what;
    }
}

TEST (BufferSizes, OnlyPowersOfTwoFrom16To4096WithTheirDuration)
{
    for (int size : { 16, 32, 64, 128, 256, 512, 1024, 2048, 4096 })
        EXPECT_TRUE (isOfferedBufferSize (size)) << size;
    // 441 and 480 lie within the range but are no powers of two; 8 and 8192 are powers of two
    // outside it.
    for (int size : { 8, 441, 480, 8192, 0, -16 })
        EXPECT_FALSE (isOfferedBufferSize (size)) << size;
    // 512 / 44100 is 11.61 ms, shown with one decimal.
    EXPECT_EQ (bufferSizeText (512, 44100.0), "512 samples (11.6 ms)");
}

TEST_F (DeviceSettings, PanelRowsFollowTheDeviceType)
{
    auto manager = makeManager (false);
    CorvelAudioDeviceSelectorComponent selector (*manager, 0, 0, 0, 2, false);
    selector.setSize (500, 550);

    EXPECT_EQ (selector.getDeviceTypeBox(), nullptr) << "one type: no type row";
    auto* panel = selector.getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getY(), 15);
    ASSERT_NE (panel->getOutputDeviceLabel(), nullptr);
    EXPECT_EQ (panel->getOutputDeviceLabel()->getText(), "Device:");
    EXPECT_EQ (panel->getInputDeviceBox(), nullptr);
    EXPECT_EQ (panel->getControlPanelButton(), nullptr);
    EXPECT_EQ (panel->getResetDeviceButton(), nullptr);

    auto* sizes = panel->getBufferSizeBox();
    ASSERT_NE (sizes, nullptr);
    juce::StringArray texts;
    for (int i = 0; i < sizes->getNumItems(); ++i)
        texts.add (sizes->getItemText (i));
    // The fake device also reports 441, 480 and 8192, which isOfferedBufferSize() rejects, so they
    // must be missing here.
    EXPECT_EQ (texts.joinIntoString ("|"), "64 samples (1.5 ms)|512 samples (11.6 ms)|1024 samples (23.2 ms)");
    // The item ids are the sample counts themselves, so the device's default of 512 is found by
    // its id.
    EXPECT_EQ (sizes->getSelectedId(), 512);

    auto* outputs = panel->getOutputChannelsList();
    ASSERT_NE (outputs, nullptr);
    EXPECT_EQ (outputs->getHeight(), 46) << "two rows of 22 plus the outline";
}

TEST_F (DeviceSettings, UnlistedBufferSizeShowsNothingAndManyChannelsScroll)
{
    FakeDeviceSpec spec;
    // A size the device runs at but the box does not offer. A JUCE combo box reports id 0 when
    // nothing is selected.
    spec.defaultBufferSize = 480;
    spec.outputChannels = { "1", "2", "3", "4", "5", "6", "7", "8" };
    auto manager = makeManager (true, spec, 2);
    CorvelAudioDeviceSelectorComponent selector (*manager, 0, 0, 0, 8, false);
    selector.setSize (500, 550);

    ASSERT_NE (selector.getDeviceTypeBox(), nullptr);
    auto* panel = selector.getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getOutputDeviceLabel()->getText(), "Output:");
    EXPECT_EQ (panel->getBufferSizeBox()->getSelectedId(), 0);
    EXPECT_EQ (panel->getBufferSizeBox()->getText(), "");
    // Four rows of 22 plus 2 for the outline: the list stops growing before it holds all eight
    // channels.
    EXPECT_EQ (panel->getOutputChannelsList()->getHeight(), 90);
}

TEST_F (DeviceSettings, TickingChannelsGoesToTheDeviceManager)
{
    FakeDeviceSpec spec;
    spec.outputChannels = { "1", "2", "3" };
    auto manager = makeManager (true, spec);
    CorvelAudioDeviceSelectorComponent selector (*manager, 0, 0, 0, 2, false);
    selector.setSize (500, 550);
    auto* list = selector.getSettingsPanel()->getOutputChannelsList();
    ASSERT_NE (list, nullptr);
    // Three channels exist but the manager was asked for two, so the set is already full and the
    // next tick has to displace one.
    ASSERT_EQ (manager->getAudioDeviceSetup().outputChannels, bits ({ 0, 1 }));

    list->flipEnablement (2);
    EXPECT_EQ (manager->getAudioDeviceSetup().outputChannels, bits ({ 1, 2 }));
    list = selector.getSettingsPanel()->getOutputChannelsList();
    // Channel 0 lies below the lowest ticked one, so 2 is given up and 1 stays.
    list->flipEnablement (0);
    EXPECT_EQ (manager->getAudioDeviceSetup().outputChannels, bits ({ 0, 1 }));
    list->flipEnablement (17); // a stale row does nothing
    EXPECT_EQ (manager->getAudioDeviceSetup().outputChannels, bits ({ 0, 1 }));
}

TEST_F (DeviceSettings, SelectorLayout)
{
    auto manager = makeManager (true);
    CorvelAudioDeviceSelectorComponent selector (*manager, 0, 0, 0, 2, true);
    // Narrow on purpose: the list starts at 21 and is 36 wide, which leaves 3 of the 60 pixels on
    // the right.
    selector.setSize (60, 550);
    auto* midiInputs = selector.getMidiInputsList();
    EXPECT_EQ (midiInputs->getX(), 21);
    EXPECT_EQ (midiInputs->getWidth(), 36);
    // Room for at least two rows and the outline, 46 pixels, and at most 192.
    EXPECT_GE (midiInputs->getHeight(), 2 * 22 + 2);
    EXPECT_LE (midiInputs->getHeight(), 8 * 24);

    auto* midiOutput = selector.getMidiOutputBox();
    ASSERT_NE (midiOutput, nullptr);
    EXPECT_EQ (midiOutput->getItemText (0), "<< none >>");
    EXPECT_EQ (CorvelAudioDeviceSelectorComponent::getNoDeviceString(), "<< none >>");
}

namespace
{
// Records the block lengths it is handed.
struct BlockRecorder : juce::AudioIODeviceCallback
{
    std::vector<int> lengths;
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        lengths.push_back (numSamples);
        // Fills the output with the number of the call, counted from 1, so a sample tells which
        // chunk wrote it.
        for (int c = 0; c < numOutputs; ++c)
            juce::FloatVectorOperations::fill (outputs[c], static_cast<float> (lengths.size()), numSamples);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};
} // namespace

TEST (CallbackMaxSizeEnforcer, SplitsLongCallbacksIntoPreparedSizes)
{
    struct Case { int maximum; int delivered; std::vector<int> expected; };
    // A full chunk is taken while enough samples remain, then the rest: 700 against 512 gives 512
    // and 188. A maximum of zero or less passes the block through whole, and an empty block causes
    // no call.
    const Case cases[] = {
        { 512, 1024, { 512, 512 } },
        { 512, 700, { 512, 188 } },
        { 512, 100, { 100 } },
        { 0, 700, { 700 } },  // no device start seen: no split
        { -5, 300, { 300 } },
        { 512, 0, {} },
    };
    for (const auto& c : cases)
    {
        BlockRecorder recorder;
        CorvelStandalonePluginHolder::CallbackMaxSizeEnforcer enforcer (recorder);
        enforcer.prepare (c.maximum, 0, 2);
        // Holds at least one sample, so the case that delivers 0 still has a real buffer behind
        // its pointers.
        juce::AudioBuffer<float> out (2, juce::jmax (1, c.delivered));
        enforcer.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, c.delivered, {});
        EXPECT_EQ (recorder.lengths, c.expected) << c.maximum << " / " << c.delivered;
        if (c.expected.size() == 2)
        {
            // Index expected[0] is the first sample of the second chunk. Had the output pointers
            // not been advanced, the second call would have overwritten the start instead.
            EXPECT_EQ (out.getSample (1, c.expected[0]), 2.0f) << "the second chunk lands after the first";
        }
    }

    // A device reporting more channels than were prepared is clamped.
    BlockRecorder recorder;
    CorvelStandalonePluginHolder::CallbackMaxSizeEnforcer enforcer (recorder);
    enforcer.prepare (64, 0, 1);
    juce::AudioBuffer<float> out (2, 64);
    // A new AudioBuffer is not zeroed, so without this the check on the untouched channel would
    // read arbitrary values.
    out.clear();
    enforcer.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, 64, {});
    EXPECT_EQ (out.getSample (1, 0), 0.0f);
}
