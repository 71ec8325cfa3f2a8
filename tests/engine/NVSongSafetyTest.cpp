// Songs are never lost: Save writes the file a song came from, a song of a
// newer version is refused, a damaged one opens with what could be read and is
// never saved over its original, a failed reset of the temp folder stops New
// and Open, and the audio editor gets the take of the loop it was asked for.
// In each case the user's files are compared byte for byte before and after.
#include "NVEditingFixture.h"

#include "engine/NVLoopEditorHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace
{
    // Reads a whole file so the user's files can be compared byte for byte before and after an
    // operation; the result of the load is not checked.
    juce::MemoryBlock bytesOf(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block;
    }

    // Rewrites the "Main.nvc" of an archive with `edit` applied to its text.
    bool rewriteComposition(const juce::File& archive, const std::function<void(juce::String&)>& edit)
    {
        // The song is unpacked into a sibling folder, removed first so that files left by an
        // earlier call are not packed back in.
        const auto unpacked = archive.getSiblingFile(archive.getFileName() + ".unpacked");
        unpacked.deleteRecursively();
        {
            juce::ZipFile zip(archive);
            // The reader lives in its own scope, so the archive is closed before it is deleted and
            // rewritten below.
            if (zip.uncompressTo(unpacked).failed())
                return false;
        }
        const auto main = unpacked.getChildFile("Main.nvc");
        auto text = main.loadFileAsString();
        // When `edit` uses a gtest ASSERT, a failed assertion returns from the lambda only: the
        // test is marked failed and the archive is still repacked with the text as it stands.
        edit(text);
        if (!main.replaceWithText(text, false, false, nullptr))
            return false;
        // Only the top-level files are repacked, each at level 5 with the framework's builder, so
        // the rewritten archive is in the earlier writer's form whatever wrote the original.
        juce::ZipFile::Builder builder;
        for (const auto& f : unpacked.findChildFiles(juce::File::findFiles, false))
            builder.addFile(f, 5, f.getFileName());
        // The old archive is deleted first because the framework's FileOutputStream appends to a
        // file that already exists.
        archive.deleteFile();
        bool written = false;
        {
            // The stream is closed at the end of this scope, before the unpacked folder is removed
            // and the result returned.
            juce::FileOutputStream out(archive);
            written = out.openedOk() && builder.writeToStream(out, nullptr);
        }
        unpacked.deleteRecursively();
        return written;
    }

    // True when any recorded question has exactly this title; the match is on the title only.
    bool asked(const NVScriptedDialogs& dialogs, const juce::String& title)
    {
        for (const auto& q : dialogs.getQuestions())
            if (q.title == title)
                return true;
        return false;
    }

    struct SongSafety : NVEditingFixture
    {
        // A new song with one audio track per caption, each with a loop.
        void makeSong(std::initializer_list<const char*> captions)
        {
            // The previous song is marked unmodified before newSong, as in reopen, so its changes
            // play no part in the reset.
            engine->setSongModified(false);
            ASSERT_NE(engine->newSong(), nullptr);
            int t = 0;
            for (const char* caption : captions)
            {
                ASSERT_EQ(engine->appendTrack("Audio"), t);
                engine->setTrackCaption(t, caption);
                // Track t gets its loop at start 2t+1, named "Take " plus the caption: FIRST,
                // SECOND and THIRD give "1 Take FIRST", "3 Take SECOND" and "5 Take THIRD" in
                // loopsOfSong.
                ASSERT_TRUE(engine->dragFileToTrackAt(t, 2 * t + 1, audioFile("take.wav", 4).getFullPathName(),
                                                      juce::String("Take ") + caption, 0, true, false));
                ++t;
            }
            // Marked modified so the first Save of each test has changes to write.
            engine->setSongModified(true);
        }

        juce::File songs() const { return juce::File(engine->getCurrentGroovesFolder()); }

        NVSong* reopen(const juce::File& archive)
        {
            engine->setSongModified(false);
            engine->newSong();
            // The record is cleared after newSong, so `asked` sees only the questions raised by
            // loadSong.
            dialogs.clearRecord();
            return engine->loadSong(archive.getFullPathName());
        }

        // The tracks' loops as "start name" texts.
        juce::StringArray loopsOfSong() const
        {
            // Track by track, then loop by loop, so the order can be compared with a fixed list.
            juce::StringArray out;
            auto* song = engine->getCurrentSong();
            for (int t = 0; t < song->getNumTracks(); ++t)
                for (int i = 0; i < song->getTrack(t)->getNumLoops(); ++i)
                    out.add(juce::String(song->getTrack(t)->getLoop(i)->start) + " "
                            + song->getTrack(t)->getLoop(i)->name);
            return out;
        }
    };
}

TEST_F(SongSafety, SaveWritesTheFileTheSongCameFrom)
{
    struct Case
    {
        bool inSongsFolder;
        const char* chosen;
        const char* archive;
        const char* name;
    };
    // A chosen name without the extension gets ".nvz" added ("mysong" becomes "mysong.nvz"). An
    // extension in any letter case is kept as typed ("Loud.NVZ", not "Loud.NVZ.nvz"), and the song
    // name is the file name without it.
    const Case cases[] = {
        { false, "mysong.nvz", "mysong.nvz", "mysong" }, { false, "mysong", "mysong.nvz", "mysong" },
        { false, "Loud.NVZ", "Loud.NVZ", "Loud" }, // any case: no second extension
        { false, "mixed.Nvz", "mixed.Nvz", "mixed" },    { true, "home.nvz", "home.nvz", "home" },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        // Each case outside the songs folder gets its own "awayN" folder, so the single-file count
        // sees only this case's archive.
        const auto folder = c.inSongsFolder ? songs() : inbox.getChildFile("away" + juce::String(n++));
        folder.createDirectory();
        makeSong({ "SOUNDTRACK" });
        dialogs.chooseNext(folder.getChildFile(c.chosen));
        ASSERT_TRUE(engine->saveCurrentSong(true, false));
        const auto archive = folder.getChildFile(c.archive);
        ASSERT_TRUE(archive.existsAsFile());
        // Exactly one file: no copy with a second extension and no file left beside it.
        EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false).size(), 1);
        EXPECT_EQ(engine->getCurrentSongName(), c.name);

        // Another song of that name in the songs folder.
        const auto other = songs().getChildFile(juce::String(c.name) + ".nvz");
        // A decoy with the song's name is put in the songs folder, so a Save that went there
        // instead of to the song's own file would change it. In the songs-folder case `other` is
        // the archive itself and is left alone.
        if (!c.inSongsFolder)
        {
            ASSERT_TRUE(other.replaceWithText("another song"));
        }
        const auto otherBytes = bytesOf(other);

        ASSERT_NE(reopen(archive), nullptr);
        EXPECT_EQ(engine->getCurrentSongName(), c.name);
        // The rename gives the next Save something to write that can be checked after reopening.
        engine->renameLoop(0, 0, "Renamed");
        dialogs.clearRecord();
        ASSERT_TRUE(engine->saveCurrentSong(false, false));
        // A plain Save that asks for no file shows that the reopened song kept the path it was
        // loaded from.
        EXPECT_TRUE(dialogs.getFileRequests().empty());
        if (!c.inSongsFolder)
        {
            EXPECT_EQ(bytesOf(other), otherBytes);
        }

        ASSERT_NE(reopen(archive), nullptr);
        // Start 1 comes from 2*0+1 for the only track; the name shows that the Save reached this
        // archive.
        EXPECT_EQ(loopsOfSong(), juce::StringArray({ "1 Renamed" }));
        // Removes the decoy so the next case starts without it; in the songs-folder case this
        // deletes the archive itself.
        other.deleteFile();
    }
}

TEST_F(SongSafety, ASongOfANewerVersionIsRefusedAndItsFileKept)
{
    makeSong({ "SOUNDTRACK" });
    const auto original = inbox.getChildFile("original.nvz");
    dialogs.chooseNext(original);
    ASSERT_TRUE(engine->saveCurrentSong(true, false));

    // The saved composition holds "QN313"; each case swaps in another tag. "QN313" must open,
    // while QN314, QN399 and QN4 must be refused.
    struct Case
    {
        const char* tag;
        bool opens;
    };
    for (const Case c :
         { Case { "QN313", true }, Case { "QN314", false }, Case { "QN399", false }, Case { "QN4", false } })
    {
        SCOPED_TRACE(c.tag);
        const auto archive = inbox.getChildFile(juce::String(c.tag) + ".nvz");
        ASSERT_TRUE(original.copyFileTo(archive));
        ASSERT_TRUE(rewriteComposition(archive,
                                       [&c](juce::String& text)
                                       {
                                           // Only the first occurrence is replaced: five
                                           // characters give way to the tag, so "QN4" makes the
                                           // text two characters shorter.
                                           const int at = text.indexOf("QN313");
                                           ASSERT_GE(at, 0);
                                           text = text.replaceSection(at, 5, c.tag);
                                       }));
        // Taken after the rewrite; neither the open nor a cancelled Save may change these bytes.
        const auto before = bytesOf(archive);

        auto* song = reopen(archive);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(asked(dialogs, "Newer song"), !c.opens);
        // A refused song leaves an empty new song in its place: no tracks and no name.
        EXPECT_EQ(song->getNumTracks(), c.opens ? 1 : 0);
        EXPECT_EQ(engine->getCurrentSongName(), c.opens ? juce::String(c.tag) : juce::String());
        if (!c.opens)
        {
            // The empty song has no file: a Save asks for one, and cancelling writes nothing.
            engine->setSongModified(true);
            dialogs.clearRecord();
            EXPECT_FALSE(engine->saveCurrentSong(false, false));
            EXPECT_EQ(dialogs.getFileRequests().size(), 1u);
        }
        EXPECT_EQ(bytesOf(archive), before);
    }
}

TEST_F(SongSafety, ADamagedSongOpensWithWhatCouldBeReadAndIsSavedAsANewFile)
{
    makeSong({ "FIRST", "SECOND", "THIRD" });
    const auto original = inbox.getChildFile("whole.nvz");
    dialogs.chooseNext(original);
    ASSERT_TRUE(engine->saveCurrentSong(true, false));

    struct Case
    {
        const char* label;
        std::function<void(juce::String&)> damage;
        juce::StringArray loops;
        bool damaged;
    };
    // Builds a damage that keeps the composition up to and including the first occurrence of
    // `marker` and drops the rest. Cutting after "THIRD", for example, keeps the third track's
    // caption but loses its loop.
    auto cutAfter = [](const char* marker)
    {
        return [marker](juce::String& text)
        {
            const int at = text.indexOf(marker);
            ASSERT_GE(at, 0);
            text = text.substring(0, at + (int) strlen(marker));
        };
    };
    const Case cases[] = {
        { "whole", [](juce::String&) {}, { "1 Take FIRST", "3 Take SECOND", "5 Take THIRD" }, false },
        { "cut in the third track", cutAfter("THIRD"), { "1 Take FIRST", "3 Take SECOND" }, true },
        { "cut in the second track", cutAfter("SECOND"), { "1 Take FIRST" }, true },
        { "cut before the last field",
          [](juce::String& text) { text = text.substring(0, text.lastIndexOf(":40")); },
          { "1 Take FIRST", "3 Take SECOND", "5 Take THIRD" },
          true },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The damaged copy and its rescue share the case number, e.g. damaged1.nvz and
        // rescued1.nvz.
        const auto archive = inbox.getChildFile("damaged" + juce::String(n) + ".nvz");
        const auto rescued = inbox.getChildFile("rescued" + juce::String(n++) + ".nvz");
        ASSERT_TRUE(original.copyFileTo(archive));
        ASSERT_TRUE(rewriteComposition(archive, c.damage));
        const auto before = bytesOf(archive);

        ASSERT_NE(reopen(archive), nullptr);
        EXPECT_EQ(asked(dialogs, "Song damaged"), c.damaged);
        EXPECT_EQ(loopsOfSong(), c.loops);
        // An undamaged song raises no warning and needs none of the Save checks below.
        if (!c.damaged)
            continue;

        // Save acts as "Save as": cancelled, nothing is written; then a new file.
        dialogs.clearRecord();
        EXPECT_FALSE(engine->saveCurrentSong(false, false));
        EXPECT_EQ(dialogs.getFileRequests().size(), 1u);
        EXPECT_EQ(bytesOf(archive), before);
        dialogs.chooseNext(rescued);
        // With a new file chosen, the Save writes the rescue, and the damaged original still keeps
        // its bytes.
        ASSERT_TRUE(engine->saveCurrentSong(false, false));
        EXPECT_EQ(bytesOf(archive), before);
        // From now on the song is the rescued file.
        dialogs.clearRecord();
        engine->setSongModified(true);
        // The rescued file is now the song's file: a plain Save writes it without asking and
        // leaves the damaged archive as it was.
        ASSERT_TRUE(engine->saveCurrentSong(false, false));
        EXPECT_TRUE(dialogs.getFileRequests().empty());
        EXPECT_EQ(bytesOf(archive), before);

        // The rescue opens without a warning and with the same loops, so what could be read was
        // saved whole.
        ASSERT_NE(reopen(rescued), nullptr);
        EXPECT_FALSE(asked(dialogs, "Song damaged"));
        EXPECT_EQ(loopsOfSong(), c.loops);
    }
}

TEST_F(SongSafety, AFailedTempFolderResetStopsNewAndOpen)
{
    makeSong({ "SOUNDTRACK" });
    const auto archive = inbox.getChildFile("other.nvz");
    dialogs.chooseNext(archive);
    ASSERT_TRUE(engine->saveCurrentSong(true, false));
    // A loop added after the Save and then marked unmodified: its file exists only in the temp
    // folder, not in the archive.
    ASSERT_TRUE(engine->dragFileToTrackAt(0, 20, audioFile("late.wav", 4).getFullPathName(), "late", 0, true, false));
    engine->setSongModified(false);

    const auto folder = songs();
    // Names and contents of the temp folder, to show later that the refused Open unpacked and
    // removed nothing.
    const auto tempBefore = temp.findChildFiles(juce::File::findFiles, false);
    std::map<juce::String, juce::MemoryBlock> filesBefore;
    for (const auto& f : tempBefore)
        filesBefore[f.getFileName()] = bytesOf(f);
    auto* current = engine->getCurrentSong();

    // The songs folder is a file for a moment: the temp folder can't be made.
    const auto moved = folder.getSiblingFile("Songs moved away");
    // With a plain file where the songs folder was, the temp folder can't be reset.
    ASSERT_TRUE(folder.moveFileTo(moved));
    ASSERT_TRUE(folder.replaceWithText("not a folder"));
    dialogs.clearRecord();
    // New is refused with a "Warning" question, and the current song stays loaded.
    EXPECT_EQ(engine->newSong(), nullptr);
    EXPECT_TRUE(asked(dialogs, "Warning"));
    EXPECT_EQ(engine->getCurrentSong(), current);
    // The real songs folder is put back before Open is tried.
    ASSERT_TRUE(folder.deleteFile());
    ASSERT_TRUE(moved.moveFileTo(folder));

    // Open now would unpack the other song among this one's files.
    EXPECT_EQ(engine->loadSong(archive.getFullPathName()), nullptr);
    EXPECT_EQ(engine->getCurrentSong(), current);
    std::map<juce::String, juce::MemoryBlock> filesAfter;
    for (const auto& f : temp.findChildFiles(juce::File::findFiles, false))
        filesAfter[f.getFileName()] = bytesOf(f);
    // The temp folder is just as it was, so the late loop's file is still there.
    EXPECT_TRUE(filesAfter == filesBefore);

    // Its files may be incomplete: the song is not saved over its file unasked.
    const auto archiveBytes = bytesOf(archive);
    engine->setSongModified(true);
    dialogs.clearRecord();
    // After a failed reset, Save asks for a file even though the song has one; with the request
    // cancelled the archive keeps its bytes.
    EXPECT_FALSE(engine->saveCurrentSong(false, false));
    EXPECT_EQ(dialogs.getFileRequests().size(), 1u);
    EXPECT_EQ(bytesOf(archive), archiveBytes);

    // Once a reset works, New and Open work again.
    engine->setSongModified(false);
    // With the folder back, New works and the saved song opens without the late loop, which was
    // never saved.
    ASSERT_NE(engine->newSong(), nullptr);
    ASSERT_NE(engine->loadSong(archive.getFullPathName()), nullptr);
    EXPECT_EQ(loopsOfSong(), juce::StringArray({ "1 Take SOUNDTRACK" }));
}

namespace
{
    // Keeps the samples the audio editor was given.
    struct AudioEditor : NVLoopEditorHost
    {
        // MIDI edits are ignored; an audio edit records the loop index and copies the samples,
        // because the buffer is the caller's.
        void editMidiLoop(const juce::String&, int, int, int, int, const juce::MidiMessageSequence&, int) override {}
        void editAudioLoop(const juce::String&, int, int loop, int, int, juce::AudioBuffer<float>& samples) override
        {
            edited = loop;
            given.makeCopyOf(samples);
        }
        // -1 means the editor was not opened.
        int edited = -1;
        juce::AudioBuffer<float> given;
    };

    // Reads every channel and sample of a file, or returns an empty buffer when no registered
    // format can read it.
    juce::AudioBuffer<float> readWhole(const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
        juce::AudioBuffer<float> buffer;
        if (reader != nullptr)
        {
            buffer.setSize((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
        }
        return buffer;
    }
}

TEST_F(SongSafety, TheAudioEditorGetsTheTakeOfTheLoop)
{
    // Three takes of different levels on the voice track; the first one's file goes missing.
    using Level = float (*)(int, int);
    // A constant level per take, so a single sample value tells which take the editor was given.
    const Level levels[] = { [](int, int) { return 0.1f; }, [](int, int) { return 0.2f; },
                             [](int, int) { return 0.3f; } };
    for (int i = 0; i < 3; ++i)
    {
        const auto file = inbox.getChildFile("take" + juce::String(i) + ".wav");
        ASSERT_TRUE(NVTest::writeAudioFile(file, 1, 22050, rate, levels[i]));
        // Three half-second takes on track 1, starting at 0, 8 and 16.
        ASSERT_TRUE(
            engine->dragFileToTrackAt(1, 8 * i, file.getFullPathName(), "take" + juce::String(i), 0, true, false));
    }
    const auto files = loops(1);
    ASSERT_EQ(files.size(), 3u);
    // The first take's file goes missing before the events are refreshed.
    ASSERT_TRUE(temp.getChildFile(files[0].file).deleteFile());
    engine->refreshMIDIEvents();

    std::map<juce::String, juce::MemoryBlock> before;
    for (const auto& l : files)
        before[l.file] = bytesOf(temp.getChildFile(l.file));

    AudioEditor editor;
    engine->setLoopEditorHost(&editor);
    struct Case
    {
        int loop;
        bool opens;
        float level;
    };
    // Loop 0 has no file, so the editor must not open; loops 1 and 2 must show levels 0.2 and 0.3.
    for (const Case c : { Case { 0, false, 0.0f }, Case { 1, true, 0.2f }, Case { 2, true, 0.3f } })
    {
        SCOPED_TRACE(c.loop);
        editor.edited = -1;
        engine->editLoop(1, c.loop);
        EXPECT_EQ(editor.edited, c.opens ? c.loop : -1);
        if (!c.opens)
            continue;
        ASSERT_GT(editor.given.getNumSamples(), 0);
        EXPECT_NEAR(editor.given.getSample(0, 100), c.level, 1e-3f);

        // The edit goes back to this loop only, as a new file.
        editor.given.applyGain(0.5f);
        ASSERT_TRUE(engine->setLoopBuffer(1, c.loop, editor.given));
        const auto after = loops(1);
        for (int i = 0; i < 3; ++i)
        {
            if (i == c.loop)
            {
                EXPECT_NE(after[(size_t) i].file, files[(size_t) i].file);
                const auto written = readWhole(temp.getChildFile(after[(size_t) i].file));
                ASSERT_GT(written.getNumSamples(), 100);
                EXPECT_NEAR(written.getSample(0, 100), c.level * 0.5f, 1e-3f);
            }
            else
            {
                EXPECT_EQ(after[(size_t) i].file, files[(size_t) i].file);
            }
        }
        // The edit never writes over an existing take file.
        for (const auto& l : files)
            EXPECT_EQ(bytesOf(temp.getChildFile(l.file)), before[l.file]) << l.file;
        // The undo gives the loop back its old file, so each case starts from the same three
        // takes.
        ASSERT_TRUE(engine->getUndoManager().undo());
    }
    engine->setLoopEditorHost(nullptr);
}
