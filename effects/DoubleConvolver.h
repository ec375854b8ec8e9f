#pragma once

// Zero-latency convolution with a long impulse response at a small, steady cost
// per call. The response is cut into three ranges: a head [0, T) convolved in
// every call with short blocks H, a middle [T, 2T) convolved in H-sized steps and
// played one tail block T later, and a tail [2T, end) convolved once per tail
// block with long blocks by a job that may run elsewhere, played two tail blocks
// later. The three delays match the ranges' offsets, so the sum is the full
// convolution.

#include "effects/ConvolutionBuffers.h"
#include "effects/SingleConvolver.h"

namespace corvel
{

class DoubleConvolver
{
public:
    DoubleConvolver() = default;
    virtual ~DoubleConvolver() = default;

    DoubleConvolver (const DoubleConvolver&) = delete;
    DoubleConvolver& operator= (const DoubleConvolver&) = delete;

    // Once per object, before the audio thread sees it. Block sizes are rounded
    // up to powers of two; a response silent after trimming leaves it not ready.
    bool init (int headBlockSize, int tailBlockSize, const float* ir, int irLength);

    // Overwrites output, which must not overlap input; does nothing while not ready.
    void process (const float* input, float* output, int numSamples) noexcept;

    bool isReady() const noexcept { return ready; }
    int getIrLength() const noexcept { return irLength; }
    int getHeadBlockSize() const noexcept { return headBlockSize; }
    int getTailBlockSize() const noexcept { return tailBlockSize; }
    bool hasMiddleStage() const noexcept { return ! middleReady.empty(); }
    bool hasTailStage() const noexcept { return ! tailReady.empty(); }

protected:
    // Runs the tail job at once; a threaded subclass hands it to its thread.
    virtual void startTailJob();
    // True once the job last started has finished. A threaded subclass waits for it, but
    // only so long: a job still running after that keeps its buffers, and the audio
    // thread plays the coming block without the tail instead of stalling.
    virtual bool waitForTailJob();

    // Touches only tailConvolver, tailJobInput and tailOutput.
    void runTailJob() noexcept;

private:
    bool ready = false;
    int irLength = 0;
    int headBlockSize = 0;   // H
    int tailBlockSize = 0;   // T
    int tailInputFill = 0;   // samples of the current tail block collected
    int readPosition = 0;    // where middleReady and tailReady are played from
    bool tailJobMissed = false;       // audio thread: a late job kept the last hand-over from happening
    bool restartTailHistory = false;  // set before a job starts, read by that job

    SingleConvolver headConvolver;
    SingleConvolver middleConvolver;
    SingleConvolver tailConvolver;

    Buffer<float> middleOutput;  // being filled
    Buffer<float> middleReady;   // being played
    Buffer<float> tailOutput;    // filled by the tail job
    Buffer<float> tailReady;     // being played
    Buffer<float> tailInput;     // current tail block's input
    Buffer<float> tailJobInput;  // the copy the tail job reads
};

} // namespace corvel
