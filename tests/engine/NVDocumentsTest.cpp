/*
 * Drives saving and opening of song archives (zip files ending in .nvz) through the engine, with
 * scripted dialogs in place of user answers and file choices. The fixture builds a song of three
 * tracks and loose files in the song temp folder, saves it with saveAs and opens it with reopen,
 * which waits for the background writer so the extracted files are complete before they are read.
 * The tests check the entries and their packing (also through Python's zipfile), name handling,
 * the progress shown, what survives a round trip, the song info XML, and that failed saves and
 * broken or hostile archives leave earlier files untouched and nothing outside the temp folder.
 * TearDown kills the engine singleton, so each test gets a new one.
 */
#include "engine/NVDocuments.h"
#include "engine/NVAudioFiles.h"
#include "engine/NVBackgroundWriter.h"
#include "engine/NVLoopContent.h"
#include "engine/NVManager.h"
#include "engine/NVTracks.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWRhythmicCycle.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
    // Each channel gets its own phase; the peak of 0.3 is what the level check after reopening
    // looks for.
    float tone(int channel, int i)
    {
        return 0.3f * std::sin(0.02f * (float) i + (float) channel);
    }

    // One note of 240 ticks, with the end of the track at tick 1920.
    void writeMidi(const juce::File& file, int note)
    {
        juce::MidiMessageSequence track;
        track.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
        track.addEvent(juce::MidiMessage::noteOff(1, note), 240);
        track.addEvent(juce::MidiMessage::endOfTrack(), 1920);
        EXPECT_TRUE(NVTest::writeMidiFile(file, track));
    }

    // Sorted, so the comparison doesn't depend on the order of entries in the archive.
    juce::StringArray entryNames(const juce::File& archive)
    {
        juce::ZipFile zip(archive);
        juce::StringArray names;
        for (int i = 0; i < zip.getNumEntries(); ++i)
            names.add(zip.getEntry(i)->filename);
        names.sort(true);
        return names;
    }

    juce::MemoryBlock bytesOf(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block;
    }

    // Runs python3 and returns what it printed, or "" when it failed.
    juce::String runPython(const juce::String& script, const juce::StringArray& args)
    {
        // /usr/bin/python3 is used where it exists, otherwise whatever python3 the search path
        // finds.
        juce::StringArray command { juce::File("/usr/bin/python3").existsAsFile() ? "/usr/bin/python3" : "python3",
                                    "-c", script };
        command.addArray(args);
        juce::ChildProcess python;
        if (!python.start(command))
            return {};
        const auto output = python.readAllProcessOutput();
        // A timeout or a non-zero exit (the testzip assert failing, for example) gives an empty
        // string, which never equals "checked".
        return python.waitForProcessToFinish(30000) && python.getExitCode() == 0 ? output : juce::String();
    }

    // What Python's zipfile finds wrong with how an archive's entries are
    // packed, then "checked" (nothing else when all is well): every entry must test whole; audio (WAV, AIFF,
    // Ogg Vorbis) is stored when deflate (zlib's level 5 standing in for
    // ours) saves less than about 2 % of it, and deflated otherwise; every
    // other entry is deflated.
    juce::String packingMistakes(const juce::File& archive)
    {
        // Raw deflate at level 5 (window bits -15) estimates the saving; between 1 % and 3 %
        // either storing or deflating is accepted.
        return runPython("import sys, zipfile, zlib\n"
                         "z = zipfile.ZipFile(sys.argv[1])\n"
                         "assert z.testzip() is None\n"
                         "for i in z.infolist():\n"
                         "    data = z.read(i)\n"
                         "    c = zlib.compressobj(5, zlib.DEFLATED, -15)\n"
                         "    saving = 1 - len(c.compress(data) + c.flush()) / max(1, len(data))\n"
                         "    audio = i.filename.lower().endswith(('.wav', '.aif', '.aiff', '.ogg'))\n"
                         "    if not audio and i.compress_type != zipfile.ZIP_DEFLATED:\n"
                         "        print(i.filename, 'is not deflated')\n"
                         "    if audio and i.compress_type == zipfile.ZIP_STORED and saving > 0.03:\n"
                         "        print(i.filename, 'is stored but deflate saves', saving)\n"
                         "    if audio and i.compress_type == zipfile.ZIP_DEFLATED and saving < 0.01:\n"
                         "        print(i.filename, 'is deflated but deflate saves', saving)\n"
                         "print('checked')\n",
                         { archive.getFullPathName() })
            .trim();
    }

    struct Loop
    {
        // The fields give the track index, the loop's start and length, the file its sequence
        // names and the loop's own name.
        int track;
        int start;
        int length;
        const char* file;
        const char* name;
    };

    // A song as the program makes one: a soundtrack and a voice track of audio,
    // an instrument track with a MIDI loop and its quantized twin, a lyrics
    // file and, in the temp folder, files no loop refers to.
    struct Documents : ::testing::Test
    {
        void SetUp() override
        {
            // A fresh home, dialogs answered by script, and a new song whose temp and songs
            // folders are then read from the engine.
            home = NVTest::freshHome();
            engine = NVManager::getInstance();
            engine->setDialogHost(&dialogs);
            ASSERT_NE(engine->newSong(), nullptr);
            temp = juce::File(engine->getCurrentGroovesTempFolder(false));
            songs = juce::File(engine->getCurrentGroovesFolder());
        }
        void TearDown() override { NVManager::kill(); }

        void makeSong()
        {
            // A stereo WAV of 48000 frames at 48000 Hz and a mono AIFF of 22050 frames at 44100
            // Hz, which the reopen test expects back at 48000 Hz.
            ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100000.wav"), 2, 48000, 48000.0, tone));
            ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100000.aif"), 1, 22050, 44100.0, tone));
            writeMidi(temp.getChildFile("RZ100000.mid"), 38);
            writeMidi(temp.getChildFile("RZ100000_quant.mid"), 38);
            // No loop names these two files, so they test what is left out of an archive.
            ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("audio_input.aif"), 1, 1000, 44100.0, tone));
            ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100099.WAV"), 1, 1000, 44100.0, tone));
            temp.getChildFile("Lyrics.nvc").replaceWithText("CSV,90\n", false, false, "\n");

            ASSERT_EQ(engine->appendTrack("Audio"), 0);
            ASSERT_EQ(engine->appendTrack("Audio"), 1);
            ASSERT_EQ(engine->appendTrack("Tabla"), 2);
            engine->setTrackCaption(0, "SOUNDTRACK");
            engine->setTrackCaption(1, "YOUR VOICE");
            engine->setTrackVolume(1, 0.5f);
            engine->setMuteTrack(2, true);
            // Both loops on track 2 name the same MIDI file.
            const Loop loops[] = { { 0, 0, 8, "RZ100000.wav", "Backing" },
                                   { 1, 8, 4, "rz100000.AIF", "Take 1" }, // paths match whatever their case
                                   { 2, 4, 16, "RZ100000.mid", "Theka" },
                                   { 2, 24, 8, "RZ100000.mid", "Theka again" } };
            for (const auto& l : loops)
            {
                auto* item = GetCompositionsMgr()->AddTrackItem(l.track, l.start, l.length);
                ASSERT_NE(item, nullptr);
                item->SetUnderlyingName(l.file);
                item->SetName(l.name);
            }
            // The track items are added through the compositions manager, so each track is
            // refreshed for the engine to take its loops.
            for (int t = 0; t < 3; ++t)
                engine->refreshTrackLoops(t);
            auto* composition = GetCompositionsMgr()->GetComposition(0);
            // The tempo is set both in the composition and in the engine's song.
            composition->SetTempo(LMFraction(100));
            engine->getCurrentSong()->setTempo(100);
            // Markup characters and a UTF-8 accent, to test how the info file escapes and encodes
            // text.
            engine->getCurrentSong()->setInfo(0, "Raag & <Roll>");
            engine->getCurrentSong()->setInfo(2, juce::String::fromUTF8("Anjali \xc3\xa9"));
            engine->setSongModified(true);
        }

        // Saves through the file dialog, choosing `name` in the songs folder.
        bool saveAs(const juce::String& name, bool compressed)
        {
            // The next file dialog returns this file in the songs folder.
            dialogs.chooseNext(songs.getChildFile(name));
            return engine->saveCurrentSong(true, compressed);
        }

        // Opens the archive; its files are then read as another program would,
        // so the files written behind the open are waited for.
        NVSong* reopen(const juce::File& archive)
        {
            // Without the modified flag, newSong has no save question for the scripted dialogs to
            // answer.
            engine->setSongModified(false);
            engine->newSong();
            auto* song = engine->loadSong(archive.getFullPathName());
            EXPECT_TRUE(NVBackgroundWriter::global().waitForAll());
            return song;
        }

        juce::File home, temp, songs;
        NVManager* engine = nullptr;
        NVScriptedDialogs dialogs;
    };

    // Writes 1000 bytes of the archive and then nothing, as a full disk would.
    struct FailingStream : juce::OutputStream
    {
        // Opens a real file stream; it stays null when the file can't be opened, and then every
        // write fails.
        explicit FailingStream(const juce::File& f)
            : file(f.createOutputStream())
        {
        }
        bool write(const void* data, size_t n) override
        {
            // With writes of 600 and then 500 bytes, the second is refused whole because 1100 >
            // 1000, so the file ends at 600 bytes.
            if (file == nullptr || position + (juce::int64) n > 1000)
                return false;
            position += (juce::int64) n;
            return file->write(data, n);
        }
        void flush() override
        {
            if (file)
                file->flush();
        }
        // Seeking is refused, so the archive can't be written by going back.
        bool setPosition(juce::int64) override { return false; }
        juce::int64 getPosition() override { return position; }
        std::unique_ptr<juce::FileOutputStream> file;
        juce::int64 position = 0;
    };
}

TEST_F(Documents, CompressedArchiveHoldsOggInPlaceOfWaveAndLoadsBackAsWave)
{
    makeSong();
    ASSERT_TRUE(saveAs("mysong", true));
    const auto archive = songs.getChildFile("mysong.nvz");
    // Each WAV and AIFF entry is stored as Ogg under its name plus .ogg; MIDI and .nvc entries
    // keep their names.
    EXPECT_EQ(entryNames(archive), juce::StringArray({ "Lyrics.nvc", "Main.nvc", "RZ100000.aif.ogg", "RZ100000.mid",
                                                       "RZ100000.wav.ogg", "RZ100000_quant.mid", "SongInfo.nvc" }));

    // A second reader agrees: the same entries, deflated unless they are audio deflate hardly shrinks.
    EXPECT_EQ(packingMistakes(archive), "checked");

    // No device here: the song plays at the rate of its first audio loop file
    // (48000, on track 0), and the 44100 Hz take is resampled to it, never relabelled.
    ASSERT_EQ(engine->getSampleRate(), 0.0);
    ASSERT_NE(reopen(archive), nullptr);
    // After opening, no Ogg file is left in the temp folder.
    for (auto* ogg : { "RZ100000.wav.ogg", "RZ100000.aif.ogg" })
        EXPECT_FALSE(temp.getChildFile(ogg).exists()) << ogg;

    struct Expected
    {
        const char* file;
        int channels;
        juce::int64 length;
        const char* format;
        unsigned bits;
    };
    // The take's 22050 frames at 44100 Hz become 22050 × 48000 / 44100 = 24000 frames at 48000 Hz;
    // the WAV keeps its 48000 frames.
    for (const auto& e : { Expected { "RZ100000.wav", 2, 48000, "WAV file", 16 },
                           Expected { "RZ100000.aif", 1, 24000, "AIFF file", 24 } })
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(temp.getChildFile(e.file)));
        ASSERT_NE(reader, nullptr) << e.file;
        EXPECT_EQ(reader->getFormatName(), e.format);
        EXPECT_EQ(reader->sampleRate, 48000.0) << e.file;
        EXPECT_EQ((int) reader->numChannels, e.channels);
        EXPECT_EQ(reader->bitsPerSample, e.bits);
        // A tolerance of 0.0, so the length must match exactly.
        EXPECT_NEAR((double) reader->lengthInSamples, (double) e.length, 0.0) << e.file;
        juce::Range<float> level;
        // One range for the first channel; its top must be near the tone's 0.3 peak.
        reader->readMaxLevels(0, reader->lengthInSamples, &level, 1);
        EXPECT_NEAR(level.getEnd(), 0.3f, 0.05f) << e.file;
    }
    // The loops find their files again.
    ASSERT_EQ(engine->getCurrentSong()->getNumTracks(), 3);
    EXPECT_EQ(engine->getCurrentSong()->getTrack(0)->getNumLoops(), 1);
}

// Without compression the audio entries keep their names, and the loose files stay out.
TEST_F(Documents, PlainArchiveKeepsOnlyTheSongsFiles)
{
    makeSong();
    ASSERT_TRUE(saveAs("plain", false));
    // Abandoned recordings and files no loop refers to stay out.
    EXPECT_EQ(entryNames(songs.getChildFile("plain.nvz")),
              juce::StringArray({ "Lyrics.nvc", "Main.nvc", "RZ100000.aif", "RZ100000.mid", "RZ100000.wav",
                                  "RZ100000_quant.mid", "SongInfo.nvc" }));
    EXPECT_EQ(packingMistakes(songs.getChildFile("plain.nvz")), "checked");
    // Only the archive and the temp folder: no temporary file is left behind.
    EXPECT_EQ(songs.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false).size(),
              2);
    // Hidden files are counted apart, so that a leftover dot-file would show too.
    EXPECT_EQ(songs.findChildFiles(juce::File::findFiles, false, ".*").size(), 0);
}

TEST_F(Documents, ChosenNamesGetOneExtension)
{
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* name;
    };
    // .nvz is added only when the chosen name doesn't already end in it, in any case; the song's
    // name is the file's name without .nvz.
    const Case cases[] = { { "mysong", "mysong.nvz", "mysong" },
                           { "mysong.nvz", "mysong.nvz", "mysong" },
                           { "Loud.NVZ", "Loud.NVZ", "Loud" }, // the extension in any case
                           { "mixed.nVz", "mixed.nVz", "mixed" },
                           { "my.song", "my.song.nvz", "my.song" } };
    for (const auto& c : cases)
    {
        engine->setSongModified(true);
        ASSERT_TRUE(saveAs(c.chosen, false)) << c.chosen;
        EXPECT_TRUE(songs.getChildFile(c.written).existsAsFile()) << c.chosen;
        // A name that already ends in .nvz doesn't get a second one.
        EXPECT_FALSE(songs.getChildFile(juce::String(c.written) + ".nvz").exists()) << c.chosen;
        EXPECT_EQ(engine->getCurrentSongName(), c.name);
        EXPECT_EQ(engine->getCurrentSong()->getName(), c.name);
        EXPECT_FALSE(engine->isSongModified());
        // Deleted so that the plain Save below has to write the file again.
        songs.getChildFile(c.written).deleteFile();

        // A plain Save then writes the same file without asking.
        dialogs.clearRecord();
        engine->setSongModified(true);
        ASSERT_TRUE(engine->saveCurrentSong(false, false)) << c.chosen;
        EXPECT_TRUE(dialogs.getFileRequests().empty());
        EXPECT_TRUE(songs.getChildFile(c.written).existsAsFile()) << c.chosen;
        songs.getChildFile(c.written).deleteFile();
    }
}

// A new song has no file, so even a plain Save asks for one; with no file scripted, the chooser
// cancels and the save writes nothing.
TEST_F(Documents, NewSongAsksForANameAndCancellingWritesNothing)
{
    engine->setSongModified(true);
    for (bool saveAsCommand : { false, true })
    {
        dialogs.clearRecord();
        EXPECT_FALSE(engine->saveCurrentSong(saveAsCommand, false));
        ASSERT_EQ(dialogs.getFileRequests().size(), 1u);
        const auto& request = dialogs.getFileRequests()[0];
        EXPECT_EQ(request.title, "Choose a file to save...");
        // The scripted dialogs record the chooser's purpose and its starting folder as "save
        // <folder>".
        EXPECT_EQ(request.text, "save " + songs.getFullPathName());
        EXPECT_EQ(request.buttons, juce::StringArray("*.nvz"));
        EXPECT_TRUE(engine->isSongModified());
        // A cancelled save shows no progress.
        EXPECT_TRUE(dialogs.getProgress().empty());
        EXPECT_EQ(songs.findChildFiles(juce::File::findFiles, false, "*").size(), 0);
    }
}

TEST_F(Documents, SaveAndLoadShowTheirProgress)
{
    makeSong();
    ASSERT_TRUE(saveAs("steps", false));
    const std::vector<juce::String> saving = dialogs.getProgress();
    // The temp folder lists 9 files, in name order; RZ100099.WAV (6) and audio_input.aif (8)
    // are numbered but not archived.
    const std::vector<juce::String> expectedSave { "show Saving song...: Saving song steps...",
                                                   "set Processing file # 0 0.111",
                                                   "set Processing file # 1 0.222",
                                                   "set Processing file # 2 0.333",
                                                   "set Processing file # 3 0.444",
                                                   "set Processing file # 4 0.556",
                                                   "set Processing file # 5 0.667",
                                                   "set Processing file # 7 0.889",
                                                   "set Saving complete 1.000",
                                                   "hide" };
    EXPECT_EQ(saving, expectedSave);

    dialogs.clearRecord();
    const auto before = dialogs.getProgress().size();
    ASSERT_NE(reopen(songs.getChildFile("steps.nvz")), nullptr);
    const std::vector<juce::String> loading(dialogs.getProgress().begin() + (long) before, dialogs.getProgress().end());
    // The tracks start at 0.2 and step by about 0.267 (0.2, 0.467, 0.733); Finalizing reports -1.
    const std::vector<juce::String> expectedLoad { "show Loading song...: Loading song steps...",
                                                   "set Initializing... 0.100",
                                                   "set Refreshing track #1 0.200",
                                                   "set Refreshing track #2 0.467",
                                                   "set Refreshing track #3 0.733",
                                                   "set Finalizing... -1.000",
                                                   "set Loading complete 1.000",
                                                   "hide" };
    EXPECT_EQ(loading, expectedLoad);
}

TEST_F(Documents, RoundTripKeepsTracksLoopsAndSettings)
{
    makeSong();
    ASSERT_TRUE(saveAs("round", false));
    // Puts the song, its info fields, tracks and loops into text lines, so that after a reopen the
    // whole state is compared in one step.
    auto describe = [this]
    {
        std::vector<juce::String> lines;
        auto* song = engine->getCurrentSong();
        lines.push_back("song " + juce::String(song->getTempo()) + " " + juce::String(song->barSize) + " "
                        + juce::String(song->getVolume()));
        for (int i = 0; i < NVSong::numInfoFields; ++i)
            lines.push_back("info " + song->getInfo(i));
        for (auto* t : song->getTracks())
        {
            lines.push_back("track " + juce::String(t->getIndex()) + " " + t->getCaption() + " "
                            + (t->isAudioTrack() ? "audio" : "midi") + (t->isMuted() ? " muted " : " ")
                            + juce::String(t->getVolume()) + " " + juce::String(t->getPan()));
            for (int l = 0; l < t->getNumLoops(); ++l)
            {
                auto* loop = t->getLoop(l);
                lines.push_back("  loop " + loop->name + " " + juce::String(loop->start) + "-" + juce::String(loop->end)
                                + " " + juce::String(loop->sequence->GetUnderlyingName().data()));
            }
        }
        return lines;
    };
    const auto saved = describe();
    // One song line, ten info lines, three track lines and four loop lines.
    ASSERT_EQ(saved.size(), 1u + 10u + 3u + 4u);

    ASSERT_NE(reopen(songs.getChildFile("round.nvz")), nullptr);
    EXPECT_EQ(describe(), saved);
    EXPECT_EQ(engine->getCurrentSongName(), "round");
    EXPECT_EQ(engine->getCurrentSong()->getName(), "round");
    EXPECT_FALSE(engine->isSongModified());
    // The MIDI track has events again after the reload.
    EXPECT_EQ(engine->getCurrentSong()->getTrack(2)->getEvents().getNumEvents() > 0, true);
    EXPECT_EQ(temp.getChildFile("Lyrics.nvc").loadFileAsString(), "CSV,90\n"); // kept as it came
    // The archive never held this file, so it is gone from the temp folder after the reopen.
    EXPECT_FALSE(temp.getChildFile("audio_input.aif").exists());
}

TEST_F(Documents, SongInfoFile)
{
    const auto file = temp.getChildFile("SongInfo.nvc");
    NVSong song;
    for (int i = 0; i < NVSong::numInfoFields; ++i)
        song.setInfo(i, "text " + juce::String(i) + (i == 1 ? " & <more>\nline two" : ""));
    ASSERT_TRUE(song.saveInfo(file.getFullPathName()));
    const auto text = file.loadFileAsString();
    // An XML declaration with UTF-8 encoding and no DOCTYPE, with one child element per field, in
    // the order of infoFieldNames.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_FALSE(text.contains("DOCTYPE"));
    auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "SongInfo");
    ASSERT_EQ(xml->getNumChildElements(), NVSong::numInfoFields);
    for (int i = 0; i < NVSong::numInfoFields; ++i)
        EXPECT_EQ(xml->getChildElement(i)->getTagName(), NVSong::infoFieldNames[(size_t) i]);

    NVSong back;
    ASSERT_TRUE(back.restoreInfo(file.getFullPathName()));
    for (int i = 0; i < NVSong::numInfoFields; ++i)
        EXPECT_EQ(back.getInfo(i), song.getInfo(i)) << i;

    struct Case
    {
        const char* content;
        bool read;
        const char* title;
        const char* author;
    };
    // A readable file sets every field, empty where its element is missing and with markup
    // flattened to text ("A bold one"); a missing file, text that isn't XML, or a root other than
    // SongInfo returns false and leaves every field as it was.
    const Case cases[] = {
        { "<SongInfo><Title>Only a title</Title></SongInfo>", true, "Only a title", "" },
        { "<SongInfo><Author>A <b>bold</b> one</Author></SongInfo>", true, "", "A bold one" },
        { nullptr, false, "kept", "kept" },          // no file: fields unchanged
        { "not xml at all", false, "kept", "kept" }, // unreadable: unchanged
        { "<Other><Title>x</Title></Other>", false, "kept", "kept" },
    };
    for (const auto& c : cases)
    {
        file.deleteFile();
        if (c.content != nullptr)
            file.replaceWithText(c.content);
        NVSong s;
        for (int i = 0; i < NVSong::numInfoFields; ++i)
            s.setInfo(i, "kept");
        EXPECT_EQ(s.restoreInfo(file.getFullPathName()), c.read) << (c.content ? c.content : "missing");
        EXPECT_EQ(s.getInfo(0), c.title);
        EXPECT_EQ(s.getInfo(2), c.author);
        // Every field but the title (0) and the author (2).
        for (int i : { 1, 3, 4, 5, 6, 7, 8, 9 })
            EXPECT_EQ(s.getInfo(i), c.read ? "" : "kept") << i;
    }
}

TEST_F(Documents, FailedSaveLeavesThePreviousArchiveAndTheSongModified)
{
    makeSong();
    ASSERT_TRUE(saveAs("safe", false));
    const auto archive = songs.getChildFile("safe.nvz");
    const auto original = bytesOf(archive);
    ASSERT_GT(original.getSize(), 1000u);

    // The same save through a documents object whose archive stream fails part-way.
    NVLoopContent content(*engine);
    NVAudioFiles audioFiles(*engine, content);
    NVTracks tracks(*engine);
    NVDocuments failing(*engine, tracks, audioFiles);
    failing.getArchive().setStreamOpener([](const juce::File& f) { return std::make_unique<FailingStream>(f); });
    dialogs.chooseNext(archive);
    engine->getCurrentSong()->setInfo(0, "changed");
    engine->setSongModified(true);
    dialogs.clearRecord();
    EXPECT_FALSE(failing.saveCurrentSong(true, false));
    EXPECT_TRUE(engine->isSongModified());
    // The failed save leaves the earlier archive byte for byte, and the one question asked is
    // "Song not saved".
    EXPECT_EQ(bytesOf(archive), original);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Song not saved");
    // The songs folder keeps just the archive: no partial file is left.
    EXPECT_EQ(songs.findChildFiles(juce::File::findFiles, false, "*").size(), 1); // no temporary file left

    // A folder where the archive should go: nothing is replaced either.
    songs.getChildFile("folder.nvz").createDirectory();
    dialogs.chooseNext(songs.getChildFile("folder"));
    EXPECT_FALSE(engine->saveCurrentSong(true, false));
    EXPECT_TRUE(songs.getChildFile("folder.nvz").isDirectory());
    EXPECT_TRUE(engine->isSongModified());

    // Asked before the song is discarded, "Yes" with a failing or cancelled save keeps the song.
    auto* song = engine->getCurrentSong();
    dialogs.answerNext("Yes");
    dialogs.chooseNext(archive);
    // Answering Yes to the question, with a save that then fails, returns false and leaves the
    // song modified.
    EXPECT_FALSE(failing.optionallySaveSong());
    EXPECT_TRUE(engine->isSongModified());
    dialogs.answerNext("Yes");
    dialogs.chooseNext(archive);
    // newSong hands back the same song when its save fails or is cancelled, so nothing is
    // discarded.
    EXPECT_EQ(failing.newSong(), song);
    EXPECT_TRUE(engine->isSongModified());
    dialogs.answerNext("Yes"); // no file chosen: the save is cancelled
    EXPECT_EQ(failing.newSong(), song);
    EXPECT_TRUE(engine->isSongModified());
    EXPECT_EQ(bytesOf(archive), original);

    // Without a temp folder the song can't be written: no archive without its composition.
    ASSERT_TRUE(temp.deleteRecursively());
    dialogs.clearRecord();
    EXPECT_FALSE(engine->saveCurrentSong(false, false));
    EXPECT_TRUE(engine->isSongModified());
    EXPECT_EQ(bytesOf(archive), original);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Song not saved");
}

TEST_F(Documents, HostileAndBrokenArchivesOpenNothingOutsideTheTempFolder)
{
    makeSong();
    ASSERT_TRUE(saveAs("good", false));
    juce::MemoryBlock mainFile;
    {
        juce::ZipFile zip(songs.getChildFile("good.nvz"));
        // The real composition from a good save, copied into the archives built by hand below.
        std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(*zip.getEntry("Main.nvc")));
        ASSERT_NE(in, nullptr);
        in->readIntoMemoryBlock(mainFile);
    }
    const auto outside = home.getChildFile("outside-" + juce::Uuid().toString() + ".txt");

    struct Case
    {
        const char* label;
        std::vector<std::pair<juce::String, juce::String>> entries; // name, content ("MAIN" for the composition)
        bool opens;
        const char* plainFile; // a file that must be in the temp folder afterwards
    };
    // Three levels up from the temp folder lead to the home folder.
    const juce::String up = "../../../" + outside.getFileName(); // from the temp folder to the home
    const std::vector<Case> cases {
        { "escaping entries",
          { { up, "x" },
            { outside.getFullPathName(), "x" },
            { "sub/inner.txt", "x" },
            { "..\\back.txt", "x" },
            { "folder/", "" },
            { "Main.nvc", "MAIN" },
            { "notes.txt", "kept" },
            { "link.txt", "LINK" } },
          true,
          "notes.txt" },
        { "escaping composition", { { "../Main.nvc", "MAIN" } }, false, nullptr },
        { "no composition", { { "SongInfo.nvc", "<SongInfo/>" } }, false, nullptr },
        { "corrupt composition", { { "Main.nvc", "QN313 garbage that is no composition" } }, false, nullptr },
    };
    for (const auto& c : cases)
    {
        // Each archive is written to the home, named after its case.
        const auto archive = home.getChildFile(juce::String(c.label).replaceCharacter(' ', '-') + ".nvz");
        {
            juce::ZipFile::Builder builder;
            for (const auto& [name, content] : c.entries)
            {
                if (content == "LINK") // a symbolic link to a file of the home
                {
                    const auto pointee = home.getChildFile("pointee.txt");
                    pointee.replaceWithText("secret");
                    const auto link = home.getChildFile("link");
                    ASSERT_TRUE(pointee.createSymbolicLink(link, true));
                    builder.addFile(link, 0, name);
                    continue;
                }
                juce::MemoryBlock data =
                    content == "MAIN" ? mainFile : juce::MemoryBlock(content.toRawUTF8(), content.getNumBytesAsUTF8());
                // Level 5 compression; the stream keeps its own copy of the data.
                builder.addEntry(new juce::MemoryInputStream(data, true), 5, name, juce::Time::getCurrentTime());
            }
            juce::FileOutputStream out(archive);
            ASSERT_TRUE(builder.writeToStream(out, nullptr));
        }
        dialogs.clearRecord();
        // reopen returns a song in every case; the checks below tell an opened archive from a new
        // empty song.
        auto* song = reopen(archive);
        ASSERT_NE(song, nullptr) << c.label;
        EXPECT_FALSE(outside.exists()) << c.label;
        EXPECT_FALSE(home.getChildFile(outside.getFileName()).exists()) << c.label;
        EXPECT_FALSE(songs.getChildFile("Main.nvc").exists()) << c.label;
        EXPECT_FALSE(songs.getChildFile("back.txt").exists()) << c.label;
        // No case creates a directory in the temp folder, not even for sub/inner.txt or folder/.
        EXPECT_EQ(temp.findChildFiles(juce::File::findDirectories, true).size(), 0) << c.label;
        if (c.opens)
        {
            EXPECT_TRUE(dialogs.getQuestions().empty()) << c.label;
            EXPECT_EQ(song->getNumTracks(), 3) << c.label;
            EXPECT_TRUE(temp.getChildFile(c.plainFile).existsAsFile()) << c.label;
            EXPECT_FALSE(temp.getChildFile("link.txt").exists()) << c.label;
            // Only Main.nvc and notes.txt are extracted; the link, the nested entry and the
            // escaping names are all left out.
            EXPECT_EQ(temp.getNumberOfChildFiles(juce::File::findFiles), 2) << c.label; // Main.nvc and notes.txt
        }
        else
        {
            ASSERT_EQ(dialogs.getQuestions().size(), 1u) << c.label;
            EXPECT_EQ(dialogs.getQuestions()[0].title, "Song not found");
            EXPECT_EQ(dialogs.getQuestions()[0].text, "The song you tried to open wasn't found.");
            EXPECT_EQ(dialogs.getQuestions()[0].buttons, juce::StringArray("OK"));
            // A new empty song without a name, so a plain Save can't overwrite the archive.
            EXPECT_EQ(song->getNumTracks(), 0) << c.label;
            EXPECT_EQ(engine->getCurrentSongName(), "") << c.label;
            // A failed open leaves the temp folder empty.
            EXPECT_EQ(temp.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << c.label;
        }
    }
}

TEST_F(Documents, FilesThatAreNoArchiveGiveANewSong)
{
    const auto notZip = home.getChildFile("text.nvz");
    notZip.replaceWithText("just some text, no zip");
    // Plain text, a missing file and a directory all give a new empty song, an empty song name and
    // a single "Song not found" question.
    for (const auto& file : { notZip, home.getChildFile("missing.nvz"), home })
    {
        dialogs.clearRecord();
        auto* song = reopen(file);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->getNumTracks(), 0);
        ASSERT_EQ(dialogs.getQuestions().size(), 1u) << file.getFullPathName();
        EXPECT_EQ(dialogs.getQuestions()[0].title, "Song not found");
        EXPECT_EQ(engine->getCurrentSongName(), "");
    }
}

TEST_F(Documents, AudioThatCannotBeCompressedIsArchivedAsItIs)
{
    makeSong();
    // The voice take's file is damaged: no audio reader accepts it.
    temp.getChildFile("RZ100000.aif").replaceWithText("FORM? not really", false, false, "\n");
    ASSERT_TRUE(saveAs("damaged", true));
    const auto names = entryNames(songs.getChildFile("damaged.nvz"));
    // The damaged take is archived as it is, under its own name, while the readable WAV is still
    // stored as Ogg.
    EXPECT_TRUE(names.contains("RZ100000.aif"));
    EXPECT_FALSE(names.contains("RZ100000.aif.ogg"));
    EXPECT_TRUE(names.contains("RZ100000.wav.ogg"));
}
