/*
 * Builds a fresh engine for each editing test: a clean home, a scripted dialog host, a new song
 * with three tracks, an empty undo history and a cleared modified flag. Helpers write test audio
 * and MIDI files into the inbox folder. Other helpers drop those files at quarter-beat positions,
 * turning positions into pixels with the engine's beat width. state() takes a snapshot of each
 * track's song loops and composition 0's items, plus the sorted selection and the modified flag,
 * so one comparison checks both models at once. expectUndoRedo checks that a single undo and a
 * single redo move between two such snapshots.
 */
#pragma once
#include "engine/NVManager.h"
#include "engine/NVText.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWRhythmicSequence.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

// A new song at 44.1 kHz and 120 BPM with two audio tracks (0 and 1) and a
// Tabla track (2), no history and not modified; files are made in `inbox`.
struct NVEditingFixture : ::testing::Test
{
    static constexpr double rate = 44100.0;

    void SetUp() override
    {
        NVTest::freshHome();
        engine = NVManager::getInstance();
        // Set before newSong, so any question the engine asks during setup and the tests goes to
        // the scripted dialogs.
        engine->setDialogHost(&dialogs);
        engine->prepareToPlay(512, rate);
        engine->newSong();
        ASSERT_EQ(engine->appendTrack("Audio"), 0);
        ASSERT_EQ(engine->appendTrack("Audio"), 1);
        ASSERT_EQ(engine->appendTrack("Tabla"), 2);
        // Appending a track is undoable (RenamingAndAppendingUndo undoes one), so the history is
        // cleared to let tests count undo steps from zero.
        engine->getUndoManager().clearUndoHistory();
        engine->setSongModified(false);
        // Folder where the engine keeps the copies of dropped files; tests look up a loop's file
        // name in it.
        temp = juce::File(engine->getCurrentGroovesTempFolder(false));
        inbox = NVTest::currentHome().getChildFile("inbox");
        inbox.createDirectory();
    }
    void TearDown() override { NVManager::kill(); }

    // Sawtooth value for sample i, repeating every 1000 samples and rising from 0 to 999 / 2000 =
    // 0.4995; the channel argument is ignored.
    static float ramp(int, int i) { return (float) (i % 1000) / 2000.0f; }

    // A WAV or AIFF file lasting `quarterBeats` at 120 BPM.
    juce::File audioFile(const juce::String& name, int quarterBeats, double fileRate = rate, int channels = 1)
    {
        auto file = inbox.getChildFile(name);
        // e.g. 8 quarter beats at 44100 Hz gives 8 * 44100 / 8 = 44100 samples, one second; the
        // cast drops any fraction.
        const int samples = (int) (quarterBeats * fileRate / 8.0); // a quarter beat is 1/8 s at 120 BPM
        EXPECT_TRUE(NVTest::writeAudioFile(file, channels, samples, fileRate, ramp));
        return file;
    }

    // A one-track MIDI file of `beats` beats with notes {start, end, key} in ticks.
    struct Note
    {
        // Tick times in the file's division; end is the note-off tick.
        int start, end, key;
    };
    juce::File midiFile(const juce::String& name, double beats, std::initializer_list<Note> notes, int division = 480)
    {
        juce::MidiMessageSequence track;
        for (const auto& n : notes)
        {
            track.addEvent(juce::MidiMessage::noteOn(1, n.key, (juce::uint8) 100).withTimeStamp(n.start));
            track.addEvent(juce::MidiMessage::noteOff(1, n.key).withTimeStamp(n.end));
        }
        // Sets the track length apart from the notes: 4 beats at division 480 ends the track at
        // tick 1920, even if the last note ends earlier.
        track.addEvent(juce::MidiMessage::endOfTrack().withTimeStamp(beats * division));
        // Links each note-on with its note-off before the sequence is written.
        track.updateMatchedPairs();
        auto file = inbox.getChildFile(name);
        EXPECT_TRUE(NVTest::writeMidiFile(file, track, division));
        return file;
    }

    // Drops a file at a quarter-beat position, as the arrangement view does.
    bool drop(int track, int quarterBeat, const juce::File& file, int length = 0, bool findFreePlace = false)
    {
        // Integer division truncates when quarterBeat times the beat width is not a multiple of 4;
        // pixels() uses the same formula, so moves and resizes line up with drops.
        const int x = quarterBeat * engine->getBeatWidth() / 4;
        // The file name without its extension becomes the loop name; tests expect "x" for x.wav.
        return engine->dragFileToTrack(track, x, file.getFullPathName(), file.getFileNameWithoutExtension(), length,
                                       true, findFreePlace);
    }

    int pixels(int quarterBeats) const { return quarterBeats * engine->getBeatWidth() / 4; }

    // What the song, the composition, the selection and the flag hold.
    struct Loop
    {
        // Compared by the tests with the quarter-beat positions given to drop, e.g. a 4-long drop
        // at 8 gives 8..12.
        int start, end;
        // file is the name of the underlying sequence's file, which tests look up in the temp
        // folder.
        juce::String name, file;
        bool operator==(const Loop& o) const
        {
            return start == o.start && end == o.end && name == o.name && file == o.file;
        }
    };
    struct State
    {
        // Indexed by track, then by loop or item order within the track.
        std::vector<std::vector<Loop>> song, composition;
        // Codes as the tests use them: track * 10000 + loop index, e.g. loop 2 on track 1 is
        // 10002.
        juce::Array<int> selection;
        bool modified = false;
        bool operator==(const State& o) const
        {
            return song == o.song && composition == o.composition && selection == o.selection && modified == o.modified;
        }
    };
    // Shown when a comparison fails.
    friend std::ostream& operator<<(std::ostream& out, const State& s)
    {
        // Prints one line per model, each track as [t] followed by start..end, quoted name and
        // file of each loop.
        auto put = [&out](const char* what, const std::vector<std::vector<Loop>>& tracks)
        {
            out << what << ":";
            for (size_t t = 0; t < tracks.size(); ++t)
            {
                out << " [" << t << "]";
                for (const auto& l : tracks[t])
                    out << " " << l.start << ".." << l.end << " '" << l.name << "' " << l.file;
            }
            out << "\n";
        };
        put("song", s.song);
        put("composition", s.composition);
        out << "selection:";
        for (int code : s.selection)
            out << " " << code;
        return out << (s.modified ? " modified" : " unmodified") << "\n";
    }

    static juce::String text(const RWCString& s) { return NVText::fromModel(s); }

    State state() const
    {
        State s;
        auto* song = engine->getCurrentSong();
        // Composition 0 is read for every track, so each track's items sit beside that track's
        // song loops.
        auto* composition = GetCompositionsMgr()->GetComposition(0);
        for (int t = 0; t < song->getNumTracks(); ++t)
        {
            std::vector<Loop> loops;
            for (int i = 0; i < song->getTrack(t)->getNumLoops(); ++i)
            {
                auto* l = song->getTrack(t)->getLoop(i);
                loops.push_back({ l->start, l->end, l->name, text(l->sequence->GetUnderlyingName()) });
            }
            s.song.push_back(loops);
            std::vector<Loop> stored;
            for (const auto& item : composition->GetItemsInTrack(t))
                stored.push_back(
                    { item.start, item.end, text(item.item->GetName()), text(item.item->GetUnderlyingName()) });
            s.composition.push_back(stored);
        }
        s.selection = engine->getSelectedLoops();
        s.selection.sort(); // a set: its order does not matter
        s.modified = engine->isSongModified();
        return s;
    }

    // Undo gives `before` back and redo `after`, composition included. Loops
    // moved back by an undo stay selected: `reselected` lists them.
    void expectUndoRedo(State before, const State& after, juce::Array<int> reselected = {})
    {
        // before is taken by value so the codes an undo reselects can be added without touching
        // the caller's copy; duplicates are skipped and the list is sorted to match state().
        for (int code : reselected)
            before.selection.addIfNotAlreadyThere(code);
        before.selection.sort();
        // ASSERT leaves the helper at once when there is nothing to undo; after a successful redo
        // the state is back at after, so callers may undo again.
        ASSERT_TRUE(engine->getUndoManager().undo());
        EXPECT_TRUE(state() == before) << "after undo\n" << state() << "expected\n" << before;
        ASSERT_TRUE(engine->getUndoManager().redo());
        EXPECT_TRUE(state() == after) << "after redo\n" << state() << "expected\n" << after;
    }

    // Takes a whole snapshot just to read one track; track must be a valid index.
    std::vector<Loop> loops(int track) const { return state().song[(size_t) track]; }

    // Set in SetUp from the singleton; TearDown calls NVManager::kill after every test.
    NVManager* engine = nullptr;
    // Records each question asked and answers it from a script; tests read the record with
    // getQuestions().
    NVScriptedDialogs dialogs;
    juce::File temp, inbox;
};
