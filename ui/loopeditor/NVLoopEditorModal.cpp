// The loop editor's modal window.
#include "engine/NVManager.h"
#include "ui/dialogs/NVModalWindow.h"
#include "ui/loopeditor/NVLoopEditor.h"

juce::Rectangle<int> NVLoopEditor::windowBounds(juce::Rectangle<int> stored, juce::Rectangle<int> screen)
{
    // Stored bounds are used only when not empty and fully on the current screen; otherwise the
    // default size is centred there.
    if (stored.getWidth() >= 1 && screen.contains(stored))
        return stored;
    return screen.withSizeKeepingCentre(defaultWidth, defaultHeight);
}

bool NVLoopEditor::runModal(const juce::String& title, int trackIndex, int loopIndex, int loopStart, int loopEnd,
                            const juce::MidiMessageSequence& events, int ticksPerQuarter)
{
    auto& settings = NVManager::getInstance()->getSettings();
    auto editor = std::make_unique<NVLoopEditor>(trackIndex, loopIndex, loopStart, loopEnd, events, ticksPerQuarter);
    // The resizable modal window, closed by Escape, in the dialogs' background.
    auto window = std::make_unique<NVModalWindow>(title, editor.get(), nullptr,
                                                  juce::Colour(NVModalWindow::dialogBackground), true, true, true);
    window->setResizeLimits(600, 440, 4096, 4096);
    juce::Rectangle<int> screen(0, 0, defaultWidth, defaultHeight);
    // Without a primary display, the default-size area stays in use.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        screen = display->userArea;
    window->setBounds(windowBounds(settings.loopEditorBounds, screen));

    bool accepted = false;
    juce::Component::SafePointer<NVModalWindow> shown(window.get());
    // Capturing accepted by reference holds up because runModalLoop blocks until exitModalState.
    // The SafePointer skips the exit if the window is already gone.
    editor->onFinished = [&accepted, shown](bool ok)
    {
        accepted = ok;
        if (shown != nullptr)
            shown->exitModalState(ok ? 1 : 0);
    };
    window->setVisible(true);
    juce::Component::SafePointer<NVLoopEditor> focus(editor.get());
    // Focus is requested after the window is shown, and only while the editor still exists and is
    // showing.
    juce::MessageManager::callAsync(
        [focus]
        {
            if (focus != nullptr && focus->isShowing())
                focus->grabKeyboardFocus();
        });
    window->runModalLoop();
    // The bounds are saved before the window is destroyed.
    settings.loopEditorBounds = window->getBounds();
    window.reset();
    editor.reset();
    return accepted;
}
