#pragma once
// Songs and figures shared by the benchmarks that time whole songs beside
// standard tools: 16-bit WAV files with a little noise under a tone (they pack
// about as loosely as recorded music does), songs made through the engine as
// the program makes them, and the timing of child processes.
#include "engine/NVAudioFileIO.h"
#include "engine/NVManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace NVBench
{
    constexpr double rate = 44100.0;

    // A 16-bit WAV file of `seconds`, a tone of `frequency` over noise seeded by `seed`.
    inline bool writeSound(const juce::File& file, int channels, int seconds, float frequency, int seed)
    {
        const int length = seconds * (int) rate;
        juce::AudioBuffer<float> samples(channels, length);
        juce::Random noise(seed);
        // A recursive oscillator: the same tone as sin(), at a fraction of the cost.
        const double w = juce::MathConstants<double>::twoPi * frequency / rate;
        for (int c = 0; c < channels; ++c)
        {
            double s0 = std::sin((double) c), s1 = std::sin((double) c - w);
            const double k = 2.0 * std::cos(w);
            auto* out = samples.getWritePointer(c);
            for (int i = 0; i < length; ++i)
            {
                out[i] = 0.3f * (float) s0 + 0.05f * (noise.nextFloat() - 0.5f);
                const double next = k * s0 - s1;
                s1 = s0;
                s0 = next;
            }
        }
        juce::WavAudioFormat wav;
        return NVAudioFileIO::writeWhole(file, wav, samples, rate);
    }

    struct Run
    {
        double seconds = -1.0; // negative when the command failed
        long peakKB = 0;       // the child's peak resident memory
    };

    // Runs a command to its end; its wall time and, when `measureMemory` is
    // set and GNU time is installed, its peak memory. (A spawned child's own
    // figure would include this process's, which it starts as.)
    inline Run runCommand(const juce::StringArray& command, bool measureMemory = false)
    {
        const juce::File timeProgram("/usr/bin/time");
        const auto report = juce::File::createTempFile(".peak");
        std::vector<std::string> words;
        measureMemory = measureMemory && timeProgram.existsAsFile();
        if (measureMemory)
            for (auto w : { timeProgram.getFullPathName(), juce::String("-f"), juce::String("%M"), juce::String("-o"),
                            report.getFullPathName() })
                words.push_back(w.toStdString());
        for (auto& w : command)
            words.push_back(w.toStdString());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        Run run;
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return run;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return run;
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (measureMemory)
            run.peakKB = report.loadFileAsString().trim().getLargeIntValue();
        report.deleteFile();
        return run;
    }

    inline double median(std::vector<double> values)
    {
        if (values.empty())
            return -1.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    // Seconds a piece of work takes on this thread.
    template <typename Work>
    double timeOf(Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The song of a singer who kept every take: a three-minute stereo
    // soundtrack on "SOUNDTRACK" and `takes` three-minute mono takes, one per
    // voice track, all starting at 0, saved as `archive`. The engine must have
    // a dialog host that answers the save dialog with `archive`.
    inline bool makeTakesSong(NVManager& engine, const juce::File& folder, int takes, int seconds,
                              const juce::File& archive)
    {
        const auto soundtrack = folder.getChildFile("soundtrack.wav");
        if (!writeSound(soundtrack, 2, seconds, 220.0f, 1) || !engine.newSoundtrackSong(soundtrack.getFullPathName()))
            return false;
        for (int t = 1; t <= takes; ++t)
        {
            const auto take = folder.getChildFile("take" + juce::String(t) + ".wav");
            if (!writeSound(take, 1, seconds, 200.0f + 10.0f * (float) t, 100 + t))
                return false;
            if (t > 1 && engine.appendTrack("Audio") != t)
                return false;
            if (!engine.dragFileToTrack(t, 0, take.getFullPathName(), "take " + juce::String(t), 0, true, false))
                return false;
            take.deleteFile();
        }
        return engine.saveCurrentSong(true, false) && archive.existsAsFile();
    }
}
