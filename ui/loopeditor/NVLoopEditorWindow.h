#pragma once
#include "ui/NVSubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The loop editor's modal window, until the program's shared dialog window
// helper takes its place: a resizable dialog window with the dialog look, all
// three window buttons on the left of its title bar and a corner resizer. It
// shows its content without owning it; Escape and the close button hide it,
// which ends its modal loop.
class NVLoopEditorWindow : public juce::DialogWindow
{
public:
    NVLoopEditorWindow(const juce::String& title, juce::Component* content, juce::Colour background);
    ~NVLoopEditorWindow() override;

    void closeButtonPressed() override;

private:
    NVSubLookAndFeel look;
};
