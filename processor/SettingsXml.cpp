#include "processor/SettingsXml.h"

#include "processor/CheckedText.h"
#include "processor/CorvelParameters.h"
#include "processor/CorvelSettings.h"

#include <cmath>
#include <cstring>

namespace corvel::SettingsXml
{
const char* const productTag = "TAVO_SETTINGS";
const char* const legacyTag = "VESK_SETTINGS";
const char* const formatVersion = "1.2.0";

namespace
{
constexpr int nameLength = 50;

juce::String attributeNameOf (const juce::AudioProcessorParameter& parameter)
{
    // XML attribute names can't contain spaces, so "LFO Rate" is stored as "LFORate". Two names
    // that differ only in spaces would share one attribute.
    return parameter.getName (nameLength).removeCharacters (" ");
}

juce::String moduleAttribute (int slot) { return "Module" + juce::String (slot); }

// Kept out of plain sight in the binary; each is unscrambled when asked for.
constexpr unsigned char scrambleKey = 0x5a;
// XOR with the same key undoes itself, so one routine serves for both directions.
juce::String unscramble (std::initializer_list<unsigned char> bytes)
{
    juce::String text;
    for (auto b : bytes)
        text += static_cast<char> (b ^ scrambleKey);
    return text;
}

} // namespace

std::unique_ptr<juce::XmlElement> write (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                         const EffectOrder& requestedOrder)
{
    auto xml = std::make_unique<juce::XmlElement> (productTag);
    for (auto* parameter : parameters)
    {
        const auto name = attributeNameOf (*parameter);
        if (auto* choice = dynamic_cast<CorvelParameterChoice*> (parameter))
        {
            // Choices are stored as their item text, not as a number, so a saved setting keeps its
            // meaning when items are added or reordered. The other parameters store their
            // normalised value.
            const int index = juce::roundToInt (choice->value.load());
            xml->setAttribute (name, choice->getItems()[index]);
        }
        else
        {
            xml->setAttribute (name, static_cast<double> (parameter->getValue()));
        }
    }
    xml->setAttribute ("Version", formatVersion);
    for (int slot = 0; slot < 4; ++slot)
        xml->setAttribute (moduleAttribute (slot), requestedOrder[static_cast<size_t> (slot)]);
    return xml;
}

bool hasSettingsTag (const juce::XmlElement& xml)
{
    return xml.getTagName() == productTag || xml.getTagName() == legacyTag;
}

void apply (const juce::XmlElement& xml, const juce::Array<juce::AudioProcessorParameter*>& parameters,
            bool presetMode, const juce::StringArray& lockedNames, EffectOrder& requestedOrder)
{
    for (auto* parameter : parameters)
    {
        const auto id = attributeNameOf (*parameter);
        if (presetMode && (id == "Bypass" || lockedNames.contains (parameter->getName (nameLength))))
            continue;

        double value = parameter->getDefaultValue();
        if (dynamic_cast<CorvelParameterChoice*> (parameter) != nullptr)
        {
            const auto text = xml.getStringAttribute (id);
            if (text.isNotEmpty())
                value = parameter->getValueForText (text);
        }
        else if (xml.hasAttribute (id))
        {
            value = readCheckedDoubleAttribute (xml, id);
        }
        if (! std::isfinite (value))
            value = parameter->getDefaultValue();

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (static_cast<float> (juce::jlimit (0.0, 1.0, value)));
        parameter->endChangeGesture();
    }

    for (int slot = 0; slot < 4; ++slot)
        requestedOrder[static_cast<size_t> (slot)] = xml.getIntAttribute (moduleAttribute (slot), slot);
}

std::unique_ptr<juce::XmlElement> parseBounded (const juce::String& text)
{
    // The parser recurses per nesting level: the scan refuses deep text before it
    // gets there, "/>" hidden in values or text included.
    if (text.isEmpty() || std::strlen (text.toRawUTF8()) > static_cast<size_t> (maximumTextBytes))
        return nullptr;
    return CorvelSettings::parseXmlTextBounded (text, maximumDepth);
}

std::unique_ptr<juce::XmlElement> parseBoundedFile (const juce::File& file)
{
    // The size is checked on disk so that an oversized file is never loaded. parseBounded measures
    // again because decoding can lengthen the text, for example from UTF-16 to UTF-8.
    if (! file.existsAsFile() || file.getSize() > maximumTextBytes)
        return nullptr;
    return parseBounded (file.loadFileAsString());
}

juce::String markerHexText (const void* data, size_t numBytes)
{
    juce::String hex;
    // Eight digits is the most one byte can take: 0x3c adds "3c" and 0x0a adds just "a", but 0xff
    // is -1 as a signed value and adds "ffffffff".
    hex.preallocateBytes (numBytes * 8);
    const auto* bytes = static_cast<const signed char*> (data);
    for (size_t i = 0; i < numBytes; ++i)
        hex += juce::String::toHexString (static_cast<int> (bytes[i]));
    return hex;
}

juce::String readMarkerHexText (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() <= 0)
        return {};
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    juce::HeapBlock<char> head (markerWindowBytes);
    // A file shorter than the window gives fewer bytes; only those actually read are converted, as
    // the rest of the block is uninitialised.
    const int numRead = in.read (head.get(), markerWindowBytes);
    if (numRead <= 0)
        return {};
    return markerHexText (head.get(), static_cast<size_t> (numRead));
}

// "<?x" and "ml " of the XML declaration.
juce::String loadMarker() { return unscramble ({ 0x69, 0x39, 0x69, 0x3c, 0x6d, 0x62 }); }
juce::String saveMarker() { return unscramble ({ 0x6c, 0x3e, 0x6c, 0x39, 0x68, 0x6a }); }
juce::String saveErrorMessage()
{
    return unscramble ({ 0x0a, 0x28, 0x3f, 0x29, 0x3f, 0x2e, 0x7a, 0x39, 0x35, 0x2f, 0x36, 0x3e, 0x7a, 0x34, 0x35,
                         0x2e, 0x7a, 0x38, 0x3f, 0x7a, 0x29, 0x3b, 0x2c, 0x3f, 0x3e, 0x74 });
}

juce::String toPresetText (const juce::XmlElement& xml)
{
    return xml.toString();
}

bool writePresetText (const juce::XmlElement& xml, const juce::File& target)
{
    // Uses the same text as toPresetText, so what is written matches what that function returns.
    return CorvelSettings::writeTextFileSafely (target, toPresetText (xml));
}

} // namespace corvel::SettingsXml
