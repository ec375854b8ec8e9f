#pragma once

// A processor with its editor, as a host makes them. Used inside a test on
// tavo::test::GuiTest, whose GUI state outlives both.

#include "GuiTestSupport.h"
#include "editor/SharedData.h"
#include "editor/VeskEditor.h"
#include "editor/VeskPluginWindow.h"
#include "editor/VeskProcessorUi.h"
#include "notifications/PluginNotifications.h"
#include "processor/VeskProcessor.h"
#include "widgets/CorvelLookAndFeel.h"

#include <memory>

struct EditorFixture
{
    std::unique_ptr<VeskProcessor> processor = std::make_unique<VeskProcessor> (corvel::makeVeskProcessorUi);
    std::unique_ptr<VeskEditor> editor;

    VeskEditor& open()
    {
        editor.reset (dynamic_cast<VeskEditor*> (processor->createEditorIfNeeded()));
        return *editor;
    }

    void close()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    VeskPluginWindow& window() { return editor->getWindow(); }
    juce::RangedAudioParameter& parameter (int index) { return *processor->getParameterMember (index); }
    // One refresh tick, as the window's timer gives it.
    void tick() { window().timerCallback (VeskPluginWindow::refreshTimerId); }

    ~EditorFixture() { close(); }
};

// The message or question box on the desktop with this title (any box without one), if any.
inline juce::AlertWindow* findAlert (const juce::String& title = {})
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            box != nullptr && (title.isEmpty() || box->getName() == title))
            return box;
    return nullptr;
}

// The box's message (the framework keeps it in the description, after the title).
inline juce::String alertMessage (const juce::AlertWindow& box)
{
    return box.getDescription().fromFirstOccurrenceOf (box.getName() + ". ", false, false);
}

// Answers the box (1 is OK) and waits until it has gone.
inline void answer (juce::AlertWindow* box, int result)
{
    ASSERT_NE (box, nullptr);
    const juce::String title = box->getName();
    box->exitModalState (result);
    tavo::test::runMessageLoopUntil ([&] { return findAlert (title) == nullptr; }, 2000);
}
