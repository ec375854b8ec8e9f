// labels: gui
// The OK/Cancel box, answered through its real buttons and keys: OK runs the action
// once, Cancel and Escape run nothing, and a box whose window goes away closes
// with it without running anything.
#include "EditorFixture.h"
#include "editor/ConfirmDialog.h"

#include <gtest/gtest.h>

using tavo::test::runMessageLoopFor;
using tavo::test::runMessageLoopUntil;
using ConfirmDialog = tavo::test::GuiTest;

namespace
{
// Counts alert windows among the desktop's top-level components, whoever opened them, so a box
// left over from an earlier case would break the expected count of one.
int alertWindowsOnScreen()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr)
            ++count;
    return count;
}

// Looks only at direct children and matches the caption exactly. Null means no such button, so
// callers assert before clicking.
juce::Button* buttonOf (juce::AlertWindow& box, const juce::String& text)
{
    for (auto* child : box.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

TEST_F (ConfirmDialog, OkRunsTheActionOnceCancelAndEscapeRunNothing)
{
    enum class Answer { ok, cancel, escape };
    struct Case { const char* what; Answer answer; int runs; };
    const Case cases[] = {
        { "OK", Answer::ok, 1 },
        { "Cancel", Answer::cancel, 0 },
        { "Escape", Answer::escape, 0 },
    };
    EditorFixture f;
    f.open();
    auto& window = f.window();
    window.addToDesktop (0);
    window.setVisible (true);
    for (const auto& c : cases)
    {
        // Fresh for each case and captured by reference, so the box has to be done with the action
        // before this pass ends.
        int runs = 0;
        auto* box = showConfirmDialog (&window, "Delete Preset", "Are you sure?", [&] { ++runs; });
        ASSERT_NE (box, nullptr) << c.what;
        EXPECT_EQ (box->getName(), "Delete Preset");
        EXPECT_TRUE (box->isCurrentlyModal()) << c.what;
        EXPECT_EQ (&box->getLookAndFeel(), &f.processor->getLookAndFeel()) << c.what;
        EXPECT_EQ (alertWindowsOnScreen(), 1) << c.what;
        if (c.answer == Answer::ok)
            tavo::test::writePng (tavo::test::snapshot (*box), "confirm-box");

        switch (c.answer)
        {
            // triggerClick() posts the click instead of running it, so its effect shows only once
            // the message loop runs below.
            case Answer::ok:     ASSERT_NE (buttonOf (*box, "OK"), nullptr); buttonOf (*box, "OK")->triggerClick(); break;
            case Answer::cancel: ASSERT_NE (buttonOf (*box, "Cancel"), nullptr); buttonOf (*box, "Cancel")->triggerClick(); break;
            // AlertWindow's own keyPressed() is protected. Called through the public Component
            // method, the virtual call still lands in the box's handler.
            case Answer::escape: static_cast<juce::Component&> (*box).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
        }
        EXPECT_TRUE (runMessageLoopUntil ([] { return alertWindowsOnScreen() == 0; }, 2000)) << c.what;
        // A box that has left the screen may still have a callback on its way; a late or second
        // call would arrive in this time and spoil the count.
        runMessageLoopFor (50);
        EXPECT_EQ (runs, c.runs) << c.what;
    }
}

TEST_F (ConfirmDialog, ClosingTheEditorClosesItsBoxesAndRunsNothing)
{
    EditorFixture f;
    f.open();
    int runs = 0;
    auto* open = showConfirmDialog (&f.window(), "Reset", "Reset the colours?", [&] { ++runs; });
    ASSERT_NE (open, nullptr);

    // OK pressed, and the editor closed before the answer arrives.
    auto* answered = showConfirmDialog (&f.window(), "Reset", "Reset the colours?", [&] { ++runs; });
    ASSERT_NE (answered, nullptr);
    ASSERT_NE (buttonOf (*answered, "OK"), nullptr);
    // Ending the modal state only queues the callback. No message loop runs before close(), so
    // both boxes are still on screen and the answer is still waiting.
    answered->exitModalState (1);

    EXPECT_EQ (alertWindowsOnScreen(), 2);
    f.close();
    EXPECT_EQ (alertWindowsOnScreen(), 0) << "closed with the window";
    // Gives the queued OK time to arrive after the editor is gone; neither box may run its action.
    runMessageLoopFor (200);
    EXPECT_EQ (runs, 0);
}
