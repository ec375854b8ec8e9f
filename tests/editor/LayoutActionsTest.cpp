// labels: gui
// What clicks on the layout's components do: the effects master with its stored
// enables, the captions and symbols that select a switch position (the exact value
// written), the envelope selector and the page buttons, a section colour stored into a
// short scheme, and image refreshes of two editors at once.
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
namespace P = VeskParam;
using juce::ModifierKeys;
using tavo::test::mouseEventFor;
using tavo::test::runMessageLoopUntil;
using Flags = std::array<bool, 4>; // drive, phaser, echo, spring

// The order matches Flags: position i in any Flags value is the parameter at enables[i].
// Reordering one without the other would compare the wrong effects.
constexpr int enables[] = { P::driveEnable, P::phaserEnable, P::echoEnable, P::springEnable };

// The exact values a parameter is given, and its gesture brackets.
struct ExactRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ExactRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ExactRecorder() override { parameter.removeListener (this); }
    // Kept as the raw float, unrounded, so that the tests can compare it with EXPECT_EQ rather
    // than within a tolerance.
    void parameterValueChanged (int, float value) override { values.push_back (value); }
    // The conditional yields the counter itself, so one increment serves both: a gesture's start
    // raises begins, its end raises ends.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    int begins = 0, ends = 0;
};

// The editor fixture is a member, so it is destroyed before the GuiTest base and the GUI state is
// still there when the editor closes. The window pointer is null until open() and dangles after
// f.close().
struct ActionsTest : tavo::test::GuiTest
{
    EditorFixture f;
    VeskPluginWindow* w = nullptr;

    void open()
    {
        f.open();
        w = &f.window();
    }

    // Sends the press and the release to the same point, straight to the button's handlers. No
    // message loop runs, so the effects can be checked as soon as this returns.
    void click (corvel::CorvelButton& b)
    {
        b.mouseDown (mouseEventFor (b, { 5.0f, 5.0f }, ModifierKeys::leftButtonModifier));
        b.mouseUp (mouseEventFor (b, { 5.0f, 5.0f }));
    }

    // Text alone is not enough: "ENV1" stands at 209, 163, at 755, 171 and at 312, 300, each for
    // another parameter. The position picks one; null means that no label matches both.
    CorvelLabel* findLabel (const juce::String& text, int x, int y)
    {
        for (auto& list : w->labelLists)
            for (auto* label : list)
                if (label->getText() == text && label->getX() == x && label->getY() == y)
                    return label;
        return nullptr;
    }
};

// Turns the flags into digits in enables order, so a failed comparison prints something readable:
// only echo on gives "0010".
std::string describe (const Flags& f)
{
    std::string s;
    for (bool b : f)
        s += b ? '1' : '0';
    return s;
}
} // namespace

// With nothing on and nothing stored, the first click turns all four on and stores 1111; the next
// turns them off but keeps 1111, which the third restores. Starting from echo alone, the master is
// already on, so the first click stores 0010 and clears the enables, and the second brings back
// 0010.
TEST_F (ActionsTest, TheEffectsMasterStoresAndRestoresTheEnables)
{
    struct Step { bool masterOn; Flags enables; Flags stored; };
    struct Scenario { const char* what; Flags start; std::vector<Step> clicks; };
    const Scenario scenarios[] = {
        { "all off", { false, false, false, false },
          { { true, { true, true, true, true }, { true, true, true, true } },
            { false, { false, false, false, false }, { true, true, true, true } },
            { true, { true, true, true, true }, { true, true, true, true } } } },
        { "only echo", { false, false, true, false },
          { { false, { false, false, false, false }, { false, false, true, false } },
            { true, { false, false, true, false }, { false, false, true, false } } } },
    };
    for (const auto& s : scenarios)
    {
        EditorFixture fresh; // a new processor: nothing stored yet
        fresh.open();
        auto& window = fresh.window();
        const auto enable = [&] (size_t i) -> juce::RangedAudioParameter& { return *fresh.processor->getParameterMember (enables[i]); };
        window.showFxPage();
        for (size_t i = 0; i < 4; ++i)
            enable (i).setValueNotifyingHost (s.start[i] ? 1.0f : 0.0f);
        // The enables were changed after the editor opened, so the master needs a tick to follow
        // them. Without it the "only echo" scenario could start with the master off, and its first
        // click would not be the switching-off that the table expects.
        window.timerCallback (VeskPluginWindow::refreshTimerId);
        int n = 0;
        for (const auto& step : s.clicks)
        {
            // The click number is raised here, once per step, so the messages count clicks from 1.
            const auto what = std::string (s.what) + ", click " + std::to_string (++n);
            click (window.fxMaster);
            Flags on {};
            // An enable counts as on from 0.5 upwards in the normalised range.
            for (size_t i = 0; i < 4; ++i)
                on[i] = enable (i).getValue() >= 0.5f;
            EXPECT_EQ (window.fxMaster.getToggleState(), step.masterOn) << what;
            EXPECT_EQ (describe (on), describe (step.enables)) << what;
            EXPECT_EQ (describe (fresh.processor->editorState.storedEffectEnables), describe (step.stored)) << what;
            // The tick sets the master from the enables again. Checking the toggle a second time
            // shows that the refresh agrees with the click instead of undoing it.
            window.timerCallback (VeskPluginWindow::refreshTimerId);
            EXPECT_EQ (window.fxMaster.getToggleState(), step.masterOn) << what << ", after a tick";
        }
    }
}

TEST_F (ActionsTest, SelectingCaptionsAndSymbolsWriteTheirPosition)
{
    open();
    // "shows" is the parameter's own text, which can differ from the caption: "MODWHEEL" gives
    // "MOD WHEEL" and "1" gives "1 OCT". "gesture" tells whether the click brackets its write;
    // here only the dcoModulation and lfoTriggerMode rows do.
    struct Row { const char* text; int x, y; int parameter; float value; bool gesture; const char* shows; };
    // The thirds are deliberate to the last digit: 0.33333331f and 0.66666663f are each one float
    // step below 1.0f / 3.0f and 2.0f / 3.0f, and the comparison is exact. Height on the panel
    // does not give the value either: LFO, the top caption of its group, writes 1, while ENV1 at
    // 755, 171, above ENV2, writes 0.
    const Row rows[] = {
        { "LFO", 209, 129, P::dcoModulation, 1.0f, true, "LFO" },
        { "MANUAL", 209, 146, P::dcoModulation, 0.66666663f, true, "MANUAL" },
        { "ENV1", 209, 163, P::dcoModulation, 0.33333331f, true, "ENV1" },
        { "ENV2", 209, 180, P::dcoModulation, 0.0f, true, "ENV2" },
        { "ENV1", 755, 171, P::vcfEnvelopeSource, 0.0f, false, "ENV1" },
        { "ENV2", 755, 195, P::vcfEnvelopeSource, 1.0f, false, "ENV2" },
        { "AUTO", 208, 310, P::lfoTriggerMode, 1.0f, true, "AUTO" },
        { "MANUAL", 208, 332, P::lfoTriggerMode, 0.5f, true, "MANUAL" },
        { "MODWHEEL", 208, 354, P::lfoTriggerMode, 0.0f, true, "MOD WHEEL" },
        { "ENV1", 312, 300, P::vcaMode, 0.0f, false, "ENVELOPE" },
        { "GATE", 311, 331, P::vcaMode, 1.0f, false, "GATE" },
        { "ALWAYS", 621, 292, P::glideLegato, 0.0f, false, "ALWAYS" },
        { "LEGATO", 621, 316, P::glideLegato, 1.0f, false, "LEGATO" },
        { "UP", 757, 328, P::arpMode, 1.0f, false, "UP" },
        { "UP & DOWN", 757, 345, P::arpMode, 0.66666663f, false, "UP & DOWN" },
        { "DOWN", 757, 362, P::arpMode, 0.33333331f, false, "DOWN" },
        { "RANDOM", 757, 379, P::arpMode, 0.0f, false, "RANDOM" },
        { "1", 916, 328, P::arpRange, 1.0f, false, "1 OCT" },
        { "2", 916, 345, P::arpRange, 0.66666663f, false, "2 OCT" },
        { "3", 916, 362, P::arpRange, 0.33333331f, false, "3 OCT" },
        { "4", 916, 379, P::arpRange, 0.0f, false, "4 OCT" },
        { "OFF", 845, 328, P::arpBarReset, 1.0f, false, "OFF" },
        { "1 BAR", 845, 345, P::arpBarReset, 0.66666663f, false, "1 BAR" },
        { "2 BARS", 845, 362, P::arpBarReset, 0.33333331f, false, "2 BARS" },
        { "4 BARS", 845, 379, P::arpBarReset, 0.0f, false, "4 BARS" },
        { "EACH", 1036, 343, P::arpVelocity, 0.0f, false, "EACH" },
        { "LAST", 1036, 368, P::arpVelocity, 1.0f, false, "LAST" },
        { "PITCH", 1098, 332, P::arpNoteOrder, 1.0f, false, "PITCH" },
        { "PLAY", 1098, 354, P::arpNoteOrder, 0.5f, false, "PLAY" },
        { "CHORD", 1098, 376, P::arpNoteOrder, 0.0f, false, "CHORD" },
        { "DOWN", 330, 517, P::octave, 0.0f, false, "DOWN" },
        { "NORMAL", 339, 504, P::octave, 0.5f, false, "NORMAL" },
        { "UP", 395, 517, P::octave, 1.0f, false, "UP" },
        { "OFF", 668, 526, P::legato, 0.0f, false, "off" },
        { "ON", 668, 550, P::legato, 1.0f, false, "on" },
        { "Q6", 1110, 526, P::chorusModel, 0.0f, false, "Q6" },
        { "Q60", 1110, 550, P::chorusModel, 1.0f, false, "Q60" },
    };
    for (const auto& r : rows)
    {
        const auto what = juce::String (r.text) + " at " + juce::String (r.x) + ", " + juce::String (r.y);
        auto* label = findLabel (r.text, r.x, r.y);
        ASSERT_NE (label, nullptr) << what;
        // A label without a handler would write nothing, so this names the real cause before the
        // check on the number of values fails.
        ASSERT_TRUE (label->onClick != nullptr) << what;
        auto& p = f.parameter (r.parameter);
        ExactRecorder recorder (p);
        label->mouseDown (mouseEventFor (*label));
        // One click must give one write. The assertion also guards the access to values[0] that
        // follows.
        ASSERT_EQ (recorder.values.size(), 1u) << what;
        EXPECT_EQ (recorder.values[0], r.value) << what;
        EXPECT_EQ (recorder.begins, r.gesture ? 1 : 0) << what;
        EXPECT_EQ (recorder.ends, r.gesture ? 1 : 0) << what;
        EXPECT_EQ (p.getCurrentValueAsText(), juce::String (r.shows)) << what;
    }

    struct IconRow { size_t icon; int x, y; int parameter; float value; const char* shows; };
    const IconRow icons[] = {
        { 3, 759, 120, P::vcfEnvelopeMode, 0.0f, "POSITIVE" },
        { 4, 759, 142, P::vcfEnvelopeMode, 1.0f, "NEGATIVE" },
        { 5, 319, 289, P::vcaMode, 0.0f, "ENVELOPE" },
        { 6, 319, 320, P::vcaMode, 1.0f, "GATE" },
    };
    for (const auto& r : icons)
    {
        // Icons are found by index, so the position is checked first; a changed icon order then
        // fails here and not as a puzzling parameter value.
        auto& icon = w->waveformIcons[r.icon];
        ASSERT_EQ (icon.getPosition(), juce::Point<int> (r.x, r.y)) << r.icon;
        ExactRecorder recorder (f.parameter (r.parameter));
        icon.mouseDown (mouseEventFor (icon));
        ASSERT_EQ (recorder.values.size(), 1u) << r.icon;
        EXPECT_EQ (recorder.values[0], r.value) << r.icon;
        EXPECT_EQ (recorder.begins, 0) << r.icon;
        EXPECT_EQ (f.parameter (r.parameter).getCurrentValueAsText(), juce::String (r.shows)) << r.icon;
    }
    EXPECT_EQ (w->waveformIcons[0].onClick, nullptr) << "the oscillator's symbols select nothing";

    // The control follows on the next tick.
    findLabel ("RANDOM", 757, 379)->mouseDown (mouseEventFor (*findLabel ("RANDOM", 757, 379)));
    f.tick();
    // RANDOM writes 0.0, as in its row above, and the knob at index 25 must show the same after
    // the tick. The index depends on the order in which the upper knobs are built.
    EXPECT_EQ (w->upperKnobs[25].getValue(), 0.0);
}

TEST_F (ActionsTest, EnvelopeSelectorAndPageButtons)
{
    // Set before the editor opens, so that the two presses run from view 0 to 1 and back to 0.
    f.processor->editorState.envelopeView = 0;
    open();
    auto& title = w->sectionFrames[VeskPluginWindow::envelopeFrameIndex];
    const auto press = [&] { w->envelopeTriangle.mouseDown (mouseEventFor (w->envelopeTriangle)); };
    press();
    EXPECT_EQ (f.processor->editorState.envelopeView, 1);
    EXPECT_EQ (title.getTitle(), "ENVELOPE 2");
    press();
    EXPECT_EQ (f.processor->editorState.envelopeView, 0);
    EXPECT_EQ (title.getTitle(), "ENVELOPE 1");
    EXPECT_TRUE (w->envelopeFaders[0].getFirst()->isVisible());

    // Page 2 comes twice to show that clicking the current page's button leaves it on rather than
    // toggling it off.
    for (int page : { 1, 2, 2, 0 })
    {
        click (w->pageSwitches[static_cast<size_t> (page)]);
        EXPECT_EQ (f.processor->editorState.page, page);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ (w->pageSwitches[static_cast<size_t> (b)].getToggleState(), b == page) << "page " << page << ", button " << b;
    }
}

TEST_F (ActionsTest, ASectionColourGoesToItsOwnSectionOfAShortScheme)
{
    open();
    auto& schemes = f.processor->colourSchemes;
    schemes.colourSchemeIndex = 1;
    // Leaves sections 0 to 2 only, so storing section 8 has to lengthen the scheme first.
    schemes.colourSchemes[1].resize (3);
    const auto& factory = corvel::SectionColourSchemes::factorySchemes()[1];

    const juce::Colour colour (0xff123456);
    w->sectionFrames[8].commitColour (colour); // ARPEGGIATOR
    const auto& scheme = schemes.colourSchemes[1];
    ASSERT_GT (scheme.size(), 8u);
    EXPECT_EQ (scheme[8], colour.getARGB());
    // Sections 3 to 7 lie between the old end and the stored colour. They must be filled from the
    // factory scheme, not left as zero colours.
    for (size_t i = 3; i < 8; ++i)
        EXPECT_EQ (scheme[i], factory[i]) << "section " << i << " keeps its factory colour";

    // Reads the schemes back in, so the colour can only match if commitColour saved it as well as
    // changing it in memory.
    schemes.loadColourSchemes (true);
    EXPECT_EQ (schemes.colourSchemes[1][8], colour.getARGB()) << "and the file has it";
}

TEST_F (ActionsTest, TwoEditorsRefreshingImagesAtOnceBothFinish)
{
    // A limit, not a delay: the wait ends as soon as both editors are done.
    constexpr int ceilingMs = 60000;
    EditorFixture other;
    open();
    other.open();
    f.processor->editorState.brightness = other.processor->editorState.brightness = 0.1f;
    // Both refreshes start before the message loop runs again, so neither has been waited for when
    // the other begins.
    w->refreshImages();
    other.window().refreshImages();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! w->isRefreshingImages() && ! other.window().isRefreshingImages(); },
                                      ceilingMs));
    EXPECT_FALSE (w->loadingOverlay.isTimerRunning());
    EXPECT_FALSE (other.window().loadingOverlay.isTimerRunning());
    // An exact count catches a panel rebuilt on top of its old controls, which would leave more
    // than 53 knobs.
    EXPECT_EQ (w->knobControls.size(), 53) << "the panels were rebuilt once each";

    // One of them closes while both wait.
    w->refreshImages();
    other.window().refreshImages();
    // Destroys the first window while its refresh is pending, and w with it, so from here on only
    // the other window may be asked for its state.
    f.close();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! other.window().isRefreshingImages(); }, ceilingMs));
}
