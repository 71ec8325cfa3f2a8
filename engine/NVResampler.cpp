/*
 * Streams planar float audio through libsoxr into a JUCE audio writer, or straight through when
 * the rates match, and converts whole loop files block by block. write() feeds input to the
 * converter in chunks of at most blockFrames, and each soxr_process result is written at once
 * through emit(). finish() drains the filter and pads with silence until framesOut reaches the
 * exact converted length. framesIn and framesOut count frames consumed and written, and they
 * decide how much flushed output is kept. convertFile combines createLoopFileWriter and a
 * resampler, and deletes the target if any step fails.
 */
#include "engine/NVResampler.h"

#include "engine/NVAudioFileIO.h"

#include <soxr.h>

#include <cmath>

namespace
{
    // Input frames handed to the converter at a time.
    constexpr int blockFrames = 16384;
}

NVResampler::NVResampler(juce::AudioFormatWriter& target, int channels, double inputRate)
    : writer(target)
    , numChannels(channels)
    , ratio(inputRate > 0.0 ? target.getSampleRate() / inputRate : 0.0)
{
    if (channels < 1 || ratio <= 0.0)
        return;
    inputPointers.calloc((size_t) channels);
    outputPointers.calloc((size_t) channels);
    // At equal rates no converter is made, and write() hands samples straight to the writer.
    if (inputRate != target.getSampleRate())
    {
        // Planar floats in and out; high quality (20-bit precision, linear phase), sox's own default.
        const auto io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
        const auto quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t error = nullptr;
        converter = soxr_create(inputRate, target.getSampleRate(), (unsigned) channels, &error, &io, &quality, nullptr);
        if (error != nullptr || converter == nullptr)
            return;
        // Room for what one input block gives, with the filter's backlog.
        output.setSize(channels, (int) std::ceil(blockFrames * ratio) + 8192);
    }
    valid = true;
}

NVResampler::~NVResampler()
{
    if (converter != nullptr)
        soxr_delete(converter);
}

// Rounds to the nearest frame: 1000 frames from 44100 to 48000 gives round(1088.44) = 1088. The
// other methods pass 1.0 and ratio as the two rates.
juce::int64 NVResampler::convertedLength(juce::int64 frames, double inputRate, double outputRate)
{
    return inputRate > 0.0 ? (juce::int64) std::llround((double) frames * outputRate / inputRate) : 0;
}

bool NVResampler::emit(int frames)
{
    if (frames <= 0)
        return true;
    framesOut += frames;
    return writer.writeFromFloatArrays(output.getArrayOfReadPointers(), numChannels, frames);
}

bool NVResampler::convert(const float* const* input, int frames, size_t& used)
{
    for (int c = 0; c < numChannels; ++c)
        outputPointers[c] = output.getWritePointer(c);
    size_t made = 0;
    // Each call writes from the start of `output`, so whatever it gives must be emitted before the
    // next call. soxr_process returns null on success.
    if (soxr_process(converter, input, (size_t) frames, &used, outputPointers.get(), (size_t) output.getNumSamples(),
                     &made)
        != nullptr)
        return false;
    // Past the exact length (only while flushing) nothing more is kept.
    const auto room =
        juce::jmax((juce::int64) 0, convertedLength(framesIn + (juce::int64) used, 1.0, ratio) - framesOut);
    return emit((int) juce::jmin((juce::int64) made, input == nullptr ? room : (juce::int64) made));
}

bool NVResampler::write(const float* const* input, int frames)
{
    if (!valid || finished || frames < 0)
        return false;
    if (converter == nullptr)
    {
        // Both counters advance together in passthrough, so finish() has nothing to pad.
        framesIn += frames;
        framesOut += frames;
        return frames == 0 || writer.writeFromFloatArrays(input, numChannels, frames);
    }
    for (int done = 0; done < frames;)
    {
        for (int c = 0; c < numChannels; ++c)
            inputPointers[c] = input[c] + done;
        size_t used = 0;
        // A converter that takes nothing would never get through the input.
        if (!convert(inputPointers.get(), juce::jmin(blockFrames, frames - done), used) || used == 0)
            return false;
        // soxr may consume fewer frames than it is offered, so the position advances by what it
        // actually took.
        done += (int) used;
        framesIn += (juce::int64) used;
    }
    return true;
}

bool NVResampler::finish()
{
    if (!valid || finished)
        return false;
    finished = true;
    if (converter == nullptr)
        return true;
    // E.g. 1000 input frames at ratio 48000/44100 give a target of 1088 frames.
    const auto length = convertedLength(framesIn, 1.0, ratio);
    // Drains the filter; each call with no input gives what is left.
    for (int rounds = 0; framesOut < length && rounds < 64; ++rounds)
    {
        const auto before = framesOut;
        size_t used = 0;
        if (!convert(nullptr, 0, used))
            return false;
        if (framesOut == before)
            break;
    }
    // A converter that gave fewer frames is padded with silence to the exact length.
    output.clear();
    while (framesOut < length)
        if (!emit((int) juce::jmin((juce::int64) output.getNumSamples(), length - framesOut)))
            return false;
    return true;
}

std::unique_ptr<juce::AudioFormatWriter> NVResampler::createLoopFileWriter(const juce::File& file, double rate,
                                                                           int channels)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (file.getFileName().endsWithIgnoreCase(".wav"))
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();
    // JUCE's FileOutputStream appends to an existing file, so the old file is removed to start
    // from empty.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream(file.createOutputStream());
    if (stream == nullptr || channels < 1 || rate <= 0.0)
        return nullptr;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format->createWriterFor(stream.get(), rate, (unsigned) channels, fileBitDepth, {}, 0));
    // Otherwise the unique_ptr still owns the stream and deletes it.
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

bool NVResampler::convertFile(const juce::File& source, const juce::File& target, double rate)
{
    auto reader = NVAudioFileIO::openLoopFile(source);
    // Equal files are refused because making the writer deletes the target first, which would
    // destroy the source.
    if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0.0 || source == target)
        return false;
    const int channels = (int) reader->numChannels;
    bool done = false;
    {
        auto writer = createLoopFileWriter(target, rate, channels);
        if (writer == nullptr)
            return false;
        NVResampler resampler(*writer, channels, reader->sampleRate);
        juce::AudioBuffer<float> block(channels, blockFrames);
        done = resampler.isValid();
        for (juce::int64 start = 0; done && start < reader->lengthInSamples; start += blockFrames)
        {
            const int count = (int) juce::jmin((juce::int64) blockFrames, reader->lengthInSamples - start);
            // The loop stops at the first failed read or write, and finish() is then skipped.
            done = reader->read(&block, 0, count, start, true, true)
                   && resampler.write(block.getArrayOfReadPointers(), count);
        }
        done = done && resampler.finish();
    } // the writer is flushed and closed here
    // A partial target is removed, so a failure leaves no file behind.
    if (!done)
        target.deleteFile();
    return done;
}
