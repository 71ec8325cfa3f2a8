#pragma once
#include "ui/NVSubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A dialog window that is not run modally: made like NVModalWindow (desktop at
// once, its own dialog look, sized to and centred around as asked), but it
// owns its content and keeps the framework's title-bar buttons. Its close
// button only hides it; its owner shows it again or deletes it.
class NVModelessWindow : public juce::DialogWindow
{
public:
    NVModelessWindow(const juce::String& title, juce::Component* content, juce::Component* componentToCentreAround,
                     juce::Colour backgroundColour, bool escapeKeyTriggersCloseButton, bool resizable,
                     bool useCornerResizer);
    ~NVModelessWindow() override;

    void closeButtonPressed() override;
    // Escape, when the window was asked for it, does what the close button does.
    bool escapeKeyPressed() override;

private:
    NVSubLookAndFeel look;
    const bool escapeCloses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVModelessWindow)
};
