#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

class NVPlayHead;
class NVSong;
class NVTrack;

// Playback modes of the engine.
enum TLPlaybackMode
{
    kStopped = 0,
    kPlaying = 1,     // records when an audio track is armed
    kPreviewing = 2,  // an editor's preview buffer
    kAuditioning = 3, // as previewing
    kPlayingNoRecord = 4
};

// The engine's playback state and its audio callback: turns each device block
// into a tick range, renders the song into it, applies the master volume and
// measures the levels.
//
// The callback allocates nothing, never waits on a lock and touches no file.
// Everything it reads is atomic or published whole (see NVCallbackFence);
// what it cannot do itself, such as resetting sound engines when a preview
// ends, it leaves as a request for the message thread.
class NVPlayback
{
public:
    static constexpr int levelRingSize = 1024;

    NVPlayback() = default;

    // The callback's work for one block of the device.
    void renderBlock(const juce::AudioSourceChannelInfo& info, NVSong* song);

    // Stores the mode (either thread). The engine does the rest of a change.
    void setMode(TLPlaybackMode newMode) { mode = newMode; }
    TLPlaybackMode getMode() const { return mode.load(); }
    // Set by the callback when it stopped a preview that ended: the sound
    // engines are to be reset on the message thread. Reading clears it.
    bool takeResetRequest() { return resetRequested.exchange(false); }

    void setProcessLocked(bool locked) { processLocked = locked; }
    bool isProcessLocked() const { return processLocked.load(); }

    void prepare(double newSampleRate, int newBlockSize);
    double getSampleRate() const { return sampleRate.load(); }
    int getBlockSize() const { return blockSize.load(); }

    // Position: samples, last rendered tick and beats move together.
    juce::uint64 getPlayPosition() const { return playPosition.load(); }
    juce::int64 getLastTick() const { return lastTick.load(); }
    double getPositionInBeats() const { return positionInBeats.load(); }
    void setPosition(juce::uint64 samples, juce::int64 tick, double beats);

    int getMasterLevel() const { return masterLevel.load(); }
    void setMasterLevel(int level) { masterLevel = level; }

    // A buffer that an editor lends for modes 2 and 3 (not owned; null for
    // none). Returns once no block reads the buffer it replaces, which its
    // owner may then free.
    void setPreviewBuffer(const juce::AudioBuffer<float>* buffer);
    const juce::AudioBuffer<float>* getPreviewBuffer() const { return previewBuffer.load(); }

    // Auditioning (modes 2 and 3 without a preview buffer): the audition track is
    // rendered from the loop-editor tick at the audition play head's tempo, and
    // the tick advances while the mode lasts.
    void setAudition(NVTrack* track, const NVPlayHead* head)
    {
        auditionTrack = track;
        auditionHead = head;
    }
    double getLoopEditorTick() const { return loopEditorTick.load(); }
    void setLoopEditorTick(double tick) { loopEditorTick = tick; }

    // Recording: the armed audio track (-1 for none) and the ticks it records between.
    void setRecordingTrack(int track) { recordingTrack = track; }
    int getRecordingTrack() const { return recordingTrack.load(); }
    void setRecordingTicks(juce::int64 start, juce::int64 stop)
    {
        recordingStartTick = start;
        recordingStopTick = stop;
    }
    juce::int64 getRecordingStartTick() const { return recordingStartTick.load(); }
    juce::int64 getRecordingStopTick() const { return recordingStopTick.load(); }
    // Set when a block reaches the recording start; the recorder watches it.
    bool recorderShouldRun() const { return recorderStarted.load(); }
    // Where in that block the start tick lies, in samples from the block's start
    // (0 when playback began past it).
    int getRecorderStartOffset() const { return recorderStartOffset.load(); }
    void clearRecorderStart() { recorderStarted = false; }

    // The input level ring: the mean absolute input over each run of samplesPerEntry frames.
    void setSamplesPerLevelEntry(int samples)
    {
        samplesPerEntry = juce::jmax(1, samples);
        resetLevelRing();
    }
    float getLevelRingEntry(int i) const { return levelRing[(size_t) (i & (levelRingSize - 1))].load(); }
    int getLevelRingIndex() const { return levelIndex.load(); }
    // Empties the ring; the callback starts a new entry with its next block.
    void resetLevelRing();

private:
    // One piece of a block, at most NVTrack::maxBlockSize samples long.
    // `pieceStart` is where it lies in the device block.
    void renderPiece(juce::AudioBuffer<float>& out, int pieceStart, NVSong* song);
    void renderPreview(juce::AudioBuffer<float>& out);
    void renderAudition(juce::AudioBuffer<float>& out);
    void feedLevelRing(const juce::AudioBuffer<float>& input);
    // Before the block is rendered: notes where the take starts and feeds the level ring.
    void noteRecordingStart(const juce::AudioBuffer<float>& input, NVSong* song, int pieceStart);

    std::atomic<TLPlaybackMode> mode { kStopped };
    std::atomic<bool> processLocked { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };
    std::atomic<juce::uint64> playPosition { 0 };
    std::atomic<juce::int64> lastTick { 0 };
    std::atomic<double> positionInBeats { 0.0 };
    std::atomic<int> masterLevel { 0 };
    std::atomic<const juce::AudioBuffer<float>*> previewBuffer { nullptr };
    NVTrack* auditionTrack = nullptr;
    const NVPlayHead* auditionHead = nullptr;
    std::atomic<double> loopEditorTick { 0.0 };

    std::atomic<int> recordingTrack { -1 };
    std::atomic<juce::int64> recordingStartTick { 0 };
    std::atomic<juce::int64> recordingStopTick { 0 };
    std::atomic<bool> recorderStarted { false };
    std::atomic<int> recorderStartOffset { 0 };

    std::array<std::atomic<float>, levelRingSize> levelRing {};
    std::atomic<int> levelIndex { 0 };
    std::atomic<int> samplesPerEntry { 441 };
    std::atomic<bool> levelRestart { true };
    int countdown = 441;   // the callback's
    float levelSum = 0.0f; // the callback's
};
