// The CLAP and the VST3 deliverable side by side: the same parameters in the same
// order, and a state saved by one restores the same sound in the other. The VST3 is
// loaded through JUCE's hosting, the CLAP through our own host.
#include "ClapTestHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

using namespace clap_test;

namespace
{
constexpr int numParameters = 83;

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, TAVO_VST3_PATH);
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    return format.createInstanceFromDescription (*found[0], 44100.0, 512, error);
}

// Each CLAP value as the 0..1 value the other formats use.
std::vector<double> normalisedClapValues (const ClapTestHost& host)
{
    const auto* params = host.extension<clapabi::PluginParams> (clapabi::ids::params);
    std::vector<double> result;
    for (uint32_t i = 0; i < params->count (host.plugin()); ++i)
    {
        clapabi::ParamInfo info {};
        double value = 0.0;
        EXPECT_TRUE (params->get_info (host.plugin(), i, &info));
        EXPECT_TRUE (params->get_value (host.plugin(), info.id, &value));
        result.push_back ((value - info.min_value) / (info.max_value - info.min_value));
    }
    return result;
}

// JUCE's VST3 hosting keeps the plug-in's component state base64-coded in an XML of
// its own; the bytes inside are the plug-in's host state, which the CLAP saves as is.
juce::MemoryBlock asVst3HostState (const std::vector<unsigned char>& componentState)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")
        ->addTextElement (juce::MemoryBlock (componentState.data(), componentState.size()).toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

std::vector<unsigned char> componentStateOf (const juce::MemoryBlock& vst3HostState)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (vst3HostState.getData(), static_cast<int> (vst3HostState.getSize())))
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    const auto* bytes = static_cast<const unsigned char*> (component.getData());
    return { bytes, bytes + component.getSize() };
}

void expectSameValues (const ClapTestHost& clap, juce::AudioPluginInstance& vst3)
{
    const auto clapValues = normalisedClapValues (clap);
    ASSERT_EQ (clapValues.size(), static_cast<size_t> (numParameters));
    for (int i = 0; i < numParameters; ++i)
        EXPECT_NEAR (clapValues[static_cast<size_t> (i)], vst3.getParameters()[i]->getValue(), 1.0e-6)
            << vst3.getParameters()[i]->getName (100);
}

struct ClapAndVst3 : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (library.initialised()) << library.error;
        ASSERT_NE (clap.plugin(), nullptr);
        vst3 = loadVst3();
        ASSERT_NE (vst3, nullptr);
        params = clap.extension<clapabi::PluginParams> (clapabi::ids::params);
        state = clap.extension<clapabi::PluginState> (clapabi::ids::state);
    }
    void TearDown() override { vst3.reset(); }

    // Some parameters away from their defaults, set through the CLAP host.
    void changeSound()
    {
        EventList events;
        for (uint32_t i : { 17u, 37u, 50u, 60u, 76u })
        {
            clapabi::ParamInfo info {};
            params->get_info (clap.plugin(), i, &info);
            events.paramValue (0, info.id, info.min_value + (info.max_value - info.min_value) * (i % 2 == 0 ? 0.0 : 0.7));
        }
        clap.flush (&events);
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    ClapLibrary library { TAVO_CLAP_PATH };
    ClapTestHost clap { library };
    std::unique_ptr<juce::AudioPluginInstance> vst3;
    const clapabi::PluginParams* params = nullptr;
    const clapabi::PluginState* state = nullptr;
};
} // namespace

TEST_F (ClapAndVst3, TheSameParametersInTheSameOrder)
{
    ASSERT_EQ (params->count (clap.plugin()), static_cast<uint32_t> (numParameters));
    ASSERT_GE (vst3->getParameters().size(), numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        clapabi::ParamInfo info {};
        ASSERT_TRUE (params->get_info (clap.plugin(), static_cast<uint32_t> (i), &info));
        EXPECT_EQ (juce::String (info.name), vst3->getParameters()[i]->getName (100)) << "index " << i;
    }
    expectSameValues (clap, *vst3);
}

TEST_F (ClapAndVst3, StateMovesBetweenTheFormatsBothWays)
{
    changeSound();
    MemoryStreams saved;
    auto out = saved.output();
    ASSERT_TRUE (state->save (clap.plugin(), &out));
    const auto vst3State = asVst3HostState (saved.bytes);
    vst3->setStateInformation (vst3State.getData(), static_cast<int> (vst3State.getSize()));
    expectSameValues (clap, *vst3);
    EXPECT_NEAR (vst3->getParameters()[37]->getValue(), 0.7f, 1.0e-6f) << "the changed sound arrived";

    // And back: the VST3's own state, changed there, into a fresh CLAP instance.
    vst3->getParameters()[18]->setValueNotifyingHost (0.8f);
    vst3->getParameters()[43]->setValueNotifyingHost (0.1f);
    juce::MemoryBlock block;
    vst3->getStateInformation (block);
    ClapTestHost fresh (library);
    MemoryStreams back;
    back.bytes = componentStateOf (block);
    auto in = back.input();
    ASSERT_TRUE (fresh.extension<clapabi::PluginState> (clapabi::ids::state)->load (fresh.plugin(), &in));
    expectSameValues (fresh, *vst3);
}
