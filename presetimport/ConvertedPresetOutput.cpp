/*
 * Reads foreign preset files into text, cuts and filters their names, fills the attributes of a
 * settings element and writes the finished preset or text file. Input is bounded in size and made
 * valid UTF-8 before it becomes a juce::String, so the converters work on well-formed text. Both
 * kinds of output get their path from fileInside, which yields an empty file instead of a path
 * outside the folder. The functions share no state, and failures come back as empty values or
 * false.
 */
#include "presetimport/ConvertedPresetOutput.h"

#include "processor/CheckedText.h"
#include "processor/CorvelSettings.h"
#include "processor/SettingsXml.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvel
{

juce::String readFileAsString (const juce::File& file)
{
    std::error_code error;
    // With an error code the check does not throw; a missing or inaccessible path just gives
    // false. It runs before the stream is opened, since opening a pipe could already block.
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

    const auto* begin = static_cast<const char*> (bytes.getData());
    if (isValidUtf8 (begin, bytes.getSize()))
        return juce::String (juce::CharPointer_UTF8 (begin), juce::CharPointer_UTF8 (begin + bytes.getSize()));

    // Text from a system that isn't UTF-8 reads as Latin-1, as JUCE reads such a file
    // of ours: its names keep their ASCII, and JUCE's string code never meets the
    // malformed sequences it would step through unchecked.
    std::string utf8;
    // Each byte becomes at most two, so this reserve covers the worst case.
    utf8.reserve (bytes.getSize() * 2);
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const auto byte = static_cast<unsigned char> (begin[i]);
        if (byte < 0x80)
        {
            utf8 += static_cast<char> (byte);
        }
        else
        {
            // The upper two bits go into the lead byte and the lower six into the second: 0xe9
            // becomes 0xc3 0xa9.
            utf8 += static_cast<char> (0xc0 | (byte >> 6));
            utf8 += static_cast<char> (0x80 | (byte & 0x3f));
        }
    }
    return juce::String (juce::CharPointer_UTF8 (utf8.data()), juce::CharPointer_UTF8 (utf8.data() + utf8.size()));
}

namespace
{
// Positions found and applied in bytes: '/' and '.' are ASCII, so no decoder can
// count them differently from the cut.
struct PathBytes
{
    // text points into the path's own storage, so the juce::String must outlive this object and
    // stay unchanged.
    explicit PathBytes (const juce::String& path)
        : text (path.toRawUTF8()), length (std::strlen (text))
    {
        const std::string_view view (text, length);
        const auto slash = view.rfind ('/');
        nameStart = slash == std::string_view::npos ? 0 : slash + 1;
        const auto lastDot = view.rfind ('.');
        // A dot before the name belongs to a folder: in "/a.b/Pad" the last dot is at 2 and the
        // name starts at 5, so dot becomes the length, 8, and the extension is empty. This keeps
        // nameStart <= dot <= length, which between relies on.
        dot = lastDot != std::string_view::npos && lastDot >= nameStart ? lastDot : length;
    }

    juce::String between (size_t from, size_t to) const
    {
        return juce::String (juce::CharPointer_UTF8 (text + from), juce::CharPointer_UTF8 (text + to));
    }

    const char* text;
    size_t length, nameStart = 0, dot = 0;
};
} // namespace

juce::String baseNameOf (const juce::String& path)
{
    const PathBytes bytes (path);
    // "/a/Pad.v1.xml" gives "Pad.v1", while a name such as ".xml" gives empty text, so callers
    // need a fallback.
    return bytes.between (bytes.nameStart, bytes.dot);
}

juce::String extensionOf (const juce::String& path)
{
    const PathBytes bytes (path);
    return bytes.between (bytes.dot, bytes.length);
}

juce::String applyPresetNameRule (const juce::String& name)
{
    return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _");
}

double clampUnit (double value) noexcept
{
    // Both comparisons below are false for NaN, so without this test it would pass through
    // unclamped.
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
    // juce::File may normalise the joined path, so its parent and name are compared with what was
    // asked for, and any difference gives an empty file.
    return file.getParentDirectory() == folder && file.getFileName() == fileName ? file : juce::File();
}

juce::String writeImportedPreset (const juce::XmlElement& settings, const juce::String& name,
                                  const juce::File& destination)
{
    if (! destination.isDirectory())
        return {};

    const int dot = name.lastIndexOfChar ('.');
    // The cut is at the last dot, whatever follows it: "Lead 1.5" becomes "Lead 1". Slashes are
    // removed before the empty test, so "/.x" also reaches the fallback, and fileInside does not
    // refuse the name for a slash.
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
    // By bytes, as the text is written.
    const char* const utf8 = text.toRawUTF8();
    std::string out;
    for (const char* p = utf8; *p != 0; ++p)
    {
        // The start test must come first, since p[-1] would lie before the text. "a\nb\r\n"
        // becomes "a\r\nb\r\n": the first LF gains a CR and the second already has one.
        if (*p == '\n' && (p == utf8 || p[-1] != '\r'))
            out += '\r';
        out += *p;
    }
    return CorvelSettings::writeDataFileSafely (target, out.data(), out.size());
}

} // namespace corvel
