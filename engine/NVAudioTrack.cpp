/*
 * Builds an audio track's clip list on the editing side, publishes a copy for the audio callback,
 * and mixes the published clips in processSlice. Clip samples and peaks are shared pointers from
 * NVClipCache, so copying a clip into the published set shares the file's buffer instead of
 * copying samples. clearEvents and addAudioFile change only the list being built; publishEvents
 * hands a new ClipSet to publishedClips, which processSlice reads through get(). The other getters
 * read the list being built, giving whole-track or per-clip buffers and waveforms.
 */
#include "engine/NVAudioTrack.h"
#include "engine/NVClipCache.h"
#include "engine/NVText.h"

namespace
{
    void readClip(const NVAudioTrack::Clip& clip, juce::AudioBuffer<float>& dest, int destStart)
    {
        // A clip with no samples or an empty span copies nothing and leaves the destination as it
        // was.
        if (clip.samples == nullptr || clip.end <= clip.start)
            return;
        // A mono file fills both channels; past the file's end stays silent.
        const int count = juce::jmin((int) (clip.end - clip.start), clip.samples->getNumSamples());
        for (int c = 0; c < dest.getNumChannels(); ++c)
            dest.copyFrom(c, destStart, *clip.samples, juce::jmin(c, clip.samples->getNumChannels() - 1), 0, count);
    }
}

void NVAudioTrack::clearEvents()
{
    NVTrack::clearEvents();
    clearAudioFiles();
}

void NVAudioTrack::publishEvents()
{
    NVTrack::publishEvents();
    // A copy of the clips: the list being built can change later without touching what the
    // callback plays.
    publishedClips.publish(std::make_unique<ClipSet>(ClipSet { clips }));
}

NVAudioTrack::Clip NVAudioTrack::makeClip(juce::uint64 start, juce::uint64 end, const juce::String& path) const
{
    // A file already in memory is read again only when it changed on disk.
    Clip clip { start, end, path, nullptr, nullptr };
    // The same call fills clip.peaks.
    clip.samples = NVClipCache::global().get(juce::File(path), nullptr, &clip.peaks);
    return clip;
}

void NVAudioTrack::addAudioFile(juce::uint64 start, juce::uint64 end, const juce::String& path)
{
    clips.push_back(makeClip(start, end, path));
}

bool NVAudioTrack::AddAudioLoop(std::uint64_t start, std::uint64_t end, const std::string& path)
{
    addAudioFile(start, end, NVText::fromModel(path));
    // Always answers true.
    return true;
}

void NVAudioTrack::clearAudioFiles()
{
    clips.clear();
}

int NVAudioTrack::getNumFiles() const
{
    // Files are told apart by buffer pointer, so clips sharing a cached buffer count once; clips
    // with no samples are not counted.
    std::vector<const juce::AudioBuffer<float>*> distinct;
    for (auto& clip : clips)
        if (clip.samples != nullptr
            && std::find(distinct.begin(), distinct.end(), clip.samples.get()) == distinct.end())
            distinct.push_back(clip.samples.get());
    return (int) distinct.size();
}

std::unique_ptr<juce::AudioBuffer<float>> NVAudioTrack::getSamples() const
{
    if (clips.empty())
        return nullptr;
    // The track is as long as its latest end: clips 0 to 1000 and 500 to 3000 give 3000.
    juce::uint64 length = 0;
    for (auto& clip : clips)
        length = juce::jmax(length, clip.end);
    auto buffer = std::make_unique<juce::AudioBuffer<float>>(2, (int) length);
    buffer->clear();
    // Later clips replace earlier ones where they overlap, since readClip copies instead of
    // adding.
    for (auto& clip : clips)
        readClip(clip, *buffer, (int) clip.start);
    return buffer;
}

NVLoopWaveform NVAudioTrack::getWaveform(int i) const
{
    if (!juce::isPositiveAndBelow(i, (int) clips.size()))
        return {};
    const auto& clip = clips[(size_t) i];
    // Made now when the cache makes peaks on demand only.
    auto peaks =
        clip.peaks != nullptr ? clip.peaks : NVClipCache::global().getPeaks(juce::File(clip.path), clip.samples);
    return { std::move(peaks), clip.end > clip.start ? (juce::int64)(clip.end - clip.start) : 0 };
}

std::unique_ptr<juce::AudioBuffer<float>> NVAudioTrack::getSamples(int i) const
{
    if (!juce::isPositiveAndBelow(i, (int) clips.size()))
        return nullptr;
    const auto& clip = clips[(size_t) i];
    if (clip.samples == nullptr)
        return nullptr;
    // end - start samples, cleared, so any part past the file's end stays silent.
    const int length = clip.end > clip.start ? (int) (clip.end - clip.start) : 0;
    auto buffer = std::make_unique<juce::AudioBuffer<float>>(clip.samples->getNumChannels(), length);
    buffer->clear();
    if (length > 0)
    {
        const int count = juce::jmin(length, clip.samples->getNumSamples());
        // Copies the file's own channels, from the file's first sample.
        for (int c = 0; c < buffer->getNumChannels(); ++c)
            buffer->copyFrom(c, 0, *clip.samples, c, 0, count);
    }
    return buffer;
}

void NVAudioTrack::mixClips(const std::vector<Clip>& clips, juce::uint64 blockStart, juce::AudioBuffer<float>& out)
{
    const auto blockEnd = blockStart + (juce::uint64) out.getNumSamples();
    for (const auto& clip : clips)
    {
        const auto* source = clip.samples.get();
        if (source == nullptr || source->getNumChannels() == 0)
            continue;
        // The clip sounds from its start to its end, and never past its file.
        const auto clipEnd = juce::jmin(clip.end, clip.start + (juce::uint64) source->getNumSamples());
        // Worked: with that clip and a 512-sample block from 3500, from = 3500 and to = 4000, so
        // destStart 0, sourceStart 2500 and count 500.
        const auto from = juce::jmax(clip.start, blockStart);
        const auto to = juce::jmin(clipEnd, blockEnd);
        if (from >= to)
            continue;
        const int destStart = (int) (from - blockStart);
        const int sourceStart = (int) (from - clip.start);
        const int count = (int) (to - from);
        // addFrom sums, so clips that overlap in time are heard together.
        out.addFrom(0, destStart, *source, 0, sourceStart, count);
        if (out.getNumChannels() > 1)
            out.addFrom(1, destStart, *source, source->getNumChannels() > 1 ? 1 : 0, sourceStart, count);
    }
}

int NVAudioTrack::renderChannels(int outputChannels, int& outputs) const
{
    // Clips fill the first two channels.
    outputs = juce::jmin(2, outputChannels);
    return outputs;
}

void NVAudioTrack::processSlice(juce::int64, juce::int64, juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto* set = publishedClips.get();
    // Muted, or nothing published yet: the buffer is left as it came.
    if (mute.load() || set == nullptr)
        return;
    const int n = buffer.getNumSamples();
    mixClips(set->clips, blockPosition, buffer);

    processEffects(buffer);
    const float p = pan.load(), v = volume.load();
    // Pan gains: p = 0.5 gives v on both sides; p = 0.25 gives left min(1, 1.5) = 1 and right 0.5,
    // each times v; p = 0 silences the right.
    buffer.applyGain(0, 0, n, juce::jmin(1.0f, 2.0f * (1.0f - p)) * v);
    if (buffer.getNumChannels() > 1)
        buffer.applyGain(1, 0, n, juce::jmin(1.0f, 2.0f * p) * v);
    // The meter, 0 to 42, from channel 0's peak after gain: a peak of 0.5 gives 21, and 1 or more
    // gives 42.
    level = juce::jmin(42, (int) (buffer.getMagnitude(0, n) * 42.0f));
}
