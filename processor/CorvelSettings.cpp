#include "processor/CorvelSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvel
{
namespace
{
// Between the maker folder and the product name.
constexpr const char* presetsFolderText = "/Presets/";
constexpr const char* globalFileName = "Velmora.vls";
constexpr const char* globalRootName = "VELMORA_GLOBAL_SETTINGS";
constexpr int maxLinkHops = 32;

juce::String withoutSpaces (const juce::String& name) { return name.removeCharacters (" "); }

// The parser recurses per level, so depth is checked before parsing. '<' can't stand
// inside attribute values, so counting "<name" against "</" and "/>" never
// under-estimates the depth.
bool nestsDeeperThan (const juce::String& text, int maxDepth)
{
    int depth = 0;
    auto p = text.getCharPointer();
    juce::juce_wchar previous = 0;

    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();

        if (previous == '<')
        {
            if (c == '/')
                --depth;
            else if (juce::CharacterFunctions::isLetter (c) || c == '_' || c == ':')
                if (++depth > maxDepth)
                    return true;
        }
        else if (previous == '/' && c == '>')
        {
            --depth;
        }

        previous = c;
    }

    return false;
}
} // namespace

juce::File getMakerBaseFolder()
{
    // On Linux JUCE maps the shared documents folder to /opt; the user's own follows XDG.
    auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (documents.getFullPathName().isNotEmpty() && documents != juce::File ("/"))
        return documents;

    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home.getFullPathName().isNotEmpty() && home != juce::File ("/"))
        return home.getChildFile ("Documents");

    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Documents");
}

CorvelSettings::CorvelSettings (const juce::String& product, const juce::String& maker)
    : productName (withoutSpaces (product)), makerName (withoutSpaces (maker))
{
}

CorvelSettings::~CorvelSettings() = default;

juce::File CorvelSettings::ensureFolderExists (juce::File folder)
{
    for (int hop = 0; hop < maxLinkHops && folder.isSymbolicLink() && folder.exists(); ++hop)
        folder = folder.getLinkedTarget();

    if (folder.getFullPathName().isEmpty() || ! folder.exists())
        (void) folder.createDirectory();

    return folder;
}

juce::File CorvelSettings::getMakerFolderPath() const
{
    return ensureFolderExists (juce::File (getMakerBaseFolder().getFullPathName() + "/" + makerName));
}

juce::File CorvelSettings::getSubFolder (const juce::String& relativePath) const
{
    return ensureFolderExists (juce::File (getMakerFolderPath().getFullPathName() + relativePath));
}

juce::File CorvelSettings::getRootFolder() const { return getMakerFolderPath(); }

juce::File CorvelSettings::getSettingsFolder() const { return getSubFolder ("/Settings"); }

juce::File CorvelSettings::getNewsFolder() const
{
    const auto temp = getSubFolder ("/Temp");
    return ensureFolderExists (juce::File (temp.getFullPathName() + "/News"));
}

juce::File CorvelSettings::getPresetsFolder() const { return getSubFolder (presetsFolderText + productName); }

juce::String CorvelSettings::getProductSettingsFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".vls";
}

juce::String CorvelSettings::getColourSchemeFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".vcs";
}

juce::String CorvelSettings::getMidiLearnFile() const
{
    return getSettingsFolder().getFullPathName() + "/" + productName + ".vml";
}

juce::String CorvelSettings::getNewsCacheFile() const
{
    return getNewsFolder().getFullPathName() + "/" + productName + ".vln";
}

juce::File CorvelSettings::getGlobalSettingsFile() const
{
    return juce::File (getSettingsFolder().getFullPathName() + "/" + globalFileName);
}

juce::XmlElement& CorvelSettings::loadDocument (std::unique_ptr<juce::XmlElement>& document, const juce::File& file,
                                                const juce::String& rootName)
{
    if (! file.existsAsFile() && ! file.exists())
        (void) file.create();

    auto parsed = file.existsAsFile() ? parseXmlFileBounded (file) : nullptr;
    if (parsed == nullptr)
        parsed = std::make_unique<juce::XmlElement> (rootName);

    document = sortedXmlCopy (*parsed);
    return *document;
}

juce::XmlElement& CorvelSettings::loadGlobal()
{
    return loadDocument (globalDocument, getGlobalSettingsFile(), globalRootName);
}

juce::XmlElement& CorvelSettings::loadProduct()
{
    return loadDocument (productDocument, juce::File (getProductSettingsFile()), productName + "_GLOBAL_SETTINGS");
}

juce::XmlElement& CorvelSettings::globalDocumentLoaded()
{
    return globalDocument != nullptr ? *globalDocument : loadGlobal();
}

juce::XmlElement& CorvelSettings::productDocumentLoaded()
{
    return productDocument != nullptr ? *productDocument : loadProduct();
}

bool CorvelSettings::saveGlobal()
{
    return writeXmlFileSafely (getGlobalSettingsFile(), globalDocumentLoaded());
}

bool CorvelSettings::saveProduct()
{
    return writeXmlFileSafely (juce::File (getProductSettingsFile()), productDocumentLoaded());
}

bool CorvelSettings::getGlobalBool (const juce::String& key, bool defaultValue)
{
    return globalDocumentLoaded().getBoolAttribute (key, defaultValue);
}

void CorvelSettings::setGlobalInt (const juce::String& key, int value)
{
    globalDocumentLoaded().setAttribute (key, value);
}

double CorvelSettings::getDouble (const juce::String& key, double defaultValue)
{
    const auto value = productDocumentLoaded().getDoubleAttribute (key, defaultValue);
    return std::isfinite (value) ? value : defaultValue;
}

int CorvelSettings::getInt (const juce::String& key, int defaultValue)
{
    return productDocumentLoaded().getIntAttribute (key, defaultValue);
}

bool CorvelSettings::getBool (const juce::String& key)
{
    return productDocumentLoaded().getBoolAttribute (key, false);
}

void CorvelSettings::setInt (const juce::String& key, int value)
{
    productDocumentLoaded().setAttribute (key, value);
}

void CorvelSettings::setDouble (const juce::String& key, double value)
{
    productDocumentLoaded().setAttribute (key, value);
}

std::unique_ptr<juce::XmlElement> CorvelSettings::sortedXmlCopy (const juce::XmlElement& element)
{
    std::vector<int> order;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        order.push_back (i);

    std::stable_sort (order.begin(), order.end(), [&element] (int a, int b)
    {
        return element.getAttributeName (a).compare (element.getAttributeName (b)) < 0;
    });

    auto copy = std::make_unique<juce::XmlElement> (element.getTagName());
    for (const int i : order)
    {
        const auto name = element.getAttributeName (i);
        // A repeated name keeps its first value, as the getters read it.
        if (! copy->hasAttribute (name))
            copy->setAttribute (name, element.getAttributeValue (i));
    }

    return copy;
}

bool CorvelSettings::writeTextFileSafely (const juce::File& target, const juce::String& text)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;

        const auto utf8 = text.toRawUTF8();
        if (! out.write (utf8, std::strlen (utf8)))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

bool CorvelSettings::writeXmlFileSafely (const juce::File& target, const juce::XmlElement& element)
{
    return writeTextFileSafely (target, element.toString());
}

std::unique_ptr<juce::XmlElement> CorvelSettings::parseXmlTextBounded (const juce::String& text, int maxDepth)
{
    if (text.isEmpty() || nestsDeeperThan (text, maxDepth))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement (false);
}

std::unique_ptr<juce::XmlElement> CorvelSettings::parseXmlFileBounded (const juce::File& file, juce::int64 maxBytes,
                                                                      int maxDepth)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;

    return parseXmlTextBounded (file.loadFileAsString(), maxDepth);
}

} // namespace corvel
