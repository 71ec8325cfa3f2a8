/*
 * Checks NVAudioTrack, which places audio files on a track as clips by start and end sample, and
 * NVPeakSummary, which holds the smallest and largest sample of each block of a buffer. The
 * fixture writes two files into a fresh home folder, a 100-sample stereo ramp and a 50-sample mono
 * constant. The tests read them back as clips, as one whole-track buffer, as single clips and
 * through mixClips block by block. They also check that clips of one path share their samples and
 * peaks, even after publishEvents and a rebuild.
 */
#include "engine/NVAudioTrack.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Channel 0 rises by 0.001 per sample from 0.001 and channel 1 is its negative, so a value
    // names the file sample it came from: i = 49 gives 0.050 and -0.050.
    float ramp(int channel, int i)
    {
        return (channel == 0 ? 1.0f : -1.0f) * (float) (i + 1) / 1000.0f;
    }
    // Every sample is 0.25, so silence after the 50th sample of the mono file shows as a jump to
    // zero.
    float constant(int, int)
    {
        return 0.25f;
    }

    struct AudioFiles : ::testing::Test
    {
        void SetUp() override
        {
            folder = NVTest::freshHome().getChildFile("clips");
            folder.createDirectory();
            // The upper-case .WAV extension and the .aif one are both expected to load, since the
            // tests below need samples from each.
            ASSERT_TRUE(NVTest::writeAudioFile(stereoWav(), 2, 100, 44100, ramp));
            ASSERT_TRUE(NVTest::writeAudioFile(monoAiff(), 1, 50, 44100, constant));
        }
        juce::File stereoWav() const { return folder.getChildFile("take.WAV"); }
        juce::File monoAiff() const { return folder.getChildFile("loop.aif"); }
        juce::File folder;
    };
}

TEST_F(AudioFiles, ClipsWithTheSamePathShareOneCopyOfTheFile)
{
    NVAudioTrack track(1);
    track.addAudioFile(0, 100, stereoWav().getFullPathName());
    track.addAudioFile(200, 300, stereoWav().getFullPathName());
    track.addAudioFile(400, 450, monoAiff().getFullPathName());
    ASSERT_EQ(track.getNumClips(), 3);
    EXPECT_EQ(track.getNumFiles(), 2);
    EXPECT_EQ(track.getClip(0).samples, track.getClip(1).samples);
    EXPECT_NE(track.getClip(2).samples, nullptr);
    track.publishEvents();

    // Rebuilding the clips reads no file that is already playing.
    const auto* playing = track.getClip(0).samples.get();
    // After publishEvents the clips are cleared and the track reports no files or samples, yet the
    // next line expects the same buffer pointer back, so the published buffer is reused rather
    // than read again.
    track.clearEvents();
    EXPECT_EQ(track.getNumClips(), 0);
    EXPECT_EQ(track.getNumFiles(), 0);
    EXPECT_EQ(track.getSamples(), nullptr);
    track.addAudioFile(500, 600, stereoWav().getFullPathName());
    EXPECT_EQ(track.getClip(0).samples.get(), playing);
}

// The whole-track buffer runs from sample 0 to the largest clip end (160) and is always stereo
// here. Trace: track sample 10 is file sample 0 (0.001), track 59 is file 49 (-0.050 on channel
// 1), 60 is past the clip end, and the mono clip gives 0.25 up to 149 and then zeros to 159.
TEST_F(AudioFiles, WholeTrackPlacesEveryClipFromTheStartOfItsFile)
{
    NVAudioTrack track(0);
    track.addAudioFile(10, 60, stereoWav().getFullPathName());  // the first 50 samples of the file
    track.addAudioFile(100, 160, monoAiff().getFullPathName()); // longer than the file: silence after it

    auto all = track.getSamples();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->getNumChannels(), 2);
    EXPECT_EQ(all->getNumSamples(), 160);
    EXPECT_EQ(all->getSample(0, 9), 0.0f);
    EXPECT_NEAR(all->getSample(0, 10), 0.001f, 1e-5);
    EXPECT_NEAR(all->getSample(1, 59), -0.050f, 1e-5);
    EXPECT_EQ(all->getSample(0, 60), 0.0f);
    EXPECT_NEAR(all->getSample(0, 100), 0.25f, 1e-5);
    EXPECT_NEAR(all->getSample(1, 149), 0.25f, 1e-5); // a mono file fills both channels
    EXPECT_EQ(all->getSample(0, 150), 0.0f);
}

// The length comes from the largest end (350), not from the clip added last.
TEST_F(AudioFiles, WholeTrackCoversClipsAddedOutOfOrder)
{
    NVAudioTrack track(0);
    track.addAudioFile(300, 350, monoAiff().getFullPathName());
    track.addAudioFile(0, 100, stereoWav().getFullPathName());
    auto all = track.getSamples();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->getNumSamples(), 350);
    EXPECT_NEAR(all->getSample(0, 349), 0.25f, 1e-5);
}

// getSamples(i) gives clip i in the order added, cut to end minus start (20 samples here), with
// the file's own channel count; indices outside 0..1 give null.
TEST_F(AudioFiles, SingleClip)
{
    NVAudioTrack track(1);
    track.addAudioFile(500, 520, monoAiff().getFullPathName());
    track.addAudioFile(0, 30, stereoWav().getFullPathName());

    auto mono = track.getSamples(0);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->getNumChannels(), 1);
    EXPECT_EQ(mono->getNumSamples(), 20);

    auto stereo = track.getSamples(1);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->getNumChannels(), 2);
    EXPECT_NEAR(stereo->getSample(1, 29), -0.030f, 1e-5);

    EXPECT_EQ(track.getSamples(2), nullptr);
    EXPECT_EQ(track.getSamples(-1), nullptr);
}

// A clip whose file cannot be read still counts as a clip but adds no file and no samples, and the
// whole track is silent over its span.
TEST_F(AudioFiles, UnreadableFileGivesASilentClip)
{
    const auto bogus = folder.getChildFile("noise.wav");
    bogus.replaceWithText("not audio at all");
    NVAudioTrack track(0);
    track.addAudioFile(0, 40, bogus.getFullPathName());
    track.addAudioFile(40, 80, folder.getChildFile("missing.aif").getFullPathName());
    EXPECT_EQ(track.getNumClips(), 2);
    EXPECT_EQ(track.getNumFiles(), 0);
    EXPECT_EQ(track.getSamples(0), nullptr);
    auto all = track.getSamples();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->getMagnitude(0, all->getNumSamples()), 0.0f);
}

namespace
{
    // A signal that differs at every sample, so a clip one sample off shows.
    float wobble(int channel, int i)
    {
        // Adding the channel to the phase makes the two channels differ, so a clip mixed into the
        // wrong channel also shows.
        return 0.2f * std::sin(0.031f * (float) i + (float) channel) + 0.001f * (float) (i % 7);
    }
}

TEST_F(AudioFiles, ClipsSoundFromTheirOwnFirstSampleAtEveryBlockSize)
{
    // Clips that start and end inside blocks, follow each other within one
    // block, run past their file (silence after it) or stop before its end.
    ASSERT_TRUE(NVTest::writeAudioFile(folder.getChildFile("long.wav"), 2, 3000, 44100, wobble));
    // Start is the first track sample of the clip and end the first sample after it.
    struct Placed
    {
        juce::uint64 start, end;
        juce::File file;
    };
    const Placed placed[] = {
        { 37, 137, stereoWav() },                       // the whole file
        { 137, 190, monoAiff() },                       // right after it, past its 50 samples
        { 211, 1211, folder.getChildFile("long.wav") }, // cut before the end of its file
        { 1213, 1313, stereoWav() },                    // shares the reader of the first
    };
    NVAudioTrack track(1);
    for (const auto& p : placed)
        track.addAudioFile(p.start, p.end, p.file.getFullPathName());

    // The independent mix: each file added at its start sample.
    const int total = 1500;
    // Each file goes in from its own sample 0 for min(clip length, file length) samples. A mono
    // file feeds both channels through jmin(c, channels - 1). 1500 covers the last end, 1313.
    juce::AudioBuffer<float> expected(2, total);
    expected.clear();
    for (const auto& p : placed)
    {
        const auto sound = NVTest::readAudioFile(p.file);
        const int count = juce::jmin((int) (p.end - p.start), sound.samples.getNumSamples());
        for (int c = 0; c < 2; ++c)
            expected.addFrom(c, (int) p.start, sound.samples, juce::jmin(c, sound.channels - 1), 0, count);
    }

    // mixClips works on a copy of the clip list and the track position of the block, as it is
    // called here once per block.
    std::vector<NVAudioTrack::Clip> clips;
    for (int i = 0; i < track.getNumClips(); ++i)
        clips.push_back(track.getClip(i));
    // With 512 the blocks start at 0, 512 and 1024 and the last copies only 476 samples. 4096 is
    // one call that covers the whole 1500.
    for (int blockSize : { 1, 16, 32, 100, 512, 4096 })
    {
        SCOPED_TRACE(blockSize);
        juce::AudioBuffer<float> mixed(2, total), block(2, blockSize);
        for (int from = 0; from < total; from += blockSize)
        {
            block.clear();
            NVAudioTrack::mixClips(clips, (juce::uint64) from, block);
            const int count = juce::jmin(blockSize, total - from);
            for (int c = 0; c < 2; ++c)
                mixed.copyFrom(c, from, block, c, 0, count);
        }
        // Exact float equality is required. The `mismatches++ == 0` test keeps the index of the
        // first mismatch only.
        int mismatches = 0, firstMismatch = -1;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < total; ++i)
                if (mixed.getSample(c, i) != expected.getSample(c, i) && mismatches++ == 0)
                    firstMismatch = i;
        EXPECT_EQ(mismatches, 0) << "first at sample " << firstMismatch;
    }
}

TEST_F(AudioFiles, PeaksAreMadeOnceWithTheSamplesAndSharedByClipsOfTheFile)
{
    NVAudioTrack track(1);
    track.addAudioFile(0, 100, stereoWav().getFullPathName());
    track.addAudioFile(200, 260, stereoWav().getFullPathName());
    ASSERT_NE(track.getClip(0).peaks, nullptr);
    EXPECT_EQ(track.getClip(0).peaks, track.getClip(1).peaks);
    const auto waveform = track.getWaveform(1);
    EXPECT_EQ(waveform.peaks, track.getClip(0).peaks);
    // The waveform length is that clip's 60 samples (260 - 200), not the file's 100.
    EXPECT_EQ(waveform.length, 60);
    EXPECT_EQ(track.getWaveform(2).peaks, nullptr);

    // Rebuilding the clips of a playing file keeps its summary.
    track.publishEvents();
    const auto* peaks = track.getClip(0).peaks.get();
    track.clearEvents();
    track.addAudioFile(0, 100, stereoWav().getFullPathName());
    EXPECT_EQ(track.getClip(0).peaks.get(), peaks);
}

// The expected ranges show blocks of 64 samples: block 0 holds samples 0..63 (up to 0.064), block
// 1 holds 64..127 (up to 0.128, and the -0.5 at sample 70), and block 2 the short 128..149.
// getBlock takes (channel, block), and a missing channel or block gives an empty range.
TEST(PeakSummary, BlocksHoldTheSmallestAndLargestSample)
{
    // 150 samples: two whole blocks and a short one.
    juce::AudioBuffer<float> samples(2, 150);
    for (int i = 0; i < 150; ++i)
    {
        samples.setSample(0, i, ramp(0, i));
        samples.setSample(1, i, ramp(1, i));
    }
    samples.setSample(0, 70, -0.5f);
    const NVPeakSummary peaks(samples);
    ASSERT_EQ(peaks.getNumChannels(), 2);
    ASSERT_EQ(peaks.getNumBlocks(), 3);
    EXPECT_EQ(peaks.getNumSamples(), 150);
    EXPECT_EQ(peaks.getBlock(0, 0), juce::Range<float>(0.001f, 0.064f));
    EXPECT_EQ(peaks.getBlock(0, 1), juce::Range<float>(-0.5f, 0.128f));
    EXPECT_EQ(peaks.getBlock(1, 2), juce::Range<float>(-0.150f, -0.129f));
    EXPECT_TRUE(peaks.getBlock(2, 0).isEmpty());
    EXPECT_TRUE(peaks.getBlock(0, 3).isEmpty());

    // getMagnitude(channel, from, to) takes the largest absolute value over every block the range
    // touches. So 60..70 reaches into block 1 and returns 0.5 though sample 70 lies outside it,
    // and ranges are clamped to 0..150.
    const struct
    {
        int channel;
        juce::int64 from, to;
        float magnitude;
    } cases[] = {
        { 0, 0, 10, 0.064f },     // within the first block: the whole block counts
        { 0, 60, 70, 0.5f },      // touches the second block
        { 1, 128, 150, 0.150f },  // the short block
        { 1, 140, 1000, 0.150f }, // past the end: up to the end
        { 0, -50, 1, 0.064f },    // before the start: from the start
        { 0, 40, 40, 0.0f },      // empty
        { 0, 200, 300, 0.0f },    // all past the end
        { 5, 0, 100, 0.0f },      // no such channel
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(peaks.getMagnitude(c.channel, c.from, c.to), c.magnitude)
            << c.channel << " " << c.from << ".." << c.to;
}

TEST(PeakSummary, NoSamplesGiveNoBlocks)
{
    // An empty buffer gives no blocks, and a magnitude asked of it is zero.
    const NVPeakSummary peaks(juce::AudioBuffer<float>(2, 0));
    EXPECT_EQ(peaks.getNumBlocks(), 0);
    EXPECT_EQ(peaks.getMagnitude(0, 0, 10), 0.0f);
}
