/*
 * Keeps one window per plug-in editor, each registered in a static list so windows can be found
 * and closed by track and uid. getWindowFor reuses a window with the same tag or builds the editor
 * and a new window; the constructor adds the window to the list and shows it, and the destructor
 * removes it. Windows delete themselves on close, so the list never owns them.
 */
#include "ui/effects/NVEffectEditorPanel.h"

juce::Array<NVEffectEditorPanel*> NVEffectEditorPanel::mEffectEditors;

NVEffectEditorPanel* NVEffectEditorPanel::getWindowFor(juce::AudioProcessor* instance, int track, int uid,
                                                       bool useGeneric)
{
    if (instance == nullptr)
        return nullptr;
    // The search runs from the newest window back, so the most recent match is returned.
    for (int i = mEffectEditors.size(); --i >= 0;)
    {
        auto* window = mEffectEditors.getUnchecked(i);
        // Tagged by what was asked for: a plug-in without an editor of its own
        // shows the generic one, and asking again brings that window.
        if (window->trackIndex == track && window->uid == uid && window->askedGeneric == useGeneric)
            return window;
    }
    juce::AudioProcessorEditor* editor = nullptr;
    bool generic = useGeneric;
    // The plug-in's own editor is tried only when the generic one was not asked for; a plug-in
    // with none, or one that returns null, gets the generic editor, and the window records that.
    if (!useGeneric && instance->hasEditor())
        editor = instance->createEditorIfNeeded();
    if (editor == nullptr)
    {
        editor = new juce::GenericAudioProcessorEditor(*instance);
        generic = true;
    }
    editor->setName(instance->getName());
    // The new window registers itself; the caller gets a pointer it does not own.
    return new NVEffectEditorPanel(editor, instance, track, uid, useGeneric, generic);
}

void NVEffectEditorPanel::closeCurrentlyOpenWindowsFor(int track, int uid)
{
    // Counting down keeps the remaining indices valid, as each delete removes its window from the
    // array.
    for (int i = mEffectEditors.size(); --i >= 0;)
        if (auto* window = mEffectEditors[i]; window != nullptr && window->trackIndex == track && window->uid == uid)
            delete window;
}

void NVEffectEditorPanel::closeWindowsOfTrack(int track)
{
    for (int i = mEffectEditors.size(); --i >= 0;)
        if (auto* window = mEffectEditors[i]; window != nullptr && (track < 0 || window->trackIndex == track))
            delete window;
}

void NVEffectEditorPanel::closeAllCurrentlyOpenWindows()
{
    closeWindowsOfTrack(-1);
}

NVEffectEditorPanel::NVEffectEditorPanel(juce::AudioProcessorEditor* editor, juce::AudioProcessor* p, int track, int id,
                                         bool asked, bool isGeneric)
    : juce::DocumentWindow(editor->getName(), juce::Colours::lightgrey,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    , processor(p)
    , trackIndex(track)
    , uid(id)
    , askedGeneric(asked)
    , generic(isGeneric)
{
    setLookAndFeel(&look);
    setSize(400, 300);
    setUsingNativeTitleBar(false);
    setContentOwned(editor, true); // the window takes the editor's size
    setTopLeftPosition(100, 100);
    setVisible(true);
    // Registered last, once the window is fully set up and shown.
    mEffectEditors.add(this);
}

NVEffectEditorPanel::~NVEffectEditorPanel()
{
    // Taken out of the list first, so the static searches never find a window being destroyed.
    mEffectEditors.removeFirstMatchingValue(this);
    clearContentComponent(); // the editor, which tells its plug-in it is gone
    setLookAndFeel(nullptr);
}

void NVEffectEditorPanel::closeButtonPressed()
{
    // The window deletes itself, and its destructor takes it out of the list.
    delete this;
}
