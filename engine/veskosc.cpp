#include "engine/veskosc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// The residuals come from a windowed sinc integrated into a step: cutoff at half
// the oversampled Nyquist frequency (the voices run at 170 kHz or more, so that is
// still far above the audible band), Blackman window over the table's 16 taps.
constexpr double blepCutoff = 0.5;          // fraction of the Nyquist frequency
constexpr double blepHalfWidth = 8.0;       // samples either side of the step
constexpr int blepGridPerSample = BlepTable::numRows;
constexpr int blepGridPoints = static_cast<int> (2.0 * blepHalfWidth) * blepGridPerSample + 1;
constexpr int blepSubSteps = 16;            // Simpson steps per grid interval
constexpr double pi = 3.14159265358979323846;

double windowedSinc (double t)
{
    const double x = pi * blepCutoff * t;
    const double sinc = std::abs (x) < 1.0e-12 ? 1.0 : std::sin (x) / x;
    const double w = 0.42 + 0.5 * std::cos (pi * t / blepHalfWidth) + 0.08 * std::cos (2.0 * pi * t / blepHalfWidth);
    return blepCutoff * sinc * w;
}

BlepTable buildBlepTable()
{
    // Band-limited unit step on a 1/256-sample grid over [-8, 8], normalised to end at 1.
    std::vector<double> step (static_cast<size_t> (blepGridPoints), 0.0);
    const double h = 1.0 / (blepGridPerSample * blepSubSteps);
    for (int i = 1; i < blepGridPoints; ++i)
    {
        const double t0 = -blepHalfWidth + static_cast<double> (i - 1) / blepGridPerSample;
        double area = 0.0;
        for (int s = 0; s < blepSubSteps; s += 2)
        {
            const double a = t0 + s * h;
            area += (windowedSinc (a) + 4.0 * windowedSinc (a + h) + windowedSinc (a + 2.0 * h)) * h / 3.0;
        }
        step[static_cast<size_t> (i)] = step[static_cast<size_t> (i - 1)] + area;
    }
    const double total = step.back();

    auto stepAt = [&] (int gridIndex) {
        if (gridIndex >= blepGridPoints - 1)
            return 1.0;
        return step[static_cast<size_t> (gridIndex)] / total;
    };

    // Row r, tap k: the step seen at k - 7.5 + r/256 samples from its centre, minus the
    // naive step that the ring holds from tap 8 on.
    BlepTable table {};
    for (int r = 0; r < BlepTable::numRows; ++r)
        for (int k = 0; k < BlepTable::numTaps; ++k)
        {
            const int gridIndex = blepGridPerSample * k + blepGridPerSample / 2 + r;
            const double naive = k >= 8 ? 1.0 : 0.0;
            table.rows[r][k] = static_cast<float> (stepAt (gridIndex) - naive);
        }
    return table;
}

constexpr int subDividers[4] = { 4, 2, 1, 4 }; // one, two, three octaves down
constexpr float lowestPulseWidth = 0.01f;
constexpr float highestPulseWidth = 0.99f;
constexpr float noteZeroPeriodSeconds = 0.1223122f; // 1 / 8.1758 Hz
constexpr float forceRecompute = 1000.0f;
} // namespace

const BlepTable& BlepTable::get()
{
    static const BlepTable table = buildBlepTable();
    return table;
}

int BlepTable::rowFor (float offsetInRows) noexcept
{
    if (! (offsetInRows > 0.0f))
        return 0;
    if (offsetInRows >= static_cast<float> (numRows - 1))
        return numRows - 1;
    return static_cast<int> (offsetInRows);
}

VeskOsc::VeskOsc() : blep (&BlepTable::get())
{
    setSampleRate (sampleRate);
    computeIncrement (60.0f);
    lastPitch = forceRecompute;

    float discard[subBlockSize];
    const int warmUpBlocks = std::rand() & 7;
    for (int i = 0; i < warmUpBlocks; ++i)
        renderBlock (discard, saw);
}

void VeskOsc::setSampleRate (float oversampledRate) noexcept
{
    sampleRate = oversampledRate;
    pitchScale = 1.0f / (oversampledRate * noteZeroPeriodSeconds);
    lastPitch = forceRecompute;
}

void VeskOsc::computeIncrement (float noteNumber) noexcept
{
    increment = std::exp2 (noteNumber / 12.0f) * pitchScale;
    rowsPerPhase = static_cast<float> (BlepTable::numRows) / increment;
}

void VeskOsc::setPitch (float noteNumber) noexcept
{
    if (noteNumber == lastPitch)
        return;
    lastPitch = noteNumber;
    computeIncrement (noteNumber);
}

void VeskOsc::setPulseWidth (float width) noexcept
{
    if (! (width >= lowestPulseWidth))
        width = lowestPulseWidth;
    pulseWidth = std::min (width, highestPulseWidth);
}

void VeskOsc::setSub (float level, int octaveIndex) noexcept
{
    subLevel = level;
    subDivider = subDividers[octaveIndex & 3];
}

float VeskOsc::subCompensationGain (float subVolume) noexcept
{
    // Second-order approximation of -0.213 dB per unit of sub volume.
    const float y = -(subVolume * 2.13f / 10.0f) * 0.115129255f;
    return std::max (0.0f, 1.0f + y + y * y * 0.5f);
}

void VeskOsc::addResidual (uint8_t ringPos, int row, float scale) noexcept
{
    const float* residual = blep->rows[row];
    for (int k = 0; k < BlepTable::numTaps; ++k)
        ring[static_cast<uint8_t> (ringPos + k)] += scale * residual[k];
}

void VeskOsc::subStep (uint8_t ringPos, int row) noexcept
{
    if (subDivider == 0)
        return;

    subCounter += subDivider;
    float step = 0.0f;
    if (subCounter == 4)
    {
        step = subLevel - subValue;
        subValue = subLevel;
    }
    else if (subCounter >= 8)
    {
        subCounter = 0;
        step = -(subLevel + subValue);
        subValue = -subLevel;
    }

    if (step != 0.0f)
        addResidual (ringPos, row, step);
}

template <int variant>
void VeskOsc::render (float* destination) noexcept
{
    constexpr bool hasPulse = variant == pulse || variant == sawAndPulse;
    constexpr float wrapResidualScale = variant == sawAndPulse ? -2.0f : -1.0f;

    // Locals for the loop: stores into the ring and the block could otherwise alias
    // the members. The sub step, once per cycle, works on the members.
    const float inc = increment, rows = rowsPerPhase;
    const float edge = std::max (inc, pulseWidth);
    float ph = phase, pulseLevel = pulseState, sub = subValue;
    bool halfCyclePending = armed;
    uint8_t p = position;

    for (int i = 0; i < subBlockSize; ++i, ++p)
    {
        ph += inc;

        if (halfCyclePending && ph >= 0.5f)
        {
            subStep (p, BlepTable::rowFor ((ph - 0.5f) * rows));
            sub = subValue;
            halfCyclePending = false;
        }

        if constexpr (hasPulse)
        {
            if (pulseLevel < 0.0f && ph >= edge)
            {
                addResidual (p, BlepTable::rowFor ((ph - edge) * rows), 1.0f);
                pulseLevel = 0.5f;
            }
        }

        if constexpr (variant == subOnly)
        {
            if (ph > 1.0f)
            {
                ph -= 1.0f;
                halfCyclePending = true;
            }
        }
        else if (ph >= 1.0f)
        {
            ph -= 1.0f;
            halfCyclePending = true;
            addResidual (p, BlepTable::rowFor (ph * rows), wrapResidualScale);
            pulseLevel = -0.5f;
        }

        float naive = sub;
        if constexpr (variant == saw || variant == sawAndPulse)
            naive += ph - 0.5f;
        if constexpr (hasPulse)
            naive += pulseLevel;
        ring[static_cast<uint8_t> (p + naiveLeadSamples)] += naive;

        destination[i] = ring[p];
        ring[p] = 0.0f;
    }

    phase = ph;
    pulseState = pulseLevel;
    armed = halfCyclePending;
    position = p;
}

void VeskOsc::renderBlock (float* destination, int variant) noexcept
{
    switch (variant & 3)
    {
        case subOnly: render<subOnly> (destination); break;
        case saw: render<saw> (destination); break;
        case pulse: render<pulse> (destination); break;
        default: render<sawAndPulse> (destination); break;
    }
}
