#pragma once
#include "engine/NVPeakSummary.h"
#include "engine/NVTrack.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// A track of audio clips. Each file's samples come from the clip cache
// (NVClipCache): decoded once, and shared by every clip, track, bounce and
// editor that plays the file; playback reads only memory, so neither playing
// nor recording waits on the disk.
class NVAudioTrack : public NVTrack
{
public:
    using Samples = std::shared_ptr<const juce::AudioBuffer<float>>;
    using Peaks = std::shared_ptr<const NVPeakSummary>;

    struct Clip
    {
        juce::uint64 start = 0; // samples
        juce::uint64 end = 0;   // samples, exclusive
        juce::String path;
        Samples samples; // the whole file, shared through NVClipCache; null when it can't be read
        Peaks peaks;     // the file's peak summary, made by the cache with the samples and shared likewise
    };

    // The clips as the audio callback plays them; never changed once published.
    struct ClipSet
    {
        std::vector<Clip> clips;
    };

    explicit NVAudioTrack(int trackIndex = 0)
        : NVTrack(trackIndex)
    {
    }

    bool isAudioTrack() const override { return true; }
    // Drops the events and clips being built (playback keeps what is published).
    void clearEvents() override;
    // Publishes the clips with the events.
    void publishEvents() override;
    // Adds every published clip that sounds in the block, each from its own
    // first sample, then runs the effects and applies volume and pan. Reads
    // memory only.
    void processSlice(juce::int64 fromTick, juce::int64 toTick, juce::AudioBuffer<float>& buffer,
                      juce::MidiBuffer& midi) override;
    // Adds to `out` every clip that sounds in the block whose first sample is
    // `blockStart`: each from its own start sample to its end (or the end of its
    // file), so clips may start and end anywhere in a block and share one. A mono
    // file feeds both channels. Reads memory only; allocates nothing.
    static void mixClips(const std::vector<Clip>& clips, juce::uint64 blockStart, juce::AudioBuffer<float>& out);

    // Adds a clip to those being built.
    void addAudioFile(juce::uint64 start, juce::uint64 end, const juce::String& path);
    bool AddAudioLoop(std::uint64_t start, std::uint64_t end, const std::string& path) override;
    // Drops the clips being built.
    void clearAudioFiles();
    int getNumClips() const { return (int) clips.size(); }
    const Clip& getClip(int i) const { return clips[(size_t) i]; }
    // How many distinct readable files the clips being built hold.
    int getNumFiles() const;

    // The whole track as two channels, each clip from the start of its file
    // at its own start sample; null without clips.
    std::unique_ptr<juce::AudioBuffer<float>> getSamples() const;
    // The peak summary of clip i's file and the samples the clip spans; no
    // peaks when i is out of range or the file can't be read.
    NVLoopWaveform getWaveform(int i) const;
    // Clip i from the start of its file, end - start samples, with the file's
    // channel count; null when i is out of range or the file can't be read.
    std::unique_ptr<juce::AudioBuffer<float>> getSamples(int i) const;

protected:
    int renderChannels(int outputChannels, int& outputs) const override;

private:
    // A new clip of `path`, with the file's samples from the clip cache.
    Clip makeClip(juce::uint64 start, juce::uint64 end, const juce::String& path) const;

    std::vector<Clip> clips;             // being built
    NVPublished<ClipSet> publishedClips; // what the callback plays
};
