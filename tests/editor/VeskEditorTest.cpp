// labels: gui
// The editor's size follows "WindowSize" and the host's requests within the limits;
// the content stays 1200 x 625 under a transform; the scale reaches the product's
// settings file 1.5 s after opening or resizing, never before; a double-click on
// the corner resizer snaps back to 100 %.
#include "EditorFixture.h"

#include <gtest/gtest.h>

using tavo::test::runMessageLoopFor;
using tavo::test::runMessageLoopUntil;
using EditorScale = tavo::test::GuiTest;

namespace
{
void expectContentAtScale (VeskEditor& editor, double scale, const char* what)
{
    auto& window = editor.getWindow();
    EXPECT_EQ (window.getWidth(), 1200) << what;
    EXPECT_EQ (window.getHeight(), 625) << what;
    EXPECT_EQ (window.getPosition(), juce::Point<int> (0, 0)) << what;
    const auto transform = window.getTransform();
    EXPECT_FLOAT_EQ (transform.mat00, static_cast<float> (scale)) << what;
    EXPECT_FLOAT_EQ (transform.mat11, static_cast<float> (scale)) << what;
}

juce::File productSettingsFile (VeskProcessor& processor)
{
    return juce::File (processor.settings.getProductSettingsFile());
}

// The stored "WindowSize", or -1 when the file holds none.
double storedWindowSize (VeskProcessor& processor)
{
    // parseXML gives null for a missing or unreadable file, which ends in the same -1 as a file
    // without the attribute. No real scale is negative, so the two can't be confused.
    auto xml = juce::parseXML (productSettingsFile (processor));
    return xml != nullptr ? xml->getDoubleAttribute ("WindowSize", -1.0) : -1.0;
}

// The click count travels inside the event, so a double-click needs no real timing.
juce::MouseEvent clickOn (juce::Component& component, int clicks)
{
    return tavo::test::mouseEventFor (component, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, clicks);
}
} // namespace

TEST_F (EditorScale, StoredWindowSizeGivesTheOpeningSize)
{
    struct Case { double windowSize; int width, height; };
    const Case cases[] = {
        { 1.0, 1200, 625 },
        { 0.75, 900, 468 },   // 468.75 truncated
        { 2.0, 2400, 1250 },
        { 0.5, 600, 312 },
    };
    for (const auto& c : cases)
    {
        // A new fixture for each case, because the stored scale is applied when the editor opens.
        EditorFixture f;
        f.processor->editorState.windowScale = c.windowSize;
        auto& editor = f.open();
        const auto what = juce::String (c.windowSize);
        EXPECT_EQ (editor.getWidth(), c.width) << what;
        EXPECT_EQ (editor.getHeight(), c.height) << what;
        expectContentAtScale (editor, c.windowSize, what.toRawUTF8());
        // The truncated height must not feed back into the scale. Worked out from it, 468 / 625
        // would give 0.7488 in place of 0.75, and the value would drift with each opening.
        EXPECT_DOUBLE_EQ (f.processor->editorState.windowScale, c.windowSize) << what;
        EXPECT_TRUE (editor.isResizable());
        EXPECT_NE (editor.getCornerResizer(), nullptr);
    }
}

TEST_F (EditorScale, HostRequestsAreConstrainedAndSetTheScale)
{
    struct Case { const char* what; juce::Rectangle<int> request; int width, height; double scale; };
    const Case cases[] = {
        { "wider than the maximum", { 0, 0, 3000, 1562 }, 2400, 1250, 2.0 },
        { "smaller than the minimum", { 0, 0, 300, 156 }, 600, 312, 0.5 },
        { "within the limits", { 0, 0, 1440, 750 }, 1440, 750, 1.2 },
    };
    EditorFixture f;
    auto& editor = f.open();
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // 1200 / 625 = 1.92.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.92);
    // The cases share one editor, so each request starts from the size the last one left. The
    // scale follows the width: 1440 / 1200 = 1.2.
    for (const auto& c : cases)
    {
        editor.setBoundsConstrained (c.request);
        EXPECT_EQ (editor.getWidth(), c.width) << c.what;
        EXPECT_EQ (editor.getHeight(), c.height) << c.what;
        EXPECT_NEAR (f.processor->editorState.windowScale, c.scale, 1e-9) << c.what;
        expectContentAtScale (editor, f.processor->editorState.windowScale, c.what);
    }

    // An off-aspect request keeps the aspect ratio.
    editor.setBoundsConstrained ({ 0, 0, 1000, 1000 });
    // Width and height are whole pixels, so the ratio can only be met approximately.
    EXPECT_NEAR (editor.getWidth() / static_cast<double> (editor.getHeight()), 1.92, 0.01);

    // Host HiDPI scaling leaves the logical sizes alone.
    editor.setBoundsConstrained ({ 0, 0, 1200, 625 });
    editor.setScaleFactor (2.0f);
    EXPECT_EQ (editor.getWidth(), 1200);
    EXPECT_EQ (editor.getHeight(), 625);
    EXPECT_DOUBLE_EQ (f.processor->editorState.windowScale, 1.0);
    expectContentAtScale (editor, 1.0, "host scale 2");
}

TEST_F (EditorScale, ScaleIsSavedAboutOneAndAHalfSecondsAfterOpening)
{
    EditorFixture f;
    // The file holds 0.75 while the editor opens at 1.25, so the delayed save is visible as a
    // change in the file.
    f.processor->editorState.windowScale = 0.75;
    f.processor->saveGlobalSettings();
    f.processor->editorState.windowScale = 1.25;
    const auto before = productSettingsFile (*f.processor).loadFileAsString();

    f.open();
    runMessageLoopFor (1200);
    EXPECT_EQ (productSettingsFile (*f.processor).loadFileAsString(), before) << "nothing written before 1.5 s";
    // 1200 ms have passed already, so this wait covers the moment at 1.5 s and leaves a good
    // second for a slow machine.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return storedWindowSize (*f.processor) == 1.25; }, 1500));
}

TEST_F (EditorScale, OpeningAndClosingWithinASecondWritesNothing)
{
    EditorFixture f;
    f.processor->saveGlobalSettings();
    const auto file = productSettingsFile (*f.processor);
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    f.open();
    // A real change of scale, 1800 / 1200 = 1.5, so a save that did happen would alter the file.
    f.editor->setBoundsConstrained ({ 0, 0, 1800, 937 });
    runMessageLoopFor (800);
    f.close();
    // Runs on to about 2 s after the resize. A delayed save that outlived the closed editor would
    // fire within this time and show in the byte comparison.
    runMessageLoopFor (1200);

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, before);
}

TEST_F (EditorScale, DoubleClickOnTheCornerResetsToFullSizeAndSavesIt)
{
    EditorFixture f;
    f.processor->editorState.windowScale = 0.75;
    auto& editor = f.open();
    auto* corner = editor.getCornerResizer();
    ASSERT_NE (corner, nullptr);

    // A double-click anywhere else, and a single click on the corner, change nothing.
    editor.mouseDown (clickOn (editor.getWindow(), 2));
    editor.mouseDown (clickOn (*corner, 1));
    // Gives a reset that was wrongly started time to take effect before the width is checked: 1200
    // x 0.75 = 900.
    runMessageLoopFor (300);
    EXPECT_EQ (editor.getWidth(), 900);

    editor.mouseDown (clickOn (*corner, 2));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return editor.getWidth() == 1200; }, 1000));
    EXPECT_EQ (editor.getHeight(), 625);
    EXPECT_DOUBLE_EQ (f.processor->editorState.windowScale, 1.0);
    expectContentAtScale (editor, 1.0, "after the reset");
    // At most about 1.3 s have passed since opening, so the delayed save can't have written this
    // value. The reset has to save by itself.
    EXPECT_DOUBLE_EQ (storedWindowSize (*f.processor), 1.0) << "saved with the reset";
}
