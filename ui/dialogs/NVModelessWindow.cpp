#include "ui/dialogs/NVModelessWindow.h"

NVModelessWindow::NVModelessWindow(const juce::String& title, juce::Component* content,
                                   juce::Component* componentToCentreAround, juce::Colour backgroundColour,
                                   bool escapeKeyTriggersCloseButton, bool resizable, bool useCornerResizer)
    : juce::DialogWindow(title, backgroundColour, escapeKeyTriggersCloseButton, true)
    , escapeCloses(escapeKeyTriggersCloseButton)
{
    setLookAndFeel(&look);
    // Resizable first: the frame it gives the window counts in its size.
    setResizable(resizable, useCornerResizer);
    setContentOwned(content, true);
    centreAroundComponent(componentToCentreAround, getWidth(), getHeight());
}

NVModelessWindow::~NVModelessWindow()
{
    // The content goes first: it still draws with the look while it is deleted.
    clearContentComponent();
    setLookAndFeel(nullptr);
}

void NVModelessWindow::closeButtonPressed()
{
    setVisible(false);
}

bool NVModelessWindow::escapeKeyPressed()
{
    if (!escapeCloses)
        return false;
    closeButtonPressed();
    return true;
}
