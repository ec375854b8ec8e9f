// The top bar: title and logo with the maker's menu, the preset box (previous and
// next, the preset chooser, save, delete, randomizer) and the right-hand box
// (notifications with the unread badge, options, the instrument's on/off switch).
#include "editor/VeskPluginWindow.h"

#include "editor/ConfirmDialog.h"
#include "editor/SharedData.h"
#include "notifications/NotificationIcons.h"
#include "notifications/PluginNotifications.h"
#include "processor/VeskProcessor.h"
#include "resources/EditorResources.h"
#include "widgets/CorvelLookAndFeel.h"
#include "widgets/DesktopLauncher.h"

namespace
{
constexpr juce::uint32 drawableColour = 0xffd2d2d2;
constexpr juce::uint32 menuIconColour = 0xff202020;
constexpr juce::uint32 topBoxFill = 0xff232323;
constexpr juce::uint32 topBoxOutline = 0xff0a0a0b;
// juce::Colour reads these as ARGB: alpha b2 is 178 of 255, so this line is about 70 percent
// opaque and lets the background show through, while the four colours above have alpha ff.
constexpr juce::uint32 topBoxLowerOutline = 0xb2333535;
constexpr int logoMenuItemHeight = 24;
constexpr int presetBoxWidth = 322;
constexpr int presetRowY = 9;
constexpr int rightRowY = 12;
// The save dialog's filter; savePresetToFile() appends the extension below, so the two have to
// change together.
constexpr const char* presetPattern = "*.vlp";
constexpr const char* presetExtension = ".vlp";

// Off and on picture of each top-bar button, in TopBarIcon order.
constexpr const char* iconNames[][2] = {
    { "prev_off_2x_png", "prev_on_2x_png" },     { "next_off_2x_png", "next_on_2x_png" },
    { "save_off_2x_png", "save_on_2x_png" },     { "delete_off_2x_png", "delete_on_2x_png" },
    { "random_off_2x_png", "random_on_2x_png" }, { "bell_off_2x_png", "bell_on_2x_png" },
    { "more_off_2x_png", "more_on_2x_png" },     { "bypass_off_2x_png", "bypass_on_2x_png" },
};
// The table is indexed by TopBarIcon, so a new icon needs a row here. The assertion checks the
// number of rows, not their order.
static_assert (std::size (iconNames) == VeskPluginWindow::numTopBarIcons);

// The fixed rows of the notices overlay; their identifier picks the plain-notice face.
constexpr const char* switchedOffTitle = "Notifications are switched off";
constexpr const char* switchedOffMessage = "Switch them on in the options menu to hear of new versions.";
constexpr const char* nothingNewTitle = "No new notifications";
constexpr const char* nothingNewMessage = "News of a newer version of TAVO will show here.";

// A name without a resource stops a debug build at the assertion; a release build goes on with a
// null image.
juce::Image decodeImage (const char* name)
{
    if (const auto* r = tavo::resources::findEditorResource (name))
        return juce::ImageFileFormat::loadFrom (r->data, r->size);
    jassertfalse;
    return {};
}

// Returns null when the resource is missing or does not parse, so callers must cope with that:
// buildTopBar() leaves such a picture out. Only parts drawn in exactly black take the new colour,
// which lets one logo file serve both the light picture on the bar and the dark one in the menu.
std::unique_ptr<juce::Drawable> decodeDrawable (const char* name, juce::Colour colour)
{
    const auto* r = tavo::resources::findEditorResource (name);
    if (r == nullptr)
        return nullptr;
    auto drawable = juce::Drawable::createFromImageData (r->data, r->size);
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, colour);
    return drawable;
}

void styleTopBox (corvel::CorvelTopBox& box, juce::Rectangle<int> bounds)
{
    box.setBounds (bounds);
    box.fillColour = juce::Colour (topBoxFill);
    box.outlineColour = juce::Colour (topBoxOutline);
    box.lowerOutlineColour = juce::Colour (topBoxLowerOutline);
    // setBounds() repaints nothing when the bounds are unchanged, so new colours need this call to
    // show.
    box.repaint();
}
} // namespace

// Built at the first call and kept until the program ends, so the returned reference stays valid.
// The strings fill the fields by position: their order must match the declaration of MakerLinks.
const VeskPluginWindow::MakerLinks& VeskPluginWindow::makerLinks()
{
    static const MakerLinks links {
        "https://www.velmora.example",
        "www.velmora.example",
        "https://www.velmora.example/community/discord",
        "https://www.velmora.example/community/instagram",
        "https://www.velmora.example/community/bluesky",
        "https://www.velmora.example/community/facebook",
        "https://www.velmora.example/community/youtube",
    };
    return links;
}

void VeskPluginWindow::openWebLink (const juce::String& address)
{
    // Only web pages: anything else could be read by the opener as a file or an option.
    if (! (address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://")))
        return;
    // An opener set in webLinkOpener takes the place of the desktop's. Otherwise the address goes
    // to xdg-open as a list entry of its own, not joined into a command line.
    if (webLinkOpener)
        webLinkOpener (address);
    else
        corvel::startDetachedProgram ({ "xdg-open", address });
}

// Has to run before buildTopBar(), which hands these images to the buttons; until then the entries
// hold no pictures.
void VeskPluginWindow::createIcons()
{
    for (size_t i = 0; i < topBarIcons.size(); ++i)
        topBarIcons[i] = { decodeImage (iconNames[i][0]), decodeImage (iconNames[i][1]) };
}

void VeskPluginWindow::buildTopBar()
{
    // The layout that follows fills these again.
    clearRegistries();

    addAndMakeVisible (background);
    background.toBack();
    background.setImage (processor->getSharedData()->getImage (corvel::SharedImage::background));
    background.setBounds (getLocalBounds());
    background.setInterceptsMouseClicks (false, false);

    logoDrawable = decodeDrawable ("velmoralogo_svg", juce::Colour (drawableColour));
    titleDrawable = decodeDrawable ("tavo_title_svg", juce::Colour (drawableColour));
    int titleRight = 0;
    for (auto [drawable, area, placement] :
         { std::tuple { logoDrawable.get(), juce::Rectangle<float> (7, 5, 35, 35), juce::RectanglePlacement (juce::RectanglePlacement::centred) },
           std::tuple { titleDrawable.get(), juce::Rectangle<float> (44, 16, 80, 15),
                        juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid) } })
    {
        if (drawable == nullptr)
            continue;
        addAndMakeVisible (*drawable);
        drawable->setTransformToFit (area, placement);
        drawable->setInterceptsMouseClicks (false, false);
        titleRight = drawable->getBoundsInParent().getRight();
    }

    // Over logo and lettering, whatever units the lettering's own picture is drawn in.
    addAndMakeVisible (logoClickArea);
    logoClickArea.setBounds (0, 0, titleRight, 46);
    logoClickArea.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoClickArea.onClick = [this] { showLogoMenu(); };

    const int boxLeft = (getWidth() - presetBoxWidth) / 2;
    addAndMakeVisible (presetBoxFrame);
    styleTopBox (presetBoxFrame, { boxLeft - 1, 8, presetBoxWidth, 29 });

    const auto placeButton = [this] (corvel::CorvelButton& button, TopBarIcon icon, int x, int y,
                                     const char* accessibleTitle, std::function<void()> action) {
        addAndMakeVisible (button);
        button.setupWithListener (topBarIcons[icon].off, topBarIcons[icon].on, x, y, this);
        button.setImageScale (2);
        button.setTitle (accessibleTitle);
        button.onClick = std::move (action);
    };

    placeButton (previousButton, prevIcon, boxLeft + 1, presetRowY, "Prev Preset", [this] { presetChooser.selectPrevious(); });
    placeButton (nextButton, nextIcon, boxLeft + 1, 23, "Next Preset", [this] { presetChooser.selectNext(); });

    addAndMakeVisible (presetChooser);
    presetChooser.setBounds (nextButton.getRight(), presetRowY, 202, 25);
    presetChooser.removeChangeListener (this);
    presetChooser.addChangeListener (this);
    presetChooser.setLookAndFeel (&processor->getLookAndFeel());
    presetChooser.setCurrentPreset (processor->editorState.currentPresetPath, false, false);
    presetChooser.setTitle ("Preset Box");

    const int c = presetChooser.getRight();
    placeButton (saveButton, saveIcon, c + 1, presetRowY, "Save Preset", [this] { showSavePresetDialog(); });
    placeButton (deleteButton, deleteIcon, c + 33, presetRowY, "Delete Preset", [this] { confirmDeletePreset(); });
    placeButton (randomizerButton, randomIcon, c + 65, presetRowY, "Randomizer", [this] { randomizeParameters(); });

    addAndMakeVisible (rightBoxFrame);
    styleTopBox (rightBoxFrame, { 1100, 8, 92, 29 });

    placeButton (notificationsButton, bellIcon, 1105, rightRowY, "Notifications", [this] { showNotifications(); });
    notificationsButton.setClickingTogglesState (true);

    const auto bell = notificationsButton.getPosition();
    addAndMakeVisible (notificationBadge);
    notificationBadge.setBounds (bell.x + 12, bell.y - 3, 10, 20);
    notificationBadge.setAmount (processor->getNotifications().getUnseen());
    notificationWindow.setAnchor (bell.x + 19, bell.y + 3);

    placeButton (optionsButton, moreIcon, 1135, rightRowY, "Options", [this] { showOptionsMenu(); });

    // The on/off switch is a bound control, but never locked and never randomized.
    buttonControls.add (&bypassButton);
    addAndMakeVisible (bypassButton);
    bypassButton.setup (&processor->boolParameter (VeskParam::bypass), topBarIcons[bypassIcon].off,
                        topBarIcons[bypassIcon].on, optionsButton.getX() + 30, rightRowY);
    bypassButton.addListeners (this, this);
    bypassButton.enableLock (false);
    bypassButton.setParameterLocked (true);
    bypassButton.setImageScale (2);
    bypassButton.setTitle ("Bypass");
    // Notes held while it switches off would sound again when it comes back.
    bypassButton.onClick = [this] { processor->requestAllNotesOff(); };

    const auto& links = makerLinks();
    logoMenu.clear();
    const std::tuple<const char*, juce::String, juce::String> logoItems[] = {
        { "velmoralogo_svg", links.websiteText, links.website },
        { "discord_svg", "Join our Discord server", links.discord },
        { "instagram_svg", "Follow us on Instagram", links.instagram },
        { "bluesky_svg", "Follow us on Bluesky", links.bluesky },
        { "facebook_svg", "Follow us on Facebook", links.facebook },
        { "youtube_svg", "Watch us on Youtube", links.youtube },
    };
    for (const auto& [icon, text, address] : logoItems)
    {
        logoMenu.addItem (juce::PopupMenu::Item (text)
                              .setImage (decodeDrawable (icon, juce::Colour (menuIconColour)))
                              .setAction ([this, address = address] { openWebLink (address); }));
        if (icon == std::get<0> (logoItems[0]))
            logoMenu.addSeparator();
    }
}

juce::PopupMenu::Options VeskPluginWindow::logoMenuOptions()
{
    return juce::PopupMenu::Options().withTargetComponent (&logoClickArea).withStandardItemHeight (logoMenuItemHeight);
}

void VeskPluginWindow::showLogoMenu()
{
    logoMenu.showMenuAsync (logoMenuOptions());
}

void VeskPluginWindow::showOptionsMenu()
{
    // Built anew at each click, unlike the logo menu, which is filled once with the bar.
    buildOptionsMenu();
    optionsMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton));
}

// --- presets -----------------------------------------------------------------------

void VeskPluginWindow::showSavePresetDialog()
{
    const auto current = presetChooser.getCurrentPresetPath();
    // juce::File expects an absolute path, so any other current value, such as an empty one, makes
    // the dialog start in the presets folder.
    const auto start = juce::File::isAbsolutePath (current) ? juce::File (current) : settings.getPresetsFolder();
    fileChooser.launch (corvel::FileChooserRequest { "Save Preset", start, presetPattern,
                                                     juce::FileBrowserComponent::saveMode
                                                         | juce::FileBrowserComponent::canSelectFiles
                                                         | juce::FileBrowserComponent::warnAboutOverwriting,
                                                     true },
                        [this] (const juce::Array<juce::File>& chosen) {
                            // A cancelled dialog gives an empty list, passed on as an empty File,
                            // on which savePresetToFile() returns without saving.
                            savePresetToFile (chosen.isEmpty() ? juce::File() : chosen.getFirst());
                        });
}

void VeskPluginWindow::savePresetToFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // The desktop's save dialogs leave the extension to the program. The menu lists only
    // names ending in ".vlp" exactly (file names are case-sensitive here).
    const auto target = chosen.getFileName().endsWith (presetExtension)
                            ? chosen
                            : chosen.getSiblingFile (chosen.getFileName() + presetExtension);

    auto save = [window = juce::Component::SafePointer<VeskPluginWindow> (this), target] {
        if (window == nullptr)
            return;
        const auto path = target.getFullPathName();
        const auto error = window->processor->savePresetFile (path);
        if (error.isNotEmpty())
        {
            showWarningDialog (window.getComponent(), "Error whilst saving", error);
            return;
        }
        window->presetChooser.setCurrentPreset (path, false, true);
        window->processor->editorState.currentPresetPath = path;
    };

    // The dialog asked about the name it was given, not about the one with the extension.
    if (target != chosen && target.exists())
        showConfirmDialog (this, "Replace File",
                           "\"" + target.getFileName() + "\" already exists. Do you want to replace it?", save);
    else
        save();
}

void VeskPluginWindow::confirmDeletePreset()
{
    const auto name = corvel::ComboboxSubmenu::displayNameOf (presetChooser.getCurrentPresetPath());
    showConfirmDialog (this, "Delete Preset", "Are you sure you want to delete " + name + "?",
                       [this] { deleteCurrentPreset(); });
}

void VeskPluginWindow::deleteCurrentPreset()
{
    const auto path = presetChooser.getCurrentPresetPath();
    // A current preset whose path is not absolute has no file to delete here; the menu is rebuilt
    // all the same.
    if (juce::File::isAbsolutePath (path))
        juce::File (path).deleteFile();
    // At once, not deferred: a deferred rebuild leaves no preset current until it runs.
    presetChooser.rebuildMenu (false);
}

// --- notices -----------------------------------------------------------------------

void VeskPluginWindow::showNotifications()
{
    // The window keeps its rows between openings, so without this the notices would be added a
    // second time.
    notificationWindow.clearNotifications();

    settings.loadGlobal();
    // Read afresh from the settings at each opening; a switch that was never stored counts as on.
    if (! settings.getGlobalBool (corvel::PluginNotifications::switchKey(), true))
    {
        notificationWindow.addNotification (switchedOffTitle, switchedOffMessage, "#", corvel::plainNoticeKeyword);
        notificationWindow.show();
        // Leaves before the badge and the unseen count are cleared, so unread notices stay unread
        // while the switch is off.
        return;
    }

    auto& notices = processor->getNotifications();
    const auto items = notices.getItems();
    for (const auto& item : items)
        notificationWindow.addNotification (item.title, item.message, item.link, item.identifier);
    if (items.isEmpty())
        notificationWindow.addNotification (nothingNewTitle, nothingNewMessage, "#", corvel::plainNoticeKeyword);

    notificationWindow.show();
    notificationBadge.setAmount (0);
    // The badge is only the display. buildTopBar() sets it from the stored count, so without this
    // the old number would return with the next build.
    notices.clearUnseen();
}
