#include "presetimport/ForeignPresetImport.h"

#include "presetimport/ArturiaArchiveConverter.h"
#include "presetimport/ConvertedPresetOutput.h"
#include "presetimport/SoftubePresetConverter.h"
#include "presetimport/TalPresetConverter.h"
#include "processor/CheckedText.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace corvel
{
namespace
{
namespace fs = std::filesystem;

// Deeper than any real preset collection, shallow enough for the recursion below.
constexpr int maximumFolderDepth = 256;

bool namesExistingFile (const juce::String& path)
{
    return path.isNotEmpty() && juce::File (path).existsAsFile();
}

// Nothing for a path that isn't valid UTF-8 (a name from a Latin-1 system): JUCE
// 7.0.5 corrupts its heap building a String or a File from one.
std::optional<juce::File> toFile (const fs::path& path)
{
    const auto& bytes = path.native();
    if (const auto text = stringFromCheckedUtf8 (bytes.data(), bytes.size()))
        return juce::File (*text);
    return std::nullopt;
}

// Depth first in the order the folder lists its entries, as a recursive directory
// iterator would, but each real folder is entered once (a link back to a parent is
// no loop) and only regular files are handed on: a pipe or a device would block or
// never end. Names that aren't valid UTF-8 are skipped.
void visitFiles (const fs::path& folder, int depth, std::set<fs::path>& entered,
                 const std::function<void (const juce::File&)>& visit)
{
    std::error_code error;
    const auto real = fs::canonical (folder, error);
    if (error || depth > maximumFolderDepth || ! entered.insert (real).second)
        return;

    fs::directory_iterator entries (folder, fs::directory_options::skip_permission_denied, error);
    for (const fs::directory_iterator end; ! error && entries != end; entries.increment (error))
    {
        std::error_code ignored;
        const auto& entry = *entries;
        if (entry.is_directory (ignored))
            visitFiles (entry.path(), depth + 1, entered, visit);
        else if (entry.is_regular_file (ignored))
        {
            if (const auto file = toFile (entry.path()))
                visit (*file);
        }
    }
}

constexpr const char* importRootName = "Imported Presets";
} // namespace

juce::String convertForeignPresetFile (const juce::File& file, const juce::File& destination)
{
    if (const auto root = parseForeignXml (file); root != nullptr && root->getTagName().equalsIgnoreCase ("tal"))
        return convertTalDocument (*root, file, destination);

    if (isArturiaArchiveFile (file))
        return convertArturiaArchive (file, destination);

    if (const auto written = convertIfSoftubePresetFile (file, destination))
        for (const auto& path : *written)
            if (namesExistingFile (path))
                return path;

    return {};
}

juce::StringArray convertForeignPresetFolder (const juce::File& folder, const juce::File& destination)
{
    juce::StringArray written;
    if (! folder.isDirectory())
        return written;

    const auto addIfWritten = [&written] (const juce::String& path)
    {
        if (namesExistingFile (path))
            written.add (path);
    };

    std::set<fs::path> entered;
    visitFiles (fs::path (folder.getFullPathName().toStdString()), 0, entered, [&] (const juce::File& file)
    {
        // In a folder the XML converter goes by the extension alone, and takes its
        // files even when it gives nothing for them.
        if (extensionOf (file.getFullPathName()).equalsIgnoreCase (".pjunoxl"))
            addIfWritten (convertTalPreset (file, destination));
        else if (isArturiaArchiveFile (file))
            addIfWritten (convertArturiaArchive (file, destination));
        else if (const auto converted = convertIfSoftubePresetFile (file, destination))
            for (const auto& path : *converted)
                addIfWritten (path);
    });
    return written;
}

juce::File getImportRoot (const juce::File& presetsFolder)
{
    return presetsFolder.getChildFile (importRootName);
}

juce::String ForeignPresetImport::boxTitle() const
{
    switch (outcome)
    {
        case Outcome::folderImported: return "Presets Imported";
        case Outcome::fileImported: return "Preset Imported";
        case Outcome::folderFailed: return "Folder Not Imported";
        case Outcome::fileFailed: return "Preset Not Imported";
        case Outcome::nothing: break;
    }
    return {};
}

juce::String ForeignPresetImport::boxText() const
{
    switch (outcome)
    {
        case Outcome::folderImported: return "You can find the presets in the Imported Presets folder";
        case Outcome::fileImported: return "You can find the preset in the Imported Presets folder";
        case Outcome::folderFailed:
        case Outcome::fileFailed: return "Error!";
        case Outcome::nothing: break;
    }
    return {};
}

ForeignPresetImport importForeignPresets (const juce::File& chosen, const juce::File& presetsFolder)
{
    ForeignPresetImport result;
    if (chosen.getFullPathName().isEmpty())
        return result;

    const auto importRoot = getImportRoot (presetsFolder);
    if (chosen.isDirectory())
    {
        importRoot.createDirectory();
        // Named after the chosen folder; the root folder has no name and imports into
        // the import root itself.
        auto destination = fileInside (importRoot, chosen.getFileName());
        if (destination == juce::File())
            destination = importRoot;
        destination.createDirectory();
        result.written = convertForeignPresetFolder (chosen, destination);
        result.outcome = result.written.isEmpty() ? ForeignPresetImport::Outcome::folderFailed
                                                  : ForeignPresetImport::Outcome::folderImported;
    }
    else if (chosen.existsAsFile())
    {
        importRoot.createDirectory();
        const auto path = convertForeignPresetFile (chosen, importRoot);
        if (namesExistingFile (path))
            result.written.add (path);
        result.outcome = result.written.isEmpty() ? ForeignPresetImport::Outcome::fileFailed
                                                  : ForeignPresetImport::Outcome::fileImported;
    }
    return result;
}

} // namespace corvel
