/*
 * Implements the audio-file work of NVAudioFiles: merging two loop files into a new AIFF, decoding
 * an MP3 into a WAV through libmpg123 and NVResampler, importing a file at the device rate, and
 * finding and resampling temp-folder files whose rate differs. Files are read whole into memory
 * through NVAudioFileIO, so a merge works on two full buffers and writes one. Wherever the owner
 * reports a device rate above 0 it wins; file rates come from the clip cache when it knows them,
 * else from opening a reader. uncompressMP3 runs the static decodeMP3 inside the dialog host's
 * long-work call, passing it the file and the device rate.
 */
#include "engine/NVAudioFiles.h"

#include "engine/NVAudioFileIO.h"
#include "engine/NVClipCache.h"
#include "engine/NVLoopContent.h"
#include "engine/NVManager.h"
#include "engine/NVResampler.h"
#include "engine/NVText.h"
#include "model/TWLoopFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <mpg123.h>

#include <vector>

namespace
{
    // Adds `count` samples of `source` from `sourceStart` into `dest` at `destStart`,
    // replacing what was there; a channel the source lacks is its channel 0.
    void place(juce::AudioBuffer<float>& dest, int destStart, const juce::AudioBuffer<float>& source, int sourceStart,
               int count)
    {
        // A zero or negative count writes nothing, so copyFrom is never given an empty or negative
        // range (appendTail with an offset past the other file's end gives 0).
        if (count <= 0)
            return;
        // Every destination channel is filled: a stereo destination with a mono source gets source
        // channel 0 in both.
        for (int c = 0; c < dest.getNumChannels(); ++c)
            dest.copyFrom(c, destStart, source, c < source.getNumChannels() ? c : 0, sourceStart, count);
    }
}

juce::String NVAudioFiles::mergeAudioFile(const juce::String& basePath, const juce::String& otherPath,
                                          juce::int64 offset, bool appendTail)
{
    // Only the base file's rate is asked for: the other file's samples are placed as they are, at
    // the base's sample positions, with no conversion.
    juce::AudioBuffer<float> baseSamples, otherSamples;
    double baseRate = 0.0;
    if (!NVAudioFileIO::readLoopFile(juce::File(basePath), baseSamples, &baseRate)
        || !NVAudioFileIO::readLoopFile(juce::File(otherPath), otherSamples))
        return {};

    const juce::int64 baseLength = baseSamples.getNumSamples();
    const juce::int64 otherLength = otherSamples.getNumSamples();
    // A negative offset is treated as 0.
    offset = juce::jmax((juce::int64) 0, offset);
    // Worked: base 1000 samples, other 400, offset 300. With appendTail: 1000 + max(0, 400 - 300)
    // = 1100, i.e. the base then the other's last 100 samples. Without: max(1000, 300 + 400) =
    // 1000, with the other over samples 300 to 699. With offset 800 and no appendTail: 1200.
    const juce::int64 length = appendTail ? baseLength + juce::jmax((juce::int64) 0, otherLength - offset)
                                          : juce::jmax(baseLength, offset + otherLength);
    // AudioBuffer sizes are int, so a longer result can't be held and the merge gives "".
    if (length > std::numeric_limits<int>::max())
        return {};

    const int channels = juce::jmax(baseSamples.getNumChannels(), otherSamples.getNumChannels());
    juce::AudioBuffer<float> result(channels, (int) length);
    // Cleared so any gap between the base's end and `offset` is silence.
    result.clear();
    place(result, 0, baseSamples, 0, (int) baseLength);
    // The source start is capped at otherLength and the count is 0 when offset is past the other's
    // end, so only the base is written then.
    if (appendTail)
        place(result, (int) baseLength, otherSamples, (int) juce::jmin(offset, otherLength),
              (int) juce::jmax((juce::int64) 0, otherLength - offset));
    else
        place(result, (int) offset, otherSamples, 0, (int) otherLength);

    const auto folder = owner.getCurrentGroovesTempFolder(false);
    const auto name = TWLoopFiles::getNextAvailableBinaryName(folder.toStdString(), ".aif");
    const auto file = juce::File(folder).getChildFile(NVText::fromModel(name));
    // Only the rate written in the header changes here; the samples are not resampled to it.
    const double rate = owner.getSampleRate() > 0.0 ? owner.getSampleRate() : baseRate;
    juce::AiffAudioFormat aiff;
    // A failed write gives "", and no path is returned.
    if (!NVAudioFileIO::writeWhole(file, aiff, result, rate))
        return {};
    return file.getFullPathName();
}

namespace
{
    // An open libmpg123 decoder giving planar-ready float samples, with the
    // encoder's delay and padding (LAME/Xing header) trimmed.
    struct MP3Decoder
    {
        explicit MP3Decoder(const juce::File& file)
        {
            // A function-local static: mpg123_init runs once, for the first decoder; a failed init
            // is remembered, and every later decoder then stays closed.
            static const bool initialised = mpg123_init() == MPG123_OK;
            if (!initialised || !file.existsAsFile())
                return;
            handle = mpg123_new(nullptr, nullptr);
            if (handle == nullptr)
                return;
            // MPG123_GAPLESS makes libmpg123 trim the encoder delay and padding; MPG123_QUIET
            // keeps its messages off stderr.
            mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
            // Float output at every rate the decoder knows, in the file's own channel count.
            mpg123_format_none(handle);
            const long* rates = nullptr;
            size_t count = 0;
            mpg123_rates(&rates, &count);
            for (size_t i = 0; i < count; ++i)
                mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
            long fileRate = 0;
            int encoding = 0;
            // Any failure leaves channels at 0, which isOpen reads as closed; the handle, if made,
            // is still freed by the destructor.
            if (mpg123_open(handle, file.getFullPathName().toRawUTF8()) != MPG123_OK
                || mpg123_getformat(handle, &fileRate, &channels, &encoding) != MPG123_OK
                || encoding != MPG123_ENC_FLOAT_32 || channels < 1 || fileRate <= 0)
                channels = 0;
            rate = (double) fileRate;
        }
        ~MP3Decoder()
        {
            if (handle != nullptr)
            {
                mpg123_close(handle);
                mpg123_delete(handle);
            }
        }
        bool isOpen() const { return handle != nullptr && channels > 0; }

        // The next frames into `block` (resized to hold them); 0 at the end, -1 on an error.
        int read(juce::AudioBuffer<float>& block)
        {
            // Repeats while a call gives no frames and the stream is not done, e.g. a format
            // notice that carried no data.
            for (;;)
            {
                size_t bytes = 0;
                const int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(interleaved.data()),
                                               interleaved.size() * sizeof(float), &bytes);
                // With the 16384-float buffer, a stereo stream gives up to 8192 frames per call.
                const int frames = (int) (bytes / (sizeof(float) * (size_t) channels));
                // A format notice that keeps the same rate and channel count is accepted and its
                // bytes are used.
                if (result == MPG123_NEW_FORMAT)
                {
                    long newRate = 0;
                    int newChannels = 0, encoding = 0;
                    mpg123_getformat(handle, &newRate, &newChannels, &encoding);
                    if ((double) newRate != rate || newChannels != channels)
                        return -1; // a stream that changes format midway is not one soundtrack
                }
                else if (result != MPG123_OK && result != MPG123_DONE)
                {
                    return -1;
                }
                if (frames > 0)
                {
                    // Resized without keeping old content; avoidReallocating reuses the block's
                    // memory when the new size fits.
                    block.setSize(channels, frames, false, false, true);
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < frames; ++i)
                            block.setSample(c, i, interleaved[(size_t) (i * channels + c)]);
                    return frames;
                }
                // When MPG123_DONE came with frames, those are returned first; the next call then
                // gets no bytes and answers 0.
                if (result == MPG123_DONE)
                    return 0;
            }
        }

        mpg123_handle* handle = nullptr;
        int channels = 0;
        double rate = 0.0;
        // 16384 floats, 64 KiB, reused for every read.
        std::vector<float> interleaved = std::vector<float>(16384);
    };
}

juce::String NVAudioFiles::uncompressMP3(const juce::String& path)
{
    auto& dialogs = owner.getDialogHost();
    const juce::File mp3(path);
    // The progress box stays up for the whole decode and is hidden after it, whatever the result.
    dialogs.showProgress("Uncompressing...", "Uncompressing file " + mp3.getFileNameWithoutExtension() + "...");

    // Decoded beside the message loop: the work touches its own files only.
    juce::String result;
    // Read here on the calling thread and passed by value, so decodeMP3 never touches owner;
    // `result` is read only after runLongWork returns.
    const double deviceRate = owner.getSampleRate();
    dialogs.runLongWork([&](const NVDialogHost::Report&) { result = decodeMP3(mp3, deviceRate); });
    dialogs.hideProgress();
    return result;
}

juce::String NVAudioFiles::decodeMP3(const juce::File& mp3, double deviceRate)
{
    juce::String result;
    MP3Decoder decoder(mp3);
    if (decoder.isOpen())
    {
        // Written at the device rate, converted when the MP3 has another one.
        const double rate = deviceRate > 0.0 ? deviceRate : decoder.rate;
        const auto wav = juce::File::createTempFile(".wav");
        bool done = false;
        juce::int64 decoded = 0;
        if (auto writer = NVResampler::createLoopFileWriter(wav, rate, decoder.channels))
        {
            NVResampler resampler(*writer, decoder.channels, decoder.rate);
            juce::AudioBuffer<float> block;
            // `done` tracks success from here on; a resampler that can't be set up skips the loop.
            done = resampler.isValid();
            // The loop ends at read's 0 (end of stream) or at the first failure; read's -1 makes
            // `done` false.
            for (int frames; done && (frames = decoder.read(block)) != 0;)
            {
                done = frames > 0 && resampler.write(block.getArrayOfReadPointers(), frames);
                decoded += juce::jmax(0, frames);
            }
            // A stream that decoded no frames counts as a failure, so an empty WAV is never
            // returned; finish is called only while everything has succeeded.
            done = done && decoded > 0 && resampler.finish();
        }
        // On any failure the temporary WAV is deleted.
        if (done)
            result = wav.getFullPathName();
        else
            wav.deleteFile();
    }
    return result;
}

double NVAudioFiles::getSongRate() const
{
    if (owner.getSampleRate() > 0.0)
        return owner.getSampleRate();
    auto* song = owner.getCurrentSong();
    // The search stops at the first audio loop whose rate reads above 0; loops that can't be read
    // are skipped.
    for (int t = 0; song != nullptr && t < song->getNumTracks(); ++t)
    {
        if (!song->getTrack(t)->isAudioTrack())
            continue;
        for (int i = 0; i < song->getTrack(t)->getNumLoops(); ++i)
            if (const double rate = rateOf(juce::File(content.getLoopFilePath(t, i))); rate > 0.0)
                return rate;
    }
    return 0.0;
}

juce::String NVAudioFiles::importAudioFile(const juce::String& path)
{
    const auto folder = owner.getCurrentGroovesTempFolder(false);
    const juce::File source(path);
    auto reader = NVAudioFileIO::openLoopFile(source);
    // An unreadable file gives "" before anything is copied.
    if (reader == nullptr)
        return {};
    const double rate = owner.getSampleRate();
    // Same rate, or no device: the file is copied as it is, and the copy's name is returned.
    if (rate <= 0.0 || reader->sampleRate == rate)
        return NVText::fromModel(TWLoopFiles::dragBinaryFileCopy(path.toStdString(), folder.toStdString()));
    // The reader is closed before convertFile reads the source again.
    reader.reset();
    const auto name = NVText::fromModel(
        TWLoopFiles::getNextAvailableBinaryName(folder.toStdString(), source.getFileExtension().toStdString()));
    // Only the new file's name is returned, not its path.
    return NVResampler::convertFile(source, juce::File(folder).getChildFile(name), rate) ? name : juce::String();
}

double NVAudioFiles::rateOf(const juce::File& file)
{
    // Files just unpacked are known in memory before they are on disk.
    const double known = NVClipCache::global().getKnownSampleRate(file);
    // A negative answer means the cache doesn't know; any value from 0 up is returned as it is.
    if (known >= 0.0)
        return known;
    auto reader = NVAudioFileIO::openLoopFile(file);
    return reader != nullptr ? reader->sampleRate : 0.0;
}

juce::Array<juce::File> NVAudioFiles::filesToConform(double rate) const
{
    juce::Array<juce::File> files;
    // A rate of 0 or less gives an empty list, so conformLoopFiles converts nothing and
    // needsConforming answers false.
    if (rate <= 0.0)
        return files;
    const juce::File folder(owner.getCurrentGroovesTempFolder(false));
    // Only the folder itself is searched, not subfolders; the extension test below ignores case.
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
    {
        const auto name = file.getFileName();
        if (!name.endsWithIgnoreCase(".wav") && !name.endsWithIgnoreCase(".aif") && !name.endsWithIgnoreCase(".aiff"))
            continue;
        const double own = rateOf(file);
        // Files whose rate can't be read (0) are left out and so are never converted.
        if (own > 0.0 && own != rate)
            files.add(file);
    }
    return files;
}

bool NVAudioFiles::needsConforming(double rate) const
{
    return !filesToConform(rate).isEmpty();
}

int NVAudioFiles::conformLoopFiles(double rate)
{
    int failed = 0;
    for (const auto& file : filesToConform(rate))
    {
        // Converted beside it (under a name that keeps the format), then moved over it.
        const auto converted = file.getSiblingFile(".resampling-" + file.getFileName());
        // If either step fails, the partial converted file is removed and the original stays,
        // counted as failed.
        if (!NVResampler::convertFile(file, converted, rate) || !converted.moveFileTo(file))
        {
            converted.deleteFile();
            ++failed;
        }
    }
    return failed;
}
