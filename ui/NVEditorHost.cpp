#include "ui/NVEditorHost.h"

#include "ui/loopeditor/NVLoopEditor.h"

void NVEditorHost::editMidiLoop(const juce::String& title, int track, int loop, int start, int end,
                                const juce::MidiMessageSequence& events, int ticksPerQuarterNote)
{
    NVLoopEditor::runModal(title, track, loop, start, end, events, ticksPerQuarterNote);
}

void NVEditorHost::editAudioLoop(const juce::String&, int, int, int, int, juce::AudioBuffer<float>&) {}
