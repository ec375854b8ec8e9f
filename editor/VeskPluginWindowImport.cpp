// The options menu's import of presets made for other synthesizers: a chooser, the
// conversion into "Imported Presets", the preset menu rebuilt and a box saying how it went.
#include "editor/VeskPluginWindow.h"

#include "presetimport/ForeignPresetImport.h"

void VeskPluginWindow::chooseImportPresets()
{
    corvel::FileChooserRequest request;
    request.title = corvel::importChooserTitle;
    request.initialFileOrDirectory = settings.getPresetsFolder();
    request.filePatterns = corvel::importChooserPattern;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::canSelectDirectories;
    request.useNativeDialog = false;
    fileChooser.launch (request, [this] (const juce::Array<juce::File>& chosen) { importPresets (chosen); });
}

void VeskPluginWindow::importPresets (const juce::Array<juce::File>& chosen)
{
    // Runs on the message thread inside the chooser's answer: a large folder holds the editor meanwhile.
    const auto result = corvel::importForeignPresets (chosen.isEmpty() ? juce::File() : chosen.getFirst(),
                                                      settings.getPresetsFolder());
    if (result.refreshesPresetMenu())
        presetChooser.rebuildMenu (false);
    if (result.showsBox())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, result.boxTitle(), result.boxText(),
                                                {}, this);
}
