// Unpacking a song archive into the song temp folder, straight from the
// archive into memory (see NVSongArchive::unpack).
#include "engine/NVSongArchive.h"

#include "engine/NVAudioFileIO.h"
#include "engine/NVBackgroundWriter.h"
#include "engine/NVClipCache.h"
#include "engine/NVEntryAudio.h"
#include "engine/NVParallel.h"
#include "engine/NVZipFormat.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
    struct Job
    {
        NVZip::Entry entry;
        juce::File file;      // where it goes
        bool fromOgg = false; // an Ogg Vorbis entry, decoded into `file`
        juce::String error;
        bool damaged = false;
    };

    // What becomes of an entry once it is in memory.
    void writeNow(const juce::File& file, const juce::MemoryBlock& bytes, juce::String& error)
    {
        if (!file.replaceWithData(bytes.getData(), bytes.getSize()))
            error = "can't write " + file.getFullPathName();
    }

    void writeBehind(const juce::File& file, std::shared_ptr<const juce::MemoryBlock> bytes)
    {
        NVBackgroundWriter::global().write(file, std::move(bytes),
                                           [](const juce::File& f, bool written)
                                           { NVClipCache::global().fileWritten(f, written); });
    }

    // Audio kept in the archive as it is: decoded from the archive file and
    // copied into the folder by the writer, never held whole as bytes.
    void unpackStoredAudio(juce::FileInputStream& in, const juce::File& archive, Job& job)
    {
        const auto& e = job.entry;
        const auto offset = NVZip::dataOffset(in, e);
        if (offset < 0 || !NVZip::isReasonableSize(e))
        {
            job.error = "can't find " + e.name + " in the archive";
            return;
        }
        // The checksum first, a slice at a time.
        std::vector<char> slice(1 << 20);
        juce::uint32 crc = 0;
        in.setPosition(offset);
        for (auto left = (juce::int64) e.size; left > 0;)
        {
            const int n = in.read(slice.data(), (int) juce::jmin<juce::int64>(left, (juce::int64) slice.size()));
            if (n <= 0)
            {
                job.error = "can't read " + e.name;
                return;
            }
            crc = NVZip::crc32(crc, slice.data(), (size_t) n);
            left -= n;
        }
        job.damaged = crc != e.crc;
        // Copied into the folder while it is decoded.
        NVBackgroundWriter::global().copy(job.file, archive, offset, (juce::int64) e.size,
                                          [](const juce::File& f, bool written)
                                          { NVClipCache::global().fileWritten(f, written); });
        double rate = 0.0;
        const auto size = (juce::int64) e.size;
        auto samples = NVClipCache::decode(
            [archive, offset, size]() -> std::unique_ptr<juce::InputStream>
            {
                return std::make_unique<juce::SubregionStream>(
                    new juce::BufferedInputStream(new juce::FileInputStream(archive), 1 << 18, true), offset, size,
                    true);
            },
            NVClipCache::isWavName(job.file.getFileName()), &rate);
        NVClipCache::global().putPending(job.file, std::move(samples), rate);
    }

    // Audio to decode from memory: deflated WAV or AIFF, or Ogg Vorbis.
    void unpackAudio(juce::MemoryBlock&& read, Job& job, bool fromOgg)
    {
        auto bytes = std::make_shared<juce::MemoryBlock>(std::move(read));
        const bool wav = NVClipCache::isWavName(job.file.getFileName());
        if (fromOgg)
        {
            // Decoded whole, then made the 16-bit file it is kept as, at its own rate.
            juce::AudioBuffer<float> decoded;
            double ownRate = 0.0;
            juce::OggVorbisAudioFormat vorbis;
            std::unique_ptr<juce::AudioFormatReader> reader(
                vorbis.createReaderFor(new juce::MemoryInputStream(*bytes, false), true));
            juce::MemoryBlock encoded;
            juce::WavAudioFormat wavFormat;
            juce::AiffAudioFormat aiffFormat;
            juce::AudioFormat& format = wav ? static_cast<juce::AudioFormat&>(wavFormat) : aiffFormat;
            if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 0
                || reader->lengthInSamples > std::numeric_limits<int>::max())
                reader.reset();
            if (reader != nullptr)
            {
                decoded.setSize((int) reader->numChannels, (int) reader->lengthInSamples);
                decoded.clear();
                ownRate = reader->sampleRate;
            }
            if (reader == nullptr || !reader->read(&decoded, 0, decoded.getNumSamples(), 0, true, true)
                || !NVAudioFileIO::encodeWhole(encoded, format, decoded, ownRate))
            {
                // One that can't be decoded stays as it is.
                writeNow(job.file.getSiblingFile(job.file.getFileName() + ".ogg"), *bytes, job.error);
                return;
            }
            reader.reset();
            bytes = std::make_shared<juce::MemoryBlock>(std::move(encoded));
        }
        // Written while it is decoded: the bytes go as soon as both are done.
        writeBehind(job.file, bytes);
        double rate = 0.0;
        const auto* block = bytes.get();
        auto samples = NVClipCache::decode([block] { return std::make_unique<juce::MemoryInputStream>(*block, false); },
                                           wav, &rate);
        bytes.reset();
        NVClipCache::global().putPending(job.file, std::move(samples), rate);
    }

    void unpackEntry(juce::FileInputStream& in, const juce::File& archive, Job& job)
    {
        const auto& e = job.entry;
        const bool fromOgg = job.fromOgg;
        const bool audio = fromOgg || NVSongArchive::isAudioName(job.file.getFileName());
        if (audio && !fromOgg && e.method == NVZip::stored && !e.isEncrypted())
        {
            unpackStoredAudio(in, archive, job);
            return;
        }
        if (audio && !fromOgg && e.method == NVZip::deflated && NVBackgroundWriter::global().isOnDemand())
        {
            auto decoded = NVEntryAudio::inflateAndDecode(in, e, NVClipCache::isWavName(job.file.getFileName()));
            job.error = decoded.error;
            job.damaged = decoded.damaged;
            if (job.error.isNotEmpty())
                return;
            // Written only if something asks for it: inflated again then, never held meanwhile.
            NVBackgroundWriter::global().inflate(
                job.file, archive, NVZip::dataOffset(in, e), (juce::int64) e.compressedSize, (juce::int64) e.size,
                [](const juce::File& f, bool written) { NVClipCache::global().fileWritten(f, written); });
            NVClipCache::global().putPending(job.file, std::move(decoded.samples), decoded.sampleRate);
            return;
        }
        juce::MemoryBlock bytes;
        job.error = NVZip::readEntry(in, e, bytes, job.damaged);
        if (job.error.isNotEmpty())
            return;
        if (audio)
            unpackAudio(std::move(bytes), job, fromOgg);
        else
            writeNow(job.file, bytes, job.error);
    }
}

NVSongArchive::UnpackResult NVSongArchive::unpack(const juce::File& archive, const juce::File& folder)
{
    UnpackResult result;
    juce::FileInputStream directoryStream(archive);
    std::vector<NVZip::Entry> entries;
    if (!directoryStream.openedOk() || !NVZip::readDirectory(directoryStream, entries))
        return result;
    result.opened = !entries.empty();

    std::vector<Job> jobs;
    std::map<juce::String, size_t> byFile;
    for (const auto& e : entries)
    {
        if (e.isFolder())
            continue; // nothing to write
        if (!isPlainFileName(e.name) || e.isSymbolicLink())
        {
            result.refused.add(e.name);
            continue;
        }
        // An Ogg Vorbis entry X.ogg becomes X (WAV or AIFF, by the name).
        const auto withoutOgg = e.name.dropLastCharacters(4);
        const bool fromOgg = e.name.endsWithIgnoreCase(".ogg") && isPlainFileName(withoutOgg);
        const auto file = folder.getChildFile(fromOgg ? withoutOgg : e.name);
        if (file.getParentDirectory() != folder)
        {
            result.refused.add(e.name);
            continue;
        }
        // The decoded Ogg file wins over a plain entry of the same name.
        const auto known = byFile.find(file.getFullPathName());
        if (known != byFile.end())
        {
            if (!fromOgg)
                continue;
            jobs[known->second].entry = e;
            jobs[known->second].fromOgg = true;
            continue;
        }
        byFile[file.getFullPathName()] = jobs.size();
        jobs.push_back({ e, file, fromOgg, {}, false });
    }

    // The largest first, several at a time, each with a stream of its own on the archive.
    std::vector<size_t> order(jobs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&jobs](size_t a, size_t b) { return jobs[a].entry.size > jobs[b].entry.size; });
    NVParallel::forEach((int) order.size(),
                        [&](int i)
                        {
                            auto& job = jobs[order[(size_t) i]];
                            juce::FileInputStream in(archive);
                            if (!in.openedOk())
                                job.error = "can't read " + archive.getFullPathName();
                            else
                                unpackEntry(in, archive, job);
                        });

    for (const auto& job : jobs)
    {
        if (job.damaged)
            result.damaged.add(job.entry.name);
        if (job.error.isEmpty())
            ++result.extracted;
        else if (result.error.isEmpty())
            result.error = job.error;
    }
    return result;
}
