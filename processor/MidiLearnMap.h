#pragma once

// Bindings of MIDI controller numbers to host parameters, in both directions.
// The editor arms a parameter; the first controller message the audio thread sees
// then binds to it, and from then on sets it. The bindings live in one small XML
// file shared by every instance. A learn completes on the audio thread, so it only
// raises a "save pending" flag there; the owner writes the file on the message
// thread (flushPendingSave) and once more when it goes away. Like the settings
// files, a save reads the file again first and changes only what this instance
// changed since its last load or save, so other instances' bindings survive.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace corvel
{

class MidiLearnMap
{
public:
    static constexpr int numControllers = 128;

    MidiLearnMap (juce::AudioProcessor& owner, juce::File bindingsFile);

    // Sizes the parameter side to the owner's current parameter count; new entries unbound.
    void resize();
    void clear();

    // Binds p to cc, taking cc from any former parameter, or unbinds p when cc is
    // outside 0..127. Marks the map changed and the file due for saving.
    void assign (int parameterIndex, int controller);

    // Message thread: frees the parameter's controller, marks the map changed (every
    // control bound to that parameter shows it on the editor's next tick) and writes the file.
    void removeBinding (int parameterIndex);

    // Audio thread: completes an armed learn, then applies bound controllers.
    void processMidi (const juce::MidiBuffer& midi);

    // Writes the file as it is on disk now with this instance's changes laid over it:
    // its new bindings (a contested controller goes to the later save) and its removals.
    bool save();
    bool load();
    void writeXml (juce::XmlElement& xml) const;
    void readXml (const juce::XmlElement& xml);

    // Message thread: writes the file when a learn asked for it. True when it wrote.
    bool flushPendingSave();
    bool isSavePending() const { return savePending.load(); }

    int getControllerOfParameter (int parameterIndex) const;
    int getParameterOfController (int controller) const;
    int getNumParameters() const { return numParameters; }

    // Written by the editor: the parameter waiting for a controller, or -1.
    std::atomic<int> armedParameter { -1 };
    // Raised whenever bindings were assigned; the editor's timer takes it.
    std::atomic<bool> changed { false };

private:
    // Controller of each parameter, or -1: a plain table of the file's shape.
    using Bindings = std::vector<int>;

    juce::String fileAttributeName (int parameterIndex) const;
    Bindings currentBindings() const;
    Bindings bindingsFromXml (const juce::XmlElement& xml) const;
    void writeBindings (juce::XmlElement& xml, const Bindings& bindings) const;

    juce::AudioProcessor& processor;
    juce::File file;
    int numParameters = 0;
    std::unique_ptr<std::atomic<int>[]> controllerOfParameter;
    std::atomic<int> parameterOfController[numControllers];
    std::atomic<bool> savePending { false };
    juce::CriticalSection saveLock; // message thread only: save and flush may meet
    Bindings savedBindings;         // as last loaded or saved, under saveLock: the base of our changes

    JUCE_DECLARE_NON_COPYABLE (MidiLearnMap)
};

} // namespace corvel
