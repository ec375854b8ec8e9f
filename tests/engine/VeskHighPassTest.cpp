// The one-pole high-pass on the voice mix: its corner follows the HPF row and does
// not move with the oversampled rate.
#include "engine/vhp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Steady-state gain for a sine, measured after the filter has settled.
float sineGain (float hpf, double rate, double frequency)
{
    // A fresh filter per call keeps one case's state out of the next.
    VeskHighPass filter;
    filter.prepare (rate);
    const double w = 2.0 * M_PI * frequency / rate;
    // Two cycles plus half a second are thrown away. At 176400 Hz and 10.7 Hz that is 32971 +
    // 88200 = 121171 samples, so the slow low corner has settled before power is summed.
    const int settle = (int) (rate * 2.0 / frequency) + (int) (rate * 0.5);
    const int measure = (int) (rate * 4.0 / frequency);
    // The division truncates, so the extra block guarantees that at least the full four cycles are
    // measured.
    const int blocks = (settle + measure) / VeskHighPass::blockSize + 1;

    double inPower = 0.0, outPower = 0.0;
    float block[VeskHighPass::blockSize];
    int n = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < VeskHighPass::blockSize; ++i)
            block[i] = (float) std::sin (w * (n + i));
        // process overwrites its block, so the input is kept aside for the power ratio.
        float input[VeskHighPass::blockSize];
        std::copy (block, block + VeskHighPass::blockSize, input);
        filter.process (block, hpf);
        for (int i = 0; i < VeskHighPass::blockSize; ++i, ++n)
            if (n >= settle)
            {
                inPower += (double) input[i] * input[i];
                outPower += (double) block[i] * block[i];
            }
    }
    // The root of a power ratio is an amplitude ratio, which is what the table below lists.
    return (float) std::sqrt (outPower / inPower);
}
} // namespace

TEST (VeskHighPass, CornerFollowsTheRowAtAnyRate)
{
    struct Case
    {
        const char* name;
        float hpf;
        double rate;
        double frequency;
        // 0.707 is 1/sqrt(2), the gain of a one-pole filter at its corner. Far below the corner
        // the gain is close to frequency / corner: 50 / 1308 is about 0.038, hence 0.04 for the
        // bass case.
        float gain;
        float tolerance;
    } cases[] = {
        { "HPF 0 corner near 10.7 Hz", 0.0f, 176400.0, 10.7, 0.707f, 0.03f },
        { "HPF 0 corner at another rate", 0.0f, 192000.0, 10.7, 0.707f, 0.03f },
        { "HPF 3 corner near 1.31 kHz", 3.0f, 176400.0, 1308.0, 0.707f, 0.03f },
        { "HPF 3 corner at another rate", 3.0f, 192000.0, 1308.0, 0.707f, 0.03f },
        { "HPF 3 passes the treble", 3.0f, 176400.0, 12000.0, 1.0f, 0.02f },
        { "HPF 3 stops the bass", 3.0f, 176400.0, 50.0, 0.04f, 0.02f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (sineGain (c.hpf, c.rate, c.frequency), c.gain, c.tolerance);
    }
}

TEST (VeskHighPass, OutputUsesTheStateBeforeTheUpdateAndPrepareClearsIt)
{
    VeskHighPass filter;
    filter.prepare (176400.0);
    float block[VeskHighPass::blockSize];
    std::fill (block, block + VeskHighPass::blockSize, 1.0f);
    filter.process (block, 0.0f);
    EXPECT_EQ (block[0], 1.0f); // first sample sees a state of 0
    EXPECT_LT (block[15], 1.0f);
    EXPECT_GT (filter.getState(), 0.0f);

    // The state is above 0 at this point, so the check after this call really tests the reset.
    filter.prepare (176400.0);
    EXPECT_EQ (filter.getState(), 0.0f);
}
