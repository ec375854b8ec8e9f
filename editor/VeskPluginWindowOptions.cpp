/*
 * Builds the options menu from the current state and carries out what its items ask for. Ticks are
 * computed while building, and an item's lambda calls a method of the window when it is chosen.
 * Those methods change the state in the processor, its product settings or its editor state, store
 * it, and then update controls or images that already exist. Storage takes two routes: product
 * settings go through the processor's saveGlobalSettings, maker-wide switches through
 * storeMakerWideSwitch. Nothing refreshes an open menu, so a change shows in the ticks at the next
 * build.
 */
#include "editor/VeskPluginWindow.h"

#include "editor/VeskEditor.h"
#include "notifications/PluginNotifications.h"
#include "processor/VeskProcessor.h"
#include "resources/EditorResources.h"
#include "standalone/CorvelStandaloneFilterWindow.h"

// The options menu: the product's global settings, the maker-wide switches, the colour
// schemes, the image adjustments and the window size, each item with its own action.
// The menu is rebuilt before every showing, so its ticks show the state at that moment.

namespace
{
// One entry of the Brightness and Contrast menus: the text shown and the fraction stored, so
// "+10%" stores 0.1.
struct ImageStep
{
    const char* caption;
    float value;
};

constexpr ImageStep imageSteps[] = {
    { "-30%", -0.3f }, { "-25%", -0.25f }, { "-20%", -0.2f }, { "-15%", -0.15f }, { "-10%", -0.1f },
    { "-5%", -0.05f }, { "0%", 0.0f },     { "+5%", 0.05f },  { "+10%", 0.1f },   { "+15%", 0.15f },
    { "+20%", 0.2f },  { "+25%", 0.25f },  { "+30%", 0.3f },
};

// Levels offered besides Off, which is 0. A stored level outside this list, such as 2, leaves the
// whole submenu unticked.
constexpr int noiseLevels[] = { 1, 3, 6 };

void storeMakerWideSwitch (corvel::CorvelSettings& settings, const juce::String& key, bool on)
{
    // Loaded again right before the change, so that the save starts from what is stored now and
    // not from an older copy that could bring back a switch changed elsewhere.
    settings.loadGlobal();
    settings.setGlobalInt (key, on ? 1 : 0);
    settings.saveGlobal();
}
} // namespace

void VeskPluginWindow::buildOptionsMenu()
{
    // Without this, a second build would append its items to those of the first.
    optionsMenu.clear();

    // Stays null if the resource is missing or cannot be parsed; the submenu is then added without
    // an icon. Black parts of the drawing take the label text colour, so the icon matches the
    // captions.
    std::unique_ptr<juce::Drawable> cogwheel;
    if (const auto* svg = tavo::resources::findEditorResource ("cogwheel_svg"))
    {
        cogwheel = juce::Drawable::createFromImageData (svg->data, svg->size);
        if (cogwheel != nullptr)
            cogwheel->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
    }

    const auto& product = processor->productSettings;
    juce::PopupMenu noise;
    const int level = product.getBackgroundNoise();
    noise.addItem ("Off", true, level == 0, [this] { setBackgroundNoiseLevel (0); });
    noise.addSeparator();
    // n is captured by value because the action runs long after the loop variable is gone.
    for (int n : noiseLevels)
        noise.addItem ("Level " + juce::String (n), true, level == n, [this, n] { setBackgroundNoiseLevel (n); });

    juce::PopupMenu global;
    // addSubMenu takes its menu by value, so a submenu must be complete before it is added; items
    // put into noise after this would not appear.
    global.addSubMenu ("Background Noise", noise);
    global.addItem ("LFO Trigger Momentary", true, product.lfoTriggerMomentary, [this] { toggleLfoTriggerMomentary(); });
    global.addItem ("Velocity to VCF Envelope", true, product.velocityToVcfEnvelope,
                    [this] { toggleVelocityToVcfEnvelope(); });
    global.addItem ("Soft Clip", true, processor->getSoftClip(), [this] { toggleSoftClip(); });
    optionsMenu.addSubMenu ("Global Settings", global, true, std::move (cogwheel));
    optionsMenu.addSeparator();

    // Only the standalone program manages its own audio device and MIDI input; in a plug-in the
    // host does.
    if (isStandalone())
    {
        optionsMenu.addItem ("Audio/MIDI Settings...", [this] { openAudioSettings(); });
        // -1 stands for all channels, otherwise the number is 1 to 16 as displayed.
        const int channel = processor->getMidiChannel();
        juce::PopupMenu channels;
        channels.addItem ("All", true, channel == -1, [this] { setMidiChannel (-1); });
        channels.addSeparator();
        for (int c = 1; c <= 16; ++c)
            channels.addItem (juce::String (c), true, channel == c, [this, c] { setMidiChannel (c); });
        optionsMenu.addSubMenu ("MIDI Channel", channels);
        optionsMenu.addSeparator();
    }

    // Parameter values run from 0 to 1, so a switch counts as on from 0.5 upwards;
    // toggleDcoLfoExtended splits at the same point.
    const auto& extended = processor->boolParameter (VeskParam::dcoLfoExtended);
    optionsMenu.addItem ("DCO LFO Extended", true, extended.getValue() >= 0.5f, [this] { toggleDcoLfoExtended(); });
    optionsMenu.addSeparator();

    optionsMenu.addItem ("Import Presets...", [this] { chooseImportPresets(); });
    juce::PopupMenu clipboard;
    clipboard.addItem ("Copy Preset", [this] { copyPresetToClipboard(); });
    clipboard.addItem ("Paste Preset", [this] { pastePresetFromClipboard(); });
    optionsMenu.addSubMenu ("Clipboard", clipboard);
    optionsMenu.addSeparator();

    // One reload serves both maker-wide values read below. A key never stored counts as on for
    // notifications and off for acceleration.
    settings.loadGlobal();
    const bool notificationsOn = settings.getGlobalBool (corvel::PluginNotifications::switchKey(), true);
    // Captures the state the tick displayed, so the click reverses what the user saw.
    optionsMenu.addItem ("Update Notifications", true, notificationsOn,
                         [this, notificationsOn] { toggleNotifications (notificationsOn); });
    optionsMenu.addItem ("Left-Handed Mouse", true, processor->editorState.leftHandedMouse, [this] { toggleLeftHandedMouse(); });
    optionsMenu.addSeparator();

    // Another instance (or another of the maker's products) may have changed it.
    processor->editorState.accelerateGui = settings.getGlobalBool (corvel::accelerateGuiKey, false);
    optionsMenu.addItem ("GUI Acceleration (OpenGL)", true, processor->editorState.accelerateGui, [this] { toggleOpenGL(); });

    juce::PopupMenu schemes;
    const int current = processor->colourSchemes.colourSchemeIndex;
    // Schemes are stored from 0 but shown from 1: index 0 is the item "1".
    for (int i = 0; i < corvel::SectionColourSchemes::numSchemes; ++i)
        schemes.addItem (juce::String (i + 1), true, current == i, [this, i] { selectColourScheme (i); });
    schemes.addSeparator();
    schemes.addItem ("Randomize", [this] { confirmRandomizeColours(); });
    schemes.addSeparator();
    schemes.addItem ("Reset", [this] { confirmResetColourSchemes(); });
    schemes.addSeparator();
    schemes.addItem ("Import Schemes", [this] { chooseImportColourSchemes(); });
    schemes.addItem ("Export Schemes", [this] { chooseExportColourSchemes(); });
    optionsMenu.addSubMenu ("Color Schemes", schemes);

    juce::PopupMenu brightness, contrast;
    for (const auto& step : imageSteps)
    {
        const float value = step.value;
        // An exact float comparison, which works because setBrightness stores the same constants
        // that the steps hold. A value between two steps ticks none of them.
        brightness.addItem (step.caption, true, processor->editorState.brightness == value, [this, value] { setBrightness (value); });
        contrast.addItem (step.caption, true, processor->editorState.contrast == value, [this, value] { setContrast (value); });
    }
    juce::PopupMenu image;
    image.addSubMenu ("Brightness", brightness);
    image.addSubMenu ("Contrast", contrast);
    image.addSeparator();
    image.addItem ("Reset", [this] { resetImageAdjustments(); });
    optionsMenu.addSubMenu ("Image", image);

    // The three ranges cover every stored scale, so exactly one item is ticked.
    const double scale = processor->editorState.windowScale;
    juce::PopupMenu sizes;
    // A scale need not be one of the three offered: 0.9 ticks 75% and 1.1 ticks 125%, while the
    // 0.01 on either side of 1 absorbs rounding.
    sizes.addItem ("75%", true, scale >= 0.5 && scale < 0.99, [this] { setWindowScale (0.75); });
    sizes.addItem ("100%", true, scale >= 0.99 && scale <= 1.01, [this] { setWindowScale (1.0); });
    sizes.addItem ("125%", true, scale > 1.01 && scale <= 2.0, [this] { setWindowScale (1.25); });
    optionsMenu.addSubMenu ("Window Size", sizes);

    optionsMenu.addSeparator();
    optionsMenu.addItem ("Visit Website", [this] { openWebsite(); });
    optionsMenu.addItem ("About TAVO", [this] { showAboutWindow(); });
}

bool VeskPluginWindow::isStandalone() const
{
    return processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

// --- the product's settings ----------------------------------------------------------

void VeskPluginWindow::setBackgroundNoiseLevel (int level)
{
    processor->productSettings.setBackgroundNoise (level);
    processor->saveGlobalSettings();
}

void VeskPluginWindow::toggleLfoTriggerMomentary()
{
    auto& product = processor->productSettings;
    product.lfoTriggerMomentary = ! product.lfoTriggerMomentary;
    processor->saveGlobalSettings();

    // The button read the setting when it was set up, so it has to be told of the change. It is
    // found by comparing parameter addresses, which spares this method from knowing its place in
    // lowerButtons.
    auto& trigger = processor->boolParameter (VeskParam::lfoTrigger);
    for (auto* button : buttonControls)
        if (button->getParameter() == &trigger)
            button->setMomentary (product.lfoTriggerMomentary);
}

void VeskPluginWindow::toggleVelocityToVcfEnvelope()
{
    auto& product = processor->productSettings;
    product.velocityToVcfEnvelope = ! product.velocityToVcfEnvelope;
    processor->saveGlobalSettings();
    // The processor is told separately, as the flag in productSettings is only the stored choice.
    processor->setVelocityToVcfEnvelope (product.velocityToVcfEnvelope);
}

void VeskPluginWindow::toggleSoftClip()
{
    // This switch is kept by the processor itself, so it is changed first and the save then finds
    // the new value.
    processor->setSoftClip (! processor->getSoftClip());
    processor->saveGlobalSettings();
}

void VeskPluginWindow::setMidiChannel (int channel)
{
    processor->setMidiChannel (channel);
    processor->saveGlobalSettings();
}

void VeskPluginWindow::openAudioSettings()
{
    auto& desktop = juce::Desktop::getInstance();
    // The program's main window is one of the desktop's top-level components, and the cast picks
    // it out by type. The search ends at the first match, even if that window has no holder;
    // without a match nothing happens.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        if (auto* programWindow = dynamic_cast<corvel::CorvelStandaloneFilterWindow*> (desktop.getComponent (i)))
        {
            if (auto* holder = programWindow->getPluginHolder())
                holder->showAudioSettingsDialog();
            return;
        }
    }
}

void VeskPluginWindow::toggleDcoLfoExtended()
{
    auto& extended = processor->boolParameter (VeskParam::dcoLfoExtended);
    // Goes through the host notification because this is a parameter and not a setting: the host
    // learns of the change as it would from a control on the panel. A value of 0 becomes 1, and 1
    // becomes 0.
    extended.setValueNotifyingHost (extended.getValue() < 0.5f ? 1.0f : 0.0f);
}

// --- clipboard -------------------------------------------------------------------------

void VeskPluginWindow::copyPresetToClipboard()
{
    processor->copySettingsToClipboard();
}

void VeskPluginWindow::pastePresetFromClipboard()
{
    processor->pasteSettingsFromClipboard();
}

// --- the maker-wide switches -----------------------------------------------------------

void VeskPluginWindow::toggleNotifications (bool shownOn)
{
    // Stores the opposite of the state shown in the menu, not of the stored one. If another
    // instance turned it off in the meantime, clicking a ticked item still ends with off.
    storeMakerWideSwitch (settings, corvel::PluginNotifications::switchKey(), ! shownOn);
}

void VeskPluginWindow::toggleLeftHandedMouse()
{
    processor->editorState.leftHandedMouse = ! processor->editorState.leftHandedMouse;
    const bool leftHanded = processor->editorState.leftHandedMouse;
    storeMakerWideSwitch (settings, corvel::leftHandedMouseKey, leftHanded);

    // Existing controls hold their own copy of the setting. The two lists are the only way to
    // reach them, so a control that is not added there when built keeps its old handedness.
    for (auto* knob : knobControls)
        knob->setLeftHanded (leftHanded);
    for (auto* button : buttonControls)
        button->setLeftHanded (leftHanded);
}

void VeskPluginWindow::toggleOpenGL()
{
    processor->editorState.accelerateGui = ! processor->editorState.accelerateGui;
    storeMakerWideSwitch (settings, corvel::accelerateGuiKey, processor->editorState.accelerateGui);
    setOpenGLRendering (processor->editorState.accelerateGui);
}

// --- images and size -------------------------------------------------------------------

void VeskPluginWindow::setBrightness (float value)
{
    processor->editorState.brightness = value;
    processor->saveGlobalSettings();
    // Comes after the new value is in editorState, so the images are redrawn with it.
    refreshImages();
}

void VeskPluginWindow::setContrast (float value)
{
    processor->editorState.contrast = value;
    processor->saveGlobalSettings();
    refreshImages();
}

void VeskPluginWindow::resetImageAdjustments()
{
    // Both values are cleared directly, since going through setBrightness and setContrast would
    // save and redraw twice.
    processor->editorState.brightness = 0.0f;
    processor->editorState.contrast = 0.0f;
    processor->saveGlobalSettings();
    // Scheme 1 until a scheme is chosen: the scheme file keeps its stored number.
    processor->colourSchemes.colourSchemeIndex = 0;
    // Runs after the index is set to 0, so that loading works with scheme 1.
    processor->loadColourSchemes (false);
    refreshImages();
}

void VeskPluginWindow::setWindowScale (double scale)
{
    // Set before the resize, because JUCE calls the resize handlers inside setBounds and they
    // should meet the new scale.
    processor->editorState.windowScale = scale;
    // The position stays and only the size changes. The cast drops fractions: a content width of
    // 1001 at 0.75 would give 750, not 751.
    editor->setBounds (editor->getX(), editor->getY(), static_cast<int> (scale * VeskEditor::contentWidth),
                       static_cast<int> (scale * VeskEditor::contentHeight));
    processor->saveGlobalSettings();
}
