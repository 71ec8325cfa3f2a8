// How long the arrangement view's timeline (ruler, rows, loops and the
// soundtrack's waveform) takes to paint, as its 20 ms timer repaints it while
// a song plays: a three-minute soundtrack and 20 takes, at beat widths 10, 60
// and 200, at the window's default size and at full HD. Also how long the
// soundtrack's peak summary takes to make, once, when the file is read.
//
// Usage: loops_paint_bench [PAINTS]   (200 by default)
#include "engine/NVAudioTrack.h"
#include "engine/NVManager.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/main/NVMainPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince(Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    float backing(int channel, int i)
    {
        // A tone whose loudness swells every few seconds, as music does.
        const float swell = 0.5f + 0.5f * std::sin((float) i / 44100.0f * 1.3f + (float) channel);
        return 0.6f * swell * std::sin((float) i * 0.031f);
    }

    float voice(int, int i)
    {
        return 0.4f * std::sin((float) i * 0.07f);
    }

    struct Figures
    {
        double median = 0.0, mean = 0.0, worst = 0.0;
    };

    // Paints the timeline `paints` times, the cursor moving on as it does while playing.
    Figures time(NVTrackLoopsPanel& timeline, int paints)
    {
        auto& engine = *NVManager::getInstance();
        juce::Image image(juce::Image::ARGB, timeline.getWidth(), timeline.getHeight(), true);
        std::vector<double> ms;
        const int scroll = timeline.getScrollX();
        for (int i = 0; i < paints; ++i)
        {
            engine.setPlayCursorX(scroll + 100 + i * 3);
            const auto start = Clock::now();
            {
                juce::Graphics g(image);
                timeline.paintEntireComponent(g, true);
            }
            ms.push_back(millisecondsSince(start));
        }
        // With NADAVO_SHOTS naming a folder, the last paint is kept there.
        const auto folder = juce::SystemStats::getEnvironmentVariable("NADAVO_SHOTS", {});
        if (folder.isNotEmpty())
        {
            juce::FileOutputStream out(juce::File(folder).getChildFile(
                "timeline-" + juce::String(engine.getBeatWidth()) + "-" + juce::String(timeline.getWidth()) + ".png"));
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        std::sort(ms.begin(), ms.end());
        Figures f;
        f.median = ms[ms.size() / 2];
        f.worst = ms.back();
        for (double m : ms)
            f.mean += m / (double) ms.size();
        return f;
    }
}

int main(int argc, char** argv)
{
    const int paints = argc > 1 ? juce::jmax(1, std::atoi(argv[1])) : 200;
    juce::ScopedJuceInitialiser_GUI gui;
    const auto home = NVTest::freshHome();
    NVScriptedDialogs dialogs;
    auto& engine = *NVManager::getInstance();
    engine.setDialogHost(&dialogs);
    engine.prepareToPlay(512, 44100.0);

    const auto soundtrack = home.getChildFile("Three Minutes.wav");
    const auto take = home.getChildFile("take.wav");
    if (!NVTest::writeAudioFile(soundtrack, 2, 180 * 44100, 44100.0, backing)
        || !NVTest::writeAudioFile(take, 1, 4 * 44100, 44100.0, voice))
    {
        std::cerr << "can't write the audio files\n";
        return 1;
    }
    if (!engine.newSoundtrackSong(soundtrack.getFullPathName()))
    {
        std::cerr << "can't make the song\n";
        return 1;
    }
    // 20 takes of 4 seconds (32 quarter beats), one every 9 seconds.
    for (int i = 0; i < 20; ++i)
        engine.dragFileToTrackAt(1, i * 72, take.getFullPathName(), "take " + juce::String(i + 1), 0, true, false);

    // The summary alone, made from the soundtrack's samples in memory.
    {
        auto samples = dynamic_cast<NVAudioTrack*>(engine.getTrack(0))->getSamples(0);
        const auto start = Clock::now();
        const NVPeakSummary peaks(*samples);
        std::cout << "peak summary of the soundtrack (" << samples->getNumSamples() << " samples, "
                  << samples->getNumChannels() << " channels): " << millisecondsSince(start) << " ms, once\n";
    }

    std::cout << "song: a 3-minute soundtrack and " << engine.getTrack(1)->getNumLoops() << " takes; " << paints
              << " paints each\n";
    std::cout << "window     beat  timeline   scroll   median ms  mean ms  worst ms\n";
    for (const auto size : { juce::Point<int>(1200, 700), juce::Point<int>(1920, 1080) })
    {
        for (int beatWidth : { 10, 60, 200 })
        {
            while (engine.getBeatWidth() < beatWidth)
                engine.zoomHorizontally(true);
            while (engine.getBeatWidth() > beatWidth)
                engine.zoomHorizontally(false);
            NVMainPanel panel;
            panel.setSize(size.x, size.y);
            panel.refresh(engine.getCurrentSong());
            auto& timeline = panel.getSplitPanel().getTracksPanel().getLoopsPanel();
            // In the middle of the song, where the takes are.
            const int middle = 90 * beatWidth * 2;
            timeline.scrollToPosition(juce::jmax(0, middle - timeline.getWidth() / 2));
            const auto f = time(timeline, paints);
            std::printf("%4dx%-4d  %4d  %4dx%-4d %7d  %9.3f  %7.3f  %8.3f\n", size.x, size.y, beatWidth,
                        timeline.getWidth(), timeline.getHeight(), timeline.getScrollX(), f.median, f.mean, f.worst);
        }
    }
    engine.setDialogHost(nullptr);
    NVManager::kill();
    return 0;
}
