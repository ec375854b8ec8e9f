/*
 * Drives whole processors the way a host does: set parameters, send MIDI, render blocks, save and
 * load state, then read the result from the engine's rows, the effects or the output buffer. The
 * fixture makes processors that sound alike by reseeding the random generator before construction,
 * before preparation and before its rendered blocks, which lets tests compare two of them sample
 * by sample. A processor that is not prepared applies direct rows at once, while a prepared one
 * waits for the next block, so many tests render before they look at the engine. Tests also share
 * files on disk, namely the Init preset and the MIDI bindings, which a processor reads when it is
 * built; they delete these files at the end so that the next test starts from the built-in
 * defaults.
 */
#include "processor/VeskProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace corvel;
namespace Row = EngineRow;

namespace
{
// The worked numbers in the tests assume this pair: one block is 256 samples, about 5.8 ms.
constexpr double rate = 44100.0;
constexpr int block = 256;

// The helpers are static and keep no state, so a test can hold several processors side by side.
struct ProcessorFixture : ::testing::Test
{
    // A processor whose output depends on its MIDI only: no hiss, no noise into the chorus.
    static std::unique_ptr<VeskProcessor> makeQuiet (int outputs = 2)
    {
        // Seeded before construction and again before prepareToPlay, so that in any two processors
        // both steps draw the same numbers, whatever ran before them.
        std::srand (7);
        auto p = std::make_unique<VeskProcessor>();
        p->productSettings.setBackgroundNoise (0);
        // The echo takes a seed of its own; srand alone does not fix it.
        p->getEcho().setSeed (11);
        // The layout's default for this parameter is 0.15, so the noise has to be turned down
        // explicitly.
        p->getParameterMember (VeskParam::chorusNoise)->setValueNotifyingHost (0.0f);
        // This states the channels, rate and block size but prepares nothing. It comes first so
        // that prepareToPlay already finds the wanted number of outputs.
        p->setPlayConfigDetails (0, outputs, rate, block);
        std::srand (7);
        p->prepareToPlay (rate, block);
        return p;
    }

    static void set (VeskProcessor& p, int index, float normalised)
    {
        // Listeners are called before this returns, so the processor's handler has already run
        // when the test goes on. The value is normalised, 0..1, not in natural units.
        p.getParameterMember (index)->setValueNotifyingHost (normalised);
    }

    // Voices take a random warm-up of their oscillators: the same seed before each
    // step gives two processors the same voices.
    static void render (VeskProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer midi = {})
    {
        // The MIDI buffer arrives by value: processBlock may empty it without touching the
        // caller's copy. Tests that want to see what became of the MIDI call processBlock
        // themselves.
        std::srand (7);
        p.processBlock (buffer, midi);
    }

    // Three note-ons without note-offs, so the notes stay held until something else ends them.
    // `sample` has to lie inside the block that gets the buffer.
    static juce::MidiBuffer chord (int sample = 0)
    {
        juce::MidiBuffer midi;
        for (int note : { 48, 55, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (110)), sample);
        return midi;
    }

    // The largest absolute sample over all channels, so sound in one channel is enough to raise
    // it.
    static float peak (const juce::AudioBuffer<float>& b)
    {
        float m = 0.0f;
        for (int c = 0; c < b.getNumChannels(); ++c)
            m = std::max (m, b.getMagnitude (c, 0, b.getNumSamples()));
        return m;
    }

    // A member of the fixture outlives the locals of the test body, so JUCE is up before the first
    // processor is made and until the last one is gone.
    const juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

//==============================================================================
TEST_F (ProcessorFixture, DirectParametersReachTheEngineWithTheirScaling)
{
    // Pairs a normalised parameter value with the engine row it must reach and the number expected
    // there. Item order and engine numbering differ: "RANDOM" is item 0 but mode 3, and "UP" is
    // item 3 but mode 2.
    struct Case { const char* what; int parameter; float normalised; int row; float expected; };
    const Case cases[] = {
        { "Voices item 26 is 32 voices", VeskParam::voices, 1.0f, Row::POLY, 32.0f },
        { "Voices item 0 is 6 voices", VeskParam::voices, 0.0f, Row::POLY, 6.0f },
        { "Octave UP", VeskParam::octave, 1.0f, Row::OCTAVE, 2.0f },
        { "Arpeggiator Mode RANDOM", VeskParam::arpMode, 0.0f, Row::ARPMODE, 3.0f },
        { "Arpeggiator Mode UP", VeskParam::arpMode, 1.0f, Row::ARPMODE, 2.0f },
        { "Arpeggiator Bar Reset 4 BARS", VeskParam::arpBarReset, 0.0f, Row::ARPRESET, 3.0f },
        { "Arpeggiator Note Order CHORD", VeskParam::arpNoteOrder, 0.0f, Row::ARPORDER, 2.0f },
        { "Arpeggiator Velocity EACH", VeskParam::arpVelocity, 0.0f, Row::ARPVELMODE, 1.0f },
        { "LFO Trigger Mode MOD WHEEL", VeskParam::lfoTriggerMode, 0.0f, Row::LFOMODE, 2.0f },
        { "LFO Trigger Mode AUTO", VeskParam::lfoTriggerMode, 1.0f, Row::LFOMODE, 1.0f },
        { "Legato on", VeskParam::legato, 1.0f, Row::TRIGOFF, 0.0f },
        { "Monophonic off", VeskParam::monophonic, 0.0f, Row::MODE, 0.0f },
        { "Unison Amount 6", VeskParam::unisonAmount, 1.0f, Row::UNISON, 5.0f },
        { "Unison Fat half", VeskParam::unisonFat, 0.5f, Row::FATNESS, 5.0f },
        { "Age full", VeskParam::age, 1.0f, Row::AGE, 10.0f },
    };
    for (const auto& c : cases)
    {
        // Not prepared yet: no audio can run, so the handler applies the row at once.
        VeskProcessor p;
        // A worked case: Voices at 1.0 selects item 26, and 26 + 6 gives 32. Unison Amount at 1.0
        // is item 5, the text "6", and reaches the engine as 5. Legato is inverted, so on gives
        // TRIGOFF 0.
        set (p, c.parameter, c.normalised);
        EXPECT_FLOAT_EQ (p.getEngine().getParameter (c.row), c.expected) << c.what;
    }

    // Age does more than fill its row: it also moves the two pulse-width limits, which are
    // separate engine fields and would be missed by the table above.
    VeskProcessor p;
    set (p, VeskParam::age, 1.0f);
    EXPECT_FLOAT_EQ (p.getEngine().pulseWidthMax, 0.47999999f);
    EXPECT_FLOAT_EQ (p.getEngine().pulseWidthMin, 0.03f);
}

TEST_F (ProcessorFixture, MadeWithoutEditorPartsItOffersNoEditor)
{
    // A host asking such a processor for its editor gets none rather than a crash.
    VeskProcessor p;
    // Both questions are asked because they must agree: no editor announced and none delivered.
    EXPECT_FALSE (p.hasEditor());
    EXPECT_EQ (p.createEditorIfNeeded(), nullptr);
}

// One rate knob serves two rows. With sync on it selects a step in ARPSTEP; with sync off it sets
// ARPRATE on a scale of 0 to 10.
TEST_F (ProcessorFixture, ArpeggiatorSyncSelectsItsRateRow)
{
    VeskProcessor p;
    set (p, VeskParam::arpRate, 0.5f);
    set (p, VeskParam::arpSync, 1.0f);
    // On is written as 2 in this row, not 1.
    EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::ARPSYNC), 2.0f);
    // Steps run from 0 to 23, and 0.5 * 23 = 11.5 gives 11, so the fraction is dropped and not
    // rounded up.
    EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::ARPSTEP), 11.0f) << "the division the rate selects";
    // Switching sync must carry the current rate over to the other row by itself; the rate knob is
    // not touched again before ARPRATE is expected to be 5.
    set (p, VeskParam::arpSync, 0.0f);
    EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::ARPSYNC), 0.0f);
    EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::ARPRATE), 5.0f);

    // Where the synced knobs stop: 7 / 23 in single precision lies a hair below division 7.
    set (p, VeskParam::arpSync, 1.0f);
    // Plain truncation would turn a product just under 7 into 6, so the conversion has to tolerate
    // that tiny shortfall while still giving 11 for 11.5.
    set (p, VeskParam::arpRate, static_cast<float> (7.0 / 23.0));
    EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::ARPSTEP), 7.0f);
    set (p, VeskParam::lfoSync, 1.0f);
    set (p, VeskParam::lfoRate, static_cast<float> (14.0 / 23.0));
    // The LFO values belong to the full push. No block is rendered here, so the push is called by
    // hand.
    p.pushAllParameters();
    EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::LFOSTEP), 14.0f);
}

TEST_F (ProcessorFixture, ConstructionLeavesTheBuiltInDefaultsInTheEngine)
{
    // An "Init.vlp" that cannot be applied leaves the built-in defaults, in the engine too.
    struct Case { const char* what; const char* initText; };
    // A null text means no file at all, while an empty string writes an empty file; these are two
    // different cases for the constructor.
    const Case cases[] = {
        { "no Init preset", nullptr },
        { "an empty Init preset", "" },
        { "an Init preset without the marker", "garbage" },
        { "an Init preset that does not parse", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TAVO_SETTINGS" },
        { "an Init preset with a foreign tag", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<OTHER Voices=\"32\"/>" },
    };
    const auto init = CorvelSettings().getPresetsFolder().getChildFile ("Init.vlp");
    for (const auto& c : cases)
    {
        if (c.initText != nullptr)
        {
            init.getParentDirectory().createDirectory();
            ASSERT_TRUE (init.replaceWithText (c.initText)) << c.what;
        }
        // The constructor reads the Init preset, so the file has to be in place before this line.
        VeskProcessor p;
        // The case with the foreign tag carries a Voices attribute, so there is something that
        // could be applied by mistake; POLY must still be 6.
        EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::POLY), 6.0f) << c.what;
        EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::OCTAVE), 0.0f) << c.what;
        EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::MODE), 1.0f) << c.what;
        EXPECT_FLOAT_EQ (p.getEngine().getParameter (Row::ARPSYNC), 2.0f) << c.what;
        EXPECT_TRUE (p.parametersChanged.load()) << c.what << ": the defaults were set after the list was complete";
        // The parameter named Bypass is an on switch: its default 1 means the instrument plays,
        // and `bypassed` is then false.
        EXPECT_FALSE (p.bypassed) << c.what;
        // Removed in each round, so that the next case and the next test do not pick up this
        // preset.
        init.deleteFile();
    }
}

// makeQuiet has prepared the processor, so a block could be running at any time. Voices is a
// direct row that gets queued, and VCF Frequency waits for the full push; both must keep their old
// value until the next block.
TEST_F (ProcessorFixture, WhileAudioRunsDirectRowsWaitForTheNextBlock)
{
    auto p = makeQuiet();
    juce::AudioBuffer<float> buffer (2, block);
    set (*p, VeskParam::voices, 1.0f);
    set (*p, VeskParam::vcfFrequency, 0.2f);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::POLY), 6.0f) << "queued, not written under the render";
    // The row still shows the default 0.66 on its scale of 0 to 10. After the block below it shows
    // 0.2 * 10 = 2.
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::VCFFREQ), 6.6f);
    // This flag asks the next block for a full push. The block clears it, as the check after the
    // render shows.
    EXPECT_TRUE (p->parametersChanged.load());

    render (*p, buffer);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::POLY), 32.0f);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::VCFFREQ), 2.0f);
    EXPECT_FALSE (p->parametersChanged.load());
}

// A host that renders on its own thread while a state loads: the load writes no
// engine field itself. A block that comes during the load is silent, and the block
// after it plays the load's values.
TEST_F (ProcessorFixture, ABlockDuringALoadIsSilentAndTheNextCarriesTheLoadOut)
{
    // A second processor provides a state whose values differ from those in `p`, so that the rows
    // checked at the end prove where they came from.
    auto source = makeQuiet();
    set (*source, VeskParam::voices, 1.0f);
    set (*source, VeskParam::hold, 1.0f);
    set (*source, VeskParam::vcfFrequency, 0.3f);
    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto p = makeQuiet();
    set (*p, VeskParam::env1Release, 1.0f);
    juce::AudioBuffer<float> buffer (2, block);
    render (*p, buffer, chord());
    render (*p, buffer);
    // Sound has to be there first, otherwise the silence measured during the load would prove
    // nothing.
    ASSERT_GT (peak (buffer), 1.0e-3f);

    // The last parameter the load sets calls back while the load still runs.
    struct DuringLoad : juce::AudioProcessorParameter::Listener
    {
        std::function<void()> onChange;
        void parameterValueChanged (int, float) override { if (onChange) onChange(); }
        void parameterGestureChanged (int, bool) override {}
    } during;
    // Starting values that no render can give: a peak is at least 0 and POLY is at least 6. If the
    // callback never ran, the checks below would fail and not pass by chance.
    float peakDuringLoad = -1.0f;
    float polyDuringLoad = -1.0f;
    // Rendering from within the callback puts a block in the middle of the load without a second
    // thread, so the timing is the same on every run.
    during.onChange = [&] {
        render (*p, buffer, chord());
        peakDuringLoad = peak (buffer);
        polyDuringLoad = p->getEngine().getParameter (Row::POLY);
    };
    auto* last = p->getParameters().getLast();
    last->addListener (&during);
    p->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // `during` is destroyed before `p`, because it was declared later. It must leave the listener
    // list first, or the parameter would keep a dangling pointer.
    last->removeListener (&during);

    EXPECT_EQ (peakDuringLoad, 0.0f) << "silence while the load runs";
    EXPECT_FLOAT_EQ (polyDuringLoad, 6.0f) << "the engine keeps its rows until the block after the load";

    // No MIDI goes in here: the block after the load has to bring the engine up to date on its
    // own. 0.3 on the cutoff scale of 10 then reads 3.
    render (*p, buffer);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::POLY), 32.0f);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::HOLD), 1.0f);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::VCFFREQ), 3.0f);
}

// Nothing drains the queue between the changes, so 2000 of them in a row are meant to overrun it.
// What was dropped must be recovered from the parameters' current values.
TEST_F (ProcessorFixture, OverflowedQueueResendsOnlyWhatDiffers)
{
    auto p = makeQuiet();
    juce::AudioBuffer<float> buffer (2, block);
    for (int i = 0; i < 2000; ++i)
        set (*p, VeskParam::unisonFat, static_cast<float> (i % 100) / 100.0f);
    // The loop ends on 0.99, which would read 9.9 in the engine. A final 0.75 makes a stale value
    // easy to tell from the right one, 7.5.
    set (*p, VeskParam::unisonFat, 0.75f);
    render (*p, buffer);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::FATNESS), 7.5f) << "the last value wins after an overflow";
}

TEST_F (ProcessorFixture, FullPushOfChorusEffectsAndSwitch)
{
    auto p = makeQuiet();
    juce::AudioBuffer<float> buffer (2, block);

    // The middle of the knob has to be the neutral factor 1. A straight line from 0.1 to 4 would
    // give 2.05 there and a logarithmic one about 0.63, so the curve must be pinned at its centre.
    struct Case { float rate; float multiplier; };
    for (const auto c : { Case { 0.0f, 0.1f }, Case { 0.5f, 1.0f }, Case { 1.0f, 4.0f } })
    {
        set (*p, VeskParam::chorusRate, c.rate);
        render (*p, buffer);
        EXPECT_NEAR (p->getChorus().getRateMultiplier(), c.multiplier, 1e-5f) << c.rate;
    }

    // Chorus II selects mode 1, and the crossfade heads for 0.5. The target is read and not the
    // current value, which is still moving after a single block.
    set (*p, VeskParam::chorus2, 1.0f);
    render (*p, buffer);
    EXPECT_EQ (p->getChorus().getMode(), 1);
    EXPECT_FLOAT_EQ (p->getChorusCrossfade().getTargetValue(), 0.5f);
    // Switching off only sends the crossfade to 0. The mode has to stay, because the chorus can
    // still be heard while the fade runs.
    set (*p, VeskParam::chorus2, 0.0f);
    render (*p, buffer);
    EXPECT_EQ (p->getChorus().getMode(), 1) << "both off keeps the mode";
    EXPECT_FLOAT_EQ (p->getChorusCrossfade().getTargetValue(), 0.0f);

    set (*p, VeskParam::lfoRate, 1.0f);
    set (*p, VeskParam::lfoSync, 1.0f);
    // Read after the parameters changed but before the block, so it holds the free-running rate
    // from before the push. With sync on, the push must write the step, 1.0 * 23 = 23, and leave
    // this row alone.
    const float lfoRateBefore = p->getEngine().getParameter (Row::LFORATE);
    render (*p, buffer);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::LFOSYNC), 1.0f);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::LFOSTEP), 23.0f);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::LFORATE), lfoRateBefore);

    set (*p, VeskParam::bypass, 0.0f);
    render (*p, buffer);
    EXPECT_TRUE (p->bypassed) << "Bypass off switches the instrument off";
}

//==============================================================================
TEST_F (ProcessorFixture, PrepareAtRatesAndBlockSizes)
{
    // The first two fields are what the host passes, the others what the processor must make of
    // it. An unusable rate falls back to 44100 and an unusable block size to 256.
    struct Case { double rate; int block; double rateUsed; int blockUsed; int rampSteps; float chorusCutoff; };
    const Case cases[] = {
        { 48000.0, 0, 48000.0, 256, 480, 6020.0f },
        { 8000.0, 64, 8000.0, 64, 80, 3999.0f },
        { 96000.0, 4096, 96000.0, 4096, 960, 6020.0f },
        { 0.0, 128, 44100.0, 128, 441, 6020.0f },
        { -5.0, -1, 44100.0, 256, 441, 6020.0f },
    };
    for (const auto& c : cases)
    {
        VeskProcessor p;
        // The ramps last 10 ms, so 48000 Hz gives 480 steps and 8000 Hz gives 80. The chorus
        // cutoff is 6020 Hz unless the rate is too low for it: at 8000 Hz it becomes 3999, just
        // under half the rate.
        p.prepareToPlay (c.rate, c.block);
        const auto what = juce::String (c.rate) + " Hz, " + juce::String (c.block);
        EXPECT_DOUBLE_EQ (p.sampleRate, c.rateUsed) << what;
        EXPECT_EQ (p.blockSize, c.blockUsed) << what;
        // Two channels in spite of the name: a mono output gets the left channel of a stereo
        // render, which needs room for both.
        EXPECT_EQ (p.monoRenderBuffer.getNumChannels(), 2) << what;
        EXPECT_EQ (p.monoRenderBuffer.getNumSamples(), c.blockUsed) << what;
        EXPECT_EQ (p.floatParameter (VeskParam::volume).plainSmoother.getStepsToTarget(), c.rampSteps) << what;
        EXPECT_EQ (p.boolParameter (VeskParam::echoEnable).smoother.getStepsToTarget(), c.rampSteps) << what;
        EXPECT_NEAR (p.getChorus().getOutputCutoff(), c.chorusCutoff, 1e-3f) << what;
        // Preparing must leave no full push outstanding, although construction sets this flag.
        EXPECT_FALSE (p.parametersChanged.load()) << what;
    }
}

// Separates two calls a host may make: reset leaves held notes sounding, whereas releaseResources
// ends them. The chord has no note-offs, so the voices would not stop by themselves.
TEST_F (ProcessorFixture, ResetKeepsVoicesAndReleaseSilencesThem)
{
    auto p = makeQuiet();
    set (*p, VeskParam::env1Release, 1.0f);
    juce::AudioBuffer<float> buffer (2, block);
    render (*p, buffer, chord());
    for (int i = 0; i < 4; ++i)
        render (*p, buffer);
    ASSERT_GT (peak (buffer), 1.0e-3f);

    // The output stage's filters take a few blocks to settle after the voices stop.
    constexpr int settlingBlocks = 12;
    p->reset();
    for (int i = 0; i < settlingBlocks; ++i)
        render (*p, buffer);
    EXPECT_GT (peak (buffer), 1.0e-3f) << "reset leaves the voices sounding";

    // Rendering goes on without another prepareToPlay, so a block that comes after the release
    // must still work. Twelve blocks are 3072 samples, about 70 ms, for the output to fall below
    // the limit.
    p->releaseResources();
    for (int i = 0; i < settlingBlocks; ++i)
        render (*p, buffer);
    EXPECT_LT (peak (buffer), 1.0e-4f);
}

TEST_F (ProcessorFixture, HostAnswers)
{
    VeskProcessor p;
    EXPECT_EQ (p.getName(), "TAVO");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBypassParameter(), nullptr) << "our on switch must not be the host's bypass";

    using Set = juce::AudioChannelSet;
    // Supported means no input together with a mono or stereo output; all the other pairs listed
    // must be refused.
    struct Case { Set in; Set out; bool supported; };
    // Two channels that are not left and right. Together with the two discrete channels below,
    // this shows that the layout has to be compared as a set and not by its channel count.
    const auto centreAndLfe = Set::channelSetWithChannels ({ Set::centre, Set::LFE });
    for (const auto& c : { Case { Set::disabled(), Set::stereo(), true }, Case { Set::disabled(), Set::mono(), true },
                           Case { Set::mono(), Set::stereo(), false }, Case { Set::disabled(), Set::create5point1(), false },
                           Case { Set::disabled(), Set::disabled(), false }, Case { Set::disabled(), centreAndLfe, false },
                           Case { Set::disabled(), Set::discreteChannels (2), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.supported) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

//==============================================================================
TEST_F (ProcessorFixture, MonoOutputIsTheLeftChannelOfTheStereoRender)
{
    // The two processors differ in their number of outputs alone. Same seeds, same parameters and
    // same MIDI make a comparison by sample possible.
    auto stereo = makeQuiet (2);
    auto mono = makeQuiet (1);
    for (auto* p : { stereo.get(), mono.get() })
        set (*p, VeskParam::chorus1, 1.0f);

    // A shorter block sits between two full ones, so the state carried from block to block must
    // also agree when the length changes.
    for (int length : { block, 100, block })
    {
        juce::AudioBuffer<float> s (2, length), m (1, length);
        // The chord goes into the full blocks, at sample 10, and the block of 100 gets no MIDI.
        // The third block therefore starts the same notes again over the ones still held.
        render (*stereo, s, length == block ? chord (10) : juce::MidiBuffer {});
        render (*mono, m, length == block ? chord (10) : juce::MidiBuffer {});
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (m.getSample (0, i), s.getSample (0, i), 1.0e-6f) << "sample " << i << " of a block of " << length;
    }
}

// The host may send more samples than it announced. A block of 512 on a processor prepared for 256
// must sound like two blocks of 256, with effects running and with MIDI at the right place.
TEST_F (ProcessorFixture, ALongHostBlockRendersLikeTwoPreparedBlocks)
{
    auto whole = makeQuiet();
    auto halves = makeQuiet();
    for (auto* p : { whole.get(), halves.get() })
        for (int enable : { VeskParam::echoEnable, VeskParam::phaserEnable, VeskParam::driveEnable })
            set (*p, enable, 1.0f);

    // Sample 300 lies in the second half. No voice starts in the first half, so reseeding before
    // each half still gives the voices the same random start as the single seed before the long
    // block.
    juce::MidiBuffer midi = chord (block + 44);
    juce::AudioBuffer<float> big (2, 2 * block), first (2, block), second (2, block);
    for (int round = 0; round < 3; ++round)
    {
        render (*whole, big, round == 0 ? midi : juce::MidiBuffer {});
        juce::MidiBuffer late;
        // Takes the events from sample 256 on and moves them back by 256, so the chord at 300
        // arrives at 44 of the second short block.
        if (round == 0)
            late.addEvents (midi, block, block, -block);
        render (*halves, first);
        render (*halves, second, late);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
            {
                ASSERT_NEAR (big.getSample (c, i), first.getSample (c, i), 1.0e-6f) << round << " " << c << " " << i;
                ASSERT_NEAR (big.getSample (c, block + i), second.getSample (c, i), 1.0e-6f) << round << " " << c << " " << i;
            }
    }
    // Two silent outputs would match as well, so the last long block has to contain sound.
    EXPECT_GT (peak (big), 1.0e-3f);
}

// Switched off, the processor must clear the buffer and swallow the MIDI, so that notes sent
// meanwhile do not start when it is switched on again.
TEST_F (ProcessorFixture, SwitchedOffGivesSilenceAndDropsTheMidi)
{
    auto p = makeQuiet();
    set (*p, VeskParam::bypass, 0.0f);
    juce::AudioBuffer<float> buffer (2, block);
    buffer.applyGain (0.0f);
    // Fills both channels with large values, so anything the processor leaves untouched shows up
    // as a peak of 7.
    for (int i = 0; i < block; ++i)
        buffer.setSample (0, i, 7.0f), buffer.setSample (1, i, -7.0f);
    auto midi = chord();
    // Called directly and not through render, which passes on a copy: the check below needs the
    // very buffer the processor emptied.
    p->processBlock (buffer, midi);
    EXPECT_EQ (peak (buffer), 0.0f) << "whatever the host's buffer held";
    EXPECT_TRUE (midi.isEmpty());

    buffer.applyGain (0.0f);
    // A single sample in the right channel is enough to catch a bypass that clears the left
    // channel alone or trusts the buffer to be silent already.
    buffer.setSample (1, 5, 3.0f);
    p->processBlockBypassed (buffer, midi);
    EXPECT_EQ (peak (buffer), 0.0f) << "a host's bypass clears too";

    set (*p, VeskParam::bypass, 1.0f);
    render (*p, buffer);
    EXPECT_FALSE (p->bypassed);
    EXPECT_LT (peak (buffer), 1.0e-6f) << "the chord sent while off was lost";
}

// Holds notes from two sources, the MIDI input and the on-screen keyboard, and expects one request
// to release them all in the next block.
TEST_F (ProcessorFixture, AllNotesOffRequestReleasesEveryHeldNote)
{
    auto p = makeQuiet();
    juce::AudioBuffer<float> buffer (2, block);
    render (*p, buffer, chord());
    // One note per MIDI channel, 61 on channel 1 up to 76 on channel 16, so a release sent to a
    // single channel would leave fifteen of them down.
    for (int channel = 1; channel <= 16; ++channel)
        p->keyboardState.noteOn (channel, 60 + channel, 0.8f);
    render (*p, buffer);
    // Without held notes at this point, the empty list after the request would say nothing.
    ASSERT_FALSE (p->getEngine().getHeldNotes().isEmpty());

    p->requestAllNotesOff();
    render (*p, buffer);
    EXPECT_TRUE (p->getEngine().getHeldNotes().isEmpty());
    // The request is used up by the block that carries it out; if it stayed set, later blocks
    // would go on cutting off new notes.
    EXPECT_FALSE (p->isAllNotesOffRequested());
    // The on-screen keyboard sees the block's controllers: one all-notes-off per channel.
    for (int channel = 1; channel <= 16; ++channel)
        EXPECT_FALSE (p->keyboardState.isNoteOn (channel, 60 + channel)) << "channel " << channel;
}

// The requested order and the order in use are two values. A request is stored at once but taken
// over at the start of a block, so the chain does not change in the middle of a render.
TEST_F (ProcessorFixture, EffectOrderAppliesFromTheNextBlockAndRunsNothingForStrangeNumbers)
{
    auto p = makeQuiet();
    juce::AudioBuffer<float> buffer (2, block);
    p->setRequestedEffectOrder ({ 3, 2, 1, 0 });
    EXPECT_EQ (p->getEffectOrderInUse(), (EffectOrder { 0, 1, 2, 3 }));
    render (*p, buffer);
    EXPECT_EQ (p->getEffectOrderInUse(), (EffectOrder { 3, 2, 1, 0 }));

    // 17 and -4 name no effect and become -1, a slot that runs nothing. The repeated 1 is kept as
    // it is: duplicates are not filtered out.
    p->setRequestedEffectOrder ({ 17, -4, 1, 1 });
    render (*p, buffer);
    EXPECT_EQ (p->getEffectOrderInUse(), (EffectOrder { -1, -1, 1, 1 }));
}

TEST_F (ProcessorFixture, HostTempoReachesTheClocksAndTheEchoGetsAUsableOne)
{
    // Answers with the same position for every block, so a test decides exactly which tempo and
    // position the processor sees.
    struct FixedPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The first block plays at 90 BPM from a position inside a cycle; the second
    // reports the case. keepsPhase: the LFO runs on as if the second block had no play head.
    struct Case { const char* what; juce::Optional<double> bpm; juce::Optional<double> ppq; double lfoBpm; double echoBpm; bool keepsPhase; };
    // The LFO and the echo treat a bad tempo differently. A tempo of 0 reaches the LFO as 0, but
    // the echo gets 120; with a tempo that is not finite the LFO keeps the 90 of the first block
    // and the echo again gets 120.
    const Case cases[] = {
        { "no tempo", {}, -2.0, 120.0, 120.0, false },
        { "a tempo", 60.0, -2.0, 60.0, 60.0, false },
        { "tempo 0", 0.0, -2.0, 0.0, 120.0, false },
        { "tempo not finite", nan, -2.0, 90.0, 120.0, false },
        { "position not finite", 90.0, nan, 90.0, 90.0, true },
        { "neither finite", inf, -inf, 90.0, 120.0, true },
    };
    for (const auto& c : cases)
    {
        auto p = makeQuiet();
        // Runs the same first block as `p` and then loses its play head, so its phase shows where
        // the LFO gets to when no position corrects it.
        auto reference = makeQuiet();
        FixedPlayHead first;
        first.info.setBpm (90.0);
        first.info.setPpqPosition (1.3);
        first.info.setIsPlaying (true);
        FixedPlayHead second;
        second.info.setBpm (c.bpm);
        second.info.setPpqPosition (c.ppq);
        second.info.setIsPlaying (true);
        juce::AudioBuffer<float> buffer (2, block);
        for (auto* q : { p.get(), reference.get() })
        {
            set (*q, VeskParam::lfoSync, 1.0f);
            q->setPlayHead (&first);
            render (*q, buffer);
        }
        p->setPlayHead (&second);
        reference->setPlayHead (nullptr);
        render (*p, buffer);
        render (*reference, buffer);
        EXPECT_DOUBLE_EQ (p->getEngine().lfo.bpm, c.lfoBpm) << c.what;
        if (c.keepsPhase)
        {
            // An exact comparison is possible because both have run through the same steps from
            // the same start. A position that is not finite must not leak into the phase.
            EXPECT_EQ (p->getEngine().lfo.phase, reference->getEngine().lfo.phase) << c.what;
        }

        // With "Echo Sync" on, the echo time is a division of the tempo it was given.
        auto echoReference = makeQuiet();
        // This processor renders nothing. It turns the expected tempo into a time through the
        // echo's own calculation, so the test need not know the division.
        echoReference->getEcho().setTempo (c.echoBpm);
        EXPECT_FLOAT_EQ (p->getEcho().getTimeSeconds(), echoReference->getEcho().getTimeSeconds()) << c.what;
        // The play heads are destroyed before `p`, which holds a plain pointer to the second one,
        // so it is detached first.
        p->setPlayHead (nullptr);
    }
}

// Values from the editor must be readable at once, although the engine gets them with the next
// block. In the other direction, wheels moved by MIDI must show up in the same getters.
TEST_F (ProcessorFixture, OnScreenWheelsReachTheEngineAndTheWheelReadsBack)
{
    auto p = makeQuiet();
    juce::AudioBuffer<float> buffer (2, block);
    p->setModWheelFromEditor (0.75f);
    p->setPitchBendFromEditor (-0.5f);
    EXPECT_FLOAT_EQ (p->getModWheelValue(), 0.75f) << "before the next block";
    EXPECT_FLOAT_EQ (p->getPitchBendValue(), -0.5f) << "before the next block";
    render (*p, buffer);
    EXPECT_FLOAT_EQ (p->getEngine().modWheel, 0.75f);
    EXPECT_FLOAT_EQ (p->getEngine().pitchBend, -0.5f);

    juce::MidiBuffer wheel;
    // Controller 1 is the mod wheel in the MIDI standard. The getter is compared with the engine's
    // own value, so the test does not depend on how 64 of 127 is scaled.
    wheel.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 0);
    render (*p, buffer, wheel);
    EXPECT_FLOAT_EQ (p->getModWheelValue(), p->getEngine().modWheel) << "a controller moves it too";
    juce::MidiBuffer bend;
    // Pitch wheel values are centred on 8192, so 12288 gives (12288 - 8192) / 8192 = 0.5.
    bend.addEvent (juce::MidiMessage::pitchWheel (1, 12288), 0);
    render (*p, buffer, bend);
    EXPECT_FLOAT_EQ (p->getPitchBendValue(), 0.5f) << "and pitch bend from MIDI the pitch wheel";

    set (*p, VeskParam::bypass, 0.0f);
    // One block has to pass for the switch to take effect. After it the engine no longer takes
    // wheel values, so the getters must answer from what the editor set.
    render (*p, buffer);
    p->setModWheelFromEditor (0.25f);
    p->setPitchBendFromEditor (0.0f);
    EXPECT_FLOAT_EQ (p->getModWheelValue(), 0.25f) << "switched off, nothing renders";
    EXPECT_FLOAT_EQ (p->getPitchBendValue(), 0.0f) << "a released wheel reads as centred at once";
}

TEST_F (ProcessorFixture, SoftClipCurve)
{
    struct Case { float x; float y; };
    // Zero must stay zero, and the same input with the opposite sign must give the same output
    // with the opposite sign; an offset here would add a constant to the output.
    for (const auto c : { Case { 0.0f, 0.0f }, Case { 1.0f, 0.7618f }, Case { -1.0f, -0.7618f } })
        EXPECT_NEAR (VeskProcessor::softClipCurve (c.x), c.y, 1e-4f) << c.x;

    // Not strictly monotonic: it dips by 2e-4 between 5 and 7 before rising to its bound.
    for (float x = -1000.0f; x <= 1000.0f; x += 0.25f)
    {
        // Steps of 0.25 are exact in binary, so the loop really reaches 0 and each -x mirrors its
        // x precisely. The sign check holds at 0 too, since both comparisons are false there.
        const float y = VeskProcessor::softClipCurve (x);
        ASSERT_LT (std::abs (y), 1.0081f) << x;
        ASSERT_FLOAT_EQ (VeskProcessor::softClipCurve (-x), -y) << x;
        ASSERT_EQ (y > 0.0f, x > 0.0f) << x;
    }
    // Far outside the range of the loop the curve is close to its bound, so it flattens out and
    // does not fall back.
    EXPECT_GT (VeskProcessor::softClipCurve (1.0e6f), 1.008f);
    // The slope at zero is about 1.0043, so quiet signals pass through almost unchanged.
    EXPECT_NEAR (VeskProcessor::softClipCurve (1.0e-4f) / 1.0e-4f, 2.45550750702956 / 2.44506634652299, 1e-4);
}

// Plays the instrument as loud as it gets. Without the soft clip the output is limited to 2.0;
// with it, the bound of the curve, 1.0081, applies.
TEST_F (ProcessorFixture, LoudOutputIsClippedThenSoftened)
{
    for (bool softClip : { false, true })
    {
        auto p = makeQuiet();
        p->setSoftClip (softClip);
        set (*p, VeskParam::volume, 1.0f);
        set (*p, VeskParam::vcaLevel, 1.0f);
        set (*p, VeskParam::voices, 1.0f);
        set (*p, VeskParam::monophonic, 0.0f);
        juce::AudioBuffer<float> buffer (2, block);
        // Notes 36 to 67 are 32 notes, as many as the voices set above, so with Monophonic off
        // each note can have a voice of its own.
        juce::MidiBuffer many;
        for (int note = 36; note < 68; ++note)
            many.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (127)), 0);
        // The chorus crossfade starts a little open and closes over its first 10 ms.
        for (int i = 0; i < 4; ++i)
            render (*p, buffer);
        // Collected over eight blocks, because the loudest moment need not fall into the block in
        // which the notes start.
        float loudest = 0.0f;
        for (int i = 0; i < 8; ++i)
        {
            render (*p, buffer, i == 0 ? many : juce::MidiBuffer {});
            loudest = std::max (loudest, peak (buffer));
        }
        EXPECT_LE (loudest, softClip ? 1.0081f : 2.0f) << softClip;
        // A lower limit as well, since silence would also satisfy the upper one.
        EXPECT_GT (loudest, 0.5f) << softClip;
    }
}

//==============================================================================
TEST_F (ProcessorFixture, HostStateRestoresEverythingInAFreshProcessor)
{
    VeskProcessor first;
    // Gives the parameters scattered values: index 1 gets 37 / 99 and index 3 gets 11 / 99. The
    // factor 37 shares no divisor with 100, so no value repeats below index 100, and two
    // parameters swapped on loading would be noticed.
    for (int i = 0; i < VeskParam::count; ++i)
        set (first, i, static_cast<float> ((i * 37) % 100) / 99.0f);
    first.editorState.parameterLockList = { "VCF Frequency", "Volume" };
    first.editorState.parameterLockText = "VCF Frequency|Volume";
    first.editorState.envelopeView = 1;
    first.editorState.page = 2;
    first.editorState.currentPresetPath = "/somewhere/Warm Pad.vlp";
    // The effect order is no parameter, and neither are the editor fields above. They are part of
    // the host state all the same and have to survive the round trip.
    first.setRequestedEffectOrder ({ 2, 0, 3, 1 });

    juce::MemoryBlock state;
    first.getStateInformation (state);

    VeskProcessor second;
    second.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // Compared with what the first processor holds and not with the numbers written above, because
    // choices and switches may settle on the nearest position they have.
    for (int i = 0; i < VeskParam::count; ++i)
        EXPECT_FLOAT_EQ (second.getParameterMember (i)->getValue(), first.getParameterMember (i)->getValue())
            << first.getParameterMember (i)->name;
    EXPECT_EQ (second.editorState.parameterLockList, (juce::StringArray { "VCF Frequency", "Volume" }));
    EXPECT_EQ (second.editorState.parameterLockText, "VCF Frequency|Volume");
    EXPECT_EQ (second.editorState.envelopeView, 1);
    EXPECT_EQ (second.editorState.page, 2);
    EXPECT_EQ (second.editorState.currentPresetPath, "/somewhere/Warm Pad.vlp");
    EXPECT_EQ (second.getRequestedEffectOrder(), (EffectOrder { 2, 0, 3, 1 }));
}

TEST_F (ProcessorFixture, PresetsKeepLockedParametersAndTheSwitchWhileStateAndPasteSetThem)
{
    // The source differs from the defaults in both values under test, the cutoff that will be
    // locked and the on switch, so each way of loading has something to change.
    VeskProcessor source;
    set (source, VeskParam::vcfFrequency, 0.2f);
    set (source, VeskParam::bypass, 0.0f);
    const auto text = SettingsXml::toPresetText (*source.createSettingsXml());
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("presets-test");
    const auto presetPath = folder.getChildFile ("Locked.vlp").getFullPathName();
    ASSERT_EQ (source.savePresetFile (presetPath), juce::String());

    // `changesLocked` covers both rules at once: whether a locked parameter is overwritten and
    // whether the on switch is.
    struct Case { const char* what; std::function<void (VeskProcessor&)> apply; bool changesLocked; };
    const Case cases[] = {
        { "preset", [&] (VeskProcessor& p) { p.loadPresetFile (presetPath); }, false },
        { "paste", [&] (VeskProcessor& p) { p.pasteSettingsFromText (text); }, true },
        { "host state", [&] (VeskProcessor& p) {
              // Wraps the settings the way JUCE stores XML in a host's state, so this case takes
              // the route of a session being loaded.
              juce::MemoryBlock state;
              juce::AudioProcessor::copyXmlToBinary (*source.createSettingsXml(), state);
              p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          }, true },
    };
    for (const auto& c : cases)
    {
        VeskProcessor p;
        // Locks go by display name, with the space, and not by parameter ID.
        p.editorState.parameterLockList = { "VCF Frequency" };
        c.apply (p);
        // 0.2 is the value from the source, 0.66 the built-in default of a fresh processor. A
        // preset must leave the locked cutoff at the latter.
        EXPECT_NEAR (p.getParameterMember (VeskParam::vcfFrequency)->getValue(), c.changesLocked ? 0.2f : 0.66f, 1e-6f) << c.what;
        EXPECT_EQ (p.getParameterMember (VeskParam::bypass)->getValue(), c.changesLocked ? 0.0f : 1.0f) << c.what;
    }
    folder.deleteRecursively();
}

TEST_F (ProcessorFixture, PresetFilesOnDiskAndTheirFailures)
{
    VeskProcessor p;
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("preset-files");

    const auto nested = folder.getChildFile ("new/deeper/Bass.vlp");
    // An empty string means success; a failure returns a message for the user.
    EXPECT_EQ (p.savePresetFile (nested.getFullPathName()), juce::String()) << "missing folders are made";
    EXPECT_TRUE (nested.existsAsFile());
    EXPECT_TRUE (nested.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto blocker = folder.getChildFile ("a-file");
    // The folder exists by now, because the save above created it on the way to the nested file.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // A plain file stands where a folder would be needed, so the folder cannot be created and the
    // save has to report it.
    EXPECT_EQ (p.savePresetFile (blocker.getChildFile ("x.vlp").getFullPathName()), SettingsXml::saveErrorMessage());
    EXPECT_EQ (p.savePresetFile ("relative.vlp"), SettingsXml::saveErrorMessage());

    struct Case { const char* name; const char* content; };
    // The second file is well-formed and holds a cutoff of 0.1, but lacks the XML declaration at
    // its start. It must be refused for that alone.
    for (const auto c : { Case { "empty.vlp", "" }, Case { "nomarker.vlp", "<TAVO_SETTINGS VCFFrequency=\"0.1\"/>" },
                          Case { "garbage.vlp", "<?xml version=\"1.0\"?><<<" } })
    {
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithText (c.content));
        p.loadPresetFile (file.getFullPathName());
        EXPECT_NEAR (p.getParameterMember (VeskParam::vcfFrequency)->getValue(), 0.66f, 1e-6f) << c.name;
        // The path is remembered even though the content was refused, so the editor still shows
        // which file was picked.
        EXPECT_EQ (p.editorState.currentPresetPath, file.getFullPathName()) << c.name;
    }
    p.loadPresetFile (folder.getFullPathName());
    EXPECT_EQ (p.editorState.currentPresetPath, folder.getFullPathName()) << "a folder is remembered, not read";
    folder.deleteRecursively();
}

TEST_F (ProcessorFixture, InitPresetValuesBecomeTheDefaults)
{
    const auto presets = CorvelSettings().getPresetsFolder();
    presets.createDirectory();
    const auto init = presets.getChildFile ("Init.vlp");
    {
        // The writer lives in a block of its own and is gone before the next processor is built,
        // which then finds the finished file.
        VeskProcessor writer;
        set (writer, VeskParam::vcfFrequency, 0.3f);
        set (writer, VeskParam::bypass, 0.0f);
        ASSERT_EQ (writer.savePresetFile (init.getFullPathName()), juce::String());
    }

    VeskProcessor p;
    // The preset replaces the default itself and not just the current value, so returning a knob
    // to its default leads to 0.3 and no longer to 0.66.
    EXPECT_NEAR (p.getParameterMember (VeskParam::vcfFrequency)->getDefaultValue(), 0.3f, 1e-6f);
    EXPECT_NEAR (p.getParameterMember (VeskParam::vcfFrequency)->getValue(), 0.3f, 1e-6f);
    EXPECT_EQ (p.getParameterMember (VeskParam::bypass)->getValue(), 1.0f) << "the preset never switches off";
    EXPECT_EQ (p.editorState.currentPresetPath, init.getFullPathName());

    set (p, VeskParam::vcfFrequency, 0.9f);
    // The pasted text does not mention the cutoff. A parameter that is missing from the settings
    // goes to its default, so 0.9 becomes the 0.3 of the Init preset.
    p.pasteSettingsFromText ("<TAVO_SETTINGS Volume=\"0.5\"/>");
    EXPECT_NEAR (p.getParameterMember (VeskParam::vcfFrequency)->getValue(), 0.3f, 1e-6f);
    init.deleteFile();
}

// Feeds 300 damaged copies of a good state through both the state and the preset loader. Values
// may change, but they have to stay within 0..1.
TEST_F (ProcessorFixture, DamagedStateAndPresetsNeverCrash)
{
    VeskProcessor reference;
    juce::MemoryBlock good;
    set (reference, VeskParam::vcfFrequency, 0.25f);
    reference.getStateInformation (good);

    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzz");
    folder.createDirectory();
    const auto presetFile = folder.getChildFile ("fuzz.vlp");

    // The same processor takes all the rounds, so what one damaged state leaves behind is the
    // starting point of the next.
    VeskProcessor p;
    // The fixed seed repeats the same damage on every run, so a failing round can be found again
    // by its number.
    juce::Random random (1234);
    for (int round = 0; round < 300; ++round)
    {
        juce::MemoryBlock data (good);
        // Every third round cuts the state to a random shorter length, which can be 0. The others
        // overwrite at least one and at most eight bytes, and a byte may happen to get its old
        // value.
        if (round % 3 == 0)
            data.setSize (static_cast<size_t> (random.nextInt (static_cast<int> (good.getSize()))));
        else
            for (int flips = 0; flips < 1 + random.nextInt (8); ++flips)
                static_cast<char*> (data.getData())[random.nextInt (static_cast<int> (data.getSize()))] =
                    static_cast<char> (random.nextInt (256));
        // A damaged state that still parses applies what it holds.
        p.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
        ASSERT_TRUE (presetFile.replaceWithData (data.getData(), data.getSize()));
        p.loadPresetFile (presetFile.getFullPathName());
        // Written as two comparisons joined by "and", so NaN fails as well: it is neither >= 0 nor
        // <= 1.
        for (auto* parameter : p.getParameters())
            ASSERT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << round;
    }
    folder.deleteRecursively();
}

TEST_F (ProcessorFixture, UnparsableInputChangesNothing)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("unparsable");
    folder.createDirectory();
    const auto presetFile = folder.getChildFile ("bad.vlp");

    // A parser that calls itself for each nested element could exhaust the stack on 200000 levels,
    // so such text has to be turned away before it gets that far.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<TAVO_SETTINGS>";

    // Raw bytes: a host or the clipboard may hand over text that isn't valid UTF-8.
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        { "empty", {} },
        { "not xml", "garbage" },
        { "truncated", "<TAVO_SETTINGS VCFFrequency=\"0.1" },
        { "nested deeper than we write", deep },
        { "a lead byte after an element's start", "<a>\xf4" },
        { "a lead byte in an attribute value (a 15-byte state)", "<a b='\xf4" },
        { "a lead byte in a comment", "<!--\xf4" },
    };
    for (const auto& c : cases)
    {
        // A fresh processor for each case: what one text might change cannot hide in the next, and
        // the expected values stay the built-in defaults.
        VeskProcessor p;
        const auto length = static_cast<juce::uint32> (c.bytes.size());
        // Passes the bare text as a state. The same bytes then go in by three more ways: behind a
        // binary header, as pasted text and as a preset file.
        p.setStateInformation (c.bytes.data(), static_cast<int> (length));

        // The same text inside the framework's binary header.
        juce::MemoryBlock wrapped;
        // Two 32-bit words in little-endian order, the second being the length of the text. The
        // swap does nothing on a little-endian machine.
        const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (0x21324356)),
                                        juce::ByteOrder::swapIfBigEndian (length) };
        wrapped.append (header, sizeof (header));
        wrapped.append (c.bytes.data(), length);
        p.setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));

        // Built from a start and an end pointer, so the string ends where the bytes end, even when
        // the last one announces a longer character.
        p.pasteSettingsFromText (juce::String (juce::CharPointer_UTF8 (c.bytes.data()),
                                               juce::CharPointer_UTF8 (c.bytes.data() + c.bytes.size())));
        // Files without the XML declaration are refused early. With it in front, the damaged text
        // gets as far as the parser.
        const std::string fileText = "<?xml version=\"1.0\"?>" + c.bytes;
        ASSERT_TRUE (presetFile.replaceWithData (fileText.data(), fileText.size()));
        p.loadPresetFile (presetFile.getFullPathName());

        // The truncated case contains a cutoff of 0.1, so a loader that applied what it had read
        // before the error would be caught here.
        EXPECT_NEAR (p.getParameterMember (VeskParam::vcfFrequency)->getValue(), 0.66f, 1e-6f) << c.what;
        EXPECT_EQ (p.getParameterMember (VeskParam::bypass)->getValue(), 1.0f) << c.what;
    }
    folder.deleteRecursively();
}

TEST_F (ProcessorFixture, MidiLearnCompletesInTheBlockAndSavesLater)
{
    auto p = makeQuiet();
    auto& learn = p->getMidiLearn();
    juce::AudioBuffer<float> buffer (2, block);
    // Arming stores the index of the parameter that the next controller message will be bound to;
    // -1 means that none is waiting.
    learn.armedParameter.store (VeskParam::vcfFrequency);
    juce::MidiBuffer midi;
    // A value of 127 is the top of the controller's range and sets the parameter to 1.0, which
    // reads 10 on the engine's cutoff scale.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), 3);
    p->processBlock (buffer, midi);

    EXPECT_FLOAT_EQ (p->getParameterMember (VeskParam::vcfFrequency)->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::VCFFREQ), 10.0f) << "pushed in the same block";
    EXPECT_EQ (learn.armedParameter.load(), -1);

    const juce::File file (p->settings.getMidiLearnFile());
    // The block has only marked the bindings as changed. Writing a file does not belong in the
    // audio callback, so it is left to the flush below.
    EXPECT_TRUE (learn.isSavePending());
    p->flushPendingMidiLearnSave();
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    // The file names the parameter by its ID and gives the controller number as the value.
    EXPECT_EQ (xml->getIntAttribute ("VCFFrequency", -1), 74);

    // Voices is a direct row and goes through the queue, unlike the cutoff above. The change from
    // the controller must still reach the engine before the block ends.
    learn.assign (VeskParam::voices, 20);
    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    p->processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (p->getEngine().getParameter (Row::POLY), 32.0f) << "a learnt direct row acts in the same block";

    // Destroys the processor with a save still pending. `file` is a copy of the path, so it can be
    // used afterwards.
    p.reset();
    const auto saved = juce::XmlDocument::parse (file);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("Voices", -1), 20) << "the destructor writes what is pending";
    file.deleteFile();
}

TEST_F (ProcessorFixture, ALearntBypassSwitchesOffButNeverOnAgain)
{
    auto p = makeQuiet();
    p->getMidiLearn().assign (VeskParam::bypass, 80);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer off;
    // Controller value 0 sets the Bypass parameter to 0, which switches the instrument off.
    off.addEvent (juce::MidiMessage::controllerEvent (1, 80, 0), 0);
    auto withChord = chord (1);
    // The controller goes in at sample 0 and the chord at sample 1, so the switch comes first and
    // the notes in the same block must stay silent.
    withChord.addEvents (off, 0, block, 0);
    p->processBlock (buffer, withChord);
    EXPECT_TRUE (p->bypassed) << "switched off in the very block";
    EXPECT_EQ (peak (buffer), 0.0f);

    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::controllerEvent (1, 80, 127), 0);
    // A switched-off processor drops its MIDI before the learnt controllers see it, so value 127
    // has no effect and the parameter stays at 0.
    p->processBlock (buffer, on);
    EXPECT_TRUE (p->bypassed) << "a switched-off instrument reads no MIDI";
    EXPECT_EQ (p->getParameterMember (VeskParam::bypass)->getValue(), 0.0f);
    const juce::File file (p->settings.getMidiLearnFile());
    p.reset(); // writes the pending binding
    file.deleteFile();
}

// Instances share one bindings file and read it only when built: each save keeps the
// other instances' bindings, and a binding one instance removed stays removed.
TEST_F (ProcessorFixture, MidiLearnSavesOfSeveralInstancesMerge)
{
    // A temporary processor is made just to ask for the path. It is gone at the end of this
    // statement, before the file is deleted.
    const juce::File file (VeskProcessor().settings.getMidiLearnFile());
    file.deleteFile();
    auto a = std::make_unique<VeskProcessor>();
    auto b = std::make_unique<VeskProcessor>();
    // Binds and saves in one step, so each call leaves the file in a finished state that `fresh`
    // can read.
    const auto learn = [] (VeskProcessor& p, int parameter, int cc) {
        p.getMidiLearn().assign (parameter, cc);
        p.flushPendingMidiLearnSave();
    };
    // What a processor built now reads from the file, one entry per bound parameter.
    const auto fresh = [] {
        VeskProcessor p;
        std::map<int, int> bound;
        for (int i = 0; i < VeskParam::count; ++i)
            if (p.getMidiLearn().getControllerOfParameter (i) >= 0)
                bound[i] = p.getMidiLearn().getControllerOfParameter (i);
        return bound;
    };
    using Bound = std::map<int, int>;

    // `a` and `b` were both built while there was no file, so neither knows the other's binding.
    // The save by `b` must merge with the file and not replace it.
    learn (*a, VeskParam::vcfFrequency, 74);
    learn (*b, VeskParam::vcfResonance, 20);
    EXPECT_EQ (fresh(), (Bound { { VeskParam::vcfFrequency, 74 }, { VeskParam::vcfResonance, 20 } }))
        << "B's save keeps A's binding";

    // Built at this point so that it reads both bindings from the file, among them the Resonance
    // binding it removes later.
    auto c = std::make_unique<VeskProcessor>();
    // A controller serves one parameter at a time, so binding 74 to Volume drops Frequency from
    // the file, though `a` still holds it in memory.
    learn (*b, VeskParam::volume, 74);
    EXPECT_EQ (fresh(), (Bound { { VeskParam::vcfResonance, 20 }, { VeskParam::volume, 74 } }))
        << "the later save takes a controller another instance had bound";

    // No flush is called for `c`, yet the removal has to be in the file by the time the other two
    // save.
    c->getMidiLearn().removeBinding (VeskParam::vcfResonance);
    learn (*b, VeskParam::age, 5);
    learn (*a, VeskParam::tune, 6);
    EXPECT_EQ (fresh(), (Bound { { VeskParam::volume, 74 }, { VeskParam::age, 5 }, { VeskParam::tune, 6 } }))
        << "B, which still holds Resonance on 20, and A, which still holds Frequency on 74, bring neither back";

    // Text that does not parse leaves nothing to merge with, so `a` writes its own bindings in
    // full: Frequency on 74, Tune on 6 and the new Hold on 7.
    ASSERT_TRUE (file.replaceWithText ("<TAVO_MidiLearn"));
    learn (*a, VeskParam::hold, 7);
    EXPECT_EQ (fresh(), (Bound { { VeskParam::vcfFrequency, 74 }, { VeskParam::tune, 6 }, { VeskParam::hold, 7 } }))
        << "over a damaged file a save writes everything the instance holds";

    // The processors go first, because a destructor with a pending save would write the file again
    // after it was deleted.
    a.reset();
    b.reset();
    c.reset();
    file.deleteFile();
}
