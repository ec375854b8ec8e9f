/*
 * Converts one program of a "tal" XML document into a settings document and writes it as a preset.
 * convertTalPreset parses the file and passes the root to convertTalDocument, which callers
 * holding a parsed root can use directly. That function picks the current program, has
 * talProgramToSettingsXml translate its attributes, chooses a name and hands both to the writer.
 * Numbers go through the tables given to addNumbers, while coded choices go through small
 * functions that turn a digit text into an item name.
 */
#include "presetimport/TalPresetConverter.h"

#include "presetimport/ConvertedPresetOutput.h"
#include "processor/CheckedText.h"
#include "processor/CorvelSettings.h"

#include <cmath>
#include <limits>

namespace corvel
{
namespace
{
// Foreign documents are three levels deep.
constexpr int maximumForeignXmlDepth = 64;

// oneMinusNumber is for settings that run opposite to the foreign number, such as VCALevel.
enum class Form { number, oneMinusNumber };

// One line of a translation table: the program attribute read, the setting written, and how the
// number is carried over. A foreign name may appear in several rows, as the envelope's do.
struct NumberRow
{
    const char* foreign;
    const char* id;
    Form form;
};

// The foreign number as a 32-bit float, clamped, or one minus that.
void addNumbers (juce::XmlElement& xml, const juce::XmlElement& program, std::initializer_list<NumberRow> rows)
{
    for (const auto& row : rows)
    {
        // The inversion follows the clamp, so its result stays in range too: 0.25 becomes 0.75,
        // and 1.7 is first cut to 1 and becomes 0.
        const auto value = static_cast<float> (clampUnit (static_cast<float> (readCheckedDoubleAttribute (program, row.foreign, 0.0))));
        addNumber (xml, row.id, row.form == Form::number ? value : 1.0f - value);
    }
}

// The codes are compared as exact text, so "2.0" is not "2". A missing or empty attribute reads as
// "0", which the functions below send to their last return along with unknown codes.
juce::String code (const juce::XmlElement& program, const char* foreign)
{
    return getStringAttributeOrDefault (program, foreign, "0");
}

juce::String lfoWaveFor (const juce::String& c)
{
    if (c == "1") return "TRIANGLE";
    if (c == "2") return ImportedItems::sawLfoWave;
    if (c == "3") return "SQUARE";
    return "SINE";
}

juce::String lfoTriggerFor (const juce::String& c)
{
    if (c == "2") return "MOD WHEEL";
    if (c == "1") return ImportedItems::keyTriggeredLfoTrigger;
    return ImportedItems::freeRunningLfoTrigger;
}

juce::String pwmModulationFor (const juce::String& c)
{
    if (c == "1") return "MANUAL";
    if (c == "2") return ImportedItems::envelopePwmModulation;
    return "LFO";
}

// "curprogram" rounded half away from zero; a negative, non-finite or huge number
// gives 0, as a number past the last program does.
int currentProgramOf (const juce::XmlElement& root)
{
    const double rounded = std::round (readCheckedDoubleAttribute (root, "curprogram", 0.0));
    // Written as a negated range so that NaN, which fails both comparisons, gives 0 as well. The
    // upper bound must be tested before the cast, as converting a double beyond int's range is
    // undefined. 2.5 rounds to 3 and 0.4 to 0.
    if (! (rounded > 0.0 && rounded <= static_cast<double> (std::numeric_limits<int>::max())))
        return 0;
    return static_cast<int> (rounded);
}
} // namespace

std::unique_ptr<juce::XmlElement> parseForeignXml (const juce::File& file)
{
    // The result may be null, which callers have to test before using the root.
    return CorvelSettings::parseXmlTextBounded (readFileAsString (file), maximumForeignXmlDepth);
}

// n counts from zero and, because of the &&, drops only at a matching tag: with n = 1 the first
// match lowers it to 0 and the second is returned. The child still belongs to parent.
juce::XmlElement* getNthChildWithTagName (const juce::XmlElement& parent, const juce::String& tag, int n)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag) && n-- == 0)
            return child;
    return nullptr;
}

juce::String getStringAttributeOrDefault (const juce::XmlElement& element, const juce::String& name,
                                          const juce::String& defaultText)
{
    const auto text = element.getStringAttribute (name);
    // An attribute that is present but empty counts as missing.
    return text.isNotEmpty() ? text : defaultText;
}

std::unique_ptr<juce::XmlElement> talProgramToSettingsXml (const juce::XmlElement& program)
{
    auto xml = makeConvertedSettings();
    auto& x = *xml;
    addNumbers (x, program, {
        { "dcosawenabled", "DCOSaw", Form::number },
        { "dcopulseenabled", "DCOPulse", Form::number },
        { "dcopwmvalue", "DCOPWM", Form::number },
        { "dcolfovalue", "DCOLFO", Form::number },
        { "dconoisevolume", "DCONoise", Form::number },
        { "dcosuboscenabled", "DCOSuboscillator", Form::number },
        { "dcosuboscvolume", "DCOSuboscillatorVolume", Form::number },
        { "hpfvalue", "Highpass", Form::number },
        { "filtercutoff", "VCFFrequency", Form::number },
        { "filterresonance", "VCFResonance", Form::number },
        { "filterenvelopevalue", "VCFEnvelope", Form::number },
        { "filterenvelopemode", "VCFEnvelopeMode", Form::oneMinusNumber },
        { "filtermodulationvalue", "VCFLFO", Form::number },
        { "filterkeyboardvalue", "VCFKeyboardTracking", Form::number },
        { "controlvelocityenvelope", "VCFVelocity", Form::number },
        { "vcamode", "VCAMode", Form::number },
        { "volume", "VCALevel", Form::oneMinusNumber },
        // Both envelopes from the one foreign envelope.
        { "adsrattack", "ENV1Attack", Form::number },
        { "adsrdecay", "ENV1Decay", Form::number },
        { "adsrsustain", "ENV1Sustain", Form::number },
        { "adsrrelease", "ENV1Release", Form::number },
        { "adsrattack", "ENV2Attack", Form::number },
        { "adsrdecay", "ENV2Decay", Form::number },
        { "adsrsustain", "ENV2Sustain", Form::number },
        { "adsrrelease", "ENV2Release", Form::number },
        { "lforate", "LFORate", Form::number },
        { "lfodelaytime", "LFODelay", Form::number },
    });
    x.setAttribute ("LFOWave", lfoWaveFor (code (program, "lfowaveform")));
    x.setAttribute ("LFOTriggerMode", lfoTriggerFor (code (program, "lfotriggermode")));
    addNumbers (x, program, {
        { "chorus1enable", "ChorusI", Form::number },
        { "chorus2enable", "ChorusII", Form::number },
        { "portamentointensity", "Glide", Form::number },
    });
    // Only the code "2" turns legato on; any other text, or none, leaves it off.
    addSwitch (x, "GlideLegato", code (program, "portamentomode") == "2");
    addNumbers (x, program, {
        { "controlbenderdco", "BendDCO", Form::number },
        { "controlbenderfilter", "BendVCF", Form::number },
        { "controlvelocityvolume", "Velocity", Form::number },
    });
    // Copied as it stands; a text that is no Voices item loads as the first item.
    x.setAttribute ("Voices", getStringAttributeOrDefault (program, "maxpoly", "6"));
    // Without a mode the code is "0", which gives "LFO".
    x.setAttribute ("DCOModulation", pwmModulationFor (code (program, "dcopwmmode")));
    x.setAttribute ("Octave", ImportedItems::octave);
    return xml;
}

juce::String convertTalDocument (const juce::XmlElement& root, const juce::File& file,
                                 const juce::File& destination)
{
    // Tested here because convertTalPreset passes on any root that parses.
    if (! root.getTagName().equalsIgnoreCase ("tal"))
        return {};

    const auto* programs = getNthChildWithTagName (root, "programs", 0);
    if (programs == nullptr)
        return {};
    // The index counts from zero, so 2 picks the third program. When the list is shorter than
    // that, the first program is used instead.
    const auto* program = getNthChildWithTagName (*programs, "program", currentProgramOf (root));
    if (program == nullptr)
        program = getNthChildWithTagName (*programs, "program", 0);
    if (program == nullptr)
        return {};

    const auto settings = talProgramToSettingsXml (*program);

    // Only emptiness before the name rule picks the source.
    auto name = program->getStringAttribute ("programname");
    // The program's own name goes before the document's, and the file's base name comes last.
    if (name.isEmpty())
        name = root.getStringAttribute ("presetName");
    if (name.isEmpty())
        name = baseNameOf (file.getFullPathName());
    name = applyPresetNameRule (name);
    // A name made empty by the rule gets the fixed fallback; the sources above are not tried
    // again.
    if (name.isEmpty())
        name = fallbackPresetName;

    // Reached only once a program was found, so a document without one creates no folder.
    destination.createDirectory();
    return writeImportedPreset (*settings, name, destination);
}

juce::String convertTalPreset (const juce::File& file, const juce::File& destination)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return {};
    const auto root = parseForeignXml (file);
    return root != nullptr ? convertTalDocument (*root, file, destination) : juce::String();
}

} // namespace corvel
