// labels: gui
// The content window: the page and envelope switches (with the repair of values no
// page or view has), the image refresh behind the loading overlay, OpenGL rendering
// switched by "VL-AccelerateGUI", and a screenshot of the whole editor.
#include "EditorFixture.h"
#include "widgets/CorvelKnob.h"
#include "widgets/CorvelKnobBubbles.h"

#include <gtest/gtest.h>

using tavo::test::runMessageLoopFor;
using tavo::test::runMessageLoopUntil;
using PluginWindow = tavo::test::GuiTest;

#include <array>
#include <dlfcn.h>

namespace
{
// The window keeps plain pointers to these components, so an instance has to outlive the applyPage
// and showEnvelopePage calls of its test.
struct PageStandIns
{
    juce::Component keysAndExtra, keyboard, extra, fx;
    std::array<juce::ToggleButton, 3> buttons;
    std::array<juce::Component, 2> faders;

    explicit PageStandIns (VeskPluginWindow& window)
    {
        // Adding appends, so what the window's lists hold already stays there, while the three
        // button slots below are overwritten. This first list is the one that pages 0 and 1 share.
        window.keysPageItems.add (&keysAndExtra);
        window.keysOnlyItems.add (&keyboard);
        window.extraPageItems.add (&extra);
        window.fxPageItems.add (&fx);
        for (size_t i = 0; i < buttons.size(); ++i)
            window.pageButtons[i] = &buttons[i];
        window.envelopeFaders[0].add (&faders[0]);
        window.envelopeFaders[1].add (&faders[1]);
    }
};

// Mesa's software renderer keeps compiled shaders for the process's life, and its
// libraries are unloaded at exit, which leaves those blocks unreachable for the leak
// check: keep the libraries loaded.
void keepSoftwareOpenGLLoaded()
{
    // RTLD_NOLOAD finds a library only if it is in the process already; for any other name dlopen
    // gives null and changes nothing. RTLD_NODELETE then keeps the found one mapped. The call
    // therefore has to come while a context is up, and the handles can be dropped.
    for (const char* library : { "libLLVM-15.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "libGLX_mesa.so.0", "libglapi.so.0" })
        dlopen (library, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

constexpr int refreshCeilingMs = 60000;

void setAcceleration (bool on)
{
    // The switch goes through the stored global settings, so it is saved before the editor that
    // should see it opens, and it lasts beyond the test unless it is set back. A failed save ends
    // this helper, not the calling test.
    corvel::CorvelSettings settings;
    settings.loadGlobal();
    settings.setGlobalInt ("VL-AccelerateGUI", on ? 1 : 0);
    ASSERT_TRUE (settings.saveGlobal());
}
} // namespace

TEST_F (PluginWindow, PageFieldChoosesWhatTheLowerPanelShows)
{
    struct Case { int page; int shownAs; bool keysAndExtra, keyboard, extra, fx; };
    // The rows run on one open window, so each also checks the change from the row before. Page 5
    // follows page 2: KEYS has to come back from FX, and a window that ignored the stray number
    // would fail.
    const Case cases[] = {
        { 0, 0, true, true, false, false },
        { 1, 1, true, false, true, false },
        { 2, 2, false, false, false, true },
        { 5, 0, true, true, false, false },    // a host state's stray number shows KEYS
        { -1, 0, true, true, false, false },
    };
    EditorFixture f;
    f.open();
    auto& window = f.window();
    PageStandIns items (window);
    for (const auto& c : cases)
    {
        // applyPage takes no argument: it reads the number from the editor state, and the repaired
        // one is expected back in the same field. With 5 written here, the state holds 0 after the
        // call.
        f.processor->editorState.page = c.page;
        window.applyPage();
        const auto what = "page " + std::to_string (c.page);
        EXPECT_EQ (f.processor->editorState.page, c.shownAs) << what << ": written back";
        EXPECT_EQ (items.keysAndExtra.isVisible(), c.keysAndExtra) << what;
        EXPECT_EQ (items.keyboard.isVisible(), c.keyboard) << what;
        EXPECT_EQ (items.extra.isVisible(), c.extra) << what;
        EXPECT_EQ (items.fx.isVisible(), c.fx) << what;
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ (items.buttons[static_cast<size_t> (b)].getToggleState(), b == c.shownAs) << what << " button " << b;
    }
}

TEST_F (PluginWindow, EnvelopeViewChoosesTheFadersAndTheTitle)
{
    struct Case { int view; int shownAs; const char* title; };
    const Case cases[] = {
        { 0, 0, "ENVELOPE 1" },
        { 1, 1, "ENVELOPE 2" },
        { 2, 1, "ENVELOPE 2" },   // the title's rule: any non-zero view is ENV2
    };
    EditorFixture f;
    f.open();
    auto& window = f.window();
    PageStandIns items (window);
    for (const auto& c : cases)
    {
        f.processor->editorState.envelopeView = c.view;
        window.showEnvelopePage();
        const auto what = "view " + std::to_string (c.view);
        EXPECT_EQ (f.processor->editorState.envelopeView, c.shownAs) << what << ": written back";
        EXPECT_EQ (items.faders[0].isVisible(), c.shownAs == 0) << what;
        EXPECT_EQ (items.faders[1].isVisible(), c.shownAs == 1) << what;
        // The title function gets the raw number, not the repaired one, so it has to cope with
        // view 2 by itself.
        EXPECT_EQ (VeskPluginWindow::envelopeTitle (c.view), c.title) << what;
    }
}

TEST_F (PluginWindow, HostStateWithStrayPageAndViewOpensOnKeysAndEnv2)
{
    EditorFixture f;
    // Both numbers are in the state before the window exists, so opening it has to repair them
    // without a further call. They fall to opposite ends: page 7 becomes the first page, 0, while
    // view -3 is non-zero and becomes 1.
    f.processor->editorState.page = 7;
    f.processor->editorState.envelopeView = -3;
    f.open();
    EXPECT_EQ (f.processor->editorState.page, 0);
    EXPECT_EQ (f.processor->editorState.envelopeView, 1);
}

TEST_F (PluginWindow, AHostRestoreWithTheEditorOpenShowsItsPageAndEnvelopeView)
{
    struct Case { int page, view; };
    // Page and view both differ from the row before, so a window that missed a restore would still
    // show the earlier row and fail.
    const Case cases[] = { { 2, 1 }, { 1, 0 }, { 0, 1 } };
    EditorFixture f;
    f.open();
    auto& window = f.window();
    for (const auto& c : cases)
    {
        VeskProcessor other { corvel::makeVeskProcessorUi };
        other.editorState.page = c.page;
        other.editorState.envelopeView = c.view;
        juce::MemoryBlock state;
        other.getStateInformation (state);
        f.processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // The restore goes to the processor, not to the window. The test makes no applyPage call
        // of its own; the tick is the one step between the restore and the checks.
        f.tick();

        const auto what = "page " + std::to_string (c.page) + ", view " + std::to_string (c.view);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ (window.pageSwitches[static_cast<size_t> (b)].getToggleState(), b == c.page) << what << " button " << b;
        EXPECT_EQ (window.fxPageItems.getFirst()->isVisible(), c.page == 2) << what;
        EXPECT_EQ (window.extraPageItems.getFirst()->isVisible(), c.page == 1) << what;
        EXPECT_EQ (window.keysOnlyItems.getFirst()->isVisible(), c.page == 0) << what;
        EXPECT_EQ (window.envelopeFaders[0].getFirst()->isVisible(), c.view == 0) << what;
        EXPECT_EQ (window.envelopeFaders[1].getFirst()->isVisible(), c.view == 1) << what;
        EXPECT_EQ (window.sectionFrames[VeskPluginWindow::envelopeFrameIndex].getTitle(),
                   VeskPluginWindow::envelopeTitle (c.view)) << what;
        EXPECT_EQ (window.envelopeTriangle.isPointingUp(), c.view == 1) << what;
    }
}

TEST_F (PluginWindow, AClickOnThePanelClosesTypedValueBubblesAndAClickOnAControlDoesNot)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    corvel::CorvelKnob knob;
    knob.setParameter (f.processor->getParameterMember (17));   // VCF Frequency
    knob.setValueDisplayMode (corvel::CorvelKnob::LabelBelow, &window);
    knob.setBounds (100, 100, 40, 40);
    window.addAndMakeVisible (knob);
    // Entered by hand as a plain pointer. The knob is declared after the fixture and so destroyed
    // before it, which is why the last line of the test takes the pointer out again.
    window.knobControls.add (&knob);
    knob.showEditValueBubble();
    auto* bubble = knob.getEditBubble();
    ASSERT_NE (bubble, nullptr);
    ASSERT_FALSE (bubble->isHideTimerRunning());

    // The handler is called directly, with an event that names the knob as its component; the
    // second click names the window itself. The timer has to tell the two apart.
    window.mouseDown (tavo::test::mouseEventFor (knob, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (bubble->isHideTimerRunning()) << "a click on a control";

    window.mouseDown (tavo::test::mouseEventFor (window, { 600.0f, 300.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (bubble->isHideTimerRunning());
    EXPECT_EQ (bubble->getHideTimerInterval(), 100);
    window.knobControls.removeFirstMatchingValue (&knob);
}

TEST_F (PluginWindow, ImageRefreshShowsTheOverlayUntilTheStoreIsDone)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    EXPECT_FALSE (window.isRefreshingImages());
    f.processor->editorState.brightness = 0.2f;
    window.refreshImages();
    // The work is still going on when refreshImages returns; it ends while the message loop runs.
    // The brightness check after the wait shows that the refresh carried the value from the editor
    // state to the shared data.
    EXPECT_TRUE (window.isRefreshingImages());
    EXPECT_EQ (window.loadingOverlay.getTimerInterval(), 350);
    // The store re-adjusts every image and the panels are rebuilt from them: slow under
    // the sanitizers on a loaded machine, so the ceiling is generous.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! window.isRefreshingImages(); }, refreshCeilingMs));
    EXPECT_FALSE (window.loadingOverlay.isTimerRunning());
    EXPECT_FLOAT_EQ (f.processor->getSharedData()->getBrightness(), 0.2f);

    // Again, closing the editor at once: the finished run finds no window.
    window.refreshImages();
    f.close();
    // Half a second of messages lets a late completion arrive with the window gone. There is
    // nothing to compare: this step passes by not crashing.
    runMessageLoopFor (500);

    // The store still serves the next editor.
    f.open();
    f.window().refreshImages();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! f.window().isRefreshingImages(); }, refreshCeilingMs));
}

TEST_F (PluginWindow, AccelerationSettingRendersThroughOpenGLFromTheStart)
{
    setAcceleration (true);
    EditorFixture f;
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        auto& editor = f.open();
        ASSERT_TRUE (f.window().isOpenGLRendering()) << "cycle " << cycle;
        // JUCE creates the OpenGL context once the component is showing on a native window, so
        // without these two lines the job below would have no context to run on.
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);

        bool rendered = false;
        // False means that the call doesn't block: the lambda writes to this local later, from the
        // render thread. The wait on the next line keeps the local alive meanwhile and shows that
        // the thread runs.
        f.window().openGLContext.executeOnGLThread ([&] (juce::OpenGLContext&) { rendered = true; }, false);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return rendered; }, 5000)) << "cycle " << cycle;
        keepSoftwareOpenGLLoaded();
        f.close();
        runMessageLoopFor (20);
    }
    setAcceleration (false);

    f.open();
    EXPECT_FALSE (f.window().isOpenGLRendering());
    f.window().setOpenGLRendering (true);
    EXPECT_TRUE (f.window().isOpenGLRendering());
    f.window().setOpenGLRendering (false);
    EXPECT_FALSE (f.window().isOpenGLRendering());
}

TEST_F (PluginWindow, ScreenshotOfTheWholeEditor)
{
    EditorFixture f;
    auto& editor = f.open();
    const auto image = tavo::test::snapshot (editor);
    ASSERT_EQ (image.getWidth(), 1200);
    ASSERT_EQ (image.getHeight(), 625);
    // The margin beside the section frames shows the store's background (drawn at twice
    // the size), under the faint dot texture.
    const auto background = f.processor->getSharedData()->getImage (corvel::SharedImage::background);
    // Editor pixel 20, 300 covers the background's pixels 40 to 41 across and 600 to 601 down, and
    // 41, 601 is one of those four. The tolerance of 12 leaves room for the dots.
    EXPECT_TRUE (tavo::test::pixelIs (image, 20, 300, background.getPixelAt (41, 601), 12));

    EXPECT_TRUE (tavo::test::writePng (image, "editor").existsAsFile());
}
