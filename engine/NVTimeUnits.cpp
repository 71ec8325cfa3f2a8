/*
 * Converts between the program's time units: ticks, beats, screen pixels and audio samples. Pixels
 * depend on a beat width, and samples on a sample rate and a tempo in beats per minute. Each
 * function stands alone. A zero or negative divisor gives 0 instead of a division.
 */
#include "engine/NVTimeUnits.h"

#include <algorithm>
#include <cmath>

namespace NVTimeUnits
{
    int64_t ticksFromPixels(int x, int beatWidth)
    {
        if (beatWidth <= 0)
            return 0;
        // Computed in float and truncated toward zero, so a pixel between two ticks maps to the
        // earlier tick.
        return (int64_t) ((float) x * (float) ticksPerBeat / (float) beatWidth);
    }

    int64_t pixelsFromTicks(int64_t ticks, int beatWidth)
    {
        return ticks * beatWidth / ticksPerBeat;
    }

    float signatureWidth(int beatWidth)
    {
        return (float) beatWidth * 0.25f;
    }

    int playCursorX(int beatWidth, double positionInBeats)
    {
        return std::max(0, (int) (beatWidth * positionInBeats));
    }

    int playCursorMax(int minimumBeats, int beatWidth)
    {
        return minimumBeats * beatWidth;
    }

    int32_t samplesFromTicks(int64_t ticks, double sampleRate, double tempo)
    {
        const double ticksPerSecond = tempo * ticksPerBeat / 60.0;
        if (ticksPerSecond <= 0.0)
            return 0;
        return (int32_t) (int64_t) ((double) ticks * sampleRate / ticksPerSecond);
    }

    int64_t ticksFromSamples(uint64_t samples, double sampleRate, double tempo)
    {
        if (sampleRate <= 0.0)
            return 0;
        // Rounded to the nearest tick rather than truncated.
        return (int64_t) std::llround(ticksPerBeat * (tempo / 60.0) * (double) samples / sampleRate);
    }

    int64_t ticksFromBeats(double beats)
    {
        return (int64_t) std::llround(ticksPerBeat * beats);
    }
}
