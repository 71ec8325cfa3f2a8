#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

// Measures the round trip of the audio device: a test signal (a maximum-length
// sequence) goes out of the first output channels and is recorded back on the
// first input channel, through a cable, a loopback connection or a microphone
// in front of the speakers. The delay is where the recording correlates best
// with the signal, to the sample; a level-independent correlation tells an
// echo of the signal from noise or silence.
//
// The measurement adds a callback of its own to the device manager for about
// a second and waits for it on the calling thread; the engine stops playback
// before it. The callback only copies between buffers made beforehand.
class NVLatencyCalibration
{
public:
    struct Result
    {
        bool ok = false;
        juce::String error;        // why it failed, for the user
        double sampleRate = 0.0;   // of the device measured
        int roundTrip = 0;         // samples from a sample played to its echo recorded
        int reported = 0;          // the device's own latency report that takes skip already, in samples
        float correlation = 0.0f;  // of the echo with the signal, 0 to 1
        float clarity = 0.0f;      // the correlation's peak over its RMS
        int additionalLatency = 0; // roundTrip - reported, in whole milliseconds
    };

    // Where `capture` holds `signal` best: the delay in samples; the
    // correlation there normalised by both energies (1 for an exact, scaled
    // copy, whatever its gain or sign); and its clarity, the peak over the RMS
    // of the correlation at every delay tried (a few for noise or silence, tens
    // for an echo even below the noise). Delays from 0 to captureLength -
    // signalLength are tried. A delay of -1 when the capture is silent.
    struct Delay
    {
        int samples = -1;
        float correlation = 0.0f;
        float clarity = 0.0f;
    };
    static Delay findDelay(const std::vector<float>& signal, const std::vector<float>& capture);

    // A maximum-length sequence of 2^order - 1 samples of +-amplitude.
    static std::vector<float> makeTestSignal(int order = 13, float amplitude = 0.5f);

    // The smallest clarity taken as the signal's echo.
    static constexpr float minimumClarity = 10.0f;

    explicit NVLatencyCalibration(juce::AudioDeviceManager& devices);

    // Plays the signal, records it back and measures. Needs a running device
    // with at least one input and one output channel. `reported` is the latency
    // in samples that takes already skip: the device's own report, as the
    // recorder took it when the device started.
    Result run(int reported, int timeoutMs = 5000);

private:
    juce::AudioDeviceManager& devices;
};
