#pragma once

// The gui extension: the processor's editor embedded in the host's X11 window. The
// editor sits in a holder that follows its size; the host's size requests go through
// the editor's constrainer, and the editor's own size changes go to the host. While
// an editor is open JUCE's descriptors are watched by the host (HostFdBridge).

#include "targets/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tavo::clap
{

class ClapPlugin;

class ClapEditor : private juce::ComponentListener
{
public:
    explicit ClapEditor (ClapPlugin& owner);
    ~ClapEditor() override;

    static const clapabi::PluginGui* table();

    bool isValid() const noexcept { return editor != nullptr; }
    juce::Rectangle<int> size() const;
    bool canResize() const;
    void resizeHints (clapabi::GuiResizeHints& hints) const;
    juce::Rectangle<int> adjust (int width, int height) const;
    bool setSize (int width, int height);
    bool setParent (unsigned long window);
    void setVisible (bool shown);

private:
    static ClapEditor* editorOf (const clapabi::Plugin* p);
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    struct Holder : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    ClapPlugin& owner;
    Holder holder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingFromHost = false;
};

} // namespace tavo::clap
