// labels: threads
// Blocks render on one thread while another sets parameters or saves MIDI learn.
#include "processor/VeskProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Both values go to prepareToPlay and size the buffer in renderUntil, so each rendered block has
// exactly the length the processor was prepared for.
constexpr double rate = 44100.0;
constexpr int block = 128;

// Sets no inputs and two outputs before preparing; renderUntil reads both output channels.
std::unique_ptr<VeskProcessor> makePrepared()
{
    auto p = std::make_unique<VeskProcessor>();
    p->setPlayConfigDetails (0, 2, rate, block);
    p->prepareToPlay (rate, block);
    return p;
}

// Renders blocks with a few notes until told to stop; true when every sample was finite.
bool renderUntil (VeskProcessor& p, const std::atomic<bool>& stop, const std::function<void (juce::MidiBuffer&, int)>& addMidi)
{
    juce::AudioBuffer<float> buffer (2, block);
    bool finite = true;
    // At least 20 blocks run even if stop is set before the thread starts, enough for a full
    // note-on and note-off.
    for (int b = 0; ! stop.load() || b < 20; ++b)
    {
        juce::MidiBuffer midi;
        // Notes last eight blocks: block 16 starts note 48 + 16 = 64, and block 24 ends it, since
        // (24 - 8) % 24 is 16 again.
        if (b % 16 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, static_cast<juce::uint8> (100)), 0);
        if (b % 16 == 8)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b - 8) % 24), 0);
        addMidi (midi, b);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i));
    }
    return finite;
}
} // namespace

TEST (VeskProcessorThreads, ParametersSetWhileBlocksRender)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto p = makePrepared();
    std::atomic<bool> stop { false };
    bool finite = false;
    // finite is a plain bool written by this thread, so it may be read only after join.
    std::thread audio ([&] { finite = renderUntil (*p, stop, [] (juce::MidiBuffer&, int) {}); });

    juce::Random random (99);
    const auto& parameters = p->getParameters();
    for (int i = 0; i < 4000; ++i)
    {
        // nextInt excludes its upper bound, so size() - 1 leaves out the last parameter.
        auto* parameter = parameters[random.nextInt (parameters.size() - 1)]; // never "Bypass"
        parameter->setValueNotifyingHost (random.nextFloat());
    }
    p->setRequestedEffectOrder ({ 3, 2, 1, 0 });
    p->requestAllNotesOff();
    p->setModWheelFromEditor (0.5f);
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
            // Arming comes before processBlock on the same thread, so this block's controller
            // event can complete it. Block 36 arms vcfFrequency + 1 and sends controller 26.
            if (b % 4 == 0)
                learn.armedParameter.store (VeskParam::vcfFrequency + (b / 4) % 8);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + b % 30, b % 128), 1);
        });
    });

    for (int i = 0; i < 200; ++i)
        p->flushPendingMidiLearnSave();
    stop.store (true);
    audio.join();
    // With the audio thread joined no new binding can arrive, so this flush covers whatever the
    // loop above left pending.
    p->flushPendingMidiLearnSave();

    const auto saved = juce::XmlDocument::parse (juce::File (p->settings.getMidiLearnFile()));
    ASSERT_NE (saved, nullptr);
    int bound = 0;
    // A missing attribute reads as -1, which never equals a bound controller. The attribute count
    // afterwards catches leftover entries that no parameter holds any more.
    for (int i = 0; i < VeskParam::count; ++i)
        if (learn.getControllerOfParameter (i) >= 0)
        {
            ++bound;
            EXPECT_EQ (saved->getIntAttribute (p->getParameterMember (i)->getParameterID(), -1),
                       learn.getControllerOfParameter (i));
        }
    EXPECT_EQ (saved->getNumAttributes(), bound) << "the file holds exactly the bindings";
    juce::File (p->settings.getMidiLearnFile()).deleteFile();
}
