#pragma once

// A processor with its editor, as a host makes them, and a message loop to let the
// editor's timers and posted calls run.

#include "editor/VeskEditor.h"
#include "editor/VeskPluginWindow.h"
#include "processor/VeskProcessor.h"

#include <functional>
#include <memory>

inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the loop until the condition holds or the time is up; whether it held.
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        runMessageLoopFor (10);
    }
    return true;
}

struct EditorFixture
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VeskProcessor> processor = std::make_unique<VeskProcessor>();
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

    ~EditorFixture() { close(); }
};
