/*
 * Runs the loop editor as a modal dialog. runModal builds the editor and a window that shows it
 * without owning it, places the window, and blocks in the window's modal loop until onFinished or
 * the window ends it. The result comes back through a local flag, and the window's final bounds
 * are saved in the settings for the next opening.
 */
#include "ui/loopeditor/NVLoopEditorWindow.h"

#include "engine/NVManager.h"
#include "ui/loopeditor/NVLoopEditor.h"

NVLoopEditorWindow::NVLoopEditorWindow(const juce::String& title, juce::Component* content, juce::Colour background)
    : juce::DialogWindow(title, background, true, true)
{
    setLookAndFeel(&look);
    setUsingNativeTitleBar(false);
    setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, true);
    setContentNonOwned(content, true);
    setResizable(true, true);
    setResizeLimits(600, 440, 4096, 4096);
}

NVLoopEditorWindow::~NVLoopEditorWindow()
{
    // The content is detached before the look-and-feel is reset. The look member is destroyed only
    // after this body runs, so nothing is left referring to it.
    clearContentComponent();
    setLookAndFeel(nullptr);
}

void NVLoopEditorWindow::closeButtonPressed()
{
    setVisible(false);
}

juce::Rectangle<int> NVLoopEditor::windowBounds(juce::Rectangle<int> stored, juce::Rectangle<int> screen)
{
    // A stored rectangle is reused only if it has width and lies wholly within the screen area;
    // otherwise the default size is centred on that area.
    if (stored.getWidth() >= 1 && screen.contains(stored))
        return stored;
    return screen.withSizeKeepingCentre(defaultWidth, defaultHeight);
}

bool NVLoopEditor::runModal(const juce::String& title, int trackIndex, int loopIndex, int loopStart, int loopEnd,
                            const juce::MidiMessageSequence& events, int ticksPerQuarter)
{
    auto& settings = NVManager::getInstance()->getSettings();
    auto editor = std::make_unique<NVLoopEditor>(trackIndex, loopIndex, loopStart, loopEnd, events, ticksPerQuarter);
    auto window = std::make_unique<NVLoopEditorWindow>(title, editor.get(), juce::Colour(0xffb0b0b0));
    juce::Rectangle<int> screen(0, 0, defaultWidth, defaultHeight);
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        screen = display->userArea;
    window->setBounds(windowBounds(settings.loopEditorBounds, screen));

    bool accepted = false;
    juce::Component::SafePointer<NVLoopEditorWindow> shown(window.get());
    // Through the SafePointer, a finish that comes after the window is gone only sets the flag.
    editor->onFinished = [&accepted, shown](bool ok)
    {
        accepted = ok;
        if (shown != nullptr)
            shown->exitModalState(ok ? 1 : 0);
    };
    window->setVisible(true);
    juce::Component::SafePointer<NVLoopEditor> focus(editor.get());
    // Focus is taken on a later pass of the message loop, once the window is showing.
    juce::MessageManager::callAsync(
        [focus]
        {
            if (focus != nullptr && focus->isShowing())
                focus->grabKeyboardFocus();
        });
    window->runModalLoop();
    settings.loopEditorBounds = window->getBounds();
    // The window is destroyed first because it does not own the editor. The editor, which holds
    // the callback, is destroyed before accepted goes out of scope.
    window.reset();
    editor.reset();
    return accepted;
}
