#pragma once
#include "engine/NVLoopEditorHost.h"

// Shows the loops the engine hands over for editing in the program's
// editors: MIDI loops in the loop editor. Audio loops are not shown yet.
class NVEditorHost : public NVLoopEditorHost
{
public:
    void editMidiLoop(const juce::String& title, int track, int loop, int start, int end,
                      const juce::MidiMessageSequence& events, int ticksPerQuarterNote) override;
    void editAudioLoop(const juce::String& title, int track, int loop, int start, int end,
                       juce::AudioBuffer<float>& samples) override;
};
