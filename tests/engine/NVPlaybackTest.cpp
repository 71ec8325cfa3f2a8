/*
 * Checks NVPlayback's block renderer against a song at 120 bpm and 480 ticks per beat, rendered
 * one 512-sample block at a time at 44.1 kHz. The fixture fills a stereo device buffer with a
 * constant input and calls renderBlock on it. MIDI tracks drive NVFakeEngine, which keeps each
 * block's events with their sample offsets in `blocks` and writes a constant output that the tests
 * read back. Mode, position, preview buffer and recording settings are set before render, since
 * each render reads them. The tests cover the process lock, input pass-through, previews, recorder
 * start, tick bookkeeping, MIDI controllers, pitch shift, muting, meters, audio clips and the
 * audition track.
 */
#include "engine/NVPlayback.h"
#include "engine/NVAudioTrack.h"
#include "engine/NVMidiTrack.h"
#include "engine/NVPlayHead.h"
#include "engine/NVSong.h"
#include "sound/NVInstrument.h"
#include "tests/engine/NVFakeEngine.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // The same rate and block size go to every track's setPlugin and prepareToPlay. The tick
    // arithmetic in the expectations holds only while all of them agree: 960 ticks per second
    // times 512/44100 s is about 11.15 ticks per block.
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;

    // A song at 120 bpm with full master volume, played block by block at 44.1 kHz.
    struct PlaybackTest : ::testing::Test
    {
        PlaybackTest()
            : song(1.0f, "", 0.0f, 120, 4)
            , device(2, kBlock)
        {
            // The fixture prepares the playback once. PitchShiftAndVolume builds its own
            // NVPlayback and prepares it the same way before rendering.
            playback.prepare(kRate, kBlock);
        }

        // One device block; the buffer starts out holding `input` on every channel.
        void render(float input = 0.0f)
        {
            // The constant `input` stands for the audio input. A test sees it in the output only
            // when playback passes it through, as it does while stopped with a track armed.
            for (int c = 0; c < device.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill(device.getWritePointer(c), input, kBlock);
            // Each call renders the whole buffer from sample 0, so the play position moves by
            // exactly kBlock per call (512, then 1024).
            playback.renderBlock(juce::AudioSourceChannelInfo(&device, 0, kBlock), &song);
        }

        // A track with a fake engine; `note`, when given, plays at tick 0.
        NVMidiTrack* addMidiTrack(NVFakeEngine*& engine, int outputs = 2, int note = -1)
        {
            auto* track = new NVMidiTrack();
            song.appendTrack(track);
            engine = new NVFakeEngine(outputs);
            track->setPlugin(engine, kRate, kBlock);
            track->prepareToPlay(kRate, kBlock);
            // The note at tick 0 gives the engine something to play, so the track is not skipped
            // as idle. publishEvents follows addMessage in every test before rendering.
            if (note >= 0)
            {
                track->addMessage(0, 0x90, note, 100);
                track->publishEvents();
            }
            return track;
        }

        NVSong song;
        NVPlayback playback;
        juce::AudioBuffer<float> device;
    };

    // Collects, in order, every message the engine got at one sample offset in a block. An empty
    // result means nothing landed there.
    std::vector<juce::MidiMessage> messagesAt(const std::vector<NVFakeEngine::Event>& block, int offset)
    {
        std::vector<juce::MidiMessage> result;
        for (auto& e : block)
            if (e.offset == offset)
                result.push_back(e.message);
        return result;
    }

    // Returns the first pitch-wheel value in the block, or -1 when there is none. Later wheels are
    // ignored, so tests that care about duplicates count wheels themselves.
    int pitchWheelOf(const std::vector<NVFakeEngine::Event>& block)
    {
        for (auto& e : block)
            if (e.message.isPitchWheel())
                return e.message.getPitchWheelValue();
        return -1;
    }

    // Unlike pitchWheelOf, this keeps the last value, so a controller sent twice in one block
    // reports its final value. Returns -1 when the controller is absent.
    int controller(const std::vector<NVFakeEngine::Event>& block, int number)
    {
        int value = -1;
        for (auto& e : block)
            if (e.message.isControllerOfType(number))
                value = e.message.getControllerValue();
        return value;
    }
}

TEST_F(PlaybackTest, ProcessLockSilencesEveryModeEvenMonitoring)
{
    NVFakeEngine* engine = nullptr;
    addMidiTrack(engine, 2, 60);
    // Arming track 1 would pass the 0.7 input through while stopped, as the next test shows. The
    // lock must silence that case as well as every playing mode.
    playback.setRecordingTrack(1);
    playback.setProcessLocked(true);
    for (auto mode : { kStopped, kPlaying, kPreviewing, kAuditioning, kPlayingNoRecord })
    {
        playback.setMode(mode);
        render(0.7f);
        EXPECT_EQ(device.getMagnitude(0, kBlock), 0.0f) << mode;
    }
    // Under the lock the engine is never called at all; its output is not merely discarded.
    EXPECT_TRUE(engine->blocks.empty());
}

TEST_F(PlaybackTest, StoppedPassesTheInputOnlyWhileATrackIsArmed)
{
    // With no track armed, the 0.7 input does not reach the output. Track 1 needs no track object
    // to be armed here.
    render(0.7f);
    EXPECT_EQ(device.getMagnitude(0, kBlock), 0.0f);
    playback.setRecordingTrack(1);
    render(0.7f);
    EXPECT_FLOAT_EQ(device.getSample(1, 100), 0.7f);
}

TEST_F(PlaybackTest, PreviewPlaysToItsEndThenStops)
{
    struct Case
    {
        int length;
        int blocksBeforeStop;
    };
    // For length 1000 the second block plays samples 512..999, the position passes the end, and
    // the mode stops after two blocks. For 1024 the position after two blocks equals the length,
    // so one more silent block is needed before the stop.
    for (const Case c : { Case { 1000, 2 }, Case { 1024, 3 } }) // a position equal to the length does not stop yet
    {
        juce::AudioBuffer<float> preview(1, c.length);
        for (int i = 0; i < c.length; ++i)
            preview.setSample(0, i, (float) (i + 1) / 2048.0f);
        playback.setPreviewBuffer(&preview);
        playback.setPosition(0, 0, 0.0);
        playback.setMode(kPreviewing);

        render();
        EXPECT_FLOAT_EQ(device.getSample(0, 0), 1.0f / 2048.0f);
        EXPECT_FLOAT_EQ(device.getSample(1, 511), 512.0f / 2048.0f); // mono preview on both channels
        EXPECT_EQ(playback.getPlayPosition(), 512u);
        render();
        // `rest` is how many preview samples the second block still gets: 488 for length 1000 and
        // 512 for 1024. Anything after them in that block must be silent.
        const int rest = juce::jmin(kBlock, c.length - kBlock);
        EXPECT_FLOAT_EQ(device.getSample(0, rest - 1), (float) c.length / 2048.0f);
        if (rest < kBlock)
        {
            EXPECT_EQ(device.getMagnitude(0, rest, kBlock - rest), 0.0f);
        }
        for (int b = 2; b < c.blocksBeforeStop; ++b)
        {
            EXPECT_EQ(playback.getMode(), kPreviewing) << c.length;
            render();
            EXPECT_EQ(device.getMagnitude(0, kBlock), 0.0f);
        }
        // Reaching the end also rewinds, so play position and beat position are both 0 again.
        EXPECT_EQ(playback.getMode(), kStopped) << c.length;
        EXPECT_EQ(playback.getPlayPosition(), 0u);
        EXPECT_EQ(playback.getPositionInBeats(), 0.0);
    }
    // Previewing with no buffer outputs silence and does not pass the 0.3 input through.
    playback.setPreviewBuffer(nullptr);
    playback.setMode(kPreviewing);
    render(0.3f);
    EXPECT_EQ(device.getMagnitude(0, kBlock), 0.0f); // no preview: silence
}

TEST_F(PlaybackTest, RecordingStartsOnlyOnAVoiceTrackFromItsStartTick)
{
    struct Case
    {
        int track;
        juce::int64 start;
        juce::int64 stop;
        TLPlaybackMode mode;
        bool records;
    };
    // Track 0 is never recorded, -1 arms nothing, and kPlayingNoRecord suppresses recording. A
    // start at tick 4800 is not reached in a first block that ends at tick 11. A stop at tick 960
    // still lies beyond this block, so recording runs.
    const Case cases[] = {
        { 1, 0, 0, kPlaying, true },     { 0, 0, 0, kPlaying, false }, // the soundtrack is never recorded
        { -1, 0, 0, kPlaying, false },   { 1, 0, 0, kPlayingNoRecord, false },
        { 1, 4800, 0, kPlaying, false }, // not yet at the start tick
        { 1, 0, 960, kPlaying, true },
    };
    for (const auto& c : cases)
    {
        // The recorder start and the level ring are cleared for each case, so entries from the
        // previous case are not counted.
        playback.clearRecorderStart();
        playback.resetLevelRing();
        // At 128 samples per entry, one 512-sample block writes 4 level entries while recording
        // and none otherwise.
        playback.setSamplesPerLevelEntry(128);
        playback.setRecordingTrack(c.track);
        playback.setRecordingTicks(c.start, c.stop);
        playback.setPosition(0, 0, 0.0);
        playback.setMode(c.mode);
        render(-0.25f);
        EXPECT_EQ(playback.recorderShouldRun(), c.records) << c.track << " " << c.start;
        EXPECT_EQ(playback.getLevelRingIndex(), c.records ? 4 : 0);
        if (c.records)
        {
            EXPECT_FLOAT_EQ(playback.getLevelRingEntry(0), 0.5f); // two channels of |-0.25|
        }
    }
}

TEST_F(PlaybackTest, BlocksAdvanceTicksSamplesAndBeatsTogether)
{
    playback.setMode(kPlaying);
    render();
    EXPECT_EQ(playback.getLastTick(), 11); // 480 * 2 * 512 / 44100 = 11.15
    EXPECT_EQ(playback.getPlayPosition(), 512u);
    // Beats are the last whole tick over 480, so 11 ticks give 11/480 beats rather than the exact
    // sample time.
    EXPECT_DOUBLE_EQ(playback.getPositionInBeats(), 11.0 / 480.0);
    render();
    // 1024 samples come to about 22.29 ticks, which truncates to 22.
    EXPECT_EQ(playback.getLastTick(), 22);
    EXPECT_EQ(playback.getPlayPosition(), 1024u);
}

TEST_F(PlaybackTest, MidiTrackBlockCarriesControllersAndEventsAtTheirOffsets)
{
    NVFakeEngine* engine = nullptr;
    auto* track = addMidiTrack(engine);
    track->setPan(0.5f);
    // With 11 ticks per block, tick 5 maps to offset 512 * 5 / 11 = 232. The note at tick 11 falls
    // on the block's end and belongs to the next block.
    track->addMessage(0, 0x90, 60, 100);
    track->addMessage(5, 0x80, 60, 0);
    track->addMessage(11, 0x90, 62, 100); // exactly the first block's end tick
    track->publishEvents();
    playback.setMode(kPlaying);
    render();

    ASSERT_EQ(engine->blocks.size(), 1u);
    const auto& first = engine->blocks[0];
    // Each block opens at offset 0 with six controllers on channel 1. A pan of 0.5 gives
    // controller 10 at 63. Then come controllers 101 and 100 at 0, controller 6 at 8, and 101 and
    // 100 at 127.
    const int expected[][2] = { { 10, 63 }, { 101, 0 }, { 100, 0 }, { 6, 8 }, { 101, 127 }, { 100, 127 } };
    ASSERT_GE(first.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(first[(size_t) i].offset, 0);
        EXPECT_EQ(first[(size_t) i].message.getChannel(), 1);
        EXPECT_TRUE(first[(size_t) i].message.isControllerOfType(expected[i][0])) << i;
        EXPECT_EQ(first[(size_t) i].message.getControllerValue(), expected[i][1]) << i;
    }
    EXPECT_EQ(pitchWheelOf(first), -1);         // not a drum kit
    EXPECT_EQ(messagesAt(first, 0).size(), 8u); // six controllers, the note and the volume
    ASSERT_EQ(messagesAt(first, 512 * 5 / 11).size(), 1u);
    EXPECT_TRUE(messagesAt(first, 512 * 5 / 11)[0].isNoteOff());
    // A track volume of 1.0 reaches controller 7 as 127.
    EXPECT_EQ(controller(first, 7), 127);

    render();
    ASSERT_EQ(engine->blocks.size(), 2u);
    bool found = false;
    for (auto& e : engine->blocks[1])
        if (e.message.isNoteOn())
            found = e.offset == 0 && e.message.getNoteNumber() == 62;
    EXPECT_TRUE(found) << "the event at the end tick plays at the start of the next block";
}

TEST_F(PlaybackTest, PitchShiftAndVolume)
{
    NVInstrument kit;
    kit.drumKit = true;
    NVInstrument keys;

    struct Case
    {
        NVInstrument* instrument;
        int shift;
        float volume;
        int volumeController;
        int wheel;
        int note;
        int cc7;
    };
    // For a kit the shift becomes a pitch wheel of shift * 16383 / 16 + 8191, clamped to 0..16383,
    // and the note stays 60: shift 1 gives 1023 + 8191 = 9214, and -12 gives -4096, which clamps
    // to 0. Other instruments move the note instead (60 + 2 = 62, 60 - 3 = 57). For them
    // controller 7 is 80 * volume + 60, or 80 * CC7 / 127 + 60 when the loop sends a volume
    // controller (64 gives 40 + 60 = 100).
    const Case cases[] = {
        { &kit, 12, 1.0f, -1, 16383, 60, 127 }, // 12 * 16383 / 16 + 8191 clamps to 16383
        { &kit, -12, 1.0f, -1, 0, 60, 127 },    { &kit, 0, 1.0f, -1, 8191, 60, 127 },
        { &kit, 1, 1.0f, -1, 9214, 60, 127 },   { &keys, 2, 0.5f, -1, -1, 62, 100 }, // 80 * 0.5 + 60
        { &keys, -3, 1.0f, 64, -1, 57, 100 },                                        // 80 * 64 / 127 = 40.3 -> 40, + 60
    };
    for (const auto& c : cases)
    {
        // A fresh song and a fresh NVPlayback for each case keep the previous instrument's
        // controllers and wheels out of this block.
        NVSong fresh(1.0f, "", 0.0f, 120, 4);
        auto* track = new NVMidiTrack();
        fresh.appendTrack(track);
        auto* engine = new NVFakeEngine();
        track->setPlugin(engine, kRate, kBlock);
        track->setInstrument(c.instrument);
        track->setPitchShift(c.shift);
        track->setVolume(c.volume);
        if (c.volumeController >= 0)
        {
            auto cc = juce::MidiMessage::controllerEvent(1, 7, c.volumeController);
            cc.setTimeStamp(0);
            track->addMessage(cc);
        }
        // This is the loop's own wheel at tick 1. A shifted kit replaces it with the computed
        // wheel. An unshifted kit sends both, the computed 8191 first, which is why pitchWheelOf
        // sees 8191. Other instruments send only this wheel.
        auto bend = juce::MidiMessage::pitchWheel(1, 100);
        bend.setTimeStamp(1);
        track->addMessage(bend);
        track->addMessage(2, 0x90, 60, 90);
        track->publishEvents();

        NVPlayback p;
        p.prepare(kRate, kBlock);
        p.setMode(kPlaying);
        p.renderBlock(juce::AudioSourceChannelInfo(&device, 0, kBlock), &fresh);
        ASSERT_EQ(engine->blocks.size(), 1u);
        const auto& block = engine->blocks[0];

        int wheels = 0, note = -1;
        for (auto& e : block)
        {
            wheels += e.message.isPitchWheel() ? 1 : 0;
            if (e.message.isNoteOn())
                note = e.message.getNoteNumber();
        }
        if (c.wheel >= 0)
        {
            EXPECT_EQ(pitchWheelOf(block), c.wheel) << c.shift;
            EXPECT_EQ(wheels, c.shift != 0 ? 1 : 2) << "a shifted kit drops its loops' pitch wheel";
        }
        else
        {
            EXPECT_EQ(wheels, 1) << "other instruments keep their pitch wheel";
        }
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(controller(block, 7), c.cc7);
    }
}

TEST_F(PlaybackTest, SilentAndMutedMidiTracksDoNotCallTheirEngines)
{
    NVFakeEngine* idle = nullptr;
    // One track has no events and the other has a note but is muted. Neither engine is called, and
    // the output stays silent.
    addMidiTrack(idle); // no events
    NVFakeEngine* muted = nullptr;
    auto* track = addMidiTrack(muted);
    track->addMessage(0, 0x90, 60, 100);
    track->publishEvents();
    track->setMute(true);
    playback.setMode(kPlaying);
    render();
    EXPECT_TRUE(idle->blocks.empty());
    EXPECT_TRUE(muted->blocks.empty());
    EXPECT_EQ(device.getMagnitude(0, kBlock), 0.0f);
}

TEST_F(PlaybackTest, MonoEngineOnAStereoDeviceFillsOnlyTheFirstChannel)
{
    NVFakeEngine* engine = nullptr;
    // A one-output engine fills only channel 0, with the fake engine's 0.5. Channel 1 is not
    // filled with a copy.
    addMidiTrack(engine, 1, 60);
    playback.setMode(kPlaying);
    render();
    EXPECT_FLOAT_EQ(device.getSample(0, 10), 0.5f);
    EXPECT_EQ(device.getMagnitude(1, 0, kBlock), 0.0f);
}

TEST_F(PlaybackTest, MasterVolumeAndLevel)
{
    NVFakeEngine* engine = nullptr;
    addMidiTrack(engine, 2, 60);
    // A master volume of 0.5 halves the engine's 0.5 to 0.25. The track meter reads the peak
    // before the master volume times 42 (21). The master meter reads the peak after it times 70
    // (17.5 truncated to 17).
    song.setVolume(0.5f);
    playback.setMode(kPlayingNoRecord);
    render();
    EXPECT_FLOAT_EQ(device.getSample(1, 300), 0.25f);
    EXPECT_EQ(song.getTrack(0)->getLevel(), 21); // 0.5 * 42, before the master volume
    EXPECT_EQ(playback.getMasterLevel(), 17);    // 0.25 * 70
}

namespace
{
    // Constant 0.5 on the left and 0.25 on the right, so each expected value shows its gain
    // directly.
    float leftHalf(int channel, int)
    {
        return channel == 0 ? 0.5f : 0.25f;
    }

    struct AudioPlayback : PlaybackTest
    {
        void SetUp() override
        {
            // Each test writes its 4000-sample stereo file into a fresh home folder. SetUp runs
            // after the fixture constructor, so playback is already prepared.
            file = NVTest::freshHome().getChildFile("take.wav");
            ASSERT_TRUE(NVTest::writeAudioFile(file, 2, 4000, kRate, leftHalf));
        }

        // Renders blocks from sample 0 and returns the left and right value at each
        // block's start; `whole` receives every sample rendered.
        std::vector<std::pair<float, float>> play(NVAudioTrack* track, int blocks)
        {
            // The track is prepared and its events published on every call, and the position is
            // reset, so each call plays the clip from sample 0 with the current settings.
            track->prepareToPlay(kRate, kBlock);
            track->publishEvents();
            playback.setPosition(0, 0, 0.0);
            playback.setMode(kPlaying);
            std::vector<std::pair<float, float>> starts;
            whole.setSize(2, blocks * kBlock);
            for (int b = 0; b < blocks; ++b)
            {
                render();
                starts.emplace_back(device.getSample(0, 0), device.getSample(1, 0));
                for (int c = 0; c < 2; ++c)
                    whole.copyFrom(c, b * kBlock, device, c, 0, kBlock);
            }
            return starts;
        }
        juce::File file;
        juce::AudioBuffer<float> whole;
    };
}

TEST_F(AudioPlayback, AClipIsHeardFromItsFirstSampleToItsLast)
{
    for (int trackIndex : { 0, 1 }) // the soundtrack's track and another
    {
        // For index 1 a placeholder track is appended first, so the clip's track really sits at
        // index 1.
        if (trackIndex == 1)
            song.appendTrack(new NVAudioTrack());
        auto* track = new NVAudioTrack(trackIndex);
        song.appendTrack(track);
        // The clip covers samples 1000 to 2999. Volume 0.8 turns the file's 0.5 and 0.25 into 0.4
        // and 0.2.
        track->addAudioFile(1000, 3000, file.getFullPathName());
        track->setVolume(0.8f);

        const auto starts = play(track, 7);
        EXPECT_EQ(starts[0].first, 0.0f);
        EXPECT_EQ(starts[1].first, 0.0f);         // 512: before the clip
        EXPECT_NEAR(starts[2].first, 0.4f, 1e-4); // 1024: inside it
        EXPECT_NEAR(starts[2].second, 0.2f, 1e-4);
        EXPECT_NEAR(starts[5].first, 0.4f, 1e-4); // 2560: 440 samples left of the clip
        EXPECT_EQ(starts[6].first, 0.0f);         // 3072: after the clip
        // Inside blocks 1 and 5: from sample 1000 to sample 2999.
        EXPECT_EQ(whole.getMagnitude(0, 1000), 0.0f);
        EXPECT_NEAR(whole.getSample(0, 1000), 0.4f, 1e-4);
        EXPECT_NEAR(whole.getSample(1, 1000), 0.2f, 1e-4);
        EXPECT_NEAR(whole.getSample(0, 2999), 0.4f, 1e-4);
        EXPECT_EQ(whole.getMagnitude(3000, 7 * kBlock - 3000), 0.0f);
        // All tracks are removed, so the second pass starts from an empty song.
        while (song.getNumTracks() > 0)
            song.removeTrack(0);
    }
}

TEST_F(AudioPlayback, PanMuteAndVolume)
{
    auto* track = new NVAudioTrack(1);
    song.appendTrack(new NVAudioTrack());
    song.appendTrack(track);
    track->addAudioFile(0, 4000, file.getFullPathName());

    struct Case
    {
        float pan;
        float volume;
        bool mute;
        float left;
        float right;
    };
    // The expectations fit a left gain of min(1, 2 * (1 - pan)) and a right gain of min(1, 2 *
    // pan), each times the volume. For example, pan 0.25 at volume 0.5 gives left 0.5 * 1 * 0.5 =
    // 0.25 and right 0.25 * 0.5 * 0.5 = 0.0625.
    const Case cases[] = {
        { 0.5f, 1.0f, false, 0.5f, 0.25f }, { 0.0f, 1.0f, false, 0.5f, 0.0f },
        { 1.0f, 1.0f, false, 0.0f, 0.25f }, { 0.25f, 0.5f, false, 0.25f, 0.0625f }, // right gain min(1, 0.5)
        { 0.5f, 1.0f, true, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        track->setPan(c.pan);
        track->setVolume(c.volume);
        track->setMute(c.mute);
        const int levelBefore = track->getLevel();
        const auto starts = play(track, 1);
        EXPECT_NEAR(starts[0].first, c.left, 1e-4) << c.pan;
        EXPECT_NEAR(starts[0].second, c.right, 1e-4) << c.pan;
        // A muted track renders nothing and its meter keeps its last level.
        const int expectedLevel = c.mute ? levelBefore : (int) (juce::jmax(c.left, c.right) * 42.0f);
        EXPECT_EQ(track->getLevel(), expectedLevel) << c.pan;
    }
}

TEST_F(PlaybackTest, WithoutAPreviewBufferTheAuditionTrackPlaysFromItsTick)
{
    // An audition track with index -1 is not part of the song. It reaches playback only through
    // setAudition, along with its own play head started at 120 bpm.
    NVMidiTrack audition(-1);
    NVPlayHead head;
    head.start(120.0);
    NVFakeEngine engine; // lent: the audition track never deletes it
    audition.setPlugin(&engine, kRate, kBlock);
    audition.prepareToPlay(kRate, kBlock);
    audition.addMessage(0, 0x90, 40, 100);
    audition.addMessage(965, 0x90, 41, 100);
    audition.publishEvents();
    playback.setAudition(&audition, &head);

    playback.setMode(kPreviewing);
    // The loop editor starts at tick 960. The tick-0 note lies before the start, and the tick-965
    // note lies 5 ticks in, at offset 512 * 5 / 11 = 232.
    playback.setLoopEditorTick(960.0);
    render();
    ASSERT_EQ(engine.blocks.size(), 1u);
    int notes = 0;
    for (auto& e : engine.blocks[0])
    {
        if (e.message.isNoteOn())
        {
            ++notes;
            EXPECT_EQ(e.message.getNoteNumber(), 41); // the note of tick 0 lies before the start
            EXPECT_EQ(e.offset, 512 * 5 / 11);
        }
    }
    EXPECT_EQ(notes, 1);
    // The editor tick advances at the head's 960 ticks per second over 512/44100 s, about 11.15
    // ticks.
    EXPECT_NEAR(playback.getLoopEditorTick(), 960.0 + 960.0 * 512 / kRate, 1e-9);
    EXPECT_FLOAT_EQ(device.getSample(0, 511), 0.5f);

    head.setNewBPM(60.0); // the tempo field of the loop editor
    const double before = playback.getLoopEditorTick();
    render();
    // At 60 bpm the advance halves, to 480 ticks per second over the block.
    EXPECT_NEAR(playback.getLoopEditorTick() - before, 480.0 * 512 / kRate, 1e-9);

    playback.setMode(kStopped);
    render();
    EXPECT_EQ(engine.blocks.size(), 2u); // stopped: not called any more
    // The engine lives on the stack, so it is detached before the test ends, while the track still
    // points to it.
    audition.setPlugin(nullptr, 0.0, 0);
}
