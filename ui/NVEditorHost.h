#pragma once
#include "engine/NVLoopEditorHost.h"

// Shows the engine's loops in the program's editors: a MIDI loop in the loop
// editor, an audio loop in the audio editor, each in a modal window that
// returns when it closes. The editors hand accepted edits back to the engine
// themselves.
class NVEditorHost : public NVLoopEditorHost
{
public:
    void editMidiLoop(const juce::String& title, int track, int loop, int start, int end,
                      const juce::MidiMessageSequence& events, int ticksPerQuarterNote) override;
    void editAudioLoop(const juce::String& title, int track, int loop, int start, int end,
                       juce::AudioBuffer<float>& samples) override;
};
