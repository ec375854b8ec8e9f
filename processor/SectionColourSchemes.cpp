/*
 * Holds the editable colour schemes in memory and moves them to and from an XML file. Loading
 * first lays down a complete set of base colours and then overlays whatever valid entries the file
 * has, so a partial file still yields a full set. Saving goes the other way: it forces the data
 * into its fixed shape, builds the document and hands it to the settings class to write. The
 * schemes and the index are public and may be changed between calls, which is why the shape is
 * restored at save time.
 */
#include "processor/SectionColourSchemes.h"

namespace corvel
{
namespace
{
constexpr juce::uint32 transparentBlack = 0x00000000;

juce::String colourText (juce::uint32 argb)
{
    // Padding keeps the leading zeros, so transparent black is written as "0x00000000" and an
    // opaque colour as "0xff823d3d".
    return "0x" + juce::String::toHexString ((juce::int64) argb).paddedLeft ('0', 8);
}

juce::uint32 parseColour (const juce::String& text)
{
    // The prefix is optional. Text without a single hex digit gives 0, which is transparent black.
    const auto digits = text.startsWith ("0x") ? text.fromFirstOccurrenceOf ("x", false, false) : text;
    return (juce::uint32) digits.getHexValue32();
}
} // namespace

const std::array<SectionColourSchemes::FixedScheme, SectionColourSchemes::numSchemes>& SectionColourSchemes::factorySchemes()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::array<FixedScheme, numSchemes> schemes { {
        { 0xff823d3d, 0xffbe6a48, 0xff823d3d, 0xffbe6a48, 0xff3c6c71, 0xffbe6a48, 0xff823d3d, 0xffbe6a48, 0xff3c6c71, 0xffcecbbb, 0xffcecbbb },
        { 0xffc44a23, 0xffc44a23, 0xffc44a23, 0xffc44a23, 0xffc44a23, 0xff328f5e, 0xffc44a23, 0xff328f5e, 0xff426f9a, 0xff8caac6, 0xff8caac6 },
        { 0xffc82e25, 0xffff9500, 0xffffcc00, 0xffafff00, 0xff34c759, 0xff32d2e6, 0xff007aff, 0xff5856d6, 0xffaf52de, 0xffde52bd, 0xffde5259 },
        { 0xff32448f, 0xff922728, 0xff922728, 0xffca502a, 0xff586920, 0xff8f3233, 0xff8f3233, 0xff586920, 0xffcecbbb, 0xff5d90b0, 0xff5d90b0 },
        { 0xff2f4e6b, 0xff9c2121, 0xff731919, 0xffb85220, 0xff9c2121, 0xffb85220, 0xff9c2121, 0xffb85220, 0xff3665ae, 0xffcecbbb, 0xffcecbbb },
    } };
    return schemes;
}

const SectionColourSchemes::FixedScheme& SectionColourSchemes::baseScheme()
{
    // Factory scheme 0 but for colours 5 to 8.
    static const FixedScheme scheme { 0xff823d3d, 0xffbe6a48, 0xff823d3d, 0xffbe6a48, 0xff3c6c71, 0xff823d3d,
                                      0xffbe6a48, 0xff3c6c71, 0xffcecbbb, 0xffcecbbb, 0xffcecbbb };
    return scheme;
}

SectionColourSchemes::SectionColourSchemes (CorvelSettings& settingsToUse) : settings (settingsToUse)
{
    // Starts from the factory schemes in memory only; the file is neither read nor written until a
    // load or save is asked for.
    resetColourSchemes (false);
}

void SectionColourSchemes::resetColourSchemes (bool save)
{
    // Clearing first leaves exactly numSchemes entries, so the save below takes its resizing
    // branch and keeps these colours. A failed write is ignored; the schemes in memory are valid
    // either way.
    colourSchemes.clear();
    for (const auto& scheme : factorySchemes())
        colourSchemes.emplace_back (scheme.begin(), scheme.end());

    if (save)
        (void) saveColourSchemes();
}

void SectionColourSchemes::fillWithBaseScheme()
{
    // Replaces whatever was there, count included, with five equal copies. applyXml relies on this
    // shape when it indexes by slot.
    colourSchemes.assign ((size_t) numSchemes, Scheme (baseScheme().begin(), baseScheme().end()));
}

juce::String SectionColourSchemes::rootTag() const
{
    return settings.getProductName() + "_sectionColors";
}

bool SectionColourSchemes::isSchemeDocument (const juce::XmlElement& root) const
{
    return root.hasTagName (rootTag()) && root.getChildByName ("Scheme") != nullptr;
}

std::unique_ptr<juce::XmlElement> SectionColourSchemes::createXml() const
{
    // Slot and colour numbers are written as attributes because the reader places entries by them,
    // not by their position in the document.
    auto root = std::make_unique<juce::XmlElement> (rootTag());
    root->setAttribute ("current", colourSchemeIndex);

    for (size_t s = 0; s < colourSchemes.size(); ++s)
    {
        auto* scheme = root->createNewChildElement ("Scheme");
        scheme->setAttribute ("slot", (int) s);

        for (size_t i = 0; i < colourSchemes[s].size(); ++i)
        {
            auto* colour = scheme->createNewChildElement ("Color");
            colour->setAttribute ("i", (int) i);
            colour->setAttribute ("value", colourText (colourSchemes[s][i]));
        }
    }

    return root;
}

bool SectionColourSchemes::saveColourSchemes()
{
    // With the right number of schemes each one is cut or padded to eleven colours: nine colours
    // gain two transparent ones. With any other number the whole set is given up for the base
    // scheme.
    if (colourSchemes.size() == (size_t) numSchemes)
        for (auto& scheme : colourSchemes)
            scheme.resize ((size_t) numColours, transparentBlack);
    else
        fillWithBaseScheme();

    colourSchemeIndex = juce::jlimit (0, numSchemes - 1, colourSchemeIndex);

    return CorvelSettings::writeXmlFileSafely (juce::File (settings.getColourSchemeFile()), *createXml());
}

bool SectionColourSchemes::loadColourSchemes (bool readCurrent)
{
    const juce::File file (settings.getColourSchemeFile());
    // Noted before the reset, which may create the file. The factory schemes it writes then come
    // back through the parser below, while the base scheme replaces them in memory.
    const bool missing = ! file.existsAsFile();

    resetColourSchemes (missing);
    fillWithBaseScheme();

    // Asked again because creating the missing file can fail; the base schemes then stay in place.
    if (! file.existsAsFile())
        return false;

    // On a parse failure the schemes held before the call are already gone, and the base schemes
    // remain.
    const auto root = CorvelSettings::parseXmlFileBounded (file);
    if (root == nullptr)
        return false;

    applyXml (*root, readCurrent);
    return true;
}

void SectionColourSchemes::applyXml (const juce::XmlElement& root, bool readCurrent)
{
    // An index of 7 becomes 4 and a missing one becomes 0. Without readCurrent the present
    // selection is kept.
    if (readCurrent)
        colourSchemeIndex = juce::jlimit (0, numSchemes - 1, root.getIntAttribute ("current", 0));

    for (const auto* scheme : root.getChildWithTagNameIterator ("Scheme"))
    {
        // A scheme without a slot number counts as slot 0. If a slot occurs twice, the later
        // entries overwrite the earlier ones colour by colour.
        const int slot = scheme->getIntAttribute ("slot", 0);
        if (slot < 0 || slot >= numSchemes)
            continue;

        auto& colours = colourSchemes[(size_t) slot];
        for (const auto* colour : scheme->getChildWithTagNameIterator ("Color"))
        {
            const int index = colour->getIntAttribute ("i", 0);
            if (index < 0 || index >= (int) colours.size())
                continue;

            // An empty or missing value leaves the base colour standing instead of turning it
            // transparent.
            const auto value = colour->getStringAttribute ("value");
            if (value.isNotEmpty())
                colours[(size_t) index] = parseColour (value);
        }
    }
}

} // namespace corvel
