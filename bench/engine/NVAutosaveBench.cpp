// How long an autosave holds the message thread (the text of the composition,
// the song information and the recovery state) and how long its writer thread
// takes to put the files on disk, for songs of 50 to 1000 takes. Yardstick,
// in the same process: the composition written as Save writes it on the
// message thread (TWCompositionsMgr::SaveComposition).
#include "engine/NVManager.h"
#include "model/TWCompositionsMgr.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
    // The channel is ignored, so every channel gets the same sine at 0.2 amplitude.
    float tone(int, int i)
    {
        return 0.2f * std::sin(0.03f * (float) i);
    }

    struct Figures
    {
        double median = 0.0, worst = 0.0;
    };
    // The median is the element at index size/2 after sorting; for the 20 rounds that is index 10,
    // the upper of the two middle values. The worst is the largest value. The vector must not be
    // empty.
    Figures figures(std::vector<double> ms)
    {
        std::sort(ms.begin(), ms.end());
        return { ms[ms.size() / 2], ms.back() };
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::printf("%-6s %-10s %22s %22s %24s\n", "takes", "Main.nvc", "snapshot ms (med/max)", "write ms (med/max)",
                "yardstick: Save's write");
    for (const int takes : { 50, 200, 1000 })
    {
        const auto home = NVTest::freshHome();
        const auto soundtrack = home.getChildFile("soundtrack.wav");
        const auto take = home.getChildFile("take.wav");
        NVTest::writeAudioFile(soundtrack, 2, 44100 * 5, 44100.0, tone);
        // The take lasts 4410 samples, a tenth of a second at 44.1 kHz, and it is placed once per
        // take below.
        NVTest::writeAudioFile(take, 1, 4410, 44100.0, tone);
        NVScriptedDialogs dialogs;
        auto& engine = *NVManager::getInstance();
        engine.setDialogHost(&dialogs);
        engine.prepareToPlay(512, 44100.0);
        engine.startSession();
        engine.newSoundtrackSong(soundtrack.getFullPathName());
        for (int i = 0; i < takes; ++i)
            engine.dragFileToTrackAt(1, 4 * i, take.getFullPathName(), "take", 0, false, false);
        auto* autosave = engine.getAutosave();
        std::vector<double> snapshot, write, yardstick;
        const auto scratch = home.getChildFile("yardstick.nvc").getFullPathName().toStdString();
        for (int round = 0; round < 20; ++round)
        {
            // Each round gives the loop a new name, so the song has changed before the flush whose
            // snapshot and write times are read next.
            engine.renameLoop(1, 0, "round " + juce::String(round));
            autosave->flush();
            snapshot.push_back(autosave->getLastSnapshotMilliseconds());
            write.push_back(autosave->getLastWriteMilliseconds());
            const auto started = juce::Time::getMillisecondCounterHiRes();
            // The yardstick writes the same composition to a scratch file and is timed with the
            // high-resolution millisecond counter, the same unit as the autosave figures.
            GetCompositionsMgr()->SaveComposition(scratch);
            yardstick.push_back(juce::Time::getMillisecondCounterHiRes() - started);
        }
        // The size is that of the autosaved Main.nvc in the temp folder after the last round; it
        // is printed as whole kB, for example 153600 bytes gives 150.
        const auto size = juce::File(engine.getCurrentGroovesTempFolder(false)).getChildFile("Main.nvc").getSize();
        const auto s = figures(snapshot), w = figures(write), y = figures(yardstick);
        std::printf("%-6d %7lld kB %10.2f / %-9.2f %10.2f / %-9.2f %11.2f / %-9.2f\n", takes, (long long) (size / 1024),
                    s.median, s.worst, w.median, w.worst, y.median, y.worst);
        // Each take count ends with its engine killed, so the next count starts with a fresh
        // engine in a new home.
        engine.setSongModified(false);
        engine.setDialogHost(nullptr);
        NVManager::kill();
    }
    return 0;
}
