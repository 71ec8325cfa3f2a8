// Times the audio callback playing a song of two audio tracks and instrument
// tracks at 44.1 kHz, and prints the mean and the 99th percentile time per
// block as a share of the block's duration: 4 instrument tracks in blocks of
// 512 and of 32 frames, and 16 instrument tracks in blocks of 512.
#include "engine/NVPlayback.h"
#include "tests/support/NVDemoSong.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
    bool run(const juce::File& folder, int block, int instrumentTracks)
    {
        constexpr double rate = 44100.0;
        NVDemoSong demo(folder, rate, block, instrumentTracks);
        if (!demo.valid)
            return false;
        NVPlayback playback;
        playback.prepare(rate, block);
        playback.setMode(kPlaying);
        juce::AudioBuffer<float> device(2, block);
        // Thirty seconds of the song, whatever the block size.
        const int blocks = (int) (30.0 * rate / block);
        std::vector<double> micros;
        micros.reserve((size_t) blocks);
        for (int i = 0; i < blocks; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            playback.renderBlock(juce::AudioSourceChannelInfo(&device, 0, block), demo.song.get());
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        const double blockMicros = block / rate * 1e6;
        double sum = 0.0;
        for (double m : micros)
            sum += m;
        std::sort(micros.begin(), micros.end());
        const double mean = sum / blocks;
        const double p99 = micros[(size_t) (blocks * 0.99)];
        std::printf("2 audio + %2d instrument tracks, %5d blocks of %4d at %.0f Hz: mean %7.1f us (%5.2f %% of a "
                    "block), 99th percentile %7.1f us (%5.2f %%), max %7.1f us\n",
                    instrumentTracks, blocks, block, rate, mean, 100.0 * mean / blockMicros, p99,
                    100.0 * p99 / blockMicros, micros.back());
        return true;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("nadavo-callback-bench-" + juce::Uuid().toString());
    folder.createDirectory();
    bool ok = true;
    for (auto [block, tracks] : { std::pair { 512, 4 }, std::pair { 32, 4 }, std::pair { 512, 16 } })
        ok = run(folder, block, tracks) && ok;
    folder.deleteRecursively();
    if (!ok)
        std::fprintf(stderr, "could not write the audio files\n");
    return ok ? 0 : 1;
}
