/*
 * Creates the instrument's complete parameter list and registers it with the processor. A
 * short-lived builder turns each line of the table into a parameter object, gives ownership to the
 * processor and records a plain pointer in the caller's array. The order of the calls is therefore
 * significant: it sets both the order in which the processor receives the parameters and each
 * one's index in the array. Moving or inserting a line shifts all that follow it.
 */
#include "processor/VeskParameterLayout.h"

namespace corvel
{
namespace
{
using Type = CorvelParameterFloat::Type;

// The drive and phaser parameters were renamed once, so their IDs carry version 2.
int versionHintFor (const juce::String& name)
{
    // Matched by exact spelling, so a name changed in the table below must be changed here too, or
    // its version drops to 1. JUCE orders Audio Unit parameters by this number first, so changing
    // it can move a parameter in such hosts.
    static const juce::StringArray renamed { "Drive Amount", "Drive Mix", "Drive Tone", "Drive Enable",
                                             "Phaser Rate", "Phaser Feedback", "Phaser Mix", "Phaser Enable" };
    return renamed.contains (name) ? 2 : 1;
}

// Holds references to the caller's objects and a running index, so it must not outlive the call
// that creates it.
class Builder
{
public:
    Builder (juce::AudioProcessor& p, const ParameterChangeCallback& cb, VeskParameterArray& m)
        : processor (p), callback (cb), members (m)
    {
    }

    // makeValueTypeRange looks at minMax for the frequency type only; for offset and percent the
    // range is fixed and the argument has no effect on it.
    void typed (const char* name, float defaultNormalised, Type type = Type::percent,
                juce::Range<float> minMax = { 0.0f, 1.0f })
    {
        add (std::make_unique<CorvelParameterFloat> (id (name), defaultNormalised, callback, type, minMax));
    }

    void ranged (const char* name, float defaultNormalised, FloatTextConverters texts)
    {
        // The range runs 0..1 with no step and a skew of 1, so the plain value equals the
        // normalised one and any curve or unit exists only in the texts.
        add (std::make_unique<CorvelParameterFloat> (id (name), defaultNormalised,
                                                     juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f),
                                                     std::move (texts.valueToText), std::move (texts.textToValue),
                                                     callback));
    }

    void toggle (const char* name, bool defaultOn, const char* offLabel = "off", const char* onLabel = "on")
    {
        // The label for off comes first. A switch between two modes uses the same scheme: "VCA
        // Mode" has ENVELOPE for false and GATE for true.
        add (std::make_unique<CorvelParameterBool> (id (name), defaultOn, callback,
                                                    juce::StringArray { offLabel, onLabel }));
    }

    void choice (const char* name, float defaultNormalised, const juce::StringArray& items)
    {
        // The default is a position in 0..1 and not an item index: 0.0f stands for the first item
        // and 1.0f for the last.
        add (std::make_unique<CorvelParameterChoice> (id (name), defaultNormalised, callback, items));
    }

private:
    static juce::ParameterID id (const char* name) { return { name, versionHintFor (name) }; }

    void add (std::unique_ptr<juce::RangedAudioParameter> parameter)
    {
        // The pointer is taken before release() empties the unique_ptr. From then on the processor
        // owns the object, and the entry in members is valid only as long as the processor keeps
        // it.
        auto* raw = parameter.get();
        processor.addParameter (parameter.release());
        members[static_cast<size_t> (next++)] = raw;
    }

    juce::AudioProcessor& processor;
    const ParameterChangeCallback& callback;
    VeskParameterArray& members;
    int next = 0;
};

juce::StringArray voiceItems()
{
    juce::StringArray items;
    // Gives 27 items, "6" to "32", so the number of voices is the item index plus 6.
    for (int voices = 6; voices <= 32; ++voices)
        items.add (juce::String (voices));
    return items;
}
} // namespace

void buildVeskParameters (juce::AudioProcessor& processor, const ParameterChangeCallback& callback,
                          const ParameterSiblings& siblings, VeskParameterArray& members)
{
    // Clears the array before anything is built, so a lookup made during construction finds null
    // for a parameter that doesn't exist yet, not a stale pointer. The array needs room for all 83
    // calls below, as the index isn't checked.
    members.fill (nullptr);
    Builder b (processor, callback, members);

    // Created before "LFO Sync", just as "DCO LFO" comes before "DCO LFO Extended". That works
    // because the texts look up a sibling when they run, not when they are made. The siblings
    // object must live as long as the parameters that hold these texts.
    b.ranged ("LFO Rate", 0.5f, makeLfoRateTexts (siblings));
    // Saved settings contain these item texts, so renaming one leaves existing files with a text
    // that no longer matches.
    b.choice ("LFO Wave", 0.0f, { "SINE", "TRIANGLE", "SQUARE", "SAW UP", "SAW DOWN", "S&H" });
    b.toggle ("LFO Sync", false);
    b.typed ("LFO Delay", 0.0f);
    b.choice ("LFO Trigger Mode", 0.0f, { "MOD WHEEL", "MANUAL", "AUTO" });
    b.toggle ("LFO Trigger", false);
    b.ranged ("DCO LFO", 0.0f, makeDcoLfoTexts (siblings));
    b.toggle ("DCO LFO Extended", false);
    b.typed ("DCO PWM", 0.0f);
    // With four items, 1.0f selects the last one, LFO, and not item 1, ENV1.
    b.choice ("DCO Modulation", 1.0f, { "ENV2", "ENV1", "MANUAL", "LFO" });
    b.toggle ("DCO Pulse", true);
    b.toggle ("DCO Saw", true);
    b.toggle ("DCO Suboscillator", false);
    b.choice ("DCO Suboscillator Octave", 0.0f, { "-12", "-24", "-36" });
    b.typed ("DCO Suboscillator Volume", 0.0f);
    b.typed ("DCO Noise", 0.0f);
    b.typed ("Highpass", 0.0f);
    // A percent value despite its name: the default shows "66%", and no hertz range is involved.
    b.typed ("VCF Frequency", 0.66f);
    b.typed ("VCF Resonance", 0.1f);
    b.toggle ("VCF Envelope Mode", false, "POSITIVE", "NEGATIVE");
    b.toggle ("VCF Envelope Source", false, "ENV1", "ENV2");
    b.typed ("VCF Envelope", 0.0f);
    b.typed ("VCF LFO", 0.0f);
    b.typed ("VCF Keyboard Tracking", 0.0f);
    b.typed ("VCF Velocity", 0.0f);
    b.toggle ("VCA Mode", false, "ENVELOPE", "GATE");
    b.typed ("VCA Level", 0.5f);
    b.typed ("Velocity", 0.0f);
    b.typed ("ENV1 Attack", 0.0f);
    b.typed ("ENV1 Decay", 0.0f);
    b.typed ("ENV1 Sustain", 1.0f);
    b.typed ("ENV1 Release", 0.1f);
    b.typed ("ENV2 Attack", 0.0f);
    b.typed ("ENV2 Decay", 0.0f);
    b.typed ("ENV2 Sustain", 1.0f);
    b.typed ("ENV2 Release", 0.1f);
    b.toggle ("Glide Legato", false, "ALWAYS", "LEGATO");
    b.typed ("Glide", 0.0f);
    b.toggle ("Chorus I", false);
    b.toggle ("Chorus II", false);
    b.ranged ("Chorus Rate", 0.5f, makeChorusRateTexts());
    b.typed ("Chorus Noise", 0.15f);
    b.toggle ("Chorus Model", false, "Q6", "Q60");
    b.typed ("Drive Amount", 0.5f);
    b.typed ("Drive Mix", 0.5f);
    b.typed ("Drive Tone", 1.0f);
    b.toggle ("Drive Enable", false);
    b.ranged ("Echo Rate", 0.5f, makeEchoRateTexts (siblings));
    b.typed ("Echo Feedback", 0.5f);
    b.typed ("Echo Mix", 0.5f);
    b.toggle ("Echo Sync", true);
    b.toggle ("Echo Enable", false);
    b.ranged ("Spring PreDelay", 0.0f, makeSpringPreDelayTexts());
    b.typed ("Spring Tone", 0.5f);
    b.typed ("Spring Mix", 0.5f);
    b.toggle ("Spring Enable", false);
    // The default sits at the geometric middle of the logarithmic range: the square root of 0.01 *
    // 20 is about 0.447, shown as "0.45Hz".
    b.typed ("Phaser Rate", 0.5f, Type::frequency, { 0.01f, 20.0f });
    // 0.5 maps to 0.5 * 200 - 100 = 0, so the default shows "off".
    b.typed ("Phaser Feedback", 0.5f, Type::offset, { -100.0f, 100.0f });
    b.typed ("Phaser Mix", 0.5f);
    b.toggle ("Phaser Enable", false);
    // This list and the next two run so that 1.0f picks their last items: UP, 1 OCT and OFF.
    b.choice ("Arpeggiator Mode", 1.0f, { "RANDOM", "DOWN", "UP & DOWN", "UP" });
    b.choice ("Arpeggiator Range", 1.0f, { "4 OCT", "3 OCT", "2 OCT", "1 OCT" });
    b.choice ("Arpeggiator Bar Reset", 1.0f, { "4 BARS", "2 BARS", "1 BAR", "OFF" });
    b.ranged ("Arpeggiator Rate", 0.5f, makeArpeggiatorRateTexts (siblings));
    b.toggle ("Arpeggiator Sync", true);
    b.toggle ("Arpeggiator Enable", false);
    b.choice ("Arpeggiator Note Order", 0.0f, { "CHORD", "PLAY", "PITCH" });
    b.toggle ("Arpeggiator Velocity", false, "EACH", "LAST");
    b.ranged ("Bend DCO", 0.0f, makeBendDcoTexts());
    b.typed ("Bend VCF", 0.0f);
    b.ranged ("Mod DCO", 0.5f, makeModDcoTexts());
    b.ranged ("Mod VCF", 0.5f, makeModVcfTexts());
    b.toggle ("Hold", false);
    b.typed ("Volume", 0.5f);
    b.ranged ("Tune", 0.5f, makeTuneTexts());
    b.choice ("Octave", 0.0f, { "DOWN", "NORMAL", "UP" });
    // The default 0.0f is the first item, which means 6 voices.
    b.choice ("Voices", 0.0f, voiceItems());
    b.typed ("Age", 0.0f);
    b.toggle ("Monophonic", true);
    b.toggle ("Legato", false);
    b.typed ("Unison Fat", 0.0f);
    b.choice ("Unison Amount", 0.0f, { "1", "2", "3", "4", "5", "6" });
    // SettingsXml::apply recognises this parameter by its name and skips it when loading a preset,
    // so a rename here must be repeated there.
    b.toggle ("Bypass", true);
}

} // namespace corvel
