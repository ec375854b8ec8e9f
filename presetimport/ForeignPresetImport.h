#pragma once

// The import of foreign presets: which converter takes a file, a whole folder of
// them, and the import command's work on the file or folder the user chose, down to
// the texts of the box that reports it. The editor's part is a chooser and a box.

#include <juce_core/juce_core.h>

namespace corvel
{

// The full path of the preset written for file into destination, or empty text when
// no converter takes the file or nothing was written. An XML file is taken by its
// root "tal" whatever its extension.
juce::String convertForeignPresetFile (const juce::File& file, const juce::File& destination);

// Every file below folder (hidden ones too, each real folder once, however symbolic
// links loop), converted flat into destination: ".pjunoxl" files by the XML converter
// only, archives by content, Softube files by extension and content. The paths
// written, a path twice when two presets share a name.
juce::StringArray convertForeignPresetFolder (const juce::File& folder, const juce::File& destination);

// The import command's chooser: its title and a pattern that shows files of every
// extension (archives have any) and folders. It starts in the presets folder.
inline constexpr const char* importChooserTitle = "Import Presets";
inline constexpr const char* importChooserPattern = "*.*";

// "Imported Presets" in the presets folder.
juce::File getImportRoot (const juce::File& presetsFolder);

struct ForeignPresetImport
{
    enum class Outcome
    {
        nothing,         // cancelled, or the choice no longer exists
        folderImported,
        folderFailed,
        fileImported,
        fileFailed,
    };

    Outcome outcome = Outcome::nothing;
    juce::StringArray written;  // full paths of the presets written

    // The preset menu is rebuilt at once when something was imported.
    bool refreshesPresetMenu() const noexcept
    {
        return outcome == Outcome::folderImported || outcome == Outcome::fileImported;
    }
    bool showsBox() const noexcept { return outcome != Outcome::nothing; }
    juce::String boxTitle() const;
    juce::String boxText() const;
};

// Converts the chosen folder into "Imported Presets/<its name>" or the chosen file
// into "Imported Presets", creating the folders first. An empty chosen file is a
// cancelled chooser.
ForeignPresetImport importForeignPresets (const juce::File& chosen, const juce::File& presetsFolder);

} // namespace corvel
