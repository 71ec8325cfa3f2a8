// Times bringing audio at another rate into a song beside sox doing the same
// conversion, in one run, and prints both times (best and median of several
// runs) and their ratio:
//  - a three-minute stereo 16-bit WAV at 44.1 kHz resampled to a 24-bit WAV at
//    48 kHz (NVResampler::convertFile, as a drop does; `sox ... rate 48000`,
//    whose default quality is the converter's);
//  - the same audio as a 128 kbps MP3 (made by lame) decoded and resampled to
//    48 kHz (uncompressMP3, as New does; `sox in.mp3 ... rate 48000`).
#include "engine/NVAudioFileIO.h"
#include "engine/NVManager.h"
#include "engine/NVResampler.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
    bool run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        return process.start(command, 0) && process.waitForProcessToFinish(600000) && process.getExitCode() == 0;
    }

    // Music-like test audio: two tones and a little noise per channel.
    bool writeSound(const juce::File& file, int length, double rate)
    {
        juce::AudioBuffer<float> samples(2, length);
        juce::Random noise(42);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                samples.setSample(c, i,
                                  (float) (0.25 * std::sin(juce::MathConstants<double>::twoPi * 440.0 * i / rate + c)
                                           + 0.15 * std::sin(juce::MathConstants<double>::twoPi * 5123.0 * i / rate)
                                           + 0.05 * (noise.nextFloat() - 0.5f)));
        juce::WavAudioFormat wav;
        return NVAudioFileIO::writeWhole(file, wav, samples, rate);
    }

    struct Figures
    {
        double best = -1.0, median = -1.0;
    };

    // Best and median seconds of `runs` runs of `job`; negative when it fails.
    Figures time(int runs, const std::function<bool()>& job)
    {
        std::vector<double> seconds;
        for (int i = 0; i < runs; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            if (!job())
                return {};
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(seconds.begin(), seconds.end());
        return { seconds.front(), seconds[seconds.size() / 2] };
    }

    void report(const char* what, const Figures& ours, const Figures& sox)
    {
        if (ours.best < 0.0 || sox.best < 0.0)
        {
            std::printf("%-44s failed (ours %s, sox %s)\n", what, ours.best < 0.0 ? "failed" : "ran",
                        sox.best < 0.0 ? "failed" : "ran");
            return;
        }
        std::printf("%-44s ours best %6.3f s median %6.3f s | sox best %6.3f s median %6.3f s | ratio %.2f\n", what,
                    ours.best, ours.median, sox.best, sox.median, ours.median / sox.median);
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto home = NVTest::freshHome();
    const auto wav = home.getChildFile("song44.wav");
    const auto mp3 = home.getChildFile("song44.mp3");
    const auto ours = home.getChildFile("ours48.wav");
    const auto theirs = home.getChildFile("sox48.wav");
    constexpr int runs = 5;
    if (!writeSound(wav, 180 * 44100, 44100.0)
        || !run({ "lame", "--quiet", "-b", "128", wav.getFullPathName(), mp3.getFullPathName() }))
    {
        std::printf("needs lame and a writable temp folder\n");
        return 1;
    }
    std::printf("three minutes of stereo audio at 44.1 kHz to 24-bit WAV at 48 kHz, %d runs each\n", runs);

    const auto resampled = time(runs, [&] { return NVResampler::convertFile(wav, ours, 48000.0); });
    const auto soxResampled =
        time(runs,
             [&] {
                 return run({ "sox", wav.getFullPathName(), "-b", "24", theirs.getFullPathName(), "rate", "48000" });
             });
    report("WAV 44.1 kHz -> 48 kHz (convertFile)", resampled, soxResampled);

    auto* engine = NVManager::getInstance();
    NVScriptedDialogs dialogs;
    engine->setDialogHost(&dialogs);
    engine->prepareToPlay(512, 48000.0);
    const auto decoded = time(runs,
                              [&]
                              {
                                  const juce::File result(engine->uncompressMP3(mp3.getFullPathName()));
                                  return result.deleteFile();
                              });
    const auto soxDecoded =
        time(runs,
             [&] {
                 return run({ "sox", mp3.getFullPathName(), "-b", "24", theirs.getFullPathName(), "rate", "48000" });
             });
    report("MP3 44.1 kHz -> 48 kHz WAV (uncompressMP3)", decoded, soxDecoded);
    engine->setDialogHost(nullptr);
    NVManager::kill();
    home.deleteRecursively();
    return 0;
}
