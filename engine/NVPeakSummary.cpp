/*
 * Precomputes, per channel, the minimum and maximum of every 64-sample block. Waveform drawing and
 * magnitude queries then read one range per block instead of every sample. The constructor does
 * all the work, and the getters only read the stored ranges.
 */
#include "engine/NVPeakSummary.h"

NVPeakSummary::NVPeakSummary(const juce::AudioBuffer<float>& samples)
    : numSamples(samples.getNumSamples())
{
    // This is a ceiling division: 130 samples give 3 blocks, the last of which holds only 2
    // samples.
    const int blocks = (int) ((numSamples + samplesPerBlock - 1) / samplesPerBlock);
    channels.resize((size_t) samples.getNumChannels());
    for (int c = 0; c < samples.getNumChannels(); ++c)
    {
        auto& ranges = channels[(size_t) c];
        ranges.reserve((size_t) blocks);
        const float* data = samples.getReadPointer(c);
        for (int b = 0; b < blocks; ++b)
        {
            const int from = b * samplesPerBlock;
            const int count = juce::jmin(samplesPerBlock, (int) numSamples - from);
            ranges.push_back(juce::FloatVectorOperations::findMinAndMax(data + from, count));
        }
    }
}

juce::Range<float> NVPeakSummary::getBlock(int channel, int block) const
{
    if (!juce::isPositiveAndBelow(channel, getNumChannels()) || !juce::isPositiveAndBelow(block, getNumBlocks()))
        return {};
    return channels[(size_t) channel][(size_t) block];
}

float NVPeakSummary::getMagnitude(int channel, juce::int64 from, juce::int64 to) const
{
    if (!juce::isPositiveAndBelow(channel, getNumChannels()))
        return 0.0f;
    from = juce::jmax((juce::int64) 0, from);
    to = juce::jmin(numSamples, to);
    if (from >= to)
        return 0.0f;
    const auto& ranges = channels[(size_t) channel];
    // The last block is the one holding sample to - 1. For example, from 0 and to 128 cover blocks
    // 0 and 1 only.
    const auto last = (size_t) ((to - 1) / samplesPerBlock);
    float peak = 0.0f;
    for (auto b = (size_t) (from / samplesPerBlock); b <= last; ++b)
        peak = juce::jmax(peak, -ranges[b].getStart(), ranges[b].getEnd());
    return peak;
}
