/*
 * Runs the audio callback. renderBlock picks by mode between silence, passing the device input
 * through, a preview or audition, or the song rendered in pieces of at most NVTrack::maxBlockSize
 * samples. Each song piece turns its end sample into an end tick at the song tempo, renders from
 * the last rendered tick, and advances samples, ticks and beats together. While recording, each
 * piece first takes the device input for the level ring and the take's start offset. Fields shared
 * with the message thread are atomic; countdown and levelSum are used only by the callback.
 */
#include "engine/NVPlayback.h"

#include "engine/NVCallbackFence.h"
#include "engine/NVPlayHead.h"
#include "engine/NVSong.h"
#include "engine/NVTimeUnits.h"

#include <cmath>

void NVPlayback::prepare(double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
}

void NVPlayback::setPosition(juce::uint64 samples, juce::int64 tick, double beats)
{
    playPosition = samples;
    lastTick = tick;
    positionInBeats = beats;
}

void NVPlayback::setPreviewBuffer(const juce::AudioBuffer<float>* buffer)
{
    // The fence is waited on only when the buffer actually changes, so passing the current buffer
    // again returns at once.
    if (previewBuffer.exchange(buffer) != buffer)
        NVCallbackFence::global().synchronise();
}

void NVPlayback::resetLevelRing()
{
    for (auto& entry : levelRing)
        entry = 0.0f;
    levelIndex = 0;
    // The callback resets its own countdown and sum when it sees this flag, since those two fields
    // are not atomic.
    levelRestart = true;
}

void NVPlayback::feedLevelRing(const juce::AudioBuffer<float>& input)
{
    const int perEntry = samplesPerEntry.load();
    if (levelRestart.exchange(false))
    {
        countdown = perEntry;
        levelSum = 0.0f;
    }
    const int channels = input.getNumChannels();
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        for (int c = 0; c < channels; ++c)
            levelSum += std::abs(input.getSample(c, i));
        if (--countdown <= 0)
        {
            const int index = levelIndex.load();
            levelRing[(size_t) index] = levelSum / (float) perEntry;
            // The index wraps at 1024 entries; readers mask theirs with levelRingSize - 1.
            levelIndex = (index + 1) % levelRingSize;
            countdown = perEntry;
            levelSum = 0.0f;
        }
    }
}

void NVPlayback::renderAudition(juce::AudioBuffer<float>& out)
{
    auto* track = auditionTrack;
    const double rate = sampleRate.load();
    if (track == nullptr || rate <= 0.0)
        return;
    const int n = out.getNumSamples();
    const double tempo = auditionHead != nullptr ? auditionHead->getTempo() : 120.0;
    const double from = loopEditorTick.load();
    // Ticks advance at 480 per beat. At 120 bpm, 48000 Hz and 512 samples, that is 480 * 2 * 512 /
    // 48000 = 10.24 ticks.
    const double to = from + 480.0 * (tempo / 60.0) * n / rate;
    // The engine renders every block; only the events wait for a whole tick.
    track->renderInto((juce::int64) from, (juce::int64) to, 0, out);
    // The fraction is kept in the double, so blocks shorter than a tick still add up to whole
    // ticks over later blocks.
    loopEditorTick = to;
}

void NVPlayback::renderPreview(juce::AudioBuffer<float>& out)
{
    out.clear();
    const auto* preview = previewBuffer.load();
    if (preview == nullptr || preview->getNumChannels() == 0)
    {
        renderAudition(out);
        return;
    }

    const int n = out.getNumSamples();
    const auto length = (juce::uint64) preview->getNumSamples();
    const auto position = playPosition.load();
    if (position < length)
    {
        const int count = (int) juce::jmin((juce::uint64) n, length - position);
        for (int c = 0; c < out.getNumChannels(); ++c)
        {
            // Output channels beyond the preview's channels copy its channel 0, so a mono preview
            // fills every output.
            const int source = c < preview->getNumChannels() ? c : 0;
            out.copyFrom(c, 0, *preview, source, (int) position, count);
        }
    }
    const auto next = position + (juce::uint64) n;
    // The test is strictly greater than. A block ending exactly at the end leaves the position
    // equal to the length, the next block copies nothing, and only that block stops the preview.
    if (next > length)
    {
        // Stopped here; the sound engines are reset by the message thread.
        mode = kStopped;
        resetRequested = true;
        // Samples and beats return to 0, while the last rendered tick is kept.
        setPosition(0, lastTick.load(), 0.0);
    }
    else
    {
        playPosition = next;
    }
}

void NVPlayback::noteRecordingStart(const juce::AudioBuffer<float>& input, NVSong* song, int pieceStart)
{
    // The sample heard at the start tick, placed as setCurrentPos places the cursor.
    const double tempo = song != nullptr && song->getTempo() > 0 ? (double) song->getTempo() : 120.0;
    // A negative sample count for the start tick is clamped to 0.
    const auto startSample = (juce::uint64) juce::jmax(
        0, NVTimeUnits::samplesFromTicks(recordingStartTick.load(), sampleRate.load(), tempo));
    const auto position = playPosition.load();
    const auto tick = (juce::int64)(480.0 * positionInBeats.load());
    const auto stop = recordingStopTick.load();
    // Nothing is noted before this piece reaches the start sample, or once the tick passes a stop
    // of 1 or more; a stop below 1 sets no end.
    if (position + (juce::uint64) input.getNumSamples() <= startSample || (stop >= 1 && tick >= stop))
        return;
    if (!recorderStarted.load())
    {
        // The offset is counted from the device block's start: pieceStart plus the distance into
        // this piece, or just pieceStart when playback began past the start.
        recorderStartOffset = pieceStart + (startSample > position ? (int) (startSample - position) : 0);
        recorderStarted = true;
    }
    feedLevelRing(input);
}

void NVPlayback::renderPiece(juce::AudioBuffer<float>& out, int pieceStart, NVSong* song)
{
    const int n = out.getNumSamples();
    if (mode.load() == kPlaying && recordingTrack.load() > 0)
        noteRecordingStart(out, song, pieceStart); // the device input, before the song replaces it

    out.clear();
    const double rate = sampleRate.load();
    if (song == nullptr || rate <= 0.0)
        return;

    const auto position = playPosition.load();
    const double seconds = (double) (position + (juce::uint64) n) / rate;
    // The end tick is 480 per beat of the total elapsed time, rounded to the nearest tick. For
    // example, 96000 samples at 48000 Hz and 120 bpm is 2 s, which gives 1920.
    const auto endTick = (juce::int64) std::llround(480.0 * (song->getTempo() / 60.0) * seconds);
    const auto from = lastTick.load();
    // Every block renders its audio; a block that does not reach the next
    // tick plays no events but lets the sound engines ring on.
    song->processSlice(from, juce::jmax(from, endTick), position, out);

    // The tick never moves back, even when a tempo drop puts endTick before it; the beats are
    // derived from this tick.
    lastTick = juce::jmax(from, endTick);
    playPosition = position + (juce::uint64) n;
    positionInBeats = (double) lastTick.load() / 480.0;
    out.applyGain(song->getVolume());
    // The master meter runs from 0 to 70, read from channel 0 after the master volume is applied.
    masterLevel = juce::jmin(70, (int) (out.getMagnitude(0, n) * 70.0f));
}

void NVPlayback::renderBlock(const juce::AudioSourceChannelInfo& info, NVSong* song)
{
    auto& device = *info.buffer;
    const int n = info.numSamples;
    // A view of the block's region of the device buffer (no allocation for up to 32 channels).
    juce::AudioBuffer<float> out(device.getArrayOfWritePointers(), device.getNumChannels(), info.startSample, n);

    // While processing is locked, the block is silenced and no position, tick or level moves.
    if (processLocked.load())
    {
        out.clear();
        return;
    }

    const auto current = mode.load();
    if (current == kStopped)
    {
        if (recordingTrack.load() < 0)
            out.clear(); // otherwise the device input in the buffer passes through
        return;
    }
    if (current == kPreviewing || current == kAuditioning)
    {
        renderPreview(out);
        return;
    }

    // Blocks larger than the tracks' buffers are rendered in pieces.
    for (int done = 0; done < n;)
    {
        const int length = juce::jmin(NVTrack::maxBlockSize, n - done);
        juce::AudioBuffer<float> piece(out.getArrayOfWritePointers(), out.getNumChannels(), done, length);
        renderPiece(piece, done, song);
        done += length;
    }
}
