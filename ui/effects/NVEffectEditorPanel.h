#pragma once
#include "ui/NVSubLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A plug-in's editor in a window of its own: the plug-in's editor where it has
// one, else JUCE's editor of its parameters. Open windows are tagged with the
// track, the plug-in's unique id and whether they show the generic editor, so
// that asking again for the same tag brings the window already open.
class NVEffectEditorPanel : public juce::DocumentWindow
{
public:
    // The open window with the same tag (the most recently opened first), or a
    // new one for `instance`.
    static NVEffectEditorPanel* getWindowFor(juce::AudioProcessor* instance, int trackIndex, int uid, bool useGeneric);
    // Closes every window of that track and uid, generic or not.
    static void closeCurrentlyOpenWindowsFor(int trackIndex, int uid);
    // Closes every window of that track (-1: of every track).
    static void closeWindowsOfTrack(int trackIndex);
    static void closeAllCurrentlyOpenWindows();
    static int getNumOpenWindows() { return mEffectEditors.size(); }
    static NVEffectEditorPanel* getOpenWindow(int i) { return mEffectEditors[i]; }

    ~NVEffectEditorPanel() override;
    void closeButtonPressed() override;

    int getTrackIndex() const { return trackIndex; }
    int getUid() const { return uid; }
    // Whether it shows the generic editor (asked for, or the plug-in has none of its own).
    bool isGeneric() const { return generic; }
    juce::AudioProcessor* getProcessor() const { return processor; }

private:
    NVEffectEditorPanel(juce::AudioProcessorEditor* editor, juce::AudioProcessor* processor, int trackIndex, int uid,
                        bool askedGeneric, bool generic);

    static juce::Array<NVEffectEditorPanel*> mEffectEditors; // not owned: each window takes itself out
    NVSubLookAndFeel look;
    juce::AudioProcessor* processor;
    int trackIndex;
    int uid;
    bool askedGeneric; // the tag: what was asked for
    bool generic;
};
