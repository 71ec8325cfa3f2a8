// Times `nadavo render` beside sox doing the same work on the same WAV files,
// in one run, runs alternating, and prints both medians and their ratio:
// - a three-minute song with a stereo soundtrack and a mono voice take
//   (16-bit, 44.1 kHz) against `sox -m` mixing the two files into an AIFF file;
// - the soundtrack alone against `sox` converting the WAV file to AIFF.
// It also prints the render's peak memory beside the song's audio as float
// samples, and the peak of rendering a one-second song (the program's own).
//
// usage: render_bench [NADAVO]   (default: the `nadavo` beside this program)
// With NADAVO_BENCH_KEEP=FOLDER the songs and their WAV files are kept there,
// with two more: one with instrument tracks, plain and compressed.
#include "bench/NVBenchSongs.h"
#include "tests/support/NVScriptedDialogs.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr int seconds = 180;
    constexpr int runs = 5;

    // A song made as New makes it, with the take (when given) on the voice track.
    bool makeSong(const juce::File& soundtrack, const juce::File& take, const juce::File& song)
    {
        NVScriptedDialogs dialogs;
        auto* engine = NVManager::getInstance();
        engine->setDialogHost(&dialogs);
        engine->prepareToPlay(512, NVBench::rate);
        dialogs.chooseNext(song);
        bool made = engine->newSoundtrackSong(soundtrack.getFullPathName());
        if (made && take != juce::File())
            made = engine->dragFileToTrack(1, 0, take.getFullPathName(), "take", 0, true, false);
        made = made && engine->saveCurrentSong(true, false);
        engine->setDialogHost(nullptr);
        NVManager::kill();
        return made;
    }

    // For NADAVO_BENCH_KEEP: the song with two instrument tracks (a note on
    // every beat through the Tabla's and the Dholak's engines), saved plain
    // and compressed.
    bool makeInstrumentSongs(const juce::File& soundtrack, const juce::File& take, const juce::File& folder)
    {
        NVScriptedDialogs dialogs;
        auto* engine = NVManager::getInstance();
        engine->setDialogHost(&dialogs);
        engine->prepareToPlay(512, NVBench::rate);
        juce::MidiMessageSequence beats;
        for (int beat = 0; beat < seconds * 2; ++beat)
        {
            beats.addEvent(juce::MidiMessage::noteOn(1, 38 + beat % 8, (juce::uint8) 100), beat * 480);
            beats.addEvent(juce::MidiMessage::noteOff(1, 38 + beat % 8), beat * 480 + 240);
        }
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote(480);
        midi.addTrack(beats);
        const auto midiFile = folder.getChildFile("beats.mid");
        {
            midiFile.deleteFile();
            juce::FileOutputStream out(midiFile);
            midi.writeTo(out);
        }
        dialogs.chooseNext(folder.getChildFile("instruments.nvz"));
        dialogs.chooseNext(folder.getChildFile("compressed.nvz"));
        const bool made =
            engine->newSoundtrackSong(soundtrack.getFullPathName())
            && engine->dragFileToTrack(1, 0, take.getFullPathName(), "take", 0, true, false)
            && engine->appendTrack("Tabla") == 2
            && engine->dragFileToTrackAt(2, 0, midiFile.getFullPathName(), "beats", seconds * 8, true, false)
            && engine->appendTrack("Dholak") == 3
            && engine->dragFileToTrackAt(3, 4, midiFile.getFullPathName(), "offbeats", seconds * 8 - 8, true, false)
            && engine->saveCurrentSong(true, false) && engine->saveCurrentSong(true, true);
        engine->setDialogHost(nullptr);
        NVManager::kill();
        midiFile.deleteFile();
        return made;
    }

    struct Side
    {
        std::vector<double> seconds;
        long peakKB = 0;
        bool failed = false;
    };

    // Runs the two commands in turn, `runs` times each.
    void compare(const juce::StringArray& ours, const juce::StringArray& theirs, Side& a, Side& b)
    {
        for (int r = 0; r < runs; ++r)
        {
            for (auto* side : { &a, &b })
            {
                const auto run = NVBench::runCommand(side == &a ? ours : theirs, true);
                side->failed = side->failed || run.seconds < 0.0;
                side->seconds.push_back(run.seconds);
                side->peakKB = std::max(side->peakKB, run.peakKB);
            }
        }
    }

    void print(const char* title, const char* ourName, const char* theirName, const Side& a, const Side& b)
    {
        const double ours = NVBench::median(a.seconds), theirs = NVBench::median(b.seconds);
        std::printf("%s, median of %d runs\n", title, runs);
        std::printf("  %-28s %.3f s\n", ourName, ours);
        std::printf("  %-28s %.3f s\n", theirName, theirs);
        std::printf("  ratio                        %.2f\n", ours / theirs);
    }
}

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto work = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("nadavo-render-bench-" + juce::Uuid().toString());
    work.createDirectory();
    ::setenv("NADAVO_HOME", work.getChildFile("home").getFullPathName().toRawUTF8(), 1);
    const auto soundtrack = work.getChildFile("soundtrack.wav");
    const auto take = work.getChildFile("voice.wav");
    const auto tiny = work.getChildFile("tiny.wav");
    const auto both = work.getChildFile("both.nvz");
    const auto alone = work.getChildFile("alone.nvz");
    const auto second = work.getChildFile("second.nvz");
    const auto nadavo =
        argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                 : juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("nadavo");

    int status = 0;
    if (!NVBench::writeSound(soundtrack, 2, seconds, 220.0f, 42) || !NVBench::writeSound(take, 1, seconds, 330.0f, 43)
        || !NVBench::writeSound(tiny, 2, 1, 220.0f, 44) || !makeSong(soundtrack, take, both)
        || !makeSong(soundtrack, {}, alone) || !makeSong(tiny, {}, second))
    {
        std::fprintf(stderr, "could not make the songs\n");
        status = 1;
    }

    if (status == 0)
    {
        const auto out = [&work](const char* name) { return work.getChildFile(name).getFullPathName(); };
        const auto render = [&](const juce::File& song) -> juce::StringArray {
            return { nadavo.getFullPathName(), "render", song.getFullPathName(), out("ours.aif") };
        };
        Side mixOurs, mixSox, aloneOurs, aloneSox, tinyOurs, tinyUnused;
        compare(render(both), { "sox", "-m", soundtrack.getFullPathName(), take.getFullPathName(), out("sox.aif") },
                mixOurs, mixSox);
        compare(render(alone), { "sox", soundtrack.getFullPathName(), out("sox.aif") }, aloneOurs, aloneSox);
        compare(render(second), { "true" }, tinyOurs, tinyUnused);
        if (mixOurs.failed || mixSox.failed || aloneOurs.failed || aloneSox.failed || tinyOurs.failed)
        {
            std::fprintf(stderr, "a command failed\n");
            status = 1;
        }
        else
        {
            std::printf("%s\n", nadavo.getFullPathName().toRawUTF8());
            print("three-minute song, soundtrack and voice take, 44.1 kHz", "nadavo render", "sox -m", mixOurs, mixSox);
            print("three-minute soundtrack alone", "nadavo render", "sox (WAV to AIFF)", aloneOurs, aloneSox);
            // The song's audio as float samples: three channels of three minutes.
            const double floatMB = seconds * NVBench::rate * 3 * sizeof(float) / 1.0e6;
            std::printf("peak memory of the render (soundtrack and take)\n");
            std::printf("  nadavo render                %.1f MB\n", mixOurs.peakKB * 1.024e-3);
            std::printf("  the song as float samples    %.1f MB (ratio %.2f)\n", floatMB,
                        mixOurs.peakKB * 1.024e-3 / floatMB);
            std::printf("  a one-second song            %.1f MB (the program's own); above it %.1f MB (ratio %.2f)\n",
                        tinyOurs.peakKB * 1.024e-3, (mixOurs.peakKB - tinyOurs.peakKB) * 1.024e-3,
                        (mixOurs.peakKB - tinyOurs.peakKB) * 1.024e-3 / floatMB);
            std::printf("  sox -m                       %.1f MB\n", mixSox.peakKB * 1.024e-3);
        }
    }
    // NADAVO_BENCH_KEEP=FOLDER keeps the songs made, to render them again.
    const auto keep = juce::SystemStats::getEnvironmentVariable("NADAVO_BENCH_KEEP", {});
    if (keep.isNotEmpty())
    {
        for (const auto& f : { both, alone, second, soundtrack, take })
            f.copyFileTo(juce::File(keep).getChildFile(f.getFileName()));
        if (!makeInstrumentSongs(soundtrack, take, juce::File(keep)))
            std::fprintf(stderr, "could not make the songs with an instrument track\n");
    }
    work.deleteRecursively();
    return status;
}
