#include "fuzz/FuzzEntries.h"

#include "notifications/PluginNotifications.h"
#include "presetimport/ForeignPresetImport.h"
#include "processor/SettingsXml.h"
#include "processor/VeskProcessor.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace tavofuzz
{
namespace
{
namespace fs = std::filesystem;

// The notices' service, should anything start them: a closed port on this machine.
constexpr const char* closedLoopbackService = "http://127.0.0.1:9/";

// The maker-wide settings file, beside the product's.
constexpr const char* makerWideSettingsFileName = "Velmora.vls";

// A folder hostile names are made in: real folders hold a few dozen presets.
constexpr int maximumFolderFiles = 16;
// Linux refuses longer file names.
constexpr size_t maximumNameBytes = 255;

// A broken invariant is a finding like a crash: libFuzzer keeps the input.
void require (bool holds, const char* what)
{
    if (! holds)
    {
        std::fprintf (stderr, "tavofuzz: %s\n", what);
        std::abort();
    }
}

fs::path homeFolder()
{
    return fs::path (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString());
}

// Cleared before every input that works with files of its own.
fs::path freshWorkFolder()
{
    const auto folder = homeFolder() / "fuzz-work";
    std::error_code ignored;
    // std::filesystem, not juce::File: the names made below need not be valid UTF-8.
    fs::remove_all (folder, ignored);
    fs::create_directories (folder, ignored);
    return folder;
}

juce::File toJuceFile (const fs::path& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str()));
}

void writeBytes (const fs::path& path, const std::uint8_t* data, size_t size)
{
    std::error_code ignored;
    fs::create_directories (path.parent_path(), ignored);
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (data), static_cast<std::streamsize> (size));
}

void writeBytes (const juce::String& path, const std::uint8_t* data, size_t size)
{
    writeBytes (fs::path (path.toStdString()), data, size);
}

int clampedSize (size_t size)
{
    return static_cast<int> (std::min<size_t> (size, INT_MAX));
}

void writeQuietGlobalSettings()
{
    corvel::CorvelSettings settings;
    auto& global = settings.loadGlobal();
    global.setAttribute (corvel::PluginNotifications::switchKey(), 0);
    global.setAttribute (corvel::PluginNotifications::serviceKey, closedLoopbackService);
    require (settings.saveGlobal(), "the maker-wide settings could not be written");
}

VeskProcessor& processor()
{
    static const auto instance = std::make_unique<VeskProcessor>();
    return *instance;
}

corvel::PluginNotifications& notices()
{
    // Never started: the entries hand it their bytes as a fetch would.
    static const auto instance = []
    {
        auto created = std::make_unique<corvel::PluginNotifications> (corvel::productDisplayName);
        created->useCacheFile (toJuceFile (homeFolder() / "fuzz-news" / "TAVO.vln"));
        return created;
    }();
    return *instance;
}

// Every preset an import wrote lies inside the folder it was given and reads back.
void requireReadablePresetsInside (const juce::StringArray& written, const juce::File& folder)
{
    for (const auto& path : written)
    {
        const juce::File file (path);
        require (file.isAChildOf (folder), "an import wrote outside its destination");
        const auto xml = corvel::SettingsXml::parseBoundedFile (file);
        require (xml != nullptr && corvel::SettingsXml::hasSettingsTag (*xml), "an imported preset does not read back");
    }
}

//==============================================================================
void hostState (const std::uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, clampedSize (size));
    juce::MemoryBlock state;
    p.getStateInformation (state);
    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

void pasteText (const std::uint8_t* data, size_t size)
{
    // As the clipboard hands over its UTF-8 selection.
    processor().pasteSettingsFromText (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), clampedSize (size)));
}

void presetFile (const std::uint8_t* data, size_t size)
{
    const auto path = freshWorkFolder() / "Fuzzed.vlp";
    writeBytes (path, data, size);
    processor().loadPresetFile (juce::String::fromUTF8 (path.c_str()));
}

void settingsFile (const std::uint8_t* data, size_t size)
{
    auto& p = processor();
    // The product's file, then the maker-wide one, each read and written back.
    writeBytes (p.settings.getProductSettingsFile(), data, size);
    p.loadGlobalSettings();
    (void) p.saveGlobalSettings();

    writeBytes (juce::File (p.settings.getProductSettingsFile()).getSiblingFile (makerWideSettingsFileName)
                    .getFullPathName(),
                data, size);
    p.loadGlobalSettings();
    writeQuietGlobalSettings();
}

void colourSchemeFile (const std::uint8_t* data, size_t size)
{
    auto& p = processor();
    writeBytes (p.settings.getColourSchemeFile(), data, size);
    (void) p.loadColourSchemes (true);
    (void) p.saveColourSchemes();
}

void midiLearnFile (const std::uint8_t* data, size_t size)
{
    auto& p = processor();
    writeBytes (p.settings.getMidiLearnFile(), data, size);
    (void) p.getMidiLearn().load();
}

void convertOneFile (const char* fileName, const std::uint8_t* data, size_t size)
{
    const auto work = freshWorkFolder();
    const auto source = work / fileName;
    writeBytes (source, data, size);
    const auto destination = toJuceFile (work / "out");
    require (destination.createDirectory().wasOk(), "no destination folder");
    const auto path = corvel::convertForeignPresetFile (toJuceFile (source), destination);
    if (path.isNotEmpty())
        requireReadablePresetsInside (juce::StringArray (path), destination);
}

void talPreset (const std::uint8_t* data, size_t size) { convertOneFile ("Fuzzed.pjunoxl", data, size); }
void archivePreset (const std::uint8_t* data, size_t size) { convertOneFile ("Fuzzed", data, size); }
void softubePreset (const std::uint8_t* data, size_t size) { convertOneFile ("Fuzzed.softubepreset", data, size); }

// The input is a list of a name, a zero byte, the file's content, a zero byte, and
// so on: each becomes a file of that name, in whatever bytes it has, in the folder
// chosen for import. A "/" in a name makes a sub-folder.
void folderImport (const std::uint8_t* data, size_t size)
{
    const auto work = freshWorkFolder();
    const auto chosen = work / "Chosen Pack";
    const auto presets = work / "Presets";
    std::error_code ignored;
    fs::create_directories (chosen, ignored);
    fs::create_directories (presets, ignored);

    const auto* end = data + size;
    const auto* p = data;
    for (int made = 0; made < maximumFolderFiles && p < end; ++made)
    {
        const auto* nameEnd = std::find (p, end, std::uint8_t { 0 });
        std::string name (p, nameEnd);
        p = nameEnd == end ? end : nameEnd + 1;
        const auto* contentEnd = std::find (p, end, std::uint8_t { 0 });
        const auto* content = p;
        const auto contentSize = static_cast<size_t> (contentEnd - p);
        p = contentEnd == end ? end : contentEnd + 1;

        fs::path relative;
        for (const auto& part : fs::path (name))
        {
            const auto text = part.native();
            if (! text.empty() && text != "/" && text != "." && text != "..")
                relative /= text.substr (0, maximumNameBytes);
        }
        if (! relative.empty())
            writeBytes (chosen / relative, content, contentSize);
    }

    const auto presetsFolder = toJuceFile (presets);
    const auto result = corvel::importForeignPresets (toJuceFile (chosen), presetsFolder);
    require (result.boxText().isNotEmpty(), "an import of a chosen folder shows no box");
    requireReadablePresetsInside (result.written, corvel::getImportRoot (presetsFolder));
}

void noticeReply (const std::uint8_t* data, size_t size)
{
    // As the fetch reads it: up to the first zero byte, refused past the cap.
    const auto* zero = std::find (data, data + size, std::uint8_t { 0 });
    const auto length = static_cast<size_t> (zero - data);
    const auto cap = static_cast<size_t> (corvel::PluginNotifications::maxReplyBytes);
    const juce::MemoryBlock reply (data, std::min (length, cap));
    auto& n = notices();
    n.takeReply (reply, length > cap);
    (void) n.getItems();
}

void noticeCache (const std::uint8_t* data, size_t size)
{
    writeBytes (homeFolder() / "fuzz-news" / "TAVO.vln", data, size);
    auto& n = notices();
    n.parseCache();
    (void) n.getItems();
}
} // namespace

const std::vector<Entry>& entries()
{
    static const std::vector<Entry> all {
        { "host_state", hostState },
        { "preset_file", presetFile },
        { "settings_file", settingsFile },
        { "colour_scheme", colourSchemeFile },
        { "midi_learn", midiLearnFile },
        { "paste_text", pasteText },
        { "tal_preset", talPreset },
        { "archive_preset", archivePreset },
        { "softube_preset", softubePreset },
        { "folder_import", folderImport },
        { "notice_reply", noticeReply },
        { "notice_cache", noticeCache },
    };
    return all;
}

EntryFunction findEntry (const std::string& name)
{
    for (const auto& entry : entries())
        if (name == entry.name)
            return entry.run;
    return nullptr;
}

void prepareEnvironment()
{
    static const juce::ScopedJuceInitialiser_GUI juce;
    static const bool prepared = []
    {
        writeQuietGlobalSettings();
        return true;
    }();
    (void) prepared;
}

} // namespace tavofuzz
