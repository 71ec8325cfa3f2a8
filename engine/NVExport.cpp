/*
 * Bounces the current song offline into a 16-bit stereo AIFF, and to MP3 through an external
 * encoder. bounceSongAsAudioFile locks processing and saves the playhead, then calls render, then
 * restores both. render walks from tick 0 to the song's minimum beat count block by block, mixing
 * the tracks through TrackBlocks and applying the song volume. It hands full runs of blocks to a
 * write-behind writer and finally checks the closed file. On any failure or cancel, lastError is
 * set and the file deleted. An MP3 export bounces to a scratch AIFF in the temp folder, then
 * either waits for the encoder or starts it and leaves it running.
 */
#include "engine/NVExport.h"

#include "engine/NVManager.h"
#include "engine/NVParallel.h"
#include "engine/NVTimeUnits.h"
#include "engine/NVWriteBehind.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "sound/NVChildProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>

namespace
{
    // The bounce's tracks, rendered a run of blocks at a time. A block's mix is
    // its tracks added in order into a cleared buffer, as NVSong::processSlice
    // adds them: the same samples whether the tracks ran side by side or not.
    class TrackBlocks
    {
    public:
        // Blocks per batch; it also sizes each track buffer and each write-behind buffer.
        static constexpr int run = 64;

        TrackBlocks(NVSong& s, int blockSize)
            : song(s)
            , size(blockSize)
        {
            // A snapshot of the live track list taken at construction.
            if (const auto* live = song.getLiveTracks())
                tracks = *live;
            int busy = 0;
            for (auto* t : tracks)
                busy += t->getPlugin() != nullptr || t->getNumEffects() > 0 ? 1 : 0;
            // Tracks render side by side only when at least two have a plugin or effects and
            // NVParallel offers more than one worker; otherwise each block goes through
            // processSlice alone.
            sideBySide = busy >= 2 && NVParallel::workerCount((int) tracks.size()) > 1;
            if (sideBySide)
                for (size_t t = 0; t < tracks.size(); ++t)
                    buffers.emplace_back(2, size * run);
        }

        // Renders up to `run` blocks from ticks [from, to) on; the number of blocks.
        int render(double from, double to, double ticksPerBlock, double endTick, juce::uint64 position)
        {
            spans.clear();
            // Collects up to `run` spans when side by side, else one, stopping at endTick. Tick
            // bounds are truncated to whole ticks.
            for (double f = from, t = to; f < endTick && (int) spans.size() < (sideBySide ? run : 1);
                 f = t, t += ticksPerBlock)
                spans.push_back({ (juce::int64) f, (juce::int64) t });
            // Block b starts at sample start + b * size.
            start = position;
            if (sideBySide)
                NVParallel::forEach((int) tracks.size(),
                                    [this](int t)
                                    {
                                        auto& buffer = buffers[(size_t) t];
                                        for (size_t b = 0; b < spans.size(); ++b)
                                        {
                                            // A view over block b of this track's buffer, cleared
                                            // so each block starts silent.
                                            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2,
                                                                          (int) b * size, size);
                                            view.clear();
                                            tracks[(size_t) t]->renderInto(spans[b].first, spans[b].second,
                                                                           start + (juce::uint64)(b * size), view);
                                        }
                                    });
            return (int) spans.size();
        }

        // Adds block `b` of every track, in order, into `out`.
        void mixInto(int b, juce::AudioBuffer<float>& out)
        {
            if (!sideBySide)
            {
                // Only span 0 exists on this path, so b is 0 and the block starts at `start`.
                song.processSlice(spans[(size_t) b].first, spans[(size_t) b].second, start, out);
                return;
            }
            // Tracks are added in their own order into `out`, which the caller has already
            // cleared.
            for (auto& buffer : buffers)
                for (int c = 0; c < out.getNumChannels(); ++c)
                    out.addFrom(c, 0, buffer, c, b * size, size);
        }

    private:
        NVSong& song;
        int size;
        std::vector<NVTrack*> tracks;
        bool sideBySide = false;
        std::vector<juce::AudioBuffer<float>> buffers;
        std::vector<std::pair<juce::int64, juce::int64>> spans;
        juce::uint64 start = 0;
    };

    // Why writing a file failed: the system's reason when the stream has one
    // (a write that stops part of the way has none), otherwise what the file
    // size limit or the free space on the disk suggests.
    juce::String writeFailureReason(const juce::FileOutputStream* stream, const juce::File& file)
    {
        // A failed stream's own error message is preferred.
        if (stream != nullptr && stream->getStatus().failed())
            return stream->getStatus().getErrorMessage();
        struct rlimit limit
        {
        };
        // A file within 64 KiB of the process's file size limit is taken to have hit that limit.
        if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            && (juce::uint64) file.getSize() + 65536 >= (juce::uint64) limit.rlim_cur)
            return "File too large";
        // Less than 64 KiB free on the volume is taken as a full disk.
        if (file.getParentDirectory().getBytesFreeOnVolume() < 65536)
            return "No space left on device";
        return "the disk may be full or the file too large";
    }

    // Whether a closed AIFF holds every frame written: the data that was still
    // buffered and the header go to disk only when the writer is closed, and a
    // failure then is not reported.
    bool holdsAllFrames(const juce::File& file, juce::uint64 frames, int channels)
    {
        // The file is read back: its frame count must match, and its size must cover 2 bytes per
        // sample. For example, 441000 stereo frames need at least 1764000 bytes.
        std::unique_ptr<juce::AudioFormatReader> reader(
            juce::AiffAudioFormat().createReaderFor(file.createInputStream().release(), true));
        return reader != nullptr && (juce::uint64) reader->lengthInSamples == frames
               && (juce::uint64) file.getSize() >= frames * (juce::uint64) channels * 2;
    }

    juce::String lastLine(const juce::String& output)
    {
        // The last line of the trimmed output, or all of it when it is a single line.
        return output.trim().fromLastOccurrenceOf("\n", false, false).trim();
    }
}

NVExport::NVExport(NVManager& engine)
    : owner(engine)
{
}

NVExport::~NVExport() = default;

bool NVExport::bounceSongAsAudioFile(const juce::File& file, bool flag)
{
    // Uses the device's current sample rate and block size.
    return bounceSongAsAudioFile(file, flag, owner.getSampleRate(), owner.getBlockSize());
}

bool NVExport::bounceSongAsAudioFile(const juce::File& file, bool, double sampleRate, int blockSize)
{
    // Each call starts with no error and no cancel recorded.
    lastError.clear();
    cancelled = false;
    if (sampleRate <= 0.0 || blockSize <= 0)
    {
        lastError = "No audio device is running: there is no sample rate to bounce at.";
        return false;
    }

    // A lock the caller already held is kept after the bounce.
    const bool wasLocked = owner.isProcessLocked();
    owner.lockProcess();
    auto& playback = owner.getPlayback();
    // render moves the playhead, so its position is restored afterwards.
    const auto savedSamples = playback.getPlayPosition();
    const auto savedTick = playback.getLastTick();
    const auto savedBeats = playback.getPositionInBeats();

    const bool done = render(file, sampleRate, blockSize);

    playback.setPosition(savedSamples, savedTick, savedBeats);
    if (!wasLocked)
        owner.unlockProcess();
    return done;
}

bool NVExport::render(const juce::File& file, double sampleRate, int blockSize)
{
    // The song may not be replaced while it renders.
    const juce::ScopedLock songLock(owner.getSongLock());
    auto* song = owner.getCurrentSong();
    if (song == nullptr)
    {
        lastError = "There is no song to bounce.";
        return false;
    }

    // Any old file is removed before writing starts.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer;
    // Kept so the stream's status can still be read after the writer takes ownership.
    juce::FileOutputStream* output = nullptr; // owned by the writer
    juce::String reason;
    {
        auto stream = std::make_unique<juce::FileOutputStream>(file, 32768);
        if (stream->openedOk())
            writer.reset(juce::AiffAudioFormat().createWriterFor(stream.get(), sampleRate, 2, 16, {}, 0));
        else
            reason = stream->getStatus().getErrorMessage();
        // Ownership passes to the writer only once it exists; otherwise the unique_ptr deletes the
        // stream.
        if (writer != nullptr)
            output = stream.release(); // the writer owns it now
    }
    if (writer == nullptr)
    {
        file.deleteFile();
        lastError = "Can't write the file " + file.getFullPathName() + (reason.isNotEmpty() ? ": " + reason : "");
        return false;
    }

    // The minimum beat count is refreshed from composition 0 before the end is computed.
    if (auto* composition = GetCompositionsMgr()->GetComposition(0))
        owner.setMinimumNrOfBeats(composition->GetMinimumNrOfBeats());
    const double endTick = (double) owner.getMinimumNrOfBeats() * NVTimeUnits::ticksPerBeat;
    // Seconds per block times beats per second times ticks per beat. At 44100 Hz, 512 samples and
    // 120 bpm: 512 / 44100 * 2 ≈ 0.0232 beats of ticks per block.
    const double ticksPerBlock = blockSize / sampleRate * (owner.getTempo() / 60.0 * NVTimeUnits::ticksPerBeat);

    auto& playback = owner.getPlayback();
    playback.setPosition(0, 0, 0.0);
    song->prepareToPlay(sampleRate, blockSize);

    bool written = true;
    juce::uint64 position = 0;
    const auto totalBlocks = (juce::int64) std::ceil(endTick / ticksPerBlock);
    // Progress is reported about every 1% of blocks, and at least every block: 5000 blocks give
    // one report every 50 blocks.
    const auto progressStep = juce::jmax((juce::int64) 1, totalBlocks / 100);
    juce::int64 blockNumber = 0;
    TrackBlocks tracks(*song, blockSize);
    {
        // next() gives the buffer to fill, and hand(n) passes n frames of it to the writer.
        NVWriteBehind behind(*writer, blockSize * TrackBlocks::run);
        auto* run = &behind.next();
        int filled = 0; // blocks in `run`
        for (double from = 0.0, to = ticksPerBlock; from < endTick && written;)
        {
            // A run of blocks, each track rendered through it on its own thread
            // when several tracks have engines or effects to run.
            const int count = tracks.render(from, to, ticksPerBlock, endTick, position);
            for (int b = 0; b < count; ++b, from = to, to += ticksPerBlock, ++blockNumber)
            {
                if (shouldStop())
                {
                    noteCancelled();
                    written = false;
                    break;
                }
                if (progressListener && blockNumber % progressStep == 0)
                    progressListener((double) blockNumber / (double) totalBlocks);
                // A block-sized view into the run buffer, at the slot after the blocks already
                // filled.
                juce::AudioBuffer<float> block(run->getArrayOfWritePointers(), 2, filled * blockSize, blockSize);
                block.clear();
                tracks.mixInto(b, block);
                // The song volume is applied to the finished mix, after all tracks are added.
                block.applyGain(song->getVolume());
                position += (juce::uint64) blockSize;
                playback.setPosition(position, (juce::int64) to, to / NVTimeUnits::ticksPerBeat);
                // A full run is handed off, and filling continues in the next buffer.
                if (++filled == TrackBlocks::run)
                {
                    behind.hand(filled * blockSize);
                    run = &behind.next();
                    filled = 0;
                }
                // A failed background write ends the render at once.
                if (behind.failed())
                {
                    written = false;
                    break;
                }
            }
        }
        // The last, partly filled run is written too, unless the render stopped early.
        if (written && filled > 0)
            behind.hand(filled * blockSize);
        // A cancel message already in lastError is kept rather than replaced.
        if (!behind.finish() && lastError.isEmpty())
        {
            lastError =
                "Couldn't write all of the file " + file.getFullPathName() + ": " + writeFailureReason(output, file);
            written = false;
        }
    }
    // The AIFF header and the last buffered data are written only when the writer closes.
    writer.reset(); // completes the file
    if (written && !holdsAllFrames(file, position, 2))
    {
        lastError =
            "Couldn't write all of the file " + file.getFullPathName() + ": " + writeFailureReason(nullptr, file);
        written = false;
    }
    // Half a file is no use to anyone.
    if (!written)
        file.deleteFile();
    if (progressListener && written)
        progressListener(1.0);

    // Back to the device's own settings when the bounce used others.
    const double deviceRate = owner.getSampleRate();
    const int deviceBlock = owner.getBlockSize();
    // The song is prepared again only when the bounce used other settings than a running device.
    if (deviceRate > 0.0 && deviceBlock > 0 && (deviceRate != sampleRate || deviceBlock != blockSize))
        song->prepareToPlay(deviceRate, deviceBlock);
    return written;
}

// MP3 -------------------------------------------------------------------------------------

juce::String NVExport::encoderArguments(const juce::String& aifPath, const juce::String& targetPath)
{
    // 320 kbit/s, with each path wrapped in double quotes.
    return "-b 320 \"" + aifPath + "\" \"" + targetPath + "\"";
}

juce::String NVExport::getEncoderPath() const
{
    return owner.getSettings().resolveLAMEPath();
}

juce::File NVExport::getMP3ScratchFile() const
{
    // The same scratch file in the temp folder is overwritten by each MP3 export.
    return juce::File(owner.getCurrentGroovesTempFolder(false) + juce::File::getSeparatorString() + "audiotomp3.aif");
}

bool NVExport::exportSong(const juce::File& target, Encoder mode)
{
    return exportSong(target, mode, owner.getSampleRate(), owner.getBlockSize());
}

bool NVExport::exportSong(const juce::File& target, Encoder mode, double sampleRate, int blockSize)
{
    // Only a ".mp3" name, in any letter case, is encoded; any other name is written as AIFF.
    if (target.getFileName().endsWithIgnoreCase(".mp3"))
        return exportMP3(target, mode, sampleRate, blockSize);
    return bounceSongAsAudioFile(target, true, sampleRate, blockSize);
}

bool NVExport::exportMP3(const juce::File& target, Encoder mode)
{
    return exportMP3(target, mode, owner.getSampleRate(), owner.getBlockSize());
}

bool NVExport::exportMP3(const juce::File& target, Encoder mode, double sampleRate, int blockSize)
{
    lastError.clear();
    cancelled = false;
    const auto encoder = getEncoderPath();
    // The encoder path must be absolute and point to an existing file.
    if (!juce::File::isAbsolutePath(encoder) || !juce::File(encoder).existsAsFile())
    {
        lastError = "The MP3 encoder was not found: " + encoder;
        return false;
    }

    const auto aif = getMP3ScratchFile();
    // A failed bounce has already set lastError.
    if (!bounceSongAsAudioFile(aif, true, sampleRate, blockSize))
        return false;
    // A cancel that arrives between the bounce and the encoding is still honoured.
    if (shouldStop())
    {
        noteCancelled();
        return false;
    }
    // Any old target is removed first, so the size check below sees only new output.
    target.deleteFile();
    return runEncoder(encoder, aif, target, mode);
}

bool NVExport::runEncoder(const juce::String& encoder, const juce::File& aif, const juce::File& target, Encoder mode)
{
    // Encoders that have ended are collected before another one starts.
    reapEncoders();

    // The argument text -b 320 "<aif>" "<target>", handed over word by word so
    // that no path is split or cut at a quote or a blank inside it.
    const juce::StringArray command { encoder, "-b", "320", aif.getFullPathName(), target.getFullPathName() };
    if (mode == Encoder::start)
    {
        // The child process is kept in runningEncoders, and true means only that the encoder
        // started, not that it finished.
        auto process = std::make_unique<juce::ChildProcess>();
        // Its output goes nowhere: nobody reads it, and a full pipe would stop the encoder.
        if (!process->start(command, 0))
        {
            lastError = "The MP3 encoder could not be started: " + encoder;
            return false;
        }
        // runningEncoders is changed only while encoderLock is held.
        const juce::ScopedLock sl(encoderLock);
        runningEncoders.add(process.release());
        return true;
    }

    // Waiting: the encoder's messages are kept for the report, and a cancel ends it.
    NVChildProcess::Options options;
    options.keepStandardError = true;
    options.shouldStop = [this] { return shouldStop(); };
    // This call waits for the encoder, and shouldStop can end it early.
    const auto outcome = NVChildProcess::run(command, {}, 0, options);
    if (!outcome.started)
    {
        lastError = "The MP3 encoder could not be started: " + encoder;
        return false;
    }
    if (outcome.stopped)
    {
        noteCancelled();
        return false;
    }
    if (!outcome.exited)
    {
        lastError = "The MP3 encoder crashed (signal " + juce::String(outcome.signal) + ")"
                    + (lastLine(outcome.output).isNotEmpty() ? ": " + lastLine(outcome.output) : juce::String());
        return false;
    }
    // An exit code of 0 that leaves an empty target still counts as a failure.
    if (outcome.exitCode != 0 || target.getSize() <= 0)
    {
        lastError =
            "The MP3 encoder failed (exit code " + juce::String(outcome.exitCode) + "): " + lastLine(outcome.output);
        return false;
    }
    return true;
}

void NVExport::noteCancelled()
{
    cancelled = true;
    lastError = "The export was cancelled.";
}

void NVExport::reapEncoders()
{
    const juce::ScopedLock sl(encoderLock);
    // The walk goes backwards, so removing an entry does not skip the one after it.
    for (int i = runningEncoders.size(); --i >= 0;)
        if (!runningEncoders[i]->isRunning()) // collects an encoder that has ended
            runningEncoders.remove(i);
}
