/*
 * Builds a modal dialog window that draws in its own look, shows a borrowed content component at
 * that component's size centred on another component, and appears at once; its close button only
 * hides it.
 */
#include "ui/audioeditor/NVAudioEditorWindow.h"

NVAudioEditorWindow::NVAudioEditorWindow(const juce::String& title, juce::Component* content,
                                         juce::Component* centreAround, juce::Colour background, bool escapeCloses,
                                         bool resizable, bool cornerResizer)
    : juce::DialogWindow(title, background, escapeCloses, true)
{
    // The look is a member, so the destructor resets the window's look to nullptr before that
    // member is destroyed.
    setLookAndFeel(&look);
    setUsingNativeTitleBar(false);
    if (resizable)
        setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, true);
    else
        setTitleBarButtonsRequired(juce::DocumentWindow::closeButton, false);
    // The window never deletes the content; true resizes the window to fit the content, and the
    // centring below uses that size.
    setContentNonOwned(content, true);
    centreAroundComponent(centreAround, getWidth(), getHeight());
    setResizable(resizable, cornerResizer);
    setVisible(true);
}

NVAudioEditorWindow::~NVAudioEditorWindow()
{
    clearContentComponent();
    setLookAndFeel(nullptr);
}

void NVAudioEditorWindow::closeButtonPressed()
{
    setVisible(false);
}
