// labels: gui
#include "FakeAudioDevice.h"
#include "StubProcessor.h"
#include "standalone/CorvelStandalonePluginHolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace corvel;

// The plugin's own factory function, declared by hand; the caller takes ownership of the processor
// it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// A stereo instrument with one parameter whose state is that parameter.
class FakeInstrument : public StubProcessor<>
{
public:
    FakeInstrument()
        : StubProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        // addParameter() takes ownership, so gain stays valid for as long as the processor lives.
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID ("gain", 1), "Gain", 0.0f, 1.0f, 0.25f));
        ++instances;
    }
    ~FakeInstrument() override { --instances; }

    const juce::String getName() const override { return "Fake"; }
    void prepareToPlay (double, int block) override { preparedBlock = block; }
    // Writes the parameter's value into every sample, so the device's output shows which gain was
    // in force, and keeps the longest block for the splitting check.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        maxBlockSeen = juce::jmax (maxBlockSeen, buffer.getNumSamples());
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), gain->get(), buffer.getNumSamples());
    }
    // Exactly one float. Passing false replaces the block's old content, and the temporary stream
    // trims the block to the written size when it is destroyed at the end of the statement.
    void getStateInformation (juce::MemoryBlock& data) override { juce::MemoryOutputStream (data, false).writeFloat (gain->get()); }
    void setStateInformation (const void* data, int size) override
    {
        // State shorter than a float is ignored and the parameter keeps its value.
        if (size >= 4)
            *gain = juce::MemoryInputStream (data, static_cast<size_t> (size), false).readFloat();
    }

    juce::AudioParameterFloat* gain = nullptr;
    int preparedBlock = 0;
    int maxBlockSeen = 0;
    // Counts live instances across all holders, so a test can tell that ending a holder also
    // destroyed its processor.
    static inline int instances = 0;
};

struct PluginHolder : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Kept in memory and shared by the holders a test makes in turn, which is how a second one
    // sees what the first saved. It outlives them because they are locals of the test body.
    juce::PropertySet settings;
    FakeAudioDeviceType* type = nullptr;
    FakeDeviceSpec spec;

    std::unique_ptr<CorvelStandalonePluginHolder> makeHolder()
    {
        return std::make_unique<CorvelStandalonePluginHolder> (
            &settings, false, juce::String(), nullptr, juce::Array<CorvelStandalonePluginHolder::ChannelConfiguration>(),
            [] { return std::make_unique<FakeInstrument>(); },
            [this] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
                // The list owns the type; the fixture keeps a plain pointer to reach its last
                // device. It goes stale with the holder and is overwritten when the next one
                // builds its list.
                type = new FakeAudioDeviceType ("Fake", true, spec);
                types.add (type);
            });
    }
    // Valid only for holders from makeHolder(): with another kind of processor the cast gives
    // null, which is dereferenced here.
    FakeInstrument& instrument (CorvelStandalonePluginHolder& holder)
    {
        return *dynamic_cast<FakeInstrument*> (holder.getProcessor());
    }
};
} // namespace

TEST_F (PluginHolder, FirstStartOpensTheDefaultOutputWithoutInputAndPlays)
{
    auto holder = makeHolder();
    auto* device = holder->getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 0);
    EXPECT_EQ (holder->getProcessor()->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_FLOAT_EQ (instrument (*holder).gain->get(), 0.25f) << "no state: constructor values";
    EXPECT_TRUE (static_cast<bool> (holder->getMuteInputValue().getValue()));

    // A device delivering twice its buffer size reaches the processor in prepared sizes.
    auto out = type->lastCreated->render (1024);
    // The device runs at 512, so the 1024 samples must have arrived as two blocks.
    EXPECT_EQ (instrument (*holder).maxBlockSeen, 512);
    // Sample 1000 lies in the second block, so this also shows that the later half was filled.
    EXPECT_FLOAT_EQ (out.getSample (1, 1000), 0.25f);
}

TEST_F (PluginHolder, StateRoundTripsThroughTheSettings)
{
    {
        auto holder = makeHolder();
        *instrument (*holder).gain = 0.75f;
        holder->savePluginState();
    }
    EXPECT_TRUE (settings.containsKey ("filterState"));
    // The inner scope has ended the first holder, so the value found below can only have come
    // through the settings.
    EXPECT_EQ (FakeInstrument::instances, 0);

    auto holder = makeHolder();
    EXPECT_FLOAT_EQ (instrument (*holder).gain->get(), 0.75f);

    // Text that is no base64 state leaves the constructor state alone.
    holder.reset();
    settings.setValue ("filterState", "!!!not base64!!!");
    holder = makeHolder();
    EXPECT_FLOAT_EQ (instrument (*holder).gain->get(), 0.25f);
}

TEST_F (PluginHolder, TheInstrumentsParametersComeBackFromFilterState)
{
    // Wraps the real instrument instead of the fake one, still on a fake device, so the round trip
    // covers its own state format.
    auto makeInstrumentHolder = [this] {
        return std::make_unique<CorvelStandalonePluginHolder> (
            &settings, false, juce::String(), nullptr, juce::Array<CorvelStandalonePluginHolder::ChannelConfiguration>(),
            [] { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); },
            [] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new FakeAudioDeviceType()); });
    };
    // Searches by displayed name, cut at 100 characters, and returns null when none matches, so
    // callers assert before using the result.
    auto findParameter = [] (juce::AudioProcessor& p, const juce::String& name) -> juce::AudioProcessorParameter* {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    };

    {
        auto holder = makeInstrumentHolder();
        auto* cutoff = findParameter (*holder->getProcessor(), "VCF Frequency");
        ASSERT_NE (cutoff, nullptr);
        // Parameter values are normalised to 0 to 1, so this is a quarter of the control's travel
        // and not a frequency.
        cutoff->setValueNotifyingHost (0.25f);
        holder->savePluginState();
    }
    auto holder = makeInstrumentHolder();
    EXPECT_EQ (holder->getProcessor()->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    // Looked up afresh because the earlier pointer belonged to a processor that went with its
    // holder.
    auto* cutoff = findParameter (*holder->getProcessor(), "VCF Frequency");
    ASSERT_NE (cutoff, nullptr);
    // Compared with a tolerance, since saving and restoring may round the value.
    EXPECT_NEAR (cutoff->getValue(), 0.25f, 1e-6f);
}

TEST_F (PluginHolder, DeviceSetupIsWrittenWhenTheHolderEnds)
{
    auto holder = makeHolder();
    EXPECT_FALSE (settings.containsKey ("audioSetup"));
    holder.reset();
    // The default device was never chosen explicitly: nothing to save, but the key is written.
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
    EXPECT_EQ (settings.getValue ("audioSetup"), "");
    // The fallback is false, so a missing key would fail here as well.
    EXPECT_TRUE (settings.getBoolValue ("shouldMuteInput", false));

    holder = makeHolder();
    // This reference belongs to the holder and must not be used after the reset below.
    auto& manager = holder->getDeviceManager();
    auto setup = manager.getAudioDeviceSetup();
    setup.bufferSize = 64;
    // The true marks the setup as the user's own choice, which is what makes JUCE's manager
    // produce XML to save. An empty string reports success.
    EXPECT_EQ (manager.setAudioDeviceSetup (setup, true), "");
    holder.reset();
    const auto xml = settings.getXmlValue ("audioSetup");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (xml->getIntAttribute ("audioDeviceBufferSize"), 64);

    // The saved setup comes back at the next start.
    holder = makeHolder();
    // 64 instead of the fake device's default of 512 proves that the stored setup was applied.
    EXPECT_EQ (holder->getDeviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 64);
    holder.reset();

    // A setup under another root, or damaged text, is ignored: the default device opens.
    struct Case { const char* what; juce::String text; };
    const Case damaged[] = {
        { "another root", "<OTHER audioOutputDeviceName=\"Missing\"/>" },
        { "not XML", "DEVICESETUP" },
        { "nested past the parser's stack", juce::String::repeatedString ("<a>", 300000) },
    };
    for (const auto& c : damaged)
    {
        // Ends the old holder before the text is stored, because a holder writes this same key
        // when it ends and would replace the damaged value.
        holder.reset();
        settings.setValue ("audioSetup", c.text);
        holder = makeHolder();
        EXPECT_NE (holder->getDeviceManager().getCurrentAudioDevice(), nullptr) << c.what;
    }
}

TEST_F (PluginHolder, FilePatternsAndLastFile)
{
    struct Case { const char* suffix; const char* pattern; };
    // A suffix without a dot gains one, "state" becoming "*.state", and one that has a dot does
    // not get a second. No suffix gives no pattern.
    for (const auto c : { Case { "", "" }, Case { ".vst", "*.vst" }, Case { "state", "*.state" } })
        EXPECT_EQ (CorvelStandalonePluginHolder::getFilePatterns (c.suffix), c.pattern) << c.suffix;

    auto holder = makeHolder();
    EXPECT_EQ (holder->getLastFile(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    settings.setValue ("lastStateFile", "/tmp/some/state.bin");
    // The same holder picks up the changed setting, so the path is looked up at the time of the
    // call.
    EXPECT_EQ (holder->getLastFile(), juce::File ("/tmp/some/state.bin"));
}

TEST (StateFile, AFailedWriteIsReportedAndLeavesTheOldFileWhole)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("states");
    ASSERT_TRUE (folder.createDirectory());
    juce::MemoryBlock state (1000);
    // Varying bytes, so that shifted or repeated content would not pass the comparison.
    for (size_t i = 0; i < state.getSize(); ++i)
        state[i] = static_cast<char> (i * 7);

    // The file-size limit stands in for a disk that fills up part-way: the write
    // comes up short without any error from the stream.
    struct Case { const char* what; const char* path; rlim_t fileSizeLimit; bool written; };
    // The state is 1000 bytes, so a limit of 16 lets the write begin and then cuts it short.
    const Case cases[] = {
        { "writable folder", "a.state", RLIM_INFINITY, true },
        { "disk full part-way", "b.state", 16, false },
        { "no such folder", "missing/c.state", RLIM_INFINITY, false },
    };
    for (const auto& c : cases)
    {
        const auto target = folder.getChildFile (c.path);
        // Only a case whose folder exists can have an old file to protect; for "missing/c.state"
        // nothing but the return value is checked.
        const bool hadOldFile = target.getParentDirectory().isDirectory();
        if (hadOldFile)
        {
            ASSERT_TRUE (target.replaceWithText ("old"));
        }

        rlimit saved {};
        getrlimit (RLIMIT_FSIZE, &saved);
        auto limited = saved;
        // Only the soft limit is lowered, and it is kept within the hard one, so the process can
        // raise it again afterwards.
        limited.rlim_cur = juce::jmin (c.fileSizeLimit, saved.rlim_max);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error instead.
        const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
        setrlimit (RLIMIT_FSIZE, &limited);
        const bool written = CorvelStandalonePluginHolder::writeStateFile (target, state);
        // Lifted before the signal handler returns and before the checks, so no later write by the
        // test itself can hit the limit.
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, oldHandler);

        EXPECT_EQ (written, c.written) << c.what;
        juce::MemoryBlock content;
        if (c.written)
        {
            EXPECT_TRUE (target.loadFileAsData (content) && content == state) << c.what;
        }
        else if (hadOldFile)
        {
            EXPECT_EQ (target.loadFileAsString(), "old") << c.what;
        }
    }
    // Hidden files are included in this search, so a dot-named temporary from any of the cases
    // would show up.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << "temporary file left behind: " << file.getFileName();
}

TEST (StandaloneProperties, LiveInTheXdgConfigFolder)
{
    const auto options = standalonePropertiesOptions();
    // JUCE expands the tilde to the user's home folder, so the check holds for any account.
    EXPECT_EQ (options.getDefaultFile(),
               juce::File ("~/.config/Velmora/TAVO.settings"));
    // Key names keep their case, so "filterState" and "filterstate" would be two different
    // entries.
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
}
