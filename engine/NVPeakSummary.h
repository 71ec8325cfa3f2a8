#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// The smallest and largest sample of every block of a file's samples, per
// channel: what the arrangement view draws a waveform from. Made once when
// the file is read and shared, like the samples, by every clip of the file.
class NVPeakSummary
{
public:
    static constexpr int samplesPerBlock = 64;

    explicit NVPeakSummary(const juce::AudioBuffer<float>& samples);

    int getNumChannels() const { return (int) channels.size(); }
    juce::int64 getNumSamples() const { return numSamples; }
    int getNumBlocks() const { return channels.empty() ? 0 : (int) channels[0].size(); }
    // The range of block `block` of a channel (an empty range out of bounds).
    juce::Range<float> getBlock(int channel, int block) const;
    // The largest magnitude of a channel over the samples [from, to), to the
    // block: every block that holds one of those samples counts. 0 for none.
    float getMagnitude(int channel, juce::int64 from, juce::int64 to) const;

private:
    std::vector<std::vector<juce::Range<float>>> channels;
    juce::int64 numSamples = 0;
};

// What an audio loop's waveform is drawn from: the peaks of the file it plays
// and how many samples of the song the loop spans (the file may be shorter).
struct NVLoopWaveform
{
    std::shared_ptr<const NVPeakSummary> peaks;
    juce::int64 length = 0;
};
