#pragma once

// What the editor shows and keeps in the processor, beyond the parameters: the
// fields it reads and writes, gathered with the rule for each. The audio thread
// never touches any of them.
//
// The host state (getStateInformation) saves the two host-state groups under the names in
// quotes and setStateInformation sets them again; a preset load sets only the
// preset path, and the lock list keeps the locked parameters out of a preset load.
// The machine settings come from the settings files when the processor is built
// (loadGlobalSettings) and go back when the editor changes one (saveGlobalSettings).

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

namespace corvel
{

struct EditorState
{
    // --- host state; a host may restore it from its own thread while the editor's
    // tick reads it, so each is one atomic number.
    std::atomic<int> page { 0 };          // "Page": 0 KEYS, 1, 2
    std::atomic<int> envelopeView { 0 };  // "Envelope"

    // --- host state; the message thread and the host's state calls, which hosts
    // make one at a time with the message thread's work.
    juce::String currentPresetPath;       // "Preset": the preset the top bar shows
    juce::StringArray parameterLockList;  // display names of the locked parameters
    juce::String parameterLockText;       // "ParameterLock": the list joined with "|"

    // --- machine settings; message thread only (the settings load, the editor).
    double windowScale = 1.0;             // "WindowSize", 0.5 to 2
    float brightness = 0.0f;              // "Brightness", -0.5 to 0.5, of every image
    float contrast = 0.0f;                // "Contrast", -0.5 to 0.5
    int uiRefreshIntervalMs = 55;         // the editor's refresh tick; no setting changes it
    bool leftHandedMouse = false;         // "VL-LHMouse", in the maker-wide file
    bool accelerateGui = false;           // "VL-AccelerateGUI", in the maker-wide file

    // --- message thread only; kept while the editor closes and opens, not saved.
    // The enables the effects master switched off, to switch back on: drive,
    // phaser, echo, spring.
    std::array<bool, 4> storedEffectEnables {};
};

} // namespace corvel
