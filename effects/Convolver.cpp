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
    threadStarted = backgroundThread->startThread (juce::Thread::Priority::highest);
    if (threadStarted)
        ++ConvolverBackgroundThread::liveCount;
    doneEvent.signal();  // the first wait returns at once
}

Convolver::~Convolver()
{
    backgroundThread->signalThreadShouldExit();
    backgroundThread->notify();
    backgroundThread->stopThread (stopTimeoutMs);
    if (threadStarted)
        --ConvolverBackgroundThread::liveCount;
    backgroundThread.reset();
}

void Convolver::startTailJob()
{
    doneEvent.reset();
    backgroundThread->notify();
}

void Convolver::waitForTailJob()
{
    doneEvent.wait (-1);
}

} // namespace corvel
