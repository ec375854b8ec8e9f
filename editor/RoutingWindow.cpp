/*
 * Draws the strip of effect panels and lets the user drag them into a new processing order. Each
 * module carries its place in slot and homeSlot, slotOrder holds the same arrangement as effect
 * ids by slot, and the processor holds the requested order. During a drag a timer turns the
 * panel's position into a gap number, drag events shift the neighbours to make room, and only the
 * release hands the new order to the processor. Orders coming from the processor are repaired
 * first, then shown at once or with a glide.
 */
#include "editor/RoutingWindow.h"

#include "editor/SharedData.h"
#include "processor/VeskParameterLayout.h"
#include "processor/VeskProcessor.h"
#include "widgets/CorvelLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Four panels have five gaps: one before the first, three between and one after the last.
constexpr int numGaps = RoutingWindow::numEffects + 1;
// The dragged panel stays at least half on the strip.
constexpr int dragOverhang = RoutingWindow::moduleWidth / 2;

// A grabbing hand of our own: the framework's built-in one decodes its picture with a
// GIF reader that reads outside its table.
juce::MouseCursor draggingHandCursor()
{
    constexpr int size = 24;
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        // The inner scope ends the drawing before the image is handed to the cursor.
        juce::Graphics g (image);
        juce::Path hand;
        hand.addRoundedRectangle (5.0f, 9.0f, 14.0f, 12.0f, 4.0f);
        // Four fingers of 3.5 pixels start at x = 5, 8.5, 12 and 15.5, so the last ends at 19,
        // flush with the palm's right edge.
        for (int finger = 0; finger < 4; ++finger)
            hand.addRoundedRectangle (5.0f + 3.5f * static_cast<float> (finger), 5.0f, 3.5f, 8.0f, 1.75f);
        hand.addRoundedRectangle (2.0f, 11.0f, 6.0f, 3.5f, 1.75f); // the thumb
        g.setColour (juce::Colours::white);
        g.fillPath (hand);
        g.setColour (juce::Colours::black);
        g.strokePath (hand, juce::PathStrokeType (1.0f));
    }
    // The hot spot is the picture's centre, pixel (12, 12).
    return { image, size / 2, size / 2 };
}

struct EffectFacts
{
    VeskParam::Index enable;
    corvel::SharedImage panel;
};

// Indexed by effect id, the same ids that the effect order and the modules array use, so the rows
// cannot be reordered alone.
constexpr std::array<EffectFacts, RoutingWindow::numEffects> effectFacts { {
    { VeskParam::echoEnable, corvel::SharedImage::echoPanel },
    { VeskParam::driveEnable, corvel::SharedImage::drivePanel },
    { VeskParam::phaserEnable, corvel::SharedImage::phaserPanel },
    { VeskParam::springEnable, corvel::SharedImage::springPanel },
} };
} // namespace

//==============================================================================
corvel::EffectOrder RoutingWindow::repairedOrder (const corvel::EffectOrder& order) noexcept
{
    // Turns any input into a permutation of the effect ids. The first valid occurrence of an id
    // keeps its slot; out-of-range ids and repeats leave a hole at -1, and holes take the absent
    // ids in ascending order. For example { 2, 2, 7, 0 } becomes { 2, -1, -1, 0 } and then { 2, 1,
    // 3, 0 }.
    corvel::EffectOrder repaired { -1, -1, -1, -1 };
    std::array<bool, numEffects> placed {};

    for (size_t s = 0; s < order.size(); ++s)
    {
        const int id = order[s];
        if (id >= 0 && id < numEffects && ! placed[static_cast<size_t> (id)])
        {
            repaired[s] = id;
            placed[static_cast<size_t> (id)] = true;
        }
    }

    int missing = 0;
    for (auto& entry : repaired)
    {
        if (entry >= 0)
            continue;
        // Cannot run past the end: there are as many unplaced ids as holes, so one is left
        // whenever a hole is reached.
        while (placed[static_cast<size_t> (missing)])
            ++missing;
        entry = missing;
        placed[static_cast<size_t> (missing)] = true;
    }
    return repaired;
}

//==============================================================================
RoutingWindow::Indicator::Indicator()
{
    setBufferedToImage (true);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setBounds (0, moduleTop, moduleWidth, moduleHeight);
}

void RoutingWindow::Module::DisabledLayer::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (argb));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

//==============================================================================
RoutingWindow::Module::Module (const juce::String& effectName, RoutingWindow& owner)
    : name (effectName), strip (&owner)
{
    setMouseCursor (draggingHandCursor());

    panelPicture.setImagePlacement (juce::RectanglePlacement::centred);
    panelPicture.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (panelPicture);

    disabledLayer.setAlwaysOnTop (true);
    disabledLayer.setInterceptsMouseClicks (false, false);
    // Added hidden; refreshModules decides when it shows.
    addChildComponent (disabledLayer);
}

RoutingWindow::Module::~Module()
{
    stopTimer();
}

void RoutingWindow::Module::resized()
{
    // The panel image is drawn at half its size, centred.
    panelPicture.setBounds (0, 0, 240, 145);
    disabledLayer.setBounds (14, 15, 214, 124);
}

// Stores the nearest gap, 0 to 4, in slot. This is not yet a slot number: moveModuleToSlot must
// convert it before slotOrder is rebuilt, since gap 4 lies beyond the last slot.
void RoutingWindow::Module::updateSlotFromPosition()
{
    const auto gap = std::round (static_cast<double> (getX() + 1) / slotWidth);
    slot = juce::jlimit (0, numGaps - 1, static_cast<int> (gap));
}

// Ctrl held at the press (as the press event carries it) starts no drag; a drag once
// started always ends on release, whatever is held by then, so it never stays open
// with its timer running.
void RoutingWindow::Module::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown())
        return;

    dragger.startDraggingComponent (this, event);
    strip->indicator.toFront (false);
    toFront (true);
    dragging = true;
    // The dragging flag has changed, so the whole strip is redrawn.
    for (auto* module : strip->modules)
        module->repaint();
    startTimer (slotTickMs);
}

void RoutingWindow::Module::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    dragger.dragComponent (this, event, nullptr);
    const int x = juce::jlimit (-dragOverhang, strip->getWidth() - dragOverhang, getX());
    // Putting the top back cancels vertical movement, so the panel slides only sideways.
    setTopLeftPosition (x, top);
    strip->indicator.setBounds (getX(), getY(), moduleWidth, moduleHeight);
    strip->indicator.setVisible (true);
    // Uses the gap found by the latest timer tick. With no tick since the previous move, slot
    // still equals homeSlot and no neighbour shifts.
    strip->moveModuleToSlot (*this, false);
}

void RoutingWindow::Module::timerCallback()
{
    repaint();
    updateSlotFromPosition();
}

void RoutingWindow::Module::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    stopTimer();
    // Cleared before the move, because animateModulesToSlots skips a dragging panel and the
    // released one has to glide into its slot too.
    dragging = false;
    // The last tick may be older than the final position, so the gap is worked out again.
    updateSlotFromPosition();
    strip->moveModuleToSlot (*this, true);
    strip->indicator.setVisible (false);
}

//==============================================================================
RoutingWindow::RoutingWindow (VeskProcessor& owner) : processor (&owner)
{
    setLookAndFeel (&owner.getLookAndFeel());

    for (int id = 0; id < numEffects; ++id)
    {
        auto& module = *modules[static_cast<size_t> (id)];
        addAndMakeVisible (module);
        module.slot = module.homeSlot = id;
        // Set before refreshModules runs, which passes over modules without a parameter.
        module.enableParameter = owner.getParameterMember (effectFacts[static_cast<size_t> (id)].enable);
    }
    refreshPanelPictures();
    refreshModules();

    addChildComponent (indicator);
    syncOrderFromProcessor();
}

RoutingWindow::~RoutingWindow()
{
    setLookAndFeel (nullptr);
}

void RoutingWindow::refreshPanelPictures()
{
    const auto& store = processor->getSharedData();
    for (int id = 0; id < numEffects; ++id)
        modules[static_cast<size_t> (id)]->panelPicture.setImage (
            store->getImage (effectFacts[static_cast<size_t> (id)].panel));
}

void RoutingWindow::refreshModules()
{
    for (auto* module : modules)
    {
        if (module->enableParameter == nullptr)
            continue;

        const float value = module->enableParameter->getValue();
        if (value != (module->shownEnabled ? 1.0f : 0.0f))
        {
            module->shownEnabled = value != 0.0f;
            module->repaint();
        }
        // The layer covers the panel below the midpoint; exactly 0.5 counts as on.
        module->disabledLayer.setVisible (value < 0.5f);
    }
}

void RoutingWindow::takeSlotsFromProcessor()
{
    const auto requested = processor->getRequestedEffectOrder();
    const auto order = repairedOrder (requested);

    for (int s = 0; s < numEffects; ++s)
    {
        auto& module = *modules[static_cast<size_t> (order[static_cast<size_t> (s)])];
        module.slot = module.homeSlot = s;
    }

    // Writes back only a repaired order. Otherwise a malformed request would never equal
    // slotOrder, and animateToProcessorOrder would start new glides on each call.
    if (order != requested)
        processor->setRequestedEffectOrder (order);
}

// Places the panels without a glide. Running animations are ended first, as they would otherwise
// go on moving panels away from the bounds set here.
void RoutingWindow::syncOrderFromProcessor()
{
    takeSlotsFromProcessor();

    for (auto* module : modules)
    {
        if (! module->dragging)
            module->finishAnimation();
        module->setBounds (module->slotBounds());
    }
    rebuildSlotOrder();
}

void RoutingWindow::animateToProcessorOrder()
{
    // A drag in progress wins over an order from the processor, and an unchanged order starts no
    // glide, so repeated calls are harmless.
    if (isAnyModuleDragging() || slotOrder == processor->getRequestedEffectOrder())
        return;

    takeSlotsFromProcessor();
    animateModulesToSlots (true, presetGlideMs);
}

// Expects a gap number in module.slot and leaves a slot number there and in homeSlot. The gaps on
// either side of the panel, home and home + 1, both mean that it stays put.
void RoutingWindow::moveModuleToSlot (Module& module, bool commit)
{
    finishAnimations();

    const int home = module.homeSlot;
    const int gap = module.slot;

    const auto shift = [this, &module] (int from, int to, int by)
    {
        for (auto* other : modules)
            if (other != &module && other->slot >= from && other->slot <= to)
                other->slot = other->homeSlot = other->slot + by;
    };

    if (gap > home)
    {
        // The gap behind the neighbour: the panels in between move one slot left.
        module.slot = gap - 1;
        // From home 0 to gap 3 the panel takes slot 2, and those in slots 1 and 2 move to 0 and 1.
        shift (home + 1, gap - 1, -1);
    }
    else if (gap < home)
    {
        // From home 3 to gap 1 the panel takes slot 1, and those in slots 1 and 2 move to 2 and 3.
        shift (gap, home - 1, +1);
    }
    module.homeSlot = module.slot;

    animateModulesToSlots (commit, releaseGlideMs);
}

void RoutingWindow::animateModulesToSlots (bool commit, int milliseconds)
{
    for (auto* module : modules)
    {
        if (module->dragging)
            continue;
        module->finishAnimation();
        // Glides a snapshot of the panel at constant speed and full opacity.
        module->animator.animateComponent (module, module->slotBounds(), 1.0f, milliseconds, true, 1.0, 1.0);
    }

    // The order follows the slots, not the positions on screen, so it is final before the glide
    // ends.
    rebuildSlotOrder();
    if (commit)
        commitSlotOrder();
}

void RoutingWindow::finishAnimations()
{
    for (auto* module : modules)
        module->finishAnimation();
}

// Inverts the modules' id-to-slot mapping. Each slot must be distinct and within 0 to 3, or an
// entry would be left stale or written out of range.
void RoutingWindow::rebuildSlotOrder()
{
    for (int id = 0; id < numEffects; ++id)
        slotOrder[static_cast<size_t> (modules[static_cast<size_t> (id)]->slot)] = id;
}

void RoutingWindow::commitSlotOrder()
{
    processor->setRequestedEffectOrder (slotOrder);
}

bool RoutingWindow::isAnyModuleDragging() const noexcept
{
    return std::any_of (modules.begin(), modules.end(), [] (const Module* m) { return m->dragging; });
}
