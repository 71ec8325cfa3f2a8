#pragma once
#include <juce_core/juce_core.h>

#include <vector>

// The zip container as song archives use it: the central directory read from
// an archive (zip64 sizes and offsets included), entries inflated or copied
// whole into memory with their checksum verified, and the records a new
// archive is written with. Deflate and CRC-32 are libdeflate's.
namespace NVZip
{
    enum Method : int
    {
        stored = 0,
        deflated = 8
    };

    struct Entry
    {
        juce::String name;
        int method = stored;
        int flags = 0;
        juce::uint32 crc = 0;
        juce::uint64 compressedSize = 0;
        juce::uint64 size = 0;
        juce::uint64 headerOffset = 0; // of the local header
        juce::uint32 externalAttributes = 0;
        juce::uint16 dosTime = 0, dosDate = 0;

        bool isFolder() const { return name.endsWithChar('/'); }
        bool isSymbolicLink() const { return ((externalAttributes >> 28) & 0xf) == 0xa; }
        bool isEncrypted() const { return (flags & 1) != 0; }
    };

    // The entries of the archive `in` holds, in directory order; false when it
    // is not a zip archive or its directory is damaged.
    bool readDirectory(juce::InputStream& in, std::vector<Entry>& entries);

    // Where the entry's data begins in the archive (after its local header);
    // -1 when the local header is not where the directory says.
    juce::int64 dataOffset(juce::InputStream& in, const Entry& entry);

    // Reads the entry whole into `out` (entry.size bytes): its data is copied
    // or inflated and its CRC-32 checked. `in` is this thread's own stream on
    // the archive; deflated data is read through a mapping of its file. The
    // reason when it can't be read; `damaged` is set when only the checksum
    // disagrees (the bytes are then kept).
    juce::String readEntry(juce::FileInputStream& in, const Entry& entry, juce::MemoryBlock& out, bool& damaged);
    // The same into `out`, which holds entry.size bytes.
    juce::String readEntryInto(juce::FileInputStream& in, const Entry& entry, void* out, bool& damaged);
    // Why the entry can't be read whole into memory (encrypted, an unknown
    // method, an impossible size); empty when it can.
    juce::String checkEntry(const Entry& entry);

    // Inflates `size` deflated bytes into exactly `outSize` bytes; false when
    // they are not that.
    bool inflate(const void* data, size_t size, void* out, size_t outSize);

    // Whether an entry of this size may be read whole into memory.
    bool isReasonableSize(const Entry& entry);

    juce::uint32 crc32(juce::uint32 crc, const void* data, size_t size);

    // The most bytes deflate may make of `size` bytes.
    size_t deflateBound(size_t size);
    // `data` deflated at `level` (libdeflate's levels) into `out`, which holds
    // deflateBound(size) bytes; the bytes made, 0 when there is no memory for it.
    size_t deflate(const void* data, size_t size, int level, void* out, size_t capacity);

    // Records of a new archive. Names are written as UTF-8 (flag bit 11);
    // sizes and offsets must fit 32 bits (see fitsClassicZip).
    void writeLocalHeader(juce::OutputStream& out, const Entry& entry);
    void writeDirectoryEntry(juce::OutputStream& out, const Entry& entry);
    void writeEnd(juce::OutputStream& out, int count, juce::uint64 directorySize, juce::uint64 directoryOffset);
    bool fitsClassicZip(juce::uint64 value);
    // MS-DOS date and time of `t` (local time, two-second steps, from 1980).
    void setTime(Entry& entry, juce::Time t);
} // namespace NVZip
