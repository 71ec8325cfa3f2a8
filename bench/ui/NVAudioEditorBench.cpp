// Times the audio editor on a three-minute stereo take at 44.1 kHz, at the
// widest zoom (the whole take in the view) and the narrowest (8 pixels a
// sample): painting the visible part of the waveform, and each edit with the
// repaint that follows it. Beside them, sox on the same take (as a WAV file)
// finding its peaks and cutting one second out, as yardsticks. Prints the best
// and median of several runs.
#include "engine/NVAudioFileIO.h"
#include "engine/NVManager.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/audioeditor/NVAudioEditor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
    // With these two values the take is 180 × 44100 = 7,938,000 samples a channel, the count that
    // main prints and that the edits' length check compares against.
    constexpr double rate = 44100.0;
    constexpr int seconds = 180;

    // Builds two channels of `length` samples. Each is a 440 Hz sine whose amplitude drifts
    // between 0.1 and 0.5 as sin(i / rate) turns, with channel 1 shifted by one radian, plus noise
    // of ±0.025. The fixed seed gives the same noise on every run, so runs can be compared.
    juce::AudioBuffer<float> music(int length)
    {
        juce::AudioBuffer<float> samples(2, length);
        juce::Random noise(42);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                samples.setSample(c, i,
                                  (float) ((0.3 + 0.2 * std::sin(i / rate))
                                               * std::sin(juce::MathConstants<double>::twoPi * 440.0 * i / rate + c)
                                           + 0.05 * (noise.nextFloat() - 0.5f)));
        return samples;
    }

    struct Figures
    {
        // A best below zero marks a timing that failed, and report prints "failed" for it.
        double best = -1.0, median = -1.0;
    };

    // Best and median milliseconds of `runs` runs of `job`.
    Figures time(int runs, const std::function<bool()>& job)
    {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            // A job that returns false ends the timing at once with the defaults, so one failed
            // run fails the whole figure.
            if (!job())
                return {};
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        // After sorting, the front is the best run and the entry at size/2 is the median: with 5
        // runs that is ms[2], the third fastest.
        return { ms.front(), ms[ms.size() / 2] };
    }

    void report(const juce::String& what, const Figures& f)
    {
        if (f.best < 0.0)
            std::printf("%-58s failed\n", what.toRawUTF8());
        else
            std::printf("%-58s best %9.3f ms   median %9.3f ms\n", what.toRawUTF8(), f.best, f.median);
    }

    bool run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        // The comma operator drains and discards the child's output, then makes the wait the
        // middle condition. Success needs a start, an end within 600000 ms and exit code 0.
        return process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
               && (process.readAllProcessOutput(), process.waitForProcessToFinish(600000))
               && process.getExitCode() == 0;
    }

    // Paints what the viewport shows of the waveform, as a repaint does.
    bool paintVisible(NVAudioEditor& editor)
    {
        const auto visible = editor.getViewport().getViewArea();
        // The image is only as big as the view area. Shifting the origin back by the view's
        // position and clipping to it makes the area paint just the visible part, landing at the
        // image's top left.
        juce::Image image(juce::Image::RGB, visible.getWidth(), visible.getHeight(), false);
        juce::Graphics g(image);
        g.setOrigin(-visible.getPosition());
        g.reduceClipRegion(visible);
        editor.getArea().paint(g);
        // Always true, so it can serve as a `time` job.
        return true;
    }

    // Selects start .. end seconds of the take (in pixels of the area as it is).
    void select(NVAudioEditor& editor, double start, double end)
    {
        // Seconds become pixels of the area's current width. With the whole take and a width W, 90
        // s gives ceil(90 × 44100 / 7,938,000 × W), which is ceil(W / 2). After a cut the buffer
        // is shorter, so the same seconds map a little further along.
        const double width = editor.getArea().getWidth();
        const double length = editor.getBuffer().getNumSamples();
        editor.setSelectionStart((int) std::ceil(start * rate / length * width));
        editor.setSelectionEnd((int) std::ceil(end * rate / length * width));
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    // The parent of this folder is deleted at the end of main, with the WAV and sox's output in
    // it.
    const auto home = NVTest::freshHome();
    NVScriptedDialogs dialogs;
    auto* engine = NVManager::getInstance();
    // The dialog host is detached again before the engine is killed, while `dialogs` still exists.
    engine->setDialogHost(&dialogs);
    engine->prepareToPlay(512, rate);

    const int length = (int) (seconds * rate);
    const auto take = music(length);
    const auto wav = home.getChildFile("take.wav");
    juce::WavAudioFormat format;
    // The take goes to disk only for the sox yardsticks. If it can't be written, the program ends
    // with code 1.
    if (!NVAudioFileIO::writeWhole(wav, format, take, rate))
    {
        std::printf("could not write the take\n");
        return 1;
    }
    std::printf("a %d-second stereo take at 44.1 kHz (%d samples a channel)\n\n", seconds, length);

    report("open: the peak summary of the whole take",
           time(5, [&] { return NVAudioEditBuffer(juce::AudioBuffer<float>(take)).getNumSamples() == length; }));
    // The editor gets its own copy of the take. Holding it in a unique_ptr lets it be destroyed
    // before sox runs and before the engine is shut down.
    auto editor = std::make_unique<NVAudioEditor>(1, 0, 0, 4 * seconds * 2, juce::AudioBuffer<float>(take));

    struct Zoom
    {
        const char* name;
        std::function<void()> set;
    };
    const Zoom zooms[] = {
        { "widest (whole take in view)", [&] { editor->viewAll(); } },
        { "narrowest (8 px a sample)",
          [&]
          {
              // Each zoom starts from viewAll, so it does not depend on the zoom left by the one
              // before.
              editor->viewAll();
              for (int i = 0; i < 32; ++i)
                  editor->zoom(true);
          } },
    };
    for (const auto& zoom : zooms)
    {
        zoom.set();
        const int width = editor->getArea().getWidth();
        // Samples a pixel is length / width. An area 1440 px wide, for example, would show
        // 7,938,000 / 1440 = 5512.5.
        std::printf("\n%s: area %d px, %.4f samples a pixel, view %d x %d px\n", zoom.name, width,
                    (double) length / width, editor->getViewport().getWidth(), editor->getViewport().getHeight());
        for (const double at : { 0.0, 0.5, 1.0 })
        {
            // The view is placed at 0, half and the full width of the area. The label's percentage
            // is at × 100.
            editor->getViewport().setViewPosition((int) (at * width), 0);
            report(juce::String("paint the view at ") + juce::String((int) (at * 100)) + " % of the take",
                   time(20, [&] { return paintVisible(*editor); }));
        }
        // The view stays at the middle of the take for the edits.
        editor->getViewport().setViewPosition(width / 2, 0);

        struct Edit
        {
            const char* name;
            std::function<void()> edit;
        };
        // The edits run in turn on the same editor, and each one is undone before the next, so
        // every edit starts from the whole take.
        const Edit edits[] = {
            { "delete 1 s at 1:30", [&] { editor->deleteSelection(); } },
            { "trim to 1:00 .. 2:00", [&] { editor->trim(); } },
            { "fade in 1:00 .. 2:00", [&] { editor->fade(true); } },
            { "volume +50 % on 1:00 .. 2:00", [&] { editor->changeGain(1.5f); } },
        };
        for (const auto& e : edits)
        {
            // Each run: select (untimed), the edit and its repaint, then its undo and repaint.
            std::vector<double> done, undone;
            for (int run = 0; run < 7; ++run)
            {
                // Only the delete selects 90 .. 91 s; the other edits select 60 .. 120 s, as their
                // labels say.
                const bool cut = juce::String(e.name).startsWith("delete");
                select(*editor, cut ? 90.0 : 60.0, cut ? 91.0 : 120.0);
                auto start = std::chrono::steady_clock::now();
                e.edit();
                paintVisible(*editor);
                done.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                start = std::chrono::steady_clock::now();
                // This undo is timed with its repaint, just as the edit was.
                editor->undoRedo(true);
                paintVisible(*editor);
                undone.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                // Only the delete and the trim change the length, so this check catches an undo
                // that did not bring back the whole take. The program then ends with code 1.
                if (editor->getBuffer().getNumSamples() != length)
                    return 1;
            }
            std::sort(done.begin(), done.end());
            std::sort(undone.begin(), undone.end());
            // Seven runs each, so the median is done[3], the fourth fastest.
            report(juce::String(e.name) + ", then paint", { done.front(), done[done.size() / 2] });
            report("  its undo, then paint", { undone.front(), undone[undone.size() / 2] });
        }
    }
    editor.reset();

    std::printf("\nyardsticks (sox %s)\n", "on the same take as a 16-bit WAV file");
    const auto out = home.getChildFile("out.wav").getFullPathName();
    report("sox: the peaks of the whole take (sox take.wav -n stat)",
           time(5,
                [&] {
                    // sox's stat effect reads every sample and prints its figures, which run
                    // drains and discards. `-n` writes no output file.
                    return run({ "sox", wav.getFullPathName(), "-n", "stat" });
                }));
    report("sox: cut 1 s out at 1:30 (trim 0 =90 =91)",
           time(5,
                [&] {
                    // With several positions, sox's trim keeps 0 to 90 s, skips to 91 s and keeps
                    // the rest, so one second is cut out at 1:30.
                    return run({ "sox", wav.getFullPathName(), out, "trim", "0", "=90", "=91" });
                }));
    report("sox: fade in 1:00 .. 2:00 of the trimmed minute",
           time(5,
                [&] {
                    // This keeps the minute from 1:00, then fades it in over all its 60 seconds
                    // with a quarter-sine ("q") curve.
                    return run({ "sox", wav.getFullPathName(), out, "trim", "60", "60", "fade", "q", "60" });
                }));

    engine->setDialogHost(nullptr);
    NVManager::kill();
    // Removes the parent of the fresh home, and with it the take and the output file.
    home.getParentDirectory().deleteRecursively();
    return 0;
}
