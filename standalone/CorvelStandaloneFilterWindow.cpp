/*
 * Hosts the instrument's editor in a window that draws its own title bar. Sizes travel both ways:
 * a drag of the window is checked by the decorator constrainer and passed by the content to the
 * editor, while a size change made by the editor resizes the content and the window, with a flag
 * that keeps it from echoing back. The editor depends on the processor in the plugin holder, so on
 * closing and on reset playback stops and the content is cleared before the processor goes. The
 * window's position is written to the settings on destruction and read back when the next window
 * is placed.
 */
#include "standalone/CorvelStandaloneFilterWindow.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace corvel
{
namespace
{
// The default for a missing key: if either coordinate reads as this value, placeWindow() centres
// the window.
constexpr int noStoredPosition = -100;

// The display holding most of the window; when the window lies on none (a screen
// since unplugged), the one nearest to it. The framework's own search would pick
// the last display in that case.
const juce::Displays::Display* displayForWindow (const juce::Array<juce::Displays::Display>& displays,
                                                 juce::Rectangle<int> window)
{
    // Points into the caller's array and is valid only as long as that is. The result is null only
    // for an empty array.
    const juce::Displays::Display* found = nullptr;
    juce::int64 largestOverlap = 0;
    for (const auto& display : displays)
    {
        const auto overlap = display.totalArea.getIntersection (window);
        // Widened before the multiplication, so the product is computed in 64 bits. A display that
        // only touches the window counts 0 pixels and is not taken; on a tie the earlier display
        // wins.
        const auto pixels = static_cast<juce::int64> (overlap.getWidth()) * overlap.getHeight();
        if (pixels > largestOverlap)
        {
            largestOverlap = pixels;
            found = &display;
        }
    }
    if (found != nullptr)
        return found;

    double nearest = std::numeric_limits<double>::max();
    for (const auto& display : displays)
    {
        const auto area = display.totalArea;
        // The gap is 0 where the two overlap along this axis. For a display from 0 to 1920 and a
        // window from 2000 to 2800 it is max (0, 0 - 2800, 2000 - 1920) = 80.
        const auto gapX = static_cast<double> (juce::jmax (0, area.getX() - window.getRight(), window.getX() - area.getRight()));
        const auto gapY = static_cast<double> (juce::jmax (0, area.getY() - window.getBottom(), window.getY() - area.getBottom()));
        const auto distance = std::hypot (gapX, gapY);
        if (distance < nearest)
        {
            nearest = distance;
            found = &display;
        }
    }
    return found;
}

} // namespace

CorvelStandaloneFilterWindow::CorvelStandaloneFilterWindow (
    const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings, bool takeOwnershipOfSettings,
    const juce::String& preferredDefaultDeviceName, const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetup,
    const juce::Array<CorvelStandalonePluginHolder::ChannelConfiguration>& channels,
    CorvelStandalonePluginHolder::ProcessorFactory processorFactory, CorvelStandalonePluginHolder::DeviceTypeFactory deviceTypes)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      optionsButton ("Options")
{
    // Our own title bar, so the Options button has a place to stand.
    setUsingNativeTitleBar (false);
    setConstrainer (&decoratorConstrainer);
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    // Qualified because in debug builds ResizableWindow has its own version, which objects to
    // children added beside the content component.
    juce::Component::addAndMakeVisible (optionsButton);
    optionsButton.addListener (this);
    optionsButton.setTriggeredOnMouseDown (true);

    pluginHolder = std::make_unique<CorvelStandalonePluginHolder> (settings, takeOwnershipOfSettings,
                                                                   preferredDefaultDeviceName, preferredSetup, channels,
                                                                   std::move (processorFactory),
                                                                   std::move (deviceTypes));
    // Needs the holder, from which the content takes its processor. It also sizes the window to
    // the editor, and the placement below uses that size.
    updateContent();
    setBoundsConstrained (placeWindow (settings, getWidth(), getHeight()));

    // The active editor is one made through createEditorIfNeeded(). With the generic editor there
    // is none, and the window keeps its default.
    if (auto* processor = pluginHolder->getProcessor())
        if (auto* editor = processor->getActiveEditor())
            setResizable (editor->isResizable(), false);
}

CorvelStandaloneFilterWindow::~CorvelStandaloneFilterWindow()
{
    if (auto* holder = pluginHolder.get())
    {
        // The order matters: the position is read while the window still has it, playback stops,
        // then the content goes while the holder is alive, because its destructor asks the holder
        // for the processor.
        if (auto* settings = holder->getSettings())
        {
            settings->setValue ("windowX", getX());
            settings->setValue ("windowY", getY());
        }
        holder->stopPlaying();
    }
    clearContentComponent();
    pluginHolder = nullptr;
}

juce::Rectangle<int> CorvelStandaloneFilterWindow::placeWindow (juce::PropertySet* settings, int width, int height)
{
    return placeWindow (juce::Desktop::getInstance().getDisplays().displays, settings, width, height);
}

juce::Rectangle<int> CorvelStandaloneFilterWindow::placeWindow (const juce::Array<juce::Displays::Display>& displays,
                                                                juce::PropertySet* settings, int width, int height)
{
    if (settings != nullptr)
    {
        const int x = settings->getIntValue ("windowX", noStoredPosition);
        const int y = settings->getIntValue ("windowY", noStoredPosition);
        if (x != noStoredPosition && y != noStoredPosition)
        {
            if (const auto* display = displayForWindow (displays, { x, y, width, height }))
            {
                const auto area = display->userArea;
                // The position is moved into the user area, the part free of system bars. With an
                // area from 0 to 1920 and a width of 800, a stored x of 1500 becomes 1120. The
                // jmax keeps the upper limit from falling below the lower one when the window is
                // larger than the area, which then sits at the area's left or top edge.
                return { juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - width), x),
                         juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), y), width, height };
            }
        }
    }

    juce::Rectangle<int> area;
    for (const auto& display : displays)
        if (display.isMain)
        {
            area = display.userArea;
            break;
        }
    // Centred on the main display: 800 x 600 in an area of 1920 x 1040 at the origin lands at 560,
    // 220. If no display is marked as main, the area is empty and the window is centred on the
    // origin.
    return { area.getX() + area.getWidth() / 2 - width / 2, area.getY() + area.getHeight() / 2 - height / 2, width, height };
}

void CorvelStandaloneFilterWindow::resized()
{
    juce::DocumentWindow::resized();
    optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
}

void CorvelStandaloneFilterWindow::closeButtonPressed()
{
    // Saved here because quit() ends the program without passing through systemRequestedQuit().
    pluginHolder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

namespace
{
// The Options menu, top to bottom; ids are the rows' positions from 1.
struct OptionsMenuItem
{
    const char* text;
    bool separatorAbove;
    // A plain function pointer, so the entries cannot capture anything and get the window as an
    // argument.
    void (*choose) (CorvelStandaloneFilterWindow&);
};

const OptionsMenuItem optionsMenu[] = {
    { "Audio/MIDI Settings...", false, [] (CorvelStandaloneFilterWindow& w) { w.getPluginHolder()->showAudioSettingsDialog(); } },
    { "Save current state...", true, [] (CorvelStandaloneFilterWindow& w) { w.getPluginHolder()->askUserToSaveState(); } },
    { "Load a saved state...", false, [] (CorvelStandaloneFilterWindow& w) { w.getPluginHolder()->askUserToLoadState(); } },
    { "Reset to default state", true, [] (CorvelStandaloneFilterWindow& w) { w.resetToDefaultState(); } },
};
} // namespace

void CorvelStandaloneFilterWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    int id = 0;
    for (const auto& item : optionsMenu)
    {
        if (item.separatorAbove)
            menu.addSeparator();
        // Separators take no id, so handleMenuResult() finds the entry at id - 1: "Load a saved
        // state..." is id 3, index 2. The text is translated each time the menu opens, not when
        // the table is set up.
        menu.addItem (++id, juce::translate (item.text));
    }

    // The answer comes after the menu closes; the window may be gone by then.
    menu.showMenuAsync (juce::PopupMenu::Options(), [window = juce::Component::SafePointer (this)] (int result) {
        if (auto* alive = window.getComponent())
            alive->handleMenuResult (result);
    });
}

void CorvelStandaloneFilterWindow::handleMenuResult (int result)
{
    // 0: dismissed.
    if (result > 0 && result <= static_cast<int> (std::size (optionsMenu)))
        optionsMenu[result - 1].choose (*this);
}

void CorvelStandaloneFilterWindow::resetToDefaultState()
{
    // Each step relies on the one before: no audio runs while the processor is replaced, the
    // editor goes before its processor, and the stored state is removed before the new processor
    // is created, so it cannot be found there. Only then is an editor built and playback resumed.
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder->deletePlugin();
    if (auto* settings = pluginHolder->getSettings())
        settings->removeValue ("filterState");
    pluginHolder->createPlugin();
    updateContent();
    pluginHolder->startPlaying();
}

void CorvelStandaloneFilterWindow::updateContent()
{
    auto* content = new MainContentComponent (*this);
    // The constrainer is switched first, so that bounds checks from here on ask the new editor.
    // The window then owns the content, deletes the previous one and, because of the true, takes
    // the new one's size.
    decoratorConstrainer.setMainContentComponent (content);
    setContentOwned (content, true);
}

// --- content --------------------------------------------------------------------

CorvelStandaloneFilterWindow::MainContentComponent::MainContentComponent (CorvelStandaloneFilterWindow& window)
    : owner (window)
{
    auto* processor = owner.getPluginHolder()->getProcessor();
    if (processor == nullptr)
        return;

    // The instrument's own editor, or the framework's generic one for a processor without.
    if (processor->hasEditor())
        editor.reset (processor->createEditorIfNeeded());
    else
        editor = std::make_unique<juce::GenericAudioProcessorEditor> (*processor);
    // Without a processor or an editor the content stays empty; the other methods test for this.
    if (editor == nullptr)
        return;

    editor->addComponentListener (this);
    fitToEditor();
    addAndMakeVisible (*editor);
}

CorvelStandaloneFilterWindow::MainContentComponent::~MainContentComponent()
{
    if (editor == nullptr)
        return;
    // Unhooked first, so the teardown cannot call back into this object. The processor is told
    // while the editor still exists, so that it drops its pointer to the active editor before that
    // is deleted.
    editor->removeComponentListener (this);
    if (auto* processor = owner.getPluginHolder()->getProcessor())
        processor->editorBeingDeleted (editor.get());
    editor = nullptr;
}

void CorvelStandaloneFilterWindow::MainContentComponent::resized()
{
    if (editor == nullptr)
        return;
    const auto area = getLocalBounds();
    // An editor's bounds apply before its transform, so the inverse gives the position that the
    // transform maps to the content's corner. A pure scale leaves it at 0, 0.
    const auto newPosition = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
    // While fitToEditor() runs, the editor is only moved. Otherwise it takes the content's size
    // converted to its own coordinates: at a scale of 2, a content of 800 x 600 makes it 400 x
    // 300.
    if (preventResizingEditor)
        editor->setTopLeftPosition (newPosition.roundToInt());
    else
        editor->setBoundsConstrained (editor->getLocalArea (this, area.toFloat()).withPosition (newPosition).toNearestInt());
}

juce::ComponentBoundsConstrainer* CorvelStandaloneFilterWindow::MainContentComponent::getEditorConstrainer() const
{
    // Null sends the window's constrainer back to its own limits.
    return editor != nullptr ? editor->getConstrainer() : nullptr;
}

juce::BorderSize<int> CorvelStandaloneFilterWindow::MainContentComponent::computeBorder() const
{
    // Stays zero when there is no native window yet or its frame size is not known.
    juce::BorderSize<int> nativeFrame;
    if (auto* peer = owner.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            nativeFrame = *frame;
    return nativeFrame.addedTo (owner.getContentComponentBorder());
}

// The editor changed its size (it rescales itself, for one): the content, and with it
// the window, follows without pushing a size back onto the editor.
void CorvelStandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    fitToEditor();
}

void CorvelStandaloneFilterWindow::MainContentComponent::fitToEditor()
{
    if (editor == nullptr)
        return;
    // setSize() below calls resized() before it returns, and the flag has to be set by then.
    // Without it the editor would be given a size again in answer to its own change.
    const juce::ScopedValueSetter<bool> onlyMoveTheEditor (preventResizingEditor, true);
    // In the content's coordinates, so a scale transform of the editor counts.
    const auto editorArea = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (editorArea.getWidth(), editorArea.getHeight());
}

// --- constrainer ----------------------------------------------------------------

void CorvelStandaloneFilterWindow::DecoratorConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                                      const juce::Rectangle<int>& previousBounds,
                                                                      const juce::Rectangle<int>& limits,
                                                                      bool isStretchingTop, bool isStretchingLeft,
                                                                      bool isStretchingBottom, bool isStretchingRight)
{
    auto* editorConstrainer = contentComponent != nullptr ? contentComponent->getEditorConstrainer() : nullptr;
    // Also the case for a window with no content or no editor.
    if (editorConstrainer == nullptr)
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                       isStretchingBottom, isStretchingRight);
        return;
    }

    // The editor's constrainer judges the editor's part of the window: the window less
    // its frame and title bar.
    const auto frame = contentComponent->computeBorder();
    // With a frame of 1 pixel at the sides and bottom and 27 on top, a window of 802 x 628 leaves
    // 800 x 600 for the editor to judge.
    auto editorArea = frame.subtractedFrom (bounds);
    editorConstrainer->checkBounds (editorArea, frame.subtractedFrom (previousBounds), limits, isStretchingTop,
                                    isStretchingLeft, isStretchingBottom, isStretchingRight);
    const auto fitted = frame.addedTo (editorArea);

    // Where one edge of a pair is dragged and the other is not, the other stays where
    // it was; otherwise the window keeps the position it was offered.
    const auto start = [] (bool startDragged, bool endDragged, int offered, int previousStart, int previousEnd, int length) {
        // Both edges dragged, or neither. For the left edge alone, with the right one at 900 and
        // an allowed width of 500, the window starts at 400, so the right edge does not creep when
        // the width is limited.
        if (startDragged == endDragged)
            return offered;
        return startDragged ? previousEnd - length : previousStart;
    };
    bounds = { start (isStretchingLeft, isStretchingRight, bounds.getX(), previousBounds.getX(), previousBounds.getRight(),
                      fitted.getWidth()),
               start (isStretchingTop, isStretchingBottom, bounds.getY(), previousBounds.getY(), previousBounds.getBottom(),
                      fitted.getHeight()),
               fitted.getWidth(), fitted.getHeight() };
}

} // namespace corvel
