#include "editor/VeskPluginWindow.h"

#include "processor/VeskProcessor.h"

namespace
{
void showAll (const juce::Array<juce::Component*>& components, bool shown)
{
    for (auto* component : components)
        component->setVisible (shown);
}
} // namespace

void VeskPluginWindow::applyPage()
{
    // A host state may carry any number; a page that shows nothing and lights no
    // button would leave the lower panel empty.
    int page = processor->editorState.page;
    if (page < 0 || page > 2)
        processor->editorState.page = page = 0;
    pageShown = page;

    showAll (keysPageItems, page == 0 || page == 1);
    showAll (keysOnlyItems, page == 0);
    showAll (extraPageItems, page == 1);
    showAll (fxPageItems, page == 2);
    for (int i = 0; i < static_cast<int> (pageButtons.size()); ++i)
        if (auto* button = pageButtons[static_cast<size_t> (i)])
            button->setToggleState (i == page, juce::dontSendNotification);
}

void VeskPluginWindow::showEnvelopePage()
{
    // The title already reads any non-zero view as ENV2: the faders follow the same rule.
    const int view = processor->editorState.envelopeView != 0 ? 1 : 0;
    processor->editorState.envelopeView = view;
    envelopeViewShown = view;

    showAll (envelopeFaders[0], view == 0);
    showAll (envelopeFaders[1], view == 1);
    sectionFrames[envelopeFrameIndex].setTitle (envelopeTitle (view));
    envelopeTriangle.setPointsUp (view != 0);
    // The envelope scales now follow the other envelope.
    updateSwitchLamps (true);
}
