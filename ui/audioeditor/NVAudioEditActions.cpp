#include "ui/audioeditor/NVAudioEditActions.h"

#include <cmath>

namespace
{
    constexpr double quarterTurn = juce::MathConstants<double>::halfPi;

    // Rises from near 0 to near 1 over `steps` samples, on the equal-power curve.
    double rising(int i, int steps)
    {
        return std::sin(quarterTurn * (i + 0.5) / steps);
    }
    double falling(int i, int steps)
    {
        return std::cos(quarterTurn * (i + 0.5) / steps);
    }

    // The equal-power gains of NVAudioGainAction::gainAt for i = 0, 1, 2 ...
    // in turn: a sine and cosine turned on by one step each time (a rotation),
    // computed afresh every 4096 steps so that rounding never adds up.
    class EqualPowerGains
    {
    public:
        EqualPowerGains(juce::int64 steps, float startGain, float endGain)
            : step(steps > 1 ? quarterTurn / (double) (steps - 1) : 0.0)
            , g0(startGain)
            , g1(endGain)
            , turnCos(std::cos(step))
            , turnSin(std::sin(step))
        {
        }

        double operator()(juce::int64 i)
        {
            if (i % 4096 == 0 || step == 0.0)
            {
                const double angle = step == 0.0 ? quarterTurn : step * (double) i;
                sine = std::sin(angle);
                cosine = std::cos(angle);
            }
            else
            {
                const double s = sine * turnCos + cosine * turnSin;
                cosine = cosine * turnCos - sine * turnSin;
                sine = s;
            }
            return g1 >= g0 ? g0 + (g1 - g0) * sine : g1 + (g0 - g1) * cosine;
        }

    private:
        const double step;
        const float g0, g1;
        const double turnCos, turnSin;
        double sine = 0.0, cosine = 1.0;
    };
}

// Delete ---------------------------------------------------------------------------------

NVAudioDeleteAction::NVAudioDeleteAction(NVAudioEditBuffer& b, juce::int64 s, juce::int64 l, int d,
                                         std::function<void()> c)
    : buffer(b)
    , start(s)
    , length(l)
    , declick(juce::jmax(0, d))
    , changed(std::move(c))
{
}

bool NVAudioDeleteAction::perform()
{
    const juce::int64 n = buffer.getNumSamples();
    if (start < 0 || start >= n)
        return false;
    length = juce::jmin(length, n - start);
    if (length <= 0)
        return false;
    const int s = (int) start;
    const int cut = (int) length;
    const int tail = (int) n - s - cut;

    // Samples changed besides the cut: before it (a fade out of the new end)
    // or after it (a crossfade into the rest, or a fade in of the new start).
    int before = 0, after = 0;
    if (declick > 0)
    {
        if (s > 0 && tail > 0)
            after = juce::jmin(declick, cut, tail);
        else if (tail > 0)
            after = juce::jmin(declick, tail);
        else
            before = juce::jmin(declick, s);
    }
    // A cut that reaches the end leaves what it removes in the buffer's memory
    // past the new end, where nothing writes until this cut is undone (the
    // take never grows beyond a length it had): only the faded samples are kept.
    savedStart = s - before;
    saved = buffer.copy(savedStart, tail == 0 ? before : before + cut + after);
    removed = cut;
    buffer.remove(s, cut);

    if (after > 0 && s > 0)
    {
        // The sound before the cut goes on into the removed samples and fades
        // out there, while the sound after the cut fades in.
        buffer.crossfade(
            s, after, saved, [after](int i) { return rising(i, after); }, [after](int i) { return falling(i, after); });
    }
    else if (after > 0)
        buffer.applyGain(0, after, [after](int i) { return rising(i, after); });
    if (before > 0)
        buffer.applyGain(s - before, before, [before](int i) { return falling(i, before); });
    if (changed)
        changed();
    return true;
}

bool NVAudioDeleteAction::undo()
{
    if (removed <= 0)
        return false;
    buffer.insertGap((int) start, removed);
    buffer.write(savedStart, saved);
    saved = {};
    if (changed)
        changed();
    return true;
}

// Gain change ------------------------------------------------------------------------------

NVAudioGainAction::NVAudioGainAction(NVAudioEditBuffer& b, juce::int64 s, juce::int64 l, float g0, float g1,
                                     Curve shape, std::function<void()> c)
    : buffer(b)
    , start(s)
    , length(l)
    , startGain(g0)
    , endGain(g1)
    , curve(shape)
    , changed(std::move(c))
{
}

double NVAudioGainAction::gainAt(juce::int64 i, juce::int64 steps, float g0, float g1, Curve curve)
{
    const double t = steps > 1 ? (double) i / (double) (steps - 1) : 1.0;
    if (curve == Curve::linear)
        return g0 + (g1 - g0) * t;
    if (g1 >= g0)
        return g0 + (g1 - g0) * std::sin(quarterTurn * t);
    return g1 + (g0 - g1) * std::cos(quarterTurn * t);
}

bool NVAudioGainAction::perform()
{
    const juce::int64 n = buffer.getNumSamples();
    if (start < 0 || start >= n)
        return false;
    length = juce::jmin(length, n - start);
    if (length <= 0)
        return false;
    saved = buffer.copy((int) start, (int) length);
    if (startGain == endGain)
        buffer.applyGain((int) start, (int) length, startGain);
    else if (curve == Curve::linear)
        buffer.applyGain((int) start, (int) length,
                         [this](int i) { return gainAt(i, length, startGain, endGain, curve); });
    else
        buffer.applyGain((int) start, (int) length, EqualPowerGains(length, startGain, endGain));
    if (changed)
        changed();
    return true;
}

bool NVAudioGainAction::undo()
{
    if (saved.getNumSamples() == 0)
        return false;
    buffer.write((int) start, saved);
    saved = {};
    if (changed)
        changed();
    return true;
}
