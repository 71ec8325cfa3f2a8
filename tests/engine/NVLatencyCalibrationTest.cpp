/*
 * Tests of the latency measurement, using only synthetic captures. A test signal is built and
 * checked to be a maximum length sequence. Then echo() fakes what a device would record, and
 * findDelay must recover the delay exactly while reporting a clarity at or above minimumClarity.
 * Silence and noise must stay below that threshold. A device manager that was never opened makes
 * run() fail with a fixed message.
 */
#include "engine/NVLatencyCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    // What a device would record: silence, the signal's echo after `delay`
    // samples at `gain`, white noise of `noise` RMS and a 50 Hz hum.
    std::vector<float> echo(const std::vector<float>& signal, int length, int delay, float gain, float noise, float hum)
    {
        std::vector<float> out((size_t) length, 0.0f);
        // The generator has a fixed seed, so every capture gets the same noise and a failure can
        // be repeated.
        std::mt19937 random(1234);
        std::normal_distribution<float> gauss(0.0f, 1.0f);
        for (int i = 0; i < length; ++i)
        {
            const int k = i - delay;
            // Samples before the delay and after the signal ends get only noise and hum, so the
            // echo sits inside silence on both sides.
            if (k >= 0 && k < (int) signal.size())
                out[(size_t) i] += gain * signal[(size_t) k];
            // The hum is a 50 Hz sine computed at 44100 Hz, so it repeats every 882 samples and
            // adds a strong periodic component for the correlation to ignore.
            out[(size_t) i] +=
                noise * gauss(random) + hum * std::sin(2.0f * 3.14159265f * 50.0f * (float) i / 44100.0f);
        }
        return out;
    }
}

TEST(LatencyCalibration, TheTestSignalIsAMaximumLengthSequence)
{
    for (int order : { 10, 13, 16 })
    {
        const auto signal = NVLatencyCalibration::makeTestSignal(order, 0.5f);
        // Example: order 10 gives 1023 samples.
        ASSERT_EQ(signal.size(), (size_t) (1 << order) - 1);
        // Its circular autocorrelation is N at lag 0 and -1 at every other lag.
        const int n = (int) signal.size();
        for (int lag : { 0, 1, 2, 77, n / 2, n - 1 })
        {
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += (signal[(size_t) i] * 2.0) * (signal[(size_t) ((i + lag) % n)] * 2.0);
            EXPECT_NEAR(sum, lag == 0 ? n : -1.0, 1.0e-6) << order << " lag " << lag;
        }
    }
}

TEST(LatencyCalibration, TheDelayIsFoundToTheSampleWhateverTheGainAndNoise)
{
    const auto signal = NVLatencyCalibration::makeTestSignal();
    struct Case
    {
        int delay;
        float gain;
        float noise; // RMS, against the signal's 0.5
        float hum;
    };
    const Case cases[] = {
        { 0, 1.0f, 0.0f, 0.0f },       { 1, 1.0f, 0.0f, 0.0f },
        { 137, 0.01f, 0.0f, 0.0f },    { 1031, -0.7f, 0.0f, 0.0f }, // inverted
        { 2211, 0.05f, 0.05f, 0.0f },                               // noise as loud as the echo
        { 4099, 0.02f, 0.06f, 0.0f },                               // noise three times louder
        { 517, 0.1f, 0.02f, 0.3f },                                 // a hum louder than the echo
        { 30000, 1.0f, 0.001f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.delay);
        // The capture is a second longer than the signal, so even the 30000-sample delay still
        // holds the whole echo.
        const auto capture = echo(signal, 44100 + (int) signal.size(), c.delay, c.gain, c.noise, c.hum);
        const auto found = NVLatencyCalibration::findDelay(signal, capture);
        // Delay 0 and delay 1 check both edges of the search range, and the negative gain checks
        // that an inverted echo is still found.
        EXPECT_EQ(found.samples, c.delay);
        EXPECT_GE(found.clarity, NVLatencyCalibration::minimumClarity);
    }
}

TEST(LatencyCalibration, SilenceOrNoiseIsNoEcho)
{
    const auto signal = NVLatencyCalibration::makeTestSignal();
    struct Case
    {
        const char* what;
        float noise;
        float hum;
    };
    const Case cases[] = { { "silence", 0.0f, 0.0f }, { "noise", 0.3f, 0.0f }, { "hum", 0.0f, 0.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto capture = echo(signal, 20000 + (int) signal.size(), 0, 0.0f, c.noise, c.hum);
        const auto found = NVLatencyCalibration::findDelay(signal, capture);
        EXPECT_LT(found.clarity, NVLatencyCalibration::minimumClarity);
        if (c.noise == 0.0f && c.hum == 0.0f)
        {
            // Only pure silence must report -1 samples; with noise or hum present, only the low
            // clarity is checked.
            EXPECT_EQ(found.samples, -1);
        }
    }
    // A capture of 100 samples is shorter than the test signal, so there is no full echo to look
    // for.
    EXPECT_EQ(NVLatencyCalibration::findDelay(signal, std::vector<float>(100, 0.1f)).samples, -1); // too short
}

TEST(LatencyCalibration, WithoutARunningDeviceNothingIsMeasured)
{
    juce::AudioDeviceManager devices; // never opened
    // A default-constructed manager has no current device, which is the case run() has to reject.
    const auto result = NVLatencyCalibration(devices).run(0, 100);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "No audio device is running.");
}
