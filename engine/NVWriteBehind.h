#pragma once
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The bounce's file writer on a thread of its own: a run of mixed blocks
// is converted and written while the next run is rendered, into the
// other of two buffers.
class NVWriteBehind
{
public:
    NVWriteBehind(juce::AudioFormatWriter& w, int frames)
        : writer(w)
    {
        for (auto& b : buffers)
            b.setSize(2, frames);
        thread = std::thread([this] { writeAll(); });
    }
    ~NVWriteBehind() { finish(); }

    // The buffer to render into next, once the writer is done with it.
    juce::AudioBuffer<float>& next()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return !full[filling]; });
        return buffers[filling];
    }
    // The buffer next() gave holds `frames` frames to write.
    void hand(int frames)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        counts[filling] = frames;
        full[filling] = true;
        filling = 1 - filling;
        changed.notify_all();
    }
    // Waits for every buffer handed over; false when a write failed.
    bool finish()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            closing = true;
            changed.notify_all();
        }
        if (thread.joinable())
            thread.join();
        return !failed();
    }
    bool failed() const { return failure.load(); }

private:
    void writeAll()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (int i = 0;; i = 1 - i)
        {
            changed.wait(lock, [this, i] { return full[i] || closing; });
            if (!full[i])
                return;
            lock.unlock();
            // After a failure the rest is let go unwritten.
            if (!failure && !writer.writeFromAudioSampleBuffer(buffers[i], 0, counts[i]))
                failure = true;
            lock.lock();
            full[i] = false;
            changed.notify_all();
        }
    }

    juce::AudioFormatWriter& writer;
    juce::AudioBuffer<float> buffers[2];
    int counts[2] = {};
    bool full[2] = {};
    int filling = 0;
    bool closing = false;
    std::atomic<bool> failure { false };
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
};
