#pragma once

// The FX page's strip of four effect panels in processing order, left to right.
// Dragging a panel sideways reorders the post-chain effects: the other panels
// glide out of its way while it moves, and the new order reaches the processor
// only on release. A panel whose effect is switched off is dimmed.
// Message thread only.

#include "processor/SettingsXml.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VeskProcessor;

class RoutingWindow : public juce::Component,
                      public juce::ChangeBroadcaster,
                      public juce::ActionBroadcaster
{
public:
    // Effect identifiers are the processor's effect-order numbers.
    enum Effect : int { echo, drive, phaser, spring, numEffects };

    static constexpr int slotWidth = 230;
    static constexpr int moduleWidth = 230;
    static constexpr int moduleHeight = 152;
    static constexpr int moduleTop = 5;
    static constexpr int firstSlotX = -6;
    static constexpr int releaseGlideMs = 90;
    static constexpr int presetGlideMs = 100;
    static constexpr int slotTickMs = 30;

    static int slotX (int slot) noexcept { return slot * slotWidth + firstSlotX; }

    // Each effect's first occurrence kept in place; the slots left empty (duplicates,
    // numbers outside 0..3) take the missing effects in rising order.
    static corvel::EffectOrder repairedOrder (const corvel::EffectOrder& order) noexcept;

    // The strip's marker that follows the dragged panel; draws nothing itself.
    class Indicator : public juce::Component
    {
    public:
        Indicator();
        void paint (juce::Graphics&) override {}
    };

    class Module : public juce::Component, public juce::Timer
    {
    public:
        // Dims the panel while its effect is off.
        class DisabledLayer : public juce::Component
        {
        public:
            static constexpr juce::uint32 argb = 0x59555555;
            void paint (juce::Graphics& g) override;
        };

        Module (const juce::String& effectName, RoutingWindow& owner);
        ~Module() override;

        void mouseMove (const juce::MouseEvent&) override {}
        void mouseEnter (const juce::MouseEvent&) override {}
        void mouseExit (const juce::MouseEvent&) override {}
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void paint (juce::Graphics&) override {}
        void resized() override;
        void timerCallback() override;

        // The insertion gap nearest the panel's left edge, 0..4: gap g lies in front
        // of the panel in slot g, gap 4 behind the last one.
        void updateSlotFromPosition();

        juce::Rectangle<int> slotBounds() const { return { slotX (slot), top, moduleWidth, moduleHeight }; }
        void finishAnimation() { animator.cancelAllAnimations (true); }
        bool isAnimating() const noexcept { return animator.isAnimating(); }

        juce::ComponentAnimator animator;
        DisabledLayer disabledLayer;
        juce::String name;
        int slot = 0;
        int homeSlot = 0;
        bool dragging = false;
        juce::ComponentDragger dragger;
        int top = moduleTop;
        juce::ImageComponent panelPicture;
        bool shownEnabled = true;
        juce::RangedAudioParameter* enableParameter = nullptr;
        RoutingWindow* strip;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module)
    };

    explicit RoutingWindow (VeskProcessor& owner);
    ~RoutingWindow() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}

    // Repaints the panels whose effect switched on or off since the last call and
    // shows each one's dimming exactly while its Enable is below 0.5.
    void refreshModules();
    // Puts every panel at once into the slot the processor's requested order gives it.
    void syncOrderFromProcessor();
    // After a preset load: unless a panel is being dragged, glides the panels to the
    // processor's order (when it differs from the strip's) and writes it back.
    void animateToProcessorOrder();
    // Makes room for the module at its gap, then glides the others to their slots.
    void moveModuleToSlot (Module& module, bool commit);
    void animateModulesToSlots (bool commit, int milliseconds);
    // Takes the four panel pictures from the image store again (after a brightness or
    // contrast change).
    void refreshPanelPictures();

    // Ends every running glide at its destination.
    void finishAnimations();
    Module& getModule (int id) { return *modules[static_cast<size_t> (id)]; }
    const corvel::EffectOrder& getSlotOrder() const noexcept { return slotOrder; }
    Indicator& getIndicator() noexcept { return indicator; }

private:
    // Step one of a sync: slot and home slot of every module from the processor's
    // order (repaired, and the repair committed, when it is not a permutation).
    void takeSlotsFromProcessor();
    void rebuildSlotOrder();
    void commitSlotOrder();
    bool isAnyModuleDragging() const noexcept;

    Module echoModule { "ECHO", *this };
    Module driveModule { "DRIVE", *this };
    Module phaserModule { "PHASER", *this };
    Module springModule { "SPRING", *this };
    Indicator indicator;
    std::array<Module*, numEffects> modules { &echoModule, &driveModule, &phaserModule, &springModule };
    corvel::EffectOrder slotOrder { 0, 1, 2, 3 };
    VeskProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingWindow)
};
