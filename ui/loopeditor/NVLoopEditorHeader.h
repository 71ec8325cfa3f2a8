#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class NVLoopEditor;

// The loop editor's ruler: a mark per quarter beat of the loop's span and the
// bar number at every bar of the song. A click clears the selected range and
// puts the preview cursor there.
class NVLoopEditorHeader : public juce::Component
{
public:
    static constexpr int height = 20;

    explicit NVLoopEditorHeader(NVLoopEditor& editor);
    void refresh();
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;

private:
    NVLoopEditor& editor;
};

// The row-name column at the grid's left: each row named by the track's
// strokes (or pitch names). A click sounds the row's note.
class NVLoopEditorStrokes : public juce::Component
{
public:
    explicit NVLoopEditorStrokes(NVLoopEditor& editor);
    void refresh();
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;

private:
    NVLoopEditor& editor;
};
