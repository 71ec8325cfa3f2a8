// Song archives as the disk and other zip readers see them: entries packed by
// what they hold, archives of the earlier writer and of other tools opening
// alike, damaged entries, and the temp folder filled behind an open.
#include "engine/NVSongArchive.h"
#include "engine/NVAudioTrack.h"
#include "engine/NVBackgroundWriter.h"
#include "engine/NVClipCache.h"
#include "engine/NVManager.h"
#include "engine/NVZipFormat.h"
#include "model/TWLoopFiles.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    float tone(int channel, int i)
    {
        return 0.3f * std::sin(0.02f * (float) i + (float) channel);
    }
    float noise(int, int)
    {
        static juce::Random random(5);
        return random.nextFloat() - 0.5f;
    }

    // Runs a command; its output, or "FAILED" when it did not end well.
    juce::String run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (!process.start(command))
            return "FAILED";
        const auto output = process.readAllProcessOutput();
        return process.waitForProcessToFinish(60000) && process.getExitCode() == 0 ? output : "FAILED: " + output;
    }
    juce::String python()
    {
        return juce::File("/usr/bin/python3").existsAsFile() ? "/usr/bin/python3" : "python3";
    }

    struct Archives : ::testing::Test
    {
        void SetUp() override
        {
            home = NVTest::freshHome();
            engine = NVManager::getInstance();
            engine->setDialogHost(&dialogs);
            engine->prepareToPlay(512, 44100.0);
            ASSERT_NE(engine->newSong(), nullptr);
            temp = juce::File(engine->getCurrentGroovesTempFolder(false));
            // A tone deflate packs well, a take of noise it can't, and a MIDI loop.
            const auto inbox = home.getChildFile("inbox");
            inbox.createDirectory();
            ASSERT_TRUE(NVTest::writeAudioFile(inbox.getChildFile("backing.wav"), 2, 88200, 44100.0, tone));
            ASSERT_TRUE(NVTest::writeAudioFile(inbox.getChildFile("take.aif"), 1, 44100, 44100.0, noise));
            ASSERT_EQ(engine->appendTrack("Audio"), 0);
            ASSERT_EQ(engine->appendTrack("Audio"), 1);
            ASSERT_TRUE(engine->dragFileToTrackAt(0, 0, inbox.getChildFile("backing.wav").getFullPathName(), "backing",
                                                  0, true, false));
            ASSERT_TRUE(engine->dragFileToTrackAt(1, 4, inbox.getChildFile("take.aif").getFullPathName(), "take", 0,
                                                  true, false));
            engine->refreshTrackEvents(0);
            archive = home.getChildFile("song.nvz");
            dialogs.chooseNext(archive);
            ASSERT_TRUE(engine->saveCurrentSong(true, false));
        }
        void TearDown() override { NVManager::kill(); }

        std::vector<NVZip::Entry> entriesOf(const juce::File& file)
        {
            juce::FileInputStream in(file);
            std::vector<NVZip::Entry> entries;
            EXPECT_TRUE(NVZip::readDirectory(in, entries)) << file.getFullPathName();
            return entries;
        }

        // What the open song plays: per track, its clips' starts and first samples.
        juce::StringArray playing()
        {
            juce::StringArray lines;
            for (auto* track : engine->getCurrentSong()->getTracks())
                if (auto* audio = dynamic_cast<NVAudioTrack*>(track))
                    for (int i = 0; i < audio->getNumClips(); ++i)
                    {
                        const auto& clip = audio->getClip(i);
                        juce::String line = juce::String(track->getIndex()) + " " + juce::String(clip.start) + " "
                                            + juce::File(clip.path).getFileName();
                        if (clip.samples != nullptr)
                            for (int s : { 0, 1000, clip.samples->getNumSamples() - 1 })
                                line << " " << juce::String(clip.samples->getSample(0, s), 6);
                        lines.add(line);
                    }
            return lines;
        }

        NVSong* reopen(const juce::File& file)
        {
            engine->setSongModified(false);
            engine->newSong();
            return engine->loadSong(file.getFullPathName());
        }

        juce::File home, temp, archive;
        NVManager* engine = nullptr;
        NVScriptedDialogs dialogs;
    };
}

TEST_F(Archives, AudioDeflateHardlyShrinksIsStoredAndTheRestDeflated)
{
    std::map<juce::String, int> methods;
    for (const auto& e : entriesOf(archive))
        methods[e.name] = e.method;
    EXPECT_EQ(methods["RZ100000.wav"], NVZip::deflated); // the tone
    EXPECT_EQ(methods["RZ100000.aif"], NVZip::stored);   // the noise
    EXPECT_EQ(methods["Main.nvc"], NVZip::deflated);
    EXPECT_EQ(methods["SongInfo.nvc"], NVZip::deflated);
}

TEST_F(Archives, OtherReadersReadThemWhole)
{
    EXPECT_EQ(run({ python(), "-c",
                    "import sys, zipfile\n"
                    "z = zipfile.ZipFile(sys.argv[1])\n"
                    "assert z.testzip() is None\n"
                    "print(sorted(z.namelist()))\n",
                    archive.getFullPathName() })
                  .trim(),
              "['Main.nvc', 'RZ100000.aif', 'RZ100000.wav', 'SongInfo.nvc']");
    EXPECT_TRUE(run({ "unzip", "-t", archive.getFullPathName() }).contains("No errors detected"));
    // And the framework's own reader, which earlier versions of the program use.
    juce::ZipFile zip(archive);
    ASSERT_EQ(zip.getNumEntries(), 4);
    const auto* wav = zip.getEntry("RZ100000.aif");
    ASSERT_NE(wav, nullptr);
    std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(*wav));
    juce::MemoryBlock read;
    in->readIntoMemoryBlock(read);
    juce::MemoryBlock onDisk;
    temp.getChildFile("RZ100000.aif").loadFileAsData(onDisk);
    EXPECT_EQ(read, onDisk);
}

TEST_F(Archives, ArchivesOfTheEarlierWriterAndOfOtherToolsOpenAlike)
{
    const auto expected = playing();
    ASSERT_EQ(expected.size(), 2) << expected.joinIntoString("\n");

    // As earlier versions wrote them: the framework's zip builder, every entry deflated at level 5.
    const auto earlier = home.getChildFile("earlier.nvz");
    {
        juce::ZipFile::Builder builder;
        for (const auto& e : entriesOf(archive))
            builder.addFile(temp.getChildFile(e.name), 5, e.name);
        juce::FileOutputStream out(earlier);
        ASSERT_TRUE(builder.writeToStream(out, nullptr));
    }
    // Python's writer with zip64 records, and `zip`, storing everything.
    const auto zip64 = home.getChildFile("zip64.nvz");
    ASSERT_FALSE(run({ python(), "-c",
                       "import sys, zipfile\n"
                       "src = zipfile.ZipFile(sys.argv[1])\n"
                       "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as out:\n"
                       "    for i in src.infolist():\n"
                       "        with out.open(i.filename, 'w', force_zip64=True) as f:\n"
                       "            f.write(src.read(i))\n",
                       archive.getFullPathName(), zip64.getFullPathName() })
                     .startsWith("FAILED"));
    const auto stored = home.getChildFile("stored.nvz");
    {
        juce::StringArray command { "zip", "-0", "-j", "-q", stored.getFullPathName() };
        for (const auto& e : entriesOf(archive))
            command.add(temp.getChildFile(e.name).getFullPathName());
        ASSERT_FALSE(run(command).startsWith("FAILED"));
    }

    for (const auto& file : { archive, earlier, zip64, stored })
    {
        dialogs.clearRecord();
        ASSERT_NE(reopen(file), nullptr) << file.getFileName();
        EXPECT_TRUE(dialogs.getQuestions().empty()) << file.getFileName() << ": " << dialogs.getQuestions()[0].title;
        EXPECT_EQ(playing(), expected) << file.getFileName();
        // And it saves again into an archive that opens the same.
        const auto again = home.getChildFile("again-" + file.getFileName());
        dialogs.chooseNext(again);
        ASSERT_TRUE(engine->saveCurrentSong(true, false)) << file.getFileName();
        ASSERT_NE(reopen(again), nullptr);
        EXPECT_EQ(playing(), expected) << "saved again from " << file.getFileName();
    }
}

TEST_F(Archives, OpeningPlaysFromMemoryAndWritesTheFilesBehind)
{
    const int decodes = NVClipCache::global().getDecodeCount();
    ASSERT_NE(reopen(archive), nullptr);
    // The clips came from memory: nothing was read back from the temp folder.
    EXPECT_EQ(NVClipCache::global().getDecodeCount(), decodes);
    EXPECT_EQ(playing().size(), 2);
    // Every file of the archive has its name in the temp folder at once, so a new loop file never takes it.
    for (const auto& e : entriesOf(archive))
        EXPECT_TRUE(temp.getChildFile(e.name).existsAsFile()) << e.name;
    EXPECT_EQ(TWLoopFiles::getNextAvailableBinaryName(temp.getFullPathName().toStdString(), ".wav"), "RZ100001.wav");
    EXPECT_EQ(TWLoopFiles::getNextAvailableBinaryName(temp.getFullPathName().toStdString(), ".aif"), "RZ100001.aif");

    // Once written they hold exactly what the archive holds.
    ASSERT_TRUE(NVBackgroundWriter::global().waitForAll());
    juce::ZipFile zip(archive);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
        juce::MemoryBlock inArchive, onDisk;
        in->readIntoMemoryBlock(inArchive);
        temp.getChildFile(zip.getEntry(i)->filename).loadFileAsData(onDisk);
        EXPECT_EQ(inArchive, onDisk) << zip.getEntry(i)->filename;
    }
    // And the clips are then known by the files: an edit reads nothing again.
    engine->refreshTrackEvents(0);
    engine->refreshMIDIEvents();
    EXPECT_EQ(NVClipCache::global().getDecodeCount(), decodes);
}

TEST_F(Archives, ASaveRightAfterAnOpenHoldsEveryFileWhole)
{
    const auto before = entriesOf(archive);
    ASSERT_NE(reopen(archive), nullptr);
    const auto copy = home.getChildFile("copy.nvz");
    dialogs.chooseNext(copy);
    ASSERT_TRUE(engine->saveCurrentSong(true, false));
    const auto after = entriesOf(copy);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        if (!after[i].name.endsWith(".nvc")) // the composition and song information are written anew
        {
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].size, before[i].size) << after[i].name;
            EXPECT_EQ(after[i].crc, before[i].crc) << after[i].name;
        }
}

TEST_F(Archives, ANewSongStopsTheWritesOfTheSongBefore)
{
    ASSERT_NE(reopen(archive), nullptr);
    engine->setSongModified(false);
    ASSERT_NE(engine->newSong(), nullptr);
    ASSERT_TRUE(NVBackgroundWriter::global().waitForAll());
    EXPECT_EQ(temp.findChildFiles(juce::File::findFiles, false).size(), 0);
    // The folder of the song before was moved aside and emptied behind.
    EXPECT_EQ(temp.getParentDirectory().findChildFiles(juce::File::findDirectories, false, ".temp-old-*").size(), 0);
}

TEST_F(Archives, ADamagedEntryOpensWithAWarningAndIsNeverSavedOverTheOriginal)
{
    // One byte of the stored take changed, as a bad disk would.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(archive.loadFileAsData(bytes));
    juce::int64 offset = -1;
    {
        juce::FileInputStream in(archive);
        for (const auto& e : entriesOf(archive))
            if (e.name == "RZ100000.aif")
                offset = NVZip::dataOffset(in, e);
    }
    ASSERT_GT(offset, 0);
    static_cast<char*>(bytes.getData())[offset + 2000] ^= 0x55;
    const auto damaged = home.getChildFile("damaged.nvz");
    ASSERT_TRUE(damaged.replaceWithData(bytes.getData(), bytes.getSize()));

    dialogs.clearRecord();
    ASSERT_NE(reopen(damaged), nullptr);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Song damaged");
    EXPECT_EQ(playing().size(), 2); // opened with what it holds
    // A plain Save asks for a new name: the damaged file stays as it is.
    dialogs.clearRecord();
    engine->setSongModified(true);
    EXPECT_FALSE(engine->saveCurrentSong(false, false)); // the file dialog is cancelled
    EXPECT_EQ(dialogs.getFileRequests().size(), 1u);
}
