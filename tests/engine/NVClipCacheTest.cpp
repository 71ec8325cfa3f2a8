/*
 * Checks the process-wide clip cache through its public calls and through the tracks that use it.
 * NVClipCache::global() is shared by every test, so decode counts are only ever compared with a
 * count read earlier in the same test, and a test that changes a cache setting (peaks on demand,
 * spare size) sets it back before it ends. Together the tests pin down when a file is decoded,
 * when a clip gets an existing buffer, and how the cache works with NVBackgroundWriter for files
 * not yet on disk.
 */
#include "engine/NVClipCache.h"
#include "engine/NVAudioTrack.h"
#include "engine/NVBackgroundWriter.h"
#include "tests/engine/NVEditingFixture.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Sample i holds (i % 500) / 1000, so sample 100 is 0.1, sample 499 is 0.499 and sample 63 is
    // 0.063; the values the tests expect come from this ramp.
    float rising(int, int i)
    {
        return (float) (i % 500) / 1000.0f;
    }
    // The mirror of rising: sample 100 is -0.1, so a buffer decoded from this file can be told
    // from one decoded from the rising file.
    float falling(int, int i)
    {
        return -(float) (i % 500) / 1000.0f;
    }

    struct ClipCache : ::testing::Test
    {
        // Each test starts in a fresh home with a mono take of 1000 rising samples at 44100 Hz.
        void SetUp() override
        {
            folder = NVTest::freshHome().getChildFile("clips");
            folder.createDirectory();
            file = folder.getChildFile("take.wav");
            ASSERT_TRUE(NVTest::writeAudioFile(file, 1, 1000, 44100, rising));
        }
        // The count is cumulative over the whole run, so a test records it first and then checks
        // the difference.
        int decodes() const { return NVClipCache::global().getDecodeCount(); }
        juce::File folder, file;
    };
}

TEST_F(ClipCache, AFileIsDecodedOnceForEveryTrackThatPlaysIt)
{
    // One file used by three clips on two tracks must cost one decode and leave all three clips
    // with the same buffer.
    const int before = decodes();
    NVAudioTrack a(1), b(2);
    a.addAudioFile(0, 1000, file.getFullPathName());
    b.addAudioFile(500, 1500, file.getFullPathName());
    b.addAudioFile(2000, 3000, file.getFullPathName());
    EXPECT_EQ(decodes(), before + 1);
    EXPECT_EQ(a.getClip(0).samples, b.getClip(0).samples);
    EXPECT_EQ(b.getClip(0).samples, b.getClip(1).samples);
    // Sample 499 is 499 / 1000 in the rising ramp.
    EXPECT_FLOAT_EQ(a.getClip(0).samples->getSample(0, 499), 0.499f);
    // Reading the sample rate must not decode the file again.
    EXPECT_EQ(NVClipCache::global().getSampleRate(file), 44100.0);
    EXPECT_EQ(decodes(), before + 1);
}

TEST_F(ClipCache, AFileThatChangedOnDiskIsDecodedAgain)
{
    // Each case changes the file in one way and states whether the next lookup must decode it
    // again.
    struct Case
    {
        const char* change;
        std::function<void(const juce::File&)> apply;
        bool decodedAgain;
        float sample; // sample 100 afterwards
    };
    const juce::File other = folder.getChildFile("other.wav");
    const Case cases[] = {
        { "nothing", [](const juce::File&) {}, false, 0.1f },
        { "same size, other samples",
          [](const juce::File& f) { ASSERT_TRUE(NVTest::writeAudioFile(f, 1, 1000, 44100, falling)); }, true, -0.1f },
        { "longer", [](const juce::File& f) { ASSERT_TRUE(NVTest::writeAudioFile(f, 1, 2000, 44100, rising)); }, true,
          0.1f },
        { "replaced by another file",
          [&other](const juce::File& f)
          {
              ASSERT_TRUE(NVTest::writeAudioFile(other, 1, 1000, 44100, falling));
              ASSERT_TRUE(other.moveFileTo(f));
          },
          true, -0.1f },
        { "touched",
          [](const juce::File& f)
          { f.setLastModificationTime(juce::Time::getCurrentTime() + juce::RelativeTime::seconds(5)); },
          true, 0.1f },
    };
    for (const auto& c : cases)
    {
        // Every case starts again from the same rising file, so the cases don't depend on each
        // other's changes.
        ASSERT_TRUE(NVTest::writeAudioFile(file, 1, 1000, 44100, rising));
        auto first = NVClipCache::global().get(file);
        ASSERT_NE(first, nullptr);
        const int before = decodes();
        c.apply(file);
        auto second = NVClipCache::global().get(file);
        ASSERT_NE(second, nullptr) << c.change;
        EXPECT_EQ(decodes(), before + (c.decodedAgain ? 1 : 0)) << c.change;
        // Pointer identity tells whether the cache handed out the old buffer or a new one.
        EXPECT_EQ(second == first, !c.decodedAgain) << c.change;
        EXPECT_NEAR(second->getSample(0, 100), c.sample, 1.0e-4) << c.change;
        // What played before is never changed in place.
        EXPECT_NEAR(first->getSample(0, 100), 0.1f, 1.0e-4) << c.change;
    }
    // A file that is gone can't be read.
    ASSERT_TRUE(file.deleteFile());
    // Once the file is deleted, the lookup returns nullptr.
    EXPECT_EQ(NVClipCache::global().get(file), nullptr);
}

// A file queued for writing can be served from samples held in memory, and after the write the
// cache goes back to watching the disk.
TEST_F(ClipCache, SamplesOfAFileStillBeingWrittenAreServedFromMemory)
{
    // As an open does: the file goes to the writer (behind a large one), its samples here.
    auto& writer = NVBackgroundWriter::global();
    juce::MemoryBlock wav;
    ASSERT_TRUE(file.loadFileAsData(wav));
    const auto coming = folder.getChildFile("coming.wav");
    // 32 MiB of zeros queued first keep the writer busy, so coming.wav is still queued while the
    // cache is asked about it.
    writer.write(folder.getChildFile("large.bin"), std::make_shared<juce::MemoryBlock>(32 << 20, true));
    // The callback passes the outcome of the write to the cache.
    writer.write(coming, std::make_shared<juce::MemoryBlock>(wav),
                 [](const juce::File& f, bool written) { NVClipCache::global().fileWritten(f, written); });
    // Samples that differ from the file's, to tell where they come from.
    auto samples = std::make_shared<juce::AudioBuffer<float>>(1, 10);
    samples->clear();
    samples->setSample(0, 3, 0.5f);
    const int before = decodes();
    NVClipCache::global().putPending(coming, samples, 48000.0);
    EXPECT_EQ(NVClipCache::global().get(coming), samples);
    EXPECT_EQ(NVClipCache::global().getKnownSampleRate(coming), 48000.0);
    // With the peak summary of those samples, not of the file.
    ASSERT_NE(NVClipCache::global().getPeaks(coming), nullptr);
    // 0.5 is the only non-zero value among the ten samples, so this is the peak of the samples put
    // in memory.
    EXPECT_EQ(NVClipCache::global().getPeaks(coming)->getMagnitude(0, 0, 10), 0.5f);

    // Written: from now on it is known by what the disk holds.
    ASSERT_TRUE(writer.waitForAll());
    // The write ends without a decode, and the buffer in memory goes on being served.
    EXPECT_EQ(NVClipCache::global().get(coming), samples);
    EXPECT_EQ(decodes(), before);
    // Writing other samples over the file afterwards is a change on disk, so the next lookup
    // decodes it once and reports its own rate of 44100.
    ASSERT_TRUE(NVTest::writeAudioFile(coming, 1, 1000, 44100, falling));
    auto changed = NVClipCache::global().get(coming);
    EXPECT_NE(changed, samples);
    EXPECT_EQ(decodes(), before + 1);
    EXPECT_EQ(NVClipCache::global().getKnownSampleRate(coming), 44100.0);
    // A file never seen gives -1 as its rate.
    EXPECT_EQ(NVClipCache::global().getKnownSampleRate(folder.getChildFile("never.wav")), -1.0);
}

TEST_F(ClipCache, PeaksAreMadeOncePerDecodedFileAndSharedWithItsClips)
{
    auto peaks = NVClipCache::global().getPeaks(file);
    ASSERT_NE(peaks, nullptr);
    ASSERT_EQ(peaks->getNumChannels(), 1);
    EXPECT_EQ(peaks->getNumSamples(), 1000);
    // The first block runs from sample 0 (0.0) to sample 63 (0.063) of the rising ramp.
    EXPECT_NEAR(peaks->getBlock(0, 0).getStart(), 0.0f, 1.0e-4);
    EXPECT_NEAR(peaks->getBlock(0, 0).getEnd(), 0.063f, 1.0e-4);
    // The magnitude over all 1000 samples is the largest ramp value, 0.499.
    EXPECT_NEAR(peaks->getMagnitude(0, 0, 1000), 0.499f, 1.0e-4);
    EXPECT_EQ(NVClipCache::global().getPeaks(file), peaks);
    NVAudioTrack track(1);
    track.addAudioFile(0, 1000, file.getFullPathName());
    // A clip added later gets the same summary object.
    EXPECT_EQ(track.getClip(0).peaks, peaks);
    EXPECT_EQ(NVClipCache::global().getPeaks(folder.getChildFile("none.wav")), nullptr);

    // A file changed on disk gets the summary of its new samples.
    ASSERT_TRUE(NVTest::writeAudioFile(file, 1, 1000, 44100, falling));
    auto changed = NVClipCache::global().getPeaks(file);
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, peaks);
    // The falling file's first block starts at sample 63's value, -0.063.
    EXPECT_NEAR(changed->getBlock(0, 0).getStart(), -0.063f, 1.0e-4);

    // On demand (the command-line tool): none until asked for, then one per file.
    NVClipCache::global().setPeaksOnDemand(true);
    ASSERT_TRUE(NVTest::writeAudioFile(file, 1, 1000, 44100, rising));
    NVAudioTrack later(2);
    later.addAudioFile(0, 500, file.getFullPathName());
    ASSERT_NE(later.getClip(0).samples, nullptr);
    EXPECT_EQ(later.getClip(0).peaks, nullptr);
    const auto asked = later.getWaveform(0);
    // Set back before the assertions below, so that a failed ASSERT, which returns early, can't
    // leave the setting on for later tests.
    NVClipCache::global().setPeaksOnDemand(false);
    ASSERT_NE(asked.peaks, nullptr);
    // The waveform's length is the clip's 500 samples, not the file's 1000.
    EXPECT_EQ(asked.length, 500);
    EXPECT_NEAR(asked.peaks->getBlock(0, 0).getEnd(), 0.063f, 1.0e-4);
    EXPECT_EQ(NVClipCache::global().getPeaks(file), asked.peaks);
    EXPECT_EQ(later.getWaveform(0).peaks, asked.peaks);
}

// Samples kept within the spare size outlive the clips that played them.
TEST_F(ClipCache, SamplesNoClipPlaysAreKeptUpToTheSpareSize)
{
    {
        NVAudioTrack track(1);
        track.addAudioFile(0, 1000, file.getFullPathName());
    }
    // No clip holds the samples any more; an undo would find them here.
    const int before = decodes();
    auto kept = NVClipCache::global().get(file);
    EXPECT_EQ(decodes(), before);
    // Once the last holder lets go, a spare size of zero keeps nothing, so the next lookup decodes
    // again.
    kept.reset();
    NVClipCache::global().setSpareBytes(0);
    EXPECT_NE(NVClipCache::global().get(file), nullptr);
    EXPECT_EQ(decodes(), before + 1);
    // Sets a large spare size (1 GiB) again, so later tests find released samples still kept.
    NVClipCache::global().setSpareBytes((juce::int64) 1 << 30);
}

TEST_F(ClipCache, LookUpsFromSeveralThreadsShareOneCopy)
{
    std::vector<NVClipCache::Samples> found(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&found, i, this] { found[i] = NVClipCache::global().get(file); });
    for (auto& t : threads)
        t.join();
    for (auto& f : found)
        ASSERT_NE(f, nullptr);
    // Threads that looked at once may each have decoded; the cache keeps one.
    EXPECT_EQ(NVClipCache::global().get(file), found.back());
}

// Edits on a song of takes: nothing unchanged is read again.
struct ClipCacheEdits : NVEditingFixture
{
};

// Three edits, three undos and a redo, followed by refreshes, must reuse every decoded buffer: the
// decode count doesn't move and the backing clip keeps its buffer.
TEST_F(ClipCacheEdits, EditsAndUndoReadNoFileAgain)
{
    ASSERT_TRUE(drop(0, 0, audioFile("backing.wav", 64, rate, 2)));
    ASSERT_TRUE(drop(1, 8, audioFile("take1.wav", 16)));
    ASSERT_TRUE(drop(1, 32, audioFile("take2.aif", 16)));
    ASSERT_TRUE(engine->refreshTrackEvents(0)); // as the New command does
    ASSERT_EQ(dynamic_cast<NVAudioTrack*>(engine->getTrack(0))->getNumClips(), 1);
    // A raw pointer taken only to compare buffer identity after the edits.
    const auto* backing = dynamic_cast<NVAudioTrack*>(engine->getTrack(0))->getClip(0).samples.get();
    const int before = NVClipCache::global().getDecodeCount();
    engine->moveLoopTo(1, 0, 12);
    engine->resizeLoopTo(1, 1, 8, true);
    engine->deleteLoop(1, 0);
    for (int i = 0; i < 3; ++i)
        engine->getUndoManager().undo();
    engine->getUndoManager().redo();
    engine->refreshTrackEvents(0);
    engine->refreshMIDIEvents();
    EXPECT_EQ(NVClipCache::global().getDecodeCount(), before);
    EXPECT_EQ(dynamic_cast<NVAudioTrack*>(engine->getTrack(0))->getClip(0).samples.get(), backing);
    EXPECT_EQ(dynamic_cast<NVAudioTrack*>(engine->getTrack(1))->getNumClips(), 2);
}
