// A minimal instrument on the same framework build as TAVO: one sine voice per
// note, no editor, nothing of our own code. It answers to TAVO's bundle name and
// IDs and carries three parameters under names TAVO has, so a host session made
// for TAVO loads it unchanged; a fault that shows with it too is not in our code.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

namespace
{
// Notes are the only thing that shapes the sound: the parameters are stored, saved and restored
// but never read while rendering. Both arrays are indexed by MIDI note number, so a repeated note
// reuses its voice.
class ControlSynth final : public juce::AudioProcessor
{
public:
    ControlSynth()
        : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        // The name doubles as the parameter ID, and the order here is also the order of values in
        // the saved state.
        for (auto* name : { "VCF Frequency", "VCF Resonance", "Chorus I" })
            addParameter (new juce::AudioParameterFloat ({ name, 1 }, name, 0.0f, 1.0f, 0.5f));
    }

    void prepareToPlay (double sampleRate, int) override { rateHz = sampleRate; reset(); }
    void releaseResources() override {}
    void reset() override { phases.fill (0.0); levels.fill (0.0f); }

    // Renders up to each event before applying it, so changes land on their exact sample. With 512
    // samples and a note-on at 100, samples 0 to 99 use the old levels and 100 to 511 the new.
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        juce::ScopedNoDenormals noDenormals;
        // Needed because render adds to the buffer instead of overwriting it.
        audio.clear();
        int start = 0;
        for (const auto m : midi)
        {
            render (audio, start, m.samplePosition);
            start = m.samplePosition;
            const auto msg = m.getMessage();
            // JUCE reports a note-on with velocity 0 as a note-off, so it silences the note. Full
            // velocity gives a level of 0.1.
            if (msg.isNoteOn())
                levels[(size_t) msg.getNoteNumber()] = 0.1f * msg.getFloatVelocity();
            else if (msg.isNoteOff())
                levels[(size_t) msg.getNoteNumber()] = 0.0f;
        }
        render (audio, start, audio.getNumSamples());
    }

    const juce::String getName() const override { return "TAVO"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Init"; }
    void changeProgramName (int, const juce::String&) override {}

    // Writes bare floats without header or count: three parameters make 12 bytes.
    void getStateInformation (juce::MemoryBlock& data) override
    {
        juce::MemoryOutputStream out (data, false);
        for (auto* p : getParameters())
            out.writeFloat (p->getValue());
    }

    // Data that ends early leaves the later parameters as they were; 10 bytes set only the first
    // two.
    void setStateInformation (const void* data, int size) override
    {
        juce::MemoryInputStream in (data, (size_t) size, false);
        for (auto* p : getParameters())
            if (in.getNumBytesRemaining() >= 4)
                p->setValueNotifyingHost (in.readFloat());
    }

private:
    void render (juce::AudioBuffer<float>& audio, int from, int to)
    {
        for (size_t note = 0; note < levels.size(); ++note)
        {
            // Exact comparison works because reset and note-off store a literal zero. A silent
            // note's phase stands still, and its next note-on continues from there.
            if (levels[note] == 0.0f)
                continue;
            // Phase advance per sample in radians: note 69 (440 Hz) at 48000 Hz gives about
            // 0.0576.
            const double step = juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz ((int) note) / rateHz;
            for (int i = from; i < to; ++i)
            {
                const auto s = levels[note] * (float) std::sin (phases[note]);
                // Wrapping keeps the phase below two pi, so long notes don't lose precision as it
                // grows.
                phases[note] = std::fmod (phases[note] + step, juce::MathConstants<double>::twoPi);
                for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                    audio.addSample (ch, i, s);
            }
        }
    }

    double rateHz = 48000.0;
    std::array<double, 128> phases {};
    std::array<float, 128> levels {};
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ControlSynth();
}
