// Between MIDI and the voices: the held-note stack, message dispatch, polyphonic
// allocation with reuse and stealing, mono with legato and retrigger, unison,
// sustain, all-notes-off and the voice count.
#include "engine/HeldNoteStack.h"
#include "engine/vesk.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace EngineRow;

namespace
{
void noteOn (VeskEngine& e, int note, int velocity = 127) { e.handleMidiMessage (0x90, (uint8_t) note, (uint8_t) velocity, true); }
void noteOff (VeskEngine& e, int note) { e.handleMidiMessage (0x80, (uint8_t) note, 0, true); }
void controller (VeskEngine& e, int number, int value) { e.handleMidiMessage (0xB0, (uint8_t) number, (uint8_t) value, true); }

// Moves envelopes and levels forward by rendering into a throwaway mono buffer. The MIDI buffer
// stays empty because the tests hand their events straight to the engine beforehand.
void renderSamples (VeskEngine& e, int numSamples)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    juce::MidiBuffer midi;
    e.render (buffer, midi);
}

// Lists the counted keys from oldest to newest. A key that is marked as held but did not fit into
// the list does not show up here.
std::vector<int> stackContents (const HeldNoteStack& s)
{
    std::vector<int> notes;
    for (int i = 0; i < s.size(); ++i)
        notes.push_back (s.noteAt (i));
    return notes;
}

// Depends on the order of the stage values: a voice still in attack has to compare at or above
// decaySustain, and a stopped one below it.
bool sounding (const VeskVoice& v) { return v.envelope1.stage >= VoiceEnvelope::decaySustain; }

// The voice of the engine that plays this note with an open gate, or -1.
int voicePlaying (const VeskEngine& e, int note)
{
    // The lowest index wins when unison puts several voices on the note. The gate test passes over
    // a voice that still carries the note but is already releasing.
    for (int v = 0; v < e.getVoiceCount(); ++v)
        if (e.getVoice (v).note == note && e.getVoice (v).gate > 0.0f)
            return v;
    return -1;
}
} // namespace

TEST (HeldNoteStack, KeepsKeysInPressOrderAndForgetsOnlyHeldOnes)
{
    // Each act starts from an empty stack. The expected keys run from oldest to newest, and top is
    // -1 when none is left.
    struct Case
    {
        const char* name;
        std::function<void (HeldNoteStack&)> act;
        std::vector<int> expected;
        int top;
    } cases[] = {
        { "press order, newest on top", [] (HeldNoteStack& s) { s.push (60); s.push (64); s.push (67); }, { 60, 64, 67 }, 67 },
        { "pressing again moves a key to the top", [] (HeldNoteStack& s) { s.push (60); s.push (64); s.push (60); }, { 64, 60 }, 60 },
        { "removing from the middle closes the gap", [] (HeldNoteStack& s) { s.push (60); s.push (64); s.push (67); s.remove (64); }, { 60, 67 }, 67 },
        { "removing the last key empties it", [] (HeldNoteStack& s) { s.push (60); s.remove (60); }, {}, -1 },
        { "keys that are not held are ignored",
          [] (HeldNoteStack& s) {
              // Removing every key from an empty stack would upset the count if remove did not
              // first check that the key is held. The pushes that follow would then land in the
              // wrong place.
              for (int n = 0; n < 128; ++n)
                  s.remove (n);
              s.push (60);
              s.remove (61);
              s.push (62);
          },
          { 60, 62 }, 62 },
        { "clear", [] (HeldNoteStack& s) { s.push (60); s.push (62); s.clear(); }, {}, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HeldNoteStack stack;
        c.act (stack);
        EXPECT_EQ (stackContents (stack), c.expected);
        EXPECT_EQ (stack.top(), c.top);
        for (int note : c.expected)
            EXPECT_TRUE (stack.contains (note)) << note;
    }
}

TEST (HeldNoteStack, AFullListCountsAtMost127AndStillMarksTheNewestKey)
{
    HeldNoteStack stack;
    // Keys 0 to 126 fill the list, so the last push finds no room: size stays 127 and top stays
    // 126, while contains still reports key 127.
    for (int n = 0; n < 128; ++n)
        stack.push (n);
    EXPECT_EQ (stack.size(), 127);
    EXPECT_EQ (stack.top(), 126);
    EXPECT_TRUE (stack.contains (127));

    // The uncounted key leaves without disturbing the counted ones.
    stack.remove (127);
    EXPECT_FALSE (stack.contains (127));
    EXPECT_EQ (stack.size(), 127);

    // Empties the list from its oldest end, then pushes once more to show that having been full
    // leaves nothing behind.
    for (int n = 0; n < 127; ++n)
        stack.remove (n);
    EXPECT_TRUE (stack.isEmpty());
    stack.push (5);
    EXPECT_EQ (stackContents (stack), std::vector<int> { 5 });
}

//==============================================================================
TEST (EngineMidiDispatch, ControllersAndPitchBendSetTheWheels)
{
    // Messages are raw status, data 1 and data 2 bytes. Pitch bend sends its low 7 bits first:
    // 127, 127 gives 127 * 128 + 127 = 16383, and (16383 - 8192) / 8192 is 8191 / 8192. The reset
    // cases first move both wheels, so their zeros can come only from the last message.
    struct Case
    {
        const char* name;
        std::vector<std::array<uint8_t, 3>> messages;
        float modWheel, pitchBend;
    } cases[] = {
        { "mod wheel is value / 128", { { 0xB0, 1, 64 } }, 0.5f, 0.0f },
        { "channel nibble ignored", { { 0xB7, 1, 32 } }, 0.25f, 0.0f },
        { "bend down", { { 0xE0, 0, 0 } }, 0.0f, -1.0f },
        { "bend centre", { { 0xE0, 0, 64 } }, 0.0f, 0.0f },
        { "bend up", { { 0xE3, 127, 127 } }, 0.0f, 8191.0f / 8192.0f },
        { "controller 121 resets both", { { 0xB0, 1, 100 }, { 0xE0, 0, 0 }, { 0xB0, 121, 0 } }, 0.0f, 0.0f },
        { "controller 120 resets both", { { 0xB0, 1, 100 }, { 0xE0, 0, 0 }, { 0xB0, 120, 0 } }, 0.0f, 0.0f },
        { "other controllers ignored", { { 0xB0, 7, 100 }, { 0xB0, 74, 3 } }, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskEngine engine;
        for (const auto& m : c.messages)
            engine.handleMidiMessage (m[0], m[1], m[2], true);
        // Exact comparison works because the divisors 128 and 8192 are powers of two, so these
        // quotients have no rounding error.
        EXPECT_EQ (engine.modWheel, c.modWheel);
        EXPECT_EQ (engine.pitchBend, c.pitchBend);
    }
}

//==============================================================================
namespace
{
// A bed of sounding voices in envelope mode with full sustain.
void sustainingSetup (VeskEngine& e)
{
    e.setParameter (VCAMODE, 1.0f);
    e.setParameter (ENVS, 10.0f);
    e.setParameter (ENVR, 10.0f); // releases that barely move during the test
    // Lets the cases rank voices by velocity alone: once settled, 80 gives a level near 0.2, 102
    // about 0.5 and 127 about 1.5.
    e.setParameter (VEL2VOL, 10.0f);
}

// One scenario: act plays into a new engine, and check then reads the state through a const
// reference. An ASSERT that fails inside check leaves only that function, so the remaining cases
// still run.
struct AllocationCase
{
    const char* name;
    std::function<void (VeskEngine&)> act;
    std::function<void (const VeskEngine&)> check;
};
} // namespace

TEST (NoteAllocation, Scenarios)
{
    const AllocationCase cases[] = {
        { "a new note steals the quietest voice among those tied in sustain",
          [] (VeskEngine& e) {
              sustainingSetup (e);
              // Fills voices 0 to 31 in order, so voice i plays note 40 + i. Voice 20 is the
              // quietest and voice 25 the runner-up.
              for (int i = 0; i < 32; ++i)
                  noteOn (e, 40 + i, i == 20 ? 60 : (i == 25 ? 90 : 127));
              // Levels must settle before the steal, since they are what separates voices in the
              // same stage.
              renderSamples (e, 2048);
              // Note 100 lies outside 40 to 71, so it cannot re-use the voice of a held note and
              // has to steal one.
              noteOn (e, 100);
          },
          [] (const VeskEngine& e) { EXPECT_EQ (voicePlaying (e, 100), 20); } },

        { "a release at low amplitude (key 2.5) goes before a quiet sustain (key 3.2)",
          [] (VeskEngine& e) {
              sustainingSetup (e);
              // Voice 3 will be the quiet sustain and voice 9 the release. The keys in the case
              // names are a base for the stage plus the amplitude, and the lowest key is stolen: 2
              // + 0.5 for voice 9 beats 3 + 0.2 for voice 3, although voice 3 is quieter.
              for (int i = 0; i < 32; ++i)
                  noteOn (e, 40 + i, i == 3 ? 80 : (i == 9 ? 102 : 127));
              renderSamples (e, 2048);
              noteOff (e, 40 + 9); // amplitude about 0.5, releasing
              noteOn (e, 100);
          },
          [] (const VeskEngine& e) {
              // Confirms the premise: without a sustain this quiet, taking voice 9 would not show
              // that stage outweighs level.
              ASSERT_NEAR (e.getVoice (3).amplitudeLevel, 0.2f, 0.01f);
              EXPECT_EQ (voicePlaying (e, 100), 9);
          } },

        { "a loud release (key 3.4 and up) stays while a quiet sustain is there",
          [] (VeskEngine& e) {
              sustainingSetup (e);
              for (int i = 0; i < 32; ++i)
                  noteOn (e, 40 + i, i == 3 ? 80 : 127);
              renderSamples (e, 2048);
              // Releasing at about 1.5 gives a key of 2 + 1.5 = 3.5, above the 3.2 of the quiet
              // sustain, so this time voice 3 is taken.
              noteOff (e, 40 + 9); // amplitude about 1.5, releasing slowly
              noteOn (e, 100);
          },
          [] (const VeskEngine& e) {
              ASSERT_GT (e.getVoice (9).amplitudeLevel, 1.4f);
              EXPECT_EQ (voicePlaying (e, 100), 3);
          } },

        { "free voices are taken in rotation",
          [] (VeskEngine& e) {
              noteOn (e, 60);
              noteOn (e, 62);
              noteOff (e, 60);
              // Voice 0 has been let go, yet this note moves on to voice 2 instead of returning to
              // the lowest index.
              noteOn (e, 64);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (voicePlaying (e, 62), 1);
              EXPECT_EQ (voicePlaying (e, 64), 2);
          } },

        { "re-striking a held note re-uses its voice",
          [] (VeskEngine& e) {
              sustainingSetup (e);
              noteOn (e, 60);
              // Takes voice 0 out of its first attack, so the attack seen by the check belongs to
              // the second strike.
              renderSamples (e, 64);
              noteOn (e, 60);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (voicePlaying (e, 60), 0);
              EXPECT_EQ (e.getVoice (0).envelope1.stage, VoiceEnvelope::attack);
              EXPECT_EQ (e.getVoice (1).envelope1.stage, VoiceEnvelope::idle);
          } },

        { "unison 5 takes six voices with spread offsets",
          [] (VeskEngine& e) {
              // The setting counts the extra voices, so 5 means six in all. Their offsets are
              // spread evenly from -1 to 1 in steps of 2 / 5: voice 1 gets -1 + 0.4 = -0.6.
              e.setParameter (UNISON, 5.0f);
              noteOn (e, 60);
          },
          [] (const VeskEngine& e) {
              const float offsets[] = { -1.0f, -0.6f, -0.2f, 0.2f, 0.6f, 1.0f };
              for (int v = 0; v < 6; ++v)
              {
                  EXPECT_EQ (e.getVoice (v).note, 60) << "voice " << v;
                  EXPECT_NEAR (e.getVoice (v).unisonOffset, offsets[v], 1e-6f) << "voice " << v;
              }
              EXPECT_EQ (e.getVoice (6).envelope1.stage, VoiceEnvelope::idle);
          } },

        { "mono legato: a new key keeps the envelopes running",
          [] (VeskEngine& e) {
              e.setParameter (MODE, 1.0f);
              noteOn (e, 60);
              // The attack has to be over before the second key. Otherwise the first note's own
              // attack would still be showing and could not be told from a restart.
              renderSamples (e, 64);
              noteOn (e, 64);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).note, 64);
              EXPECT_EQ (e.getVoice (0).envelope1.stage, VoiceEnvelope::decaySustain);
              EXPECT_FALSE (e.getVoice (0).restarted);
              EXPECT_EQ (e.getVoice (1).envelope1.stage, VoiceEnvelope::idle);
          } },

        { "mono legato: releasing the newest key returns without retrigger",
          [] (VeskEngine& e) {
              e.setParameter (MODE, 1.0f);
              noteOn (e, 60);
              renderSamples (e, 64);
              noteOn (e, 64);
              renderSamples (e, 64);
              // Key 60 is still held underneath, so the voice goes back to it with its gate open.
              noteOff (e, 64);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).note, 60);
              EXPECT_EQ (e.getVoice (0).gate, 1.0f);
              EXPECT_EQ (e.getVoice (0).envelope1.stage, VoiceEnvelope::decaySustain);
              EXPECT_FALSE (e.getVoice (0).restarted);
          } },

        { "mono: releasing the last key releases the voice",
          [] (VeskEngine& e) {
              e.setParameter (MODE, 1.0f);
              noteOn (e, 60);
              noteOn (e, 64);
              renderSamples (e, 64);
              // Lets go of the newest key first, which falls back to 60. Only the second note-off
              // empties the held keys and closes the gate.
              noteOff (e, 64);
              noteOff (e, 60);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).gate, 0.0f);
              EXPECT_EQ (e.getVoice (0).envelope1.stage, VoiceEnvelope::release);
          } },

        { "mono with retrigger restarts on a new key",
          [] (VeskEngine& e) {
              e.setParameter (MODE, 1.0f);
              // TRIGOFF at 1 is the setting that makes a new mono key restart the envelopes. The
              // legato cases above leave it at its default.
              e.setParameter (TRIGOFF, 1.0f);
              noteOn (e, 60);
              renderSamples (e, 64);
              noteOn (e, 64);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).note, 64);
              EXPECT_EQ (e.getVoice (0).envelope1.stage, VoiceEnvelope::attack);
              EXPECT_TRUE (e.getVoice (0).restarted);
          } },

        { "mono with retrigger restarts on a return",
          [] (VeskEngine& e) {
              e.setParameter (MODE, 1.0f);
              e.setParameter (TRIGOFF, 1.0f);
              noteOn (e, 60);
              noteOn (e, 64);
              // Rendering after both keys ends their attack, so the one in the check can come only
              // from the return to 60.
              renderSamples (e, 64);
              noteOff (e, 64);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).note, 60);
              EXPECT_EQ (e.getVoice (0).envelope1.stage, VoiceEnvelope::attack);
              EXPECT_TRUE (e.getVoice (0).restarted);
          } },

        { "mono unison 2 plays voices 0 to 2 and chokes the rest",
          [] (VeskEngine& e) {
              sustainingSetup (e);
              // Four polyphonic notes occupy voices 0 to 3 before the switch to mono. Unison 2
              // then needs voices 0 to 2, which leaves voice 3 as the one to choke.
              noteOn (e, 50);
              noteOn (e, 52);
              noteOn (e, 54);
              noteOn (e, 56);
              e.setParameter (MODE, 1.0f);
              e.setParameter (UNISON, 2.0f);
              noteOn (e, 60);
          },
          [] (const VeskEngine& e) {
              for (int v = 0; v < 3; ++v)
              {
                  EXPECT_EQ (e.getVoice (v).note, 60) << "voice " << v;
                  EXPECT_EQ (e.getVoice (v).gate, 1.0f) << "voice " << v;
              }
              EXPECT_EQ (e.getVoice (3).gate, 0.0f);
              // A choked voice goes through fastRelease, not the ordinary release of a key let go.
              EXPECT_EQ (e.getVoice (3).envelope1.stage, VoiceEnvelope::fastRelease);
          } },

        { "sustain pedal holds a released key until the pedal is up",
          [] (VeskEngine& e) {
              // The pedal goes down before the key is let go, so the note-off only marks the voice
              // as sustained and leaves its gate open.
              controller (e, 64, 127);
              noteOn (e, 60);
              noteOff (e, 60);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).gate, 1.0f);
              EXPECT_TRUE (e.getVoice (0).sustained);
          } },

        { "sustain pedal up releases the held voice",
          [] (VeskEngine& e) {
              controller (e, 64, 127);
              noteOn (e, 60);
              noteOff (e, 60);
              // A value of 0 lifts the pedal, which closes the gates it was holding and brings the
              // sustained count back to zero.
              controller (e, 64, 0);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).gate, 0.0f);
              EXPECT_EQ (e.getVoice (0).envelope1.stage, VoiceEnvelope::release);
              EXPECT_EQ (e.getSustainedCount(), 0);
          } },

        { "controller 120 silences at once",
          [] (VeskEngine& e) {
              sustainingSetup (e);
              noteOn (e, 60);
              // Raises the level first, so that a zero afterwards means it was cleared. Nothing is
              // rendered after the controller, so the message itself must do the clearing.
              renderSamples (e, 256);
              controller (e, 120, 0);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).envelope1.stage, VoiceEnvelope::idle);
              EXPECT_EQ (e.getVoice (0).amplitudeLevel, 0.0f);
              EXPECT_TRUE (e.getHeldNotes().isEmpty());
          } },

        { "controller 123 lets the release ring",
          [] (VeskEngine& e) {
              sustainingSetup (e);
              noteOn (e, 60);
              renderSamples (e, 256);
              // Unlike controller 120, this one only lets the keys go: the voice enters its
              // release with its level still above 1.
              controller (e, 123, 0);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).envelope1.stage, VoiceEnvelope::release);
              EXPECT_GT (e.getVoice (0).amplitudeLevel, 1.0f);
              EXPECT_TRUE (e.getHeldNotes().isEmpty());
          } },

        { "controller 123 with the pedal down keeps voices sustained",
          [] (VeskEngine& e) {
              controller (e, 64, 127);
              noteOn (e, 60);
              // The keys are let go as if by note-offs, so the pedal catches them and the gate
              // stays open.
              controller (e, 123, 0);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).gate, 1.0f);
              EXPECT_TRUE (e.getVoice (0).sustained);
          } },

        { "lowering the voice count stops the voices above it",
          [] (VeskEngine& e) {
              for (int i = 0; i < 12; ++i)
                  noteOn (e, 48 + i);
              e.setParameter (POLY, 8.0f);
          },
          [] (const VeskEngine& e) {
              // Goes past the new count on purpose: voices 8 to 11 can still be read, and they
              // must have stopped without any rendering.
              for (int v = 0; v < 12; ++v)
                  EXPECT_EQ (sounding (e.getVoice (v)), v < 8) << "voice " << v;
          } },

        { "after the voice count is lowered the rotation restarts inside it",
          [] (VeskEngine& e) {
              // Twenty notes carry the rotation well past voice 7, so a position kept after the
              // count drops to 8 would point outside the usable voices.
              for (int i = 0; i < 20; ++i)
                  noteOn (e, 40 + i);
              e.setParameter (POLY, 8.0f);
              for (int i = 0; i < 20; ++i)
                  noteOff (e, 40 + i);
              noteOn (e, 90);
          },
          [] (const VeskEngine& e) {
              // The search covers only the counted voices, so a note placed above them would come
              // back as -1 and fail the first check.
              const int v = voicePlaying (e, 90);
              EXPECT_GE (v, 0);
              EXPECT_LT (v, 8);
          } },

        { "a note-on with velocity 0 is a note-off",
          [] (VeskEngine& e) {
              noteOn (e, 60);
              e.handleMidiMessage (0x90, 60, 0, true);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).gate, 0.0f);
              EXPECT_TRUE (e.getHeldNotes().isEmpty());
          } },

        { "note-offs for keys not held leave later playing intact",
          [] (VeskEngine& e) {
              e.setParameter (MODE, 1.0f);
              // The engine holds no keys yet, so none of these note-offs may change the held keys.
              // If they did, releasing 64 later would not fall back to 60.
              for (int n = 0; n < 128; ++n)
                  noteOff (e, n);
              noteOn (e, 60);
              noteOn (e, 64);
              noteOff (e, 64);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getHeldNotes().size(), 1);
              EXPECT_EQ (e.getHeldNotes().top(), 60);
              EXPECT_EQ (e.getVoice (0).note, 60);
              EXPECT_EQ (e.getVoice (0).gate, 1.0f);
          } },

        { "legato glide mode starts a fresh phrase on its own pitch",
          [] (VeskEngine& e) {
              // A glide time is set but the glide mode stays at its default, legato. With no other
              // key held, the pitch starts at 72 itself.
              e.setParameter (GLIDERATE, 5.0f);
              noteOn (e, 72);
          },
          [] (const VeskEngine& e) { EXPECT_EQ (e.getVoice (0).glidePitch, 72.0f); } },

        { "glide mode 0 glides from the last pitch",
          [] (VeskEngine& e) {
              e.setParameter (GLIDERATE, 5.0f);
              e.setParameter (GLIDEMODE, 0.0f);
              // No note came before this one, so the expected 60 is the last pitch a new engine
              // starts with.
              noteOn (e, 72);
          },
          [] (const VeskEngine& e) { EXPECT_EQ (e.getVoice (0).glidePitch, 60.0f); } },

        { "mono glide: letting go of an older key leaves the next note gliding from the sounding one",
          [] (VeskEngine& e) {
              e.setParameter (MODE, 1.0f);
              e.setParameter (GLIDERATE, 5.0f);
              noteOn (e, 60);
              renderSamples (e, 4096);
              noteOn (e, 64);
              // Gives the glide from 60 time to arrive, so that the next one can be expected to
              // start from exactly 64.
              renderSamples (e, 4096);
              // Key 60 is held but no longer sounding. Letting it go must not make it the starting
              // pitch of the next glide. No render follows the last note, so the check sees the
              // glide at its start.
              noteOff (e, 60);
              renderSamples (e, 4096);
              noteOn (e, 67);
          },
          [] (const VeskEngine& e) {
              EXPECT_EQ (e.getVoice (0).note, 67);
              EXPECT_EQ (e.getVoice (0).glidePitch, 64.0f);
          } },

        { "data bytes are masked to 7 bits",
          [] (VeskEngine& e) { e.handleMidiMessage (0x90, 0xC0, 0xE4, true); },
          [] (const VeskEngine& e) {
              // 0xC0 & 0x7F is 0x40, and 0xE4 & 0x7F is 0x64, which is velocity 100.
              EXPECT_EQ (e.getVoice (0).note, 0x40);
              EXPECT_EQ (e.getVoice (0).velocity, 100.0f);
              EXPECT_EQ (e.getHeldNotes().top(), 0x40);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new engine for each case keeps settings and held keys apart. It also starts the
        // rotation at voice 0, which the fixed voice numbers in the checks rely on.
        VeskEngine engine;
        c.act (engine);
        c.check (engine);
    }
}

TEST (NoteAllocation, StoppedVoicesStaySilentWhenTheVoiceCountIsRaisedAgain)
{
    // Both amplitude modes are run because a stopped voice falls silent by a different route in
    // each: through its gate in one, through its envelope in the other.
    for (float vcaMode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (vcaMode == 0.0f ? "gate mode" : "envelope mode");
        VeskEngine engine;
        engine.setParameter (VCAMODE, vcaMode);
        engine.setParameter (ENVS, 10.0f);
        for (int i = 0; i < 12; ++i)
            noteOn (engine, 48 + i);
        renderSamples (engine, 512);

        // Voices 8 to 11 have to be shut down fully here, since the note-offs below no longer
        // reach them.
        engine.setParameter (POLY, 8.0f);
        for (int i = 0; i < 12; ++i)
            noteOff (engine, 48 + i); // reaches only the voices still counted
        // Brings voices 8 to 11 back into use. A gate left open would let them sound again with no
        // key left to release them.
        engine.setParameter (POLY, 32.0f);
        renderSamples (engine, 8192);

        for (int v = 8; v < 12; ++v)
            EXPECT_LT (engine.getVoice (v).amplitudeLevel, 1e-4f) << "voice " << v;
    }
}

TEST (NoteAllocation, HardAllNotesOffSilencesGateModeVoices)
{
    // Gate mode follows the gate rather than the envelope: a hard stop must close it.
    VeskEngine engine;
    engine.setParameter (VCAMODE, 0.0f);
    noteOn (engine, 60);
    renderSamples (engine, 512);
    // Makes sure the voice was really sounding, so the silence checked below is the work of the
    // controller.
    ASSERT_GT (engine.getVoice (0).amplitudeLevel, 0.5f);

    controller (engine, 120, 0);
    // Renders into a buffer of its own because, unlike in the other tests, the output is examined
    // too.
    juce::AudioBuffer<float> buffer (1, 4096);
    juce::MidiBuffer midi;
    engine.render (buffer, midi);
    EXPECT_EQ (engine.getVoice (0).amplitudeLevel, 0.0f);
    // Looks only at the second half, samples 2048 to 4095, which leaves the first half for the
    // output to settle.
    EXPECT_LT (buffer.getMagnitude (2048, 2048), 1e-3f); // what is left is the high-pass settling
}
