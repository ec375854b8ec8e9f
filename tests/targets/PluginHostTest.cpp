// labels: gui
// Loads the built plug-ins the way a host does, through JUCE's own hosting.
#include "targets/HostedPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The order is the parameters' index order, which the tests use in two ways: by position in the
// name check and through fixed indices such as 17 (VCF Frequency), 50 (Echo Sync) and 82 (Bypass,
// the last). A name put in the middle shifts the indices after it, so those constants have to move
// with it.
const char* const parameterNames[] = {
    "LFO Rate", "LFO Wave", "LFO Sync", "LFO Delay", "LFO Trigger Mode", "LFO Trigger", "DCO LFO",
    "DCO LFO Extended", "DCO PWM", "DCO Modulation", "DCO Pulse", "DCO Saw", "DCO Suboscillator",
    "DCO Suboscillator Octave", "DCO Suboscillator Volume", "DCO Noise", "Highpass", "VCF Frequency",
    "VCF Resonance", "VCF Envelope Mode", "VCF Envelope Source", "VCF Envelope", "VCF LFO",
    "VCF Keyboard Tracking", "VCF Velocity", "VCA Mode", "VCA Level", "Velocity", "ENV1 Attack", "ENV1 Decay",
    "ENV1 Sustain", "ENV1 Release", "ENV2 Attack", "ENV2 Decay", "ENV2 Sustain", "ENV2 Release", "Glide Legato",
    "Glide", "Chorus I", "Chorus II", "Chorus Rate", "Chorus Noise", "Chorus Model", "Drive Amount", "Drive Mix",
    "Drive Tone", "Drive Enable", "Echo Rate", "Echo Feedback", "Echo Mix", "Echo Sync", "Echo Enable",
    "Spring PreDelay", "Spring Tone", "Spring Mix", "Spring Enable", "Phaser Rate", "Phaser Feedback",
    "Phaser Mix", "Phaser Enable", "Arpeggiator Mode", "Arpeggiator Range", "Arpeggiator Bar Reset",
    "Arpeggiator Rate", "Arpeggiator Sync", "Arpeggiator Enable", "Arpeggiator Note Order",
    "Arpeggiator Velocity", "Bend DCO", "Bend VCF", "Mod DCO", "Mod VCF", "Hold", "Volume", "Tune", "Octave",
    "Voices", "Age", "Monophonic", "Legato", "Unison Fat", "Unison Amount", "Bypass",
};
// Has to equal the number of entries in parameterNames, since the loops below index that array up
// to this bound.
constexpr int numParameters = 83;
constexpr double rate = 44100.0;
constexpr int block = 512;

// Loads through loadPlugin and checks the description on the way. The checks are EXPECT and not
// ASSERT because gtest's ASSERT macros need a function that returns void; a wrong description
// therefore fails the test, but the caller still gets its instance.
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const char* path)
{
    juce::PluginDescription found;
    auto instance = loadPlugin (format, path, rate, block, &found);
    if (instance != nullptr)
    {
        EXPECT_EQ (found.name, "TAVO");
        EXPECT_EQ (found.manufacturerName, "Velmora");
        EXPECT_TRUE (found.version.startsWith ("1.2.0")) << found.version; // VST2 hosts add ".0"
        EXPECT_TRUE (found.isInstrument);
    }
    return instance;
}

// The program names a host reads. JUCE's hosting lists VST3 programs only when there are
// several, so the VST3 list is read from the unit info, where hosts and the validator find it.
juce::StringArray programNames (juce::AudioPluginInstance& plugin)
{
    // JUCE calls the visit method that fits the plug-in's format, so component stays null for
    // anything but VST3, and that null is what picks the branch below.
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);

    juce::StringArray names;
    if (visitor.component == nullptr)
    {
        // Without a VST3 component the host's own program list is read, one name per index.
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            names.add (plugin.getProgramName (i));
        return names;
    }
    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface hands over a counted reference, which the release at the end
    // gives back. The early return leaves before there is anything to release and yields an empty
    // list.
    if (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units))
            != Steinberg::kResultOk || units == nullptr)
        return names;
    // A plug-in may have several program lists; the names of all of them go into one array, in
    // list order. A list or a program that cannot be read is skipped, so the caller sees it as a
    // missing name.
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};
            // The name arrives as UTF-16 units in a fixed array that was zeroed beforehand. The
            // cast only changes the character type to the one JUCE's UTF-16 pointer takes.
            if (units->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
        }
    }
    units->release();
    return names;
}

// Renders a C major chord for a while; the peak of both channels, or NaN when anything was not finite.
float playChord (juce::AudioPluginInstance& plugin)
{
    // No inputs and two outputs have to be set before prepareToPlay, and the buffer below has the
    // same two channels and block size.
    plugin.setPlayConfigDetails (0, 2, rate, block);
    plugin.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    float peak = 0.0f;
    // Forty blocks of 512 samples are 20480 samples, about 0.46 s at 44100 Hz. The notes start at
    // sample 0 of the first block and are never released, so a slow attack still has time to
    // become audible.
    for (int b = 0; b < 40; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        // The buffer still holds the previous block's output here; clearing it keeps that from
        // being handed to the plug-in as input.
        buffer.clear();
        plugin.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block; ++i)
            {
                const float x = buffer.getSample (channel, i);
                // This check has to come before the maximum: std::max (peak, NaN) gives back peak,
                // because a comparison with NaN is false, so a broken sample would otherwise
                // disappear from the result.
                if (! std::isfinite (x))
                    return std::numeric_limits<float>::quiet_NaN();
                peak = std::max (peak, std::abs (x));
            }
    }
    return peak;
}
} // namespace

// The same tests run once for each row of hostedFormats. The fixture has no members; each test
// starts JUCE itself, so that it decides what is destroyed before JUCE shuts down.
struct PluginHost : ::testing::TestWithParam<HostedFormat>
{
};

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, ::testing::ValuesIn (hostedFormats),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });

// Follows one instance through a host's whole use of it: load, compare parameters, play, save its
// state, restore that into a second instance and unload both. The second instance is restored
// without having been prepared.
TEST_P (PluginHost, LoadPlayRestoreAndUnload)
{
    // Declared outside the inner block, so the format and both instances are gone before JUCE
    // shuts down.
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        const HostedFormat& f = GetParam();
        auto format = f.make();
        auto first = load (*format, f.path);
        ASSERT_NE (first, nullptr) << f.path;

        // A reference into the first instance, so it may be used only until first is reset at the
        // end.
        const auto& parameters = first->getParameters();
        if (f.exactlyOurParameters)
            EXPECT_EQ (parameters.size(), numParameters);
        else
            EXPECT_GT (parameters.size(), numParameters) << "the wrapper adds its own after ours";
        // The size checks above let the test go on after a failure, so this one has to stop it
        // before the loops index past the end.
        ASSERT_GE (parameters.size(), numParameters);
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (parameters[i]->getName (100), parameterNames[i]) << "index " << i;

        // A host bypass parameter is optional. When there is one, it must not be the plug-in's own
        // parameter at index 82, although that one is named Bypass.
        if (auto* hostBypass = first->getBypassParameter())
        {
            EXPECT_NE (hostBypass, parameters[numParameters - 1]) << "our on switch has the opposite sense";
        }

        EXPECT_EQ (first->getTotalNumInputChannels(), 0);
        EXPECT_EQ (programNames (*first), juce::StringArray ("Default")) << "validators reject a program without a name";
        // A NaN from playChord fails both checks: it is not finite, and no comparison with it is
        // true.
        const float peak = playChord (*first);
        EXPECT_TRUE (std::isfinite (peak));
        EXPECT_GT (peak, 1.0e-4f) << "a chord is heard";

        parameters[17]->setValueNotifyingHost (0.25f);  // VCF Frequency
        parameters[50]->setValueNotifyingHost (0.0f);   // Echo Sync
        juce::MemoryBlock state;
        first->getStateInformation (state);
        ASSERT_GT (state.getSize(), 8u);

        auto second = load (*format, f.path);
        ASSERT_NE (second, nullptr);
        // Goes to a fresh instance, so the values compared below can only have come from the
        // state. Every one of the plug-in's own parameters is compared, not just the two that were
        // changed.
        second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        for (int i = 0; i < numParameters; ++i)
            EXPECT_NEAR (second->getParameters()[i]->getValue(), parameters[i]->getValue(), 1e-6f)
                << parameterNames[i];

        // The first instance was prepared by playChord, so its resources are released before it is
        // destroyed.
        first->releaseResources();
        first.reset();
        second.reset();
    }
}

// The host opens the plug-in's own editor, puts it on screen and closes it, twice.
TEST_P (PluginHost, EditorOpensAtItsSizeAndClosesTwice)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        const HostedFormat& f = GetParam();
        auto format = f.make();
        auto plugin = load (*format, f.path);
        ASSERT_NE (plugin, nullptr) << f.path;
        ASSERT_TRUE (plugin->hasEditor());
        for (int cycle = 0; cycle < 2; ++cycle)
        {
            // createEditorIfNeeded returns the active editor when there still is one and makes a
            // new one otherwise. The caller owns the result. The second cycle tests a real
            // reopening only because the first editor has been deleted by then.
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << "cycle " << cycle;
            EXPECT_EQ (editor->getWidth(), 1200) << "cycle " << cycle;
            EXPECT_EQ (editor->getHeight(), 625) << "cycle " << cycle;
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            // Opening a window takes messages from the desktop, which arrive only while the loop
            // runs. The size is checked again afterwards, because a resize could come with them.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            EXPECT_EQ (editor->getWidth(), 1200) << "cycle " << cycle << ", on screen";
            EXPECT_EQ (editor->getHeight(), 625) << "cycle " << cycle << ", on screen";
            // The plug-in's copy of JUCE puts back whichever handler it found.
            ignoreXErrorsLikeJuce();
            // The editor goes before the plug-in it belongs to, and the loop then runs once more,
            // so messages left over from closing are handled while the plug-in is still loaded.
            editor.reset();
            ignoreXErrorsLikeJuce();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            // An editor still registered here would be handed out again by createEditorIfNeeded in
            // the next cycle, although it has been deleted.
            EXPECT_EQ (plugin->getActiveEditor(), nullptr) << "cycle " << cycle;
        }
    }
    // Stands outside the inner block on purpose: the plug-in has been destroyed by now, while this
    // process's own JUCE still runs.
    ignoreXErrorsLikeJuce(); // the plug-in's copy of JUCE has shut down with it
}

// A VST2 host learns from the output pins that they are one stereo pair: the left pin
// says active, stereo (the first of a pair) and "read my speaker arrangement", the
// right one active and the arrangement. Values as VST 2.4 hosts read them.
TEST (PluginHostVst2, OutputPinsAreOneStereoPair)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        juce::VSTPluginFormat format;
        auto plugin = loadPlugin (format, TAVO_VST2_PATH, rate, block);
        ASSERT_NE (plugin, nullptr);
        auto* effect = vst2EffectOf (*plugin);
        ASSERT_NE (effect, nullptr);
        ASSERT_EQ (effect->numOutputs, 2);

        struct Pin { int index; int flags; };
        // The flags are bits: 0x7 is 1 + 2 + 4 for active, stereo and speaker arrangement, and 0x5
        // is 1 + 4, the same without the stereo bit, which only the first pin of a pair carries.
        for (const auto& pin : { Pin { 0, 0x7 }, Pin { 1, 0x5 } })
        {
            // Zeroed for each pin, so a field the plug-in leaves alone reads as 0 and not as the
            // previous pin's value.
            VstPinProperties properties {};
            ASSERT_EQ (effect->dispatcher (effect, effGetOutputProperties, pin.index, 0, &properties, 0.0f), 1)
                << "pin " << pin.index;
            EXPECT_EQ (properties.flags, pin.flags) << "pin " << pin.index;
            EXPECT_EQ (properties.arrangementType, kSpeakerArrStereo) << "pin " << pin.index;
        }
        // Index 2 is the first one past the two outputs; the answer 0 tells a host that there is
        // no such pin.
        VstPinProperties beyond {};
        EXPECT_EQ (effect->dispatcher (effect, effGetOutputProperties, 2, 0, &beyond, 0.0f), 0);

        // The same pair seen through JUCE's hosting: one output bus (false asks for outputs) with
        // a stereo layout.
        EXPECT_EQ (plugin->getBusCount (false), 1);
        EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    }
}
