#pragma once
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <vector>

// Writes the device input into a file while the song plays: a second audio
// callback beside the engine's. Armed with a file on the message thread, it
// starts writing once the engine's callback tells it where the take starts, and hands
// each block to a threaded writer whose own thread, "Audio Recorder Thread",
// puts it on disk.
//
// The take is a mono 16-bit AIFF at the device rate holding the first input
// channel. The device callback never allocates, never touches the file and
// never waits: when arming or stopping holds the lock it lets that block go.
//
// Takes start to the sample. The device calls this callback before the
// engine's in each cycle, so the recorder keeps a copy of the block it has just
// seen: when the engine then finds the take's start inside that block
// (startInCurrentBlock), the next callback writes the rest of the kept block
// before its own. Samples are counted on the recorder's own clock, the number
// of input samples its callback has seen.
class AudioRecorder : public juce::AudioIODeviceCallback
{
public:
    AudioRecorder();
    ~AudioRecorder() override;

    // Stops any take and prepares a new one in `file`: the first `skipSamples`
    // samples from the take's start are dropped (the latency) and at most
    // `maxSamples` are kept after them (0 keeps everything). The file is deleted
    // first; without a running device (sample rate 0) nothing more is done.
    void armRecording(const juce::File& file, int skipSamples, juce::uint64 maxSamples);
    // Ends the take and closes its file; the recorded length in samples
    // (samples received since the take's start minus the latency, at most the
    // maximum; 0 or less for none).
    double stop();

    // Called by the engine's callback once its block reaches the recording start,
    // in the same device cycle as (and after) this recorder's callback: the take
    // begins `offset` samples into that block, and its latency is counted from there.
    void startInCurrentBlock(int offset);
    // True starts the take with the next block the callback sees; false pauses it.
    void setActive(bool shouldBeActive);
    bool isActive() const { return active.load(); }
    // Samples the writer could not take (its buffer was full) since arming:
    // gaps in the take.
    juce::uint64 getLostSamples() const { return lost.load(); }
    bool isRecording() const { return writer != nullptr; }

    // The threaded writer's buffer, in samples, for takes armed from now on (32768 by default).
    void setWriterBufferSize(int samples) { writerBufferSize = juce::jmax(1, samples); }

    double getSampleRate() const { return sampleRate.load(); }
    // The running device's input plus output latency in samples (0 without a device).
    int getDeviceLatency() const { return deviceLatency.load(); }
    juce::uint64 getReceivedSamples() const { return received.load(); }

    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                          float* const* outputChannelData, int numOutputChannels, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    // Writes the part of [begin, end) on the recorder's clock that belongs to the
    // take and has not been written yet; `data` null writes silence.
    void writeRange(const float* data, juce::uint64 begin, juce::uint64 end);

    static constexpr int keptBlockCapacity = 16384;

    juce::TimeSliceThread thread { "Audio Recorder Thread" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> writer; // owned; null when idle
    juce::AudioFormatWriter::ThreadedWriter* activeWriter = nullptr; // the callback's view of it
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> deviceLatency { 0 };
    std::atomic<juce::uint64> received { 0 };
    int skip = 0;
    int writerBufferSize = 32768;
    juce::uint64 maxSamples = 0;
    std::atomic<bool> active { false };
    std::atomic<juce::uint64> lost { 0 };
    // The recorder's clock: where the last block began, where the next begins.
    std::atomic<juce::uint64> blockStart { 0 };
    std::atomic<juce::uint64> clock { 0 };
    std::atomic<juce::uint64> takeStart { 0 }; // on the clock, before the latency
    juce::uint64 writtenTo = 0;                // the callback's: the clock up to which the take is written
    std::vector<float> keptBlock = std::vector<float>((size_t) keptBlockCapacity); // the last block's first channel
    juce::uint64 keptFrom = 0;                                                     // on the clock
    int keptLength = 0;
    juce::CriticalSection lock; // the writer the callback sees, the counts and the active flag

    JUCE_DECLARE_NON_COPYABLE(AudioRecorder)
};
