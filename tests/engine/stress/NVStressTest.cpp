// The audio callback under a busy user: one thread renders blocks of random
// sizes through the engine's callback while the message thread opens songs,
// makes new ones, edits loops, undoes and redoes, changes instruments, adds
// and removes tracks, and starts and stops playback, previews and auditions.
// Built also with ThreadSanitizer and AddressSanitizer, where any race or use
// of freed memory between the two threads is reported.
#include "engine/NVLoopEditorHost.h"
#include "engine/NVManager.h"
#include "engine/NVMidiTrack.h"
#include "engine/NVTracks.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
    // Sample rate the engine is prepared with and every test file is written at: the soundtrack
    // lasts 8 seconds of it and the take 1.5 seconds.
    constexpr double kRate = 44100.0;

    // Sample generator handed to writeAudioFile, which calls it for each channel and sample index.
    // It gives a sine of amplitude 0.3 whose phase the channel shifts by one radian, so both
    // channels sound but differ: at i = 0, channel 1 gives 0.3 * sin(1), about 0.25. The peak of
    // 0.3 lies well above the 0.05 that counts a rendered block as sounding.
    float tone(int channel, int i)
    {
        return 0.3f * std::sin(0.03f * (float) i + (float) channel);
    }

    // The device: blocks of 16 to 4096 frames, any size at any time.
    class AudioThread
    {
    public:
        // The thread starts in the initialiser and enters run at once. thread is declared after
        // stop, blocks and sounding, and members are built in declaration order, so those atomics
        // exist before run reads them.
        explicit AudioThread(NVManager& engine)
            : thread([this, &engine] { run(engine); })
        {
        }
        // Setting stop lets run finish its current block and leave the loop. The join has to end
        // before the members are destroyed, because run still touches them and the engine.
        ~AudioThread()
        {
            stop = true;
            thread.join();
        }
        // Both counts are atomics, so the message thread may read them while run is still adding
        // to them.
        int getBlocks() const { return blocks.load(); }
        int getSoundingBlocks() const { return sounding.load(); }

    private:
        // Stands in for a device callback. It renders blocks back to back until stop is set and
        // counts every block, and separately the ones with output.
        void run(NVManager& engine)
        {
            // The fixed seed makes the run of block sizes the same on every run. It is kept apart
            // from the fixture's generator, seeded 11.
            std::mt19937 random(7);
            // Allocated once at the largest size that can be drawn, so any n fits. Only the first
            // n frames are handed to the engine.
            juce::AudioBuffer<float> device(2, 4096);
            while (!stop.load())
            {
                // Inclusive on both ends: any size from 16 up to 4096 frames.
                const int n = std::uniform_int_distribution<int>(16, 4096)(random);
                // The buffer carries the input in and the engine's output out, so it is refilled
                // before each block. 0.01 is below the 0.05 threshold, so passed-through input
                // alone never makes a block count as sounding.
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill(device.getWritePointer(c), 0.01f, n); // the input
                engine.getNextAudioBlock(juce::AudioSourceChannelInfo(&device, 0, n));
                ++blocks;
                // Magnitude over both channels and the first n frames only, so frames left from an
                // earlier, larger block are not read.
                if (device.getMagnitude(0, n) > 0.05f)
                    ++sounding;
                // blocks has already been incremented, so the pause of 200 microseconds comes
                // after blocks 4, 8, 12 and so on.
                if (blocks.load() % 4 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }

        // Set only by the destructor and read once per block in run.
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };
        // Blocks whose output rose above 0.05, which the input of 0.01 alone never reaches.
        std::atomic<int> sounding { 0 };
        std::thread thread;
    };

    // The editors: a MIDI loop is auditioned with the track's engine, an
    // audio loop previewed from the editor's buffer, while the audio thread runs.
    class AuditioningHost : public NVLoopEditorHost
    {
    public:
        // Auditions a MIDI loop on the message thread while the audio thread renders. The events
        // are copied into the audition track, and publishEvents is called only once all of them
        // are added. Auditioning then starts from 0, runs for 15 ms and is stopped before
        // returning.
        void editMidiLoop(const juce::String&, int, int, int, int, const juce::MidiMessageSequence& events,
                          int) override
        {
            auto& engine = *NVManager::getInstance();
            auto& audition = engine.getAuditionTrack();
            audition.clearEvents();
            for (auto* holder : events)
                audition.addMessage(holder->message);
            audition.publishEvents();
            engine.startAuditioning(0);
            // The message thread blocks here, so the audio thread renders the audition with no
            // other action running beside it.
            juce::Thread::sleep(15);
            engine.setPlaybackMode(kStopped);
            ++midiEdits;
        }
        // Previews the editor's buffer from position 0 for 15 ms. The preview is stopped, and the
        // pointer cleared, before returning.
        void editAudioLoop(const juce::String&, int, int, int, int, juce::AudioBuffer<float>& samples) override
        {
            auto& engine = *NVManager::getInstance();
            engine.setCurrentPos(0.0);
            engine.setPreviewBuffer(&samples);
            engine.setPlaybackMode(kPreviewing);
            juce::Thread::sleep(15);
            engine.setPlaybackMode(kStopped);
            engine.setPreviewBuffer(nullptr); // the editor's buffer goes after this
            ++audioEdits;
        }
        // Plain ints, because they are touched only on the message thread. The test reads them
        // once the audio thread has been joined.
        int midiEdits = 0;
        int audioEdits = 0;
    };

    class StressTest : public ::testing::Test
    {
    protected:
        // Builds a song from a soundtrack, a take dropped on track 1 and two instrument tracks,
        // each holding the MIDI loop. It saves the song as an archive that case 0 of act loads
        // back. Every step is asserted, so a failure here stops the test before any stress.
        void SetUp() override
        {
            home = NVTest::freshHome();
            engine = NVManager::getInstance();
            engine->setDialogHost(&dialogs);
            engine->setLoopEditorHost(&editors);
            dialogs.setDefaultAnswer("No"); // never save; "Insufficient space" is cancelled
            // The engine is told to expect 512-frame blocks, yet the audio thread hands it
            // anything from 16 to 4096.
            engine->prepareToPlay(512, kRate);

            soundtrack = home.getChildFile("soundtrack.wav");
            take = home.getChildFile("take.wav");
            loop = home.getChildFile("loop.mid");
            ASSERT_TRUE(NVTest::writeAudioFile(soundtrack, 2, (int) (kRate * 8), kRate, tone));
            ASSERT_TRUE(NVTest::writeAudioFile(take, 1, (int) (kRate * 1.5), kRate, tone));
            juce::MidiMessageSequence notes;
            // Sixteen notes, 120 ticks apart and each 100 ticks long, with pitch cycling from 36
            // to 47. For example, i = 13 gives pitch 37, on at 1560 and off at 1660.
            for (int i = 0; i < 16; ++i)
            {
                notes.addEvent(juce::MidiMessage::noteOn(1, 36 + i % 12, (juce::uint8) 100), i * 120);
                notes.addEvent(juce::MidiMessage::noteOff(1, 36 + i % 12), i * 120 + 100);
            }
            ASSERT_TRUE(NVTest::writeMidiFile(loop, notes));

            // Every instrument except Audio, compared without regard to case, so that cases 8 and
            // 9 always pick an instrument track.
            for (int i = 0; i < engine->getNumInstruments(); ++i)
                if (!engine->getInstrumentByIndex(i)->name.equalsIgnoreCase("Audio"))
                    instruments.add(engine->getInstrumentByIndex(i)->name);
            // At least three are needed: the first two are used below, and the rest give the
            // random choices more variety.
            ASSERT_GT(instruments.size(), 2);

            // A song with a soundtrack, a take and two instrument tracks, kept as an archive.
            ASSERT_TRUE(engine->newSoundtrackSong(soundtrack.getFullPathName()));
            ASSERT_TRUE(engine->dragFileToTrack(1, 60, take.getFullPathName(), "take", 0, true, true));
            for (const auto& name : { instruments[0], instruments[1] })
            {
                // A negative index means appending failed.
                const int track = engine->appendTrack(name);
                ASSERT_GE(track, 0);
                ASSERT_TRUE(engine->dragFileToTrack(track, 0, loop.getFullPathName(), "loop", 0, true, true));
            }
            archive = home.getChildFile("stress.nvz");
            // Answers the file chooser that the save raises with the archive's path.
            dialogs.chooseNext(archive);
            ASSERT_TRUE(engine->saveCurrentSong(true, false));
        }

        // The hosts are detached before the engine is killed, so the engine does not keep pointers
        // to fixture members, which are destroyed after TearDown.
        void TearDown() override
        {
            engine->setLoopEditorHost(nullptr);
            engine->setDialogHost(nullptr);
            NVManager::kill();
        }

        // Uniform over 0 to count - 1, for example 0 to 15 for pick(16). A count of zero or less
        // gives 0, so with no song, track 0 is used and numLoops finds no loops.
        int pick(int count) { return count <= 0 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(random); }
        int numTracks() const
        {
            // With no current song, there are no tracks.
            return engine->getCurrentSong() != nullptr ? engine->getCurrentSong()->getNumTracks() : 0;
        }
        int numLoops(int track) const
        {
            // A null track, as for an index out of range, counts as having no loops.
            auto* t = engine->getTrack(track);
            return t != nullptr ? t->getNumLoops() : 0;
        }

        // One thing a user does, chosen at random.
        void act()
        {
            // The track and its loop count are read once, before the action. Case 10 asks
            // numTracks again rather than trusting them.
            const int track = pick(numTracks());
            const int loops = numLoops(track);
            // Sixteen equally likely outcomes: cases 0 to 14, and default for 15.
            switch (pick(16))
            {
                // Replaces the song with a new one and then loads the saved archive, all between
                // lockProcess and unlockProcess.
                case 0:
                    engine->lockProcess();
                    engine->newSong();
                    engine->loadSong(archive.getFullPathName());
                    engine->unlockProcess();
                    break;
                case 1:
                    engine->newSoundtrackSong(soundtrack.getFullPathName());
                    break;
                case 2:
                    // Tracks 0 and 1 get the audio take, and later tracks the MIDI loop, at a
                    // position from 0 to 599.
                    engine->dragFileToTrack(track, pick(600), (track < 2 ? take : loop).getFullPathName(), "drop", 0,
                                            true, true);
                    break;
                case 3:
                    if (loops > 0)
                        engine->moveLoop(track, pick(loops), pick(600));
                    break;
                // The new length runs from 20 to 219, and the last argument is a coin flip.
                case 4:
                    if (loops > 0)
                        engine->resizeLoop(track, pick(loops), 20 + pick(200), pick(2) == 0);
                    break;
                case 5:
                    if (loops > 0)
                        engine->deleteLoop(track, pick(loops));
                    break;
                case 6:
                    // Each undo and redo is followed by refreshMIDIEvents.
                    engine->getUndoManager().undo();
                    engine->refreshMIDIEvents();
                    break;
                case 7:
                    engine->getUndoManager().redo();
                    engine->refreshMIDIEvents();
                    break;
                case 8:
                    // Only tracks that are not audio tracks get a new instrument.
                    if (auto* t = engine->getTrack(track); t != nullptr && !t->isAudioTrack())
                        engine->setTrackInstrument(track, engine->getInstrument(instruments[pick(instruments.size())]),
                                                   false);
                    break;
                case 9:
                    // Half the time an Audio track, otherwise a random instrument.
                    engine->appendTrack(pick(2) == 0 ? juce::String("Audio") : instruments[pick(instruments.size())]);
                    break;
                case 10:
                    // Only the last track is removed, and only while more than two exist, so
                    // tracks 0 and 1 always remain.
                    if (numTracks() > 2)
                        engine->removeTrack(numTracks() - 1);
                    break;
                case 11:
                    // A whole-number position from 0 to 15, then a coin flip between playing with
                    // recording and without.
                    engine->setCurrentPos((double) pick(16));
                    engine->setPlaybackMode(pick(2) == 0 ? kPlaying : kPlayingNoRecord);
                    break;
                case 12:
                    engine->setPlaybackMode(kStopped);
                    break;
                case 13:
                    if (loops > 0)
                        engine->editLoop(track, pick(loops)); // audition or preview, then stop
                    break;
                case 14:
                    // Volumes run from 0.00 to 0.99, and one call in four mutes the track.
                    engine->setTrackVolume(track, (float) pick(100) / 100.0f);
                    engine->setMuteTrack(track, pick(4) == 0);
                    engine->setVolume((float) pick(100) / 100.0f);
                    break;
                // A negative index means no track is armed, so each pass here arms track 1 or
                // disarms it.
                default:
                    // Armed: the input passes through while stopped, and playing records.
                    engine->setRecordingAudioTrack(engine->getRecordingAudioTrack() < 0 ? 1 : -1);
                    break;
            }
            ++actions;
        }

        juce::File home, soundtrack, take, loop, archive;
        NVManager* engine = nullptr;
        NVScriptedDialogs dialogs;
        AuditioningHost editors;
        juce::StringArray instruments;
        // The fixed seed repeats the sequence of choices from run to run, though how they
        // interleave with the audio thread does not repeat.
        std::mt19937 random { 11 };
        int actions = 0;
    };
}

TEST_F(StressTest, TheCallbackRendersWhileTheUserChangesEverything)
{
    // NADAVO_STRESS_SECONDS sets the length and defaults to 20. A value of 0, or one that is not a
    // number, reads as 0 and is raised to 1.
    const int seconds =
        juce::jmax(1, juce::SystemStats::getEnvironmentVariable("NADAVO_STRESS_SECONDS", "20").getIntValue());
    {
        // Scoped in the inner block, so its destructor joins the thread before the last check and
        // before TearDown kills the engine.
        AudioThread audio(*engine);
        const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        // Each pass does one action, then lets the message loop run for 1 to 4 ms.
        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            act();
            // Timers run (the reset after a preview ends), and playback goes on a while.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1 + pick(4));
        }
        // Playback stops while the audio thread is still rendering; only after that does the
        // thread end.
        engine->setPlaybackMode(kStopped);
        std::printf("%d actions, %d blocks rendered, %d of them sounding; %d auditions, %d previews\n", actions,
                    audio.getBlocks(), audio.getSoundingBlocks(), editors.midiEdits, editors.audioEdits);
        // More than 100 blocks shows the callback kept running through the actions.
        EXPECT_GT(audio.getBlocks(), 100);
        EXPECT_GT(audio.getSoundingBlocks(), 0);
    }
    // Checked after the join: at least one audition or preview happened during the run.
    EXPECT_GT(editors.midiEdits + editors.audioEdits, 0);
}
