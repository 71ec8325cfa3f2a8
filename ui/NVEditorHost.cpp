#include "ui/NVEditorHost.h"

#include "ui/audioeditor/NVAudioEditor.h"
#include "ui/audioeditor/NVAudioEditorWindow.h"

void NVEditorHost::editMidiLoop(const juce::String&, int, int, int, int, const juce::MidiMessageSequence&, int) {}

void NVEditorHost::editAudioLoop(const juce::String& title, int track, int loop, int start, int end,
                                 juce::AudioBuffer<float>& samples)
{
    // The engine's copy of the take becomes the editor's working buffer.
    auto editor = std::make_unique<NVAudioEditor>(track, loop, start, end, std::move(samples));
    auto window =
        std::make_unique<NVAudioEditorWindow>(title, editor.get(), nullptr, juce::Colour(0xffb0b0b0), true, true, true);
    window->setResizeLimits(720, 320, 16384, 16384);
    editor->grabKeyboardFocus();
    window->runModalLoop();
    // The editor goes first: it stores where it was on the screen.
    editor.reset();
    window.reset();
}
