#include "editor/VeskPluginWindow.h"

#include "editor/SharedData.h"
#include "editor/VeskEditor.h"
#include "processor/VeskProcessor.h"
#include "widgets/CorvelKnob.h"
#include "widgets/CorvelKnobBubbles.h"
#include "widgets/CorvelLookAndFeel.h"

VeskPluginWindow::VeskPluginWindow (VeskProcessor& owner, VeskEditor& owningEditor)
    : routingWindow (owner),
      processor (&owner),
      editor (&owningEditor),
      keyboard (owner.keyboardState)
{
    auto& corvelLook = processor->getLookAndFeel();
    setLookAndFeel (&corvelLook);
    // The tooltip window has no parent to inherit a look-and-feel from.
    tooltipWindow.setLookAndFeel (&corvelLook);

    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);
    if (settings.getGlobalBool (corvel::accelerateGuiKey, false))
        setOpenGLRendering (true);

    setSize (width, height);
    setOpaque (true);

    createIcons();
    rebuildPanels();

    addAndMakeVisible (textureOverlay);
    textureOverlay.setBounds (0, topBarHeight, width, height - topBarHeight);

    optionsMenu.setLookAndFeel (&corvelLook);
    logoMenu.setLookAndFeel (&corvelLook);

    startTimer (refreshTimerId, processor->editorState.uiRefreshIntervalMs);

    // Added in this order: the last added lies on top.
    addChildComponent (aboutWindow);
    aboutWindow.setBounds (getLocalBounds());
    addChildComponent (notificationWindow);
    notificationWindow.setBounds (getLocalBounds());
    addChildComponent (loadingOverlay);
    loadingOverlay.setBounds (getLocalBounds());

    applyPage();
    showEnvelopePage();
    // The map's changed flag may have been taken by an earlier editor's tick: an
    // editor that opens shows every binding that exists.
    syncLearnStates();
}

VeskPluginWindow::~VeskPluginWindow()
{
    // The colour editor lives outside this window: it restores its frame as it goes,
    // while the frame still exists.
    closeSectionColourEditor();
    disarmOwnLearn();
    // The render thread paints the tree: stop it before anything it paints goes.
    openGLContext.detach();
    setLookAndFeel (nullptr);
    tooltipWindow.setLookAndFeel (nullptr);
    optionsMenu.setLookAndFeel (nullptr);
    logoMenu.setLookAndFeel (nullptr);
    presetChooser.setLookAndFeel (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
}

void VeskPluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
}

void VeskPluginWindow::mouseDown (const juce::MouseEvent& event)
{
    // Only a click on the panel itself closes the typed-value bubbles, never one on a control.
    if (event.eventComponent != this)
        return;
    for (auto* knob : knobControls)
        if (auto* bubble = knob->getEditBubble())
            bubble->hideAfter (bubbleHideAfterClickMs);
}

// --- images ------------------------------------------------------------------------

void VeskPluginWindow::refreshImages()
{
    loadingOverlay.setVisible (true);
    loadingOverlay.startTimer (overlayFrameMs);

    // The store posts the completion to the message thread, and drops it if this
    // window is gone by then.
    processor->getSharedData()->applyBrightnessContrast (processor->editorState.brightness, processor->editorState.contrast, *this,
                                                         [this] { imagesRefreshed(); });
}

void VeskPluginWindow::imagesRefreshed()
{
    rebuildPanels();
    loadingOverlay.stopTimer();
    loadingOverlay.setVisible (false);
}

void VeskPluginWindow::rebuildPanels()
{
    buildTopBar();  // empties the registries first
    buildLayout();
}

void VeskPluginWindow::clearRegistries()
{
    knobControls.clear();
    buttonControls.clear();
    boxControls.clear();
    keysPageItems.clear();
    extraPageItems.clear();
    keysOnlyItems.clear();
    fxPageItems.clear();
    pageButtons.fill (nullptr);
    for (auto& faders : envelopeFaders)
        faders.clear();
    knobScales.clear();
}

// --- OpenGL --------------------------------------------------------------------------

void VeskPluginWindow::setOpenGLRendering (bool on)
{
    if (on == isOpenGLRendering())
        return;
    if (on)
        openGLContext.attachTo (*getTopLevelComponent());
    else
        openGLContext.detach();
}
