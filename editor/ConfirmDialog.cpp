#include "editor/ConfirmDialog.h"

#include <memory>

namespace
{
// Ties a box to its associated component: when the component goes, the box goes
// with it, unanswered, and an OK given just before can no longer run the action.
class BoxKeeper : private juce::ComponentListener
{
public:
    explicit BoxKeeper (juce::Component* associatedComponent) : associated (associatedComponent)
    {
        if (associatedComponent != nullptr)
            associatedComponent->addComponentListener (this);
    }

    ~BoxKeeper() override
    {
        if (auto* component = associated.getComponent(); component != nullptr && ! associatedGone)
            component->removeComponentListener (this);
    }

    void keep (juce::AlertWindow* shownBox) { box = shownBox; }
    bool mayRunAction() const noexcept { return ! associatedGone; }

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);
        associatedGone = true;
        // Deleting a modal box ends its modal state with result 0: its callback finds Cancel.
        delete box.getComponent();
    }

    juce::Component::SafePointer<juce::Component> associated;
    juce::Component::SafePointer<juce::AlertWindow> box;
    bool associatedGone = false;
};
} // namespace

juce::AlertWindow* showConfirmDialog (juce::Component* associatedComponent, const juce::String& title,
                                      const juce::String& message, std::function<void()> action)
{
    auto keeper = std::make_shared<BoxKeeper> (associatedComponent);
    auto* onClosed = juce::ModalCallbackFunction::create ([keeper, action = std::move (action)] (int result)
    {
        // This call reports OK as 1 and Cancel or Escape as 0.
        if (result == 1 && keeper->mayRunAction() && action != nullptr)
            action();
    });
    auto* const before = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, {}, {},
                                        associatedComponent, onClosed);

    // The box enters its modal state before the call returns: it is now the front one.
    auto* front = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    auto* box = front != before ? dynamic_cast<juce::AlertWindow*> (front) : nullptr;
    if (box == nullptr)
        return nullptr;
    keeper->keep (box);
    if (associatedComponent != nullptr)
        box->setLookAndFeel (&associatedComponent->getLookAndFeel());
    return box;
}

void showWarningDialog (juce::Component* associatedComponent, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK",
                                            associatedComponent);
}
