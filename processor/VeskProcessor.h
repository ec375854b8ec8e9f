#pragma once

// The instrument as the host sees it: 83 parameters, their road to the engine and
// the effects, the per-block audio path, host state, presets, clipboard and MIDI
// learn. One instance per plug-in instance (or per standalone program).

#include "effects/BbdChorus.h"
#include "effects/DriveEffect.h"
#include "effects/EchoEffect.h"
#include "effects/PhaserEffect.h"
#include "effects/PinkNoiseGenerator.h"
#include "effects/SpringReverb.h"
#include "engine/vesk.h"
#include "processor/CorvelProcessor.h"
#include "processor/DirectParameterQueue.h"
#include "processor/GlobalSettings.h"
#include "processor/MidiLearnMap.h"
#include "processor/ProcessorUi.h"
#include "processor/SectionColourSchemes.h"
#include "processor/SettingsXml.h"
#include "processor/VeskParameterLayout.h"

#include <array>
#include <atomic>
#include <memory>

class VeskProcessor : public corvel::CorvelProcessor,
                      private corvel::ParameterSiblings,
                      private juce::Timer
{
public:
    // With no factory the processor has no editor, look-and-feel, image store or notices.
    explicit VeskProcessor (corvel::ProcessorUiFactory makeUi = nullptr);
    ~VeskProcessor() override;

    // --- host answers --------------------------------------------------------------
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return ui != nullptr; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts and validators show this name in their program field; an empty one reads as a fault.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // --- parameters ----------------------------------------------------------------
    void handleParameterChanged (const juce::String& name, float value);
    void pushAllParameters();

    juce::RangedAudioParameter* getParameterMember (int index) const { return parameters[static_cast<size_t> (index)]; }
    corvel::CorvelParameterFloat& floatParameter (int index) const;
    corvel::CorvelParameterBool& boolParameter (int index) const;
    corvel::CorvelParameterChoice& choiceParameter (int index) const;

    // --- settings XML, presets, clipboard ------------------------------------------
    std::unique_ptr<juce::XmlElement> createSettingsXml() const;
    void applySettingsXml (const juce::XmlElement* xml, bool presetMode);
    void loadPresetFile (const juce::String& path);
    juce::String savePresetFile (const juce::String& path);
    void loadInitPreset();
    void copySettingsToClipboard();
    void pasteSettingsFromClipboard();
    void pasteSettingsFromText (const juce::String& text);

    // --- editor-facing state -------------------------------------------------------
    // Effect numbers in processing order: 0 echo, 1 drive, 2 phaser, 3 spring reverb;
    // any other number runs nothing in its slot. Written whole, read whole.
    void setRequestedEffectOrder (const corvel::EffectOrder& order) noexcept;
    corvel::EffectOrder getRequestedEffectOrder() const noexcept;
    corvel::EffectOrder getEffectOrderInUse() const noexcept { return effectOrder; }

    // The on-screen wheels: written by the editor, taken up at the next block. The
    // wheel reads back what was written at once, rendering or not.
    void setPitchBendFromEditor (float bend) noexcept
    {
        pendingPitchBend.store (bend);
        pitchBendShown.store (bend);
    }
    void setModWheelFromEditor (float wheel) noexcept
    {
        pendingModWheel.store (wheel);
        modWheelShown.store (wheel);
    }
    float getModWheelValue() const noexcept { return modWheelShown.load(); }
    float getPitchBendValue() const noexcept { return pitchBendShown.load(); }

    // The "VelocityToVCFEnvelope" setting; the engine takes it up at the next block.
    void setVelocityToVcfEnvelope (bool on) noexcept;

    void loadGlobalSettings();
    bool saveGlobalSettings();
    void resetColourSchemes (bool save) { colourSchemes.resetColourSchemes (save); }
    bool saveColourSchemes() { return colourSchemes.saveColourSchemes(); }
    bool loadColourSchemes (bool readCurrent) { return colourSchemes.loadColourSchemes (readCurrent); }

    // Message thread: writes the MIDI-learn file when a learn asked for it.
    void flushPendingMidiLearnSave() { midiLearn.flushPendingSave(); }

    VeskEngine& getEngine() noexcept { return engine; }
    BbdChorus& getChorus() noexcept { return chorus; }
    EchoEffect& getEcho() noexcept { return echo; }
    DriveEffect& getDrive() noexcept { return drive; }
    PhaserEffect& getPhaser() noexcept { return phaser; }
    SpringReverb& getSpringReverb() noexcept { return spring; }
    corvel::MidiLearnMap& getMidiLearn() noexcept { return midiLearn; }
    // The editor parts; only on a processor made with them (hasEditor()).
    // The update notices this instance fetched; the editor reads copies of its items.
    corvel::PluginNotifications& getNotifications() noexcept { return ui->getNotifications(); }
    corvel::CorvelLookAndFeel& getLookAndFeel() noexcept { return ui->getLookAndFeel(); }
    const std::shared_ptr<corvel::SharedData>& getSharedData() const noexcept { return ui->getSharedData(); }
    const LinearSmoother& getChorusCrossfade() const noexcept { return chorusCrossfade; }

    // Fixed sequences for every noise source of the post chain (hiss, chorus noise,
    // echo, phaser), so that two runs render the same samples. Not while rendering.
    void setNoiseSeeds (juce::int64 seed) noexcept;

    corvel::SectionColourSchemes colourSchemes { settings };
    corvel::ProductSettingsFields productSettings;

    // The soft clipper of the output: odd, slope about 1.004 at 0, bounded by about 1.008.
    static float softClipCurve (float x) noexcept;

private:

    std::optional<float> findParameterValue (const juce::String& displayName) const override;
    void timerCallback() override;

    // Direct rows: applied at once until the first prepare, queued for the audio thread from then on.
    int directWritesFor (int parameterIndex, corvel::DirectRowWrite* out) const;
    void applyDirectWrite (const corvel::DirectRowWrite& write) noexcept;
    void setPulseWidthBounds (float age) noexcept;
    void drainDirectWrites() noexcept;
    void resendDirectRowsThatDiffer() noexcept;
    // Before the first prepare no block renders: runs apply under offlineApplyLock and
    // returns true. From the first prepare on returns false and leaves the engine alone.
    template <typename Apply>
    bool applyWhileUnprepared (Apply&& apply);
    void takeLoadRequests() noexcept;

    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int numSamples);
    void renderChunk (float* left, float* right, int numSamples, const juce::MidiBuffer& chunkMidi);
    void syncToHost();
    void takeUpEditorWrites() noexcept;

    void runEffect (int number, float* left, float* right, int numSamples) noexcept;
    static void process (EchoEffect& effect, float* left, float* right, int numSamples,
                         corvel::CorvelParameterFloat& mix, corvel::CorvelParameterBool& enable) noexcept;
    static void process (DriveEffect& effect, float* left, float* right, int numSamples,
                         corvel::CorvelParameterFloat& mix, corvel::CorvelParameterBool& enable) noexcept;
    static void process (PhaserEffect& effect, float* left, float* right, int numSamples,
                         corvel::CorvelParameterFloat& mix, corvel::CorvelParameterBool& enable) noexcept;
    static void process (SpringReverb& effect, float* left, float* right, int numSamples,
                         corvel::CorvelParameterFloat& mix, corvel::CorvelParameterBool& enable) noexcept;

    corvel::VeskParameterArray parameters {};

    VeskEngine engine;
    BbdChorus chorus;
    LinearSmoother chorusCrossfade;
    PinkNoiseGenerator hissNoise;
    PinkNoiseGenerator chorusNoise;
    DriveEffect drive;
    EchoEffect echo;
    SpringReverb spring;
    PhaserEffect phaser;

    // --- state shared between threads ----------------------------------------------
    // One writer for the engine and the effects: until the first prepare, whichever
    // thread holds offlineApplyLock (no block renders then); from the first prepare on,
    // the thread that renders, and prepareToPlay/releaseResources/reset when the host
    // calls them between blocks. Other threads hand over through the fields below.

    // Editor and settings load write it whole; the audio thread reads it once per block.
    std::atomic<uint32_t> requestedEffectOrder;
    corvel::EffectOrder effectOrder { 0, 1, 2, 3 }; // audio thread only: the order of the running block

    corvel::MidiLearnMap midiLearn;
    std::unique_ptr<corvel::ProcessorUi> ui;

    // Any thread pushes direct row writes; the audio thread (or prepareToPlay) drains them.
    corvel::DirectParameterQueue directWrites;
    // Non-audio threads only: writers that apply at once before the first prepare, and that prepare.
    juce::CriticalSection offlineApplyLock;
    // Set once by the first prepare and never cleared (hosts may render after a
    // release without preparing again); read by every thread.
    std::atomic<bool> prepared { false };
    // State and preset loads running on any thread; while above 0 blocks are silent
    // and carry nothing out. Loads count it; the audio thread and releaseResources read it.
    std::atomic<int> loadsRunning { 0 };
    // Requests a load leaves for the next block: raised by the loading thread, taken
    // by the audio thread, dropped by a prepare (which does the same itself).
    std::atomic<bool> voicesCutRequested { false };        // every voice silent at once
    std::atomic<bool> echoResetRequested { false };        // the echo's buffer and memories cleared
    std::atomic<bool> directRowsResyncRequested { false }; // every direct row sent again where it differs

    juce::MidiBuffer blockMidi; // audio thread only; sized in prepareToPlay
    juce::MidiBuffer chunkMidi; // audio thread only; sized in prepareToPlay

    // The editor's wheels and velocity switch: the message thread stores, the audio
    // thread takes them at its next block (NaN and -1 mean nothing new).
    std::atomic<float> pendingPitchBend { std::numeric_limits<float>::quiet_NaN() };
    std::atomic<float> pendingModWheel { std::numeric_limits<float>::quiet_NaN() };
    std::atomic<int> pendingVelocityToFilterEnvelope { -1 }; // -1 none, else 0 or 1
    // What the wheels show: the editor stores on a move, the audio thread after each block.
    std::atomic<float> modWheelShown { 0.0f };
    std::atomic<float> pitchBendShown { 0.0f };

public:
    // Shared with the editor's on-screen keyboard; built last, destroyed first.
    juce::MidiKeyboardState keyboardState;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskProcessor)
};
