// The colour-scheme actions of the options menu: select, randomize, reset, import
// and export of the section colour schemes the processor keeps.
#include "editor/VeskPluginWindow.h"

#include "editor/ConfirmDialog.h"
#include "editor/SectionColourEditor.h"
#include "editor/XdgTrash.h"
#include "processor/VeskProcessor.h"

namespace
{
// Shown asynchronously: the caller carries on at once, so an import or export has already returned
// while its message is still on screen.
void warn (juce::Component* associated, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", associated);
}

// Each channel is drawn from 0 to 255 and the alpha byte is fixed at 0xff, so the colour is
// opaque: red 18, green 52, blue 86 gives 0xff123456. The draws are separate statements because
// their order decides which channel gets which number.
juce::uint32 randomColour (juce::Random& random)
{
    const auto blue = (juce::uint32) random.nextInt (256);
    const auto green = (juce::uint32) random.nextInt (256);
    const auto red = (juce::uint32) random.nextInt (256);
    return 0xff000000u | (red << 16) | (green << 8) | blue;
}
} // namespace

void VeskPluginWindow::selectColourScheme (int index)
{
    auto& schemes = processor->colourSchemes;
    // An index outside the list goes to the nearest end, so -1 selects scheme 0. It is stored
    // before the load, the save and the redraw that follow.
    schemes.colourSchemeIndex = juce::jlimit (0, corvel::SectionColourSchemes::numSchemes - 1, index);
    processor->loadColourSchemes (false);
    processor->saveColourSchemes();
    refreshImages();
}

void VeskPluginWindow::confirmRandomizeColours()
{
    // Nothing changes until the user confirms. The randomizing touches memory only, so the save
    // and the redraw have to follow it here.
    showConfirmDialog (this, "Randomize Colors", "Are you sure you want to randomize the colors?", [this] {
        randomizeColourScheme();
        processor->saveColourSchemes();
        refreshImages();
    });
}

void VeskPluginWindow::randomizeColourScheme()
{
    auto& schemes = processor->colourSchemes;
    // Clamped while still an int: a negative index cast to size_t first would become huge and
    // drive the resize below.
    const auto index = (size_t) juce::jlimit (0, corvel::SectionColourSchemes::numSchemes - 1,
                                              schemes.colourSchemeIndex);
    // The list can be shorter than the selected index. Any schemes added in between stay empty;
    // the selected one gets its entries in the next step.
    if (schemes.colourSchemes.size() <= index)
        schemes.colourSchemes.resize (index + 1);
    auto& scheme = schemes.colourSchemes[index];
    if (scheme.size() < (size_t) corvel::SectionColourSchemes::numColours)
        scheme.resize ((size_t) corvel::SectionColourSchemes::numColours);

    // Both flips must come up true for independent colours: 1/2 * 1/2 is one time in four. After a
    // false first flip the second isn't drawn.
    const bool first = random.nextBool();
    if (first && random.nextBool())
    {
        for (auto& colour : scheme)
            colour = randomColour (random);
        return;
    }

    // Three of four times the sections share four colours.
    const juce::uint32 shared[] = { randomColour (random), randomColour (random), randomColour (random),
                                    randomColour (random) };
    // Section i takes shared[groupOf[i]]: sections 0 to 4 and 6 get the first colour, 5 and 7 the
    // second, 8 the third, 9 and 10 the fourth. If numColours grows, extend this table too, since
    // entries left out are zero and silently join the first group.
    const int groupOf[corvel::SectionColourSchemes::numColours] = { 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 3 };
    for (size_t i = 0; i < (size_t) corvel::SectionColourSchemes::numColours; ++i)
        scheme[i] = shared[groupOf[i]];
}

void VeskPluginWindow::confirmResetColourSchemes()
{
    showConfirmDialog (this, "Reset Color Schemes", "Are you sure you want to reset the color schemes?",
                       [this] { resetColourSchemes(); });
}

void VeskPluginWindow::resetColourSchemes()
{
    // The stored file goes to the trash before the processor resets its schemes. The reload and
    // the redraw come last, so the images follow the reset state.
    const juce::File schemeFile (settings.getColourSchemeFile());
    if (schemeFile.existsAsFile())
        corvel::moveToXdgTrash (schemeFile);
    processor->resetColourSchemes (true);
    processor->loadColourSchemes (false);
    refreshImages();
}

corvel::FileChooserRequest VeskPluginWindow::colourSchemeFileRequest (const juce::String& title,
                                                                     const juce::File& start) const
{
    // Common to import and export. The flags are left to the caller, as they decide whether the
    // chooser opens or saves.
    corvel::FileChooserRequest request;
    request.title = title;
    request.initialFileOrDirectory = start;
    request.filePatterns = "*.vcs";
    request.useNativeDialog = true;
    return request;
}

void VeskPluginWindow::chooseImportColourSchemes()
{
    auto request = colourSchemeFileRequest ("Import Color Schemes", juce::File::getCurrentWorkingDirectory());
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    fileChooser.launch (request, [this] (const juce::Array<juce::File>& chosen) {
        if (! chosen.isEmpty())
            importColourSchemes (chosen.getFirst());
    });
}

// Checks the chosen file, moves the current one to the trash, writes the new bytes in its place
// and reloads after a delay. A failed check or write returns before the reload, so the schemes in
// memory stay.
void VeskPluginWindow::importColourSchemes (const juce::File& chosen)
{
    if (chosen == juce::File() || ! chosen.existsAsFile())
        return;

    const juce::File schemeFile (settings.getColourSchemeFile());
    // Choosing the scheme file itself skips the copy, which would trash its own source, and goes
    // straight to the reload.
    if (chosen != schemeFile)
    {
        // Checked before anything is moved: a file that isn't ours must not replace every scheme.
        const auto root = corvel::CorvelSettings::parseXmlFileBounded (chosen);
        // The whole file is held in memory before the old one is moved, so a failed read leaves
        // the disk as it was.
        juce::MemoryBlock bytes;
        if (root == nullptr || ! processor->colourSchemes.isSchemeDocument (*root) || ! chosen.loadFileAsData (bytes))
        {
            warn (this, "Import Failed", "The file is not a color scheme file. The color schemes are unchanged.");
            return;
        }

        // Remembers where the old file went so that it can be put back; stays an empty File if
        // there was none.
        const auto trashed = schemeFile.existsAsFile() ? corvel::moveToXdgTrash (schemeFile) : juce::File();
        if (! corvel::CorvelSettings::writeDataFileSafely (schemeFile, bytes.getData(), bytes.getSize()))
        {
            // Put back only when nothing stands at the original path.
            if (trashed != juce::File() && ! schemeFile.exists())
                trashed.moveFileTo (schemeFile);
            warn (this, "Import Failed", "Could not write the color scheme file. The color schemes are unchanged.");
            return;
        }
    }

    // The window may be closed during the delay; the safe pointer is then null and the reload is
    // dropped.
    juce::Timer::callAfterDelay (reloadDelayMs, [window = juce::Component::SafePointer<VeskPluginWindow> (this)] {
        if (window != nullptr)
            window->reloadColourSchemes();
    });
}

void VeskPluginWindow::reloadColourSchemes()
{
    processor->loadColourSchemes (false);
    refreshImages();
}

void VeskPluginWindow::chooseExportColourSchemes()
{
    const auto start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (exportStartName);
    auto request = colourSchemeFileRequest ("Export Color Schemes", start);
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;
    const juce::File schemeFile (settings.getColourSchemeFile());
    fileChooser.launch (request, [this, schemeFile] (const juce::Array<juce::File>& chosen) {
        if (! chosen.isEmpty())
            exportColourSchemes (schemeFile, chosen.getFirst());
    });
}

// Makes the name end in ".vcs": "theme" and "theme.xml" both become "theme.vcs". The comparison is
// case-sensitive, so "theme.VCS" is rewritten as well.
juce::File VeskPluginWindow::colourSchemeExportTarget (const juce::File& chosen)
{
    const auto path = chosen.getFullPathName();
    const int lastSlash = path.lastIndexOfChar ('/');
    const int lastDot = path.lastIndexOfChar ('.');
    // A dot counts only after the last slash: in "/home/a.b/theme" it belongs to the folder, and
    // the result is "/home/a.b/theme.vcs".
    const bool hasExtension = lastDot > lastSlash;
    if (hasExtension && path.substring (lastDot) == ".vcs")
        return chosen;
    return juce::File ((hasExtension ? path.substring (0, lastDot) : path) + ".vcs");
}

void VeskPluginWindow::exportColourSchemes (const juce::File& schemeFile, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto target = colourSchemeExportTarget (chosen);
    // Exporting onto the scheme file itself would only rewrite it with its own contents.
    if (target == schemeFile)
        return;

    // Captures by value because it may run from the dialog after this function has returned. The
    // window serves only as the warning's parent.
    auto copy = [window = juce::Component::SafePointer<VeskPluginWindow> (this), schemeFile, target] {
        juce::MemoryBlock bytes;
        const bool copied = schemeFile.existsAsFile() && schemeFile.loadFileAsData (bytes)
                            && corvel::CorvelSettings::writeDataFileSafely (target, bytes.getData(), bytes.getSize());
        if (! copied)
            warn (window.getComponent(), "Export Failed", "Could not export the color scheme file.");
    };

    // The dialog asked about the name it was given, not about the rewritten one.
    if (target != chosen && target.exists())
        showConfirmDialog (this, "Replace File",
                           "\"" + target.getFileName() + "\" already exists. Do you want to replace it?", copy);
    else
        copy();
}

void VeskPluginWindow::showSectionColourEditor (juce::Component& frame, juce::Colour colour,
                                                std::function<void (juce::Colour)> onColourChanged,
                                                std::function<void (juce::Colour)> onApply,
                                                std::function<void()> onCancel)
{
    // An editor still open is closed first, so its cancel handling runs before the new one is set
    // up.
    closeSectionColourEditor();

    const juce::Component::SafePointer<juce::Component> target (&frame);
    // The frame can be deleted while the editor is open, so each callback checks it first. The
    // test of f is needed because calling an empty std::function throws.
    auto whileFrameExists = [target] (std::function<void (juce::Colour)> f) {
        return [target, f] (juce::Colour c) {
            if (target != nullptr && f)
                f (c);
        };
    };
    auto restore = [target, onCancel] {
        if (target != nullptr && onCancel)
            onCancel();
    };
    colourEditor = std::make_unique<SectionColourEditor> (colour, whileFrameExists (std::move (onColourChanged)),
                                                          whileFrameExists (std::move (onApply)), restore);

    auto* top = getTopLevelComponent();
    // The box is placed inside the top-level component, so the frame's screen bounds are converted
    // to that component's coordinates.
    const auto area = top->getLocalArea (nullptr, frame.getScreenBounds());
    // Owned by this member, which is why enterModalState is told below not to delete the box on
    // dismissal.
    colourCallOut = std::make_unique<juce::CallOutBox> (*colourEditor, area, top);
    auto* box = colourCallOut.get();
    // Dismissed (a click outside, Escape, "Apply", "Cancel"): taken down after the
    // framework has finished with the box.
    box->enterModalState (true, juce::ModalCallbackFunction::create (
                                    [window = juce::Component::SafePointer<VeskPluginWindow> (this), box] (int) {
                                        // The callback can arrive after the window is gone or
                                        // another box has taken this one's place; without the
                                        // comparison it would close the newer editor.
                                        if (window != nullptr && window->colourCallOut.get() == box)
                                            window->closeSectionColourEditor();
                                    }),
                          false);
}

void VeskPluginWindow::closeSectionColourEditor()
{
    // The box first: the editor then restores its frame as it goes (when not applied).
    colourCallOut.reset();
    // The box was built on a reference to this editor, so the editor has to outlive it. Both
    // resets do nothing when no editor is open.
    colourEditor.reset();
}

void VeskPluginWindow::storeSectionColour (size_t index, juce::Colour colour)
{
    auto& schemes = processor->colourSchemes;
    const auto current = (size_t) juce::jlimit (0, corvel::SectionColourSchemes::numSchemes - 1, schemes.colourSchemeIndex);
    if (schemes.colourSchemes.size() <= current)
        schemes.colourSchemes.resize (current + 1);
    auto& scheme = schemes.colourSchemes[current];
    // A short scheme (from an old or edited file) is filled up from its factory
    // colours first: appending would give the colour to the section at the list's end.
    const auto& factory = corvel::SectionColourSchemes::factorySchemes()[current];
    // With 3 stored colours and index 7, factory colours 3 to 7 are appended; the size is then 8
    // and the loop ends.
    while (scheme.size() <= index && scheme.size() < factory.size())
        scheme.push_back (factory[scheme.size()]);
    // An index beyond the factory list as well is ignored, and nothing is saved.
    if (index >= scheme.size())
        return;
    scheme[index] = colour.getARGB();
    processor->saveColourSchemes();
}
