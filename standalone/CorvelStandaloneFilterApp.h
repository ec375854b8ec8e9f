#pragma once

// The standalone program's application object: one main window hosting the
// instrument, and the properties file that keeps its state between runs.

#include "standalone/CorvelStandaloneFilterWindow.h"

namespace corvel
{

class CorvelStandaloneFilterApp : public juce::JUCEApplication
{
public:
    // The program's entry passes the factory of the processor it hosts.
    explicit CorvelStandaloneFilterApp (CorvelStandalonePluginHolder::ProcessorFactory processorFactory);
    ~CorvelStandaloneFilterApp() override;

    const juce::String getApplicationName() override { return "TAVO"; }
    const juce::String getApplicationVersion() override { return "1.2.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String&) override {}

    virtual CorvelStandaloneFilterWindow* createWindow();

private:
    CorvelStandalonePluginHolder::ProcessorFactory makeProcessor;
    juce::ApplicationProperties appProperties;
    std::unique_ptr<CorvelStandaloneFilterWindow> mainWindow;
};

} // namespace corvel
