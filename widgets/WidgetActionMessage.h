#pragma once

// The words by which a control tells the editor window that the user changed a
// parameter lock or a MIDI-learn binding. A control only changes its own flags and
// broadcasts one of these; the window reads the flags and talks to the processor.

namespace corvel
{

namespace WidgetActionMessage
{
    inline constexpr const char* lockParameterUpdate = "LockParameterUpdate";
    inline constexpr const char* lockParameterAll = "LockParameterAll";
    inline constexpr const char* unlockParameterAll = "unLockParameterAll";
    // Part of the vocabulary and of the selector's result handling; no menu offers them.
    inline constexpr const char* lockRandomUpdate = "LockRandomUpdate";
    inline constexpr const char* lockRandomAll = "LockRandomAll";
    inline constexpr const char* unlockRandomAll = "unLockRandomAll";
    inline constexpr const char* midiLearning = "midiLearning";
    inline constexpr const char* midiLearnCancel = "midiLearnCancel";
    inline constexpr const char* removeMidiLearned = "removeMidiLearned";
} // namespace WidgetActionMessage

enum class MidiLearnState : int
{
    idle = 0,
    learning = 1,
    learned = 2
};

} // namespace corvel
