/*
 * Reads and writes zip archives, including zip64 sizes and offsets on the reading side.
 * readDirectory() finds the end record in the file's tail, follows a zip64 locator if there is
 * one, and parses the central directory into Entry values. readEntry() and readEntryInto() check
 * an entry, find its data past the local header, then copy stored data or inflate deflated data
 * from mapped pages or a heap copy, and flag a CRC mismatch as damage. On the writing side,
 * writeLocalHeader, writeDirectoryEntry and writeEnd emit classic records only, without zip64
 * extras, so fitsClassicZip tells when a value can be written. Each thread keeps its own
 * libdeflate compressor and decompressor.
 */
#include "engine/NVZipFormat.h"

#include "engine/NVLargeMemory.h"

#include <libdeflate.h>

#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr juce::uint32 localSignature = 0x04034b50;
    constexpr juce::uint32 directorySignature = 0x02014b50;
    constexpr juce::uint32 endSignature = 0x06054b50;
    constexpr juce::uint32 end64Signature = 0x06064b50;
    constexpr juce::uint32 end64LocatorSignature = 0x07064b50;
    constexpr juce::uint32 maxClassic = 0xffffffffu;

    // Little-endian readers: the bytes 0x34 0x12 give 0x1234.
    juce::uint16 u16(const juce::uint8* p)
    {
        return (juce::uint16)(p[0] | (p[1] << 8));
    }
    juce::uint32 u32(const juce::uint8* p)
    {
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16)
               | ((juce::uint32) p[3] << 24);
    }
    juce::uint64 u64(const juce::uint8* p)
    {
        return (juce::uint64) u32(p) | ((juce::uint64) u32(p + 4) << 32);
    }

    // Fails on a negative position, a failed seek, or a short read.
    bool readAt(juce::InputStream& in, juce::int64 position, void* dest, size_t size)
    {
        return position >= 0 && in.setPosition(position) && in.read(dest, (int) size) == (int) size;
    }

    // A read-only view of part of a file: the page cache's own pages, neither
    // copied nor cleared. Empty when the file is no longer that long (JUCE's
    // MemoryMappedFile maps whatever the path holds by then, and a read past
    // the end of a mapped file ends the program).
    class MappedRegion
    {
    public:
        MappedRegion(const juce::File& file, juce::int64 offset, size_t size)
        {
            const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            struct stat info;
            const auto pageSize = (juce::int64)::sysconf(_SC_PAGESIZE);
            // mmap needs a page-aligned offset, so the mapping starts at the page below. For
            // example, with 4096-byte pages and offset 10000, start is 8192, 1808 extra bytes are
            // mapped in front, and data points 1808 bytes into the mapping.
            const auto start = offset - offset % pageSize;
            // The requested range must lie inside the file as it is now, or nothing is mapped.
            if (::fstat(fd, &info) == 0 && size > 0 && offset >= 0 && offset + (juce::int64) size <= info.st_size)
            {
                length = (size_t) (offset - start) + size;
                void* m = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, (off_t) start);
                if (m != MAP_FAILED)
                {
                    base = m;
                    data = static_cast<const char*>(m) + (offset - start);
                    ::madvise(m, length, MADV_SEQUENTIAL);
                }
            }
            ::close(fd);
        }
        ~MappedRegion()
        {
            if (base != nullptr)
                ::munmap(base, length);
        }
        MappedRegion(const MappedRegion&) = delete;
        MappedRegion& operator=(const MappedRegion&) = delete;

        const char* data = nullptr;

    private:
        void* base = nullptr;
        size_t length = 0;
    };

    // The zip64 sizes and offset of a directory entry, from its extra field.
    void applyZip64(NVZip::Entry& entry, const juce::uint8* extra, size_t length)
    {
        // The extra field is a run of records, each with a 2-byte id, a 2-byte size and that many
        // bytes of data. A record that runs past the end stops the walk.
        for (size_t at = 0; at + 4 <= length;)
        {
            const auto id = u16(extra + at);
            const size_t size = u16(extra + at + 2);
            if (at + 4 + size > length)
                return;
            if (id == 0x0001)
            {
                const auto* field = extra + at + 4;
                size_t used = 0;
                auto take = [&](juce::uint64& value)
                {
                    // Only values holding the 0xffffffff marker are replaced, in the order size,
                    // compressed size, header offset, and each takes the next 8 bytes. If only
                    // headerOffset is marked, the first 8 bytes go to it.
                    if (value == maxClassic && used + 8 <= size)
                    {
                        value = u64(field + used);
                        used += 8;
                    }
                };
                take(entry.size);
                take(entry.compressedSize);
                take(entry.headerOffset);
                return;
            }
            at += 4 + size;
        }
    }

    struct Decompressor
    {
        // Allocation can fail and leave d null; inflate() checks for this.
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Decompressor() { libdeflate_free_decompressor(d); }
    };
    struct Compressor
    {
        explicit Compressor(int compressionLevel)
            : c(libdeflate_alloc_compressor(compressionLevel))
            , level(compressionLevel)
        {
        }
        ~Compressor() { libdeflate_free_compressor(c); }
        libdeflate_compressor* c;
        // Kept so that deflate() can tell when a call asks for another level.
        int level;
    };
}

namespace NVZip
{
    bool readDirectory(juce::InputStream& in, std::vector<Entry>& entries)
    {
        // Cleared first, so a failed read leaves no partial list.
        entries.clear();
        const auto total = in.getTotalLength();
        // 22 bytes is the size of an end record with no comment, the smallest a zip can be.
        if (total < 22)
            return false;
        // The end record sits in the last 22 bytes plus a comment of up to 65535.
        const auto tailSize = (size_t) juce::jmin<juce::int64>(total, 22 + 65535);
        std::vector<juce::uint8> tail(tailSize);
        if (!readAt(in, total - (juce::int64) tailSize, tail.data(), tailSize))
            return false;
        juce::int64 endAt = -1;
        // The search runs backwards from the last place a full record fits, so the signature
        // nearest the end of the file wins.
        for (auto i = (juce::int64) tailSize - 22; i >= 0; --i)
            if (u32(tail.data() + i) == endSignature)
            {
                endAt = i;
                break;
            }
        if (endAt < 0)
            return false;
        const auto* end = tail.data() + endAt;
        juce::uint64 count = u16(end + 10);
        juce::uint64 directorySize = u32(end + 12);
        juce::uint64 directoryOffset = u32(end + 16);

        // A zip64 end record, found through its locator just before the end record.
        const auto endPosition = total - (juce::int64) tailSize + endAt;
        juce::uint8 locator[20];
        // A zip64 locator is 20 bytes long and sits just before the end record; its offset 8 gives
        // the zip64 end record's position. A locator that points to no valid record fails the
        // whole read.
        if (endPosition >= 20 && readAt(in, endPosition - 20, locator, 20) && u32(locator) == end64LocatorSignature)
        {
            juce::uint8 end64[56];
            if (!readAt(in, (juce::int64) u64(locator + 8), end64, 56) || u32(end64) != end64Signature)
                return false;
            count = u64(end64 + 32);
            directorySize = u64(end64 + 40);
            directoryOffset = u64(end64 + 48);
        }
        // Each directory entry takes at least 46 bytes, so a count above directorySize / 46 + 1
        // cannot be real. Rejecting it keeps a forged count from driving the loop.
        if (directoryOffset + directorySize > (juce::uint64) total || count > directorySize / 46 + 1)
            return false;

        std::vector<juce::uint8> directory((size_t) directorySize);
        if (directorySize > 0 && !readAt(in, (juce::int64) directoryOffset, directory.data(), directory.size()))
            return false;
        size_t at = 0;
        for (juce::uint64 i = 0; i < count; ++i)
        {
            // Both the fixed 46 bytes and the variable-length name, extra field and comment are
            // checked against the directory's size before anything is read.
            if (at + 46 > directory.size() || u32(directory.data() + at) != directorySignature)
                return false;
            const auto* p = directory.data() + at;
            const size_t nameLength = u16(p + 28), extraLength = u16(p + 30), commentLength = u16(p + 32);
            if (at + 46 + nameLength + extraLength + commentLength > directory.size())
                return false;
            Entry e;
            e.flags = u16(p + 8);
            e.method = u16(p + 10);
            e.dosTime = u16(p + 12);
            e.dosDate = u16(p + 14);
            e.crc = u32(p + 16);
            e.compressedSize = u32(p + 20);
            e.size = u32(p + 24);
            e.externalAttributes = u32(p + 38);
            e.headerOffset = u32(p + 42);
            e.name = juce::String::fromUTF8((const char*) p + 46, (int) nameLength);
            // This runs after the classic fields are filled, so that their 0xffffffff markers can
            // be replaced.
            applyZip64(e, p + 46 + nameLength, extraLength);
            entries.push_back(std::move(e));
            at += 46 + nameLength + extraLength + commentLength;
        }
        return true;
    }

    juce::int64 dataOffset(juce::InputStream& in, const Entry& entry)
    {
        juce::uint8 header[30];
        if (!readAt(in, (juce::int64) entry.headerOffset, header, sizeof(header)) || u32(header) != localSignature)
            return -1;
        // The local header's own name and extra lengths, at offsets 26 and 28, are used because
        // they may differ from the directory's.
        const auto offset = (juce::int64) entry.headerOffset + 30 + u16(header + 26) + u16(header + 28);
        if ((juce::uint64) offset + entry.compressedSize > (juce::uint64) in.getTotalLength())
            return -1;
        return offset;
    }

    bool isReasonableSize(const Entry& entry)
    {
        // Deflate never packs more than 1032 bytes into one; anything claiming
        // more is not an archive to trust with memory.
        const auto limit = (juce::uint64) std::numeric_limits<int>::max();
        // Sizes above INT_MAX are refused. A stored entry must have equal sizes. For deflate, a
        // compressed size of 1000 allows up to 1,033,024 bytes unpacked.
        if (entry.size > limit || entry.compressedSize > limit)
            return false;
        if (entry.method == stored)
            return entry.size == entry.compressedSize;
        return entry.size <= entry.compressedSize * 1032 + 1024;
    }

    juce::String checkEntry(const Entry& entry)
    {
        // Returns an empty string when the entry can be read; otherwise returns the first problem,
        // checked in this order.
        if (entry.isEncrypted())
            return entry.name + " is encrypted";
        if (entry.method != stored && entry.method != deflated)
            return entry.name + " is packed with a method other than deflate";
        if (!isReasonableSize(entry))
            return entry.name + " has an impossible size";
        return {};
    }

    juce::String readEntry(juce::FileInputStream& in, const Entry& entry, juce::MemoryBlock& out, bool& damaged)
    {
        damaged = false;
        if (auto problem = checkEntry(entry); problem.isNotEmpty())
            return problem;
        // The block is sized to the unpacked size, and readEntryInto fills all of it.
        out.setSize((size_t) entry.size, false);
        NVLargeMemory::adviseHugePages(out.getData(), out.getSize());
        return readEntryInto(in, entry, out.getData(), damaged);
    }

    juce::String readEntryInto(juce::FileInputStream& in, const Entry& entry, void* out, bool& damaged)
    {
        // out must hold entry.size bytes. damaged is set only after a successful read, and only
        // when the CRC does not match.
        damaged = false;
        if (auto problem = checkEntry(entry); problem.isNotEmpty())
            return problem;
        const auto offset = dataOffset(in, entry);
        if (offset < 0)
            return "can't find " + entry.name + " in the archive";
        if (entry.method == stored)
        {
            if (entry.size > 0 && !readAt(in, offset, out, (size_t) entry.size))
                return "can't read " + entry.name;
        }
        else
        {
            const auto packedSize = (size_t) entry.compressedSize;
            // Mapped pages are tried first. If the mapping is empty, the packed bytes are read
            // into a heap buffer of at least one byte.
            const MappedRegion mapped(in.getFile(), offset, packedSize);
            std::unique_ptr<char[]> packed;
            const char* data = mapped.data;
            if (data == nullptr)
            {
                packed.reset(new (std::nothrow) char[juce::jmax((size_t) 1, packedSize)]);
                if (packed == nullptr)
                    return "out of memory";
                if (packedSize > 0 && !readAt(in, offset, packed.get(), packedSize))
                    return "can't read " + entry.name;
                data = packed.get();
            }
            // With a null actual-size pointer, libdeflate reports success only when the stream
            // fills exactly entry.size bytes.
            if (!inflate(data, packedSize, out, (size_t) entry.size))
                return "can't unpack " + entry.name;
        }
        damaged = crc32(0, out, (size_t) entry.size) != entry.crc;
        return {};
    }

    bool inflate(const void* data, size_t size, void* out, size_t outSize)
    {
        // One decompressor per thread, made on first use and freed when the thread ends, so
        // concurrent reads never share one.
        static thread_local Decompressor decompressor;
        return decompressor.d != nullptr
               && libdeflate_deflate_decompress(decompressor.d, data, size, out, outSize, nullptr)
                      == LIBDEFLATE_SUCCESS;
    }

    juce::uint32 crc32(juce::uint32 crc, const void* data, size_t size)
    {
        return libdeflate_crc32(crc, data, size);
    }

    size_t deflateBound(size_t size)
    {
        // With a null compressor, libdeflate gives a bound that holds for any compression level.
        return libdeflate_deflate_compress_bound(nullptr, size);
    }

    size_t deflate(const void* data, size_t size, int level, void* out, size_t capacity)
    {
        static thread_local std::unique_ptr<Compressor> compressor;
        // The thread's compressor is rebuilt whenever the level changes. The call returns 0 when
        // allocation failed or when the output does not fit in capacity.
        if (compressor == nullptr || compressor->level != level)
            compressor = std::make_unique<Compressor>(level);
        if (compressor->c == nullptr)
            return 0;
        return libdeflate_deflate_compress(compressor->c, data, size, out, capacity);
    }

    namespace
    {
        void writeShort(juce::OutputStream& out, int v)
        {
            // The value is cut to 16 bits and written little-endian by JUCE's OutputStream.
            out.writeShort((short) (juce::uint16) v);
        }
        void writeInt(juce::OutputStream& out, juce::uint64 v)
        {
            // The value is cut to 32 bits, so callers must check it with fitsClassicZip first.
            out.writeInt((int) (juce::uint32) v);
        }
        void writeCommon(juce::OutputStream& out, const Entry& e)
        {
            // These fields are shared by local headers and directory entries. The version needed
            // is 20 for deflate and 10 for stored.
            writeShort(out, e.method == deflated ? 20 : 10); // version needed
            writeShort(out, e.flags);
            writeShort(out, e.method);
            writeShort(out, e.dosTime);
            writeShort(out, e.dosDate);
            writeInt(out, e.crc);
            writeInt(out, e.compressedSize);
            writeInt(out, e.size);
            // The name length is its UTF-8 byte count; sizeInBytes includes the terminating null,
            // hence the minus one.
            writeShort(out, (int) e.name.toUTF8().sizeInBytes() - 1);
            writeShort(out, 0); // extra field length
        }
    }

    void writeLocalHeader(juce::OutputStream& out, const Entry& entry)
    {
        // The CRC and sizes are written from the entry as it stands when this is called.
        writeInt(out, localSignature);
        writeCommon(out, entry);
        out << entry.name;
    }

    void writeDirectoryEntry(juce::OutputStream& out, const Entry& entry)
    {
        writeInt(out, directorySignature);
        writeShort(out, 0x0014); // made by: MS-DOS, version 2.0 (no permissions stored)
        writeCommon(out, entry);
        writeShort(out, 0); // comment length
        writeShort(out, 0); // disk
        writeShort(out, 0); // internal attributes
        writeInt(out, entry.externalAttributes);
        writeInt(out, entry.headerOffset);
        out << entry.name;
    }

    void writeEnd(juce::OutputStream& out, int count, juce::uint64 directorySize, juce::uint64 directoryOffset)
    {
        writeInt(out, endSignature);
        // Two zero disk numbers, then the entry count for this disk and in total, then the
        // directory size and offset, then a zero comment length: 22 bytes, the size readDirectory
        // looks for.
        writeShort(out, 0);
        writeShort(out, 0);
        writeShort(out, count);
        writeShort(out, count);
        writeInt(out, directorySize);
        writeInt(out, directoryOffset);
        writeShort(out, 0);
    }

    bool fitsClassicZip(juce::uint64 value)
    {
        // The comparison is strict because 0xffffffff itself tells readers to look for a zip64
        // field, as applyZip64 shows.
        return value < maxClassic;
    }

    void setTime(Entry& entry, juce::Time t)
    {
        // DOS dates store the year as 7 bits counted from 1980, hence the clamp. Seconds are kept
        // in 2-second units, and JUCE's 0-based month becomes 1-based. For example, 14:35:27
        // stores 13 | 35<<5 | 14<<11.
        const int year = juce::jlimit(1980, 2107, t.getYear());
        entry.dosTime = (juce::uint16)((t.getSeconds() / 2) | (t.getMinutes() << 5) | (t.getHours() << 11));
        entry.dosDate = (juce::uint16)(t.getDayOfMonth() | ((t.getMonth() + 1) << 5) | ((year - 1980) << 9));
    }
} // namespace NVZip
