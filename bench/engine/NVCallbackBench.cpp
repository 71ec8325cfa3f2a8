// Times the audio callback playing a song of two audio tracks and instrument
// tracks at 44.1 kHz, and prints the mean and the 99th percentile time per
// block as a share of the block's duration: 4 instrument tracks in blocks of
// 512 and of 32 frames, 16 instrument tracks in blocks of 512, and 4
// instrument tracks with four LV2 effects (mda, from Debian) on the voice.
#include "engine/NVPlayback.h"
#include "engine/NVTrack.h"
#include "tests/support/NVDemoSong.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
    const char* const effectUris[] = { "http://drobilla.net/plugins/mda/Overdrive",
                                       "http://drobilla.net/plugins/mda/Delay",
                                       "http://drobilla.net/plugins/mda/Ambience",
                                       "http://drobilla.net/plugins/mda/Limiter" };

    // The effects on the voice track; false when a plug-in is missing.
    bool addEffects(NVTrack& voice, double rate, int block)
    {
        juce::AudioPluginFormatManager formats;
        formats.addFormat(new juce::LV2PluginFormat());
        for (const auto* uri : effectUris)
        {
            juce::OwnedArray<juce::PluginDescription> types;
            formats.getFormat(0)->findAllTypesForFile(types, uri);
            juce::String error;
            auto effect = types.isEmpty()
                              ? nullptr
                              : formats.createPluginInstance(*types[0], rate, NVTrack::pluginBlockSize(block), error);
            if (effect == nullptr)
                return false;
            effect->prepareToPlay(rate, NVTrack::pluginBlockSize(block));
            voice.addEffect(effect.release());
        }
        return true;
    }

    bool run(const juce::File& folder, int block, int instrumentTracks, bool effects)
    {
        constexpr double rate = 44100.0;
        NVDemoSong demo(folder, rate, block, instrumentTracks);
        if (!demo.valid)
            return false;
        if (effects && !addEffects(*demo.song->getTrack(1), rate, block))
        {
            std::printf("the mda LV2 plug-ins are not installed: no run with effects\n");
            return true;
        }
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
        std::printf("2 audio + %2d instrument tracks%s, %5d blocks of %4d at %.0f Hz: mean %7.1f us (%5.2f %% of a "
                    "block), 99th percentile %7.1f us (%5.2f %%), max %7.1f us\n",
                    instrumentTracks, effects ? ", 4 effects" : "", blocks, block, rate, mean,
                    100.0 * mean / blockMicros, p99, 100.0 * p99 / blockMicros, micros.back());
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
    struct Run
    {
        int block, tracks;
        bool effects;
    };
    for (auto r : { Run { 512, 4, false }, Run { 32, 4, false }, Run { 512, 16, false }, Run { 512, 4, true } })
        ok = run(folder, r.block, r.tracks, r.effects) && ok;
    folder.deleteRecursively();
    if (!ok)
        std::fprintf(stderr, "could not write the audio files\n");
    return ok ? 0 : 1;
}
