#pragma once

// The two-stage convolver with its tail job on a thread of its own. The audio
// thread hands the job over at the end of each tail block and, at the next one,
// waits for it only if it has not finished; that wait is the audio path's one
// blocking point. The job touches nothing the audio thread uses in between.
// The thread starts only when the owner is prepared to play: until then a
// convolver costs no thread, and a job (which only processing can hand over)
// runs on the caller.

#include "effects/DoubleConvolver.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace corvel
{

class Convolver;

class ConvolverBackgroundThread final : public juce::Thread
{
public:
    explicit ConvolverBackgroundThread (Convolver& owner);

    void run() override;

    // Threads of this kind started and not yet stopped, process-wide. The OS can't
    // show their name (Linux keeps at most 15 characters), so they are counted here.
    static int getLiveCount() noexcept { return liveCount.load(); }

    static constexpr const char* threadName = "ConvolutionBackground";

private:
    friend class Convolver;

    Convolver& convolver;
    static std::atomic<int> liveCount;
};

class Convolver final : public DoubleConvolver
{
public:
    // The longest the audio thread waits at a hand-over for the tail job (milliseconds):
    // far beyond any job's run, so only a thread that isn't running reaches it.
    static constexpr int tailJobWaitLimitMs = 2000;

    Convolver();
    ~Convolver() override;

    // While no processing runs; returns once the thread waits for its first job
    // (its start-up, allocations included, is over). Does nothing once it runs.
    void startBackgroundThread();

    const juce::Thread& getBackgroundThread() const noexcept { return *backgroundThread; }

protected:
    void startTailJob() override;
    bool waitForTailJob() override;

private:
    friend class ConvolverBackgroundThread;

    std::unique_ptr<ConvolverBackgroundThread> backgroundThread;
    std::atomic<bool> threadStarted { false };
    juce::WaitableEvent doneEvent { true };  // manual reset; signalled while no job is pending
    juce::WaitableEvent threadReady;         // signalled by the thread as it first waits
};

} // namespace corvel
