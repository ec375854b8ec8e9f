#include "effects/DoubleConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr float silenceThreshold = 1.0e-6f;  // trailing samples below this are not convolved

// A block of at least one sample: the framework gives 0 for sizes below 1.
int blockSizeFor (int requested) noexcept { return juce::nextPowerOfTwo (std::max (1, requested)); }
} // namespace

bool DoubleConvolver::init (int requestedHeadBlock, int requestedTailBlock, const float* ir, int length)
{
    ready = false;

    while (length > 0 && std::abs (ir[length - 1]) < silenceThreshold)
        --length;
    if (length == 0)
        return true;

    irLength = length;
    headBlockSize = blockSizeFor (requestedHeadBlock);
    tailBlockSize = blockSizeFor (requestedTailBlock);
    const int h = headBlockSize;
    const int t = tailBlockSize;
    const auto tailSize = static_cast<size_t> (t);

    headConvolver.init (h, ir, std::min (length, t));

    if (length > t)
    {
        middleConvolver.init (h, ir + t, std::min (t, length - t));
        middleOutput.resize (tailSize);
        middleReady.resize (tailSize);
    }

    if (length > 2 * t)
    {
        tailConvolver.init (t, ir + 2 * t, length - 2 * t);
        tailOutput.resize (tailSize);
        tailReady.resize (tailSize);
        tailJobInput.resize (tailSize);
    }

    if (! middleReady.empty() || ! tailReady.empty())
        tailInput.resize (tailSize);

    ready = true;
    tailInputFill = 0;
    readPosition = 0;
    return true;
}

void DoubleConvolver::process (const float* input, float* output, int numSamples) noexcept
{
    if (! ready)
        return;

    juce::ScopedNoDenormals noDenormals;

    headConvolver.process (input, output, numSamples);

    if (tailInput.empty())
        return;

    const int h = headBlockSize;
    const int t = tailBlockSize;
    const bool hasMiddle = ! middleReady.empty();
    const bool hasTail = ! tailReady.empty();

    int done = 0;
    while (done < numSamples)
    {
        // No chunk crosses a head-block boundary.
        const int k = std::min (numSamples - done, h - (tailInputFill % h));

        if (hasMiddle)
            addBuffers (output + done, output + done, middleReady.data() + readPosition, k);
        if (hasTail)
            addBuffers (output + done, output + done, tailReady.data() + readPosition, k);

        readPosition += k;
        std::copy (input + done, input + done + k, tailInput.data() + tailInputFill);
        tailInputFill += k;

        if (hasMiddle && tailInputFill % h == 0)
        {
            const int start = tailInputFill - h;
            middleConvolver.process (tailInput.data() + start, middleOutput.data() + start, h);
            if (tailInputFill == t)
                middleReady.swap (middleOutput);
        }

        if (hasTail && tailInputFill == t && tailJobInput.size() == tailInput.size()
            && tailOutput.size() == tailInput.size())
        {
            if (waitForTailJob())
            {
                // After a missed hand-over the finished job's output belongs to a block
                // already played, and the tail stage never saw one block of input: play no
                // tail for the coming block and let the next job start the tail afresh, so
                // it never plays out of step with the head and middle.
                if (tailJobMissed)
                    tailReady.clear();
                else
                    tailReady.swap (tailOutput);
                restartTailHistory = tailJobMissed;
                tailJobMissed = false;
                std::copy (tailInput.data(), tailInput.data() + t, tailJobInput.data());
                startTailJob();
            }
            else
            {
                tailReady.clear();
                tailJobMissed = true;
            }
        }

        if (tailInputFill == t)
        {
            tailInputFill = 0;
            readPosition = 0;
        }

        done += k;
    }
}

void DoubleConvolver::startTailJob()
{
    runTailJob();
}

bool DoubleConvolver::waitForTailJob()
{
    return true;
}

void DoubleConvolver::runTailJob() noexcept
{
    if (restartTailHistory)
        tailConvolver.clearHistory();
    tailConvolver.process (tailJobInput.data(), tailOutput.data(), tailBlockSize);
}

} // namespace corvel
