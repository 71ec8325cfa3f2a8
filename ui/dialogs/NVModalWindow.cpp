/*
 * Builds and runs the modal dialog windows: look, frame and title buttons come before fitting and
 * centring the borrowed content, and the content is handed back before the look is released.
 */
#include "ui/dialogs/NVModalWindow.h"

NVModalWindow::NVModalWindow(const juce::String& title, juce::Component* content,
                             juce::Component* componentToCentreAround, juce::Colour backgroundColour,
                             bool escapeKeyTriggersCloseButton, bool resizable, bool useCornerResizer)
    : juce::DialogWindow(title, backgroundColour, escapeKeyTriggersCloseButton, true)
    , escapeCloses(escapeKeyTriggersCloseButton)
{
    setLookAndFeel(&look);
    // Resizable first: the frame it gives the window counts in its size.
    setResizable(resizable, useCornerResizer);
    if (resizable)
        setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, true);
    else
        setTitleBarButtonsRequired(juce::DocumentWindow::closeButton, false);
    // true sizes the window to the content plus its frame, so the centring below uses the final
    // size.
    setContentNonOwned(content, true);
    centreAroundComponent(componentToCentreAround, getWidth(), getHeight());
}

NVModalWindow::~NVModalWindow()
{
    // The content belongs to the caller: it leaves the window before the look goes.
    clearContentComponent();
    setLookAndFeel(nullptr);
}

void NVModalWindow::closeButtonPressed()
{
    setVisible(false);
}

bool NVModalWindow::escapeKeyPressed()
{
    if (!escapeCloses)
        return false;
    // The call is virtual, so a subclass's own close behaviour also applies to Escape.
    closeButtonPressed();
    return true;
}

int NVModalWindow::runDialog(const juce::String& title, juce::Component& content,
                             juce::Component* componentToCentreAround)
{
    NVModalWindow window(title, &content, componentToCentreAround, juce::Colour(dialogBackground), true, false, false);
    window.setVisible(true);
    // The window lives on the stack and is gone when this returns; its destructor detaches the
    // content, which stays with the caller.
    return window.runModalLoop();
}

void NVModalWindow::endModalStateOf(juce::Component& content, int result)
{
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(result);
}
