/*
 * Reads foreign files under a size bound, builds the settings element a converter fills, and turns
 * that element into a preset file. A converter starts from makeConvertedSettings, adds attributes
 * through addNumber and addSwitch, then hands the element to writeImportedPreset, which settles
 * the target with fileInside before writing. Refusals come back as empty text, an empty file or
 * false, so callers have to test the result.
 */
#include "presetimport/ConvertedPresetOutput.h"

#include "processor/CorvelSettings.h"
#include "processor/SettingsXml.h"

#include <cmath>
#include <filesystem>

namespace corvel
{

juce::String readFileAsString (const juce::File& file)
{
    std::error_code error;
    if (file.getFullPathName().isEmpty()
        || ! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return {};

    const auto size = file.getSize();
    if (size <= 0 || size > maximumForeignFileBytes)
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    // One byte past the bound shows a file that grew since its size was read.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maximumForeignFileBytes + 1));
    if (bytes.isEmpty() || static_cast<juce::int64> (bytes.getSize()) > maximumForeignFileBytes)
        return {};

    // Copied byte for byte, invalid sequences included.
    const auto* begin = static_cast<const char*> (bytes.getData());
    return juce::String (juce::CharPointer_UTF8 (begin), juce::CharPointer_UTF8 (begin + bytes.getSize()));
}

namespace
{
// Gives -1 when the name has no dot, even if a folder does: in "a.b/c" the dot at 1 lies before
// the slash at 3. In "a/.x" the dot at 2 counts, so the base name is empty and the extension is
// ".x".
int lastDotAfterLastSlash (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    return dot > path.lastIndexOfChar ('/') ? dot : -1;
}
} // namespace

juce::String baseNameOf (const juce::String& path)
{
    const int start = path.lastIndexOfChar ('/') + 1;
    const int dot = lastDotAfterLastSlash (path);
    return dot >= 0 ? path.substring (start, dot) : path.substring (start);
}

juce::String extensionOf (const juce::String& path)
{
    const int dot = lastDotAfterLastSlash (path);
    return dot >= 0 ? path.substring (dot) : juce::String();
}

juce::String applyPresetNameRule (const juce::String& name)
{
    // Other characters are dropped, not replaced: "Pad #1/2" becomes "Pad 12". The result can be
    // empty, so callers need a fallback name.
    return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _");
}

double clampUnit (double value) noexcept
{
    if (std::isnan (value))
        return 0.0;
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

std::unique_ptr<juce::XmlElement> makeConvertedSettings()
{
    return std::make_unique<juce::XmlElement> (SettingsXml::legacyTag);
}

void addNumber (juce::XmlElement& settings, const juce::String& id, double value)
{
    settings.setAttribute (id, clampUnit (value));
}

void addSwitch (juce::XmlElement& settings, const juce::String& id, bool on)
{
    settings.setAttribute (id, on ? "1" : "0");
}

juce::String settingsXmlToText (const juce::XmlElement& settings)
{
    return SettingsXml::toPresetText (settings);
}

juce::File fileInside (const juce::File& folder, const juce::String& fileName)
{
    if (fileName.isEmpty() || fileName == "." || fileName == ".." || fileName.containsChar ('/')
        || folder.getFullPathName().isEmpty())
        return {};

    // Joined as text: getChildFile would read a leading "~" as a home folder.
    const juce::File file (juce::File::addTrailingSeparator (folder.getFullPathName()) + fileName);
    // Checks the path as File parsed it: unless the parent is still this folder and the name is
    // unchanged, the result is the empty file.
    return file.getParentDirectory() == folder && file.getFileName() == fileName ? file : juce::File();
}

juce::String writeImportedPreset (const juce::XmlElement& settings, const juce::String& name,
                                  const juce::File& destination)
{
    if (! destination.isDirectory())
        return {};

    // Cuts at the last dot and then drops slashes, which fileInside would refuse: "A/B.x" gives
    // "AB". A name such as ".x" leaves nothing and takes the fallback.
    const int dot = name.lastIndexOfChar ('.');
    auto stem = (dot >= 0 ? name.substring (0, dot) : name).removeCharacters ("/");
    if (stem.isEmpty())
        stem = fallbackPresetName;

    const auto target = fileInside (destination, stem + ".vlp");
    if (target == juce::File() || ! SettingsXml::writePresetText (settings, target))
        return {};
    return target.getFullPathName();
}

bool writeTextWithCrLf (const juce::File& target, const juce::String& text)
{
    // Existing pairs are first reduced to LF, since a direct replacement would turn CR LF into CR
    // CR LF. A lone CR stays as it is.
    return CorvelSettings::writeTextFileSafely (target, text.replace ("\r\n", "\n").replace ("\n", "\r\n"));
}

} // namespace corvel
