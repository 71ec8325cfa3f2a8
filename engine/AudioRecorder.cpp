#include "engine/AudioRecorder.h"

#include <algorithm>

namespace
{
    // The take's AIFF writer, whose flush() puts what was written so far on
    // the disk under a header that counts it: a take cut off by a crash or a
    // power cut reads up to its last flush. It relies on the 54-byte header
    // JUCE writes without metadata (FORM size at 4, frames at 22, sound chunk
    // size at 42).
    class FlushingAiffWriter : public juce::AudioFormatWriter
    {
    public:
        FlushingAiffWriter(std::unique_ptr<juce::AudioFormatWriter> aiff, juce::FileOutputStream& stream)
            : juce::AudioFormatWriter(nullptr, "AIFF file", aiff->getSampleRate(),
                                      (unsigned int) aiff->getNumChannels(), (unsigned int) aiff->getBitsPerSample())
            , inner(std::move(aiff))
            , file(stream)
        {
        }

        bool write(const int** samples, int numSamples) override
        {
            if (!inner->write(samples, numSamples))
                return false;
            frames += numSamples;
            return true;
        }

        bool flush() override
        {
            const auto end = file.getPosition();
            const auto audioBytes = frames * (juce::int64) numChannels * (juce::int64)(bitsPerSample / 8);
            if (end != 54 + audioBytes || audioBytes + 46 > 0x7fffffff)
                return false; // not the layout expected: the header is left to the final close
            bool ok = file.setPosition(4) && file.writeIntBigEndian((int) (46 + audioBytes));
            ok = ok && file.setPosition(22) && file.writeIntBigEndian((int) frames);
            ok = ok && file.setPosition(42) && file.writeIntBigEndian((int) (audioBytes + 8));
            ok = file.setPosition(end) && ok;
            file.flush(); // to the disk (fsync)
            return ok;
        }

    private:
        std::unique_ptr<juce::AudioFormatWriter> inner; // owns the stream
        juce::FileOutputStream& file;
        juce::int64 frames = 0;
    };
}

AudioRecorder::AudioRecorder()
{
    thread.startThread();
}

AudioRecorder::~AudioRecorder()
{
    stop();
    thread.stopThread(2000);
}

void AudioRecorder::armRecording(const juce::File& file, int skipSamples, juce::uint64 maximum)
{
    stop();
    {
        const juce::ScopedLock sl(lock);
        received = 0;
        lost = 0;
        writtenTo = 0;
        skip = juce::jmax(0, skipSamples);
        maxSamples = maximum;
    }
    // A take left from before must not pass for this one, even when nothing can be recorded.
    file.deleteFile();
    const double rate = sampleRate.load();
    if (rate <= 0.0)
        return;

    auto stream = std::make_unique<juce::FileOutputStream>(file, 32768);
    if (!stream->openedOk())
        return;
    std::unique_ptr<juce::AudioFormatWriter> aiff(
        juce::AiffAudioFormat().createWriterFor(stream.get(), rate, 1, 16, {}, 0));
    if (aiff == nullptr)
        return;
    auto& output = *stream.release(); // the AIFF writer owns it now
    auto fileWriter = std::make_unique<FlushingAiffWriter>(std::move(aiff), output);

    auto threaded =
        std::make_unique<juce::AudioFormatWriter::ThreadedWriter>(fileWriter.release(), thread, writerBufferSize);
    // Twice a second of take, on the recorder's thread: a crash loses at most that.
    threaded->setFlushInterval(juce::jmax(1, (int) (rate / 2)));
    const juce::ScopedLock sl(lock);
    writer = std::move(threaded);
    activeWriter = writer.get();
}

double AudioRecorder::stop()
{
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> finished;
    double length = 0.0;
    {
        const juce::ScopedLock sl(lock);
        activeWriter = nullptr;
        active = false;
        finished = std::move(writer);
        length = (double) received.load() - (double) skip;
        if (maxSamples > 0)
            length = juce::jmin(length, (double) maxSamples);
    }
    finished.reset(); // writes what is left in its buffer and closes the file
    return length;
}

void AudioRecorder::startInCurrentBlock(int offset)
{
    takeStart = blockStart.load() + (juce::uint64) juce::jmax(0, offset);
    active = true;
}

void AudioRecorder::setActive(bool shouldBeActive)
{
    if (shouldBeActive && !active.load())
        takeStart = clock.load();
    active = shouldBeActive;
}

void AudioRecorder::writeRange(const float* data, juce::uint64 begin, juce::uint64 end)
{
    // The take: from its start plus the latency, at most maxSamples long.
    const auto keepFrom = takeStart.load() + (juce::uint64) skip;
    const auto keepTo = maxSamples > 0 ? keepFrom + maxSamples : end;
    const auto first = juce::jmax(begin, keepFrom, writtenTo);
    const auto last = juce::jmin(end, keepTo);
    if (first >= last)
        return;
    const int count = (int) (last - first);
    bool taken = true;
    if (data != nullptr)
    {
        const float* channel[1] = { data + (first - begin) };
        taken = activeWriter->write(channel, count);
    }
    else
    {
        static const float silence[1024] {};
        for (int done = 0; done < count && taken; done += 1024)
        {
            const float* channel[1] = { silence };
            taken = activeWriter->write(channel, juce::jmin(1024, count - done));
        }
    }
    if (!taken)
        lost += (juce::uint64) count; // the writer's buffer was full: a gap in the take
    writtenTo = last;
}

void AudioRecorder::audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                                     float* const* outputChannelData, int numOutputChannels,
                                                     int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    const auto begin = clock.load();
    const auto end = begin + (juce::uint64) juce::jmax(0, numSamples);
    const float* input = numInputChannels > 0 ? inputChannelData[0] : nullptr; // the take is mono
    {
        // Arming and stopping hold the lock only to swap a pointer; the block
        // that meets them is let go rather than waited for.
        const juce::ScopedTryLock sl(lock);
        if (sl.isLocked() && active.load() && numSamples > 0)
        {
            if (activeWriter != nullptr)
            {
                // The rest of the block the take started in, then this one.
                writeRange(keptLength > 0 ? keptBlock.data() : nullptr, keptFrom, keptFrom + (juce::uint64) keptLength);
                writeRange(input, begin, end);
            }
            const auto start = takeStart.load();
            received = end > start ? end - start : 0;
        }
    }

    // Kept for the engine, which may find the take's start inside this block.
    keptLength = juce::jmin(juce::jmax(0, numSamples), keptBlockCapacity);
    keptFrom = end - (juce::uint64) keptLength;
    if (input != nullptr)
        std::copy(input + (numSamples - keptLength), input + numSamples, keptBlock.begin());
    else
        std::fill(keptBlock.begin(), keptBlock.begin() + keptLength, 0.0f);
    blockStart = begin;
    clock = end;

    for (int c = 0; c < numOutputChannels; ++c)
        if (outputChannelData[c] != nullptr)
            juce::FloatVectorOperations::clear(outputChannelData[c], numSamples);
}

void AudioRecorder::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;
    sampleRate = device->getCurrentSampleRate();
    deviceLatency = juce::jmax(0, device->getInputLatencyInSamples() + device->getOutputLatencyInSamples());
}

void AudioRecorder::audioDeviceStopped()
{
    sampleRate = 0.0;
    deviceLatency = 0;
}
