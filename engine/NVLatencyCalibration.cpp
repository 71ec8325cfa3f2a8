/*
 * Measures the device round trip by playing a maximum-length sequence and finding it again in what
 * the first input records. run() checks that a device runs with input and output channels, then
 * adds a LoopCallback to the device manager. That callback plays the signal after a lead of
 * silence and fills its capture buffer, while run() polls it from the calling thread until the
 * buffer is full, the device stops or a deadline passes. Once the callback is removed, findDelay()
 * scans the capture past the lead, and its delay and clarity decide the result.
 */
#include "engine/NVLatencyCalibration.h"

#include <atomic>
#include <cmath>

namespace
{
    // Plays the signal after a lead of silence and records the first input
    // channel into a buffer made beforehand, until the buffer is full.
    class LoopCallback : public juce::AudioIODeviceCallback
    {
    public:
        // The capture buffer is sized and zeroed here, so the audio callback never allocates.
        LoopCallback(const std::vector<float>& testSignal, int leadSamples, int captureLength)
            : signal(testSignal)
            , lead(leadSamples)
            , capture((size_t) captureLength, 0.0f)
        {
        }

        void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                              int numOutputs, int numSamples,
                                              const juce::AudioIODeviceCallbackContext&) override
        {
            // Input and output share one position: output sample k of the signal lands at capture
            // index lead + k, so an echo at capture index lead + k + d means a delay of d.
            const int position = written.load();
            const int length = (int) signal.size();
            for (int c = 0; c < numOutputs; ++c)
            {
                if (outputs[c] == nullptr)
                    continue;
                for (int i = 0; i < numSamples; ++i)
                {
                    const int k = position + i - lead;
                    outputs[c][i] = k >= 0 && k < length ? signal[(size_t) k] : 0.0f;
                }
            }
            // Once the capture is full, room is 0 and written stops growing, so later blocks
            // output silence because their signal index is past the signal's end.
            const int room = juce::jmax(0, (int) capture.size() - position);
            const int count = juce::jmin(room, numSamples);
            if (numInputs > 0 && inputs[0] != nullptr && count > 0)
                std::copy(inputs[0], inputs[0] + count, capture.begin() + position);
            if (numInputs > 0 && inputs[0] != nullptr)
                hadInput = true;
            written = position + count;
        }
        void audioDeviceAboutToStart(juce::AudioIODevice*) override {}
        // Lets run() stop waiting at once when the device shuts down instead of running to the
        // deadline.
        void audioDeviceStopped() override { stopped = true; }

        bool isFull() const { return written.load() >= (int) capture.size(); }

        const std::vector<float>& signal;
        const int lead;
        std::vector<float> capture;
        std::atomic<int> written { 0 };
        std::atomic<bool> hadInput { false };
        std::atomic<bool> stopped { false };
    };
}

std::vector<float> NVLatencyCalibration::makeTestSignal(int order, float amplitude)
{
    // Feedback taps of maximal-length shift registers.
    struct Taps
    {
        int order;
        std::vector<int> taps;
    };
    static const Taps table[] = {
        { 10, { 10, 7 } },         { 12, { 12, 11, 10, 4 } }, { 13, { 13, 12, 11, 8 } },
        { 14, { 14, 13, 12, 2 } }, { 15, { 15, 14 } },        { 16, { 16, 15, 13, 4 } },
    };
    // An order that is not in the table falls back to the order-13 entry.
    const Taps* chosen = &table[2];
    for (const auto& t : table)
        if (t.order == order)
            chosen = &t;

    const int n = chosen->order;
    std::vector<float> signal;
    signal.reserve((size_t) ((1 << n) - 1));
    // The register needs a nonzero seed, since an all-zero register would stay zero forever; from
    // 1 it passes through every other state once, so order 13 gives 8191 samples.
    unsigned state = 1;
    for (int i = 0; i < (1 << n) - 1; ++i)
    {
        signal.push_back((state & 1u) != 0 ? amplitude : -amplitude);
        unsigned bit = 0;
        for (int tap : chosen->taps)
            bit ^= (state >> (n - tap)) & 1u;
        state = (state >> 1) | (bit << (n - 1));
    }
    return signal;
}

NVLatencyCalibration::Delay NVLatencyCalibration::findDelay(const std::vector<float>& signal,
                                                            const std::vector<float>& capture)
{
    Delay best;
    const int n = (int) signal.size();
    const int lags = (int) capture.size() - n + 1;
    if (n == 0 || lags <= 0)
        return best;

    double signalEnergy = 0.0;
    for (float s : signal)
        signalEnergy += (double) s * s;
    // The capture's energy under the signal at each lag, kept as a running sum.
    double window = 0.0;
    for (int i = 0; i < n; ++i)
        window += (double) capture[(size_t) i] * capture[(size_t) i];

    double bestScore = 0.0, sumOfSquares = 0.0;
    for (int lag = 0; lag < lags; ++lag)
    {
        if (lag > 0)
        {
            const double leaving = capture[(size_t) (lag - 1)], entering = capture[(size_t) (lag + n - 1)];
            // The running sum is clamped at 0 because floating-point subtraction can drift
            // slightly negative.
            window = juce::jmax(0.0, window - leaving * leaving + entering * entering);
        }
        // Silent windows are skipped because the normalisation would divide by about zero.
        if (window <= 1.0e-12)
            continue;
        const float* c = capture.data() + lag;
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += signal[(size_t) i] * c[i];
        // Normalising by both energies makes gain and sign irrelevant: a copy scaled by g gives
        // sum gE and window g²E, so the score is |g|E / (E·|g|) = 1.
        const double score = std::abs((double) sum) / std::sqrt(signalEnergy * window);
        sumOfSquares += score * score;
        if (score > bestScore)
        {
            bestScore = score;
            best.samples = lag;
        }
    }
    // Rounding can push the score just above 1.
    best.correlation = (float) juce::jmin(1.0, bestScore);
    if (sumOfSquares > 0.0)
        best.clarity = (float) (bestScore / std::sqrt(sumOfSquares / lags));
    return best;
}

NVLatencyCalibration::NVLatencyCalibration(juce::AudioDeviceManager& deviceManager)
    : devices(deviceManager)
{
}

NVLatencyCalibration::Result NVLatencyCalibration::run(int reported, int timeoutMs)
{
    Result result;
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr || !device->isPlaying() || device->getCurrentSampleRate() <= 0.0)
    {
        result.error = "No audio device is running.";
        return result;
    }
    if (device->getActiveInputChannels().isZero() || device->getActiveOutputChannels().isZero())
    {
        result.error = "The audio device \"" + device->getName() + "\" needs an input and an output channel.";
        return result;
    }

    const double rate = device->getCurrentSampleRate();
    result.sampleRate = rate;
    result.reported = reported;

    // Delays up to a second, or eight device blocks when they are longer.
    const auto signal = makeTestSignal();
    // At 48000 Hz the lead is 4800 samples; with 512-sample blocks maxDelay is max(48000, 4096) =
    // 48000, so the capture holds 4800 + 48000 + 8191 = 60991 samples.
    const int lead = (int) (0.1 * rate);
    const int maxDelay = juce::jmax((int) rate, 8 * device->getCurrentBufferSizeSamples());
    LoopCallback loop(signal, lead, lead + maxDelay + (int) signal.size());

    // The callback is removed before return because it reads buffers owned by this stack frame.
    devices.addAudioCallback(&loop);
    // The deadline is the capture's playing time (about 1271 ms in that example) plus timeoutMs.
    const auto deadline = juce::Time::getMillisecondCounter()
                          + (juce::uint32)(1000.0 * (double) loop.capture.size() / rate) + (juce::uint32) timeoutMs;
    while (!loop.isFull() && !loop.stopped.load() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep(10);
    devices.removeAudioCallback(&loop);

    // The buffer is short when the device stopped or the deadline passed.
    if (!loop.isFull())
    {
        result.error = "The audio device \"" + device->getName() + "\" stopped calling back during the measurement.";
        return result;
    }

    // Only what came back after the signal started can be its echo.
    const std::vector<float> echo(loop.capture.begin() + lead, loop.capture.end());
    // The echo holds maxDelay + signal length samples, so findDelay tries delays from 0 to
    // maxDelay.
    const auto delay = findDelay(signal, echo);
    result.correlation = delay.correlation;
    result.clarity = delay.clarity;
    // A delay of -1 means every window was silent.
    if (!loop.hadInput.load() || delay.samples < 0)
    {
        result.error = "No test signal came back: the input was silent. Connect the outputs to the inputs (or "
                       "hold the microphone to the speakers) and try again.";
        return result;
    }
    if (delay.clarity < minimumClarity)
    {
        result.error = "The test signal did not come back clearly (clarity " + juce::String(delay.clarity, 1)
                       + ", at least " + juce::String(minimumClarity, 0)
                       + " needed). Connect the outputs to the inputs (or hold the microphone to the speakers), turn "
                         "the input up and try again.";
        return result;
    }

    result.ok = true;
    result.roundTrip = delay.samples;
    // For example, a round trip of 1200 samples with 960 reported at 48000 Hz gives 240 samples,
    // which is 5 ms.
    result.additionalLatency = juce::roundToInt((result.roundTrip - result.reported) * 1000.0 / rate);
    return result;
}
