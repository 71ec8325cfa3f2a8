#pragma once
#include "ui/audioeditor/NVAudioEditBuffer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The audio editor's two undoable edits of its working buffer. Each keeps
// the samples it changes, so that undo gives back the take sample for sample,
// and calls `changed` after every perform and undo (the editor repaints).
// An edit whose range is empty does nothing and reports that it did nothing,
// so it never reaches the undo history.

// Takes out `length` samples at `start` (clamped to the end of the take).
// With a declick length, the cut is made without a click: where both sides
// of the cut remain, the sound before it fades out over the removed samples
// while the sound after it fades in (an equal-power crossfade of up to
// `declick` samples, no longer than the cut); where the cut reaches the start
// or the end of the take, the new first or last samples fade in or out.
// Without one (trimming), the samples that remain are kept exactly.
class NVAudioDeleteAction : public juce::UndoableAction
{
public:
    NVAudioDeleteAction(NVAudioEditBuffer& buffer, juce::int64 start, juce::int64 length, int declick,
                        std::function<void()> changed);
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    NVAudioEditBuffer& buffer;
    const juce::int64 start;
    juce::int64 length;
    const int declick;
    std::function<void()> changed;
    // The samples changed or removed, and where they began.
    juce::AudioBuffer<float> saved;
    int savedStart = 0;
    int removed = 0;
};

// Multiplies `length` samples at `start` (clamped to the end of the take) by
// a gain going from `startGain` to `endGain`: in a straight line, or on an
// equal-power curve (a fade in rises as sin, a fade out falls as cos, of a
// quarter turn) that sounds even to the ear.
class NVAudioGainAction : public juce::UndoableAction
{
public:
    enum class Curve
    {
        linear,
        equalPower
    };

    NVAudioGainAction(NVAudioEditBuffer& buffer, juce::int64 start, juce::int64 length, float startGain, float endGain,
                      Curve curve, std::function<void()> changed);
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

    // The gain at step i of `steps` (0 gives the start gain, steps − 1 the end gain).
    static double gainAt(juce::int64 i, juce::int64 steps, float startGain, float endGain, Curve curve);

private:
    NVAudioEditBuffer& buffer;
    const juce::int64 start;
    juce::int64 length;
    const float startGain, endGain;
    const Curve curve;
    std::function<void()> changed;
    juce::AudioBuffer<float> saved;
};
