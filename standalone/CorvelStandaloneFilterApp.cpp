/*
 * Keeps one main window from initialise() to shutdown(), with its settings in a properties file; a
 * quit request first saves the instrument's state and closes modal dialogs.
 */
#include "standalone/CorvelStandaloneFilterApp.h"

namespace corvel
{

CorvelStandaloneFilterApp::CorvelStandaloneFilterApp (CorvelStandalonePluginHolder::ProcessorFactory processorFactory)
    : makeProcessor (std::move (processorFactory))
{
    appProperties.setStorageParameters (standalonePropertiesOptions());
}

CorvelStandaloneFilterApp::~CorvelStandaloneFilterApp() = default;

CorvelStandaloneFilterWindow* CorvelStandaloneFilterApp::createWindow()
{
    // The false means the window does not own the settings: they belong to appProperties, which
    // outlives it.
    return new CorvelStandaloneFilterWindow (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        appProperties.getUserSettings(), false, {}, nullptr, {}, makeProcessor);
}

void CorvelStandaloneFilterApp::initialise (const juce::String&)
{
    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
}

void CorvelStandaloneFilterApp::shutdown()
{
    // The window goes before the file is saved, because its destructor writes its position into
    // these settings.
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void CorvelStandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    auto* modal = juce::ModalComponentManager::getInstance();
    if (const int numModal = modal->getNumModalComponents(); numModal > 0)
    {
        // Index 0 is the newest: dismiss from the oldest down.
        juce::Array<juce::Component::SafePointer<juce::Component>> open;
        for (int i = numModal; --i >= 0;)
            open.add (modal->getModalComponent (i));
        // Closing one dialog may delete another, so each pointer is tested on its turn.
        for (auto& component : open)
            if (component != nullptr)
                component->exitModalState (0);

        // Dialogs close first; ask again once they have gone.
        juce::Timer::callAfterDelay (100, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        // The timer repeats the whole request, saving included, until no modal component is left.
        return;
    }
    quit();
}

} // namespace corvel
