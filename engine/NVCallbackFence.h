#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

// How state is handed to the audio callback.
//
// The callback reads only state the message thread has finished preparing.
// Each piece it reads (the song, a song's track list, a track's events, clips
// and effect chain) sits behind an NVPublished pointer that the message thread
// replaces whole, in one atomic step. The piece replaced is freed on the
// message thread once no callback can still hold it: the callback brackets its
// work with the fence (NVCallbackFence::Scope), and the message thread waits
// for the blocks in flight to end before it frees anything they may read.
//
// One thread renders through the fence at a time: the audio device's.
class NVCallbackFence
{
public:
    // The fence every audio callback of the program passes.
    static NVCallbackFence& global();

    // Audio thread: around one block's work. Allocates nothing, never waits.
    void enter() noexcept { entered.fetch_add(1, std::memory_order_seq_cst); }
    void exit() noexcept { exited.fetch_add(1, std::memory_order_seq_cst); }

    struct Scope
    {
        explicit Scope(NVCallbackFence& f = global())
            : fence(f)
        {
            fence.enter();
        }
        ~Scope() { fence.exit(); }
        NVCallbackFence& fence;
    };

    // Message thread: returns once every block that began before the call has
    // ended, so nothing unpublished before it is still read. False when a block
    // has not ended within the time given (a stalled device): the caller must
    // then keep what it meant to free.
    bool synchronise(int timeoutMs = 2000) const;

    // Whether a block is being rendered right now (for tests).
    bool isInsideBlock() const { return entered.load() != exited.load(); }

private:
    std::atomic<std::uint64_t> entered { 0 };
    std::atomic<std::uint64_t> exited { 0 };
};

// A piece of state the audio callback reads and the message thread replaces whole.
template <typename T>
class NVPublished
{
public:
    NVPublished() = default;
    explicit NVPublished(std::unique_ptr<T> initial)
        : current(initial.release())
    {
    }
    // The owner goes when no callback can reach it any more.
    ~NVPublished() { delete current.load(); }

    // Either thread: the piece now published (null for none).
    T* get() const noexcept { return current.load(std::memory_order_seq_cst); }

    // Message thread: publishes `next`, then frees the piece it replaces once
    // no block can still read it (kept, never freed, if a block never ends).
    void publish(std::unique_ptr<T> next)
    {
        std::unique_ptr<T> old(current.exchange(next.release(), std::memory_order_seq_cst));
        if (old != nullptr && !NVCallbackFence::global().synchronise())
            old.release(); // a stalled callback may still read it
    }

private:
    std::atomic<T*> current { nullptr };

    NVPublished(const NVPublished&) = delete;
    NVPublished& operator=(const NVPublished&) = delete;
};
