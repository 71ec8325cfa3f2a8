/*
 * Keeps decoded WAV and AIFF files in memory, keyed by full path, behind one mutex that guards the
 * entry map, the use counter, the decode count and the spare size. get serves an entry whose stamp
 * (size, nanosecond modification time, inode) still matches the disk, or a pending entry that
 * putPending stored before its file was written. Otherwise it waits for the background writer,
 * decodes outside the lock and stores the result unless another thread stored one first.
 * fileWritten turns a pending entry into a stamped one, and every store by get ends in trim, which
 * drops the least recently used samples nobody else holds.
 */
#include "engine/NVClipCache.h"

#include "engine/NVBackgroundWriter.h"
#include "engine/NVLargeMemory.h"
#include "engine/NVParallel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <vector>

NVClipCache& NVClipCache::global()
{
    // A function-local static, built on the first call; C++ makes that first construction happen
    // once even when several threads call at the same time.
    static NVClipCache cache;
    return cache;
}

namespace
{
    std::unique_ptr<juce::AudioFormatReader> openReader(const NVClipCache::StreamOpener& open, bool wav)
    {
        auto stream = open();
        if (stream == nullptr)
            return nullptr;
        std::unique_ptr<juce::AudioFormat> format;
        if (wav)
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();
        // The reader owns the stream; the stream is deleted when no reader can be made.
        return std::unique_ptr<juce::AudioFormatReader>(format->createReaderFor(stream.release(), true));
    }
}

NVClipCache::Samples NVClipCache::decode(const StreamOpener& open, bool wav, double* sampleRate)
{
    auto reader = openReader(open, wav);
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples < 0)
        return nullptr;
    // AudioBuffer sizes are int, so a longer file is cut to the first INT_MAX frames.
    const auto length = (int) juce::jmin(reader->lengthInSamples, (juce::int64) std::numeric_limits<int>::max());
    auto samples = std::make_shared<juce::AudioBuffer<float>>((int) reader->numChannels, length);
    for (int c = 0; c < samples->getNumChannels(); ++c)
        NVLargeMemory::adviseHugePages(samples->getWritePointer(c), (size_t) length * sizeof(float));
    // Parts of at least a million frames each, every part with a reader of its own.
    constexpr int leastPart = 1 << 20;
    // The part count is length / 2^20, at least 1, capped by NVParallel::workerCount. For example,
    // 5,000,000 frames give 4, and 4 parts are used when the cap allows them. Any file under
    // 1,048,576 frames is read in one part.
    const int parts = juce::jlimit(1, NVParallel::workerCount(length / leastPart), juce::jmax(1, length / leastPart));
    // Rounds up, so the parts cover every frame. For example, 5,000,000 frames in 4 parts gives
    // 1,250,000 frames each.
    const int partLength = (length + parts - 1) / parts;
    NVParallel::forEach(parts,
                        [&](int part)
                        {
                            const int start = part * partLength;
                            // Trims the last part to the frames left. For example, 3,000,001
                            // frames in 2 parts of 1,500,001 leave 1,500,000 for the second.
                            const int count = juce::jmin(partLength, length - start);
                            // A reader keeps its own read position, so parts running side by side
                            // cannot share one. Part 0 reuses the reader opened above, and every
                            // other part opens a fresh stream through `open`.
                            auto own = part == 0 ? nullptr : openReader(open, wav);
                            auto* r = part == 0 ? reader.get() : own.get();
                            // A part whose reader can't be opened becomes silence; the file as a
                            // whole still decodes.
                            if (r == nullptr)
                                samples->clear(start, count);
                            else
                                r->read(samples.get(), start, count, start, true, true);
                        });
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    return samples;
}

NVClipCache::Stamp NVClipCache::stampOf(const juce::File& file)
{
    Stamp stamp;
    struct stat info;
    // A failed stat or a path that is not a regular file leaves the default stamp with size -1,
    // which get treats as unreadable.
    if (::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode))
    {
        stamp.size = (juce::int64) info.st_size;
        // Nanoseconds since the epoch. For example, 10 s and 5 ns give 10,000,000,005.
        stamp.modified = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
        stamp.inode = (juce::uint64) info.st_ino;
    }
    return stamp;
}

NVClipCache::Entry* NVClipCache::find(const juce::String& path, const Stamp* stamp)
{
    auto it = entries.find(path);
    if (it == entries.end())
        return nullptr;
    auto& entry = it->second;
    // A pending entry matches whatever the disk says. With no stamp given, only pending entries
    // are found, so a lookup that has not called stat yet can never return stale samples.
    if (!entry.pending && (stamp == nullptr || !(entry.stamp == *stamp)))
        return nullptr;
    // Every hit bumps the counter, which gives trim its least-recently-used order.
    entry.lastUse = ++useCounter;
    return &entry;
}

NVClipCache::Samples NVClipCache::hand(const Entry& entry, double* sampleRate, Peaks* peaks)
{
    if (sampleRate != nullptr)
        *sampleRate = entry.sampleRate;
    if (peaks != nullptr)
        *peaks = entry.peaks;
    return entry.samples;
}

NVClipCache::Samples NVClipCache::get(const juce::File& file, double* sampleRate, Peaks* peaks)
{
    const auto path = file.getFullPathName();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The first lookup touches no disk: only a pending entry can be served here.
        if (auto* entry = find(path, nullptr))
            return hand(*entry, sampleRate, peaks);
    }
    // From the disk: a file still being written is waited for.
    NVBackgroundWriter::global().waitFor(file);
    // The stat happens outside the lock, so slow file systems don't hold up lookups from the audio
    // side.
    const auto stamp = stampOf(file);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto* entry = find(path, &stamp))
            return hand(*entry, sampleRate, peaks);
    }
    if (stamp.size < 0)
        return nullptr;
    double rate = 0.0;
    // Decoding runs without the lock, so two threads may decode the same file at once; the second
    // lookup below keeps whichever copy was stored first.
    auto samples = decode([file] { return file.createInputStream(); }, isWavName(path), &rate);
    auto summary = samples != nullptr && !peaksOnDemand ? std::make_shared<const NVPeakSummary>(*samples) : nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // Counts attempts, including failed ones.
    ++decodes;
    if (samples == nullptr)
        return nullptr;
    // Another thread may have decoded the same file meanwhile: its copy is kept.
    if (auto* entry = find(path, &stamp))
        return hand(*entry, sampleRate, peaks);
    auto& entry = entries[path];
    // The fields in declaration order: samples, rate, stamp, not pending, a new use number and the
    // summary.
    entry = Entry { samples, rate, stamp, false, ++useCounter, std::move(summary) };
    // The new entry survives this trim, because the local `samples` still holds a second
    // reference, so its use_count is 2.
    trim();
    return hand(entry, sampleRate, peaks);
}

double NVClipCache::getSampleRate(const juce::File& file)
{
    double rate = 0.0;
    get(file, &rate);
    return rate;
}

double NVClipCache::getKnownSampleRate(const juce::File& file)
{
    const auto path = file.getFullPathName();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto* entry = find(path, nullptr))
            return entry->sampleRate;
        // With no entry at all, it answers -1 without a stat. Only an existing, non-pending entry
        // costs a stat, and nothing is decoded or waited for.
        if (entries.find(path) == entries.end())
            return -1.0;
    }
    const auto stamp = stampOf(file);
    std::lock_guard<std::mutex> lock(mutex);
    auto* entry = find(path, &stamp);
    return entry != nullptr ? entry->sampleRate : -1.0;
}

NVClipCache::Peaks NVClipCache::getPeaks(const juce::File& file)
{
    return getPeaks(file, get(file));
}

NVClipCache::Peaks NVClipCache::getPeaks(const juce::File& file, const Samples& samples)
{
    if (samples == nullptr)
        return nullptr;
    const auto path = file.getFullPathName();
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = entries.find(path);
        // The stored summary is handed out only for the very buffer the entry holds. A clip still
        // holding samples of an older version of the file gets a fresh summary, which is not
        // stored.
        if (it != entries.end() && it->second.samples == samples && it->second.peaks != nullptr)
            return it->second.peaks;
    }
    auto peaks = std::make_shared<const NVPeakSummary>(*samples);
    std::lock_guard<std::mutex> lock(mutex);
    auto it = entries.find(path);
    if (it != entries.end() && it->second.samples == samples)
    {
        // Another thread may have made them meanwhile: one summary per file.
        if (it->second.peaks == nullptr)
            it->second.peaks = peaks;
        return it->second.peaks;
    }
    return peaks;
}

void NVClipCache::putPending(const juce::File& file, Samples samples, double sampleRate)
{
    if (samples == nullptr)
        return;
    // The summary is made before the lock is taken, so the lock is never held through that work.
    auto peaks = peaksOnDemand ? nullptr : std::make_shared<const NVPeakSummary>(*samples);
    std::lock_guard<std::mutex> lock(mutex);
    // The writer tells of a file written while holding it as pending: one it
    // no longer holds is on disk already, and is known by what the disk holds.
    const bool written = !NVBackgroundWriter::global().isPending(file);
    Entry entry { std::move(samples), sampleRate, {}, !written, ++useCounter, std::move(peaks) };
    if (written)
        entry.stamp = stampOf(file);
    // Replaces any entry already at this path. No trim follows, and pending entries are never
    // trimmed.
    entries[file.getFullPathName()] = std::move(entry);
}

void NVClipCache::fileWritten(const juce::File& file, bool written)
{
    if (!written)
        return; // the memory stays the truth until the file is written
    const auto stamp = stampOf(file);
    std::lock_guard<std::mutex> lock(mutex);
    auto it = entries.find(file.getFullPathName());
    // Only a pending entry takes the new stamp; an entry that get decoded keeps the stamp it was
    // decoded with.
    if (it != entries.end() && it->second.pending)
    {
        it->second.pending = false;
        it->second.stamp = stamp;
    }
}

void NVClipCache::forgetFolder(const juce::File& folder)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = entries.begin(); it != entries.end();)
        it = juce::File(it->first).isAChildOf(folder) ? entries.erase(it) : std::next(it);
}

void NVClipCache::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    entries.clear();
}

int NVClipCache::getDecodeCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return decodes;
}

juce::int64 NVClipCache::getBytesHeld() const
{
    std::lock_guard<std::mutex> lock(mutex);
    juce::int64 bytes = 0;
    for (auto& [path, entry] : entries)
        bytes += (juce::int64) entry.samples->getNumChannels() * entry.samples->getNumSamples()
                 * (juce::int64) sizeof(float);
    return bytes;
}

void NVClipCache::setSpareBytes(juce::int64 bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    spareBytes = bytes;
    // A smaller spare size takes effect at once.
    trim();
}

void NVClipCache::trim()
{
    // Samples only this cache holds (no clip plays them): kept for an undo,
    // up to the spare size, the most recently used first.
    std::vector<std::map<juce::String, Entry>::iterator> spare;
    juce::int64 bytes = 0;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!it->second.pending && it->second.samples.use_count() == 1)
        {
            spare.push_back(it);
            bytes += (juce::int64) it->second.samples->getNumChannels() * it->second.samples->getNumSamples()
                     * (juce::int64) sizeof(float);
        }
    // Oldest lastUse first, so the entries used longest ago are dropped first.
    std::sort(spare.begin(), spare.end(), [](auto a, auto b) { return a->second.lastUse < b->second.lastUse; });
    for (auto it : spare)
    {
        // For example, with the default 1 GiB (1,073,741,824 bytes) and spare stereo files of
        // 10,000,000 frames at 80,000,000 bytes each, up to 13 of them stay.
        if (bytes <= spareBytes)
            break;
        bytes -= (juce::int64) it->second.samples->getNumChannels() * it->second.samples->getNumSamples()
                 * (juce::int64) sizeof(float);
        // Erasing from a std::map leaves the other iterators held in `spare` valid.
        entries.erase(it);
    }
}
