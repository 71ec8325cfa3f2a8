#pragma once
#include "engine/NVCallbackFence.h"
#include "engine/NVLoop.h"
#include "engine/NVRenderState.h"
#include "model/TWRuntimeTrackSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class NVInstrument;
class TWRhythmicSequence;

// A track of the run-time song: the events or clips it renders, the loops laid
// on it, its instrument, its sound engine and its mix settings.
//
// Threads: the message thread builds the events (addMessage) and publishes
// them whole (publishEvents); the audio callback reads only what is published.
// Mix settings are atomic. The sound engine and the render buffers are
// changed under the track lock, which the callback only tries: a track whose
// lock is held sits that block out.
class NVTrack : public TWRuntimeTrackSink
{
public:
    // The largest block the render buffers hold without being resized.
    static constexpr int maxBlockSize = 4096;

    explicit NVTrack(int trackIndex = 0);
    ~NVTrack() override;

    virtual void clearEvents();
    // Renders the events between two ticks into the buffer; the base renders nothing.
    virtual void processSlice(juce::int64 fromTick, juce::int64 toTick, juce::AudioBuffer<float>& buffer,
                              juce::MidiBuffer& midi);
    virtual bool isAudioTrack() const { return false; }
    virtual void allNotesOff(juce::AudioBuffer<float>& buffer);

    // Audio thread: renders the track's part of a block whose first sample is
    // `samplePosition` (ticks [fromTick, toTick) for its events) and adds it
    // to `out`. Allocates nothing and never waits.
    void renderInto(juce::int64 fromTick, juce::int64 toTick, juce::uint64 samplePosition,
                    juce::AudioBuffer<float>& out);

    // Loops ---------------------------------------------------------------
    int addLoop(TWRhythmicSequence* item, const juce::String& name, int start, int end);
    NVLoop* getLoop(int i) const;
    int getNumLoops() const { return (int) loops.size(); }
    NVLoop* getLoopAt(int quarterBeat) const;
    int getNextFreeSignature(int from, int length) const;
    void clearAllLoops() { loops.clear(); }

    // Events --------------------------------------------------------------
    // Adds to the events being built; playback hears them once published.
    int addMessage(const juce::MidiMessage& message);
    int addMessage(juce::int64 tick, int status, int note, int velocity);
    // Hands the events built so far (and, on audio tracks, the clips) to the
    // audio callback in one step.
    virtual void publishEvents();

    // What a composition track adds when it regenerates the events: notes on
    // channel 1, other messages as they are, audio loops on audio tracks only.
    void AddMIDIEvent(long long tick, int status, int data1, int data2) override;
    void AddMIDIMessage(long long tick, const std::uint8_t* data, std::size_t size) override;
    bool AddAudioLoop(std::uint64_t start, std::uint64_t end, const std::string& path) override;
    int GetClipSampleRate() const override { return clipSampleRate; }
    void setClipSampleRate(int rate) { clipSampleRate = rate; }
    // The row names of the track's sound engine, by which the strokes of older
    // songs find their notes (message thread).
    void setStrokeNames(const juce::StringArray& names) { strokeNames = names; }
    int GetStrokeNote(const std::string& name) const override;
    // The events being built (message thread).
    const juce::MidiMessageSequence& getEvents() const { return events; }
    // The events playback reads (null before the first publishEvents).
    const NVEventList* getPublishedEvents() const { return published.get(); }

    // Sound engine and effects ----------------------------------------------
    // Installs a sound engine, prepared when the sample rate is above 0; the
    // previous one is stopped and deleted, except on the audition track,
    // whose engines are lent.
    void setPlugin(juce::AudioPluginInstance* instance, double sampleRate, int blockSize);
    juce::AudioPluginInstance* getPlugin() const { return plugin.load(); }
    juce::CriticalSection& getLock() { return lock; }
    // Prepares the engine, the buffers and the effects; the callback does not render the track meanwhile.
    virtual void prepareToPlay(double sampleRate, int blockSize);
    // Cuts every sounding note of the engine (message thread).
    void resetEngine();
    // Lets the engine and the effects take parameter changes made while no
    // block ran (message thread, while the audio callback does not render the
    // track), so that their state holds them.
    void settleParameters();
    // The block size plug-ins are prepared for: the largest they are given.
    static int pluginBlockSize(int blockSize) { return juce::jmax(blockSize, maxBlockSize); }
    // Effects are prepared by the caller; each change publishes a new chain.
    void addEffect(juce::AudioPluginInstance* instance);
    juce::AudioPluginInstance* getEffect(int i) const;
    int getNumEffects() const;
    void removeEffect(int i);
    // Swaps effects i and i + 1; false when either is missing.
    bool swapEffects(int i);
    // Audio thread: runs the effect chain on the buffer, in place.
    void processEffects(juce::AudioBuffer<float>& buffer);

    // Plain settings --------------------------------------------------------
    int getIndex() const { return index; }
    void setIndex(int i) { index = i; }
    float getVolume() const { return volume.load(); }
    void setVolume(float v) { volume = v; }
    float getPan() const { return pan.load(); }
    void setPan(float p) { pan = p; }
    bool isMuted() const { return mute.load(); }
    void setMute(bool m) { mute = m; }
    bool isSolo() const { return solo.load(); }
    void setSolo(bool s) { solo = s; }
    int getPitchShift() const { return pitchShift.load(); }
    void setPitchShift(int semitones) { pitchShift = semitones; }
    NVInstrument* getInstrument() const { return instrument.load(); }
    void setInstrument(NVInstrument* i) { instrument = i; }
    const juce::String& getCaption() const { return caption; }
    void setCaption(const juce::String& c) { caption = c; }
    int getLevel() const { return level.load(); }
    void setLevel(int l) { level = l; }

protected:
    // Sizes the render buffers (under the lock).
    void sizeScratch(int channels, int samples);
    // The channels the track renders into and how many of them are output.
    virtual int renderChannels(int outputChannels, int& outputs) const;

    int index = 0;
    std::atomic<float> volume { 1.0f };
    std::atomic<float> pan { 0.5f };
    std::atomic<bool> mute { false };
    std::atomic<bool> solo { false };
    std::atomic<int> pitchShift { 0 };
    std::atomic<NVInstrument*> instrument { nullptr };
    std::atomic<juce::AudioPluginInstance*> plugin { nullptr }; // owned unless this is the audition track
    juce::CriticalSection lock;
    juce::MidiMessageSequence events;   // being built
    NVPublished<NVEventList> published; // what the callback plays
    NVPublished<NVEffectChain> effects;
    std::vector<std::unique_ptr<NVLoop>> loops;
    juce::String caption;
    std::atomic<int> level { 0 };

    // Render buffers, changed only under the lock.
    juce::AudioBuffer<float> scratch;
    int scratchChannels = 0;
    int scratchSamples = 0;
    NVBlockMidi midiScratch;
    juce::MidiBuffer noMidi;
    juce::uint64 blockPosition = 0; // the audio thread's: the first sample of the block being rendered
    int preparedBlockSize = 512;
    double preparedRate = 0.0;
    int clipSampleRate = 44100;
    juce::StringArray strokeNames;

private:
    bool ownsPlugin() const { return index != -1; }
    void publishEffects(std::vector<NVEffectChain::Effect> chain);

    JUCE_DECLARE_NON_COPYABLE(NVTrack)
};
