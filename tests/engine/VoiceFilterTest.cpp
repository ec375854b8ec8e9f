/*
 * Checks the voice filter from its lookup tables up to its grouped processing. Two tables turn a
 * panel position into hertz and hertz into a coefficient; setCutoff then derives coefficient,
 * feedback and gain targets, which the running filter glides towards. The last test compares
 * filters run one by one with the same filters run together in lanes and requires identical bits,
 * with AVX on and off. The AVX switch is shared by the process, so that test turns it back on.
 */
#include "engine/cpufeatures.h"
#include "engine/vflt.h"
#include "engine/veskvoice.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

TEST (FilterCoefficientTable, HitsItsAnchorsAndRisesMonotonically)
{
    const auto& table = FilterCoefficientTable::get();
    struct Anchor { size_t index; float value; };
    // The index is the cutoff as a fraction of the rate times 1024, so 256 is a quarter of the
    // rate.
    const Anchor anchors[] = { { 0, 0.0f }, { 1, 0.0057399f }, { 16, 0.0884889f }, { 64, 0.279881f },
                               { 128, 0.433013f }, { 192, 0.5259017f }, { 256, 0.5854255f } };
    for (const auto& a : anchors)
        EXPECT_EQ (table[a.index], a.value) << "index " << a.index;

    // Strict growth means a higher cutoff index never yields a lower coefficient.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_GT (table[i], table[i - 1]) << "index " << i;
}

TEST (CutoffTable, HitsItsAnchorsAndRisesMonotonically)
{
    const auto& table = CutoffTable::get();
    // One anchor per whole panel row, ten entries apart: row 3 is entry 30, 107 Hz.
    const float anchors[] = { 10, 20, 46, 107, 248, 574, 1328, 3071, 7103, 16429, 38000 };
    for (size_t k = 0; k < 11; ++k)
        EXPECT_EQ (table[10 * k], anchors[k]) << "entry " << 10 * k;
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_GT (table[i], table[i - 1]) << "entry " << i;

    struct Case { float index; float hz; };
    // Indices outside the table take the nearest end, NaN takes the lowest entry, and 50.5 is the
    // mean of entries 50 and 51.
    const Case cases[] = { { -5.0f, 10.0f }, { 0.0f, 10.0f }, { 100.0f, 38000.0f }, { 250.0f, 38000.0f },
                           { NAN, 10.0f }, { 5.0f, table[5] }, { 50.5f, 0.5f * (table[50] + table[51]) } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (CutoffTable::hzAt (c.index), c.hz) << "index " << c.index;
}

TEST (VoiceFilter, ClipperIsContinuousInValueAndSlopeAtItsKnees)
{
    // A central difference over 0.002. At a knee it straddles both pieces of the curve, so a kink
    // would show as a slope away from the expected one.
    auto slope = [] (float v) { return (VoiceFilter::clip (v + 1.0e-3f) - VoiceFilter::clip (v - 1.0e-3f)) / 2.0e-3f; };
    struct Case { const char* name; float v; float value; float slopeValue; };
    // The clipper is lopsided: the positive side levels off at 1.74 and the negative side at
    // -1.96.
    const Case cases[] = {
        { "positive knee", 1.2f, 1.2f, 1.0f },
        { "positive limit", 2.28f, 1.74f, 0.0f },
        { "negative knee", -1.3f, -1.3f, 1.0f },
        { "negative limit", -2.62f, -1.96f, 0.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (VoiceFilter::clip (c.v - 1.0e-4f), c.value, 2.0e-4f) << c.name;
        EXPECT_NEAR (VoiceFilter::clip (c.v + 1.0e-4f), c.value, 2.0e-4f) << c.name;
        EXPECT_NEAR (slope (c.v), c.slopeValue, 2.0e-3f) << c.name;
    }

    struct Point { float v; float out; };
    for (const auto p : { Point { 0.3f, 0.3f }, Point { -1.0f, -1.0f }, Point { 10.0f, 1.74f }, Point { -10.0f, -1.96f } })
        EXPECT_FLOAT_EQ (VoiceFilter::clip (p.v), p.out) << p.v;
}

TEST (VoiceFilter, CutoffAndResonanceSetTheTargets)
{
    constexpr float rate = 176400.0f;
    struct Case { float hz; float resonance; float n; };
    const Case cases[] = {
        { 1000.0f, 0.0f, 1000.0f / rate * 1024.0f },
        { 10000.0f, 1.0f, 10000.0f / rate * 1024.0f },
        { 44100.0f, 1.0f, 256.0f },        // a quarter of the rate is the top
        { 200000.0f, 0.5f, 256.0f },
        { -10.0f, 0.0f, 0.0f },
        { NAN, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        VoiceFilter f;
        f.setSampleRate (rate);
        f.setCutoff (c.hz, c.resonance);

        const auto& table = FilterCoefficientTable::get();
        const auto i = static_cast<size_t> (c.n);
        // The top entry has no neighbour above it, so it is used as it stands; interpolating there
        // would read past the table.
        const float expected = i >= 256 ? table[256] : table[i] + (table[i + 1] - table[i]) * (c.n - static_cast<float> (i));
        EXPECT_NEAR (f.getCoefficientTarget(), expected, 1.0e-6f) << c.hz;
        // Feedback grows with the cutoff. For 10000 Hz, n is about 58.05, so full resonance gives
        // 4.4 + 1.74 = 6.14, and the gain target is 6.14 * 0.15 + 0.45 = 1.37.
        const float feedback = (4.4f + 0.03f * c.n) * c.resonance;
        EXPECT_NEAR (f.getFeedbackTarget(), feedback, 1.0e-4f) << c.hz;
        EXPECT_NEAR (f.getGainTarget(), feedback * 0.15f + 0.45f, 1.0e-4f) << c.hz;
    }
}

TEST (VoiceFilter, PassesLowFrequenciesWithItsFixedGain)
{
    // Without resonance: two input taps of 0.6 and an output gain of 0.45.
    VoiceFilter f;
    f.setSampleRate (176400.0f);
    f.setCutoff (5000.0f, 0.0f);
    float block[subBlockSize];
    // Enough blocks for the gliding coefficients and the filter's states to settle on the constant
    // input.
    for (int b = 0; b < 2000; ++b)
    {
        // process writes its output into the block, so the input is filled in again each time.
        std::fill (std::begin (block), std::end (block), 0.5f);
        f.process (block);
    }
    // 0.5 * 1.2 * 0.45 = 0.27, the level a constant input settles at.
    EXPECT_NEAR (block[15], 0.5f * 1.2f * 0.45f, 1.0e-4f);
}

TEST (VoiceFilter, RestartLetsTheCoefficientOnlyRise)
{
    VoiceFilter f;
    f.setSampleRate (176400.0f);
    f.setCutoff (20000.0f, 0.0f);
    f.restart();
    EXPECT_LT (f.getCoefficient(), f.getCoefficientTarget()); // glides up from where it was

    // The coefficient now lies above its new target, the case in which restart must not glide.
    f.setCutoff (100.0f, 0.0f);
    f.restart();
    EXPECT_EQ (f.getCoefficient(), f.getCoefficientTarget()); // drops at once
}

TEST (VoiceFilter, LanesGiveEveryFilterExactlyWhatItsOwnProcessGives)
{
    // Filters in different states, driven hard enough to reach the clipper's curves
    // and its flat parts; every group size, with AVX and with SSE2 alone.
    auto makeFilters = [] (std::vector<VoiceFilter>& filters, std::vector<std::array<float, subBlockSize>>& blocks) {
        // The fixed seed makes both calls fill their blocks with the same noise, so differences
        // can only come from the processing.
        juce::Random random (99);
        for (size_t k = 0; k < filters.size(); ++k)
        {
            filters[k].setSampleRate (192000.0f);
            filters[k].setCutoff (200.0f + 900.0f * static_cast<float> (k), 0.1f * static_cast<float> (k % 11));
            // Every third filter gets input up to 6, well past the clipper's limits; the others
            // stay below 0.8 and reach it less.
            for (auto& x : blocks[k])
                x = (random.nextFloat() * 2.0f - 1.0f) * (k % 3 == 0 ? 6.0f : 0.8f);
        }
    };

    for (bool avx : { true, false })
        for (int count : { 1, 3, 4, 5, 8, 12, 16, 17, 31, 32 })
        {
            SCOPED_TRACE (testing::Message() << (avx ? "AVX" : "SSE2") << ", " << count << " filters");
            const auto n = static_cast<size_t> (count);
            std::vector<VoiceFilter> alone (n), together (n);
            std::vector<std::array<float, subBlockSize>> aloneBlocks (n), togetherBlocks (n);
            makeFilters (alone, aloneBlocks);
            makeFilters (together, togetherBlocks);

            setAvxEnabled (avx);
            // Each block's output is the next block's input, and the lanes are loaded and stored
            // anew each time. State lost in that round trip would therefore show from the second
            // block on.
            for (int block = 0; block < 3; ++block)
            {
                std::vector<VoiceFilter*> filters;
                std::vector<float*> blocks;
                for (size_t k = 0; k < n; ++k)
                {
                    alone[k].process (aloneBlocks[k].data());
                    filters.push_back (&together[k]);
                    blocks.push_back (togetherBlocks[k].data());
                }
                FilterLanes<maxFilterLanes> lanes;
                // The pointers refer to vectors sized before the loop, so they stay valid through
                // storeLanes.
                VoiceFilter::loadLanes (lanes, filters.data(), blocks.data(), count);
                VoiceFilter::processLanes (lanes, count);
                VoiceFilter::storeLanes (lanes, filters.data(), blocks.data(), count);

                for (size_t k = 0; k < n; ++k)
                    EXPECT_EQ (std::memcmp (aloneBlocks[k].data(), togetherBlocks[k].data(), sizeof (float) * subBlockSize), 0)
                        << "filter " << k << ", block " << block;
            }
            // The switch outlives this test, so it is put back on for those that run later.
            setAvxEnabled (true);
        }
}
