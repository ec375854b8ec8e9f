/*
 * Checks the step-residual table and the oscillator that uses it, mostly by rendering sub-blocks
 * into one long vector and measuring the result. Pitch is measured by counting cycles, aliasing by
 * a windowed DFT that skips the harmonics, and levels by peaks or by the share of low samples. The
 * oscillator keeps its phase and pending residuals between calls, so consecutive renders join up,
 * and a few tests discard the first blocks for that reason. The sample rate is set before the
 * pitch in each test.
 */
#include "engine/veskosc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float rate = 176400.0f;
constexpr double pi = 3.14159265358979323846;

std::vector<float> render (VeskOsc& osc, int variant, int blocks)
{
    // The length is a whole number of sub-blocks; a caller that divides the rate by subBlockSize
    // loses the remainder.
    std::vector<float> out (static_cast<size_t> (blocks * subBlockSize));
    for (int b = 0; b < blocks; ++b)
        osc.renderBlock (out.data() + b * subBlockSize, variant);
    return out;
}

// Cycles of a signal swinging through +-threshold (with hysteresis, so the ringing
// of a band-limited edge counts once).
int cycles (const std::vector<float>& x, float threshold)
{
    int n = 0;
    // A cycle counts on the rise through +threshold, and only after a dip below -threshold. A
    // signal that starts high therefore adds nothing until it has been low, which is why callers
    // allow an error of one.
    bool low = false;
    for (float v : x)
    {
        if (v < -threshold)
            low = true;
        else if (low && v > threshold)
        {
            low = false;
            ++n;
        }
    }
    return n;
}

// Energy of a Hann-windowed signal in DFT bins up to maxHz that lie away from every
// harmonic of f0: what aliasing folds into the band that the decimator keeps.
double inharmonicEnergy (const std::vector<float>& x, double f0, double maxHz)
{
    const size_t n = x.size();
    const double binHz = static_cast<double> (rate) / static_cast<double> (n);
    double energy = 0.0;
    // A direct DFT is affordable because only the bins below maxHz are computed. Bin 0 is left
    // out.
    for (size_t bin = 1; static_cast<double> (bin) * binHz < maxHz; ++bin)
    {
        const double hz = static_cast<double> (bin) * binHz;
        const double nearestHarmonic = std::round (hz / f0) * f0;
        // A Hann window spreads a steady tone over about two bins on either side, so four bins
        // keep the harmonics' own skirts out of the sum. With 8192 samples a bin is 21.5 Hz and
        // the gap 86 Hz. Near 0 Hz the nearest harmonic is 0, so leakage from a DC offset is
        // skipped as well.
        if (std::abs (hz - nearestHarmonic) < 4.0 * binHz)
            continue;
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (n));
            // bin * i is multiplied as integers, so the product is exact before it becomes an
            // angle.
            const double a = 2.0 * pi * static_cast<double> (bin * i) / static_cast<double> (n);
            re += w * x[i] * std::cos (a);
            im -= w * x[i] * std::sin (a);
        }
        energy += re * re + im * im;
    }
    return energy;
}
} // namespace

TEST (BlepTable, RowsAreStepResidualsCentredOnTapsSevenAndEight)
{
    const auto& table = BlepTable::get();
    for (int r = 0; r < BlepTable::numRows; ++r)
    {
        const float* row = table.rows[r];
        float sum = 0.0f;
        for (int k = 0; k < BlepTable::numTaps; ++k)
            sum += row[k];
        // A residual integrates to the time the step happened before the sample.
        EXPECT_NEAR (sum, static_cast<float> (r) / 256.0f, 0.01f) << "row " << r;
        // It dies out at both ends and jumps by -1 between taps 7 and 8.
        EXPECT_NEAR (row[0], 0.0f, 0.002f) << "row " << r;
        EXPECT_NEAR (row[15], 0.0f, 0.002f) << "row " << r;
        EXPECT_GT (row[7], 0.2f) << "row " << r;
        EXPECT_LT (row[8], 0.05f) << "row " << r;
    }
    // The same discontinuity a whole sample earlier is the row-0 residual one tap earlier.
    for (int k = 0; k < BlepTable::numTaps - 1; ++k)
    {
        // Row 255 is a step 255/256 of a sample old, almost the whole sample, hence the tolerance.
        // Tap 8 of row 0 lies after the jump of -1 while tap 7 of row 255 still lies before it, so
        // 1 is added back at that tap.
        const float shifted = table.rows[0][k + 1] + (k == 7 ? 1.0f : 0.0f);
        EXPECT_NEAR (table.rows[255][k], shifted, 0.01f) << "tap " << k;
    }
}

TEST (BlepTable, RowIndexStaysInsideTheTable)
{
    struct Case { float offset; int row; };
    // Offsets are cut down to whole rows and held to 0..255, and NaN lands on row 0. Without those
    // limits 256.0, or a huge offset, would index past the last row.
    const Case cases[] = {
        { 0.0f, 0 }, { 12.7f, 12 }, { 254.99f, 254 }, { 255.0f, 255 }, { 256.0f, 255 },
        { 1.0e9f, 255 }, { -3.0f, 0 }, { -1.0e9f, 0 },
        { INFINITY, 255 }, { -INFINITY, 0 }, { NAN, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BlepTable::rowFor (c.offset), c.row) << "offset " << c.offset;
}

TEST (VeskOsc, Note69IsA440AtTheOversampledRate)
{
    VeskOsc osc;
    osc.setSampleRate (rate);
    osc.setPitch (69.0f);
    // The increment is in cycles per sample: 440 / 176400 is about 0.0025.
    EXPECT_NEAR (osc.getIncrement() * rate, 440.0f, 0.01f);

    const auto out = render (osc, VeskOsc::saw, static_cast<int> (rate) / subBlockSize); // one second
    EXPECT_NEAR (cycles (out, 0.25f), 440, 1);
}

TEST (VeskOsc, BandLimitedSawHasFarLessAliasingThanTheNaiveSaw)
{
    const float note = 115.0f; // about 6.3 kHz, harmonics well past the oversampled Nyquist frequency
    VeskOsc osc;
    osc.setSampleRate (rate);
    osc.setPitch (note);
    render (osc, VeskOsc::saw, 4); // past the ring's start-up
    const auto limited = render (osc, VeskOsc::saw, 8192 / subBlockSize);

    // The naive saw has the same length and increment as the band-limited one, so both are judged
    // on the same bins against the same harmonics.
    std::vector<float> naive (limited.size());
    float phase = 0.0f;
    for (auto& v : naive)
    {
        phase += osc.getIncrement();
        if (phase >= 1.0f)
            phase -= 1.0f;
        v = phase - 0.5f;
    }

    // The fundamental comes from the increment actually used, so the skipped bins line up with the
    // rendered pitch.
    const double f0 = static_cast<double> (osc.getIncrement()) * rate;
    const double limitedAlias = inharmonicEnergy (limited, f0, 20000.0);
    const double naiveAlias = inharmonicEnergy (naive, f0, 20000.0);
    // These are energies, so a factor of 0.01 asks for at least 20 dB less aliasing.
    EXPECT_LT (limitedAlias, naiveAlias * 0.01) << "limited " << limitedAlias << " naive " << naiveAlias;
}

TEST (VeskOsc, SubOscillatorDividesThePitch)
{
    struct Case { int octaveIndex; int cyclesPerSubCycle; };
    // Index 3 divides by 2 just as index 0 does. Index 2 gives 440 / 8 = 55 cycles in the second.
    for (const auto c : { Case { 0, 2 }, Case { 1, 4 }, Case { 2, 8 }, Case { 3, 2 } })
    {
        VeskOsc osc;
        osc.setSampleRate (rate);
        osc.setPitch (69.0f);
        osc.setSub (0.5f, c.octaveIndex);
        const auto out = render (osc, VeskOsc::subOnly, static_cast<int> (rate) / subBlockSize);
        EXPECT_NEAR (cycles (out, 0.25f), 440 / c.cyclesPerSubCycle, 1) << "octave index " << c.octaveIndex;

        float peak = 0.0f;
        for (float v : out)
            peak = std::max (peak, std::abs (v));
        // The peak follows the sub level of 0.5, with room for the overshoot of band-limited
        // edges.
        EXPECT_NEAR (peak, 0.5f, 0.1f) << "octave index " << c.octaveIndex;
    }
}

TEST (VeskOsc, EverySourceOffIsExactSilence)
{
    VeskOsc osc;
    osc.setSampleRate (rate);
    osc.setPitch (60.0f);
    osc.setSub (0.0f, 2);
    render (osc, VeskOsc::subOnly, 1); // drains what the start-up phase left in the ring
    // The comparison is exact, so even a tiny residual left in the ring would fail it.
    for (float v : render (osc, VeskOsc::subOnly, 200))
        ASSERT_EQ (v, 0.0f);
}

TEST (VeskOsc, PulseIsLowForItsWidthThenHigh)
{
    VeskOsc osc;
    osc.setSampleRate (rate);
    osc.setPitch (36.0f); // 65 Hz, long flat parts
    osc.setPulseWidth (0.25f);
    const auto out = render (osc, VeskOsc::pulse, static_cast<int> (rate) / subBlockSize);
    // The share of negative samples equals the pulse width, since the pulse is low first: a width
    // of 0.25 leaves a quarter of the second below zero. A sample of exactly 0 counts as high.
    int low = 0;
    for (float v : out)
        low += v < 0.0f ? 1 : 0;
    EXPECT_NEAR (static_cast<double> (low) / static_cast<double> (out.size()), 0.25, 0.01);
}

TEST (VeskOsc, PulseWidthJumpsStayBoundedAndFinite)
{
    struct Case { float note; int variant; };
    for (const auto c : { Case { 0.0f, VeskOsc::pulse }, Case { 24.0f, VeskOsc::sawAndPulse }, Case { 127.0f, VeskOsc::pulse } })
    {
        VeskOsc osc;
        osc.setSampleRate (rate);
        osc.setPitch (c.note);
        float block[subBlockSize];
        for (int b = 0; b < 20000; ++b)
        {
            // Alternate wide and narrow widths so the edge keeps landing behind the phase.
            osc.setPulseWidth ((b / 7) % 2 == 0 ? 0.5f : 0.04f);
            // Every 97th block overrides the width just set. As 97 shares no factor with the
            // 14-block wide and narrow pattern, the jump to 0.99 falls on different points of it.
            if (b % 97 == 0)
                osc.setPulseWidth (0.99f);
            osc.renderBlock (block, c.variant);
            for (float v : block)
            {
                // ASSERT ends the test at the first bad sample instead of reporting thousands.
                ASSERT_TRUE (std::isfinite (v)) << "note " << c.note;
                ASSERT_LT (std::abs (v), 2.0f) << "note " << c.note;
            }
        }
    }
}

TEST (VeskOsc, SubCompensationFollowsTheSubVolume)
{
    struct Case { float subVolume; float gain; };
    // The middle case shows that the curve is not a straight line: halfway between 1 and 0.78484
    // would be 0.89242, well outside the tolerance around 0.88490.
    for (const auto c : { Case { 0.0f, 1.0f }, Case { 10.0f, 0.78484f }, Case { 5.0f, 0.88490f } })
        EXPECT_NEAR (VeskOsc::subCompensationGain (c.subVolume), c.gain, 1.0e-3f) << c.subVolume;
}
