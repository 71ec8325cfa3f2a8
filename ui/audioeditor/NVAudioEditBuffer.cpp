/*
 * Keeps a take's samples in storage and shows its current length through view, which refers to
 * storage's memory without owning it, so a removal shrinks only the view and a later insert reuses
 * that memory. write, remove, insertGap and applyGain each rescan the min/max peaks of the
 * peakBlock-sample blocks they touch. getPeaks combines whole cached blocks with direct scans of
 * the partial ends.
 */
#include "ui/audioeditor/NVAudioEditBuffer.h"

NVAudioEditBuffer::NVAudioEditBuffer(juce::AudioBuffer<float> samples)
    : storage(std::move(samples))
    , peaks((size_t) storage.getNumChannels())
{
    // Sizes the view and peak tables, then fills every block's peaks.
    setLength(storage.getNumSamples());
    peaksChanged(0, storage.getNumSamples());
}

void NVAudioEditBuffer::setLength(int length)
{
    // Storage only grows here; when it does, the view is pointed at the new memory below.
    if (length > storage.getNumSamples())
    {
        // Never needed by the editor's own edits; kept safe for any other caller.
        storage.setSize(storage.getNumChannels(), length, true, true, false);
    }
    // The view must be re-pointed after every length change, since its sample count is the take's
    // length.
    view.setDataToReferTo(storage.getArrayOfWritePointers(), storage.getNumChannels(), length);
    // Rounds up, so a partial last block gets its own entry.
    const size_t blocks = (size_t) ((length + peakBlock - 1) / peakBlock);
    for (auto& channel : peaks)
        channel.resize(blocks);
}

juce::AudioBuffer<float> NVAudioEditBuffer::copy(int start, int length) const
{
    // A non-positive length gives an empty buffer and copies nothing.
    juce::AudioBuffer<float> part(view.getNumChannels(), juce::jmax(0, length));
    for (int c = 0; c < view.getNumChannels() && length > 0; ++c)
        part.copyFrom(c, 0, view, c, start, length);
    return part;
}

void NVAudioEditBuffer::write(int start, const juce::AudioBuffer<float>& samples)
{
    const int length = samples.getNumSamples();
    // A source with fewer channels repeats its last channel into the rest, so a mono part fills
    // every channel.
    for (int c = 0; c < view.getNumChannels() && length > 0; ++c)
        view.copyFrom(c, start, samples, juce::jmin(c, samples.getNumChannels() - 1), 0, length);
    peaksChanged(start, start + length);
}

void NVAudioEditBuffer::remove(int start, int length)
{
    const int n = view.getNumSamples();
    const int tail = n - start - length;
    // The tail moves left before the view shrinks, while those samples are still in view.
    for (int c = 0; c < view.getNumChannels(); ++c)
    {
        auto* data = view.getWritePointer(c);
        std::memmove(data + start, data + start + length, sizeof(float) * (size_t) tail);
    }
    setLength(n - length);
    // Blocks from the cut to the new end are rescanned; setLength has already dropped the blocks
    // past it.
    peaksChanged(start, n - length);
}

void NVAudioEditBuffer::insertGap(int start, int length)
{
    const int n = view.getNumSamples();
    // The view grows first, so the shift below stays within its length.
    setLength(n + length);
    for (int c = 0; c < view.getNumChannels(); ++c)
    {
        auto* data = view.getWritePointer(c);
        // memmove copes with the overlap; the gap keeps its old samples until the caller writes
        // over them.
        std::memmove(data + start + length, data + start, sizeof(float) * (size_t) (n - start));
    }
    // Every block from the gap to the new end is rescanned, because all of those samples moved.
    peaksChanged(start, n + length);
}

void NVAudioEditBuffer::applyGain(int start, int length, float gain)
{
    for (int c = 0; c < view.getNumChannels(); ++c)
        juce::FloatVectorOperations::multiply(view.getWritePointer(c, start), gain, length);
    peaksChanged(start, start + length);
}

juce::Range<float> NVAudioEditBuffer::scan(int channel, int from, int to) const
{
    if (to <= from)
        return {};
    return juce::FloatVectorOperations::findMinAndMax(view.getReadPointer(channel, from), to - from);
}

void NVAudioEditBuffer::peaksChanged(int from, int to)
{
    const int n = view.getNumSamples();
    const int first = juce::jmax(0, from) / peakBlock;
    // A block that changed only in part is still rescanned.
    const int last = (juce::jmin(to, n) + peakBlock - 1) / peakBlock; // excluded
    for (int c = 0; c < view.getNumChannels(); ++c)
        for (int b = first; b < last; ++b)
            peaks[(size_t) c][(size_t) b] = scan(c, b * peakBlock, juce::jmin(n, (b + 1) * peakBlock));
}

juce::Range<float> NVAudioEditBuffer::getPeaks(int channel, juce::int64 from, juce::int64 to) const
{
    from = juce::jmax((juce::int64) 0, from);
    to = juce::jmin((juce::int64) view.getNumSamples(), to);
    if (to <= from)
        return {};
    const int a = (int) from, b = (int) to;
    // Example with block size P: a = P + 1, b = 4P gives whole blocks 2 and 3; P + 1..2P is
    // scanned directly.
    const int firstWhole = (a + peakBlock - 1) / peakBlock; // first block that starts at or after a
    const int lastWhole = b / peakBlock;                    // blocks before this one end at or before b
    // A range inside a single block, or across one boundary only, is scanned directly.
    if (firstWhole >= lastWhole)
        return scan(channel, a, b);
    auto result = scan(channel, a, firstWhole * peakBlock);
    // When a falls on a block boundary the leading scan is empty, and is left out so its 0..0
    // range does not widen the result.
    bool any = a < firstWhole * peakBlock;
    const auto& blocks = peaks[(size_t) channel];
    for (int k = firstWhole; k < lastWhole; ++k)
    {
        result = any ? result.getUnionWith(blocks[(size_t) k]) : blocks[(size_t) k];
        any = true;
    }
    // The trailing part of the range past the last whole block is scanned directly.
    if (lastWhole * peakBlock < b)
        result = result.getUnionWith(scan(channel, lastWhole * peakBlock, b));
    return result;
}
