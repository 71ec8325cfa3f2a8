/*
 * Derives a beat position from a clock reading. The position holds the beats at the last restart,
 * and each query adds the elapsed clock difference times the tempo. A tempo change first folds the
 * elapsed beats into the position; a position change replaces it; both restart the clock.
 */
#include "engine/NVPlayHead.h"

void NVPlayHead::start(double bpm)
{
    startTime = now();
    tempo = bpm;
}

void NVPlayHead::start()
{
    startTime = now();
}

double NVPlayHead::getCurrentPosition() const
{
    // The division by 60000 treats the clock difference as milliseconds. At 120 bpm, 1500 elapsed
    // gives 1500 * 120 / 60000 = 3 beats added to the position.
    const auto elapsed = (double) (juce::int32)(now() - startTime);
    return elapsed * tempo / 60000.0 + position;
}

void NVPlayHead::setNewPosition(double beats)
{
    position = beats;
    startTime = now();
}

void NVPlayHead::setNewBPM(double bpm)
{
    // The position is read at the old tempo before the tempo changes, so the beat count continues
    // without a jump.
    position = getCurrentPosition();
    tempo = bpm;
    startTime = now();
}

bool NVPlayHead::getCurrentPosition(juce::AudioPlayHead::PositionInfo& info) const
{
    info = {};
    const double beats = getCurrentPosition();
    info.setBpm(tempo);
    info.setTimeSignature(juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setTimeInSeconds(0.0);
    info.setTimeInSamples(0);
    info.setPpqPosition(beats);
    info.setPpqPositionOfLastBarStart(beats);
    info.setIsPlaying(false);
    info.setIsRecording(false);
    info.setIsLooping(false);
    return true;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> NVPlayHead::getPosition() const
{
    juce::AudioPlayHead::PositionInfo info;
    getCurrentPosition(info);
    return info;
}

double NVPlayHead::getCurrentSample(double sampleRate) const
{
    // The same clock difference as getCurrentPosition, in milliseconds, is turned into samples:
    // 500 at 48000 Hz gives 24000.
    return sampleRate * (double) (juce::int32)(now() - startTime) / 1000.0;
}
