#pragma once

// A processor with its editor, as a host makes them. Used inside a test on
// tavo::test::GuiTest, whose GUI state outlives both.

#include "GuiTestSupport.h"
#include "editor/VeskEditor.h"
#include "editor/VeskPluginWindow.h"
#include "processor/VeskProcessor.h"

#include <memory>

struct EditorFixture
{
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
