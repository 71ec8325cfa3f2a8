#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The audio editor's working copy of a take, with a summary of its peaks for
// drawing (the lowest and highest sample of every block of `peakBlock`
// samples, per channel).
//
// The samples stay in the memory the take came in: cuts only shrink a take,
// and undoing a cut only gives back what was there before, so no edit
// allocates or copies the whole take. Every change recomputes the peaks of
// the samples it changed or moved, and nothing else.
class NVAudioEditBuffer
{
public:
    static constexpr int peakBlock = 256;

    explicit NVAudioEditBuffer(juce::AudioBuffer<float> samples);

    // The take as it is now: the buffer that is played and kept. Its address
    // never changes; its length and channel pointers do with each edit.
    const juce::AudioBuffer<float>& getSamples() const { return view; }
    int getNumChannels() const { return view.getNumChannels(); }
    int getNumSamples() const { return view.getNumSamples(); }
    float getSample(int channel, int index) const { return view.getSample(channel, index); }

    // A copy of the samples start .. start + length of every channel.
    juce::AudioBuffer<float> copy(int start, int length) const;
    // Overwrites the samples from `start` with `samples` (every channel).
    void write(int start, const juce::AudioBuffer<float>& samples);
    // Takes out `length` samples at `start`: the rest moves down.
    void remove(int start, int length);
    // Opens a gap of `length` samples at `start` (the rest moves up); the gap
    // holds what was there before, to be overwritten. At the end of the take
    // the gap holds what a removal at the end took away, as long as nothing
    // grew the take in between.
    void insertGap(int start, int length);
    // Multiplies the samples start .. start + length by gain(i), i counted
    // from start; gain is called once for each i, in order.
    template <typename Gain>
    void applyGain(int start, int length, Gain gain)
    {
        constexpr int chunk = 1024;
        float gains[chunk];
        for (int done = 0; done < length; done += chunk)
        {
            const int count = juce::jmin(chunk, length - done);
            for (int k = 0; k < count; ++k)
                gains[k] = (float) gain(done + k);
            for (int c = 0; c < view.getNumChannels(); ++c)
                juce::FloatVectorOperations::multiply(view.getWritePointer(c, start + done), gains, count);
        }
        peaksChanged(start, start + length);
    }
    // Multiplies the samples start .. start + length by one gain.
    void applyGain(int start, int length, float gain);
    // Mixes `other` (as long as the range) into start .. start + length:
    // sample i becomes own(i) × ownGain(i) + other(i) × otherGain(i).
    template <typename OwnGain, typename OtherGain>
    void crossfade(int start, int length, const juce::AudioBuffer<float>& other, OwnGain ownGain, OtherGain otherGain)
    {
        const int channels = view.getNumChannels();
        auto* const* data = view.getArrayOfWritePointers();
        for (int i = 0; i < length; ++i)
        {
            const auto g = (float) ownGain(i), h = (float) otherGain(i);
            for (int c = 0; c < channels; ++c)
                data[c][start + i] = data[c][start + i] * g + other.getSample(c, i) * h;
        }
        peaksChanged(start, start + length);
    }

    // The lowest and highest sample of a channel in from .. to (to excluded),
    // from the summary where whole blocks lie inside; empty for an empty range.
    juce::Range<float> getPeaks(int channel, juce::int64 from, juce::int64 to) const;

private:
    void setLength(int length);
    void peaksChanged(int from, int to);
    juce::Range<float> scan(int channel, int from, int to) const;

    juce::AudioBuffer<float> storage; // owns the memory
    juce::AudioBuffer<float> view;    // refers to it, with the current length
    // Per channel, per block: lowest and highest sample.
    std::vector<std::vector<juce::Range<float>>> peaks;
};
