#pragma once
#include "ui/NVSubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The modal window the audio editor and its volume dialog are shown in,
// standing in for the program's dialog window helper until that exists: a
// dialog window with the dialog look, showing (not owning) its content at the
// content's size, centred on a component or the screen. Its close button, and
// Escape when asked, hide it, which ends the caller's modal loop; the caller
// deletes the window and then its content.
class NVAudioEditorWindow : public juce::DialogWindow
{
public:
    NVAudioEditorWindow(const juce::String& title, juce::Component* content, juce::Component* centreAround,
                        juce::Colour background, bool escapeCloses, bool resizable, bool cornerResizer);
    ~NVAudioEditorWindow() override;

    void closeButtonPressed() override;

private:
    NVSubLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVAudioEditorWindow)
};
