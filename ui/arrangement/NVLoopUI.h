#pragma once
#include "engine/NVPeakSummary.h"

#include <juce_gui_basics/juce_gui_basics.h>

class NVTrackLoopsRow;

// A loop drawn as a block on its row. It is selected with a press, moved by
// dragging, resized by dragging its right edge, opened for editing with a
// double-click and has a menu on the right button (or Ctrl). On the
// soundtrack (track 0) it shows the waveform and can only be selected.
class NVLoopUI : public juce::Component, private juce::Label::Listener
{
public:
    enum MenuIds
    {
        editItem = 1,
        renameItem = 2,
        deleteItem = 3,
        quantizeOff = 600,
        finalizeItem = 699
    };

    NVLoopUI(NVTrackLoopsRow& row, int track, int loop, const juce::String& name);
    ~NVLoopUI() override;

    int getTrackIndex() const { return trackIndex; }
    int getLoopIndex() const { return loopIndex; }
    const juce::String& getLoopName() const { return loopName; }
    bool isQuantized() const { return quantized; }
    bool isDragging() const { return dragging; }
    bool isResizing() const { return resizing; }
    juce::Label& getLabel() { return label; }

    // The loop's menu: edit, rename, delete and, on MIDI tracks, "Quantize".
    juce::PopupMenu createMenu() const;
    // What an item of the menu does once the menu has closed with it.
    void menuItemChosen(int id);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void labelTextChanged(juce::Label* changed) override;
    void paintWaveform(juce::Graphics& g);
    bool isOnRightEdge(int x) const { return x >= getWidth() - 2; }

    NVTrackLoopsRow& row;
    int trackIndex;
    int loopIndex;
    juce::String loopName;
    juce::Label label { "loopLabel" };
    bool dragging = false;
    bool resizing = false;
    bool draggedOut = false; // the loop's file went to the desktop in this gesture
    int grabOffset = 0;
    bool quantized = false;
    NVLoopWaveform waveform; // the soundtrack's

    JUCE_DECLARE_WEAK_REFERENCEABLE(NVLoopUI)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVLoopUI)
};
