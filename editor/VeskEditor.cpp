/*
 * Hosts the fixed-size content window and turns the editor's width into the scale it is drawn at.
 * Resizes pass through applyScale, which stores the scale in the processor's editor state and arms
 * the save. One timer serves both the delayed save and the corner reset, told apart by its
 * interval.
 */
#include "editor/VeskEditor.h"

#include "editor/VeskPluginWindow.h"
#include "processor/GlobalSettings.h"
#include "processor/VeskProcessor.h"
#include "widgets/CorvelLookAndFeel.h"

VeskEditor::VeskEditor (VeskProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    setLookAndFeel (&processor.getLookAndFeel());
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio (aspectRatio);

    // Truncated, not rounded: 0.75 opens at 900 x 468.
    setSize (static_cast<int> (processor.editorState.windowScale * contentWidth),
             static_cast<int> (processor.editorState.windowScale * contentHeight));
    setOpaque (true);

    window = std::make_unique<VeskPluginWindow> (processor, *this);
    addAndMakeVisible (*window);
    // The earlier setSize reached applyScale while window was still null and did nothing, so the
    // first scale is applied here.
    applyScale();

    if (auto* corner = getCornerResizer())
        corner->addMouseListener (this, true);
    window->addMouseListener (this, true);
}

VeskEditor::~VeskEditor()
{
    setLookAndFeel (nullptr);
    stopTimer();
    window = nullptr;
}

void VeskEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* corner = getCornerResizer();
    // Clicks anywhere in the window arrive here too, so the source is checked. Starting the timer
    // replaces a pending save, but the reset callback saves as well.
    if (corner != nullptr && event.eventComponent == corner && event.getNumberOfClicks() > 1)
        startTimer (resetDelayMs);
}

void VeskEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (VeskPluginWindow::backgroundArgb));
}

void VeskEditor::resized()
{
    applyScale();
}

void VeskEditor::applyScale()
{
    if (window == nullptr)
        return;

    // Width alone decides: 900 / 1200 gives 0.75.
    const double scale = juce::jlimit (corvel::minWindowScale, corvel::maxWindowScale,
                                       getWidth() / static_cast<double> (contentWidth));
    processor.editorState.windowScale = scale;
    window->setTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    window->setBounds (0, 0, window->getWidth(), window->getHeight());

    // Not restarted while running: a long drag saves 1.5 s after its first step.
    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

void VeskEditor::timerCallback()
{
    if (getTimerInterval() == resetDelayMs)
    {
        processor.editorState.windowScale = 1.0;
        // A size change re-enters applyScale, which finds the timer running and leaves it for the
        // stop below.
        setBounds (getX(), getY(), contentWidth, contentHeight);
        repaint();
        window->repaint();
    }
    processor.saveGlobalSettings();
    stopTimer();
}
