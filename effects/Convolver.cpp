#include "effects/Convolver.h"

namespace corvel
{

std::atomic<int> ConvolverBackgroundThread::liveCount { 0 };

ConvolverBackgroundThread::ConvolverBackgroundThread (Convolver& owner)
    : juce::Thread (threadName), convolver (owner)
{
}

void ConvolverBackgroundThread::run()
{
    convolver.threadReady.signal();
    while (! threadShouldExit())
    {
        wait (-1);
        if (threadShouldExit())
            break;
        convolver.runTailJob();
        convolver.doneEvent.signal();
    }
}

Convolver::Convolver()
{
    backgroundThread = std::make_unique<ConvolverBackgroundThread> (*this);
    doneEvent.signal();  // the first wait returns at once
}

void Convolver::startBackgroundThread()
{
    if (threadStarted.load())
        return;
    if (backgroundThread->startThread (juce::Thread::Priority::highest))
    {
        threadReady.wait (-1);
        threadStarted.store (true);
        ++ConvolverBackgroundThread::liveCount;
    }
}

Convolver::~Convolver()
{
    // No time-out: a thread stopped by force after one would go on running, or
    // unwinding, inside this object once it is freed. A job is short and takes no
    // lock, so the wait ends as soon as the thread gets the processor, however
    // late that is on a loaded machine.
    backgroundThread->signalThreadShouldExit();
    backgroundThread->notify();
    backgroundThread->stopThread (-1);
    if (threadStarted.load())
        --ConvolverBackgroundThread::liveCount;
    backgroundThread.reset();
}

void Convolver::startTailJob()
{
    if (! threadStarted.load (std::memory_order_relaxed))
    {
        DoubleConvolver::startTailJob();
        return;
    }
    doneEvent.reset();
    backgroundThread->notify();
}

bool Convolver::waitForTailJob()
{
    // The job was handed over a whole tail block earlier and normally finished long ago;
    // the limit only keeps a starved or stuck thread from holding the audio thread for good.
    return ! threadStarted.load (std::memory_order_relaxed) || doneEvent.wait (tailJobWaitLimitMs);
}

} // namespace corvel
