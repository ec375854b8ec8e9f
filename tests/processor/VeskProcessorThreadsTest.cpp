// labels: threads
// Blocks render on one thread while another sets parameters, loads states and
// presets or saves MIDI learn.
#include "processor/VeskProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 128;

// Stereo output with no input. The layout and rate are set before prepareToPlay so that
// preparation sees the values the blocks will use. Callers need a live ScopedJuceInitialiser_GUI
// first.
std::unique_ptr<VeskProcessor> makePrepared()
{
    auto p = std::make_unique<VeskProcessor>();
    p->setPlayConfigDetails (0, 2, rate, block);
    p->prepareToPlay (rate, block);
    return p;
}

// Renders blocks with a few notes until told to stop; true when every sample was finite.
// As a host wrapper, beforeBlock runs first (the host's automation goes there), and
// the block can be taken under the framework's callback lock, silent while suspended.
bool renderUntil (VeskProcessor& p, const std::atomic<bool>& stop, const std::function<void (juce::MidiBuffer&, int)>& addMidi,
                  bool likeAWrapper = false)
{
    juce::AudioBuffer<float> buffer (2, block);
    bool finite = true;
    // At least 20 blocks render even if stop is already set when the thread gets going, so a
    // note-on, its note-off and a second note-on are always played.
    for (int b = 0; ! stop.load() || b < 20; ++b)
    {
        juce::MidiBuffer midi;
        // A note starts every 16 blocks and ends 8 blocks later. The note-off subtracts those 8
        // blocks to find the same pitch: block 16 starts note 64, and block 24 ends 48 + (24 - 8)
        // % 24 = 64.
        if (b % 16 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, static_cast<juce::uint8> (100)), 0);
        if (b % 16 == 8)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b - 8) % 24), 0);
        addMidi (midi, b);
        if (likeAWrapper)
        {
            // Only the render is under the lock. addMidi has already run outside it, so parameter
            // changes made there can overlap work another thread does while holding the lock.
            const juce::ScopedLock lock (p.getCallbackLock());
            if (p.isSuspended())
                buffer.clear();
            else
                p.processBlock (buffer, midi);
        }
        else
        {
            p.processBlock (buffer, midi);
        }
        // One bad sample keeps the result false for the rest of the run, whatever later blocks
        // contain.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i));
    }
    return finite;
}
} // namespace

TEST (VeskProcessorThreads, ParametersSetWhileBlocksRender)
{
    // Declared first so that it is destroyed last, after the processor that depends on JUCE's
    // message manager.
    const juce::ScopedJuceInitialiser_GUI juce;
    auto p = makePrepared();
    std::atomic<bool> stop { false };
    bool finite = false;
    // finite is a plain bool: the audio thread writes it once on leaving, and it may be read only
    // after join.
    std::thread audio ([&] { finite = renderUntil (*p, stop, [] (juce::MidiBuffer&, int) {}); });

    // The fixed seed repeats the same sequence of parameters and values on each run; only the
    // interleaving with the audio thread varies.
    juce::Random random (99);
    const auto& parameters = p->getParameters();
    for (int i = 0; i < 4000; ++i)
    {
        // nextInt (n) returns 0 to n - 1, so passing size() - 1 leaves out the last parameter.
        auto* parameter = parameters[random.nextInt (parameters.size() - 1)]; // never "Bypass"
        parameter->setValueNotifyingHost (random.nextFloat());
    }
    p->setRequestedEffectOrder ({ 3, 2, 1, 0 });
    p->requestAllNotesOff();
    p->setModWheelFromEditor (0.5f);
    // stop must be set before join, or the render loop never ends and join waits forever.
    stop.store (true);
    audio.join();
    EXPECT_TRUE (finite);
}

TEST (VeskProcessorThreads, LearnCompletesWhileTheTimerSaves)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto p = makePrepared();
    auto& learn = p->getMidiLearn();
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        renderUntil (*p, stop, [&learn] (juce::MidiBuffer& midi, int b) {
            // Every fourth block arms the next of eight consecutive parameters: block 0 arms
            // vcfFrequency itself, block 4 the one after it, and block 32 starts over. Controllers
            // 20 to 49 arrive in every block, so an armed parameter has something to bind to at
            // once.
            if (b % 4 == 0)
                learn.armedParameter.store (VeskParam::vcfFrequency + (b / 4) % 8);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + b % 30, b % 128), 1);
        });
    });

    for (int i = 0; i < 200; ++i)
        p->flushPendingMidiLearnSave();
    stop.store (true);
    audio.join();
    // A binding learned after the loop's last flush may not be in the file yet. With the audio
    // thread joined nothing can change any more, so this flush lets file and memory be compared.
    p->flushPendingMidiLearnSave();

    const auto saved = juce::XmlDocument::parse (juce::File (p->settings.getMidiLearnFile()));
    ASSERT_NE (saved, nullptr);
    int bound = 0;
    for (int i = 0; i < VeskParam::count; ++i)
        if (learn.getControllerOfParameter (i) >= 0)
        {
            ++bound;
            // The default of -1 can't equal a bound controller, so a missing attribute fails here
            // too.
            EXPECT_EQ (saved->getIntAttribute (p->getParameterMember (i)->getParameterID(), -1),
                       learn.getControllerOfParameter (i));
        }
    // The loop above can't see attributes left over for unbound parameters; the count does.
    EXPECT_EQ (saved->getNumAttributes(), bound) << "the file holds exactly the bindings";
    juce::File (p->settings.getMidiLearnFile()).deleteFile();
}

// A host as JUCE's VST3 wrapper and our CLAP layer are: each block's automation
// (Hold, Voices, VCF Frequency and more) is applied on the audio thread before the
// block takes the callback lock, while the message thread loads states, presets and
// pasted settings. The engine has one writer all along, and once the loads end the
// next block plays the parameters' values.
TEST (VeskProcessorThreads, StatesLoadWhileTheHostAutomatesOnTheAudioThread)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto p = makePrepared();
    namespace Row = EngineRow;

    std::vector<juce::MemoryBlock> states;
    for (float v : { 0.0f, 0.4f, 1.0f })
    {
        // Each source lives for one pass only; its serialised state is what the loads below use.
        VeskProcessor source;
        for (int i : { VeskParam::hold, VeskParam::voices, VeskParam::vcfFrequency, VeskParam::monophonic,
                       VeskParam::arpEnable, VeskParam::age, VeskParam::unisonAmount, VeskParam::echoEnable })
            source.getParameterMember (i)->setValueNotifyingHost (v);
        states.emplace_back();
        source.getStateInformation (states.back());
    }
    const auto presetFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("load-under-automation.vlp");
    ASSERT_EQ (p->savePresetFile (presetFile.getFullPathName()), juce::String());
    const auto pasted = corvel::SettingsXml::toPresetText (*p->createSettingsXml());

    const int automated[] = { VeskParam::hold, VeskParam::voices, VeskParam::vcfFrequency, VeskParam::monophonic,
                              VeskParam::arpEnable, VeskParam::arpRate, VeskParam::age, VeskParam::unisonFat,
                              VeskParam::legato, VeskParam::octave, VeskParam::echoMix };
    std::atomic<bool> stop { false };
    bool finite = false;
    std::thread audio ([&] {
        finite = renderUntil (*p, stop, [&] (juce::MidiBuffer&, int b) {
            for (int index : automated)
            {
                auto* parameter = p->getParameterMember (index);
                // Gives steps of 0.1 from 0.0 to 1.0: block 2 with index 3 gives 17 % 11 = 6, so
                // 0.6. As 7 and 11 share no factor, each parameter passes through all eleven
                // values in eleven blocks.
                const float value = static_cast<float> ((b * 7 + index) % 11) / 10.0f;
                parameter->setValue (value);
                // setValue alone doesn't call the listeners; this does, synchronously on the audio
                // thread.
                parameter->sendValueChangedMessageToListeners (value);
            }
        }, true);
    });

    for (int i = 0; i < 60; ++i)
    {
        // The three states take turns, so successive loads always differ. A preset load follows at
        // i = 3, 13, 23 and so on, a paste at 7, 17, 27.
        const auto& state = states[static_cast<size_t> (i) % states.size()];
        p->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        if (i % 10 == 3)
            p->loadPresetFile (presetFile.getFullPathName());
        if (i % 10 == 7)
            p->pasteSettingsFromText (pasted);
    }
    stop.store (true);
    audio.join();
    presetFile.deleteFile();
    EXPECT_TRUE (finite);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Rendered on this thread, which is allowed only because the audio thread has been joined. The
    // checks below read the engine after this block.
    p->processBlock (buffer, midi);
    const auto& engine = p->getEngine();
    // The choice index is offset by 6: index 0 must appear in the engine as 6, index 2 as 8.
    EXPECT_FLOAT_EQ (engine.getParameter (Row::POLY), static_cast<float> (p->choiceParameter (VeskParam::voices).getIndex() + 6));
    EXPECT_FLOAT_EQ (engine.getParameter (Row::HOLD), p->boolParameter (VeskParam::hold).get() ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ (engine.getParameter (Row::MODE), p->boolParameter (VeskParam::monophonic).get() ? 1.0f : 0.0f);
    // getValue is the normalised 0 to 1 value, so 0.4 must reach the engine as 4.0.
    EXPECT_FLOAT_EQ (engine.getParameter (Row::VCFFREQ), 10.0f * p->floatParameter (VeskParam::vcfFrequency).getValue());
    EXPECT_LE (engine.getHeldNotes().size(), 127);
}
