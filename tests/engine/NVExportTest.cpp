/*
 * Tests rendering a song offline and exporting it. `bounceSongAsAudioFile` renders the song block
 * by block into a 16-bit AIFF file. `exportSong` either writes such a file directly to the target
 * or, for an MP3 target, bounces to a scratch file and runs the external encoder set in the
 * settings' `lamePath`, either waiting for it or only starting it. The tests check the
 * block-rounded length, where each clip's sound begins, and muting. They also check the error text
 * from failures, cancels, file-size limits and full disks, and that these leave no file behind
 * while the play position and process lock stay as they were. ClipBounce compares both the bounce
 * and the live callback, sample by sample, against a mix built independently from the source
 * files.
 */
#include "engine/NVExport.h"
#include "engine/NVManager.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWRhythmicCycle.h"
#include "tests/engine/NVSongFixture.h"
#include "tests/support/NVScratchDisk.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace
{
    // The sample rate and block size used by most bounces and renders below.
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;

    float half(int, int)
    {
        return 0.5f;
    }

    using Bounced = NVTest::Sound;
    // Decodes a written file into its channel count, bit depth, rate and samples, so tests can
    // check all four.
    Bounced readBack(const juce::File& file)
    {
        return NVTest::readAudioFile(file);
    }

    // Index of the first sample of either channel above `threshold` in magnitude, or -1.
    int firstSound(const juce::AudioBuffer<float>& b, int from = 0)
    {
        // The outer loop runs over sample indices, so the first index where any channel is loud is
        // returned. The `from` parameter lets a test check for silence after a point.
        for (int i = from; i < b.getNumSamples(); ++i)
            for (int c = 0; c < b.getNumChannels(); ++c)
                if (std::abs(b.getSample(c, i)) > 1.0e-4f)
                    return i;
        return -1;
    }

    void writeBeatMidi(const juce::File& file)
    {
        juce::MidiMessageSequence track;
        // Four strokes, one on each beat, each lasting half a beat (240 ticks).
        for (int beat = 0; beat < 4; ++beat)
        {
            auto on = juce::MidiMessage::noteOn(1, 38, (juce::uint8) 110);
            on.setTimeStamp(beat * 480);
            track.addEvent(on);
            auto off = juce::MidiMessage::noteOff(1, 38);
            off.setTimeStamp(beat * 480 + 240);
            track.addEvent(off);
        }
        EXPECT_TRUE(NVTest::writeMidiFile(file, track));
    }

    // A new song with an audio track (0) and a tabla track (1), no loops yet.
    struct ExportTest : NVSongFixture
    {
        // Track 0 is audio and track 1 is tabla, the reverse of the event-generation fixture.
        void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSong({ "Audio", "Tabla" })); }

        // A loop placed and the track's events rebuilt.
        void place(int track, int start, int length, const char* file)
        {
            NVSongFixture::place(track, start, length, file);
            // Events are rebuilt right away, so a bounce that follows sees the new loop.
            ASSERT_TRUE(engine->refreshTrackEvents(track));
        }

        Bounced bounce(const juce::String& name = "mix.aif")
        {
            const auto file = home.getChildFile(name);
            // EXPECT adds the engine's error text to the failure report, and the file is still
            // read back afterwards.
            EXPECT_TRUE(engine->bounceSongAsAudioFile(file, true, kRate, kBlock)) << engine->getExportError();
            return readBack(file);
        }
    };
}

TEST_F(ExportTest, TheBounceCoversTheSongInWholeBlocks)
{
    // 7680 ticks at about 11.146 ticks per block: 690 blocks.
    ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100000.wav"), 2, 30000, kRate, half));
    // At 120 bpm there are 960 ticks a second, so a 512-sample block covers 960 × 512 / 44100 ≈
    // 11.146 ticks. The song ends at quarter beat 48 + 16 = 64, which is 16 beats or 7680 ticks.
    // 7680 / 11.146 ≈ 689.06, rounded up to 690.
    place(0, 48, 16, "RZ100000.wav"); // the song ends at quarter beat 64: 16 beats
    const auto mix = bounce();
    EXPECT_EQ(mix.channels, 2);
    EXPECT_EQ(mix.bits, 16);
    EXPECT_EQ(mix.rate, kRate);
    EXPECT_EQ(mix.samples.getNumSamples(), 690 * kBlock);
    // The minimum beat count matches where the song ends.
    EXPECT_EQ(engine->getMinimumNrOfBeats(), 16);
}

TEST_F(ExportTest, ASongWithoutLoopsIsFourBeatsOfSilence)
{
    const auto mix = bounce();
    // With no loops the song still lasts the minimum four beats.
    EXPECT_EQ(mix.samples.getNumSamples(), 173 * kBlock); // 1920 ticks: 172.3 blocks, rounded up
    EXPECT_EQ(mix.samples.getMagnitude(0, mix.samples.getNumSamples()), 0.0f);
}

TEST_F(ExportTest, AnAudioLoopIsHeardFromItsFirstSample)
{
    ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100000.wav"), 2, 30000, kRate, half));
    place(0, 4, 4, "RZ100000.wav"); // samples 22050 to 44100
    const auto mix = bounce();
    const float level = 0.5f * engine->getCurrentSong()->getVolume();
    // 22050 = 43 × 512 + 34, so the clip starts 34 samples into a block and must not be moved to
    // the block's start.
    EXPECT_EQ(firstSound(mix.samples), 22050); // inside a block of 512
    EXPECT_NEAR(mix.samples.getSample(0, 22050), level, 1.0e-4);
    EXPECT_NEAR(mix.samples.getSample(1, 44099), level, 1.0e-4);
    // The clip spans four quarter beats, so nothing is heard from 44100 onward.
    EXPECT_EQ(firstSound(mix.samples, 44100), -1);
}

TEST_F(ExportTest, MutedTracksAreSilent)
{
    ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100000.wav"), 2, 30000, kRate, half));
    writeBeatMidi(temp.getChildFile("RZ100001.mid"));
    place(0, 0, 4, "RZ100000.wav");   // beat 0 to 1
    place(1, 16, 16, "RZ100001.mid"); // beats 4 to 8
    struct Case
    {
        bool muteAudio;
        bool muteTabla;
        bool audioHeard;
        bool tablaHeard;
    };
    const Case cases[] = {
        { false, false, true, true },
        { true, false, false, true },
        { false, true, true, false },
        { true, true, false, false },
    };
    for (const auto& c : cases)
    {
        // Both mutes are set in every case, so no case inherits the previous one's settings.
        engine->setMuteTrack(0, c.muteAudio);
        engine->setMuteTrack(1, c.muteTabla);
        const auto mix = bounce();
        // Eight beats are 3840 ticks. 3840 / 11.146 ≈ 344.5, rounded up to 345.
        ASSERT_EQ(mix.samples.getNumSamples(), 345 * kBlock); // 8 beats
        EXPECT_EQ(mix.samples.getMagnitude(0, 22050) > 0.1f, c.audioHeard) << c.muteAudio << c.muteTabla;
        EXPECT_EQ(mix.samples.getMagnitude(88200, 88200) > 0.01f, c.tablaHeard) << c.muteAudio << c.muteTabla;
        // The window runs from 22528 = 44 × 512, the first block boundary after the clip ends, to
        // 88000, just before the MIDI loop at 88200. It must be silent in every case.
        EXPECT_EQ(mix.samples.getMagnitude(22528, 88000 - 22528), 0.0f);
    }
}

TEST_F(ExportTest, FailuresAreReportedAndLeaveThePositionAndLockAsTheyWere)
{
    // Gives the engine a device rate, which the successful bounce at the end uses.
    engine->prepareToPlay(kBlock, kRate);
    engine->setCurrentPos(2.5);
    const auto folder = home.getChildFile("folder");
    // Creating a file inside makes `folder` an existing directory, which the first and last cases
    // try to write as the target.
    ASSERT_TRUE(folder.getChildFile("inside").create());
    // The sample position is recorded so every case can check that it is unchanged.
    const auto samples = engine->getPlayPositionSamples();

    struct Case
    {
        const char* what;
        juce::File file;
        double rate;
        bool lockedBefore;
    };
    const Case cases[] = {
        { "a folder in place of the file", folder, kRate, false },
        { "a folder that does not exist", home.getChildFile("missing/mix.aif"), kRate, false },
        { "no sample rate", home.getChildFile("mix.aif"), 0.0, false },
        { "already locked", folder, kRate, true },
    };
    for (const auto& c : cases)
    {
        // The lock is taken before the bounce, so the check below can show that a failure does not
        // release a lock it did not take.
        if (c.lockedBefore)
            engine->lockProcess();
        EXPECT_FALSE(engine->bounceSongAsAudioFile(c.file, true, c.rate, kBlock)) << c.what;
        EXPECT_TRUE(engine->getExportError().isNotEmpty()) << c.what;
        EXPECT_EQ(engine->isProcessLocked(), c.lockedBefore) << c.what;
        EXPECT_EQ(engine->getPlayPositionSamples(), samples) << c.what;
        EXPECT_DOUBLE_EQ(engine->getCurrentPos(), 2.5) << c.what;
        // Releases any lock, so the next case starts unlocked.
        engine->unlockProcess();
    }
    // None of the failing cases leaves `mix.aif` behind.
    EXPECT_FALSE(home.getChildFile("mix.aif").exists());

    // A successful bounce puts the position back too, and plays at the device's rate.
    EXPECT_TRUE(engine->bounceSongAsAudioFile(home.getChildFile("mix.aif"), true));
    EXPECT_FALSE(engine->isProcessLocked());
    EXPECT_EQ(engine->getPlayPositionSamples(), samples);
    EXPECT_EQ(readBack(home.getChildFile("mix.aif")).rate, kRate);
}

TEST_F(ExportTest, WithoutADeviceTheDevicesRateCannotBeUsed)
{
    const auto file = home.getChildFile("mix.aif");
    // This test never calls `prepareToPlay`, so there is no device rate to fall back on.
    EXPECT_FALSE(engine->bounceSongAsAudioFile(file, true));
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(engine->isProcessLocked());
}

namespace
{
    // Runs a program and answers its standard output; empty when it fails.
    juce::String run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        // Only standard output is captured.
        if (!process.start(command, juce::ChildProcess::wantStdOut))
            return {};
        const auto output = process.readAllProcessOutput();
        // Waits up to 10 s. A nonzero exit gives an empty result, so empty means either that the
        // program failed to start or that it failed.
        process.waitForProcessToFinish(10000);
        return process.getExitCode() == 0 ? output : juce::String();
    }

    bool onPath(const juce::String& program)
    {
        // `command -v` prints the program's path only when the shell finds it.
        return run({ "sh", "-c", "command -v " + program }).isNotEmpty();
    }

    // An encoder that writes its arguments, one a line, next to itself, writes
    // a byte into its last argument and ends with `exitCode`.
    juce::File fakeEncoder(const juce::File& folder, int exitCode)
    {
        // The space in the script's name, like the one in `My Songs` and the quotes in the target
        // name, checks that each argument reaches the encoder whole.
        const auto script = folder.getChildFile("fake lame");
        // The first loop writes each argument on its own line into `arguments.txt`. The second
        // loop keeps the last argument, and `printf` writes a single `x` into it.
        script.replaceWithText("#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                   + folder.getChildFile("arguments.txt").getFullPathName()
                                   + "\"\n"
                                     "for a in \"$@\"; do last=\"$a\"; done\n"
                                     "printf x > \"$last\"\n"
                                     "exit "
                                   + juce::String(exitCode) + "\n",
                               false, false, "\n");
        script.setExecutePermission(true);
        return script;
    }
}

TEST_F(ExportTest, TheEncoderGetsTheBounceAndTheTarget)
{
    // The bitrate comes first, followed by the input and output paths, each in double quotes.
    EXPECT_EQ(NVExport::encoderArguments("/t/audiotomp3.aif", "/m/My Song.mp3"),
              "-b 320 \"/t/audiotomp3.aif\" \"/m/My Song.mp3\"");

    const auto folder = home.getChildFile("My Songs");
    folder.createDirectory();
    const auto arguments = folder.getChildFile("arguments.txt");
    const auto target = folder.getChildFile("Take \"one\".MP3");
    const auto scratch = engine->getMP3ScratchFile();
    // The scratch file is always `audiotomp3.aif` in the temp folder.
    EXPECT_EQ(scratch.getFullPathName(), temp.getFullPathName() + "/audiotomp3.aif");

    struct Case
    {
        int exitCode;
        NVExport::Encoder mode;
        bool reported;
    };
    const Case cases[] = {
        { 0, NVExport::Encoder::waitForResult, true },
        { 3, NVExport::Encoder::waitForResult, false }, // the waiting mode reports the failure
        { 3, NVExport::Encoder::start, true },          // the window's mode does not wait
    };
    for (const auto& c : cases)
    {
        // A fresh script for each case, ending with that case's exit code.
        engine->getSettings().lamePath = fakeEncoder(folder, c.exitCode).getFullPathName();
        arguments.deleteFile();
        // The target is pre-filled, so the final check shows the encoder's `x` replaced the older
        // file.
        target.replaceWithText("an older export");
        scratch.deleteFile();
        EXPECT_EQ(engine->exportSong(target, c.mode, kRate, kBlock), c.reported)
            << c.exitCode << engine->getExportError();
        // Only the waiting mode sees the encoder's exit code and puts it in the error.
        if (c.exitCode != 0 && c.mode == NVExport::Encoder::waitForResult)
        {
            EXPECT_TRUE(engine->getExportError().contains("exit code 3"));
        }
        // The start mode returns before the script finishes, so this waits up to 500 × 10 ms = 5 s
        // for the script's last write.
        for (int i = 0; i < 500 && target.loadFileAsString() != "x"; ++i) // the script's last step
            juce::Thread::sleep(10);
        juce::StringArray lines;
        lines.addLines(arguments.loadFileAsString());
        lines.removeEmptyStrings();
        // Four lines means four separate arguments, even with spaces and quotes in the paths.
        const juce::StringArray expected { "-b", "320", scratch.getFullPathName(), target.getFullPathName() };
        EXPECT_EQ(lines, expected) << c.exitCode;
        // The song has no loops, so the scratch bounce is the four-beat, 173-block silence, and it
        // is still there after the export.
        EXPECT_EQ(readBack(scratch).samples.getNumSamples(), 173 * kBlock);
        EXPECT_EQ(target.loadFileAsString(), "x"); // the older file was deleted first
    }
}

TEST_F(ExportTest, AMissingEncoderWritesNothing)
{
    engine->getSettings().lamePath = home.getChildFile("no/lame").getFullPathName();
    const auto target = home.getChildFile("song.mp3");
    // Without a rate, the start mode fails as well.
    EXPECT_FALSE(engine->exportSong(target, NVExport::Encoder::start));
    EXPECT_FALSE(engine->exportSong(target, NVExport::Encoder::waitForResult, kRate, kBlock));
    EXPECT_TRUE(engine->getExportError().contains("not found"));
    EXPECT_FALSE(target.exists());
    // Neither the target nor the scratch file is left behind.
    EXPECT_FALSE(engine->getMP3ScratchFile().exists());
}

TEST_F(ExportTest, OtherNamesAreBouncedStraightIntoTheTarget)
{
    engine->getSettings().lamePath = home.getChildFile("no/lame").getFullPathName();
    // A name ending in `.aif` is bounced straight into the target, so the missing encoder plays no
    // part.
    const auto target = home.getChildFile("song.mp3.aif");
    EXPECT_TRUE(engine->exportSong(target, NVExport::Encoder::start, kRate, kBlock));
    EXPECT_EQ(readBack(target).samples.getNumSamples(), 173 * kBlock);
}

TEST_F(ExportTest, LameMakesAnMP3ThatAnotherDecoderReads)
{
    if (!onPath("lame") || !onPath("soxi"))
        GTEST_SKIP() << "needs lame and sox";
    ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100000.wav"), 2, 30000, kRate, half));
    place(0, 48, 16, "RZ100000.wav");
    engine->getSettings().lamePath = NVUserSettings::defaultLAMEPath; // found on the PATH when missing there
    const auto target = home.getChildFile("song.mp3");
    // No rate was passed and no device was prepared, so the export fails before encoding.
    EXPECT_FALSE(engine->exportSong(target, NVExport::Encoder::start)); // no device: no rate
    ASSERT_TRUE(engine->exportSong(target, NVExport::Encoder::waitForResult, kRate, kBlock))
        << engine->getExportError();

    // `soxi -D` prints the file's duration in seconds.
    const auto seconds = run({ "soxi", "-D", target.getFullPathName() }).trim();
    if (seconds.isEmpty())
        GTEST_SKIP() << "this sox reads no MP3 files";
    // 690 × 512 / 44100 ≈ 8.01 s, the same 16-beat length as the first bounce test.
    EXPECT_NEAR(seconds.getDoubleValue(), 690 * kBlock / kRate, 0.1); // the encoder pads a little
}

namespace
{
    float wobble(int channel, int i)
    {
        // The value differs by channel and by index and has a small period-11 ramp on top, so a
        // shifted or swapped sample shows up as a mismatch. The peak stays below 0.21.
        return 0.2f * std::sin(0.0173f * (float) i + 1.3f * (float) channel) + 0.0005f * (float) (i % 11);
    }

    // A song of two audio tracks whose loops start at odd samples.
    struct ClipBounce : NVSongFixture
    {
        void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSong({ "Audio", "Audio" })); }

        // The sample a quarter beat starts on at the song's tempo.
        juce::uint64 sampleOf(int quarterBeat) const
        {
            // There are tempo × 8 ticks a second and 120 ticks per quarter beat. At 120 bpm,
            // quarter beat 3 gives 44100 × 360 / 960 = 16537.5, truncated to 16537.
            return (juce::uint64)(kRate * quarterBeat * 120.0 / (engine->getTempo() * 480.0 / 60.0));
        }
    };
}

TEST_F(ClipBounce, TheMixIsEachFileAtItsStartSampleAtEveryBlockSizeLiveAndBounced)
{
    struct Loop
    {
        int track, start, length; // quarter beats
        const char* file;
        int channels, samples;
    };
    // At 120 bpm, loop 0 spans 22050 samples but its file has 20000. Loop 1 spans 27562 and is cut
    // short of its 30000. Loop 2 spans 16537 against a 10000-sample file. Loop 3 spans exactly
    // 11025.
    const Loop loops[] = {
        { 0, 3, 4, "RZ100000.wav", 2, 20000 }, // ends before its loop: silence after it
        { 0, 7, 5, "RZ100001.aif", 1, 30000 }, // starts in the block the previous one ends in; cut at its end
        { 1, 5, 3, "RZ100002.wav", 2, 10000 },
        { 1, 9, 2, "RZ100003.wav", 2, 11025 },
    };
    for (const auto& l : loops)
    {
        ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile(l.file), l.channels, l.samples, kRate, wobble));
        place(l.track, l.start, l.length, l.file);
    }
    ASSERT_TRUE(engine->refreshTrackEvents(0));
    ASSERT_TRUE(engine->refreshTrackEvents(1));

    // The independent mix: each file added at its start sample, with the tracks'
    // and the song's gains.
    const auto songEnd = (int) sampleOf(4 * engine->getMinimumNrOfBeats());
    juce::AudioBuffer<float> expected(2, songEnd);
    expected.clear();
    for (const auto& l : loops)
    {
        const auto sound = NVTest::readAudioFile(temp.getChildFile(l.file));
        const auto start = sampleOf(l.start);
        // Each file is copied for the shorter of its instance's span and its own length.
        const int count = juce::jmin((int) (sampleOf(l.start + l.length) - start), sound.samples.getNumSamples());
        const auto* track = engine->getTrack(l.track);
        // At pan 0.5 both gains equal the track volume. At pan 0 the left channel keeps the full
        // volume and the right gets 0.
        const float gains[2] = { juce::jmin(1.0f, 2.0f * (1.0f - track->getPan())) * track->getVolume(),
                                 juce::jmin(1.0f, 2.0f * track->getPan()) * track->getVolume() };
        for (int c = 0; c < 2; ++c)
            expected.addFrom(c, (int) start, sound.samples, juce::jmin(c, sound.channels - 1), 0, count,
                             gains[c] * engine->getCurrentSong()->getVolume());
    }
    // Both checks confirm that clip starts fall on odd samples, so no block size can line up with
    // them.
    ASSERT_EQ(sampleOf(3) % 2, 1u); // odd positions
    ASSERT_EQ(sampleOf(7) % 2, 1u);

    // The bounce, and the audio callback as a device calls it, also in blocks
    // that advance by less than a tick (about 46 frames here).
    struct Render
    {
        bool live;
        int blockSize;
    };
    const Render renders[] = { { false, 32 }, { false, 512 }, { false, 4096 }, { true, 16 },
                               { true, 32 },  { true, 64 },   { true, 512 },   { true, 4096 } };
    for (const auto& r : renders)
    {
        SCOPED_TRACE((r.live ? "live, block " : "bounce, block ") + juce::String(r.blockSize));
        juce::AudioBuffer<float> mix;
        if (r.live)
        {
            engine->prepareToPlay(r.blockSize, kRate);
            engine->setCurrentPos(0.0);
            engine->setPlaybackMode(kPlayingNoRecord);
            // One extra block covers the part of the song left over after the whole blocks.
            const int blocks = songEnd / r.blockSize + 1;
            mix.setSize(2, blocks * r.blockSize);
            juce::AudioBuffer<float> block(2, r.blockSize);
            for (int b = 0; b < blocks; ++b)
            {
                block.clear();
                engine->getNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, r.blockSize));
                for (int c = 0; c < 2; ++c)
                    mix.copyFrom(c, b * r.blockSize, block, c, 0, r.blockSize);
            }
            engine->setPlaybackMode(kStopped);
        }
        else
        {
            const auto file = home.getChildFile("mix" + juce::String(r.blockSize) + ".aif");
            ASSERT_TRUE(engine->bounceSongAsAudioFile(file, true, kRate, r.blockSize));
            mix = readBack(file).samples;
            // A bounce is rounded up to whole blocks, so it is never a full block past the song's
            // end.
            ASSERT_LT(mix.getNumSamples(), songEnd + r.blockSize); // whole blocks
        }
        ASSERT_GE(mix.getNumSamples(), songEnd);
        int mismatches = 0, firstMismatch = -1;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < songEnd; ++i)
                if (std::abs(mix.getSample(c, i) - expected.getSample(c, i)) > 1.5f / 32768.0f && mismatches++ == 0)
                    firstMismatch = i;
        EXPECT_EQ(mismatches, 0) << "first at sample " << firstMismatch;
    }
}

TEST_F(ClipBounce, TheCallbackPlaysWhatTheBounceWritesAtEveryTempoAndBlockSize)
{
    const std::pair<int, const char*> loops[] = { { 3, "RZ100000.wav" }, { 9, "RZ100001.wav" } };
    for (const auto& [start, file] : loops)
    {
        ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile(file), 2, 15000, kRate, wobble));
        place(1, start, 6, file);
    }
    for (int tempo : { 60, 86, 120 })
    {
        // The tempo is set in both the composition and the run-time song before the clips are
        // placed again.
        GetCompositionsMgr()->GetComposition(0)->SetTempo(tempo);
        engine->getCurrentSong()->setTempo(tempo);
        ASSERT_TRUE(engine->refreshMIDIEvents()); // the clips, placed at this tempo
        for (int block : { 32, 64, 1024 })
        {
            SCOPED_TRACE(juce::String(tempo) + " bpm, block " + juce::String(block));
            const auto bounced = home.getChildFile("bounce.aif");
            ASSERT_TRUE(engine->bounceSongAsAudioFile(bounced, true, kRate, block));
            const auto expected = readBack(bounced).samples;
            ASSERT_GT(expected.getMagnitude(0, expected.getNumSamples()), 0.1f);

            // The callback, written by the same writer.
            engine->prepareToPlay(block, kRate);
            engine->setCurrentPos(0.0);
            engine->setPlaybackMode(kPlayingNoRecord);
            // The same length as the bounce, so the two can be compared sample for sample.
            juce::AudioBuffer<float> live(2, expected.getNumSamples());
            juce::AudioBuffer<float> device(2, block);
            for (int done = 0; done < live.getNumSamples(); done += block)
            {
                engine->getNextAudioBlock(juce::AudioSourceChannelInfo(&device, 0, block));
                for (int c = 0; c < 2; ++c)
                    live.copyFrom(c, done, device, c, 0, juce::jmin(block, live.getNumSamples() - done));
            }
            engine->setPlaybackMode(kStopped);
            const auto played = home.getChildFile("live.aif");
            played.deleteFile();
            {
                // The live output goes through the same 16-bit AIFF writer as the bounce, so both
                // are quantized the same way and must match exactly.
                std::unique_ptr<juce::AudioFormatWriter> writer(juce::AiffAudioFormat().createWriterFor(
                    played.createOutputStream().release(), kRate, 2, 16, {}, 0));
                ASSERT_NE(writer, nullptr);
                ASSERT_TRUE(writer->writeFromAudioSampleBuffer(live, 0, live.getNumSamples()));
            }
            const auto heard = readBack(played).samples;
            ASSERT_EQ(heard.getNumSamples(), expected.getNumSamples());
            int mismatches = 0, firstMismatch = -1;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < heard.getNumSamples(); ++i)
                    if (heard.getSample(c, i) != expected.getSample(c, i) && mismatches++ == 0)
                        firstMismatch = i;
            EXPECT_EQ(mismatches, 0) << "first at sample " << firstMismatch;
        }
    }
}

TEST_F(ClipBounce, NewLoopsHoldTheirWholeFile)
{
    // New, a drop and a take alike measure files through getSignaturesEstimate:
    // lengths are rounded up to whole quarter beats (5512.5 samples at 120 bpm).
    engine->prepareToPlay(kBlock, kRate);
    struct Case
    {
        const char* what;
        int samples;
        int quarterBeats;
    };
    // 185220 / 5512.5 ≈ 33.6 is rounded up to 34. 44101 samples is just over 8 quarter beats, so
    // it becomes 9. 44100 is exactly 8.
    const Case cases[] = {
        { "a 4.2 s soundtrack", 185220, 34 },
        { "a second and a sample", 44101, 9 },
        { "exactly eight quarter beats", 44100, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto source = home.getChildFile("soundtrack.wav");
        ASSERT_TRUE(NVTest::writeAudioFile(source, 2, c.samples, kRate, wobble));
        engine->setSongModified(false);
        // Starts a new song whose only track holds the file as a single loop.
        ASSERT_TRUE(engine->newSoundtrackSong(source.getFullPathName()));
        auto* soundtrack = engine->getTrack(0);
        ASSERT_NE(soundtrack, nullptr);
        ASSERT_EQ(soundtrack->getNumLoops(), 1);
        EXPECT_EQ(soundtrack->getLoop(0)->start, 0);
        EXPECT_EQ(soundtrack->getLoop(0)->end, c.quarterBeats);

        // The bounce plays the file to its last sample.
        const auto file = home.getChildFile("tail.aif");
        ASSERT_TRUE(engine->bounceSongAsAudioFile(file, true, kRate, kBlock));
        const auto mix = readBack(file).samples;
        const auto original = readBack(source).samples;
        ASSERT_GE(mix.getNumSamples(), c.samples);
        // The file's samples are scaled by the song's volume and the soundtrack track's volume.
        const float gain = engine->getCurrentSong()->getVolume() * soundtrack->getVolume();
        // The first sample, the middle, one near the end and the very last.
        for (int i : { 0, c.samples / 2, c.samples - 100, c.samples - 1 })
            EXPECT_NEAR(mix.getSample(0, i), original.getSample(0, i) * gain, 1.5f / 32768.0f) << i;
        // Silent from the file's end to the end of the bounce.
        EXPECT_EQ(mix.getMagnitude(0, c.samples, mix.getNumSamples() - c.samples), 0.0f);
    }
}

namespace
{
    // A 16-beat song: 690 blocks of 512 samples, a 1.4 MB file.
    void makeLongerSong(ExportTest& test)
    {
        // 690 blocks × 512 samples × 2 channels × 2 bytes is 1413120 bytes.
        ASSERT_TRUE(NVTest::writeAudioFile(test.temp.getChildFile("RZ100000.wav"), 2, 30000, kRate, half));
        test.place(0, 48, 16, "RZ100000.wav");
    }

    // An encoder that runs until it is ended.
    juce::File slowEncoder(const juce::File& folder)
    {
        const auto script = folder.getChildFile("slow lame");
        // `exec` replaces the shell with `sleep`, so ending the process ends the sleep.
        script.replaceWithText("#!/bin/sh\nexec sleep 60\n", false, false, "\n");
        script.setExecutePermission(true);
        return script;
    }
}

TEST_F(ExportTest, ACancelStopsTheBounceAndLeavesNoFile)
{
    makeLongerSong(*this);
    std::atomic<bool> cancel { false };
    double lastProgress = 0.0;
    engine->setExportCancelFlag(&cancel);
    engine->setExportProgressListener(
        [&](double done)
        {
            lastProgress = done;
            if (done >= 0.3)
                cancel = true;
        });
    const auto file = home.getChildFile("mix.aif");
    EXPECT_FALSE(engine->exportSong(file, NVExport::Encoder::waitForResult, kRate, kBlock));
    EXPECT_TRUE(engine->wasExportCancelled());
    EXPECT_TRUE(engine->getExportError().contains("cancelled"));
    // The bounce must stop soon after the flag is raised, well before half of it is done.
    EXPECT_LT(lastProgress, 0.5); // it stopped soon after
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(engine->isProcessLocked());

    // Without the flag set the next export runs to its end.
    cancel = false;
    engine->setExportProgressListener(nullptr);
    EXPECT_TRUE(engine->exportSong(file, NVExport::Encoder::waitForResult, kRate, kBlock));
    EXPECT_FALSE(engine->wasExportCancelled());
    EXPECT_EQ(readBack(file).samples.getNumSamples(), 690 * kBlock);
    // The flag is detached before the local atomic goes out of scope.
    engine->setExportCancelFlag(nullptr);
}

TEST_F(ExportTest, ACancelEndsAWaitedForEncoder)
{
    const auto folder = home.getChildFile("encoders");
    folder.createDirectory();
    engine->getSettings().lamePath = slowEncoder(folder).getFullPathName();
    std::atomic<bool> cancel { false };
    engine->setExportCancelFlag(&cancel);
    std::thread canceller(
        [&cancel]
        {
            juce::Thread::sleep(500);
            cancel = true;
        });
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE(engine->exportSong(home.getChildFile("song.mp3"), NVExport::Encoder::waitForResult, kRate, kBlock));
    const auto took = juce::Time::getMillisecondCounter() - started;
    canceller.join();
    EXPECT_TRUE(engine->wasExportCancelled());
    // Far less than the script's 60-second sleep, so the cancel ended the wait.
    EXPECT_LT(took, 5000u); // not the encoder's minute
    engine->setExportCancelFlag(nullptr);
}

TEST_F(ExportTest, EncoderFailuresSayWhatTheEncoderSaid)
{
    const auto folder = home.getChildFile("encoders");
    folder.createDirectory();
    const struct
    {
        const char* what;
        const char* script;
        const char* reported;
    } cases[] = {
        { "an error on standard error", "echo 'Could not find \"in.aif\".' >&2\nexit 1",
          "exit code 1): Could not find \"in.aif\"." },
        { "a crash", "echo 'encoding...'\nkill -SEGV $$", "crashed (signal 11): encoding..." },
        { "nothing written", "exit 0", "exit code 0)" },
    };
    for (const auto& c : cases)
    {
        const auto script = folder.getChildFile("lame");
        // The same script path is rewritten for each case.
        script.replaceWithText(juce::String("#!/bin/sh\n") + c.script + "\n", false, false, "\n");
        script.setExecutePermission(true);
        engine->getSettings().lamePath = script.getFullPathName();
        EXPECT_FALSE(engine->exportSong(home.getChildFile("song.mp3"), NVExport::Encoder::waitForResult, kRate, kBlock))
            << c.what;
        EXPECT_TRUE(engine->getExportError().contains(c.reported)) << c.what << ": " << engine->getExportError();
        // Only a cancel sets the cancelled state, not an encoder failure.
        EXPECT_FALSE(engine->wasExportCancelled()) << c.what;
    }
}

TEST_F(ExportTest, AFileThatCannotBeWrittenToTheEndIsDeletedWithTheReason)
{
    makeLongerSong(*this);
    // A file size limit stops the writes a third of the way, as a full disk would.
    struct rlimit saved
    {
    };
    // The current limit is saved so it can be restored right after the bounce.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // 500000 bytes is about a third of the 1413120-byte file.
    limited.rlim_cur = 500000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto file = home.getChildFile("mix.aif");
    const bool written = engine->bounceSongAsAudioFile(file, true, kRate, kBlock);
    // Restored before any check runs, so later writes in this process are not limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_TRUE(engine->getExportError().contains("File too large")) << engine->getExportError();
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(engine->isProcessLocked());
}

TEST_F(ExportTest, AFullDiskIsReportedAsSuchAndLeavesNoFile)
{
    makeLongerSong(*this);
    // 256 KB is full while the bounce writes; 1376 KB (43 of the writer's
    // 32 KB buffers) is full only when the file is closed and its last bytes go out.
    for (const int kilobytes : { 256, 1376 })
    {
        // A fresh small disk for each size.
        NVScratchDisk disk(home.getChildFile("small disk " + juce::String(kilobytes)),
                           "size=" + juce::String(kilobytes) + "k");
        // GTEST_SKIP ends the test here, skipping any sizes not yet tried.
        if (!disk.isMounted())
            GTEST_SKIP() << "no right to mount a small disk";
        const auto file = disk.getFolder().getChildFile("mix.aif");
        EXPECT_FALSE(engine->bounceSongAsAudioFile(file, true, kRate, kBlock)) << kilobytes;
        EXPECT_TRUE(engine->getExportError().contains("No space left on device"))
            << kilobytes << ": " << engine->getExportError();
        EXPECT_FALSE(file.exists()) << kilobytes;
    }
}
