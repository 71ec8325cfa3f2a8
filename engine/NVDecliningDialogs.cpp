/*
 * Two dialog hosts. NVDecliningDialogs logs each question and answers as if it were dismissed: -1
 * for a message box, and a default File for a chooser, which callers read as a cancel.
 * NVLoggedDialogs logs warning boxes, then forwards every call to the host given to setTarget,
 * which must be set before any call.
 */
#include "engine/NVDecliningDialogs.h"

#include "engine/NVLog.h"

int NVDecliningDialogs::showMessageBox(Icon, const juce::String& title, const juce::String& text,
                                       const juce::StringArray& buttons)
{
    NVLog::write("Declined, with no one to ask: \"" + title + "\": " + text
                 + (buttons.isEmpty() ? juce::String() : " [" + buttons.joinIntoString("/") + "]"));
    return -1;
}

juce::File NVDecliningDialogs::chooseFile(bool, const juce::String& title, const juce::File&, const juce::String&)
{
    NVLog::write("Declined, with no one to ask: the file chooser \"" + title + "\"");
    return {};
}

int NVLoggedDialogs::showMessageBox(Icon icon, const juce::String& title, const juce::String& text,
                                    const juce::StringArray& buttons)
{
    if (icon == Icon::warning)
        NVLog::write("Warning shown: \"" + title + "\": " + text);
    // The log line is written before the box is shown, so it is there even while the box waits for
    // an answer.
    return target->showMessageBox(icon, title, text, buttons);
}
