// labels: gui
// The section colour editor: its layout, and in a call-out over the editor the preview,
// "Apply" storing the colour with its alpha, and every other way out (a click outside,
// "Cancel", the frame or the whole editor going away) giving the frame its colour back
// and leaving the scheme file as it was.
#include "EditorFixture.h"
#include "editor/SectionColourEditor.h"

#include <gtest/gtest.h>

using tavo::test::runMessageLoopUntil;
using SectionColourEditorTest = tavo::test::GuiTest;

namespace
{
// Gives the editor only while it is a child of the open call-out. The call-out pointer is tested
// first, so a closed one gives nullptr instead of a call through a null pointer, and
// getIndexOfChildComponent returns -1 for a component that is not a child.
SectionColourEditor* editorIn (VeskPluginWindow& window)
{
    auto* box = window.colourCallOut.get();
    return box != nullptr && box->getIndexOfChildComponent (window.colourEditor.get()) >= 0 ? window.colourEditor.get()
                                                                                          : nullptr;
}

juce::String schemeFileText (VeskPluginWindow& window)
{
    return juce::File (window.settings.getColourSchemeFile()).loadFileAsString();
}

// Waits up to two seconds on the message loop, so a dismissal that finishes in a later message is
// still seen; the result is false if the call-out is still there by then.
bool callOutGone (VeskPluginWindow& window)
{
    return runMessageLoopUntil ([&] { return window.colourCallOut == nullptr; }, 2000);
}

// Calls the frame's handler directly with a click count of 2. The x is fixed at 40, so y alone
// decides whether the click lands where the editor opens.
void doubleClick (SectionBox& frame, int y)
{
    frame.mouseDoubleClick (tavo::test::mouseEventFor (frame, { 40.0f, (float) y }, {}, 2));
}
} // namespace

TEST_F (SectionColourEditorTest, LaysOutSelectorAndButtons)
{
    int cancels = 0;
    // Alpha 0x80 rather than 0xff, so the check on the selector's colour also shows that the alpha
    // is not dropped on the way in.
    SectionColourEditor editor (juce::Colour (0x80102030u), nullptr, nullptr, [&] { ++cancels; });
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 360, 240));
    EXPECT_EQ (editor.selector.getBounds(), juce::Rectangle<int> (10, 18, 340, 180));
    // The two buttons are centred as a pair: 74 + 100 + 12 + 100 + 74 = 360. The selector ends at
    // 18 + 180 = 198, exactly where they begin.
    EXPECT_EQ (editor.applyButton.getBounds(), juce::Rectangle<int> (74, 198, 100, 32));
    EXPECT_EQ (editor.cancelButton.getBounds(), juce::Rectangle<int> (186, 198, 100, 32));
    EXPECT_EQ (editor.selector.getName(), "selector");
    EXPECT_EQ (editor.selector.getCurrentColour(), juce::Colour (0x80102030u));
    EXPECT_EQ (editor.selector.findColour (juce::ColourSelector::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (editor.applyButton.getButtonText(), "Apply");
    EXPECT_EQ (editor.cancelButton.getButtonText(), "Cancel");

    // In a smaller editor the selector keeps its margins of 10 left, right and below and 18 above:
    // 200 - 20 = 180 wide and 100 - 28 = 72 high.
    editor.setSize (200, 100);
    EXPECT_EQ (editor.selector.getBounds(), juce::Rectangle<int> (10, 18, 180, 72));
    EXPECT_EQ (cancels, 0);
}

TEST_F (SectionColourEditorTest, OpensFromATitleBandAndOnlyApplyKeepsTheColourWithItsAlpha)
{
    EditorFixture f;
    f.open();
    auto& window = f.window();
    auto& frame = window.sectionFrames[0];
    // The reset has to come before the file is read, so that fileBefore is the state the two
    // discarding exits must leave behind.
    f.processor->resetColourSchemes (true);
    const auto fileBefore = schemeFileText (window);

    doubleClick (frame, frame.getHeight() / 2);
    EXPECT_EQ (window.colourCallOut, nullptr) << "mid-frame opens nothing";

    enum Exit { outsideClick, cancel, apply };
    struct Case { const char* what; Exit exit; bool kept; };
    // Apply comes last because it is the exit that changes the scheme file; run earlier, it would
    // make the comparison with fileBefore fail for the others.
    const Case cases[] = { { "click outside", outsideClick, false }, { "Cancel", cancel, false }, { "Apply", apply, true } };
    const juce::Colour edited (0x80112233u);   // alpha lowered
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto original = frame.getColour();
        doubleClick (frame, 10);
        auto* editor = editorIn (window);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (window.colourCallOut->getParentComponent(), window.getTopLevelComponent());
        EXPECT_EQ (editor->selector.getCurrentColour(), original);

        // The synchronous notification reaches the listeners before the call returns, so the
        // preview can be checked without running the message loop.
        editor->selector.setCurrentColour (edited, juce::sendNotificationSync);
        EXPECT_EQ (frame.getColour(), edited) << "previewed";

        switch (c.exit)
        {
            // JUCE calls this on a modal component when the user clicks elsewhere, so it stands in
            // for a real click outside.
            case outsideClick: window.colourCallOut->inputAttemptWhenModal(); break;
            case cancel: editor->buttonClicked (&editor->cancelButton); break;
            case apply: editor->buttonClicked (&editor->applyButton); break;
        }
        ASSERT_TRUE (callOutGone (window));
        EXPECT_EQ (frame.getColour(), c.kept ? edited : original);
        if (c.kept)
        {
            // Loads the schemes again before searching them, so the match does not rest on what
            // Apply left in memory. The search uses the full ARGB value: 0xff112233 would not
            // match 0x80112233.
            f.processor->loadColourSchemes (true);
            const auto& scheme = f.processor->colourSchemes.colourSchemes[(size_t) f.processor->colourSchemes.colourSchemeIndex];
            EXPECT_NE (std::find (scheme.begin(), scheme.end(), edited.getARGB()), scheme.end()) << "stored with its alpha";
        }
        else
        {
            EXPECT_EQ (schemeFileText (window), fileBefore) << "byte for byte";
        }
    }
}

TEST_F (SectionColourEditorTest, ClosingTheEditorWithItOpenIsClean)
{
    EditorFixture f;
    f.open();
    auto& frame = f.window().sectionFrames[1];
    // Five pixels above the bottom edge also opens the editor, here on the second frame.
    doubleClick (frame, frame.getHeight() - 5);
    ASSERT_NE (editorIn (f.window()), nullptr);
    editorIn (f.window())->selector.setCurrentColour (juce::Colours::blue, juce::sendNotificationSync);
    // Closes while a preview is pending and neither button was pressed. The loop then runs for 100
    // ms so that messages still queued are delivered with the editor gone; reaching the end is the
    // result.
    f.close();
    tavo::test::runMessageLoopFor (100);
}
