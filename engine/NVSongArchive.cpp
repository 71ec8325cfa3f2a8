/*
 * Writes a song archive without endangering the one already at the target. Entries are packed on
 * worker threads into buffers pooled by Buffers, then written in entry order into a hidden
 * temporary file, each as a local header plus data, followed by the central directory and end
 * record. The directory is read back and checked against what was written before the temporary
 * file is renamed over the target. Packing may first convert an entry to Ogg Vorbis, and it stores
 * audio rather than deflating it when deflating saves too little.
 */
#include "engine/NVSongArchive.h"

#include "engine/NVAudioFileIO.h"
#include "engine/NVParallel.h"
#include "engine/NVZipFormat.h"

#include <mutex>
#include <new>
#include <vector>

bool NVSongArchive::isPlainFileName(const juce::String& name)
{
    // Refuses empty names, "." and "..", any slash, backslash, colon or NUL, and names made only
    // of whitespace: "a:b" is refused and " x" passes.
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf("/\\:") && !name.containsChar(0)
           && name.trim().isNotEmpty();
}

bool NVSongArchive::isAudioName(const juce::String& name)
{
    return name.endsWithIgnoreCase(".wav") || name.endsWithIgnoreCase(".aif") || name.endsWithIgnoreCase(".aiff");
}

namespace
{
    // Large buffers, taken and given back while an archive is written: memory
    // handed back to the system and taken again would stall every thread's
    // page faults (the program's message loop among them).
    class Buffers
    {
    public:
        // capacity is how many bytes data holds; size is how many of them are in use, set by take
        // and shrunk to the deflated length in pack.
        struct Buffer
        {
            std::unique_ptr<char[]> data;
            size_t capacity = 0;
            size_t size = 0;
        };

        // A buffer of at least `size` bytes; null when there is no memory for it.
        std::unique_ptr<Buffer> take(size_t size)
        {
            std::unique_ptr<Buffer> buffer;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                // Picks the smallest spare that fits; if none fits, some spare is reused and
                // grown, so the pool doesn't pile up buffers. Spares of 4 and 10 MB answer a 6 MB
                // request with the 10 MB one, and a 20 MB request regrows a spare.
                auto best = spare.end();
                for (auto it = spare.begin(); it != spare.end(); ++it)
                    if ((*it)->capacity >= size && (best == spare.end() || (*it)->capacity < (*best)->capacity))
                        best = it;
                if (best == spare.end() && !spare.empty())
                    best = spare.begin();
                if (best != spare.end())
                {
                    buffer = std::move(*best);
                    spare.erase(best);
                }
            }
            if (buffer == nullptr)
                buffer = std::make_unique<Buffer>();
            if (buffer->capacity < size)
            {
                // With nothrow a failed allocation becomes a null answer; the buffer taken from
                // the pool is then dropped, and reset has already freed its old memory.
                buffer->data.reset(new (std::nothrow) char[size]);
                buffer->capacity = buffer->data != nullptr ? size : 0;
                if (buffer->data == nullptr)
                    return nullptr;
            }
            buffer->size = size;
            return buffer;
        }

        void give(std::unique_ptr<Buffer> buffer)
        {
            // Null is ignored, so callers may hand back a moved-from or never-filled pointer.
            if (buffer == nullptr)
                return;
            const std::lock_guard<std::mutex> lock(mutex);
            spare.push_back(std::move(buffer));
        }

    private:
        std::mutex mutex;
        std::vector<std::unique_ptr<Buffer>> spare;
    };

    // One entry, packed and ready to go into the archive.
    struct Packed
    {
        NVZip::Entry entry;
        std::unique_ptr<Buffers::Buffer> data; // as it goes into the archive
        bool asOgg = false;
        juce::String error;
    };

    bool readWhole(const juce::File& file, Buffers::Buffer& buffer)
    {
        juce::FileInputStream in(file);
        if (!in.openedOk())
            return false;
        // Reads exactly buffer.size bytes in pieces of at most 1 GiB, because read takes an int
        // count; a 3 GiB file takes three reads. A short read fails, and so does leftover data,
        // which isExhausted reports when the file grew after its size was taken.
        for (size_t done = 0; done < buffer.size;)
        {
            const int n = in.read(buffer.data.get() + done, (int) std::min<size_t>(buffer.size - done, 1 << 30));
            if (n <= 0)
                return false;
            done += (size_t) n;
        }
        return in.isExhausted();
    }

    Packed pack(const NVSongArchive::Entry& source, Buffers& buffers)
    {
        Packed packed;
        auto file = source.file;
        packed.entry.name = source.name;
        if (source.toOgg)
        {
            // Audio that can't be converted is kept as it is rather than lost.
            const auto ogg = file.getSiblingFile(file.getFileName() + ".ogg");
            // A rate of 0 labels the Ogg file with the source's own rate; on failure the original
            // file and name are kept.
            if (NVSongArchive::compressToOgg(file, ogg, 0.0))
            {
                file = ogg;
                packed.entry.name = source.name + ".ogg";
                packed.asOgg = true;
            }
        }
        const auto size = file.existsAsFile() ? (size_t) file.getSize() : 0;
        packed.data = buffers.take(size);
        if (!file.existsAsFile() || packed.data == nullptr || !readWhole(file, *packed.data))
        {
            buffers.give(std::move(packed.data));
            packed.error = "can't read " + file.getFullPathName();
            return packed;
        }
        auto& e = packed.entry;
        e.size = size;
        e.crc = NVZip::crc32(0, packed.data->data.get(), size);
        e.flags = 1 << 11; // UTF-8 names
        NVZip::setTime(e, file.getLastModificationTime());
        // Deflated, but audio only when that saves enough to be worth inflating.
        e.method = NVZip::stored;
        // Ogg counts as audio too, because a converted entry's name now ends in ".ogg".
        const bool audio = NVSongArchive::isAudioName(e.name) || e.name.endsWithIgnoreCase(".ogg");
        auto deflated = buffers.take(NVZip::deflateBound(size));
        const auto deflatedSize = deflated != nullptr
                                      ? NVZip::deflate(packed.data->data.get(), size, NVSongArchive::compressionLevel,
                                                       deflated->data.get(), deflated->size)
                                      : 0;
        if (deflatedSize == 0)
        {
            buffers.give(std::move(deflated));
            buffers.give(std::move(packed.data));
            packed.error = "out of memory packing " + file.getFullPathName();
            return packed;
        }
        // Audio is deflated only when that saves at least leastAudioSaving: for 1,000,000 bytes
        // the deflated data must be at most 980,000 bytes, and at 990,000 the entry is stored.
        if (!audio || (double) deflatedSize <= (double) size * (1.0 - NVSongArchive::leastAudioSaving))
        {
            e.method = NVZip::deflated;
            deflated->size = deflatedSize;
            // After the swap, packed.data holds the deflated bytes and the original buffer goes
            // back to the pool just below.
            std::swap(packed.data, deflated);
        }
        buffers.give(std::move(deflated));
        e.compressedSize = packed.data->size;
        return packed;
    }

    // The archive's directory read back: every entry there with its full size.
    bool isComplete(const juce::File& archive, const std::vector<NVZip::Entry>& expected)
    {
        juce::FileInputStream in(archive);
        std::vector<NVZip::Entry> found;
        if (!in.openedOk() || !NVZip::readDirectory(in, found) || found.size() != expected.size())
            return false;
        // Every entry must come back in the same order with the same name, size and CRC, and its
        // local header must be found.
        for (size_t i = 0; i < found.size(); ++i)
            if (found[i].name != expected[i].name || found[i].size != expected[i].size
                || found[i].crc != expected[i].crc || NVZip::dataOffset(in, found[i]) < 0)
                return false;
        return true;
    }
}

bool NVSongArchive::write(const juce::Array<Entry>& entries, const juce::File& target, juce::String& error,
                          const EntryWritten& written) const
{
    if (target.isDirectory())
    {
        error = "a folder is in the way: " + target.getFullPathName();
        return false;
    }
    // Removed unless it takes the target's place.
    juce::TemporaryFile temp(target, juce::TemporaryFile::useHiddenFile);
    std::vector<NVZip::Entry> directory;
    {
        std::unique_ptr<juce::OutputStream> stream =
            openStream ? openStream(temp.getFile()) : std::make_unique<juce::FileOutputStream>(temp.getFile(), 1 << 20);
        // Only a FileOutputStream reports a failed open and a write status; a stream from the
        // opener is judged by null, its write results and the read-back.
        auto* fileStream = dynamic_cast<juce::FileOutputStream*>(stream.get());
        if (stream == nullptr || (fileStream != nullptr && fileStream->failedToOpen()))
        {
            error = "can't write " + temp.getFile().getFullPathName();
            return false;
        }
        const auto start = stream->getPosition();
        // Packed a few at a time, written in order.
        Buffers buffers;
        // pack runs for several entries at a time and shares the pool under its mutex; the second
        // function writes entries in index order and sets error whenever it returns false.
        const bool packedAll = NVParallel::inOrder<Packed>(
            entries.size(), 4, [&entries, &buffers](int i) { return pack(entries.getReference(i), buffers); },
            [&](int i, Packed& p)
            {
                const auto offset = (juce::uint64)(stream->getPosition() - start);
                if (p.error.isNotEmpty())
                    error = p.error;
                else if (!NVZip::fitsClassicZip(offset) || !NVZip::fitsClassicZip(p.entry.size))
                    error = "the song is too large for one archive (4 GB)";
                if (error.isNotEmpty())
                    return false;
                p.entry.headerOffset = offset;
                NVZip::writeLocalHeader(*stream, p.entry);
                const bool wrote = stream->write(p.data->data.get(), p.data->size);
                // The buffer goes back to the pool as soon as its bytes are written, so later
                // entries can reuse it.
                buffers.give(std::move(p.data));
                if (!wrote)
                {
                    error = "can't write " + temp.getFile().getFullPathName();
                    return false;
                }
                // The directory keeps write order, which is the order isComplete compares.
                directory.push_back(p.entry);
                if (written)
                    written(i, p.asOgg);
                return true;
            });
        if (!packedAll)
            return false;
        const auto directoryStart = (juce::uint64)(stream->getPosition() - start);
        for (const auto& e : directory)
            NVZip::writeDirectoryEntry(*stream, e);
        const auto directoryEnd = (juce::uint64)(stream->getPosition() - start);
        // 0xffff entries or more are refused as well, because the end record counts entries in 16
        // bits.
        if (!NVZip::fitsClassicZip(directoryEnd) || directory.size() >= 0xffff)
        {
            error = "the song is too large for one archive (4 GB)";
            return false;
        }
        NVZip::writeEnd(*stream, (int) directory.size(), directoryEnd - directoryStart, directoryStart);
        stream->flush();
        // Write errors show in the stream's status and in the directory read back below.
        if (fileStream != nullptr && fileStream->getStatus().failed())
        {
            error =
                "can't write " + temp.getFile().getFullPathName() + ": " + fileStream->getStatus().getErrorMessage();
            return false;
        }
    }

    // Read back only after leaving the stream's scope has closed the file.
    if (!isComplete(temp.getFile(), directory))
    {
        error = "the archive was not written in full";
        return false;
    }
    // A single rename replaces the target; if it fails, the temporary file is still deleted and
    // the target stays as it was.
    if (!temp.overwriteTargetFileWithTemporary())
    {
        error = "can't replace " + target.getFullPathName();
        return false;
    }
    return true;
}

bool NVSongArchive::compressToOgg(const juce::File& source, const juce::File& ogg, double sampleRate)
{
    juce::AudioBuffer<float> buffer;
    double ownRate = 0.0;
    if (!NVAudioFileIO::readLoopFile(source, buffer, &ownRate))
        return false;
    juce::OggVorbisAudioFormat vorbis;
    return NVAudioFileIO::writeWhole(ogg, vorbis, buffer, sampleRate > 0.0 ? sampleRate : ownRate, oggQualityIndex);
}

juce::File NVSongArchive::decodeOgg(const juce::File& ogg, double sampleRate)
{
    juce::AudioBuffer<float> buffer;
    juce::OggVorbisAudioFormat vorbis;
    double ownRate = 0.0;
    if (!NVAudioFileIO::readWhole(ogg, vorbis, buffer, &ownRate))
        return {};
    // Drops the last four characters as the extension; the plain-name check keeps the result
    // inside the Ogg file's folder.
    const auto name = ogg.getFileName().dropLastCharacters(4); // less ".ogg"
    if (!isPlainFileName(name))
        return {};
    const auto target = ogg.getSiblingFile(name);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    // ".wav" in any case chooses WAV; every other name, "x.aif" included, becomes AIFF.
    juce::AudioFormat& format = name.toLowerCase().endsWith(".wav") ? static_cast<juce::AudioFormat&>(wav)
                                                                    : static_cast<juce::AudioFormat&>(aiff);
    if (!NVAudioFileIO::writeWhole(target, format, buffer, sampleRate > 0.0 ? sampleRate : ownRate))
        return {};
    // The Ogg file is deleted only after the audio file has been written, so a failure loses
    // nothing.
    ogg.deleteFile();
    return target;
}
