// A steady-state block allocates nothing: notes, controllers, a learnt controller,
// all notes off and the on-screen keyboard included.
#include "processor/VeskProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AllocationCounter.h"

namespace
{
std::atomic<bool>& counting = allocation_counter::counting;
std::atomic<int>& allocations = allocation_counter::count;
} // namespace

TEST (NoAllocation, SteadyStateBlocks)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VeskProcessor p;
    // Allocations are counted on every thread: let the notices fetch end first.
    ASSERT_TRUE (p.getNotifications().waitForThreadToExit (20000));
    for (int enable : { VeskParam::echoEnable, VeskParam::driveEnable, VeskParam::phaserEnable, VeskParam::springEnable,
                        VeskParam::chorus1, VeskParam::chorus2 })
        p.getParameterMember (enable)->setValueNotifyingHost (1.0f);
    // Full voice count with mono mode off, so the 32-note chords below load the engine as
    // polyphony.
    p.getParameterMember (VeskParam::voices)->setValueNotifyingHost (1.0f);
    p.getParameterMember (VeskParam::monophonic)->setValueNotifyingHost (0.0f);
    p.getMidiLearn().assign (VeskParam::vcfFrequency, 74);
    // Completes the save that assign may have left pending, so it does not fall into the counted
    // blocks.
    p.flushPendingMidiLearnSave();
    p.setPlayConfigDetails (0, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    auto runBlocks = [&] (int count) {
        for (int b = 0; b < count; ++b)
        {
            juce::MidiBuffer midi;
            // Room is reserved up front, so events added to this buffer during processBlock need
            // not make it grow.
            midi.ensureSize (4096);
            // Blocks 0, 8, 16 and so on start notes 40 to 71, one per sample at offsets 0 to 31;
            // four blocks later all notes off is requested, so both paths recur throughout the
            // run.
            if (b % 8 == 0)
                for (int note = 40; note < 72; ++note)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (90)), note - 40);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, b % 128), 100);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (b * 3) % 128), 120);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 4096 + b), 130);
            if (b % 8 == 4)
                p.requestAllNotesOff();
            p.keyboardState.noteOn (1, 60 + b % 12, 0.8f);
            p.keyboardState.noteOff (1, 60 + b % 12, 0.0f);

            // Counting covers processBlock alone; filling the MIDI buffer and pressing the
            // on-screen keys may allocate freely.
            counting.store (true);
            p.processBlock (buffer, midi);
            counting.store (false);
        }
    };

    counting.store (true);
    // Through a volatile pointer: a new/delete pair the compiler can see may be elided.
    int* volatile probe = new int (1);
    delete probe;
    counting.store (false);
    ASSERT_EQ (allocations.load(), 1) << "the replaced operator new is the one in use";

    // Two full rounds of the eight-block pattern let first-time allocations happen. Their count,
    // and the probe's, is then cleared, and the next eight rounds must add nothing.
    runBlocks (16);
    allocations.store (0);
    runBlocks (64);
    EXPECT_EQ (allocations.load(), 0);
}
