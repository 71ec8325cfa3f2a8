// Deflated audio entries decoded where they are inflated: the samples must be
// bit for bit those the format readers give from the file itself, whatever
// the file's layout, and files the in-place path can't take are still read.
#include "engine/NVEntryAudio.h"
#include "tests/support/NVTestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
    // Every 16-bit value shows up: a sweep over the whole range plus noise.
    juce::AudioBuffer<float> testSignal(int channels, int length)
    {
        // The samples rise linearly from -1 towards +1 over the length. Each channel is shifted up
        // by 0.01·c, noise of ±0.0005 is added, and the result is clipped to [-1, 1]. For length
        // 70000, channel 0 at i = 35000 is about 0.0.
        juce::AudioBuffer<float> samples(channels, length);
        // A fixed seed makes every encode of the same layout yield the same bytes.
        juce::Random random(7);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                samples.setSample(c, i,
                                  juce::jlimit(-1.0f, 1.0f,
                                               -1.0f + 2.0f * (float) i / (float) length + 0.01f * (float) c
                                                   + 0.001f * (random.nextFloat() - 0.5f)));
        return samples;
    }

    juce::MemoryBlock encode(bool wav, int channels, int bits, int length, const juce::StringPairArray& metadata = {})
    {
        juce::MemoryBlock bytes;
        std::unique_ptr<juce::AudioFormat> format;
        if (wav)
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();
        // The MemoryOutputStream appends into bytes without owning it. The writer takes the stream
        // and deletes it.
        auto* stream = new juce::MemoryOutputStream(bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format->createWriterFor(stream, 44100.0, (unsigned int) channels, bits, metadata, 0));
        EXPECT_NE(writer, nullptr);
        if (writer != nullptr)
        {
            const auto samples = testSignal(channels, length);
            writer->writeFromAudioSampleBuffer(samples, 0, length);
        }
        // Resetting the writer finishes the file, including its header lengths, before bytes is
        // returned.
        writer.reset();
        return bytes;
    }

    // A chunk of odd length (and its pad byte) put in front of the sample data.
    juce::MemoryBlock withOddChunkBeforeData(const juce::MemoryBlock& wav)
    {
        const auto* d = static_cast<const char*>(wav.getData());
        // Chunks start after the 12-byte RIFF header. Each step skips an 8-byte chunk header, the
        // body, and a pad byte when the length is odd.
        size_t dataAt = 12;
        while (dataAt + 8 <= wav.getSize() && std::memcmp(d + dataAt, "data", 4) != 0)
        {
            const auto length = juce::ByteOrder::littleEndianInt(d + dataAt + 4);
            dataAt += 8 + length + (length & 1);
        }
        juce::MemoryBlock out;
        out.append(d, dataAt);
        // Four-byte id, little-endian length 3, three bytes of body, and a pad byte: 12 bytes in
        // all.
        const char chunk[] = { 'o', 'd', 'd', ' ', 3, 0, 0, 0, 'a', 'b', 'c', 0 };
        out.append(chunk, sizeof(chunk));
        out.append(d + dataAt, wav.getSize() - dataAt);
        // The RIFF size at offset 4 counts everything after the first 8 bytes, so it grows by the
        // 12 bytes just inserted.
        const auto riff = juce::ByteOrder::swapIfBigEndian((juce::uint32) out.getSize() - 8);
        std::memcpy(static_cast<char*>(out.getData()) + 4, &riff, 4);
        return out;
    }

    // An archive holding `bytes` deflated as `name`.
    juce::File archiveOf(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        juce::ZipFile::Builder builder;
        // Compression level 9 makes the entry deflated, which the tests check before decoding.
        builder.addFile(file, 9, name);
        const auto archive = folder.getChildFile(name + ".zip");
        // FileOutputStream writes after the end of an existing file, so an archive left from an
        // earlier case is removed first.
        archive.deleteFile();
        juce::FileOutputStream out(archive);
        EXPECT_TRUE(builder.writeToStream(out, nullptr));
        return archive;
    }

    NVZip::Entry onlyEntry(const juce::File& archive)
    {
        juce::FileInputStream in(archive);
        std::vector<NVZip::Entry> entries;
        EXPECT_TRUE(NVZip::readDirectory(in, entries));
        EXPECT_EQ(entries.size(), 1u);
        // Returns a default entry when nothing was found, so the checks that follow fail instead
        // of indexing an empty vector.
        return entries.empty() ? NVZip::Entry {} : entries.front();
    }

    // What the format's reader makes of the bytes.
    NVClipCache::Samples readerSamples(const juce::MemoryBlock& bytes, bool wav, double& rate)
    {
        // The reference path: the format reader decodes the same bytes straight from memory.
        return NVClipCache::decode([&bytes] { return std::make_unique<juce::MemoryInputStream>(bytes, false); }, wav,
                                   &rate);
    }

    void expectSameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        ASSERT_EQ(a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
        for (int c = 0; c < a.getNumChannels(); ++c)
            ASSERT_EQ(std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * (size_t) a.getNumSamples()),
                      0)
                << "channel " << c;
    }

    struct Case
    {
        const char* name;
        bool wav;
        int channels, bits;
        bool oddChunk, metadata;
    };
}

TEST(EntryAudio, SamplesAreTheReadersOwnForEveryLayout)
{
    const auto home = NVTest::freshHome();
    // Each case varies one property at a time: the format, channel count, bit depth, an odd chunk
    // before the data, or metadata.
    const Case cases[] = {
        { "wav mono 16", true, 1, 16, false, false },      { "wav stereo 16", true, 2, 16, false, false },
        { "aiff mono 16", false, 1, 16, false, false },    { "aiff stereo 16", false, 2, 16, false, false },
        { "wav stereo 24", true, 2, 24, false, false },    { "aiff mono 24", false, 1, 24, false, false },
        { "wav 3 channels", true, 3, 16, false, false },   { "wav odd chunk before data", true, 2, 16, true, false },
        { "wav with metadata", true, 2, 16, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::StringPairArray metadata;
        if (c.metadata)
            metadata.set(juce::WavAudioFormat::bwavDescription, "a take");
        // 70000 frames, enough for the ramp to pass through every 16-bit step.
        auto bytes = encode(c.wav, c.channels, c.bits, 70000, metadata);
        if (c.oddChunk)
            bytes = withOddChunkBeforeData(bytes);
        const auto archive = archiveOf(home, c.wav ? "take.wav" : "take.aif", bytes);
        const auto entry = onlyEntry(archive);
        ASSERT_EQ(entry.method, NVZip::deflated);

        juce::FileInputStream in(archive);
        const auto result = NVEntryAudio::inflateAndDecode(in, entry, c.wav);
        EXPECT_TRUE(result.error.isEmpty()) << result.error;
        EXPECT_FALSE(result.damaged);
        double rate = 0.0;
        const auto expected = readerSamples(bytes, c.wav, rate);
        ASSERT_NE(expected, nullptr);
        ASSERT_NE(result.samples, nullptr);
        // Exact equality: the rate must come from the same header fields the reader uses.
        EXPECT_EQ(result.sampleRate, rate);
        expectSameSamples(*result.samples, *expected);
    }
}

TEST(EntryAudio, DamagedAndForeignEntries)
{
    const auto home = NVTest::freshHome();
    // A checksum that disagrees: the samples are still there, marked damaged.
    {
        const auto bytes = encode(true, 2, 16, 5000);
        const auto archive = archiveOf(home, "take.wav", bytes);
        auto entry = onlyEntry(archive);
        // Flipping the lowest bit makes the recorded checksum disagree with the inflated data.
        // Decoding must still give the reader's samples.
        entry.crc ^= 1;
        juce::FileInputStream in(archive);
        const auto result = NVEntryAudio::inflateAndDecode(in, entry, true);
        EXPECT_TRUE(result.damaged);
        double rate = 0.0;
        ASSERT_NE(result.samples, nullptr);
        expectSameSamples(*result.samples, *readerSamples(bytes, true, rate));
    }
    // Text under an audio name: no samples and no error, as for a file on disk.
    {
        juce::MemoryBlock text;
        // 24000 bytes of repeated text, deflated under a .wav name.
        for (int i = 0; i < 2000; ++i)
            text.append("not a sound ", 12);
        const auto archive = archiveOf(home, "notes.wav", text);
        juce::FileInputStream in(archive);
        const auto result = NVEntryAudio::inflateAndDecode(in, onlyEntry(archive), true);
        EXPECT_EQ(result.samples, nullptr);
        EXPECT_TRUE(result.error.isEmpty());
    }
    // Deflated data cut short in the archive: an error, nothing decoded.
    {
        const auto bytes = encode(false, 1, 16, 5000);
        const auto archive = archiveOf(home, "cut.aif", bytes);
        auto entry = onlyEntry(archive);
        // The entry now claims 100 bytes more than inflation gives, so the entry reads as cut
        // short.
        entry.size += 100; // more than the data inflates to
        juce::FileInputStream in(archive);
        const auto result = NVEntryAudio::inflateAndDecode(in, entry, false);
        EXPECT_TRUE(result.error.isNotEmpty());
        EXPECT_EQ(result.samples, nullptr);
    }
}
