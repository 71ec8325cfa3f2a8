#include "ui/NVEditorHost.h"

#include "ui/audioeditor/NVAudioEditor.h"
#include "ui/dialogs/NVModalWindow.h"
#include "ui/loopeditor/NVLoopEditor.h"

void NVEditorHost::editMidiLoop(const juce::String& title, int track, int loop, int start, int end,
                                const juce::MidiMessageSequence& events, int ticksPerQuarterNote)
{
    NVLoopEditor::runModal(title, track, loop, start, end, events, ticksPerQuarterNote);
}

void NVEditorHost::editAudioLoop(const juce::String& title, int track, int loop, int start, int end,
                                 juce::AudioBuffer<float>& samples)
{
    // The engine's copy of the take becomes the editor's working buffer.
    auto editor = std::make_unique<NVAudioEditor>(track, loop, start, end, std::move(samples));
    auto window = std::make_unique<NVModalWindow>(title, editor.get(), nullptr,
                                                  juce::Colour(NVModalWindow::dialogBackground), true, true, true);
    // Wide enough for the buttons, which lie at fixed places.
    window->setResizeLimits(720, 320, 16384, 16384);
    window->setVisible(true);
    editor->grabKeyboardFocus();
    window->runModalLoop();
    // The editor goes first: it stores where it was on the screen.
    editor.reset();
    window.reset();
}
