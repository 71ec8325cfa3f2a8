// Times the work on a singer's whole song, in process, beside the standard
// tools doing the same file work, in one run, runs alternating:
// - opening a song of a three-minute stereo soundtrack and 20 three-minute
//   mono takes (16-bit WAV, 44.1 kHz), from the archive to a song ready to
//   play, against `unzip -o` of the same archive into a folder;
// - saving that song against `zip -5` of the same files;
// - one edit's refresh on that song: a move of a take, then its undo.
// The progress window's pauses are real: the dialog host lets the message
// loop run for as long as the engine asks, as the program's does.
//
// usage: song_bench [TAKES]   (default 20)
#include "bench/NVBenchSongs.h"
#include "engine/NVBackgroundWriter.h"
#include "tests/support/NVScriptedDialogs.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr int seconds = 180;
    constexpr int runs = 5;

    // Answers from a script, and lets the message loop run when asked to.
    class ProgramPaceDialogs : public NVScriptedDialogs
    {
    public:
        void letInterfaceRun(int milliseconds) override
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
        }
    };

    // The files of the song's temp folder (those an archive of it holds).
    juce::StringArray songFiles(NVManager& engine)
    {
        juce::StringArray paths;
        for (const auto& f :
             juce::File(engine.getCurrentGroovesTempFolder(false)).findChildFiles(juce::File::findFiles, false))
            paths.add(f.getFullPathName());
        paths.sort(false);
        return paths;
    }

    void row(const char* name, double value, const char* unit = "s")
    {
        std::printf("  %-34s %.3f %s\n", name, value, unit);
    }
}

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int takes = argc > 1 ? juce::jlimit(1, 100, juce::String(argv[1]).getIntValue()) : 20;
    const auto work = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("nadavo-song-bench-" + juce::Uuid().toString());
    work.createDirectory();
    ::setenv("NADAVO_HOME", work.getChildFile("home").getFullPathName().toRawUTF8(), 1);
    const auto archive = work.getChildFile("takes.nvz");
    const auto unzipped = work.getChildFile("unzipped");
    const auto saved = work.getChildFile("saved.nvz");
    const auto zipped = work.getChildFile("zipped.zip");
    int status = 0;

    ProgramPaceDialogs dialogs;
    auto* engine = NVManager::getInstance();
    engine->setDialogHost(&dialogs);
    engine->prepareToPlay(512, NVBench::rate);
    dialogs.chooseNext(archive);
    if (!NVBench::makeTakesSong(*engine, work, takes, seconds, archive))
    {
        std::fprintf(stderr, "could not make the song\n");
        status = 1;
    }

    std::vector<double> open, onDisk, clear, unzip, save, zip, move, undo;
    for (int r = 0; r < runs && status == 0; ++r)
    {
        unzipped.deleteRecursively();
        unzipped.createDirectory();
        const auto u =
            NVBench::runCommand({ "unzip", "-o", "-q", archive.getFullPathName(), "-d", unzipped.getFullPathName() });
        unzip.push_back(u.seconds);
        clear.push_back(NVBench::timeOf([&] { engine->newSong(); }));
        NVSong* song = nullptr;
        open.push_back(NVBench::timeOf([&] { song = engine->loadSong(archive.getFullPathName()); }));
        // The audio files reach the temp folder behind the open: until every one is there.
        onDisk.push_back(open.back() + NVBench::timeOf([] { NVBackgroundWriter::global().waitForAll(); }));
        if (song == nullptr || song->getNumTracks() != takes + 1 || u.seconds < 0.0)
        {
            std::fprintf(stderr, "the song did not open\n");
            status = 1;
        }
    }
    unzipped.deleteRecursively();

    for (int r = 0; r < runs && status == 0; ++r)
    {
        zipped.deleteFile();
        auto command = juce::StringArray { "zip", "-5", "-j", "-q", zipped.getFullPathName() };
        command.addArray(songFiles(*engine));
        const auto z = NVBench::runCommand(command);
        zip.push_back(z.seconds);
        saved.deleteFile();
        dialogs.chooseNext(saved);
        bool done = false;
        save.push_back(NVBench::timeOf([&] { done = engine->saveCurrentSong(true, false); }));
        if (!done || z.seconds < 0.0)
        {
            std::fprintf(stderr, "the song was not saved\n");
            status = 1;
        }
    }

    for (int r = 0; r < 2 * runs + 1 && status == 0; ++r)
    {
        move.push_back(NVBench::timeOf([&] { engine->moveLoopTo(takes, 0, 16); }));
        undo.push_back(NVBench::timeOf([&] { engine->getUndoManager().undo(); }));
    }

    if (status == 0)
    {
        const double archiveMB = (double) archive.getSize() / 1.0e6;
        std::printf("a three-minute soundtrack and %d three-minute takes, archive %.1f MB, median of %d runs\n", takes,
                    archiveMB, runs);
        std::printf("open\n");
        row("newSong (empties the temp folder)", NVBench::median(clear));
        row("loadSong, archive to playable", NVBench::median(open));
        row("  and every file on disk", NVBench::median(onDisk));
        row("unzip -o", NVBench::median(unzip));
        row("ratio", NVBench::median(open) / NVBench::median(unzip), "");
        std::printf("save\n");
        row("saveCurrentSong", NVBench::median(save));
        row("zip -5", NVBench::median(zip));
        row("ratio", NVBench::median(save) / NVBench::median(zip), "");
        std::printf("  archives: ours %.1f MB, zip -5 %.1f MB\n", (double) saved.getSize() / 1.0e6,
                    (double) zipped.getSize() / 1.0e6);
        std::printf("edit refresh, median of %d\n", 2 * runs + 1);
        row("move a take", 1000.0 * NVBench::median(move), "ms");
        row("undo it", 1000.0 * NVBench::median(undo), "ms");
    }
    engine->setDialogHost(nullptr);
    NVManager::kill();
    work.deleteRecursively();
    return status;
}
