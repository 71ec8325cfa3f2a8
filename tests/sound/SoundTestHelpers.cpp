/*
 * Offline rendering and measuring tools for the sound-engine tests, all at the fixed rate and
 * block size declared in the header. makeEngine builds and prepares a built-in engine, noteOn
 * builds the MIDI that render sends in its first block, and render collects the stereo output into
 * a Rendered whose peak, RMS and finiteness the tests then check. zeroCrossingHz and pitchHz
 * estimate the frequency of one channel's samples, the first by counting upward zero crossings and
 * the second by autocorrelation.
 */
#include "SoundTestHelpers.h"

#include "sound/NVBuiltinEngineFormat.h"

#include <algorithm>
#include <cmath>

namespace nvtest
{
    std::unique_ptr<juce::AudioPluginInstance> makeEngine(const juce::String& name)
    {
        // The engine is chosen by name; a null result is returned as is, without prepareToPlay.
        auto engine = NVBuiltinEngineFormat::createEngine(name, "/nowhere/" + name + ".vst3");
        if (engine != nullptr)
            engine->prepareToPlay(rate, block);
        return engine;
    }

    float Rendered::peak() const
    {
        return peakBetween(0, (int) left.size());
    }

    // Both ends are clamped to the recorded length, so a range reaching outside the recording just
    // reads fewer samples, and an empty range gives 0.
    float Rendered::peakBetween(int from, int to) const
    {
        float p = 0;
        for (int i = std::max(0, from); i < std::min(to, (int) left.size()); ++i)
            p = std::max({ p, std::abs(left[(size_t) i]), std::abs(right[(size_t) i]) });
        return p;
    }

    // A `to` of -1 means the end of the channel; `from` is not clamped, so callers must keep it
    // inside the recording.
    float Rendered::rms(bool leftChannel, int from, int to) const
    {
        const auto& s = leftChannel ? left : right;
        if (to < 0)
            to = (int) s.size();
        double sum = 0;
        for (int i = from; i < to; ++i)
            sum += (double) s[(size_t) i] * s[(size_t) i];
        // For example samples 0.6 and -0.8 give sqrt((0.36 + 0.64) / 2) ≈ 0.707.
        return to > from ? (float) std::sqrt(sum / (to - from)) : 0.0f;
    }

    bool Rendered::allFinite() const
    {
        auto finite = [](float x) { return std::isfinite(x); };
        return std::all_of(left.begin(), left.end(), finite) && std::all_of(right.begin(), right.end(), finite);
    }

    Rendered render(juce::AudioPluginInstance& engine, const juce::MidiBuffer& events, int blocks)
    {
        Rendered out;
        // The one buffer is reused; clearing it before each block gives the engine silence as
        // input instead of the previous block's output.
        juce::AudioBuffer<float> buffer(2, block);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            // Events go only into the first block, at their own sample positions; later blocks get
            // an empty buffer so nothing is sent twice.
            if (b == 0)
                midi = events;
            buffer.clear();
            engine.processBlock(buffer, midi);
            out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
            out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + block);
        }
        return out;
    }

    Rendered render(juce::AudioPluginInstance& engine, int blocks)
    {
        return render(engine, juce::MidiBuffer(), blocks);
    }

    juce::MidiBuffer noteOn(int note, int velocity, std::vector<std::pair<int, int>> ccs)
    {
        juce::MidiBuffer midi;
        for (const auto& [number, value] : ccs)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, number, value), 0);
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) velocity), 0);
        return midi;
    }

    double zeroCrossingHz(const std::vector<float>& s, int from, int to)
    {
        int first = -1, last = -1, count = 0;
        // Only rising crossings, from at most zero to above zero, are counted.
        for (int i = from + 1; i < to; ++i)
            if (s[(size_t) i - 1] <= 0 && s[(size_t) i] > 0)
            {
                if (first < 0)
                    first = i;
                last = i;
                ++count;
            }
        if (count < 2)
            return 0;
        // The span from the first to the last crossing holds count - 1 periods; e.g. crossings at
        // samples 100 and 541 with count 11 give 10 * 44100 / 441 = 1000 Hz.
        return (count - 1) * rate / (last - first);
    }
} // namespace nvtest

namespace nvtest
{
    double pitchHz(const std::vector<float>& s, int from, int to)
    {
        // At 44.1 kHz the lags run from 22 (2000 Hz) to 882 (50 Hz); the correlation is also
        // computed at maxLag + 1 so the interpolation below always has a neighbour on each side.
        const int minLag = (int) (rate / 2000), maxLag = (int) (rate / 50);
        const int n = to - from - maxLag;
        // A range no longer than maxLag cannot be measured and gives 0.
        if (n <= 0)
            return 0;
        std::vector<double> corr((size_t) maxLag + 2, 0.0);
        double best = 0;
        for (int lag = minLag; lag <= maxLag + 1; ++lag)
        {
            double sum = 0;
            for (int i = 0; i < n; ++i)
                sum += (double) s[(size_t) (from + i)] * s[(size_t) (from + i + lag)];
            corr[(size_t) lag] = sum;
            best = std::max(best, sum);
        }
        int bestLag = minLag;
        for (int lag = minLag; lag <= maxLag; ++lag)
            if (corr[(size_t) lag] == best)
                bestLag = lag;
        // The best lag may be a multiple of the period: take the shortest sub-multiple nearly as good.
        int period = bestLag;
        // Trying k from 6 down to 2 takes the shortest acceptable period; e.g. bestLag 400 with k
        // = 2 searches lags 198..202, and if the best of those reaches 90% of the peak the period
        // becomes about 200 instead of 400.
        for (int k = 6; k >= 2; --k)
        {
            const int centre = (int) std::lround((double) bestLag / k);
            int candidate = -1;
            for (int lag = std::max(minLag + 1, centre - 2); lag <= std::min(maxLag, centre + 2); ++lag)
                if (candidate < 0 || corr[(size_t) lag] > corr[(size_t) candidate])
                    candidate = lag;
            if (candidate > 0 && corr[(size_t) candidate] >= 0.9 * best)
            {
                period = candidate;
                break;
            }
        }
        // The clamp keeps lag - 1 and lag + 1 inside the computed correlations.
        const int lag = std::clamp(period, minLag + 1, maxLag);
        const double a = corr[(size_t) lag - 1], b = corr[(size_t) lag], d = corr[(size_t) lag + 1];
        const double denom = a - 2 * b + d;
        // A parabola through the three correlations around the peak gives a fractional lag; e.g. a
        // = 8, b = 10, d = 9 gives denom -3 and offset 0.5 * -1 / -3 ≈ 0.17, toward the larger
        // neighbour, while a flat triple keeps the whole lag.
        const double offset = denom != 0 ? 0.5 * (a - d) / denom : 0.0;
        return rate / (lag + offset);
    }
} // namespace nvtest
