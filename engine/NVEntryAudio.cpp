#include "engine/NVEntryAudio.h"

#include "engine/NVLargeMemory.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <limits>
#include <new>
#include <thread>

namespace
{
    juce::uint32 le32(const juce::uint8* p)
    {
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16)
               | ((juce::uint32) p[3] << 24);
    }
    juce::uint32 be32(const juce::uint8* p)
    {
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8)
               | (juce::uint32) p[3];
    }

    // Where the sample data begins, found as the readers find it: chunk by
    // chunk, each padded to an even length. -1 when there is none.
    juce::int64 dataStart(const juce::uint8* d, size_t size, bool wav)
    {
        if (size < 12 || std::memcmp(d, wav ? "RIFF" : "FORM", 4) != 0
            || std::memcmp(d + 8, wav ? "WAVE" : "AIFF", 4) != 0)
            return -1;
        for (size_t at = 12; at + 16 <= size;)
        {
            const auto length = (size_t) (wav ? le32(d + at + 4) : be32(d + at + 4));
            if (wav && std::memcmp(d + at, "data", 4) == 0)
                return (juce::int64) at + 8;
            if (!wav && std::memcmp(d + at, "SSND", 4) == 0)
                return (juce::int64) at + 16 + (juce::int64) be32(d + at + 8);
            at += 8 + length + (length & 1);
        }
        return -1;
    }

    // The raw memory and the float channels laid over it.
    struct InPlace
    {
        std::unique_ptr<char[]> raw;
        juce::AudioBuffer<float> samples;
    };

    // 16-bit frames at `source`, inside `raw`, become float channels at the
    // start of `raw`: channel c's frame j lands at float c * frames + j. A
    // slice of frames is copied out before its floats are written; with one
    // or two channels and the bytes in the upper half of `raw`, no float ever
    // lands on bytes not yet read. The arithmetic is the readers' own: the
    // 16 bits shifted to 32, then scaled by 1 / 0x7fffffff.
    void convert(const juce::uint8* source, bool littleEndian, int channels, int frames, float* const* out)
    {
        constexpr int slice = 4096;
        juce::uint8 bytes[slice * 2 * 2];
        int ints[slice];
        for (int j = 0; j < frames; j += slice)
        {
            const int n = juce::jmin(slice, frames - j);
            std::memcpy(bytes, source + (size_t) j * (size_t) channels * 2, (size_t) n * (size_t) channels * 2);
            for (int c = 0; c < channels; ++c)
            {
                for (int i = 0; i < n; ++i)
                {
                    const auto* p = bytes + ((size_t) i * (size_t) channels + (size_t) c) * 2;
                    const auto v =
                        littleEndian ? (juce::uint32)(p[0] | (p[1] << 8)) : (juce::uint32)((p[0] << 8) | p[1]);
                    ints[i] = (int) (v << 16);
                }
                juce::FloatVectorOperations::convertFixedToFloat(out[c] + j, ints, 1.0f / (float) 0x7fffffff, n);
            }
        }
    }
}

NVEntryAudio::Result NVEntryAudio::inflateAndDecode(juce::FileInputStream& in, const NVZip::Entry& entry, bool wav)
{
    Result result;
    result.error = NVZip::checkEntry(entry);
    if (result.error.isNotEmpty())
        return result;
    // Room for the floats of 16-bit samples (twice the bytes); the file is
    // inflated into the upper half.
    const auto size = (size_t) entry.size;
    const size_t total = 2 * size + 16;
    auto holder = std::make_shared<InPlace>();
    holder->raw.reset(new (std::nothrow) char[total]);
    if (holder->raw == nullptr)
    {
        result.error = "out of memory";
        return result;
    }
    NVLargeMemory::adviseHugePages(holder->raw.get(), total);
    char* bytes = holder->raw.get() + (total - size);
    result.error = NVZip::readEntryInto(in, entry, bytes, result.damaged);
    if (result.error.isNotEmpty())
        return result;

    auto stream = [bytes, size] { return std::make_unique<juce::MemoryInputStream>(bytes, size, false); };
    std::unique_ptr<juce::AudioFormat> format;
    if (wav)
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();
    std::unique_ptr<juce::AudioFormatReader> reader(format->createReaderFor(stream().release(), true));
    if (reader == nullptr)
        return result;
    const auto* data = reinterpret_cast<const juce::uint8*>(bytes);
    const auto start = dataStart(data, size, wav);
    const int channels = (int) reader->numChannels;
    const auto frames = reader->lengthInSamples;
    const bool inPlace = reader->bitsPerSample == 16 && !reader->usesFloatingPointData
                         && (channels == 1 || channels == 2) && frames > 0 && frames <= std::numeric_limits<int>::max()
                         && start >= 0
                         && (juce::uint64) start + (juce::uint64) frames * (juce::uint64) channels * 2 <= size;
    result.sampleRate = reader->sampleRate;
    reader.reset();
    if (!inPlace)
    {
        result.samples = NVClipCache::decode(stream, wav, &result.sampleRate);
        return result;
    }
    auto* floats = reinterpret_cast<float*>(holder->raw.get());
    float* const out[2] = { floats, floats + frames };
    {
        // The lower half, where most floats land, gets its pages on another
        // thread while they are converted (its contents are left alone).
        std::thread populate([lower = holder->raw.get(), length = total - size]
                             { NVLargeMemory::populate(lower, length); });
        convert(data + start, wav, channels, (int) frames, out);
        populate.join();
    }
    holder->samples.setDataToReferTo(out, channels, (int) frames);
    result.samples = NVClipCache::Samples(holder, &holder->samples);
    return result;
}
