#pragma once
#include "ui/NVSubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The window every modal dialog is shown in. It is on the desktop as soon as
// it is made, draws itself and its content in a dialog look of its own, shows
// the content without owning it at the content's size, centred around a
// component (or the screen), and hides itself when its close button (or
// Escape, when asked) is pressed. The caller runs it with runModalLoop(),
// which ends when the window is hidden or the content ends the modal state,
// and then deletes the window and the content.
class NVModalWindow : public juce::DialogWindow
{
public:
    NVModalWindow(const juce::String& title, juce::Component* content, juce::Component* componentToCentreAround,
                  juce::Colour backgroundColour, bool escapeKeyTriggersCloseButton, bool resizable,
                  bool useCornerResizer);
    ~NVModalWindow() override;

    void closeButtonPressed() override;
    // Escape, when the window was asked for it, does what the close button does.
    bool escapeKeyPressed() override;

    // What the commands open: `content` in a window with the dialogs'
    // background (0xffb0b0b0), closed by Escape, not resizable, run modally.
    // Returns the modal result (0 when the window was closed).
    static int runDialog(const juce::String& title, juce::Component& content,
                         juce::Component* componentToCentreAround = nullptr);

    // Ends the modal state of the window that shows `content` (OK and Cancel
    // buttons call this); nothing when the content is not in a window.
    static void endModalStateOf(juce::Component& content, int result);

    static constexpr juce::uint32 dialogBackground = 0xffb0b0b0;

private:
    NVSubLookAndFeel look;
    const bool escapeCloses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVModalWindow)
};
