// Counts heap allocations and blocking locks made by the audio callback, in
// every playback mode and at every block size.
#include "engine/AudioRecorder.h"
#include "engine/NVManager.h"
#include "engine/NVPlayback.h"
#include "tests/engine/NVFakeAudioDevice.h"
#include "tests/support/NVDemoSong.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
    // This flag is per thread, so only the thread that set it is counted; locks and allocations on
    // other threads, such as the recorder writer's, are not.
    thread_local bool counting = false;
    // The counters are atomic because the overrides may run on any thread while the test reads
    // them.
    std::atomic<int> allocations { 0 };
    std::atomic<int> blockingLocks { 0 };

    // RTLD_NEXT finds the next definition after this binary's own, which is the real library
    // function that each override forwards to.
    template <typename Function>
    Function next(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    }
    using MutexLock = int (*)(pthread_mutex_t*);
    using RwLock = int (*)(pthread_rwlock_t*);
    using CondWait = int (*)(pthread_cond_t*, pthread_mutex_t*);
    // These are resolved once, at static initialisation, so the overrides do no symbol lookup
    // while counting.
    const MutexLock realMutexLock = next<MutexLock>("pthread_mutex_lock");
    const RwLock realReadLock = next<RwLock>("pthread_rwlock_rdlock");
    const RwLock realWriteLock = next<RwLock>("pthread_rwlock_wrlock");
    const CondWait realCondWait = next<CondWait>("pthread_cond_wait");
}

// Every way of waiting for another thread goes through these (JUCE's
// CriticalSection, std::mutex, condition variables); a try-lock does not wait
// and is not counted.
extern "C" int pthread_mutex_lock(pthread_mutex_t* m)
{
    // Each override counts before it forwards, so a lock that has to wait still counts once
    // however long the wait lasts.
    if (counting)
        ++blockingLocks;
    return realMutexLock(m);
}
extern "C" int pthread_rwlock_rdlock(pthread_rwlock_t* l)
{
    if (counting)
        ++blockingLocks;
    return realReadLock(l);
}
extern "C" int pthread_rwlock_wrlock(pthread_rwlock_t* l)
{
    if (counting)
        ++blockingLocks;
    return realWriteLock(l);
}
extern "C" int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
{
    if (counting)
        ++blockingLocks;
    return realCondWait(c, m);
}

// Replaces the global allocator for the whole test binary. It calls malloc directly, so counting
// never recurses, and a size of 0 asks for 1 byte so that every new returns a distinct pointer.
void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The array form and every delete form go through the same malloc and free pair, so memory from
// either side is released consistently.
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
    // The order of these modes must match the names array in name(), which is indexed by the
    // enum's value.
    enum class Mode
    {
        monitoring,
        playing,
        recording,
        preview,
        audition,
        previewEnd
    };
    const char* name(Mode m)
    {
        const char* names[] = { "stopped, monitoring", "playing", "recording", "preview", "audition", "preview end" };
        return names[(int) m];
    }
}

TEST(NVAudioCallback, NoModeAndNoBlockSizeAllocatesOrWaits)
{
    // The counters themselves see a lock and an allocation.
    counting = true;
    {
        juce::CriticalSection section;
        const juce::ScopedLock held(section);
        int* volatile kept = new int(1); // volatile: the pair is not optimised away
        delete kept;
    }
    counting = false;
    // Had the overrides not been reached, the zero counts expected later would prove nothing.
    ASSERT_EQ(blockingLocks.load(), 1);
    ASSERT_EQ(allocations.load(), 1);

    constexpr double rate = 44100.0;
    auto home = NVTest::freshHome();
    NVScriptedDialogs dialogs;
    auto& engine = *NVManager::getInstance();
    engine.setDialogHost(&dialogs);
    // 200 notes on every beat of each of four instrument tracks, beside audio clips.
    NVDemoSong demo(home, rate, 512, 4, 200);
    ASSERT_TRUE(demo.valid);
    auto* instrument = demo.song->getTrack(2);
    engine.setCurrentSong(std::move(demo.song));
    auto& audition = engine.getAuditionTrack();
    audition.setPlugin(instrument->getPlugin(), rate, 512); // lent, as the loop editor does
    // The audition track gets the instrument track's notes, so audition mode has something to play
    // through the lent plugin.
    for (auto* holder : instrument->getEvents())
        audition.addMessage(holder->message);
    audition.publishEvents();

    for (int block : { 32, 64, 512, 4096 })
    {
        // prepareToPlay runs outside the counted region, so whatever it sets up for the new block
        // size is not counted.
        engine.prepareToPlay(block, rate);
        juce::AudioBuffer<float> device(2, block);
        // The preview holds 20 blocks of silence, which previewEnd starts half a block before the
        // end of.
        juce::AudioBuffer<float> preview(2, block * 20);
        preview.clear();
        for (auto mode :
             { Mode::monitoring, Mode::playing, Mode::recording, Mode::preview, Mode::audition, Mode::previewEnd })
        {
            SCOPED_TRACE(std::string(name(mode)) + ", " + std::to_string(block) + " frames");
            // Stopping first and resetting the position, the recording state and the recorder
            // start gives each mode the same starting state, whatever the previous mode left
            // behind.
            engine.setPlaybackMode(kStopped);
            engine.setCurrentPos(0.0);
            // Track 1 is armed only for monitoring and recording; -1 arms no track.
            engine.getPlayback().setRecordingTrack(mode == Mode::monitoring || mode == Mode::recording ? 1 : -1);
            engine.getPlayback().setRecordingTicks(0, 0);
            engine.getPlayback().clearRecorderStart();
            engine.setPreviewBuffer(mode == Mode::preview || mode == Mode::previewEnd ? &preview : nullptr);
            // Monitoring runs while stopped with a track armed, and preview and previewEnd share
            // kPreviewing, differing only in where they start.
            const auto playMode = mode == Mode::monitoring                           ? kStopped
                                  : mode == Mode::playing || mode == Mode::recording ? kPlaying
                                  : mode == Mode::audition                           ? kAuditioning
                                                                                     : kPreviewing;
            engine.setPlaybackMode(playMode);
            // The preview's end falls in the first block rendered.
            const int blocks = mode == Mode::previewEnd ? 1 : juce::jmax(8, 40000 / block);
            if (mode == Mode::previewEnd)
                engine.getPlayback().setPosition((juce::uint64)(preview.getNumSamples() - block / 2), 0, 0.0);

            float peak = 0.0f;
            allocations = 0;
            blockingLocks = 0;
            counting = true;
            for (int i = 0; i < blocks; ++i)
            {
                // The device buffer is refilled with 0.01 before each block, so a peak above 0.01
                // in playing and audition shows the engine produced sound rather than passing the
                // input through.
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill(device.getWritePointer(c), 0.01f, block);
                engine.getNextAudioBlock(juce::AudioSourceChannelInfo(&device, 0, block));
                peak = juce::jmax(peak, device.getMagnitude(0, block));
            }
            counting = false;

            // The counts cover every block of this mode, which must make no allocations and no
            // blocking waits.
            EXPECT_EQ(allocations.load(), 0);
            EXPECT_EQ(blockingLocks.load(), 0);
            if (mode == Mode::playing || mode == Mode::audition)
            {
                EXPECT_GT(peak, 0.01f);
            }
            if (mode == Mode::recording)
            {
                EXPECT_TRUE(engine.getPlayback().recorderShouldRun());
            }
            if (mode == Mode::previewEnd)
            {
                // Reaching the preview's end inside the callback must stop playback without any
                // call from the test.
                EXPECT_EQ(engine.getPlaybackMode(), kStopped);
            }
        }
    }
    // The lent plugin is detached from the audition track before NVManager::kill tears down the
    // song it came from.
    engine.setPlaybackMode(kStopped);
    engine.setPreviewBuffer(nullptr);
    engine.getPlayback().setRecordingTrack(-1);
    audition.setPlugin(nullptr, 0.0, 0);
    engine.setDialogHost(nullptr);
    NVManager::kill();
}

TEST(NVAudioCallback, TheRecorderAllocatesNothingWhileItRecords)
{
    constexpr int block = 512;
    constexpr int blocks = 60; // within the writer's buffer, however slowly its thread runs
    struct Case
    {
        const char* what;
        int startOffset; // -1: setActive(true) before the first block
    };
    // Started by the engine inside the block the recorder has just seen, the
    // recorder writes the rest of its copy of that block first.
    for (const Case c : { Case { "from the next block", -1 }, Case { "inside the block just seen", 300 } })
    {
        SCOPED_TRACE(c.what);
        const auto take = NVTest::freshHome().getChildFile("audio_input.aif");
        NVFakeAudioDevice device(44100.0, block);
        AudioRecorder recorder;
        recorder.audioDeviceAboutToStart(&device);
        recorder.armRecording(take, 100, 0);
        juce::AudioBuffer<float> input(2, block), output(2, block);
        input.clear();
        // Only channel 0 carries signal; the check is on the recorded length, not the level.
        for (int i = 0; i < block; ++i)
            input.setSample(0, i, 0.25f);

        allocations = 0;
        counting = true;
        // In the -1 case the recorder is active before the first block, so every block counts; in
        // the other it starts 300 frames into the block it has just seen, after the first
        // callback.
        if (c.startOffset < 0)
            recorder.setActive(true);
        for (int i = 0; i < blocks; ++i)
        {
            recorder.audioDeviceIOCallbackWithContext(input.getArrayOfReadPointers(), 2,
                                                      output.getArrayOfWritePointers(), 2, block, {});
            if (i == 0 && c.startOffset >= 0)
                recorder.startInCurrentBlock(c.startOffset);
        }
        counting = false;

        // This is the frames delivered, less 100 and less the start offset: 60 * 512 - 100 = 30620
        // from the next block, and 30620 - 300 = 30320 inside the block just seen.
        const int expected = blocks * block - 100 - juce::jmax(0, c.startOffset);
        EXPECT_EQ(allocations.load(), 0);
        // stop() returns the recorded length, which must match, with no samples reported lost.
        EXPECT_DOUBLE_EQ(recorder.stop(), expected);
        EXPECT_EQ(recorder.getLostSamples(), 0u);
        juce::AiffAudioFormat aiff;
        // Reading the AIFF back checks that the file on disk holds the same number of samples that
        // stop() reported.
        std::unique_ptr<juce::AudioFormatReader> reader(aiff.createReaderFor(take.createInputStream().release(), true));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->lengthInSamples, expected);
    }
}
