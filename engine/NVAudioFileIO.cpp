/*
 * Opens, reads and writes whole audio files. Readers are opened only after the shared background
 * writer is waited on for that file, and loop files choose WAV or AIFF by their extension. Reads
 * fill a float buffer with every channel of the file; writes encode a buffer as 16-bit samples
 * into a file or a memory block, with the writer's creation serialised across threads.
 */
#include "engine/NVAudioFileIO.h"

#include "engine/NVBackgroundWriter.h"

#include <mutex>

namespace NVAudioFileIO
{
    std::unique_ptr<juce::AudioFormatReader> openReader(const juce::File& file, juce::AudioFormat& format)
    {
        // Waits on the shared background writer for this file before checking that it exists.
        NVBackgroundWriter::global().waitFor(file);
        if (!file.existsAsFile())
            return nullptr;
        auto stream = file.createInputStream();
        if (stream == nullptr)
            return nullptr;
        // Not deleted by the format on failure: the unique_ptr keeps that job.
        std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(stream.get(), false));
        // The stream is handed over only when a reader was made; otherwise the unique_ptr deletes
        // it on return.
        if (reader != nullptr)
            stream.release(); // the reader owns it now
        return reader;
    }

    std::unique_ptr<juce::AudioFormatReader> openLoopFile(const juce::File& file)
    {
        // Only a ".wav" ending, in any case, reads as WAV; every other name is read as AIFF.
        if (file.getFileName().endsWithIgnoreCase(".wav"))
        {
            juce::WavAudioFormat wav;
            return openReader(file, wav);
        }
        juce::AiffAudioFormat aiff;
        return openReader(file, aiff);
    }

    namespace
    {
        bool readAll(juce::AudioFormatReader* reader, juce::AudioBuffer<float>& buffer, double* sampleRate)
        {
            // AudioBuffer counts samples in int, so a file longer than that, say three billion
            // samples, is refused rather than truncated.
            if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 0
                || reader->lengthInSamples > std::numeric_limits<int>::max())
                return false;
            const auto length = (int) reader->lengthInSamples;
            buffer.setSize((int) reader->numChannels, length);
            // Cleared first, so samples the reader does not supply stay silent.
            buffer.clear();
            if (sampleRate != nullptr)
                *sampleRate = reader->sampleRate;
            return reader->read(&buffer, 0, length, 0, true, true);
        }
    }

    bool readWhole(const juce::File& file, juce::AudioFormat& format, juce::AudioBuffer<float>& buffer,
                   double* sampleRate)
    {
        // The reader lives only for this call and is destroyed after the read.
        return readAll(openReader(file, format).get(), buffer, sampleRate);
    }

    bool readLoopFile(const juce::File& file, juce::AudioBuffer<float>& buffer, double* sampleRate)
    {
        return readAll(openLoopFile(file).get(), buffer, sampleRate);
    }

    namespace
    {
        // Writes `buffer` through `stream` (owned from here on) as 16-bit samples in blocks of 1024.
        bool encode(std::unique_ptr<juce::OutputStream> stream, juce::AudioFormat& format,
                    const juce::AudioBuffer<float>& buffer, double sampleRate, int qualityIndex)
        {
            std::unique_ptr<juce::AudioFormatWriter> writer;
            {
                // Writers are made one at a time: JUCE's Ogg writer draws its
                // stream number from the shared system Random, which has no
                // lock of its own, and archives are packed on several threads.
                static std::mutex making;
                const std::lock_guard<std::mutex> lock(making);
                writer.reset(format.createWriterFor(stream.get(), sampleRate, (unsigned) buffer.getNumChannels(), 16,
                                                    {}, qualityIndex));
            }
            // On failure the stream is still owned here and is deleted on return.
            if (writer == nullptr)
                return false;
            stream.release(); // the writer owns it now

            constexpr int blockSize = 1024;
            bool written = true;
            // With 2500 samples the blocks are 1024, 1024 and 452; writing stops at the first
            // block that fails.
            for (int start = 0; start < buffer.getNumSamples() && written; start += blockSize)
                written = writer->writeFromAudioSampleBuffer(buffer, start,
                                                             juce::jmin(blockSize, buffer.getNumSamples() - start));
            // The writer owns the stream, so resetting it completes the file or memory block
            // before the result is returned.
            writer.reset(); // flushes and closes
            return written;
        }
    }

    bool writeWhole(const juce::File& file, juce::AudioFormat& format, const juce::AudioBuffer<float>& buffer,
                    double sampleRate, int qualityIndex)
    {
        // Deleted first because a JUCE file stream writes at the end of an existing file.
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream(file.createOutputStream());
        if (stream == nullptr)
            return false;
        const bool written = encode(std::move(stream), format, buffer, sampleRate, qualityIndex);
        if (!written)
            file.deleteFile();
        return written;
    }

    bool encodeWhole(juce::MemoryBlock& bytes, juce::AudioFormat& format, const juce::AudioBuffer<float>& buffer,
                     double sampleRate, int qualityIndex)
    {
        // Emptied first; the stream then writes into the empty block rather than appending to old
        // content.
        bytes.reset();
        return encode(std::make_unique<juce::MemoryOutputStream>(bytes, false), format, buffer, sampleRate,
                      qualityIndex);
    }
} // namespace NVAudioFileIO
