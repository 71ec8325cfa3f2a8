/*
 * Tests how the engine reads, rewrites, measures and hands out loop files, using an editing
 * fixture that drops files onto tracks. Quantizing writes a sibling "_quant.mid" twin and leaves
 * the loop's own file alone; unquantizing deletes the twin, and applying it replaces the own file.
 * Editing a loop's events or samples writes a fresh file, and the change can be undone. When the
 * file is shared, the user is first asked whether the other loops should follow. Editing can also
 * open an in-process editor host or an external tool, and the tests check what each one receives.
 */
#include "tests/engine/NVEditingFixture.h"

#include "engine/NVLoopEditorHost.h"
#include "engine/NVMidiFiles.h"
#include "engine/NVMidiTrack.h"

namespace
{
    juce::MidiFile readMidi(const juce::File& file)
    {
        juce::MidiFile midi;
        juce::FileInputStream in(file);
        // EXPECT rather than ASSERT, so a failed read still returns an empty MidiFile; the
        // callers' later track-count checks then stop the test.
        EXPECT_TRUE(in.openedOk() && midi.readFrom(in)) << file.getFullPathName();
        return midi;
    }

    // Note-ons as {time, key, note-off time}, in order; -1 for a missing note-off.
    std::vector<std::array<int, 3>> notesOf(const juce::MidiMessageSequence& track)
    {
        // updateMatchedPairs changes the sequence, so it works on a copy and leaves the caller's
        // track as it was.
        juce::MidiMessageSequence copy(track);
        copy.updateMatchedPairs();
        std::vector<std::array<int, 3>> notes;
        // Each note-on reports the timestamp of its matched note-off, so the length of a note can
        // be checked alongside its start.
        for (const auto* e : copy)
            if (e->message.isNoteOn())
                notes.push_back({ (int) e->message.getTimeStamp(), e->message.getNoteNumber(),
                                  e->noteOffObject != nullptr ? (int) e->noteOffObject->message.getTimeStamp() : -1 });
        return notes;
    }

    int countNoteOffs(const juce::MidiMessageSequence& track)
    {
        int n = 0;
        for (const auto* e : track)
            n += e->message.isNoteOff() ? 1 : 0;
        return n;
    }

    // Records what the editors were given.
    struct RecordingEditors : NVLoopEditorHost
    {
        void editMidiLoop(const juce::String& t, int track, int loop, int start, int end,
                          const juce::MidiMessageSequence& events, int division) override
        {
            title = t;
            where = { track, loop, start, end };
            notes = notesOf(events);
            ticksPerQuarterNote = division;
            // Sampled while the editor is open, because the test later expects the engine to have
            // been moved back out of the audition track.
            auditionHadEngine = NVManager::getInstance()->getAuditionTrack().getPlugin() != nullptr;
        }
        void editAudioLoop(const juce::String& t, int track, int loop, int start, int end,
                           juce::AudioBuffer<float>& samples) override
        {
            title = t;
            where = { track, loop, start, end };
            numSamples = samples.getNumSamples();
        }
        juce::String title;
        std::array<int, 4> where {};
        std::vector<std::array<int, 3>> notes;
        int ticksPerQuarterNote = 0, numSamples = 0;
        bool auditionHadEngine = false;
    };
}

using LoopFiles = NVEditingFixture;

TEST_F(LoopFiles, QuantizeTimeSnapsToTheNearestGridUnit)
{
    struct Case
    {
        juce::int64 ticks;
        int grid;
        juce::int64 expected;
    };
    // The grid unit is 4 × 480 / grid ticks, and halves round up. At grid 16 the unit is 120: 179
    // is 1.49 units and goes to 120, while 180 is 1.5 and goes to 240. Grid 12 gives 160 (80 →
    // 160), grid 1 gives 1920 (959 → 0) and grid 48 gives 40 (30 → 40).
    const Case cases[] = {
        { 130, 16, 120 }, { 179, 16, 120 }, { 180, 16, 240 },  { 0, 16, 0 },  { 59, 16, 0 },  { 60, 16, 120 },
        { 79, 12, 0 },    { 80, 12, 160 },  { 1000, 1, 1920 }, { 959, 1, 0 }, { 30, 48, 40 },
    };
    for (const auto& c : cases)
    {
        engine->setQuantizeGrid(c.grid);
        EXPECT_EQ(engine->quantizeTime(c.ticks, 480), c.expected) << c.ticks << " at grid " << c.grid;
    }
}

TEST_F(LoopFiles, QuantizingSnapsNotesInSongTimeAndDropsThoseThatReachTheEnd)
{
    // A one-beat loop: the file is 480 ticks long.
    ASSERT_TRUE(drop(
        2, 0, midiFile("beat.mid", 1, { { 130, 160, 60 }, { 179, 200, 62 }, { 180, 400, 64 }, { 450, 470, 65 } })));
    // Loop ends are counted in quarter beats, so a one-beat file ends at 4.
    ASSERT_EQ(loops(2)[0].end, 4);
    engine->setQuantizeGrid(16);
    engine->setSongModified(false);
    EXPECT_FALSE(engine->isLoopQuantized(2, 0));
    const auto own = temp.getChildFile(loops(2)[0].file);
    juce::MemoryBlock ownBytes;
    // The loop's own bytes are saved so that quantizing can be shown to leave them unchanged.
    own.loadFileAsData(ownBytes);

    ASSERT_TRUE(engine->quantizeLoop(2, 0));
    EXPECT_TRUE(engine->isSongModified());
    EXPECT_TRUE(engine->isLoopQuantized(2, 0));
    const auto twin = own.getSiblingFile(own.getFileNameWithoutExtension() + "_quant.mid");
    ASSERT_TRUE(twin.existsAsFile());
    const auto midi = readMidi(twin);
    ASSERT_EQ(midi.getNumTracks(), 1);
    using N = std::array<int, 3>;
    // The note at 450 snaps to 480, the end of the file: it goes with its note-off.
    EXPECT_EQ(notesOf(*midi.getTrack(0)), (std::vector<N> { { 120, 60, 150 }, { 120, 62, 141 }, { 240, 64, 460 } }));
    EXPECT_EQ(countNoteOffs(*midi.getTrack(0)), 3);
    // The file still ends at 480 even though the last note was dropped.
    EXPECT_DOUBLE_EQ(midi.getLastTimestamp(), 480.0);
    juce::MemoryBlock after;
    own.loadFileAsData(after);
    EXPECT_EQ(after, ownBytes); // the loop's own file is untouched

    // Off: the twin goes, the loop plays its own file again.
    ASSERT_TRUE(engine->unquantizeLoop(2, 0));
    EXPECT_FALSE(twin.exists());
    EXPECT_FALSE(engine->isLoopQuantized(2, 0));

    // Finalize: the twin becomes the loop's own file.
    ASSERT_TRUE(engine->quantizeLoop(2, 0));
    ASSERT_TRUE(engine->applyQuantization(2, 0));
    EXPECT_FALSE(twin.exists());
    EXPECT_FALSE(engine->isLoopQuantized(2, 0));
    // After finalizing, the own file holds the snapped note-on at 120 instead of 130.
    EXPECT_EQ(notesOf(*readMidi(own).getTrack(0))[0][0], 120);
}

TEST_F(LoopFiles, QuantizingALoopOffTheGridSnapsToTheSongsGrid)
{
    // Starts at quarter beat 1 (tick 120); grid 12 has 160-tick units.
    ASSERT_TRUE(drop(2, 1, midiFile("beat.mid", 1, { { 0, 20, 60 }, { 200, 220, 62 } })));
    engine->setQuantizeGrid(12);
    ASSERT_TRUE(engine->quantizeLoop(2, 0));
    const auto own = temp.getChildFile(loops(2)[0].file);
    const auto midi = readMidi(own.getSiblingFile(own.getFileNameWithoutExtension() + "_quant.mid"));
    using N = std::array<int, 3>;
    // 0 + 120 snaps to 160 (40 in the file); 200 + 120 = 320 is on the grid.
    EXPECT_EQ(notesOf(*midi.getTrack(0)), (std::vector<N> { { 40, 60, 60 }, { 200, 62, 220 } }));
}

TEST_F(LoopFiles, OffOnALoopNeverQuantizedOnlyMarksTheSongModified)
{
    ASSERT_TRUE(drop(2, 0, midiFile("beat.mid", 1, { { 0, 100, 60 } })));
    engine->setSongModified(false);
    const auto files = temp.findChildFiles(juce::File::findFiles, false);
    // Unquantizing a loop without a twin still succeeds.
    ASSERT_TRUE(engine->unquantizeLoop(2, 0));
    EXPECT_TRUE(engine->isSongModified());
    // The file list is compared before and after, so the test shows that nothing was created or
    // deleted.
    EXPECT_EQ(temp.findChildFiles(juce::File::findFiles, false), files);
    EXPECT_TRUE(temp.getChildFile(loops(2)[0].file).existsAsFile());
}

TEST_F(LoopFiles, ExpandingCutsOrLengthensALoopFile)
{
    using N = std::array<int, 3>;
    struct Case
    {
        const char* what;
        double factor;
        std::vector<N> notes;
        double end;
    };
    // The 4-beat file is 1920 ticks. Factor 0.5 cuts it at 960: the note 800–1200 is ended at 960,
    // and the notes at 960 and 1500 are dropped. Factor 0.25 cuts at 480 and keeps only the first
    // note. Factor 2 only moves the end, to 3840.
    const Case cases[] = {
        { "half: the crossing note ends at the cut", 0.5, { { 0, 60, 100 }, { 800, 62, 960 } }, 960.0 },
        { "a note starting at the cut goes", 0.25, { { 0, 60, 100 } }, 480.0 },
        { "double: everything stays",
          2.0,
          { { 0, 60, 100 }, { 800, 62, 1200 }, { 960, 64, 1000 }, { 1500, 65, 1900 } },
          3840.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new file is made on each pass, because expandMidiFile rewrites its input in place.
        const auto file =
            midiFile("loop.mid", 4, { { 0, 100, 60 }, { 800, 1200, 62 }, { 960, 1000, 64 }, { 1500, 1900, 65 } });
        ASSERT_TRUE(NVManager::expandMidiFile(file, c.factor));
        const auto midi = readMidi(file);
        ASSERT_EQ(midi.getNumTracks(), 1);
        EXPECT_EQ(notesOf(*midi.getTrack(0)), c.notes);
        // Each kept note must have exactly one note-off, including the one cut short.
        EXPECT_EQ(countNoteOffs(*midi.getTrack(0)), (int) c.notes.size());
        EXPECT_DOUBLE_EQ(midi.getLastTimestamp(), c.end);
        EXPECT_EQ(midi.getTimeFormat(), 480);
    }
    // A missing file makes expandMidiFile return false.
    EXPECT_FALSE(NVManager::expandMidiFile(inbox.getChildFile("absent.mid"), 0.5));
}

TEST_F(LoopFiles, MergingLeavesOneTrackFilesAsTheyAre)
{
    const auto file = midiFile("one.mid", 2, { { 0, 100, 60 }, { 480, 500, 61 } });
    juce::MemoryBlock before, after;
    file.loadFileAsData(before);
    ASSERT_TRUE(NVManager::convertToMIDIType0(file));
    file.loadFileAsData(after);
    // The bytes are compared, not just the notes, so a one-track file must not be rewritten at
    // all.
    EXPECT_EQ(before, after);
}

TEST_F(LoopFiles, MergingJoinsTheTracksOfFilesFromOtherPrograms)
{
    // Written by a second MIDI writer: a type-1 file with a tempo track, two
    // note tracks (one using running status and note-on velocity 0 as note-off)
    // and a division of 96.
    const auto file = inbox.getChildFile("other.mid");
    // The file is built with the mido library, so it comes from a writer other than JUCE. Notes on
    // track 1 start every 96 ticks and last 48; the drum note runs from 24 to 324; the
    // end_of_track on the tempo track sets the length to 384.
    const juce::String script = R"(
import mido, sys
f = mido.MidiFile(type=1, ticks_per_beat=96)
t0 = mido.MidiTrack(); f.tracks.append(t0)
t0.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
t0.append(mido.MetaMessage('end_of_track', time=384))
t1 = mido.MidiTrack(); f.tracks.append(t1)
for n in (60, 62, 64, 65):
    t1.append(mido.Message('note_on', note=n, velocity=90, time=0))
    t1.append(mido.Message('note_on', note=n, velocity=0, time=48))
    t1.append(mido.Message('control_change', control=7, value=100, time=48))
t2 = mido.MidiTrack(); f.tracks.append(t2)
t2.append(mido.Message('note_on', channel=9, note=36, velocity=100, time=24))
t2.append(mido.Message('note_off', channel=9, note=36, velocity=0, time=300))
f.save(sys.argv[1])
)";
    const auto scriptFile = inbox.getChildFile("make.py");
    scriptFile.replaceWithText(script);
    juce::ChildProcess python;
    // The interpreter path is absolute and fixed, so this test needs python3 at /usr/bin along
    // with the mido module.
    ASSERT_TRUE(
        python.start(juce::StringArray { "/usr/bin/python3", scriptFile.getFullPathName(), file.getFullPathName() }));
    const auto output = python.readAllProcessOutput();
    ASSERT_EQ(python.getExitCode(), 0u) << output;

    EXPECT_DOUBLE_EQ(NVManager::getNumBeats(file), 4.0); // 384 ticks at 96 per beat
    ASSERT_TRUE(drop(2, 0, file));
    // 4 beats × 4 quarter beats = 16.
    EXPECT_EQ(loops(2)[0].end, 16);
    const auto merged = readMidi(temp.getChildFile(loops(2)[0].file));
    ASSERT_EQ(merged.getNumTracks(), 1);
    EXPECT_EQ(merged.getTimeFormat(), 96);
    using N = std::array<int, 3>;
    EXPECT_EQ(notesOf(*merged.getTrack(0)),
              (std::vector<N> { { 0, 60, 48 }, { 24, 36, 324 }, { 96, 62, 144 }, { 192, 64, 240 }, { 288, 65, 336 } }));
    int tempo = 0, controllers = 0;
    for (const auto* e : *merged.getTrack(0))
    {
        tempo += e->message.isTempoMetaEvent() ? 1 : 0;
        controllers += e->message.isController() ? 1 : 0;
    }
    EXPECT_EQ(tempo, 1);
    // One tempo event comes from the tempo track and four controller changes come from track 1;
    // nothing is duplicated or lost.
    EXPECT_EQ(controllers, 4);
    EXPECT_DOUBLE_EQ(merged.getLastTimestamp(), 384.0);
}

TEST_F(LoopFiles, MeasuringFiles)
{
    // SMPTE division (25 fps, 40 subframes): measured as 480 ticks per beat.
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100).withTimeStamp(0));
    track.addEvent(juce::MidiMessage::noteOff(1, 60).withTimeStamp(1440));
    juce::MidiFile smpte;
    smpte.setSmpteTimeFormat(25, 40);
    smpte.addTrack(track);
    const auto smpteFile = inbox.getChildFile("smpte.mid");
    {
        juce::FileOutputStream out(smpteFile);
        ASSERT_TRUE(smpte.writeTo(out, 0));
    }
    const auto garbage = inbox.getChildFile("garbage.mid");
    garbage.replaceWithText("not a MIDI file");
    const auto samplesFile = [this](const char* name, int samples)
    {
        const auto file = inbox.getChildFile(name);
        EXPECT_TRUE(NVTest::writeAudioFile(file, 1, samples, rate, ramp));
        return file;
    };

    struct Case
    {
        const char* what;
        juce::File file;
        double beats;
        int estimate;
    };
    // At 480 ticks per beat, SMPTE tick 1440 is 3 beats, so the estimate is 12 quarter beats.
    // Eight quarter beats of audio are 44100 samples, so one quarter beat is 5512.5 samples. Audio
    // is rounded up: 44101 gives 9, 185220 / 5512.5 = 33.6 gives 34, and 44099 gives 8.
    // Unreadable, missing and short files all give 4.
    const Case cases[] = {
        { "SMPTE division", smpteFile, 3.0, 12 },
        { "two beats at 240", midiFile("slow.mid", 2, { { 0, 100, 60 } }, 240), 2.0, 8 },
        { "unreadable MIDI", garbage, 0.0, 4 },
        { "missing", inbox.getChildFile("absent.mid"), 0.0, 4 },
        { "short MIDI", midiFile("short.mid", 0.5, { { 0, 100, 60 } }), 0.5, 4 },
        { "eight quarter beats of audio", audioFile("take.wav", 8), 0.0, 8 },
        // Resampled when it is copied in, it lasts as long as it did.
        { "eight quarter beats of audio at 22050 Hz", audioFile("half.wav", 8, 22050.0), 0.0, 8 },
        { "a quarter beat of audio", audioFile("blip.aif", 1), 0.0, 4 },
        // Audio is rounded up to whole quarter beats: the loop holds the whole file.
        { "one sample past eight quarter beats", samplesFile("over.wav", 44101), 0.0, 9 },
        { "4.2 seconds of audio (33.6 quarter beats)", samplesFile("tail.aif", 185220), 0.0, 34 },
        { "one sample short of eight quarter beats", samplesFile("under.wav", 44099), 0.0, 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only .mid cases are passed to getNumBeats; audio cases check just the estimate.
        if (c.file.hasFileExtension(".mid"))
        {
            EXPECT_DOUBLE_EQ(NVManager::getNumBeats(c.file), c.beats);
        }
        EXPECT_EQ(engine->getSignaturesEstimate(c.file.getFullPathName()), c.estimate);
    }
    EXPECT_EQ(NVManager::getFileNumSamples(audioFile("take.wav", 8)), 44100);
    EXPECT_EQ(NVManager::getFileNumSamples(garbage), 0);
}

TEST_F(LoopFiles, EditsComeBackAsNewFilesAndAskWhenTheFileIsShared)
{
    ASSERT_TRUE(drop(2, 0, midiFile("a.mid", 1, { { 0, 100, 60 } })));
    ASSERT_TRUE(drop(2, 8, midiFile("b.mid", 1, { { 0, 100, 62 } })));
    ASSERT_TRUE(drop(2, 16, midiFile("c.mid", 1, { { 0, 100, 64 } })));
    // Loops 0 and 2 play the same file.
    auto* song = engine->getCurrentSong();
    // The third loop is pointed at the first loop's file, so the two share one underlying file.
    song->GetLoop(2, 2)->sequence->SetUnderlyingName(song->GetLoop(2, 0)->sequence->GetUnderlyingName());
    const auto shared = loops(2)[0].file, other = loops(2)[1].file;
    // The undo history is cleared so that each case's undo reverses only its own edit.
    engine->getUndoManager().clearUndoHistory();
    engine->setSongModified(false);

    juce::MidiMessageSequence edited;
    edited.addEvent(juce::MidiMessage::noteOn(1, 70, (juce::uint8) 90).withTimeStamp(0));
    edited.addEvent(juce::MidiMessage::noteOff(1, 70).withTimeStamp(240));
    edited.updateMatchedPairs();

    struct Case
    {
        const char* answer;
        bool taken;
        std::array<bool, 3> changed;
    };
    // "Cancel" leaves everything as it was. "No" gives only loop 0 the new file, while "Yes" also
    // moves loop 2, which shared it. Loop 1 has a file of its own and is never changed.
    const Case cases[] = {
        { "Cancel", false, { false, false, false } },
        { "No", true, { true, false, false } },
        { "Yes", true, { true, false, true } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        dialogs.clearRecord();
        dialogs.answerNext(c.answer);
        const auto before = state();
        const auto filesBefore = temp.findChildFiles(juce::File::findFiles, false).size();
        // The fourth argument becomes the time format of the written file, as the check for 240
        // below shows.
        EXPECT_EQ(engine->setLoopEvents(2, 0, edited, 240), c.taken);
        ASSERT_EQ(dialogs.getQuestions().size(), 1u);
        EXPECT_EQ(dialogs.getQuestions()[0].title, "Multiple instances");
        EXPECT_EQ(dialogs.getQuestions()[0].icon, NVDialogHost::Icon::info);
        const auto after = state();
        if (!c.taken)
        {
            EXPECT_TRUE(after == before);
            EXPECT_EQ(temp.findChildFiles(juce::File::findFiles, false).size(), filesBefore);
            continue;
        }
        const auto fresh = after.song[2][0].file;
        EXPECT_NE(fresh, shared);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(after.song[2][(size_t) i].file == fresh, c.changed[(size_t) i]) << "loop " << i;
        EXPECT_EQ(after.song[2][1].file, other);
        const auto midi = readMidi(temp.getChildFile(fresh));
        EXPECT_EQ(midi.getTimeFormat(), 240);
        EXPECT_EQ(notesOf(*midi.getTrack(0)), (std::vector<std::array<int, 3>> { { 0, 70, 240 } }));
        expectUndoRedo(before, after);
        // Each case is undone before the next, so every case starts again from the shared file.
        ASSERT_TRUE(engine->getUndoManager().undo());
        EXPECT_TRUE(temp.getChildFile(fresh).existsAsFile());  // kept for a redo
        EXPECT_TRUE(temp.getChildFile(shared).existsAsFile()); // the old file was never touched
    }

    // A loop with a file of its own is taken back without a question.
    dialogs.clearRecord();
    EXPECT_TRUE(engine->setLoopEvents(2, 1, edited, 480));
    EXPECT_TRUE(dialogs.getQuestions().empty());
    EXPECT_NE(loops(2)[1].file, other);
}

TEST_F(LoopFiles, AudioEditsComeBackAsAiffAtTheDeviceRate)
{
    ASSERT_TRUE(drop(1, 0, audioFile("take.wav", 8, rate, 2)));
    juce::AudioBuffer<float> buffer(2, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        buffer.setSample(0, i, 0.25f);
        buffer.setSample(1, i, -0.25f);
    }
    // The edited buffer differs from the dropped file in length (1000 samples) and content, so
    // reading it back proves a new file was written.
    ASSERT_TRUE(engine->setLoopBuffer(1, 0, buffer));
    const auto file = temp.getChildFile(loops(1)[0].file);
    EXPECT_TRUE(file.hasFileExtension(".aif"));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, rate);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(reader->bitsPerSample, 16u);
    EXPECT_EQ(reader->lengthInSamples, 1000);
    juce::AudioBuffer<float> back(2, 1000);
    reader->read(&back, 0, 1000, 0, true, true);
    // 16-bit storage rounds the values, hence the 1e-3 tolerance.
    EXPECT_NEAR(back.getSample(0, 500), 0.25f, 1e-3f);
    EXPECT_NEAR(back.getSample(1, 500), -0.25f, 1e-3f);
    ASSERT_TRUE(engine->getUndoManager().undo());
    // Undo restores the original .wav file.
    EXPECT_TRUE(loops(1)[0].file.endsWith(".wav"));
}

TEST_F(LoopFiles, EditingOpensTheLoopInAToolOrAnEditor)
{
    ASSERT_TRUE(drop(2, 0, midiFile("beat.mid", 2, { { 0, 100, 60 }, { 480, 600, 62 } }, 960)));
    ASSERT_TRUE(drop(1, 0, audioFile("take.wav", 8)));
    engine->renameLoop(2, 0, "Theka");
    engine->setSongModified(false);

    // No tool and no editor: nothing is shown.
    EXPECT_FALSE(engine->editLoop(2, 0));
    // The test expects the song to be marked modified even though editLoop returned false and
    // nothing was shown.
    EXPECT_TRUE(engine->isSongModified());
    // There is no track 9, so editLoop returns false.
    EXPECT_FALSE(engine->editLoop(9, 0));

    RecordingEditors editors;
    engine->setLoopEditorHost(&editors);
    EXPECT_TRUE(engine->editLoop(2, 0));
    EXPECT_EQ(editors.title, "Loop Editor - Theka (Tabla)");
    // Track 2, loop 0, start 0, end 8: the 2-beat file spans 8 quarter beats.
    EXPECT_EQ(editors.where, (std::array<int, 4> { 2, 0, 0, 8 }));
    EXPECT_EQ(editors.ticksPerQuarterNote, 960);
    EXPECT_EQ(editors.notes, (std::vector<std::array<int, 3>> { { 0, 60, 100 }, { 480, 62, 600 } }));
    EXPECT_TRUE(editors.auditionHadEngine);
    EXPECT_EQ(engine->getAuditionTrack().getPlugin(), nullptr); // the engine went back
    ASSERT_NE(engine->getTrack(2)->getPlugin(), nullptr);

    // The audio editor is still called, as the recorded title and length show, but editLoop
    // returns false for it.
    EXPECT_FALSE(engine->editLoop(1, 0));
    EXPECT_EQ(editors.title, "Audio Editor - take (Audio)");
    EXPECT_EQ(editors.numSamples, 44100);
    engine->setLoopEditorHost(nullptr);

    // External tools get the playing path as their one argument.
    const auto record = inbox.getChildFile("args.txt");
    const auto tool = inbox.getChildFile("tool with space.sh");
    // The script writes its argument count and then each argument, every value followed by "|".
    // Because the tool's own path contains a space, an exact match shows that the file path
    // arrives as a single argument.
    tool.replaceWithText("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + record.getFullPathName() + "'\n", false, false,
                         "\n");
    tool.setExecutePermission(true);
    // Quantizing track 2 first makes its playing file the "_quant.mid" twin, and that twin is what
    // the MIDI tool must receive.
    ASSERT_TRUE(engine->quantizeLoop(2, 0));
    struct Case
    {
        int track;
        const char* missingText;
    };
    const Case cases[] = {
        { 2, "You have defined an external MIDI editor that was not found." },
        { 1, "You have defined an external Audio editor that was not found." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.track);
        auto& path = c.track == 2 ? engine->getSettings().extMIDITool : engine->getSettings().extAudioTool;
        path = inbox.getChildFile("absent-tool").getFullPathName();
        dialogs.clearRecord();
        EXPECT_FALSE(engine->editLoop(c.track, 0));
        ASSERT_EQ(dialogs.getQuestions().size(), 1u);
        EXPECT_EQ(dialogs.getQuestions()[0].title, "Tool not found");
        EXPECT_EQ(dialogs.getQuestions()[0].text, c.missingText);

        path = tool.getFullPathName();
        record.deleteFile();
        EXPECT_TRUE(engine->editLoop(c.track, 0));
        // The tool runs on its own: wait for what it wrote.
        for (int i = 0; i < 1000 && !record.loadFileAsString().endsWith("|"); ++i)
            juce::Thread::sleep(10);
        const auto own = temp.getChildFile(loops(c.track)[0].file);
        const auto playing = c.track == 2 ? own.getSiblingFile(own.getFileNameWithoutExtension() + "_quant.mid") : own;
        EXPECT_EQ(record.loadFileAsString(), "1|" + playing.getFullPathName() + "|");
        // The setting is cleared so the next case starts with no tool set for this track.
        path.clear();
    }
}

TEST_F(LoopFiles, ADroppedLoopBringsItsQuantizedTwin)
{
    const auto own = midiFile("groove.mid", 1, { { 10, 100, 60 } });
    // The twin is written next to the file before the drop, under the name the engine looks for.
    const auto twin = midiFile("groove_quant.mid", 1, { { 0, 90, 60 } });
    ASSERT_TRUE(drop(2, 0, own));
    EXPECT_TRUE(engine->isLoopQuantized(2, 0));
    const auto copy = temp.getChildFile(loops(2)[0].file);
    const auto copiedTwin = copy.getSiblingFile(copy.getFileNameWithoutExtension() + "_quant.mid");
    // The copied twin keeps its own note at 0, while the copied file keeps 10, so each file was
    // copied separately and neither was regenerated.
    EXPECT_EQ(notesOf(*readMidi(copiedTwin).getTrack(0))[0][0], 0);
    EXPECT_EQ(notesOf(*readMidi(copy).getTrack(0))[0][0], 10);
    // Audio tracks bring no twins.
    EXPECT_FALSE(engine->isLoopQuantized(1, 0));
}
