/*
 * Tests how the engine turns a composition's placed loops into run-time track events, audio clips
 * and sound. The EventGeneration fixture starts a song with an instrument track and an audio
 * track. Each test writes MIDI or audio files into `temp`, places them as loops with the fixture's
 * `place` in quarter beats, and then reads the result back through `events`, which rebuilds a
 * track's events with `refreshTrackEvents` before listing them. Later tests play the song through
 * `getNextAudioBlock`, check that mixer changes are written back into the composition, and check
 * that a plugin's saved state comes back when a track is rebuilt.
 */
#include "engine/NVAudioTrack.h"
#include "engine/NVManager.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWRhythmicCycle.h"
#include "tests/engine/NVSongFixture.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // A MIDI message with the tick it sits on. It is used both to build files and to read events
    // back, where the engine's timestamps are cut down to whole ticks.
    struct Note
    {
        int tick;
        juce::MidiMessage message;
    };

    // Writes a one-track MIDI file at 480 ticks per quarter note.
    void writeMidi(const juce::File& file, const std::vector<Note>& notes, int endTick)
    {
        juce::MidiMessageSequence track;
        // Taken by value, so each message's timestamp can be set without changing the caller's
        // vector.
        for (auto n : notes)
        {
            n.message.setTimeStamp(n.tick);
            track.addEvent(n.message);
        }
        // The end-of-track event sets the file's length at `endTick`. In the checks below, it
        // lands on the end of each instance.
        auto end = juce::MidiMessage::endOfTrack();
        end.setTimeStamp(endTick);
        track.addEvent(end);
        // Because this helper returns void, a failing ASSERT_TRUE returns only from the helper.
        // The calling test goes on and still fails.
        ASSERT_TRUE(NVTest::writeMidiFile(file, track));
    }

    // A sample generator for `writeAudioFile` that gives 0.5 for every channel and index, so the
    // expected output level is easy to compute.
    float half(int, int)
    {
        return 0.5f;
    }

    // A new song whose composition has an instrument track (0) and an audio track (1).
    struct EventGeneration : NVSongFixture
    {
        // Wrapped so that a fatal failure inside `startSong` stops the test before `engine` or the
        // tracks are used.
        void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSong({ "Tabla", "Audio" })); }

        // The run-time track's events as (tick, message).
        std::vector<Note> events(int track)
        {
            // Rebuilt first so the list reflects every `place` call made so far. EXPECT is used so
            // a failed rebuild is reported while the test still sees whatever events exist.
            EXPECT_TRUE(engine->refreshTrackEvents(track));
            std::vector<Note> result;
            for (auto* holder : engine->getTrack(track)->getEvents())
                result.push_back({ (int) holder->message.getTimeStamp(), holder->message });
            return result;
        }
    };

    std::vector<Note> fourBeatLoop()
    {
        // Notes go in on channels 10 and 3 and the pitch wheel on channel 2. This lets the checks
        // tell that notes are moved to channel 1 while the pitch wheel keeps its own channel.
        return { { 480, juce::MidiMessage::noteOn(10, 38, (juce::uint8) 100) },
                 { 600, juce::MidiMessage::pitchWheel(2, 9000) },
                 { 960, juce::MidiMessage::noteOn(3, 38, (juce::uint8) 0) } };
    }
}

TEST_F(EventGeneration, LoadedTrackTakesTheCompositionTracksSettings)
{
    auto* track = engine->getTrack(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getCaption(), "Tabla"); // "GM" takes the instrument's name
    EXPECT_EQ(juce::String(GetCompositionsMgr()->GetComposition(0)->GetTrack(0)->GetName().data()), "Tabla");
    // A freshly loaded track has volume 1 and pan 0.5. Later tests rely on these defaults when
    // they compute expected levels.
    EXPECT_FLOAT_EQ(track->getVolume(), 1.0f);
    EXPECT_FLOAT_EQ(track->getPan(), 0.5f);
    EXPECT_NE(track->getPlugin(), nullptr);
    EXPECT_TRUE(engine->getTrack(1)->isAudioTrack());
    EXPECT_EQ(engine->getTrack(1)->getPlugin(), nullptr);
}

TEST_F(EventGeneration, AMidiLoopIsFittedToItsInstance)
{
    // 1920 ticks is four quarter notes at 480 ticks each.
    writeMidi(temp.getChildFile("RZ100000.mid"), fourBeatLoop(), 1920);
    place(0, 8, 16, "RZ100000.mid"); // its own speed: four beats over four beats
    place(0, 24, 8, "RZ100000.mid"); // twice as fast

    const auto all = events(0);
    struct Expected
    {
        int tick;
        bool note;
        int channel;
        int velocity;
    };
    // A quarter beat is 120 ticks here (quarter beat 8 maps to 960). The first instance spans 16
    // quarter beats, or 1920 ticks, the same as the file, so file ticks are simply shifted. The
    // second spans 8 quarter beats, or 960 ticks, from 2880, so every file tick is halved. For
    // example, 600 becomes 300 and lands at 3180, and 1920 becomes 960 and lands at 3840.
    const Expected expected[] = {
        { 1440, true, 1, 100 }, // file tick 480 at quarter beat 8: 960 + 480
        { 1560, false, 2, 0 },  // the pitch wheel keeps its channel
        { 1920, true, 1, 0 },   // velocity 0 stays a note event with velocity 0, on channel 1
        { 2880, false, 0, 0 },  // end of track: the instance's end, also the next one's start
        { 3120, true, 1, 100 }, // 2880 + 480 / 2
        { 3180, false, 2, 0 },  { 3360, true, 1, 0 }, { 3840, false, 0, 0 },
    };
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(all[i].tick, expected[i].tick) << i;
        EXPECT_EQ(all[i].message.isNoteOnOrOff(), expected[i].note) << i;
        // A channel of 0 means no channel check. This covers the end-of-track meta events, which
        // carry no channel.
        if (expected[i].channel > 0)
        {
            EXPECT_EQ(all[i].message.getChannel(), expected[i].channel) << i;
        }
        if (expected[i].note)
        {
            EXPECT_EQ(all[i].message.getVelocity(), expected[i].velocity) << i;
        }
    }
    EXPECT_TRUE(all[3].message.isEndOfTrackMetaEvent());
    // Loop bounds are in quarter beats. The second instance runs from 24 to 24 + 8 = 32.
    EXPECT_EQ(engine->refreshTrackLoops(0), 2);
    EXPECT_EQ(engine->getTrack(0)->getLoop(0)->start, 8);
    EXPECT_EQ(engine->getTrack(0)->getLoop(1)->end, 32);
}

TEST_F(EventGeneration, LoopsThatAddNothing)
{
    // Both the note and the end of track sit at tick 0, so the file has no length.
    writeMidi(temp.getChildFile("RZ100000.mid"), { { 0, juce::MidiMessage::noteOn(1, 40, (juce::uint8) 90) } }, 0);
    temp.getChildFile("RZ100001.mid").replaceWithText("not a MIDI file");
    place(0, 0, 8, "RZ100000.mid");  // every event at time 0
    place(0, 8, 8, "RZ100001.mid");  // unreadable
    place(0, 16, 8, "RZ100002.mid"); // missing
    place(1, 0, 8, "RZ100003.wav");  // missing audio
    writeMidi(temp.getChildFile("RZ100004.mid"), fourBeatLoop(), 1920);
    place(0, 24, 16, "RZ100004.mid"); // the rest of the track still plays
    const auto all = events(0);
    ASSERT_FALSE(all.empty());
    // Only the fifth instance contributes. It starts at quarter beat 24 (tick 2880), and its first
    // note is at file tick 480.
    EXPECT_EQ(all.front().tick, 2880 + 480);
    // The note-on, the pitch wheel, the velocity-0 note and end-of-track from `fourBeatLoop`.
    EXPECT_EQ(all.size(), 4u);
    EXPECT_TRUE(events(1).empty());
    EXPECT_EQ(static_cast<NVAudioTrack*>(engine->getTrack(1))->getNumClips(), 0);
}

TEST_F(EventGeneration, AQuantizedTwinPlaysInPlaceOfItsFile)
{
    writeMidi(temp.getChildFile("RZ100000.mid"), fourBeatLoop(), 1920);
    // The `_quant` file beside `RZ100000.mid` holds a single note 45 at tick 480.
    writeMidi(temp.getChildFile("RZ100000_quant.mid"), { { 480, juce::MidiMessage::noteOn(1, 45, (juce::uint8) 70) } },
              1920);
    place(0, 0, 16, "RZ100000.mid");
    const auto all = events(0);
    // The twin's one note plus its end-of-track. None of `fourBeatLoop`'s events appear.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].message.getNoteNumber(), 45);
    EXPECT_EQ(all[0].tick, 480);
}

TEST_F(EventGeneration, AudioLoopsBecomeSampleRanges)
{
    // Two channels of 30000 samples at 44100 Hz, every sample 0.5.
    ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100000.wav"), 2, 30000, 44100, half));
    place(1, 4, 4, "RZ100000.wav"); // quarter beats 4..8 at 120 bpm
    place(1, 1, 2, "RZ100000.wav"); // tick 120 starts at 5512.5, truncated
    // An audio track produces clips, not MIDI events.
    EXPECT_TRUE(events(1).empty());
    auto* audio = static_cast<NVAudioTrack*>(engine->getTrack(1));
    ASSERT_EQ(audio->getNumClips(), 2);
    struct Range
    {
        juce::uint64 start, end;
    };
    // At 120 bpm a quarter beat is 5512.5 samples. Quarter beat 1 gives 5512.5, truncated to 5512,
    // and quarter beat 3 gives 16537.5, truncated to 16537. Quarter beats 4 and 8 give 22050 and
    // 44100 exactly. The instance at quarter beat 1 comes first even though it was placed second.
    const Range expected[] = { { 5512, 16537 }, { 22050, 44100 } }; // in the composition's order
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(audio->getClip(i).start, expected[i].start) << i;
        EXPECT_EQ(audio->getClip(i).end, expected[i].end) << i;
        EXPECT_TRUE(audio->getClip(i).path.endsWith("/Songs/temp/RZ100000.wav")) << audio->getClip(i).path;
    }
    // Both clips refer to one file.
    EXPECT_EQ(audio->getNumFiles(), 1);

    // An audio loop on an instrument track adds nothing.
    place(0, 0, 4, "RZ100000.wav");
    EXPECT_TRUE(events(0).empty());
}

namespace
{
    // Plays the song from the start through the engine's audio callback and returns the output.
    juce::AudioBuffer<float> playFromStart(NVManager& engine, int blocks)
    {
        // Stopping first and then moving to 0 makes every call start at sample 0, even if an
        // earlier call left the position elsewhere.
        engine.setPlaybackMode(kStopped);
        engine.setCurrentPos(0.0);
        engine.setPlaybackMode(kPlayingNoRecord);
        // 400 blocks of 512 is 204800 samples, which covers the MIDI loop's end at 176400.
        juce::AudioBuffer<float> all(2, blocks * 512), block(2, 512);
        for (int b = 0; b < blocks; ++b)
        {
            block.clear();
            engine.getNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, 512));
            for (int c = 0; c < 2; ++c)
                all.copyFrom(c, b * 512, block, c, 0, 512);
        }
        engine.setPlaybackMode(kStopped);
        return all;
    }
}

TEST_F(EventGeneration, ASongPlaysItsAudioAndInstrumentLoopsWhereTheyLie)
{
    // Gives the engine its sample rate and block size before it is played through the callback.
    engine->prepareToPlay(512, 44100.0); // as the device does
    ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100000.wav"), 2, 30000, 44100, half));
    std::vector<Note> strokes;
    for (int beat = 0; beat < 4; ++beat)
    {
        strokes.push_back({ beat * 480, juce::MidiMessage::noteOn(1, 38, (juce::uint8) 110) });
        strokes.push_back({ beat * 480 + 240, juce::MidiMessage::noteOff(1, 38) });
    }
    writeMidi(temp.getChildFile("RZ100001.mid"), strokes, 1920);
    place(1, 4, 4, "RZ100000.wav");   // samples 22050 to 44100
    // Quarter beat 16 is 16 × 5512.5 = 88200, and quarter beat 32 is 176400.
    place(0, 16, 16, "RZ100001.mid"); // beats 4 to 8: samples 88200 to 176400
    ASSERT_TRUE(engine->refreshTrackEvents(0));
    ASSERT_TRUE(engine->refreshTrackEvents(1));

    auto out = playFromStart(*engine, 400);
    // The file's 0.5 is scaled only by the song's volume, since the track keeps volume 1 and pan
    // 0.5.
    const float volume = engine->getCurrentSong()->getVolume();
    EXPECT_EQ(out.getMagnitude(0, 22050), 0.0f) << "nothing before the clip's first sample";
    EXPECT_NEAR(out.getSample(0, 22050), 0.5f * volume, 1e-4); // inside a block
    EXPECT_NEAR(out.getSample(1, 44099), 0.5f * volume, 1e-4);
    EXPECT_EQ(out.getMagnitude(44100, 88200 - 44100), 0.0f) << "silence between the clip and the loop";
    for (int beat = 4; beat < 8; ++beat) // each stroke sounds on its beat
        EXPECT_GT(out.getMagnitude(beat * 22050 + 512, 4000), 0.01f) << beat;

    // The mute stays in place for the next play, and the process lock below is added on top of it.
    engine->getTrack(1)->setMute(true);
    out = playFromStart(*engine, 400);
    EXPECT_EQ(out.getMagnitude(0, 88200), 0.0f) << "the muted audio track is silent";
    EXPECT_GT(out.getMagnitude(88200, 88200), 0.01f);

    // The lock is held for the whole play and released only afterwards.
    engine->lockProcess();
    out = playFromStart(*engine, 400);
    EXPECT_EQ(out.getMagnitude(0, out.getNumSamples()), 0.0f) << "the process lock silences everything";
    engine->unlockProcess();
}

TEST_F(EventGeneration, MixerSettingsGoToTheCompositionAndTheSong)
{
    auto* stored = GetCompositionsMgr()->GetComposition(0)->GetTrack(0);
    // Cleared first, so the check that follows shows `setTrackVolume` alone marks the song
    // modified.
    engine->setSongModified(false);
    EXPECT_TRUE(engine->setTrackVolume(0, 0.25f));
    EXPECT_TRUE(engine->isSongModified());
    EXPECT_FLOAT_EQ(stored->GetFloat(TWInstrumentTrack::Volume), 0.25f);
    EXPECT_FLOAT_EQ(engine->getTrackVolume(0), 0.25f);

    // Solo is set on the run-time track directly, so the test can see `setMuteTrack` clear it.
    engine->getTrack(0)->setSolo(true);
    EXPECT_TRUE(engine->setMuteTrack(0, true));
    EXPECT_TRUE(stored->GetMute());
    EXPECT_TRUE(engine->getMuteTrack(0));
    EXPECT_FALSE(engine->getTrack(0)->isSolo()); // muting clears solo

    engine->setTrackCaption(0, "Left hand");
    EXPECT_EQ(juce::String(stored->GetName().data()), "Left hand");
    EXPECT_EQ(engine->getTrack(0)->getCaption(), "Left hand");

    EXPECT_TRUE(engine->setVolume(0.6f));
    EXPECT_FLOAT_EQ(GetCompositionsMgr()->GetComposition(0)->GetVolume(), 0.6f);
    EXPECT_FLOAT_EQ(engine->getVolume(), 0.6f);

    // The song has only tracks 0 and 1, so index 7 is refused with false.
    EXPECT_FALSE(engine->setTrackVolume(7, 0.5f));
    EXPECT_FALSE(engine->setMuteTrack(7, true));
}

TEST_F(EventGeneration, EngineStatesAreSavedInTheCompositionAndRestoredWithTheTrack)
{
    auto* tabla = engine->getTrack(0)->getPlugin();
    ASSERT_NE(tabla, nullptr);
    // A program other than the default 0, so the reload below can show the state was restored.
    tabla->setCurrentProgram(3);
    ASSERT_TRUE(engine->saveEffectsState());
    auto* stored = GetCompositionsMgr()->GetComposition(0)->GetTrack(0);
    const juce::String saved(stored->GetSavedEngineState().data());
    EXPECT_TRUE(saved.startsWith("M?")) << saved;
    // The audio track has no plugin, so it saves an empty state.
    EXPECT_EQ(GetCompositionsMgr()->GetComposition(0)->GetTrack(1)->GetSavedEngineState().length(), 0u); // audio

    // A track built again from the composition gets its engine back in that state.
    auto& song = *engine->getCurrentSong();
    // The run-time track is removed and then rebuilt from the stored composition track at the same
    // index.
    song.removeTrack(0);
    auto* reloaded = engine->loadTrack(song, "Tabla", stored, 0);
    ASSERT_NE(reloaded->getPlugin(), nullptr);
    EXPECT_EQ(reloaded->getPlugin()->getCurrentProgram(), 3);

    // A state saved for another engine file is not applied.
    stored->SetSavedEngineState(RWCString(("/usr/lib/vst3/Other.vst3" + saved.substring(1)).toRawUTF8()));
    song.removeTrack(0);
    reloaded = engine->loadTrack(song, "Tabla", stored, 0);
    // The state is ignored, so the plugin stays at its default program 0.
    EXPECT_EQ(reloaded->getPlugin()->getCurrentProgram(), 0);
}

TEST_F(EventGeneration, AMidiFileWithoutTracksAddsNothing)
{
    // A file with timing information but no tracks at all.
    juce::MidiFile empty;
    empty.setTicksPerQuarterNote(480);
    const auto file = temp.getChildFile("RZ100000.mid");
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(empty.writeTo(out));
    }
    place(0, 0, 8, "RZ100000.mid");
    EXPECT_TRUE(events(0).empty());
}

TEST_F(EventGeneration, ClipAreasOfOlderSongsSelectPartOfTheFile)
{
    std::vector<Note> notes;
    for (int t : { 480, 960, 1440, 1600 })
        notes.push_back({ t, juce::MidiMessage::noteOn(1, 40, (juce::uint8) 90) });
    writeMidi(temp.getChildFile("RZ100000.mid"), notes, 1920);

    struct Case
    {
        bool linkedToItself;
        std::vector<int> ticks;
    };
    // The selected area runs from file tick 480 to 1440. Unlinked, those 960 ticks are stretched
    // over 1920, doubling each offset: 480 maps to 0, 960 to 960, and 1440 to 1920. Linked, the
    // offsets are only shifted: 480 maps to 0, 960 to 480, and 1440 to 960. The note at 1600 lies
    // outside the area in both cases.
    const Case cases[] = {
        { false, { 0, 960, 1920 } }, // 0.25 to 0.75 stretched over the instance
        { true, { 0, 480, 960 } },   // linked to itself: played at its own speed
    };
    for (const auto& c : cases)
    {
        // Each case rebuilds composition 0 from empty, so no instance or link carries over from
        // the previous case.
        GetCompositionsMgr()->ClearComposition(0);
        auto* composition = GetCompositionsMgr()->GetComposition(0);
        ASSERT_EQ(composition->AddInstrumentTrack("GM", 0, "Tabla", 0, 4, 100, 0), 1);
        // An instance of 16 quarter beats, or 1920 ticks, starting at 0.
        auto* loop = GetCompositionsMgr()->AddTrackItem(0, 0, 16);
        ASSERT_NE(loop, nullptr);
        loop->SetUnderlyingName("RZ100000.mid");
        loop->SetClipArea(LMFraction(25075));
        loop->SetTrackLink(c.linkedToItself ? loop : nullptr);

        std::vector<int> ticks;
        // Only note-ons are kept, which drops end-of-track and any other events.
        for (auto& e : events(0))
            if (e.message.isNoteOn())
                ticks.push_back(e.tick);
        EXPECT_EQ(ticks, c.ticks) << c.linkedToItself;
    }
}
