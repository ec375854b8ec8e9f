// labels: gui
// The top bar: where each member sits and what it is called, twice built; its pictures
// and a screenshot; the logo menu and its links; stepping through the presets; saving
// (cancelled, renamed, replaced, failed) and deleting; the notices overlay and badge;
// the on/off switch that is never locked.
#include "EditorFixture.h"
#include "notifications/NotificationIcons.h"

#include <gtest/gtest.h>

using tavo::test::runMessageLoopFor;
using tavo::test::runMessageLoopUntil;

namespace
{
// Shared set-up for the top bar tests. Each test gets an emptied presets folder and the notices
// switched on, then writes the presets and processor state it needs, and only after that calls
// open(), because the window picks up the current preset and the badge number while it is being
// built.
class TopBar : public tavo::test::GuiTest
{
protected:
    // The body runs after the members are constructed, so the folder is emptied once the fixture
    // already exists. The switch is set here as well because it lives in the global settings file,
    // where a test that turned it off would otherwise pass that on to the next one.
    TopBar()
    {
        presets.deleteRecursively();
        presets.createDirectory();
        setNotificationsSwitch (true);
    }

    ~TopBar() override { presets.deleteRecursively(); }

    // A real preset of the processor's current sound.
    juce::File writePreset (const juce::String& relativePath)
    {
        // The path may name a subfolder, as "Keys/Organ.vlp" does. An empty string from
        // savePresetFile means success and anything else is the error text. EXPECT is used because
        // a GoogleTest ASSERT can't stand in a function that returns a value.
        const auto file = presets.getChildFile (relativePath);
        EXPECT_TRUE (f.processor->savePresetFile (file.getFullPathName()).isEmpty()) << relativePath;
        return file;
    }

    static void setNotificationsSwitch (bool on)
    {
        // Loads before changing the one key, so the save writes the other global values back as
        // they were read. The function returns void so that ASSERT_TRUE can be used in it.
        corvel::CorvelSettings settings;
        settings.loadGlobal();
        settings.setGlobalInt (corvel::PluginNotifications::switchKey(), on ? 1 : 0);
        ASSERT_TRUE (settings.saveGlobal());
    }

    // Clicks as the framework does for a press: the button's own listeners and action.
    static void click (juce::Button& button)
    {
        // triggerClick only posts a message, so the click happens while the message loop runs
        // below. JUCE calls a button's listeners before onClick, so once the flag is set the
        // listeners have run too, and the wait returns after the wrapped action has finished.
        bool clicked = false;
        const auto previous = button.onClick;
        button.onClick = [&] { clicked = true; if (previous) previous(); };
        button.triggerClick();
        runMessageLoopUntil ([&] { return clicked; }, 2000);
        // The wrapper refers to locals of this function, so it must be taken off again before
        // returning, even when the wait timed out.
        button.onClick = previous;
    }

    // Opening is left to the test and not done in the constructor, so that presets and editorState
    // can be prepared first.
    VeskPluginWindow& open()
    {
        f.open();
        return f.window();
    }

    const juce::File presets = corvel::CorvelSettings().getPresetsFolder();
    EditorFixture f;
};

// Average brightness of the picture's visible pixels.
float brightnessOf (const juce::Image& image)
{
    // Each pixel counts by its opacity, so the transparent area around a glyph doesn't darken the
    // result: one opaque white pixel beside one fully transparent pixel gives 1.0, not 0.5. A
    // picture with nothing visible gives 0 instead of a division by zero.
    double sum = 0.0, weight = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getBrightness() * c.getFloatAlpha();
            weight += c.getFloatAlpha();
        }
    return weight > 0.0 ? static_cast<float> (sum / weight) : 0.0f;
}
} // namespace

TEST_F (TopBar, EveryMemberSitsAtItsPlaceWithItsTitleOnceAfterTwoRuns)
{
    auto& w = open();
    // A second build on top of the one made by opening. Members that were added again, or
    // drawables left over from the first run, show up in the counts below.
    w.rebuildPanels();

    struct Row { juce::Component* component; juce::Rectangle<int> bounds; const char* title; };
    // Bounds are in the window's own 1200 x 625 coordinates, whatever scale the editor has. An
    // empty title marks the parts that are decoration and not controls.
    const Row rows[] = {
        { &w.background, { 0, 0, 1200, 625 }, "" },
        { &w.presetBoxFrame, { 438, 8, 322, 29 }, "" },
        { &w.previousButton, { 440, 9, 21, 12 }, "Prev Preset" },
        { &w.nextButton, { 440, 23, 21, 12 }, "Next Preset" },
        { &w.presetChooser, { 461, 9, 202, 25 }, "Preset Box" },
        { &w.saveButton, { 664, 9, 31, 25 }, "Save Preset" },
        { &w.deleteButton, { 696, 9, 31, 25 }, "Delete Preset" },
        { &w.randomizerButton, { 728, 9, 31, 25 }, "Randomizer" },
        { &w.rightBoxFrame, { 1100, 8, 92, 29 }, "" },
        { &w.notificationsButton, { 1105, 12, 20, 20 }, "Notifications" },
        { &w.notificationBadge, { 1117, 9, 11, 16 }, "" },
        { &w.optionsButton, { 1135, 12, 20, 20 }, "Options" },
        { &w.bypassButton, { 1165, 12, 20, 20 }, "Bypass" },
    };
    const auto& children = w.getChildren();
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.component->getBounds(), row.bounds) << row.title;
        EXPECT_EQ (row.component->getTitle(), row.title);
        EXPECT_TRUE (row.component->isVisible()) << row.title;
        EXPECT_EQ (std::count (children.begin(), children.end(), row.component), 1) << row.title << " a child once";
    }
    // The bypass button is also kept in a separate list of controls, which a rebuild must not fill
    // twice.
    EXPECT_EQ (std::count (w.buttonControls.begin(), w.buttonControls.end(), &w.bypassButton), 1);
    EXPECT_EQ (children.getFirst(), &w.background) << "behind everything";
    // The point lies in both components: the badge covers x 1117 to 1127 and y 9 to 24, the bell x
    // 1105 to 1124 and y 12 to 31. The bell is found only because the badge lets clicks through,
    // which the loop below checks directly.
    EXPECT_EQ (w.getComponentAt (1120, 14), &w.notificationsButton) << "a press on the badge reaches the bell";
    for (juce::Component* passive : { static_cast<juce::Component*> (&w.background), static_cast<juce::Component*> (&w.notificationBadge) })
    {
        bool self = true, itsChildren = true;
        passive->getInterceptsMouseClicks (self, itsChildren);
        EXPECT_FALSE (self || itsChildren);
    }

    for (auto* frame : { &w.presetBoxFrame, &w.rightBoxFrame })
    {
        EXPECT_EQ (frame->fillColour, juce::Colour (0xff232323));
        EXPECT_EQ (frame->outlineColour, juce::Colour (0xff0a0a0b));
        EXPECT_EQ (frame->lowerOutlineColour, juce::Colour (0xb2333535));
    }
    EXPECT_TRUE (w.notificationsButton.getClickingTogglesState());
    EXPECT_EQ (&w.presetChooser.getLookAndFeel(), &f.processor->getLookAndFeel());

    // Logo and lettering: the last run's drawables only, fitted into their places,
    // and the click area over both.
    ASSERT_NE (w.logoDrawable, nullptr);
    ASSERT_NE (w.titleDrawable, nullptr);
    int drawables = 0;
    for (auto* child : children)
        drawables += dynamic_cast<juce::Drawable*> (child) != nullptr ? 1 : 0;
    // One logo and one lettering. A count of 4 would mean that the first run's pair is still among
    // the children.
    EXPECT_EQ (drawables, 2);
    const auto logo = w.logoDrawable->getBoundsInParent();
    const auto title = w.titleDrawable->getBoundsInParent();
    // The drawable keeps its proportions inside the 35 x 35 place, so it may be smaller than that.
    // The extra pixel on each side allows for rounding to whole pixels. The centre follows from
    // integer halves: 7 + 17 = 24 and 5 + 17 = 22.
    EXPECT_TRUE (juce::Rectangle<int> (7, 5, 35, 35).expanded (1).contains (logo)) << logo.toString();
    EXPECT_EQ (logo.getCentre(), juce::Point<int> (24, 22));
    EXPECT_TRUE (juce::Rectangle<int> (44, 16, 80, 15).expanded (1).contains (title)) << title.toString();
    EXPECT_EQ (title.getX(), 44);
    const auto area = w.logoClickArea.getBounds();
    // The width is set to 0 on purpose, so that only the x, y and height are compared. The width
    // depends on where the lettering ends, so the next two checks bound it instead: it must cover
    // the title and stop before the preset box at x 438.
    EXPECT_EQ (area.withWidth (0), juce::Rectangle<int> (0, 0, 0, 46));
    EXPECT_GE (area.getRight(), title.getRight());
    EXPECT_LT (area.getRight(), w.presetBoxFrame.getX());
    EXPECT_EQ (w.logoClickArea.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // The notices panel hangs from the bell: right edge 1124, 24 below y 15.
    w.notificationWindow.addNotification ("t", "m", "#", "x");
    w.notificationWindow.show();
    EXPECT_EQ (w.notificationWindow.getPanelArea(), juce::Rectangle<float> (824.5f, 39.5f, 289.0f, 65.0f));
}

TEST_F (TopBar, ButtonPicturesHaveTheirPixelSizesAndTheOnPictureIsLighter)
{
    auto& w = open();
    struct Row { VeskPluginWindow::TopBarIcon icon; int width, height; };
    // The pictures hold two pixels for each logical one, so they stay sharp at double scale: the
    // 21 x 12 arrows have 42 x 24 pictures, the 31 x 25 buttons 62 x 50 and the 20 x 20 buttons 40
    // x 40.
    const Row rows[] = {
        { VeskPluginWindow::prevIcon, 42, 24 },   { VeskPluginWindow::nextIcon, 42, 24 },
        { VeskPluginWindow::saveIcon, 62, 50 },   { VeskPluginWindow::deleteIcon, 62, 50 },
        { VeskPluginWindow::randomIcon, 62, 50 }, { VeskPluginWindow::bellIcon, 40, 40 },
        { VeskPluginWindow::moreIcon, 40, 40 },   { VeskPluginWindow::bypassIcon, 40, 40 },
    };
    for (const auto& row : rows)
    {
        const auto& pair = w.topBarIcons[static_cast<size_t> (row.icon)];
        for (const auto& image : { pair.off, pair.on })
        {
            EXPECT_EQ (image.getWidth(), row.width) << row.icon;
            EXPECT_EQ (image.getHeight(), row.height) << row.icon;
        }
        // The margin of 0.1 asks for a difference that can be seen, on a brightness scale from 0
        // to 1. Two equal pictures would fail.
        EXPECT_LT (brightnessOf (pair.off) + 0.1f, brightnessOf (pair.on)) << row.icon;
    }
}

TEST_F (TopBar, ScreenshotShowsEveryButtonOnItsFrame)
{
    // Set before open(), because the chooser looks up the current preset while the window is being
    // built.
    f.processor->editorState.currentPresetPath = writePreset ("Warm Pad.vlp").getFullPathName();
    auto& w = open();
    EXPECT_EQ (w.presetChooser.getNameLabel().getText(), "Warm Pad");
    // The strip starts at 0, 0 and is taken at scale 1, so a pixel position in the image equals a
    // position in the window. The pixel checks below rely on that.
    const auto image = tavo::test::snapshot (w).getClippedImage ({ 0, 0, 1200, VeskPluginWindow::topBarHeight });
    tavo::test::writePng (image, "top-bar");
    // At double scale the window is 2400 pixels wide, so the strip is written as two halves of
    // 1200.
    const auto large = tavo::test::snapshot (w, 2.0f);
    tavo::test::writePng (large.getClippedImage ({ 0, 0, 1200, 90 }), "top-bar-2x-left");
    tavo::test::writePng (large.getClippedImage ({ 1200, 0, 1200, 90 }), "top-bar-2x-right");

    // Each picture stands out from the dark frame behind it.
    for (auto* button : { &w.previousButton, &w.nextButton, &w.saveButton, &w.deleteButton, &w.randomizerButton,
                          &w.notificationsButton, &w.optionsButton, &w.bypassButton })
    {
        // Counts pixels brighter than 0.35, well above the frame's dark fill. At least a twelfth
        // of the button's area must be lit, in whole numbers: 21 pixels for an arrow (252 / 12),
        // 33 for the bell (400 / 12) and 64 for the save button (775 / 12).
        int lit = 0;
        const auto b = button->getBounds();
        for (int y = b.getY(); y < b.getBottom(); ++y)
            for (int x = b.getX(); x < b.getRight(); ++x)
                lit += image.getPixelAt (x, y).getBrightness() > 0.35f ? 1 : 0;
        EXPECT_GE (lit, b.getWidth() * b.getHeight() / 12) << button->getTitle();
    }
    // The frames' fill between the chooser and the save button.
    EXPECT_TRUE (tavo::test::pixelIs (image, 663, 30, juce::Colour (0xff232323), 6));
    // The instrument is on by default: the switch shows its lit picture.
    EXPECT_TRUE (w.bypassButton.getToggleState());
    EXPECT_EQ (w.bypassButton.getCurrentImage().getPixelAt (20, 30), w.topBarIcons[VeskPluginWindow::bypassIcon].on.getPixelAt (20, 30));
}

TEST_F (TopBar, LogoMenuLinksToTheMakersPages)
{
    auto& w = open();
    // Built a second time so that entries appended to an old menu would appear twice in the
    // description.
    w.rebuildPanels();
    EXPECT_EQ (tavo::test::describeMenu (w.logoMenu),
               "www.velmora.example {action} icon\n"
               "---\n"
               "Join our Discord server {action} icon\n"
               "Follow us on Instagram {action} icon\n"
               "Follow us on Bluesky {action} icon\n"
               "Follow us on Facebook {action} icon\n"
               "Watch us on Youtube {action} icon\n");
    const auto options = w.logoMenuOptions();
    EXPECT_EQ (options.getStandardItemHeight(), 24);
    EXPECT_EQ (options.getTargetComponent(), &w.logoClickArea);

    juce::StringArray opened;
    // Replaces the real opener, so no browser starts and the addresses are recorded in menu order.
    w.webLinkOpener = [&] (const juce::String& address) { opened.add (address); };
    for (juce::PopupMenu::MenuItemIterator it (w.logoMenu); it.next();)
        if (it.getItem().action != nullptr)
            it.getItem().action();
    const auto& links = VeskPluginWindow::makerLinks();
    const juce::StringArray expected { links.website, links.discord, links.instagram, links.bluesky, links.facebook, links.youtube };
    EXPECT_EQ (opened, expected);
    EXPECT_EQ (links.website, "https://www.velmora.example");
    for (const auto& address : opened)
        EXPECT_TRUE (address.startsWith ("https://www.velmora.example")) << address;

    // Nothing but a web page reaches the opener.
    opened.clear();
    // A file address, something shaped like a command-line option, an empty string and a script
    // address. openWebLink must drop each of them before it calls the opener, so the list stays
    // empty.
    for (const char* address : { "file:///etc/passwd", "--help", "", "javascript:alert(1)" })
        w.openWebLink (address);
    EXPECT_TRUE (opened.isEmpty()) << opened.joinIntoString (", ");
}

TEST_F (TopBar, PreviousAndNextWrapAndTheFirstRunFindsTheCurrentPreset)
{
    writePreset ("A Pad.vlp");
    const auto bass = writePreset ("Bass.vlp");
    writePreset ("Init.vlp");
    writePreset ("Keys/Organ.vlp");
    f.processor->editorState.currentPresetPath = bass.getFullPathName();

    auto& w = open();
    auto& chooser = w.presetChooser;
    const auto& paths = chooser.getPresetPaths();
    ASSERT_EQ (paths.size(), 4);
    // Folders first, then the root's presets: Keys/Organ, A Pad, Bass, Init.
    EXPECT_EQ (chooser.getCurrentPresetPath(), bass.getFullPathName()) << "found on the first run";
    EXPECT_EQ (chooser.getNameLabel().getText(), "Bass");

    // Indices count from 1, and the start is Bass at 3. Next gives 4, next again wraps to 1,
    // previous wraps back to 4, then come 3 and 2. Hence the index - 1 when reading from paths.
    const struct { juce::Button* button; int index; } steps[] = {
        { &w.nextButton, 4 }, { &w.nextButton, 1 }, { &w.previousButton, 4 }, { &w.previousButton, 3 }, { &w.previousButton, 2 },
    };
    for (const auto& step : steps)
    {
        click (*step.button);
        EXPECT_EQ (chooser.getCurrentIndex(), step.index) << step.button->getTitle();
        EXPECT_EQ (chooser.getNameLabel().getText(), corvel::ComboboxSubmenu::displayNameOf (paths[step.index - 1]));
        // The window loads what the chooser announces.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return f.processor->editorState.currentPresetPath == paths[step.index - 1]; }, 2000))
            << step.index;
    }

    // Every preset gone from disk: a step names none, and the loaded sound stays.
    presets.deleteRecursively();
    presets.createDirectory();
    // The cutoff stands for the loaded sound: if a step with no presets loaded or reset anything,
    // this value could change.
    const float cutoff = f.parameter (VeskParam::vcfFrequency).getValue();
    for (auto* button : { &w.previousButton, &w.nextButton })
    {
        // Put back for each button. After the first pass the path is empty, so without this line
        // the wait below would succeed at once for the second button and prove nothing.
        f.processor->editorState.currentPresetPath = bass.getFullPathName();
        click (*button);
        EXPECT_EQ (chooser.getNameLabel().getText(), "") << button->getTitle();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return f.processor->editorState.currentPresetPath.isEmpty(); }, 2000))
            << button->getTitle() << ": no preset is current";
        EXPECT_EQ (f.parameter (VeskParam::vcfFrequency).getValue(), cutoff) << button->getTitle();
    }
}

TEST_F (TopBar, SaveDialogStartsAtTheCurrentPresetOrInThePresetsFolder)
{
    auto& w = open();
    corvel::FileChooserRequest seen;
    // Keeps the request and never replies, so no native dialog opens and nothing is saved. Only
    // what the dialog would have been asked for is examined.
    w.fileChooser.setLauncher ([&] (const corvel::FileChooserRequest& r, auto) { seen = r; });

    w.showSavePresetDialog();
    EXPECT_EQ (seen.initialFileOrDirectory, presets);
    EXPECT_EQ (seen.filePatterns, "*.vlp");
    EXPECT_EQ (seen.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                               | juce::FileBrowserComponent::warnAboutOverwriting);
    EXPECT_TRUE (seen.title.isNotEmpty());

    const auto lead = writePreset ("Lead.vlp");
    w.presetChooser.setCurrentPreset (lead.getFullPathName(), false, true);
    w.showSavePresetDialog();
    EXPECT_EQ (seen.initialFileOrDirectory, lead);
}

TEST_F (TopBar, SavingWritesListsAndMakesCurrentOrWarnsAndKeepsTheCurrentPreset)
{
    const auto before = writePreset ("Before.vlp");
    f.processor->editorState.currentPresetPath = before.getFullPathName();
    auto& w = open();
    juce::Array<juce::File> answerWith;
    // Replies at once with whatever answerWith holds at that moment. It is captured by reference,
    // so each case only has to change the array. An empty array stands for a cancelled dialog.
    w.fileChooser.setLauncher ([&] (const corvel::FileChooserRequest&, auto reply) { reply (answerWith); });

    // A folder that carries a preset's name: the path is taken but can't be written as a file,
    // which forces the failing case.
    presets.getChildFile ("Folder.vlp").createDirectory();
    const struct
    {
        const char* name;
        const char* chosen;   // relative to the presets folder; nullptr: cancelled
        const char* written;  // the file that becomes current; nullptr: none
    } cases[] = {
        { "cancelled", nullptr, nullptr },
        { "a full name", "Bass.vlp", "Bass.vlp" },
        { "no extension", "Sub/Pluck", "Sub/Pluck.vlp" },
        { "a dotted name", "Pad.2", "Pad.2.vlp" },
        { "upper-case extension", "LOUD.VLP", "LOUD.VLP.vlp" },
        { "a folder at the path", "Folder.vlp", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Counts files only, subfolders included, so the "Folder.vlp" directory doesn't enter the
        // number.
        const auto filesBefore = presets.findChildFiles (juce::File::findFiles, true).size();
        const auto currentBefore = w.presetChooser.getCurrentPresetPath();
        answerWith.clear();
        if (c.chosen != nullptr)
            answerWith.add (presets.getChildFile (c.chosen));
        w.showSavePresetDialog();
        runMessageLoopFor (20);

        // Cancelling and failing must both leave the files, the chooser and the processor as they
        // were. They differ in one point: only a failed save shows a warning, which is answered
        // here so that it doesn't stay open into later steps.
        if (c.written == nullptr)
        {
            EXPECT_EQ (presets.findChildFiles (juce::File::findFiles, true).size(), filesBefore);
            EXPECT_EQ (w.presetChooser.getCurrentPresetPath(), currentBefore);
            EXPECT_EQ (f.processor->editorState.currentPresetPath, currentBefore);
            if (c.chosen != nullptr)
            {
                auto* warning = findAlert ("Error whilst saving");
                ASSERT_NE (warning, nullptr);
                EXPECT_TRUE (alertMessage (*warning).isNotEmpty());
                answer (warning, 0);
            }
            continue;
        }
        const auto file = presets.getChildFile (c.written);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (w.presetChooser.getCurrentPresetPath(), file.getFullPathName());
        EXPECT_TRUE (w.presetChooser.getPresetPaths().contains (file.getFullPathName()));
        EXPECT_EQ (w.presetChooser.getNameLabel().getText(), corvel::ComboboxSubmenu::displayNameOf (file.getFullPathName()));
        EXPECT_EQ (f.processor->editorState.currentPresetPath, file.getFullPathName());
    }
}

TEST_F (TopBar, ANameTheExtensionTurnsIntoAnExistingFileIsAskedAboutFirst)
{
    const auto existing = presets.getChildFile ("Bass.vlp");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    auto& w = open();
    // The dialog's own overwrite warning looks at the chosen name "Bass", which doesn't exist. The
    // clash appears only after the extension is added, so the window has to ask for itself.
    w.fileChooser.setLauncher ([&] (const corvel::FileChooserRequest&, auto reply) { reply ({ presets.getChildFile ("Bass") }); });

    // Refusal (0) comes first, while the old text is still there to be kept. Agreeing (1) then
    // overwrites it. In the other order the refusal would have nothing left to protect.
    for (const int result : { 0, 1 })
    {
        w.showSavePresetDialog();
        runMessageLoopFor (20);
        auto* question = findAlert ("Replace File");
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (alertMessage (*question), "\"Bass.vlp\" already exists. Do you want to replace it?");
        answer (question, result);
        runMessageLoopFor (20);
        EXPECT_EQ (existing.loadFileAsString() == "keep me", result == 0) << result;
    }
    EXPECT_EQ (w.presetChooser.getCurrentPresetPath(), existing.getFullPathName());
}

TEST_F (TopBar, DeleteAsksByNameAndOnOkRemovesThePresetFromDiskAndMenu)
{
    const auto bass = writePreset ("Bass.vlp");
    const auto lead = writePreset ("Lead.vlp");
    f.processor->editorState.currentPresetPath = bass.getFullPathName();
    auto& w = open();

    // Refusing first shows that the preset stays on disk and in the menu, and leaves it there for
    // the second pass to delete.
    for (const int result : { 0, 1 })
    {
        click (w.deleteButton);
        auto* question = findAlert ("Delete Preset");
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (alertMessage (*question), "Are you sure you want to delete Bass?");
        answer (question, result);
        EXPECT_EQ (bass.existsAsFile(), result == 0) << result;
        EXPECT_EQ (w.presetChooser.getPresetPaths().contains (bass.getFullPathName()), result == 0) << result;
    }
    // Rebuilt at once: nothing is current, and the next step starts at the first preset.
    EXPECT_EQ (w.presetChooser.getCurrentIndex(), 0);
    EXPECT_TRUE (lead.existsAsFile());
    EXPECT_EQ (f.processor->editorState.currentPresetPath, bass.getFullPathName()) << "the processor is not touched";
    click (w.nextButton);
    EXPECT_EQ (w.presetChooser.getCurrentPresetPath(), lead.getFullPathName());
}

TEST_F (TopBar, NotificationsShowTheNoticesOrOneFixedRowAndClearTheBadge)
{
    const auto cache = juce::File (corvel::CorvelSettings().getNewsCacheFile());
    auto& w = open();
    auto& notices = f.processor->getNotifications();
    // Wait for the fetch (to a closed port here) to end, so it cannot overwrite what follows.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! notices.isThreadRunning(); }, 10000));
    // A hand-written cache takes the place of a fetched one. Version 9.1.0 yields one unseen
    // notice, and the later 1.2.0 yields none. Writing the file alone changes nothing: parseCache
    // has to read it.
    ASSERT_TRUE (cache.replaceWithText ("<VelmoraNotice version=\"9.1.0\" id=\"update-910\"/>"));
    notices.parseCache();
    ASSERT_EQ (notices.getUnseen(), 1);
    // The badge takes its number while the panels are built, so the newly parsed notice needs a
    // rebuild to show.
    w.rebuildPanels();
    EXPECT_EQ (w.notificationBadge.getAmount(), 1) << "the badge shows the unseen flag when built";

    // Flattens each row to "text | link", so one string comparison covers both. A row that leads
    // nowhere has the link "#".
    const auto rowsShown = [&w] {
        juce::StringArray rows;
        auto& list = w.notificationWindow.getList();
        for (int i = 0; i < list.getNumRows(); ++i)
            rows.add (list.getRow (i)->text.getText().trim() + " | " + list.getRow (i)->link);
        return rows;
    };

    // Switched off: one fixed row that opens nothing; the badge keeps its number.
    setNotificationsSwitch (false);
    click (w.notificationsButton);
    ASSERT_EQ (rowsShown().size(), 1);
    EXPECT_TRUE (rowsShown()[0].endsWith (" | #"));
    EXPECT_TRUE (w.notificationWindow.isVisible());
    // With the switch off the notice itself was not shown, so it must not count as seen: both the
    // badge and the unseen flag stay at 1.
    EXPECT_EQ (w.notificationBadge.getAmount(), 1);
    EXPECT_EQ (notices.getUnseen(), 1);
    // Kept for the end of the test, where the row for "nothing new" must read differently from the
    // row for "switched off".
    const auto offRow = rowsShown()[0];

    // On, with the notice: its own row; seen now.
    setNotificationsSwitch (true);
    w.showNotifications();
    EXPECT_EQ (rowsShown(), juce::StringArray ("New Version Available: v.9.1.0\nLog in to your account to download the new version. | "
                                               + juce::String (corvel::PluginNotifications::accountPageAddress)));
    EXPECT_EQ (w.notificationBadge.getAmount(), 0);
    EXPECT_EQ (notices.getUnseen(), 0);

    // On, with nothing new: one fixed row of its own.
    ASSERT_TRUE (cache.replaceWithText ("<VelmoraNotice version=\"1.2.0\" id=\"update-120\"/>"));
    notices.parseCache();
    ASSERT_EQ (notices.getNumItems(), 0);
    w.showNotifications();
    ASSERT_EQ (rowsShown().size(), 1);
    EXPECT_TRUE (rowsShown()[0].endsWith (" | #"));
    EXPECT_NE (rowsShown()[0], offRow);
    EXPECT_EQ (corvel::notificationIconFor (corvel::plainNoticeKeyword), corvel::NotificationIcon::notice);
}

TEST_F (TopBar, TheOnOffSwitchIsNeverLockedAndAsksForAllNotesOff)
{
    auto& w = open();
    auto& bypass = w.bypassButton;
    EXPECT_EQ (bypass.getParameter(), &f.processor->boolParameter (VeskParam::bypass));
    EXPECT_FALSE (bypass.lockEnabled);
    // The locked flag is set although lockEnabled is false. What counts is that the lock can't be
    // seen or reached: its icon is hidden and the rebuilt context menu has no such entry.
    EXPECT_TRUE (bypass.locked);
    EXPECT_FALSE (bypass.getLockIcon().isVisible());
    bypass.rebuildPopupMenu();
    EXPECT_FALSE (tavo::test::describeMenu (bypass.getContextMenu()).contains ("Lock"));

    // Writes down value changes and gesture marks in one list, so their order can be checked: a
    // host expects a change to lie between the begin and the end of its gesture.
    struct Watch : juce::AudioProcessorParameter::Listener
    {
        juce::StringArray events;
        void parameterValueChanged (int, float value) override { events.add ("value " + juce::String (value)); }
        void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
    } watch;
    auto& parameter = f.processor->boolParameter (VeskParam::bypass);
    // True means that the instrument is on, so the first click must report the value 0 and the
    // second must switch it back on.
    ASSERT_TRUE (parameter.get());
    parameter.addListener (&watch);

    ASSERT_FALSE (f.processor->isAllNotesOffRequested());
    click (bypass);
    EXPECT_TRUE (f.processor->isAllNotesOffRequested());
    EXPECT_EQ (watch.events.joinIntoString (", "), "begin, value 0, end");
    EXPECT_FALSE (parameter.get());

    // Takes the pending request away. Otherwise the flag left by the first click would satisfy the
    // check after the second.
    f.processor->takeAllNotesOffRequest();
    click (bypass);
    EXPECT_TRUE (f.processor->isAllNotesOffRequested());
    EXPECT_TRUE (parameter.get());
    // The listener is a local and the parameter outlives it, so it must be removed before the test
    // ends.
    parameter.removeListener (&watch);
}

TEST_F (TopBar, TheBellShowsOnWhileTheNoticesAreOpen)
{
    auto& w = open();
    // Three refresh intervals leave room for at least one timer update of the bell, even when a
    // tick comes late.
    const auto tick = [this] { runMessageLoopFor (3 * f.processor->editorState.uiRefreshIntervalMs); };
    click (w.notificationsButton);
    ASSERT_TRUE (w.notificationWindow.isVisible());
    // The panel fades in. Waiting for full opacity lets the opening finish before the bell is
    // examined and the notices are closed again.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return w.notificationWindow.getAlpha() == 1.0f; }, 2000));
    tick();
    EXPECT_TRUE (w.notificationsButton.getToggleState());

    // A press on the darkened area closes the notices; the bell follows at the next tick.
    w.notificationWindow.mouseDown (tavo::test::mouseEventFor (w.notificationWindow, { 100.0f, 300.0f }));
    ASSERT_FALSE (w.notificationWindow.isVisible());
    tick();
    EXPECT_FALSE (w.notificationsButton.getToggleState());

    // Clicked twice without the notices open in between, it still shows them and lights.
    click (w.notificationsButton);
    tick();
    EXPECT_TRUE (w.notificationsButton.getToggleState());
}
