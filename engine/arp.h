#pragma once

// Arpeggiator: follows the held keys (also while switched off) and, while on,
// swallows the host's notes and plays them back on its own clock as note messages
// in an output queue. The engine clocks it once per 16-sample sub-block and drains
// the queue right after, so arpeggiated notes start on sub-block boundaries.
// Audio thread only; nothing here allocates or locks.

#include <array>
#include <cstdint>

class Arpeggiator
{
public:
    // One queued channel message; `spare` is always 0.
    struct Message
    {
        uint8_t status = 0, data1 = 0, data2 = 0, spare = 0;
    };

    // At most this many keys are held; a further key is refused, as the engine's
    // held-note stack refuses one.
    static constexpr int maxHeldNotes = 127;

    Arpeggiator() noexcept;

    // Clears all keys, sets and the queue, and restores the default settings.
    void reset() noexcept;

    // Host sample rate; recomputes the clock steps and re-aligns the tempo grid.
    void prepare (float hostSampleRateHz) noexcept;

    //==========================================================================
    // Settings, in the engine rows' own units (value = the clamped row value).
    void setEnabled (bool shouldBeOn) noexcept;   // row 2 (queues controller 123 when switched on)
    void setMode (int modeRow) noexcept;          // row 3: 0 down, 1 up and down, 2 up, 3 random
    void setRange (int rangeRow) noexcept;        // row 4: extra octaves = 3 - row
    void setRate (float rateRow) noexcept;        // row 5: free-running steps per second = row x 2.5
    void setBarReset (int barResetRow) noexcept;  // row 55: 0 off, 1/2/3 every 4/8/16 quarter notes
    void setVelocityMode (int velocityRow) noexcept; // row 56: 0 last velocity, 1 each note's own
    void setOrder (int orderRow) noexcept;        // row 57: 0 by pitch, 1 playing order, 2 chord
    void setSyncMode (int syncRow) noexcept;      // row 58: 0 free, 1 internal tempo, 2 host
    void setStepIndex (int stepRow) noexcept;     // row 59: 0 (12 quarter notes) .. 23 (a 64th)
    void setTempo (float bpm) noexcept;           // row 60: internal tempo, quarter notes per minute

    // Convenience dispatch for the engine's setParameter: rows 2, 3, 4, 5 and
    // 55..60 go to the setters above (truncated where the row is a selector);
    // other rows are ignored.
    void setEngineRow (int row, float value) noexcept;

    //==========================================================================
    // Host intake. Returns true when the message is consumed (only ever while on);
    // the channel nibble is ignored.
    bool handleMidi (uint8_t status, uint8_t data1, uint8_t data2) noexcept;

    void removeNote (int key) noexcept;  // drops a key from the held keys if present
    void releaseHeld() noexcept;         // drops every key let go while the pedal was down
    void stopSounding() noexcept;        // queues a note-off for every note it is playing

    // Host transport, in quarter notes. The loop fields may also be written directly.
    void setLoop (double startPpq, double endPpq) noexcept;
    void syncToHost (double ppqPosition, double bpm, bool isPlaying) noexcept;

    // Advances one sub-block and queues whatever this step plays.
    void clock() noexcept;

    // Takes the oldest queued message; false when the queue is empty.
    bool popMessage (Message& out) noexcept;
    bool hasMessages() const noexcept { return readIndex != writeIndex; }

    //==========================================================================
    // Read-outs, for the engine's hand-over when the arpeggiator is switched off.
    bool isEnabled() const noexcept { return enabled; }
    bool isHoldDown() const noexcept { return holdDown; }            // controller 64 as last seen
    int getNumHeldNotes() const noexcept { return heldCount; }
    int getHeldNote (int indexInPlayingOrder) const noexcept;         // -1 outside 0..count-1
    uint8_t getNoteVelocity (int key) const noexcept;                 // last note-on velocity of a key

    double loopStart = 0.0; // quarter notes
    double loopEnd = 0.0;
    bool looping = false;

private:
    using NoteSet = std::array<uint64_t, 2>; // one bit per note number

    bool push (uint8_t status, uint8_t data1, uint8_t data2) noexcept;
    void noteOn (int key, uint8_t velocity) noexcept;
    void noteOff (int key) noexcept;
    void clearKeys() noexcept;
    void restartFromSilence() noexcept;
    void flushUnsentNoteOffs() noexcept;
    int nextNote (bool barReset) noexcept;
    void playChord (bool barReset) noexcept;
    bool playNote (int note, uint8_t velocity) noexcept; // false when the queue had no room
    int nthLowestHeld (int n) const noexcept;
    double stepLengthQuarters() const noexcept;
    void updateFreeStep() noexcept;
    void updateAdvance() noexcept;
    int directionForMode() const noexcept;

    // Settings
    bool enabled = false;
    int syncMode = 0;
    int velocityMode = 0;
    int mode = 0;
    int order = 0;
    int rangeOctaves = 3;
    int stepIndex = 0;
    float rateStepsPerSecond = 12.5f;
    int barReset = 0;
    float tempoBpm = 120.0f;

    // Keys; the held set always has exactly heldCount members.
    std::array<uint8_t, 128> heldList {};  // in the order pressed
    int heldCount = 0;
    NoteSet heldSet {};
    NoteSet releasedWhileHolding {};  // held keys let go while the pedal is down
    int releasedCount = 0;
    std::array<uint8_t, 128> noteVelocity {};
    uint8_t lastVelocity = 64;

    // Playing
    NoteSet sounding {};
    NoteSet unsentNoteOffs {}; // note-offs that found the queue full; sent at the next sub-block
    int lastNotePlayed = -1;
    int stepPosition = 0;
    int octaveCounter = 0;
    int direction = -1;
    uint32_t randomState = 0x33445577u;

    // Clocks
    uint32_t freeAccumulator = 0;
    uint32_t freeStep = 0;          // per sub-block; a wrap of the accumulator is a step
    double positionQuarters = 0.0;
    double nextStepQuarters = 0.0;
    double advanceQuarters = 0.0;   // per sub-block
    float tempoInUseBpm = 120.0f;
    float hostSampleRate = 44100.0f;
    bool resyncPending = false;

    bool holdDown = false;
    bool hostPlaying = false;
    bool restartPending = false;

    // Output queue: empty when the indices are equal, so at most 255 unread.
    std::array<Message, 256> queue {};
    uint8_t writeIndex = 0;
    uint8_t readIndex = 0;
};
