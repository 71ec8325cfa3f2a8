#pragma once
#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

// Writes files of the song temp folder on a thread of its own, so that
// opening a song never waits for the disk: the song plays from memory while
// its audio files are written behind it.
//
// A file is created (empty) the moment it is queued, so its name is taken at
// once and no new loop file can be given it. Whatever reads a queued file
// from disk waits for it first (waitFor): the audio file readers, the
// external editors and saving (waitForAll) do. A write that fails keeps its
// content and is tried again by waitForAll; until then the file does not
// count as written.
class NVBackgroundWriter
{
public:
    // Called on the writer's thread once a file is written in full (true) or
    // could not be (false).
    using Done = std::function<void(const juce::File& file, bool written)>;

    // The writer of the song temp folder.
    static NVBackgroundWriter& global();

    NVBackgroundWriter();
    ~NVBackgroundWriter();

    // Queues `bytes` as the whole content of `file`.
    void write(const juce::File& file, std::shared_ptr<const juce::MemoryBlock> bytes, Done done = {});
    // Queues `length` bytes of `source` from `offset` as the whole content of
    // `file`; the source is opened now, so it may be replaced meanwhile.
    void copy(const juce::File& file, const juce::File& source, juce::int64 offset, juce::int64 length, Done done = {});

    // Queues the deflated bytes of `source` from `offset` (`packedSize` of
    // them), inflated to `size` bytes, as the whole content of `file`; the
    // source is opened now.
    void inflate(const juce::File& file, const juce::File& source, juce::int64 offset, juce::int64 packedSize,
                 juce::int64 size, Done done = {});

    // On demand, a file is written only once something waits for it (waitFor,
    // waitForAll): for a process whose temp folder is thrown away unread, as
    // the command-line tool's is. Off by default.
    void setOnDemand(bool onDemand);
    bool isOnDemand() const;

    // Returns once `file` is neither queued nor being written.
    void waitFor(const juce::File& file);
    // Returns once every queued file is written, after trying failed writes
    // once more; false when some file could still not be written (the reason
    // in `error`).
    bool waitForAll(juce::String* error = nullptr);
    // Drops every queued file (deleting what was created for it), stops the
    // file being written (deleting it too) and returns. For a folder about to
    // be emptied. Folders queued for removal are still removed.
    void cancelAll();
    // Deletes a folder and everything in it, behind.
    void removeFolder(const juce::File& folder);
    bool isPending(const juce::File& file) const;
    bool isIdle() const;

private:
    struct Job;
    void run();
    void enqueue(std::shared_ptr<Job> job);
    bool perform(Job& job);
    // The next job to do, or end() (under the lock).
    std::deque<std::shared_ptr<Job>>::iterator nextJob();

    std::atomic<bool> stopCurrent { false };
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> queue;
    std::deque<std::shared_ptr<Job>> failed;
    std::shared_ptr<Job> current;
    std::shared_ptr<Job> finishing; // written, its Done being told
    bool onDemand = false;
    int demandAll = 0;
    std::multiset<juce::String> demanded; // files waited for
    bool quitting = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE(NVBackgroundWriter)
};
