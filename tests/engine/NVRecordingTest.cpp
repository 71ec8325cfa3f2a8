/*
 * Drives recording through the engine fixture with a fake device that reports 100 and 50 samples
 * of latency. Each cycle runs the AudioRecorder callback and then the engine's block callback.
 * Channel 0 carries a ramp, so every recorded value can be traced back to its input sample. Tests
 * call the engine in the order it needs: start the device, place the cursor, arm track 1, play
 * blocks in kPlaying, stop, then disarm. After that, the take sits in the temp folder's
 * audio_input.aif, and saveAudioRecording turns it into a loop. File merging, MP3 decoding, lost
 * samples, failed saves and latency calibration go through the same engine.
 */
#include "engine/NVRecording.h"
#include "engine/AudioRecorder.h"
#include "engine/NVLoopContent.h"
#include "engine/NVManager.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWRhythmicCycle.h"
#include "tests/engine/NVFakeAudioDevice.h"
#include "tests/engine/NVSongFixture.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;
    // Values read back from files may differ by up to two 16-bit steps.
    constexpr float kQuantum = 2.0f / 32768.0f; // 16-bit files

    // What the first input channel carries at an absolute sample index.
    float ramp(juce::int64 k)
    {
        // Rises from -0.5 to just under 0.5 and repeats every 4000 samples, so ramp(first + i)
        // pins down where a take began.
        return (float) ((k % 4000) - 2000) / 4000.0f;
    }

    NVTest::Sound readBack(const juce::File& file)
    {
        return NVTest::readAudioFile(file);
    }

    // A new song with a soundtrack track (0) and a voice track (1).
    struct RecordingTest : NVSongFixture
    {
        // Track 0 is the soundtrack and track 1 the voice track that takes are recorded on.
        void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSong({ "Audio", "Audio" })); }

        // The device starts: the engine is prepared and the recorder learns the rate and latency.
        void startDevice()
        {
            // Tests that record call this before any cycle. The no-device case and the calibration
            // test leave it out.
            engine->prepareToPlay(kBlock, kRate);
            engine->getAudioRecorder().audioDeviceAboutToStart(&device);
        }

        // One device cycle: the recorder's callback, then the engine's, as the
        // device manager calls them; channel 0 carries the ramp, channel 1 -0.5.
        void cycle()
        {
            // The input is rebuilt each cycle from the running `sample` counter, so consecutive
            // cycles continue the ramp without a jump.
            juce::AudioBuffer<float> input(2, kBlock), output(2, kBlock), engineBlock(2, kBlock);
            for (int i = 0; i < kBlock; ++i)
            {
                input.setSample(0, i, ramp(sample + i));
                input.setSample(1, i, -0.5f);
            }
            output.applyGain(0.0f);
            engine->getAudioRecorder().audioDeviceIOCallbackWithContext(
                input.getArrayOfReadPointers(), 2, output.getArrayOfWritePointers(), 2, kBlock, {});
            EXPECT_EQ(output.getMagnitude(0, kBlock), 0.0f); // the recorder's outputs are cleared
            // The engine renders into a copy of the input, so its output never touches the buffer
            // the recorder read.
            engineBlock.makeCopyOf(input);
            engine->getNextAudioBlock(juce::AudioSourceChannelInfo(&engineBlock, 0, kBlock));
            // `sample` counts absolute input samples. Tests reset it to 0 together with the cursor
            // so ramp indices line up with a new take.
            sample += kBlock;
            juce::Thread::sleep(1); // the writer thread keeps up as with a real device
        }

        void play(int blocks)
        {
            // The mode is stopped again afterwards, but the track stays armed. Callers disarm it
            // before reading the take.
            engine->setPlaybackMode(kPlaying);
            for (int b = 0; b < blocks; ++b)
                cycle();
            engine->setPlaybackMode(kStopped);
        }

        juce::File take() const { return temp.getChildFile("audio_input.aif"); }

        // Input latency 100 plus output latency 50 gives the 150 samples the takes start after.
        NVFakeAudioDevice device { kRate, kBlock, 100, 50 };
        juce::int64 sample = 0;
    };
}

TEST_F(RecordingTest, TheTakeStartsOnTheSixteenthBeforeTheCursorUnlessALoopLiesThere)
{
    startDevice();
    EXPECT_EQ(engine->getRecordingStartPosition(), -1);
    EXPECT_EQ(engine->getRecordingStartX(), -1);

    struct Case
    {
        bool loopUnderCursor;
        juce::int64 start;
    };
    // The cursor at 1.4375 beats is tick 690, and the sixteenth at or before it is 600 (5 * 120).
    // With a loop under the cursor the start stays at 690. The X values are ticks over 8: 600
    // gives 75 and 690 gives 86.
    for (const Case c : { Case { false, 600 }, Case { true, 690 } }) // the cursor is at tick 690
    {
        if (c.loopUnderCursor)
        {
            // The loop's file never has to exist; only the item's place on track 1 decides the
            // start.
            GetCompositionsMgr()->AddTrackItem(1, 4, 8)->SetUnderlyingName("RZ100000.aif");
            ASSERT_EQ(engine->refreshTrackLoops(1), 1);
        }
        engine->setCurrentPos(1.4375);
        engine->setRecordingAudioTrack(1);
        EXPECT_EQ(engine->getRecordingAudioTrack(), 1);
        EXPECT_EQ(engine->getRecordingStartPosition(), c.start);
        EXPECT_EQ(engine->getRecordingStartX(), (int) (c.start * 60 / 480));
        EXPECT_DOUBLE_EQ(engine->getCurrentPos(), (double) c.start / 480.0); // the cursor jumps there
        EXPECT_EQ(engine->getLoopRangeStartX(), engine->getRecordingStartX());
        // Disarming puts the start position back to -1.
        engine->setRecordingAudioTrack(-1);
        EXPECT_EQ(engine->getRecordingStartPosition(), -1);
    }
}

TEST_F(RecordingTest, TakesStartAtTheStartTickPlusTheLatencyAndKeepTheirLengthInMono)
{
    startDevice();
    struct Case
    {
        int additionalMs;
        int startX; // -1: where the cursor was armed (sample 0)
        int stopX;
        int blocks;
        int first; // the absolute input sample the take begins with
        int length;
    };
    const Case cases[] = {
        // Device latency 100 + 50, plus 10 ms = 441 samples, from the first sample on.
        { 10, -1, 0, 100, 591, 100 * kBlock - 591 },
        // A stop one bar (1920 ticks, 240 pixels) after the start at 120 bpm: 2 s.
        { 0, -1, 240, 250, 150, 88200 },
        // A start inside a block: tick 104 (13 pixels) is sample 4777, 169 samples into block 9.
        { 0, 13, 0, 100, 4777 + 150, 100 * kBlock - 4777 - 150 },
        // ... and with a latency that carries the take's start into the next block.
        { 10, 13, 0, 100, 4777 + 591, 100 * kBlock - 4777 - 591 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        // Latency, stop, cursor and ramp counter are reset before arming, because arming reads the
        // cursor. A start X set after arming moves the start instead.
        engine->getSettings().additionalLatency = c.additionalMs;
        // A stop X of 0 sets no stop, so those takes run to the last block.
        engine->setLoopRangeEndX(c.stopX);
        engine->setCurrentPos(0.0);
        sample = 0;
        engine->setRecordingAudioTrack(1);
        if (c.startX >= 0)
            engine->setLoopRangeStartX(c.startX);
        play(c.blocks);
        engine->setRecordingAudioTrack(-1);
        EXPECT_EQ(engine->getRecordingAudioTrack(), -1);
        // Case one loses 591 of 51200 input samples to latency. Case two ends 88200 samples after
        // its start.
        EXPECT_DOUBLE_EQ(engine->getLastTakeLength(), c.length);

        const auto recorded = readBack(take());
        EXPECT_EQ(recorded.channels, 1); // mono, although the device delivers two channels
        EXPECT_EQ(recorded.bits, 16);
        EXPECT_EQ(recorded.rate, kRate);
        ASSERT_EQ(recorded.samples.getNumSamples(), c.length) << c.additionalMs;
        // Index 777 and the last sample catch an offset that grows along the take, not only a
        // wrong first sample.
        for (int i : { 0, 1, 777, c.length - 1 })
            EXPECT_NEAR(recorded.samples.getSample(0, i), ramp(c.first + i), kQuantum) << i;
    }
}

TEST_F(RecordingTest, ATakeInProgressIsOnDiskUpToItsLastHalfSecond)
{
    // What a crash leaves: the file as another program reads it while the take
    // goes on, after 2, 5 and 9 seconds of recording.
    startDevice();
    engine->getSettings().additionalLatency = 0;
    engine->setLoopRangeEndX(0);
    engine->setCurrentPos(0.0);
    sample = 0;
    engine->setRecordingAudioTrack(1);
    engine->setPlaybackMode(kPlaying);
    const int latency = 150; // the fake device's input and output latency
    int blocks = 0;
    for (const double seconds : { 2.0, 5.0, 9.0 })
    {
        SCOPED_TRACE(seconds);
        // `blocks` carries over between passes, so one take grows to 173, 431 and 776 blocks, the
        // first block counts whose samples reach 2, 5 and 9 seconds.
        for (; blocks * kBlock < seconds * kRate; ++blocks)
            cycle();
        juce::Thread::sleep(200); // the writer thread takes what the device gave
        const auto partial = readBack(take());
        const int recorded = blocks * kBlock - latency;
        ASSERT_EQ(partial.channels, 1);
        // The file may lag the input by up to half a second plus one block. It never holds more
        // than the input after latency, and its first and last samples match the ramp from sample
        // 150 on.
        EXPECT_GE(partial.samples.getNumSamples(), recorded - (int) kRate / 2 - kBlock);
        EXPECT_LE(partial.samples.getNumSamples(), recorded);
        for (int i : { 0, partial.samples.getNumSamples() - 1 })
            EXPECT_NEAR(partial.samples.getSample(0, i), ramp(latency + i), kQuantum) << i;
    }
    engine->setPlaybackMode(kStopped);
    engine->setRecordingAudioTrack(-1);
    // Once disarmed, the file holds every input sample after the first 150.
    EXPECT_EQ(readBack(take()).samples.getNumSamples(), blocks * kBlock - latency);
}

TEST_F(RecordingTest, StoppingBeforeAnythingWasRecordedLeavesNoTake)
{
    struct Case
    {
        const char* what;
        bool device;
        int startX;
    };
    // 960 pixels are 7680 ticks, 8 s at 120 bpm, far past the 10 blocks played.
    const Case cases[] = {
        { "the start tick is never reached", true, 960 },
        { "no device runs", false, 0 },
    };
    for (const auto& c : cases)
    {
        if (c.device)
            startDevice();
        else
            engine->getAudioRecorder().audioDeviceStopped();
        // A stale file at the take's path must be gone afterwards even though no take is made.
        take().replaceWithText("an old take");
        engine->setCurrentPos(0.0);
        engine->setRecordingAudioTrack(1);
        engine->setLoopRangeStartX(c.startX);
        play(10);
        engine->setRecordingAudioTrack(-1);
        EXPECT_FALSE(take().exists()) << c.what;
        EXPECT_LE(engine->getLastTakeLength(), 0.0) << c.what;
    }
}

namespace
{
    // The base holds 0.1 and 0.2. The other rises by 1/10000 per sample on channel 0, so 0.3299 is
    // its sample 299 and 0.31 its sample 100.
    float baseValue(int channel, int)
    {
        return channel == 0 ? 0.1f : 0.2f;
    }
    float otherValue(int channel, int i)
    {
        return channel == 0 ? 0.3f + (float) i / 10000.0f : -0.3f;
    }
}

TEST_F(RecordingTest, MergingWritesOneFileOverTheOtherOrAppendsItsTail)
{
    startDevice();
    const auto stereoBase = home.getChildFile("base.wav");
    const auto monoBase = home.getChildFile("base.aif");
    const auto monoOther = home.getChildFile("other.aif");
    const auto stereoOther = home.getChildFile("other.wav");
    ASSERT_TRUE(NVTest::writeAudioFile(stereoBase, 2, 1000, kRate, baseValue));
    ASSERT_TRUE(NVTest::writeAudioFile(monoBase, 1, 1000, kRate, baseValue));
    ASSERT_TRUE(NVTest::writeAudioFile(monoOther, 1, 300, kRate, otherValue));
    ASSERT_TRUE(NVTest::writeAudioFile(stereoOther, 2, 300, kRate, otherValue));

    struct Probe
    {
        int channel;
        int index;
        float value;
    };
    struct Case
    {
        juce::File base;
        juce::File other;
        int offset;
        bool tail;
        int length;
        int channels;
        std::vector<Probe> probes;
    };
    // Without tail, the other is written over the base from `offset`, a mono channel goes to both
    // channels, and the result may grow past the base (900 + 300 = 1200). With tail, the base
    // stays whole and the other's samples from index `offset` on are appended (offset 100 puts
    // samples 100..299 at 1000..1199).
    const Case cases[] = {
        { stereoBase,
          monoOther,
          200,
          false,
          1000,
          2,
          { { 0, 199, 0.1f },
            { 1, 199, 0.2f },
            { 0, 200, 0.3f },
            { 1, 200, 0.3f }, // mono: channel 0 twice
            { 0, 499, 0.3299f },
            { 0, 500, 0.1f },
            { 1, 999, 0.2f } } },
        { stereoBase,
          monoOther,
          900,
          false,
          1200,
          2,
          { { 0, 899, 0.1f }, { 0, 900, 0.3f }, { 1, 1000, 0.31f }, { 0, 1199, 0.3299f } } },
        { stereoBase,
          monoOther,
          100,
          true,
          1200,
          2,
          { { 0, 999, 0.1f }, { 1, 999, 0.2f }, { 0, 1000, 0.31f }, { 1, 1199, 0.3299f } } },
        { monoBase,
          stereoOther,
          0,
          false,
          1000,
          2,
          { { 0, 0, 0.3f }, { 1, 0, -0.3f }, { 0, 300, 0.1f }, { 1, 300, 0.1f } } }, // base's channel 0 twice
        { monoBase,
          stereoOther,
          1000,
          true,
          1000,
          2, // an offset past the other's end appends nothing
          { { 1, 999, 0.1f } } },
    };
    // Each merge is named RZ plus a counter starting at 100000 in the temp folder, so the expected
    // names depend on this case order.
    int number = 100000;
    for (const auto& c : cases)
    {
        const auto path = engine->mergeAudioFile(c.base.getFullPathName(), c.other.getFullPathName(), c.offset, c.tail);
        EXPECT_EQ(path, temp.getChildFile("RZ" + juce::String(number++) + ".aif").getFullPathName());
        const auto merged = readBack(juce::File(path));
        EXPECT_EQ(merged.rate, kRate);
        EXPECT_EQ(merged.bits, 16);
        ASSERT_EQ(merged.channels, c.channels) << c.offset;
        ASSERT_EQ(merged.samples.getNumSamples(), c.length) << c.offset;
        for (const auto& p : c.probes)
            EXPECT_NEAR(merged.samples.getSample(p.channel, p.index), p.value, kQuantum)
                << c.offset << " " << p.channel << " " << p.index;
    }
    // A missing second file gives an empty path.
    EXPECT_EQ(
        engine->mergeAudioFile(stereoBase.getFullPathName(), home.getChildFile("none.aif").getFullPathName(), 0, false),
        "");
}

namespace
{
    float tone(int channel, int i)
    {
        return 0.3f * std::sin(0.03f * (float) i + (float) channel);
    }

    bool encode(const juce::File& in, const juce::File& out)
    {
        juce::ChildProcess lame;
        // The MP3 is made by the external lame encoder. Without lame the test is skipped, not
        // failed.
        if (!lame.start(
                juce::StringArray { "lame", "--quiet", "-b", "320", in.getFullPathName(), out.getFullPathName() }, 0))
            return false;
        lame.waitForProcessToFinish(20000);
        return out.getSize() > 0;
    }
}

TEST_F(RecordingTest, AnMP3SoundtrackBecomesAWavFile)
{
    const auto source = home.getChildFile("tone.aif");
    const auto mp3 = home.getChildFile("tone.mp3");
    ASSERT_TRUE(NVTest::writeAudioFile(source, 2, 44100, kRate, tone));
    if (!encode(source, mp3))
        GTEST_SKIP() << "needs lame";

    struct Case
    {
        double deviceRate;
        double wavRate;
    };
    for (const Case c : { Case { 0.0, kRate }, Case { 48000.0, 48000.0 } }) // without a device: the MP3's own rate
    {
        if (c.deviceRate > 0.0)
            engine->prepareToPlay(kBlock, c.deviceRate);
        // The dialogs are reset before each decode, so the progress record holds only this
        // decode's window: shown with the file name, then hidden.
        dialogs = NVScriptedDialogs();
        const auto path = engine->uncompressMP3(mp3.getFullPathName());
        ASSERT_TRUE(path.endsWith(".wav")) << path;
        const juce::File wav(path);
        EXPECT_TRUE(wav.isAChildOf(juce::File::getSpecialLocation(juce::File::tempDirectory)));
        const auto decoded = readBack(wav);
        EXPECT_EQ(decoded.channels, 2);
        EXPECT_EQ(decoded.bits, 24);
        EXPECT_EQ(decoded.rate, c.wavRate);
        // The encoder's delay and padding are gone: one second, resampled or not.
        EXPECT_EQ(decoded.samples.getNumSamples(), (int) c.wavRate);
        EXPECT_GT(decoded.samples.getMagnitude(0, decoded.samples.getNumSamples()), 0.2f);
        const std::vector<juce::String> progress { "show Uncompressing...: Uncompressing file tone...", "hide" };
        EXPECT_EQ(dialogs.getProgress(), progress);
        wav.deleteFile();
    }

    // Text that is not MP3 and an empty file both give an empty path, and the progress window is
    // still hidden afterwards.
    for (const char* text : { "this is no MP3 file at all", "" })
    {
        const auto garbage = home.getChildFile("broken.mp3");
        garbage.replaceWithText(text);
        dialogs = NVScriptedDialogs();
        EXPECT_EQ(engine->uncompressMP3(garbage.getFullPathName()), "");
        ASSERT_EQ(dialogs.getProgress().size(), 2u);
        EXPECT_EQ(dialogs.getProgress().back(), "hide");
    }
    // A missing file also gives an empty path.
    EXPECT_EQ(engine->uncompressMP3(home.getChildFile("missing.mp3").getFullPathName()), "");
}

namespace
{
    float oldA(int, int)
    {
        return 0.1f;
    }
    float oldB(int, int)
    {
        return 0.2f;
    }
}

TEST_F(RecordingTest, TakesBecomeLoopsOrAreWrittenOverTheLoopsTheyOverlap)
{
    startDevice();
    const auto inbox = home.getChildFile("inbox");
    inbox.createDirectory();
    ASSERT_TRUE(NVTest::writeAudioFile(inbox.getChildFile("A.aif"), 1, 44100, kRate, oldA)); // 8 quarter beats
    ASSERT_TRUE(NVTest::writeAudioFile(inbox.getChildFile("B.aif"), 1, 88200, kRate, oldB)); // 16 quarter beats

    struct Case
    {
        const char* what;
        std::vector<std::pair<int, const char*>> loops; // start in quarter beats, file
        double cursor;                                  // beats
        int blocks;
        int expectedStart;
        const char* expectedName;
    };
    // Loop starts count sixteenths of 120 ticks, or 15 pixels, each; A spans 8 and B 16. Case one:
    // tick 690 on a free track starts a new loop at sixteenth 5. Case two: tick 240 lies in A, so
    // the take merges into A from its start at 0. Case three: the take also reaches into B, which
    // is merged in, so the loop ends where B ended, at sixteenth 32. Case four: sixteenth 1 lies
    // before A at 4, so a new loop starts there, covers A and runs into B.
    const Case cases[] = {
        { "a free range: a new loop on the sixteenth", {}, 1.4375, 60, 5, "New recording" },
        { "punched into a loop, out in the gap after it", { { 0, "A.aif" } }, 0.5, 200, 0, "A" },
        { "punched into a loop, out inside the next one", { { 0, "A.aif" }, { 16, "B.aif" } }, 0.5, 222, 0, "A" },
        { "over a whole loop, out inside the next one",
          { { 4, "A.aif" }, { 16, "B.aif" } },
          0.25,
          222,
          1,
          "New recording" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine->setSongModified(false);
        ASSERT_NE(engine->newSong(), nullptr);
        ASSERT_EQ(engine->appendTrack("Audio"), 0);
        ASSERT_EQ(engine->appendTrack("Audio"), 1);
        for (const auto& [start, file] : c.loops)
            ASSERT_TRUE(engine->dragFileToTrack(1, start * 15, inbox.getChildFile(file).getFullPathName(),
                                                juce::File(file).getFileNameWithoutExtension(), 0, true, false));
        // The history is cleared after the loops are placed, so the single undo below reverts only
        // the kept take.
        engine->getUndoManager().clearUndoHistory();
        auto* track = engine->getTrack(1);
        std::vector<std::pair<int, juce::String>> before;
        for (int i = 0; i < track->getNumLoops(); ++i)
            before.push_back({ track->getLoop(i)->start, track->getLoop(i)->name });

        engine->setCurrentPos(c.cursor);
        sample = 0;
        engine->setRecordingAudioTrack(1);
        // Read right after arming, the start tick is where the take begins, which locates it
        // inside the kept loop.
        const auto startTick = engine->getRecordingStartPosition();
        engine->setPlaybackMode(kPlaying);
        for (int b = 0; b < c.blocks; ++b)
            cycle();
        engine->setPlaybackMode(kStopped);
        engine->setRecordingAudioTrack(-1);
        const auto recorded = readBack(take());
        ASSERT_GT(recorded.samples.getNumSamples(), 0);

        // Passing false keeps the take without asking, and the take file is used up.
        ASSERT_TRUE(engine->saveAudioRecording(1, false));
        EXPECT_FALSE(take().exists());
        ASSERT_EQ(track->getNumLoops(), 1);
        const auto* loop = track->getLoop(0);
        EXPECT_EQ(loop->start, c.expectedStart);
        EXPECT_EQ(loop->name, c.expectedName);
        const auto kept = readBack(juce::File(engine->getLoopFilePath(1, 0)));
        EXPECT_EQ(kept.channels, 1);
        // The loop holds the whole file: its last word is not cut.
        EXPECT_GE(engine->getSamplesFromTicks((juce::int64)(loop->end - loop->start) * 120),
                  kept.samples.getNumSamples());

        // Where the take lies in the kept file, and what surrounds it.
        const int takeAt = c.loops.empty() ? 0 : engine->getSamplesFromTicks(startTick - loop->start * 120);
        const int takeLength = recorded.samples.getNumSamples();
        // Four samples of the take must reappear unchanged at takeAt in the kept loop. takeAt is 0
        // for a new loop, because that loop starts where the take does.
        for (int i : { 0, 1, takeLength / 2, takeLength - 1 })
            EXPECT_NEAR(kept.samples.getSample(0, takeAt + i), recorded.samples.getSample(0, i), kQuantum) << i;
        if (takeAt > 0)
        {
            // What precedes the take in the loop is A's 0.1.
            EXPECT_NEAR(kept.samples.getSample(0, takeAt - 1), 0.1f, kQuantum);
        }
        if (c.loops.size() == 2)
        {
            // B's rest follows, in its own place: the loop ends where B did.
            EXPECT_EQ(kept.samples.getNumSamples() + engine->getSamplesFromTicks(loop->start * 120),
                      engine->getSamplesFromTicks(32 * 120));
            // The last sample, and the one right after the take, come from B's 0.2.
            EXPECT_NEAR(kept.samples.getSample(0, kept.samples.getNumSamples() - 1), 0.2f, kQuantum);
            EXPECT_NEAR(kept.samples.getSample(0, takeAt + takeLength), 0.2f, kQuantum);
        }
        else
        {
            // Otherwise the file is as long as the take's end, or as A's 44100 samples if that is
            // longer.
            EXPECT_EQ(kept.samples.getNumSamples(), juce::jmax(takeAt + takeLength, c.loops.empty() ? 0 : 44100));
        }

        // One undo puts the old loops back.
        ASSERT_TRUE(engine->getUndoManager().undo());
        std::vector<std::pair<int, juce::String>> after;
        for (int i = 0; i < track->getNumLoops(); ++i)
            after.push_back({ track->getLoop(i)->start, track->getLoop(i)->name });
        // One undo restores both the starts and the names of the old loops.
        EXPECT_EQ(after, before);
    }
}

TEST_F(RecordingTest, KeepingATakeCanBeDeclined)
{
    startDevice();
    engine->setCurrentPos(0.0);
    engine->setRecordingAudioTrack(1);
    play(40);
    engine->setRecordingAudioTrack(-1);
    ASSERT_TRUE(take().existsAsFile());
    // Both No and Cancel leave the take on disk, so a later Yes can still keep it.
    for (const char* answer : { "No", "Cancel" })
    {
        dialogs.answerNext(answer);
        EXPECT_FALSE(engine->saveAudioRecording(1, true));
        EXPECT_EQ(dialogs.getQuestions().back().title, "Save recording");
        EXPECT_EQ(engine->getTrack(1)->getNumLoops(), 0);
    }
    dialogs.answerNext("Yes");
    EXPECT_TRUE(engine->saveAudioRecording(1, true));
    EXPECT_EQ(engine->getTrack(1)->getNumLoops(), 1);
    // Once kept, there is no take left to save. Track 5 does not exist.
    EXPECT_FALSE(engine->saveAudioRecording(1, false)); // the take is gone
    EXPECT_FALSE(engine->saveAudioRecording(5, false));
}

TEST_F(RecordingTest, StopKeepsTheTake)
{
    startDevice();
    engine->setCurrentPos(0.0);
    engine->setRecordingAudioTrack(1);
    engine->setPlaybackMode(kPlaying);
    for (int b = 0; b < 40; ++b)
        cycle();
    // stopRecording stops playback, disarms, and keeps the take as a loop named "New recording"
    // without asking. With nothing armed it returns false.
    EXPECT_TRUE(engine->stopRecording());
    EXPECT_EQ(engine->getPlaybackMode(), kStopped);
    EXPECT_EQ(engine->getRecordingAudioTrack(), -1);
    ASSERT_EQ(engine->getTrack(1)->getNumLoops(), 1);
    EXPECT_EQ(engine->getTrack(1)->getLoop(0)->name, "New recording");
    EXPECT_FALSE(engine->stopRecording()); // nothing armed
}

namespace
{
    // Collects what the program logs while it lives.
    struct LogCatcher : juce::Logger
    {
        // The catcher becomes the current logger for its lifetime and sets none when destroyed. It
        // must be created before the call whose log is inspected.
        LogCatcher() { juce::Logger::setCurrentLogger(this); }
        ~LogCatcher() override { juce::Logger::setCurrentLogger(nullptr); }
        void logMessage(const juce::String& message) override { lines.add(message); }
        juce::StringArray lines;
    };
}

TEST_F(RecordingTest, ATakeThatCannotBeKeptStaysOnDiskAndTheUserIsToldWhereAndWhy)
{
    startDevice();
    struct Case
    {
        const char* what;
        bool missingLoopUnderTake; // punched into a loop whose file is gone: the merge fails
        int track;                 // kept on
        const char* why;
    };
    const Case cases[] = {
        { "the loop it was recorded over has lost its file", true, 1, "merged" },
        { "the track is gone", false, 7, "no longer exists" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine->setSongModified(false);
        ASSERT_NE(engine->newSong(), nullptr);
        ASSERT_EQ(engine->appendTrack("Audio"), 0);
        ASSERT_EQ(engine->appendTrack("Audio"), 1);
        if (c.missingLoopUnderTake)
        {
            // The loop names a file that does not exist, and the cursor at 0.5 beats lies inside
            // it, so merging the take fails.
            GetCompositionsMgr()->AddTrackItem(1, 0, 16)->SetUnderlyingName("RZ100000.aif");
            ASSERT_EQ(engine->refreshTrackLoops(1), 1);
        }
        engine->setCurrentPos(0.5);
        sample = 0;
        engine->setRecordingAudioTrack(1);
        play(30);
        engine->setRecordingAudioTrack(-1);
        ASSERT_TRUE(take().existsAsFile());
        juce::MemoryBlock bytes;
        // The take's bytes are saved to compare with the copy the engine rescues.
        ASSERT_TRUE(take().loadFileAsData(bytes));

        LogCatcher log;
        dialogs.clearRecord();
        EXPECT_FALSE(engine->saveAudioRecording(c.track, false));

        ASSERT_EQ(dialogs.getQuestions().size(), 1u);
        const auto& told = dialogs.getQuestions().back();
        EXPECT_EQ(told.title, "Recording not kept");
        EXPECT_TRUE(told.text.contains(c.why)) << told.text;
        // The message names the file, which holds the take byte for byte, out of
        // the temp folder that the next take or song would clear.
        const juce::File kept(told.text.fromLastOccurrenceOf("\n", false, false));
        // The path is the text after the message's last newline.
        EXPECT_TRUE(kept.existsAsFile()) << told.text;
        EXPECT_FALSE(kept.isAChildOf(temp));
        juce::MemoryBlock keptBytes;
        EXPECT_TRUE(kept.loadFileAsData(keptBytes));
        EXPECT_TRUE(keptBytes == bytes);
        EXPECT_EQ(engine->getTrack(1)->getNumLoops(), c.missingLoopUnderTake ? 1 : 0); // the song is unchanged
        EXPECT_TRUE(log.lines.joinIntoString("\n").contains(kept.getFullPathName())) << log.lines.joinIntoString("\n");
    }
}

TEST_F(RecordingTest, SamplesTheWriterCouldNotTakeAreCountedAndReported)
{
    startDevice();
    struct Case
    {
        int writerBuffer; // samples
        bool lost;        // every block is larger than the buffer: nothing fits
    };
    // A 32768-sample buffer holds every 512-sample block. A 256-sample buffer holds none, so the
    // whole take is lost.
    for (const Case c : { Case { 32768, false }, Case { kBlock / 2, true } })
    {
        SCOPED_TRACE(c.writerBuffer);
        engine->getAudioRecorder().setWriterBufferSize(c.writerBuffer);
        engine->getSettings().additionalLatency = 0;
        engine->setCurrentPos(0.0);
        sample = 0;
        engine->setRecordingAudioTrack(1);
        LogCatcher log;
        dialogs.clearRecord();
        play(20);
        engine->setRecordingAudioTrack(-1);

        const auto length = engine->getLastTakeLength();
        const auto lost = engine->getLastTakeLostSamples();
        ASSERT_GT(length, 0.0);
        // What is in the file and what was lost make up the take.
        EXPECT_EQ((double) readBack(take()).samples.getNumSamples() + (double) lost, length);
        EXPECT_EQ(lost > 0, c.lost);
        EXPECT_EQ(dialogs.getQuestions().size(), c.lost ? 1u : 0u);
        if (c.lost)
        {
            // With the small buffer nothing reaches the file, so the lost count equals the whole
            // length.
            EXPECT_EQ(lost, (juce::uint64) length);
            EXPECT_EQ(dialogs.getQuestions().back().title, "Recording incomplete");
            EXPECT_TRUE(dialogs.getQuestions().back().text.contains(juce::String((juce::int64) lost)));
            // The log reports the same count after "overrun: ".
            EXPECT_TRUE(log.lines.joinIntoString("\n").contains("overrun: " + juce::String((juce::int64) lost)))
                << log.lines.joinIntoString("\n");
        }
    }
}

TEST_F(RecordingTest, CalibrationIsRefusedWhileArmedAndNeedsARunningDevice)
{
    // A latency of 7 ms is set, so the test can show that a refused calibration leaves it
    // untouched.
    engine->getSettings().additionalLatency = 7;
    struct Case
    {
        bool armed;
        const char* error;
    };
    // startDevice is never called here, so once disarmed the engine has no running device.
    for (const Case c : { Case { true, "Stop recording before measuring the latency." },
                          Case { false, "No audio device is running." } })
    {
        engine->setRecordingAudioTrack(c.armed ? 1 : -1);
        const auto result = engine->calibrateLatency();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(engine->getSettings().additionalLatency, 7); // kept as it was
    }
}
