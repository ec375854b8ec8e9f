// labels: gui
// The options menu as a plug-in and as the standalone program build it: its tree, its
// ticks for stored values, and each item's action read back from the settings files
// in the test's HOME (the maker-wide ones across a new processor too); the clipboard
// round trip and foreign text pasted; the preset import with its boxes and menu refresh.
#include "EditorFixture.h"
#include "presetimport/ForeignPresetImport.h"
#include "standalone/CorvelStandaloneFilterWindow.h"

#include <gtest/gtest.h>

using tavo::test::describeMenu;
using tavo::test::runMessageLoopFor;
using tavo::test::runMessageLoopUntil;

namespace
{
// Each test starts from no settings files at all.
struct NoSettingsFiles
{
    // Works by its constructor alone: an instance has to be built before whatever reads the
    // settings.
    NoSettingsFiles() { corvel::CorvelSettings().getSettingsFolder().deleteRecursively(); }
};

// Descends one text of the path per level and takes the first item that matches there, without
// trying later ones of the same name. Null means a text was not found or an item on the way has no
// submenu. The pointer refers into the menu and is good until that menu is rebuilt.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::StringArray& path, int depth = 0)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text != path[depth] || item.isSeparator)
            continue;
        if (depth == path.size() - 1)
            return &item;
        return item.subMenu != nullptr ? findItem (*item.subMenu, path, depth + 1) : nullptr;
    }
    return nullptr;
}

// The texts of the ticked items directly inside the submenu at path.
juce::StringArray tickedIn (const juce::PopupMenu& menu, const juce::StringArray& path)
{
    juce::StringArray ticked;
    const auto* submenu = findItem (menu, path);
    // A marker instead of an empty list, since several cases expect no ticks at all and a mistyped
    // path would otherwise pass as one of them.
    if (submenu == nullptr || submenu->subMenu == nullptr)
        return { "<no submenu>" };
    for (juce::PopupMenu::MenuItemIterator it (*submenu->subMenu); it.next();)
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    return ticked;
}

// Handles several boxes one after the other. Each answer has to put its box out of findAlert's
// reach, or the loop would not end.
void closeAlerts()
{
    while (auto* box = findAlert())
        answer (box, 0);
}

// Reads through a fresh CorvelSettings, so the result is what was written to the file and not what
// the window or processor holds in memory. "<absent>" tells a missing key from an empty value.
juce::String productValue (const juce::String& key)
{
    corvel::CorvelSettings settings;
    return settings.loadProduct().getStringAttribute (key, "<absent>");
}

// The same for the settings shared between products, which live apart from the product's own: a
// key stored in the wrong place shows up here as "<absent>".
juce::String makerWideValue (const juce::String& key)
{
    corvel::CorvelSettings settings;
    return settings.loadGlobal().getStringAttribute (key, "<absent>");
}

// Keeps the index of each change in order, repeats included, and counts gesture starts, so a test
// can tell a plain host notification from one wrapped in a gesture.
struct ParameterWatch : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.add (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    juce::Array<int> changed;
    int gestures = 0;
};

// Opens a plug-in editor for every test. Tests go through build() and choose(), which renew the
// menu first, so ticks and actions reflect the current state.
class OptionsMenu : public tavo::test::GuiTest
{
protected:
    OptionsMenu() { f.open(); }

    VeskPluginWindow& window() { return f.window(); }
    VeskProcessor& processor() { return *f.processor; }

    // Returns the window's own menu object, refilled on each call. Item pointers from an earlier
    // findItem must not be used after the next build() or choose().
    const juce::PopupMenu& build()
    {
        window().buildOptionsMenu();
        return window().optionsMenu;
    }

    // Builds the menu as the options button does and runs the item's own action.
    void choose (const juce::StringArray& path)
    {
        const auto* item = findItem (build(), path);
        // A failed ASSERT returns from choose alone; the calling test carries on with the failure
        // recorded.
        ASSERT_NE (item, nullptr) << path.joinIntoString (" / ");
        ASSERT_TRUE (item->action != nullptr) << path.joinIntoString (" / ");
        item->action();
        // Some actions start a refresh of the images. Waiting here lets the next step begin with a
        // settled window, though the result is not checked, so a refresh that overruns the limit
        // does not fail by itself.
        runMessageLoopUntil ([this] { return ! window().isRefreshingImages(); }, 60000);
    }

    // Must stay above f. Members are built in declaration order, so the files are gone before the
    // fixture creates its processor; the other way round it could start with values left by an
    // earlier test.
    NoSettingsFiles noSettingsFiles;
    EditorFixture f;
};

// Expected lines for one image submenu, from -30% to +30% in steps of five. With the caption "0%"
// the seventh of the thirteen lines ends in " ticked"; a caption outside the list ticks nothing.
juce::String imageSteps (const juce::String& indent, const juce::String& tickedCaption)
{
    juce::String out;
    for (const char* caption : { "-30%", "-25%", "-20%", "-15%", "-10%", "-5%", "0%", "+5%", "+10%", "+15%", "+20%",
                                 "+25%", "+30%" })
        out << indent << caption << " {action}" << (tickedCaption == caption ? " ticked" : "") << "\n";
    return out;
}

// The expected plug-in tree with no settings stored: noise level 1, notifications on, scheme 1,
// both image values at 0% and a window size of 100%. A new item or a changed default has to be
// entered here; the standalone tree is derived from this text.
const juce::String pluginMenu = juce::String (
    "Global Settings >\n"
    "  Background Noise >\n"
    "    Off {action}\n"
    "    ---\n"
    "    Level 1 {action} ticked\n"
    "    Level 3 {action}\n"
    "    Level 6 {action}\n"
    "  LFO Trigger Momentary {action}\n"
    "  Velocity to VCF Envelope {action}\n"
    "  Soft Clip {action}\n"
    "---\n"
    "DCO LFO Extended {action}\n"
    "---\n"
    "Import Presets... {action}\n"
    "Clipboard >\n"
    "  Copy Preset {action}\n"
    "  Paste Preset {action}\n"
    "---\n"
    "Update Notifications {action} ticked\n"
    "Left-Handed Mouse {action}\n"
    "---\n"
    "GUI Acceleration (OpenGL) {action}\n"
    "Color Schemes >\n"
    "  1 {action} ticked\n"
    "  2 {action}\n"
    "  3 {action}\n"
    "  4 {action}\n"
    "  5 {action}\n"
    "  ---\n"
    "  Randomize {action}\n"
    "  ---\n"
    "  Reset {action}\n"
    "  ---\n"
    "  Import Schemes {action}\n"
    "  Export Schemes {action}\n"
    "Image >\n"
    "  Brightness >\n") + imageSteps ("    ", "0%") + "  Contrast >\n" + imageSteps ("    ", "0%")
    + "  ---\n"
      "  Reset {action}\n"
      "Window Size >\n"
      "  75% {action}\n"
      "  100% {action} ticked\n"
      "  125% {action}\n"
      "---\n"
      "Visit Website {action}\n"
      "About TAVO {action}\n";

// The lines the standalone menu has in addition. They end with their own separator, so the block
// can be inserted between two groups of the plug-in tree.
juce::String standaloneBlock()
{
    juce::String out = "Audio/MIDI Settings... {action}\nMIDI Channel >\n  All {action} ticked\n  ---\n";
    for (int c = 1; c <= 16; ++c)
        out << "  " << c << " {action}\n";
    return out + "---\n";
}
} // namespace

TEST_F (OptionsMenu, PluginTreeWithItsDefaultTicks)
{
    const auto& menu = build();
    EXPECT_EQ (describeMenu (menu), pluginMenu);

    const auto* global = findItem (menu, { "Global Settings" });
    ASSERT_NE (global, nullptr);
    EXPECT_NE (global->image, nullptr) << "the cogwheel icon";
    EXPECT_TRUE (global->isEnabled);
}

TEST_F (OptionsMenu, StandaloneTreeAddsTheDeviceSettingsAndTheMidiChannel)
{
    // The AudioProcessor constructor picks up this type, so it is set before the fixture exists
    // and put back right after. Left in place, it would also turn processors created later into
    // standalone ones.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    EditorFixture standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    standalone.open();
    ASSERT_TRUE (standalone.window().isStandalone());
    // The type belongs to each processor, so the editor opened by the test class is still a
    // plug-in.
    EXPECT_FALSE (window().isStandalone());

    standalone.window().buildOptionsMenu();
    // Separators inside submenus are indented, so "\n---\n" matches at the top level alone. Adding
    // 5, the length of that text, puts the cut just behind the separator line.
    const int firstSeparator = pluginMenu.indexOf ("\n---\n") + 5;  // the first one of the top level
    EXPECT_EQ (describeMenu (standalone.window().optionsMenu),
               pluginMenu.substring (0, firstSeparator) + standaloneBlock() + pluginMenu.substring (firstSeparator));
}

TEST_F (OptionsMenu, TicksFollowTheStoredValuesAndOddValuesTickNothing)
{
    // The setter is called directly, which lets in 2 and -1, levels the menu does not offer.
    struct NoiseCase { int level; juce::StringArray ticked; };
    for (const auto& c : { NoiseCase { 0, { "Off" } }, NoiseCase { 1, { "Level 1" } }, NoiseCase { 3, { "Level 3" } },
                           NoiseCase { 6, { "Level 6" } }, NoiseCase { 2, {} }, NoiseCase { -1, {} } })
    {
        processor().productSettings.setBackgroundNoise (c.level);
        EXPECT_EQ (tickedIn (build(), { "Global Settings", "Background Noise" }), c.ticked) << "noise " << c.level;
    }

    struct ImageCase { float value; juce::StringArray ticked; };
    // 0.42 lies outside the steps. 0.0500001f differs from 0.05f by far more than the spacing of
    // floats there, so a tick needs a match closer than one ten-millionth; a comparison with a
    // wide tolerance would tick +5%.
    for (const auto& c : { ImageCase { -0.3f, { "-30%" } }, ImageCase { 0.05f, { "+5%" } }, ImageCase { 0.3f, { "+30%" } },
                           ImageCase { 0.42f, {} }, ImageCase { 0.0500001f, {} } })
    {
        processor().editorState.brightness = c.value;
        // The opposite sign exercises the other half of the steps: brightness -0.3 goes with
        // contrast +0.3. The list is symmetric, so it is enough to compare the number of ticks.
        processor().editorState.contrast = -c.value;
        const auto& menu = build();
        EXPECT_EQ (tickedIn (menu, { "Image", "Brightness" }), c.ticked) << "brightness " << c.value;
        EXPECT_EQ (tickedIn (menu, { "Image", "Contrast" }).size(), c.ticked.size()) << "contrast " << -c.value;
    }

    struct ScaleCase { double scale; const char* ticked; };
    // Unlike the image steps, every scale here ticks one entry. From 0.99 to 1.01, both included,
    // it is 100%; 0.989 falls to 75% and 1.011 rises to 125%, so a window dragged to an odd size
    // still has a tick.
    for (const auto& c : { ScaleCase { 0.5, "75%" }, ScaleCase { 0.6, "75%" }, ScaleCase { 0.989, "75%" },
                           ScaleCase { 0.99, "100%" }, ScaleCase { 1.01, "100%" }, ScaleCase { 1.011, "125%" },
                           ScaleCase { 2.0, "125%" } })
    {
        processor().editorState.windowScale = c.scale;
        EXPECT_EQ (tickedIn (build(), { "Window Size" }), juce::StringArray (c.ticked)) << "scale " << c.scale;
    }

    for (int scheme = 0; scheme < 5; ++scheme)
    {
        // The stored index counts from 0 and the captions from 1, so index 0 ticks "1".
        processor().colourSchemes.colourSchemeIndex = scheme;
        EXPECT_EQ (tickedIn (build(), { "Color Schemes" }), juce::StringArray (juce::String (scheme + 1)));
    }

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    EditorFixture standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    standalone.open();
    struct ChannelCase { int channel; juce::StringArray ticked; };
    // -1 stands for all channels and 1 to 16 for themselves. 0 and 17 sit just outside either end
    // and must not fall back to "All".
    for (const auto& c : { ChannelCase { -1, { "All" } }, ChannelCase { 1, { "1" } }, ChannelCase { 16, { "16" } },
                           ChannelCase { 0, {} }, ChannelCase { 17, {} } })
    {
        standalone.processor->setMidiChannel (c.channel);
        standalone.window().buildOptionsMenu();
        EXPECT_EQ (tickedIn (standalone.window().optionsMenu, { "MIDI Channel" }), c.ticked) << "channel " << c.channel;
    }
}

TEST_F (OptionsMenu, ProductSettingsAreStoredWithTheirEffect)
{
    choose ({ "Global Settings", "Background Noise", "Off" });
    // Each choice is checked twice, in the processor for its effect now and in the file for the
    // next start.
    EXPECT_EQ (processor().productSettings.getBackgroundNoise(), 0);
    EXPECT_EQ (productValue ("BackgroundNoise"), "0");
    choose ({ "Global Settings", "Background Noise", "Level 6" });
    EXPECT_EQ (processor().productSettings.getBackgroundNoise(), 6);
    EXPECT_EQ (productValue ("BackgroundNoise"), "6");

    const auto& trigger = processor().boolParameter (VeskParam::lfoTrigger);
    // Looks the button up on each call, so no pointer is kept while a menu action runs.
    const auto triggerButton = [&]() -> corvel::CorvelButton* {
        for (auto* button : window().buttonControls)
            if (button->getParameter() == &trigger)
                return button;
        return nullptr;
    };
    ASSERT_NE (triggerButton(), nullptr);
    EXPECT_FALSE (triggerButton()->isMomentary());
    choose ({ "Global Settings", "LFO Trigger Momentary" });
    EXPECT_EQ (productValue ("LfoTriggerMomentary"), "1");
    EXPECT_TRUE (triggerButton()->isMomentary());
    choose ({ "Global Settings", "LFO Trigger Momentary" });
    EXPECT_EQ (productValue ("LfoTriggerMomentary"), "0");
    EXPECT_FALSE (triggerButton()->isMomentary());

    processor().prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // The engine keeps its own copy of the switch. Choosing the item changes the setting and the
    // file, and the copy follows when processBlock runs, which is why a prepared processor and a
    // buffer are needed here.
    EXPECT_FALSE (processor().getEngine().velocityToFilterEnvelope);
    choose ({ "Global Settings", "Velocity to VCF Envelope" });
    EXPECT_EQ (productValue ("VelocityToVCFEnvelope"), "1");
    processor().processBlock (buffer, midi);
    EXPECT_TRUE (processor().getEngine().velocityToFilterEnvelope) << "the engine takes it at the next block";
    processor().releaseResources();

    choose ({ "Global Settings", "Soft Clip" });
    EXPECT_TRUE (processor().getSoftClip());
    EXPECT_EQ (productValue ("SoftClip"), "1");

    // The new state shows the next time the menu opens.
    const auto& menu = build();
    // The LFO trigger item is missing from the list because it was switched on and off again. The
    // texts come in menu order, not in the order they were chosen.
    EXPECT_EQ (tickedIn (menu, { "Global Settings" }), juce::StringArray ({ "Velocity to VCF Envelope", "Soft Clip" }));
    EXPECT_EQ (tickedIn (menu, { "Global Settings", "Background Noise" }), juce::StringArray ("Level 6"));

    // A new instance starts with what was stored.
    VeskProcessor next { corvel::makeVeskProcessorUi };
    EXPECT_EQ (next.productSettings.getBackgroundNoise(), 6);
    EXPECT_TRUE (next.productSettings.velocityToVcfEnvelope);
    EXPECT_TRUE (next.getSoftClip());
}

TEST_F (OptionsMenu, DcoLfoExtendedFlipsThroughTheHostWithoutAGesture)
{
    // Listens at the processor, where a host would, so a value written without notifying the host
    // would leave the list empty.
    ParameterWatch watch;
    processor().addListener (&watch);
    auto& extended = processor().boolParameter (VeskParam::dcoLfoExtended);
    // Two passes through the same item: the first switches from the default 0 to 1, the second
    // back to 0.
    for (float expected : { 1.0f, 0.0f })
    {
        choose ({ "DCO LFO Extended" });
        EXPECT_EQ (extended.getValue(), expected);
        EXPECT_EQ (findItem (build(), { "DCO LFO Extended" })->isTicked, expected >= 0.5f);
    }
    // The watch is a local object and the processor lives longer, so it has to be taken off the
    // list before the test ends.
    processor().removeListener (&watch);
    // The listener reports an index into the processor's parameters, and the comparison relies on
    // it being equal to the VeskParam id.
    EXPECT_EQ (watch.changed, juce::Array<int> ({ VeskParam::dcoLfoExtended, VeskParam::dcoLfoExtended }));
    EXPECT_EQ (watch.gestures, 0);
}

TEST_F (OptionsMenu, MakerWideSwitchesUseTheKeysTheyAreReadBackFrom)
{
    EXPECT_EQ (corvel::PluginNotifications::switchKey(), "VL-pn1");
    EXPECT_EQ (makerWideValue ("VL-pn1"), "<absent>");
    choose ({ "Update Notifications" });
    EXPECT_EQ (makerWideValue ("VL-pn1"), "0") << "no key reads as on; choosing it stores off";
    EXPECT_FALSE (findItem (build(), { "Update Notifications" })->isTicked);
    choose ({ "Update Notifications" });
    EXPECT_EQ (makerWideValue ("VL-pn1"), "1");

    choose ({ "Left-Handed Mouse" });
    EXPECT_EQ (makerWideValue ("VL-LHMouse"), "1");
    // With an empty list the loops below would pass without checking a single control.
    ASSERT_FALSE (window().knobControls.isEmpty());
    for (auto* knob : window().knobControls)
        EXPECT_TRUE (knob->isLeftHanded());
    for (auto* button : window().buttonControls)
        EXPECT_TRUE (button->isLeftHanded());

    choose ({ "GUI Acceleration (OpenGL)" });
    EXPECT_EQ (makerWideValue ("VL-AccelerateGUI"), "1");
    EXPECT_TRUE (window().isOpenGLRendering());
    EXPECT_EQ (window().openGLContext.getTargetComponent(), f.editor.get()) << "the topmost component of the window";

    {
        // Read back by a new instance (another plug-in, or the next start).
        VeskProcessor next { corvel::makeVeskProcessorUi };
        EXPECT_TRUE (next.editorState.leftHandedMouse);
        EXPECT_TRUE (next.editorState.accelerateGui);
    }

    // Another instance switching acceleration off shows at the next opening.
    corvel::CorvelSettings other;
    // Loaded first, so the save starts from the keys already in the file. The VL-pn1 check at the
    // end of the test depends on those surviving.
    other.loadGlobal();
    other.setGlobalInt ("VL-AccelerateGUI", 0);
    ASSERT_TRUE (other.saveGlobal());
    // Building the menu has to read the shared file again: this processor was not told of the
    // change, yet both the tick and its editorState follow it.
    EXPECT_FALSE (findItem (build(), { "GUI Acceleration (OpenGL)" })->isTicked);
    EXPECT_FALSE (processor().editorState.accelerateGui);
    // The flip starts from the value just read, off, and so stores 1. Starting from the earlier
    // state in memory would have stored 0.
    choose ({ "GUI Acceleration (OpenGL)" });
    EXPECT_EQ (makerWideValue ("VL-AccelerateGUI"), "1");
    choose ({ "GUI Acceleration (OpenGL)" });
    EXPECT_EQ (makerWideValue ("VL-AccelerateGUI"), "0");
    EXPECT_FALSE (window().isOpenGLRendering());

    choose ({ "Left-Handed Mouse" });
    EXPECT_EQ (makerWideValue ("VL-LHMouse"), "0");
    for (auto* knob : window().knobControls)
        EXPECT_FALSE (knob->isLeftHanded());
    EXPECT_EQ (makerWideValue ("VL-pn1"), "1") << "each switch keeps the others' keys";
}

TEST_F (OptionsMenu, ImageAdjustmentsAndTheirReset)
{
    choose ({ "Image", "Brightness", "+10%" });
    choose ({ "Image", "Contrast", "-25%" });
    EXPECT_EQ (processor().editorState.brightness, 0.1f);
    EXPECT_EQ (processor().editorState.contrast, -0.25f);
    // The file holds text that parses to a double, and 0.1 as a double is not equal to 0.1f.
    // Narrowing to float first allows an exact comparison.
    EXPECT_EQ ((float) productValue ("Brightness").getDoubleValue(), 0.1f);
    EXPECT_EQ ((float) productValue ("Contrast").getDoubleValue(), -0.25f);
    EXPECT_EQ (tickedIn (build(), { "Image", "Brightness" }), juce::StringArray ("+10%"));

    choose ({ "Color Schemes", "3" });
    // The bytes are taken after scheme 3 was stored and before the reset, so any rewrite that
    // alters the file shows in the comparison below.
    const juce::File schemeFile (window().settings.getColourSchemeFile());
    juce::MemoryBlock schemeBytes;
    ASSERT_TRUE (schemeFile.loadFileAsData (schemeBytes));

    choose ({ "Image", "Reset" });
    EXPECT_EQ (productValue ("Brightness").getDoubleValue(), 0.0);
    EXPECT_EQ (productValue ("Contrast").getDoubleValue(), 0.0);
    const auto& menu = build();
    EXPECT_EQ (tickedIn (menu, { "Image", "Brightness" }), juce::StringArray ("0%"));
    EXPECT_EQ (tickedIn (menu, { "Image", "Contrast" }), juce::StringArray ("0%"));
    // The reset also returns the shown scheme to the first one, but in memory alone: the file must
    // still name the scheme chosen before.
    EXPECT_EQ (tickedIn (menu, { "Color Schemes" }), juce::StringArray ("1"));
    juce::MemoryBlock after;
    schemeFile.loadFileAsData (after);
    EXPECT_EQ (after, schemeBytes) << "the scheme file keeps scheme 3 as its stored number";
}

TEST_F (OptionsMenu, WindowSizesResizeTheEditorInPlace)
{
    // A position away from the origin, so that a resize which also moves the editor is noticed.
    f.editor->setTopLeftPosition (30, 40);
    struct Case { const char* item; double scale; int width, height; };
    // Heights are cut down to whole pixels: 625 * 1.25 = 781.25 gives 781, and 625 * 0.75 = 468.75
    // gives 468, not 469.
    for (const auto& c : { Case { "125%", 1.25, 1500, 781 }, Case { "75%", 0.75, 900, 468 }, Case { "100%", 1.0, 1200, 625 } })
    {
        choose ({ "Window Size", c.item });
        EXPECT_EQ (f.editor->getBounds(), juce::Rectangle<int> (30, 40, c.width, c.height)) << c.item;
        EXPECT_EQ (processor().editorState.windowScale, c.scale) << c.item;
        EXPECT_EQ (productValue ("WindowSize").getDoubleValue(), c.scale) << c.item;
        // The window keeps its layout width of 1200 at every size and is scaled by its transform.
        // For 75% the factor is 900 / 1200 = 0.75.
        EXPECT_EQ (window().getTransform().mat00, (float) c.width / 1200.0f) << c.item;
        EXPECT_EQ (window().getWidth(), 1200) << c.item;
        EXPECT_EQ (tickedIn (build(), { "Window Size" }), juce::StringArray (c.item));
    }
}

TEST_F (OptionsMenu, WebsiteAboutAndColourSchemeItemsReachTheirTargets)
{
    juce::StringArray opened;
    // Replaces the opener, so the address is recorded and no browser starts.
    window().webLinkOpener = [&] (const juce::String& address) { opened.add (address); };
    choose ({ "Visit Website" });
    EXPECT_EQ (opened, juce::StringArray (VeskPluginWindow::makerLinks().website));

    EXPECT_FALSE (window().aboutWindow.isVisible());
    choose ({ "About TAVO" });
    EXPECT_TRUE (window().aboutWindow.isVisible());

    choose ({ "Color Schemes", "4" });
    // Caption 4 is index 3, in memory as well as in the file's "current" attribute.
    EXPECT_EQ (processor().colourSchemes.colourSchemeIndex, 3);
    EXPECT_EQ (corvel::CorvelSettings::parseXmlFileBounded (juce::File (window().settings.getColourSchemeFile()))
                   ->getIntAttribute ("current"),
               3);

    // The item must put up its question first. The box is then closed with result 0 so that it
    // does not stay open for the steps after it.
    choose ({ "Color Schemes", "Reset" });
    auto* box = findAlert ("Reset Color Schemes");
    EXPECT_NE (box, nullptr) << "asked first";
    closeAlerts();

    corvel::FileChooserRequest seen;
    // Takes the place of the real dialog: it keeps the request for inspection and answers at once
    // with an empty result, which counts as cancelled.
    window().fileChooser.setLauncher ([&] (const corvel::FileChooserRequest& r, auto answer) {
        seen = r;
        answer ({});
    });
    choose ({ "Color Schemes", "Export Schemes" });
    EXPECT_EQ (seen.title, "Export Color Schemes");
}

TEST_F (OptionsMenu, ClipboardRoundTripAndForeignTextChangesNothing)
{
    // A snapshot of every parameter, so a paste that disturbs something other than the cutoff is
    // caught too.
    const auto values = [this] {
        juce::Array<float> v;
        for (auto* p : processor().getParameters())
            v.add (p->getValue());
        return v;
    };
    auto& cutoff = processor().floatParameter (VeskParam::vcfFrequency);
    cutoff.setValueNotifyingHost (0.25f);
    choose ({ "Clipboard", "Copy Preset" });
    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (copied.startsWith ("<?xml")) << copied.substring (0, 40);
    const auto before = values();

    // Moved away from the copied 0.25 first; otherwise a paste that does nothing would pass.
    cutoff.setValueNotifyingHost (0.75f);
    choose ({ "Clipboard", "Paste Preset" });
    EXPECT_FLOAT_EQ (cutoff.getValue(), 0.25f);
    EXPECT_EQ (values(), before);

    // Moved away again, because two of the texts below are made from the copied preset. If either
    // were applied even in part, the cutoff could jump back to 0.25 and differ from this snapshot.
    cutoff.setValueNotifyingHost (0.75f);
    const auto changed = values();
    // The OTHER_SETTINGS entry is well-formed and has an attribute name we use, so it is the name
    // of the root element that has to rule it out.
    const juce::String foreign[] = {
        "",
        "hello",
        "<tal><programs/></tal>",
        "<OTHER_SETTINGS VCFFrequency=\"0.1\"/>",
        copied.substring (0, copied.length() / 2),                 // cut off mid-document
        copied.replace ("VCFFrequency=\"", "VCFFrequency="),       // a value without its quotes
        juce::String::repeatedString ("<TAVO_SETTINGS>", 100000),  // nested too deep to parse
    };
    for (const auto& text : foreign)
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        choose ({ "Clipboard", "Paste Preset" });
        EXPECT_EQ (values(), changed) << text.substring (0, 60);
    }
}

TEST_F (OptionsMenu, AudioSettingsItemOpensTheProgramWindowsDialog)
{
    // Nothing happens without the program's window.
    choose ({ "GUI Acceleration (OpenGL)" });
    // The first choice switched acceleration on and stored it. This one stores it as off again
    // before the program window's processor is created and reads the shared settings.
    choose ({ "GUI Acceleration (OpenGL)" });
    // Called directly, since the plug-in menu has no such item. The loop then runs briefly so that
    // a dialog opened with a delay would be there for the check further down.
    window().openAudioSettings();
    runMessageLoopFor (50);

    // Passed on by pointer, so it is declared before the program window and is destroyed after it.
    juce::PropertySet programSettings;
    // The first function supplies the processor. The second leaves the list of device types as it
    // is, so the test adds no audio device type of its own.
    corvel::CorvelStandaloneFilterWindow program (
        "TAVO", juce::Colours::black, &programSettings, false, {}, nullptr, {},
        [] { return std::make_unique<VeskProcessor> (corvel::makeVeskProcessorUi); },
        [] (juce::OwnedArray<juce::AudioIODeviceType>&) {});
    auto* editor = dynamic_cast<VeskEditor*> (program.getPluginHolder()->getProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    auto& programWindow = editor->getWindow();
    ASSERT_TRUE (programWindow.isStandalone());

    // Searches the desktop's top-level windows anew on each call, so a dialog that has been closed
    // is not reached through an old pointer.
    const auto findDialog = [] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                if (dialog->getName() == "Audio/MIDI Settings")
                    return dialog;
        // The cast gives both returns the same type; a bare nullptr would keep the lambda's return
        // type from being deduced.
        return static_cast<juce::DialogWindow*> (nullptr);
    };
    EXPECT_EQ (findDialog(), nullptr);

    programWindow.buildOptionsMenu();
    const auto* item = findItem (programWindow.optionsMenu, { "Audio/MIDI Settings..." });
    ASSERT_NE (item, nullptr);
    // Run by hand, because choose() works on the test class's own window and not on the program's.
    item->action();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return findDialog() != nullptr; }, 5000));
    // The dialog need not be gone when this returns, so its disappearance is awaited with the loop
    // running.
    findDialog()->exitModalState (0);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return findDialog() == nullptr; }, 5000));
}

TEST_F (OptionsMenu, ImportItemOpensOurOwnChooserForFilesAndFolders)
{
    corvel::FileChooserRequest seen;
    int launches = 0;
    window().fileChooser.setLauncher ([&] (const corvel::FileChooserRequest& r, auto answer) {
        seen = r;
        ++launches;
        answer ({});
    });
    choose ({ "Import Presets..." });
    ASSERT_EQ (launches, 1);
    EXPECT_EQ (seen.title, "Import Presets");
    EXPECT_EQ (seen.initialFileOrDirectory, window().settings.getPresetsFolder());
    EXPECT_EQ (seen.filePatterns, "*.*");
    EXPECT_EQ (seen.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                               | juce::FileBrowserComponent::canSelectDirectories);
    EXPECT_FALSE (seen.useNativeDialog) << "the desktop's dialog picks files or folders, never both";
    // Gives a box that is posted rather than shown at once the time to appear; without this the
    // next check would prove little.
    runMessageLoopFor (20);
    EXPECT_EQ (findAlert(), nullptr) << "a cancelled chooser shows no box";
    EXPECT_FALSE (corvel::getImportRoot (window().settings.getPresetsFolder()).exists()) << "and creates no folder";
}

TEST_F (OptionsMenu, ImportBoxesAndOneMenuRefreshPerImport)
{
    const auto presets = window().settings.getPresetsFolder();
    const auto importRoot = corvel::getImportRoot (presets);
    importRoot.deleteRecursively();
    const auto scratch = juce::File ("~/import-scratch");
    scratch.deleteRecursively();
    // Creates the folders on the way and returns the file, so a caller can take its parent as the
    // folder to import.
    const auto write = [&] (const juce::String& path, const juce::String& text) {
        const auto file = scratch.getChildFile (path);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    };
    // A small foreign preset with one program. The name given here, not the name of the file,
    // becomes the name of the imported preset: a.pjunoxl turns into One.vlp.
    const auto tal = [] (const char* name) {
        return juce::String ("<tal curprogram=\"0\"><programs><program programname=\"") + name
               + "\" filtercutoff=\"0.5\"/></programs></tal>";
    };
    const auto vintage = write ("Vintage/a.pjunoxl", tal ("One")).getParentDirectory();
    // Lies one folder deeper, yet is expected beside the other as Vintage/Two.vlp: the import
    // searches subfolders but does not recreate them.
    write ("Vintage/deeper/b.pjunoxl", tal ("Two"));
    const auto junk = write ("Junk/readme.txt", "nothing to import").getParentDirectory();
    const auto good = write ("Single.xml", tal ("Single"));
    const auto ours = write ("ours.vlp", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TAVO_SETTINGS VCFFrequency=\"0.5\"/>\r\n");

    const char* const foundPresets = "You can find the presets in the Imported Presets folder";
    // An empty listed means the import fails, and with it that the preset menu must not be
    // rebuilt.
    struct Case { const char* what; juce::File chosen; const char* title; const char* message; juce::StringArray listed; };
    const Case cases[] = {
        { "a folder of two convertible files", vintage, "Presets Imported", foundPresets,
          { "Vintage/One.vlp", "Vintage/Two.vlp" } },
        { "the same folder again", vintage, "Presets Imported", foundPresets, { "Vintage/One.vlp", "Vintage/Two.vlp" } },
        { "a folder of unrelated files", junk, "Folder Not Imported", "Error!", {} },
        { "one good file", good, "Preset Imported", "You can find the preset in the Imported Presets folder",
          { "Single.vlp" } },
        { "one of our own presets", ours, "Preset Not Imported", "Error!", {} },
    };
    for (const auto& c : cases)
    {
        // A preset that only a rebuild of the menu lists.
        const auto marker = presets.getChildFile (juce::String ("marker ") + c.what + ".vlp");
        // Written behind the menu's back, so its presence in the list afterwards proves a rebuild.
        // The name contains the case's text, which keeps an entry from an earlier case from
        // counting for this one.
        ASSERT_TRUE (marker.replaceWithText (ours.loadFileAsString()));

        window().importPresets ({ c.chosen });
        // Read straight after the call and before the loop runs, so the rebuild has to happen
        // inside importPresets. The box may come later and is awaited below.
        const bool refreshed = window().presetChooser.getPresetPaths().contains (marker.getFullPathName());
        EXPECT_EQ (refreshed, ! c.listed.isEmpty()) << c.what;
        for (const auto& name : c.listed)
            EXPECT_TRUE (window().presetChooser.getPresetPaths().contains (importRoot.getChildFile (name).getFullPathName()))
                << c.what << ": " << name;

        ASSERT_TRUE (runMessageLoopUntil ([] { return findAlert() != nullptr; }, 2000)) << c.what;
        auto* box = findAlert();
        EXPECT_EQ (box->getName(), c.title) << c.what;
        EXPECT_EQ (alertMessage (*box), c.message) << c.what;
        EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::NoIcon) << c.what;
        EXPECT_EQ (box->getNumButtons(), 1) << c.what;
        // Has to be closed before the next case, or findAlert could return this box again and the
        // title would be compared with the wrong one.
        closeAlerts();
        marker.deleteFile();
    }
    EXPECT_TRUE (importRoot.getChildFile ("Junk").isDirectory()) << "a failed folder import leaves its folder";

    // An empty list of files is what a cancelled chooser delivers.
    window().importPresets ({});
    runMessageLoopFor (20);
    EXPECT_EQ (findAlert(), nullptr) << "cancelled: no box";

    scratch.deleteRecursively();
}
