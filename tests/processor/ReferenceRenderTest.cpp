// The instrument's sound, pinned: each scenario renders the whole processor (engine,
// hiss, chorus, effects) and compares every sample with a render of the code as it
// stood before its speed work, kept in reference-renders/. Any change to the
// arithmetic must stay within -100 dB of full scale.
//
// To record the fixtures again (only when the sound is meant to change):
//   TAVO_RECORD_REFERENCE_RENDERS=1 ./processor_ReferenceRenderTest
#include "engine/cpufeatures.h"
#include "processor/VeskProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr float guard = 1.0e-5f; // -100 dB of full scale

const juce::File fixtureFolder { TAVO_REFERENCE_RENDER_DIR };

struct Scenario
{
    const char* name;
    std::function<void (VeskProcessor&)> patch;
    std::vector<int> notes;
    int noteOffBlock = -1; // block at whose start the notes are released; -1 keeps them held
    int blocks = 8;        // rendered in all
    int keptBlocks = 8;    // the last ones are compared
};

void set (VeskProcessor& p, int index, float normalised)
{
    p.getParameterMember (index)->setValueNotifyingHost (normalised);
}

const std::vector<int> chord { 48, 55, 60, 64 };

std::vector<Scenario> scenarios()
{
    using namespace VeskParam;
    return {
        { "DefaultPatchChord", [] (VeskProcessor&) {}, chord },
        { "Unison32VoicesHighResonance",
          [] (VeskProcessor& p) {
              set (p, voices, 1.0f);
              set (p, unisonAmount, 1.0f);
              set (p, unisonFat, 0.7f);
              set (p, vcfResonance, 0.92f);
              set (p, vcfFrequency, 0.45f);
              set (p, dcoSub, 1.0f);
          },
          { 36, 43, 48, 55, 60, 64 } },
        { "PulseWidthAndLfo",
          [] (VeskProcessor& p) {
              set (p, dcoSaw, 0.0f);
              set (p, dcoPulse, 1.0f);
              set (p, dcoModulation, 0.67f); // the LFO
              set (p, dcoPwm, 0.8f);
              set (p, dcoLfo, 0.3f);
              set (p, vcfLfo, 0.6f);
              set (p, lfoRate, 0.8f);
              set (p, dcoNoise, 0.4f);
          },
          chord },
        { "Arpeggiator",
          [] (VeskProcessor& p) {
              set (p, arpEnable, 1.0f);
              set (p, arpRate, 1.0f);
              set (p, arpRange, 1.0f);
          },
          chord, -1, 16, 16 },
        { "ChorusBothLines",
          [] (VeskProcessor& p) {
              set (p, chorus1, 1.0f);
              set (p, chorus2, 1.0f);
              set (p, chorusNoise, 0.5f);
          },
          chord },
        { "Echo",
          [] (VeskProcessor& p) {
              set (p, echoEnable, 1.0f);
              set (p, echoRate, 0.0f);
              set (p, echoFeedback, 0.7f);
              set (p, echoMix, 0.6f);
          },
          chord, 4 },
        { "Drive",
          [] (VeskProcessor& p) {
              set (p, driveEnable, 1.0f);
              set (p, driveAmount, 0.8f);
              set (p, driveMix, 0.8f);
          },
          chord },
        { "Phaser",
          [] (VeskProcessor& p) {
              set (p, phaserEnable, 1.0f);
              set (p, phaserRate, 0.9f);
              set (p, phaserFeedback, 0.8f);
              set (p, phaserMix, 0.7f);
          },
          chord },
        { "SpringReverb",
          [] (VeskProcessor& p) {
              set (p, springEnable, 1.0f);
              set (p, springMix, 0.8f);
          },
          chord, 3 },
        // A short note that dies away: the voices, the output stage and the chorus settle.
        { "ReleaseToSilence",
          [] (VeskProcessor& p) {
              set (p, env1Release, 0.0f);
              set (p, env2Release, 0.0f);
          },
          { 60 }, 2, 16, 16 },
        { "IdleHiss", [] (VeskProcessor& p) { p.productSettings.setBackgroundNoise (6); }, {}, -1, 24, 8 },
    };
}

std::vector<float> render (const Scenario& s)
{
    std::srand (7); // the voices' oscillator warm-up
    VeskProcessor p;
    p.setNoiseSeeds (1234);
    p.setPlayConfigDetails (0, 2, rate, block);
    p.prepareToPlay (rate, block);
    s.patch (p);

    juce::AudioBuffer<float> buffer (2, block);
    std::vector<float> kept;
    for (int b = 0; b < s.blocks; ++b)
    {
        juce::MidiBuffer midi;
        for (int note : s.notes)
        {
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
            if (b == s.noteOffBlock)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        }
        p.processBlock (buffer, midi);
        if (b >= s.blocks - s.keptBlocks)
            for (int c = 0; c < 2; ++c)
                kept.insert (kept.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + block);
    }
    return kept;
}

juce::File fixtureFor (const Scenario& s)
{
    return fixtureFolder.getChildFile (juce::String (s.name) + ".f32");
}

// Little-endian float32, channel blocks interleaved per rendered block.
std::vector<float> readFixture (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return {};
    juce::MemoryInputStream in (data, false);
    std::vector<float> samples (data.getSize() / sizeof (float));
    for (auto& x : samples)
        x = in.readFloat();
    return samples;
}

bool writeFixture (const juce::File& file, const std::vector<float>& samples)
{
    juce::MemoryOutputStream out;
    for (float x : samples)
        out.writeFloat (x);
    return file.replaceWithData (out.getData(), out.getDataSize());
}

struct ReferenceRender : ::testing::Test
{
    const juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F (ReferenceRender, EveryScenarioMatchesItsRecordingWithinTheGuard)
{
    const bool recording = std::getenv ("TAVO_RECORD_REFERENCE_RENDERS") != nullptr;
    // On a CPU with AVX, the SSE2 paths are rendered as well.
    for (const bool avx : { true, false })
    {
        if (recording && ! avx)
            break;
        setAvxEnabled (avx);
        for (const auto& s : scenarios())
        {
            SCOPED_TRACE (testing::Message() << s.name << (avx ? "" : ", SSE2 only"));
            const auto rendered = render (s);
            if (recording)
            {
                ASSERT_TRUE (writeFixture (fixtureFor (s), rendered));
                continue;
            }

            const auto expected = readFixture (fixtureFor (s));
            ASSERT_EQ (expected.size(), rendered.size()) << fixtureFor (s).getFullPathName();

            float peak = 0.0f, worst = 0.0f;
            size_t worstAt = 0;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                peak = std::max (peak, std::abs (expected[i]));
                const float d = std::abs (rendered[i] - expected[i]);
                if (! (d <= worst))
                {
                    worst = d;
                    worstAt = i;
                }
            }
            if (worst > 0.0f)
                std::cout << s.name << (avx ? "" : " (SSE2 only)") << ": within the guard but not bit-identical, worst "
                          << 20.0 * std::log10 (static_cast<double> (worst)) << " dB\n";
            EXPECT_LE (worst, guard) << "worst at sample " << worstAt << ": "
                                     << 20.0 * std::log10 (std::max (1.0e-30, static_cast<double> (worst))) << " dB";
            // A scenario that renders silence or noise floor pins nothing of the voices.
            EXPECT_GT (peak, std::string (s.name) == "IdleHiss" ? 1.0e-5f : 1.0e-3f);
        }
    }
    setAvxEnabled (true);
}

TEST_F (ReferenceRender, TwoRunsOfOneScenarioAreIdentical)
{
    // Everything random is seeded: otherwise the fixtures could not pin anything.
    const auto s = scenarios()[4];
    EXPECT_EQ (render (s), render (s));
}
