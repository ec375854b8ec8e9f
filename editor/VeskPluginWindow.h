#pragma once

// The editor's 1200 x 625 content: it owns every frame, control, label and overlay of
// the editor, switches the lower panel's pages and the envelope views, re-skins itself
// when the image store is re-adjusted, and renders through OpenGL when the maker-wide
// "VL-AccelerateGUI" switch is on. Message thread only.
//
// Its member functions are split over files by what they build: this class's life,
// images and OpenGL in VeskPluginWindow.cpp, the page switch in
// VeskPluginWindowPages.cpp, the listeners in VeskPluginWindowBinding.cpp, the
// main area's lamps and tick scales in VeskPluginWindowLayout.cpp, the lower panel's
// pages in VeskPluginWindowLowerPanel.cpp, the options menu and its actions in
// VeskPluginWindowOptions.cpp, the preset import in VeskPluginWindowImport.cpp.

#include "editor/AboutWindow.h"
#include "editor/FileChooserSlot.h"
#include "editor/LabelBrackets.h"
#include "editor/RoutingWindow.h"
#include "editor/PanelDecorations.h"
#include "editor/ScaleTicks.h"
#include "editor/SectionBox.h"
#include "editor/SectionColourEditor.h"
#include "editor/SwitchLamps.h"
#include "notifications/CorvelTopNotificationAmount.h"
#include "notifications/NotificationWindow.h"
#include "processor/CorvelSettings.h"
#include "widgets/ComboboxSubmenu.h"
#include "widgets/CorvelBox.h"
#include "widgets/CorvelButton.h"
#include "widgets/CorvelKnob.h"
#include "widgets/CorvelMidiKeyboardComponent.h"
#include "widgets/SmallWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>

class VeskEditor;
class VeskProcessor;

class VeskPluginWindow : public juce::Component,
                         public juce::MultiTimer,
                         public juce::Slider::Listener,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::ChangeListener,
                         public juce::ActionListener,
                         public juce::OpenGLRenderer
{
public:
    VeskPluginWindow (VeskProcessor& owner, VeskEditor& owningEditor);
    ~VeskPluginWindow() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // Shows the page the processor's page field names; a page outside 0..2 shows
    // KEYS and is written back as 0.
    void applyPage();
    // Shows the envelope view the processor names; any non-zero view is ENV2 and is
    // written back as 1.
    void showEnvelopePage();
    static juce::String envelopeTitle (int view) { return view != 0 ? "ENVELOPE 2" : "ENVELOPE 1"; }

    // Lights the labels around the controls from the current values: only the groups
    // whose value changed, or every group when forced.
    void updateSwitchLamps (bool force);
    // A tick scale behind `columns` neighbouring faders starting at this one, and one
    // around a knob; each brings its control in front of it.
    SliderIncrements* addSliderIncrements (juce::Component& fader, int columns);
    KnobIncrements* addKnobIncrements (juce::Component& knob);

    // Re-adjusts the shared images to the processor's brightness and contrast on the
    // store's thread, behind the loading overlay; the panels are rebuilt from the new
    // images on the message thread when it is done.
    void refreshImages();
    bool isRefreshingImages() const noexcept { return loadingOverlay.isVisible(); }

    // Clears the options menu and fills it again from the state at this moment, each item
    // with its own action (VeskPluginWindowOptions.cpp). The top bar's options button shows it.
    void buildOptionsMenu();

    // The options menu's about item.
    void showAboutWindow() { aboutWindow.show(); }

    // --- top bar (VeskPluginWindowTopBar.cpp) ----------------------------------------
    // Decodes the top bar's sixteen button pictures; once, before the first bar.
    void createIcons();
    // Places and configures the bar's members; every rebuild runs it again on the same ones.
    void buildTopBar();
    void showLogoMenu();
    // Below the logo, items 24 high, no result callback: each item runs its own action.
    juce::PopupMenu::Options logoMenuOptions();
    void showOptionsMenu();
    // The save dialog starts at the current preset, or in the presets folder when none is.
    void showSavePresetDialog();
    // The dialog's answer (an empty file: cancelled). A name without ".vlp" gets it; a
    // renamed target that exists is asked about first. A failed write warns and keeps
    // the current preset.
    void savePresetToFile (const juce::File& chosen);
    void confirmDeletePreset();
    void deleteCurrentPreset();
    // Fills the notices overlay from the processor's items (or one fixed row) and shows it.
    void showNotifications();
    // Gives every unlocked control a random value by its own rule (VeskPluginWindowRandomizer.cpp).
    void randomizeParameters();

    // The maker's pages. Its real addresses are not known here: all of them lie under a
    // reserved example domain, so nothing real is ever opened by mistake.
    struct MakerLinks
    {
        juce::String website, websiteText, discord, instagram, bluesky, facebook, youtube;
    };
    static const MakerLinks& makerLinks();
    // Opens a web address in the desktop's browser (through webLinkOpener).
    void openWebLink (const juce::String& address);

    // Builds the top bar and the main area afresh from the store's images.
    void rebuildPanels();
    // Creates, places, styles and binds everything below the top bar. Runs again on
    // every rebuild: controls are re-placed, labels and tick scales made anew.
    void buildLayout();

    // --- colour schemes (VeskPluginWindowColourSchemes.cpp) ---------------------------
    // Each change of a whole scheme writes the scheme file and re-skins the panels.
    void selectColourScheme (int index);  // 0..4
    void confirmRandomizeColours();
    void randomizeColourScheme();         // the current scheme only; the caller saves
    void confirmResetColourSchemes();
    // The old file goes to the desktop's trash (when that fails, the factory schemes
    // still replace it: the user confirmed); the current scheme number stays.
    void resetColourSchemes();
    void chooseImportColourSchemes();
    // Takes the chosen file only when it is a scheme file of this product; anything else
    // keeps the present file and warns.
    void importColourSchemes (const juce::File& chosen);
    void reloadColourSchemes();
    void chooseExportColourSchemes();
    // Writes a copy of the scheme file under the chosen name with the extension ".vcs";
    // asks first when that rewritten name is an existing file the dialog did not ask about.
    void exportColourSchemes (const juce::File& schemeFile, const juce::File& chosen);
    static juce::File colourSchemeExportTarget (const juce::File& chosen);
    corvel::FileChooserRequest colourSchemeFileRequest (const juce::String& title, const juce::File& start) const;

    // A section frame's colour editor, in a call-out pointing at the frame inside the
    // top-level component. The functions run only while the frame exists; the window
    // dismisses the call-out when it goes, so nothing calls back into a dead frame.
    void showSectionColourEditor (juce::Component& frame, juce::Colour colour,
                                  std::function<void (juce::Colour)> onColourChanged,
                                  std::function<void (juce::Colour)> onApply, std::function<void()> onCancel);
    void closeSectionColourEditor();
    // A frame's applied colour: into the current scheme at the frame's index, then the file.
    void storeSectionColour (size_t index, juce::Colour colour);
    // The call-out and its editor belong to the window, so the window can take them down
    // at once (the framework's own call-out can only be dismissed later).
    std::unique_ptr<juce::CallOutBox> colourCallOut;
    std::unique_ptr<SectionColourEditor> colourEditor;

    static constexpr const char* exportStartName = "TAVO_Colors.vcs";
    static constexpr int reloadDelayMs = 200;

    // --- options menu actions (VeskPluginWindowOptions.cpp) ----------------------------
    // A product setting is stored with all the product's settings at once; a maker-wide
    // switch re-reads the maker's file first, so other instances' changes survive.
    void setBackgroundNoiseLevel (int level);  // 0 switches the hiss off
    void toggleLfoTriggerMomentary();
    void toggleVelocityToVcfEnvelope();
    void toggleSoftClip();
    // Standalone only: the program window's device settings; nothing without that window.
    void openAudioSettings();
    void setMidiChannel (int channel);          // -1 all, 1..16
    void toggleDcoLfoExtended();
    void copyPresetToClipboard();
    // Text that is not one of our settings documents changes nothing.
    void pastePresetFromClipboard();
    // Stores the opposite of what the menu showed when it was built.
    void toggleNotifications (bool shownOn);
    void toggleLeftHandedMouse();
    void toggleOpenGL();
    void setBrightness (float value);
    void setContrast (float value);
    // Brightness and contrast to 0, and scheme 1 (not stored in the scheme file).
    void resetImageAdjustments();
    // The editor keeps its place and takes the scaled size, truncated to whole pixels.
    void setWindowScale (double scale);
    // The maker's website, through the window's link opener.
    void openWebsite() { openWebLink (makerLinks().website); }
    bool isStandalone() const;

    // --- preset import (VeskPluginWindowImport.cpp) ------------------------------------
    // One foreign preset file or a folder of them, chosen in our own dialog (the
    // desktop's offers files or folders, never both), starting in the presets folder.
    void chooseImportPresets();
    // Converts into "Imported Presets", rebuilds the preset menu when something was
    // written and says where to find it, or that nothing could be imported.
    void importPresets (const juce::Array<juce::File>& chosen);

    // The options menu's acceleration switch. The context renders once the window is on screen.
    void setOpenGLRendering (bool on);
    bool isOpenGLRendering() const noexcept { return openGLContext.getTargetComponent() != nullptr; }

    // --- listeners and timers (bound controls) ---------------------------------------
    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox* box) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void actionListenerCallback (const juce::String& message) override;

    // Writes the processor's lock list (and its text) from the controls' lock flags.
    void rebuildParameterLockList();
    // Tests: runs when a refresh tick has brought the controls in line with the learn
    // table, before the tick ends.
    std::function<void()> afterLearnSync;

    // --- layout actions (VeskPluginWindowActions.cpp) --------------------------------
    void showKeysPage();
    void showExtraPage();
    void showFxPage();
    // The effects master was just clicked: off stores the four enables and switches
    // them off; on brings back the stored ones, or all four when none was stored.
    void toggleAllEffects();
    void toggleEnvelopeView();
    // What a click on a selecting caption or symbol does: sets the parameter to the
    // position `selects` (its choice index, or 0 / 1 for a switch).
    std::function<void()> makeSelectAction (int parameter, int selects);
    static float selectedValue (int positions, int selects);

    // The context only renders the component tree.
    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    static constexpr int width = 1200;
    static constexpr int height = 625;
    static constexpr int topBarHeight = 45;
    static constexpr int refreshTimerId = 0;
    static constexpr int overlayFrameMs = 350;
    static constexpr int tooltipDelayMs = 700;
    static constexpr int bubbleHideAfterClickMs = 100;
    static constexpr juce::uint32 backgroundArgb = 0xff2c2c2d;
    static constexpr int numSectionFrames = 11;
    static constexpr int envelopeFrameIndex = 6;
    static constexpr int numWaveformIcons = 7;
    static constexpr int upperKnobCount = 30;
    static constexpr int upperButtonCount = 13;
    static constexpr int upperBoxCount = 2;
    static constexpr int lowerKnobCount = 11;
    static constexpr int lowerButtonCount = 5;
    static constexpr int lowerBoxCount = 2;
    static constexpr int effectKnobCount = 12;
    static constexpr int effectButtonCount = 5;
    static constexpr int lockMarksTimerId = 1;
    static constexpr int lockMarksDelayMs = 1000;

    // One owning list of labels per style; the styles are applied in a fixed order.
    enum class LabelStyle { caption, leftScale, rightScale, position, boxCaption, pageCaption, fxPage,
                            drive, echo, phaser, spring };
    static constexpr int numLabelStyles = 11;

    // Members in construction order (destruction runs in reverse): the overlays, the
    // top bar, the panel's controls and frames, then the window's services. A member
    // goes in at its place in this order.

    corvel::LoadingOverlay loadingOverlay;   // shown while the store re-adjusts the images
    AboutWindow aboutWindow;
    corvel::NotificationWindow notificationWindow;
    // The store's background image behind the whole window.
    juce::ImageComponent background;

    juce::PopupMenu logoMenu;
    juce::PopupMenu optionsMenu;

    // The top bar's button pictures, off (darker) and on, at twice their shown size.
    enum TopBarIcon { prevIcon, nextIcon, saveIcon, deleteIcon, randomIcon, bellIcon, moreIcon, bypassIcon,
                      numTopBarIcons };
    struct IconPair { juce::Image off, on; };
    std::array<IconPair, numTopBarIcons> topBarIcons;
    std::unique_ptr<juce::Drawable> logoDrawable, titleDrawable;   // the maker's logo, the product's lettering
    corvel::ClickArea logoClickArea;
    corvel::CorvelTopBox presetBoxFrame, rightBoxFrame;
    corvel::CorvelTopNotificationAmount notificationBadge;

    // The preset menu of the top bar; the window loads what it announces.
    corvel::ComboboxSubmenu presetChooser;
    corvel::CorvelButton previousButton, nextButton, saveButton, deleteButton, randomizerButton,
                         notificationsButton, optionsButton, bypassButton;
    // How the window opens a web address; tests replace it. The default starts the
    // desktop's opener with the address as one argument, no shell in between.
    std::function<void (const juce::String& address)> webLinkOpener;

    // Parameter-bound controls in layout order; the top bar and the layout fill them.
    juce::Array<corvel::CorvelKnob*> knobControls;
    // The upper rows' faders, switches and knobs, in layout order.
    std::array<corvel::CorvelKnob, upperKnobCount> upperKnobs;
    // The lower panel's knobs and switches, the effect knobs inside their modules, and
    // the pitch and modulation wheels (bound to no parameter).
    std::array<corvel::CorvelKnob, lowerKnobCount> lowerKnobs;
    std::array<corvel::CorvelKnob, effectKnobCount> effectKnobs;
    std::array<corvel::CorvelKnob, 2> wheels;
    juce::Array<corvel::CorvelButton*> buttonControls;
    std::array<corvel::CorvelButton, upperButtonCount> upperButtons;
    std::array<corvel::CorvelButton, lowerButtonCount> lowerButtons;
    std::array<corvel::CorvelButton, effectButtonCount> effectButtons;
    std::array<corvel::CorvelButton, 3> pageSwitches;                  // KEYS, EXTRA, FX
    corvel::CorvelButton fxMaster;
    // The sub-oscillator octave and LFO wave selectors with their frames.
    std::array<corvel::CorvelBox, upperBoxCount> upperBoxes;
    std::array<corvel::RoundedBox, upperBoxCount> upperBoxFrames;
    // Voices and Unison Amount.
    std::array<corvel::CorvelBox, lowerBoxCount> lowerBoxes;
    std::array<corvel::RoundedBox, lowerBoxCount> lowerBoxFrames;

    // Over the whole main area below the top bar; its opacity follows "Age".
    TextureOverlay textureOverlay { 0.03f };

    // Panel graphics: one frame per colour of a scheme, in scheme order.
    LogoLines logoLines;
    std::array<SectionBox, numSectionFrames> sectionFrames;
    SelectorTriangle envelopeTriangle;
    PWMT pwmBracket;
    SUBOSCT subOscBracket;
    ENVT envelopeBracket;
    PITCHT pitchBracket;
    MODT modBracket;
    OCTAVET octaveBracket;
    std::array<LEFTDOWNT, 3> leftDownBrackets;
    HORIZONTALT horizontalBracket;
    std::array<ExtraSeparator, 3> extraSeparators;
    // Pulse, saw and square above the oscillator's buttons; two envelope symbols beside
    // the filter's polarity switch; envelope and gate beside the amplifier's mode switch.
    std::array<WaveformIcon, numWaveformIcons> waveformIcons;

    // The page switch's groups, filled by the layout: keysPageItems show on KEYS and
    // EXTRA, keysOnlyItems (the keyboard) on KEYS, extraPageItems on EXTRA, fxPageItems
    // (effects-order window, FX background, FX master and its labels) on FX.
    juce::Array<juce::Component*> keysPageItems;
    juce::Array<juce::Component*> extraPageItems;
    juce::Array<juce::Component*> keysOnlyItems;
    juce::Array<juce::Component*> fxPageItems;
    std::array<juce::Button*, 3> pageButtons {};                       // KEYS, EXTRA, FX
    std::array<juce::Array<juce::Component*>, 2> envelopeFaders;       // ENV1, ENV2: share their places
    juce::ImageComponent fxPageImage;
    RoutingWindow routingWindow;

    std::array<HorizontalSeparator, 2> horizontalSeparators;
    Link link;
    ModLink modLink;
    RoundedRectangleArp arpPanel;

    juce::Array<corvel::CorvelBox*> boxControls;

    // Wider targets over the oscillator's and chorus's buttons, and around the envelope triangle.
    std::array<corvel::ClickArea, 6> clickAreas;
    std::array<juce::OwnedArray<CorvelLabel>, numLabelStyles> labelLists;
    juce::OwnedArray<CorvelLabel>& labelsOfStyle (LabelStyle style) { return labelLists[static_cast<size_t> (style)]; }

    // The lamp groups, made by the layout once its labels exist.
    SwitchLamps switchLamps;
    // The last sync state applied to the rate knobs, and the last "Age" on the texture.
    int lfoSyncShown = -1, echoSyncShown = -1, arpSyncShown = -1;
    // The page and envelope view on screen, so the tick notices a host's restore.
    int pageShown = -1, envelopeViewShown = -1;
    float lastAge = -1.0f;
    // The control whose parameter the window armed for MIDI learn, and the lock text the
    // controls show (what the window last wrote or applied).
    corvel::LockLearnControl* armedLearnControl = nullptr;
    int armedLearnParameter = -1;   // the index the window stored as armed, or -1
    juce::String lockTextShown;
    juce::OwnedArray<SliderIncrements> sliderScales;
    juce::OwnedArray<KnobIncrements> knobScales;

    juce::TooltipWindow tooltipWindow { nullptr, tooltipDelayMs };
    std::array<juce::ImageComponent, 2> wheelWells;                    // pitch, modulation
    corvel::CorvelSettings settings;
    corvel::FileChooserSlot fileChooser;
    VeskProcessor* processor;
    VeskEditor* editor;
    juce::OpenGLContext openGLContext;
    juce::Random random;  // seeded at random; the colour randomizer draws from it
    corvel::CorvelMidiKeyboardComponent keyboard;

private:
    void imagesRefreshed();
    void clearRegistries();

    // The layout's steps (VeskPluginWindowLayout.cpp).
    void buildSectionFrames();
    void buildUpperControls();
    void configureControls();
    void buildLabels();
    CorvelLabel* addLabel (LabelStyle style, const juce::String& text, juce::Rectangle<int> bounds);
    void applyLabelStyle (LabelStyle style);
    void buildClickAreas();
    SwitchLamps::Input lampInputOf (int parameter) const;

    // The binding's timers and messages (VeskPluginWindowBinding.cpp).
    void refreshFromParameters();
    void applySyncDetents();
    void syncLearnStates();
    void restoreLockMarks();
    void applyLockList();
    void lockAll (bool shouldBeLocked);
    void armMidiLearn();
    void cancelMidiLearn();
    void disarmOwnLearn();
    void removeMidiLearned();
    corvel::CorvelKnob* findKnob (int parameter) const;

    // The lower panel's steps (VeskPluginWindowLowerPanel.cpp).
    void buildLowerPanel();
    void buildLowerPanelLabels();
    void bringLowerControlsToFront();
    void placeKeyboard();
    void applyEchoSyncDetents (corvel::CorvelKnob& echoRate);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskPluginWindow)
};
