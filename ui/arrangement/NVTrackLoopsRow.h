#pragma once
#include "ui/arrangement/NVLoopUI.h"

class NVLoopsPanel;

// A track's row of loops. It takes WAV, AIFF and MIDI files dropped from the
// desktop, and while its track is armed it blinks and shows the take as it is
// recorded.
class NVTrackLoopsRow : public juce::Component, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    NVTrackLoopsRow(NVLoopsPanel& owner, int trackIndex);
    ~NVTrackLoopsRow() override;

    // Deletes the loop components and makes one per loop of the engine's track.
    void refresh();

    int getTrackIndex() const { return trackIndex; }
    int getNumLoops() const { return loops.size(); }
    NVLoopUI* getLoop(int i) const { return loops[i]; }
    NVLoopsPanel& getLoopsPanel() { return loopsPanel; }
    bool isBlinkOn() const { return blink; }

    // The first of the files that suits the track: ".wav", ".aif" or ".aiff" on
    // an audio track, ".mid" on a MIDI track, in any case; none on track 0.
    juce::String findDroppableFile(const juce::StringArray& files) const;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    // The first suitable file becomes a loop at x, named after the file.
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    void paintRecording(juce::Graphics& g);

    NVLoopsPanel& loopsPanel;
    int trackIndex;
    bool blink = false;
    juce::OwnedArray<NVLoopUI> loops;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVTrackLoopsRow)
};
