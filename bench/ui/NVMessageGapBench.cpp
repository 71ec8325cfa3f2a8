// How long the message thread goes without running its loop while the main
// window opens and saves a singer's whole song (a three-minute soundtrack and
// 20 three-minute takes): a 5 ms timer records the largest gap between its
// ticks during each operation. The real main panel and the program's own
// dialog host (progress windows and all) run under a display with a window
// manager: bench/ui/message_gap_bench.sh runs it so.
//
// usage: message_gap_bench [TAKES]   (default 20)
#include "bench/NVBenchSongs.h"
#include "tests/support/NVScriptedDialogs.h"
#include "ui/NVGuiDialogs.h"
#include "ui/main/NVMainPanel.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr int seconds = 180;
    constexpr int runs = 3;

    // Ticks every 5 ms while the message loop runs; remembers the longest gap.
    class GapTimer : private juce::Timer
    {
    public:
        void begin()
        {
            largest = 0.0;
            last = juce::Time::getMillisecondCounterHiRes();
            startTimer(5);
        }
        // The largest gap since begin(), in milliseconds, the end included.
        double end()
        {
            timerCallback();
            stopTimer();
            return largest;
        }

    private:
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            largest = std::max(largest, now - last);
            last = now;
        }
        double last = 0.0, largest = 0.0;
    };
}

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int takes = argc > 1 ? juce::jlimit(1, 100, juce::String(argv[1]).getIntValue()) : 20;
    const auto work = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("nadavo-gap-bench-" + juce::Uuid().toString());
    work.createDirectory();
    ::setenv("NADAVO_HOME", work.getChildFile("home").getFullPathName().toRawUTF8(), 1);
    const auto archive = work.getChildFile("takes.nvz");
    int status = 0;

    auto* engine = NVManager::getInstance();
    engine->prepareToPlay(512, NVBench::rate);
    {
        NVScriptedDialogs scripted;
        engine->setDialogHost(&scripted);
        scripted.chooseNext(archive);
        if (!NVBench::makeTakesSong(*engine, work, takes, seconds, archive))
            status = 1;
        engine->setDialogHost(nullptr);
    }
    if (status != 0)
    {
        std::fprintf(stderr, "could not make the song\n");
        NVManager::kill();
        work.deleteRecursively();
        return status;
    }

    NVGuiDialogs dialogs;
    engine->setDialogHost(&dialogs);
    engine->newSong();
    {
        auto window = std::make_unique<juce::DocumentWindow>("Nadavo Recorder", juce::Colours::black,
                                                             juce::DocumentWindow::allButtons);
        auto* panel = new NVMainPanel();
        panel->setSize(1024, 700);
        window->setContentOwned(panel, true);
        window->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

        GapTimer gaps;
        // The yardsticks: the loop doing nothing else for two seconds, on this
        // machine now, and while another program (unzip, then zip) does the
        // same file work as the open and the save.
        gaps.begin();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2000);
        const double idleGap = gaps.end();
        auto besideTool = [&gaps](const juce::StringArray& command)
        {
            juce::ChildProcess tool;
            gaps.begin();
            if (!tool.start(command, 0))
                return -1.0;
            while (tool.isRunning())
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
            return gaps.end();
        };
        const auto unzipped = work.getChildFile("unzipped");
        const double unzipGap =
            besideTool({ "unzip", "-o", "-q", archive.getFullPathName(), "-d", unzipped.getFullPathName() });
        auto zipCommand = juce::StringArray { "zip", "-5", "-j", "-q", work.getChildFile("z.zip").getFullPathName() };
        for (const auto& f : unzipped.findChildFiles(juce::File::findFiles, false))
            zipCommand.add(f.getFullPathName());
        const double zipGap = besideTool(zipCommand);
        unzipped.deleteRecursively();
        std::vector<double> openGap, openTime, saveGap, saveTime;
        for (int r = 0; r < runs && status == 0; ++r)
        {
            gaps.begin();
            openTime.push_back(NVBench::timeOf([&] { panel->openSong(archive); }));
            openGap.push_back(gaps.end());
            if (engine->getCurrentSong() == nullptr || engine->getCurrentSong()->getNumTracks() != takes + 1)
                status = 1;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
            engine->setSongModified(true);
            gaps.begin();
            saveTime.push_back(NVBench::timeOf([&] { panel->menuItemSelected(NVMainPanel::cmdSave, 0); }));
            saveGap.push_back(gaps.end());
            if (engine->isSongModified())
                status = 1;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
        }
        if (status != 0)
            std::fprintf(stderr, "the song did not open or save\n");
        else
        {
            std::printf("main window, a three-minute soundtrack and %d three-minute takes, %d runs\n", takes, runs);
            std::printf("  open: %.2f s, longest gap of the message loop %.0f ms (median of the runs)\n",
                        NVBench::median(openTime), NVBench::median(openGap));
            std::printf("  save: %.2f s, longest gap of the message loop %.0f ms (median of the runs)\n",
                        NVBench::median(saveTime), NVBench::median(saveGap));
            std::printf("  yardsticks, the loop doing nothing else: idle for 2 s %.0f ms, while unzip -o runs %.0f ms, "
                        "while zip -5 runs %.0f ms\n",
                        idleGap, unzipGap, zipGap);
            std::printf("  largest gap of all runs: open %.0f ms, save %.0f ms\n",
                        *std::max_element(openGap.begin(), openGap.end()),
                        *std::max_element(saveGap.begin(), saveGap.end()));
        }
    }
    engine->setDialogHost(nullptr);
    NVManager::kill();
    work.deleteRecursively();
    return status;
}
