/*
 * Waits on the message thread until the exit count catches up with the enter count taken at the
 * call, or gives up after a timeout.
 */
#include "engine/NVCallbackFence.h"

#include <juce_core/juce_core.h>

#include <thread>

NVCallbackFence& NVCallbackFence::global()
{
    static NVCallbackFence fence;
    return fence;
}

bool NVCallbackFence::synchronise(int timeoutMs) const
{
    // A block that entered after this load sees what was published before it.
    const auto target = entered.load(std::memory_order_seq_cst);
    // Nothing is in flight, for example when entered and exited both read 7.
    if (exited.load(std::memory_order_seq_cst) >= target)
        return true;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // With entered at 8 and exited at 7, target is 8 and the wait ends when exited reaches 8;
    // blocks that start later do not need to finish.
    for (int spins = 0; exited.load(std::memory_order_seq_cst) < target; ++spins)
    {
        // The first 64 rounds only yield; after that, each round sleeps 200 µs, so a long wait
        // does not keep a core busy.
        if (spins < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            juce::Logger::writeToLog("The audio callback did not end a block within " + juce::String(timeoutMs)
                                     + " ms; the state it may still read is kept.");
            return false;
        }
    }
    return true;
}
