#pragma once

// The standalone program's one window: hosts the instrument's editor, owns the
// plug-in holder that drives the processor, and offers the Options menu (device
// settings, state save and load, reset) from a button in its title bar.

#include "standalone/CorvelStandalonePluginHolder.h"

namespace corvel
{

class CorvelStandaloneFilterWindow : public juce::DocumentWindow, public juce::Button::Listener
{
public:
    // processorFactory makes the instrument, at start and on every reset.
    CorvelStandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                                  bool takeOwnershipOfSettings, const juce::String& preferredDefaultDeviceName,
                                  const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup,
                                  const juce::Array<CorvelStandalonePluginHolder::ChannelConfiguration>& channels,
                                  CorvelStandalonePluginHolder::ProcessorFactory processorFactory,
                                  CorvelStandalonePluginHolder::DeviceTypeFactory deviceTypes = {});
    ~CorvelStandaloneFilterWindow() override;

    void resized() override;
    void closeButtonPressed() override;
    virtual CorvelStandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }
    void buttonClicked (juce::Button*) override;

    void handleMenuResult (int result);
    void resetToDefaultState();

    juce::TextButton& getOptionsButton() { return optionsButton; }

    class MainContentComponent : public juce::Component, private juce::ComponentListener
    {
    public:
        explicit MainContentComponent (CorvelStandaloneFilterWindow& window);
        ~MainContentComponent() override;

        void resized() override;
        juce::ComponentBoundsConstrainer* getEditorConstrainer() const;
        juce::BorderSize<int> computeBorder() const;

    private:
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        void fitToEditor();

        CorvelStandaloneFilterWindow& owner;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        bool preventResizingEditor = false;
    };

    // Lets the editor's own constrainer decide the window's size.
    class DecoratorConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
        void setMainContentComponent (MainContentComponent* content) { contentComponent = content; }

    private:
        MainContentComponent* contentComponent = nullptr;
    };

    // Where a window of the given size opens: the stored position pulled into the
    // user area of the display holding most of it (the nearest display when it lies
    // on none), or the main display's centre when none was stored.
    static juce::Rectangle<int> placeWindow (juce::PropertySet* settings, int width, int height);
    static juce::Rectangle<int> placeWindow (const juce::Array<juce::Displays::Display>& displays,
                                             juce::PropertySet* settings, int width, int height);

private:
    void updateContent();

    std::unique_ptr<CorvelStandalonePluginHolder> pluginHolder;
    juce::TextButton optionsButton;
    DecoratorConstrainer decoratorConstrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelStandaloneFilterWindow)
};

} // namespace corvel
