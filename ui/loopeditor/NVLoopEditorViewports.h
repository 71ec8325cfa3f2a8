#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class NVLoopEditor;

// The scrolling views of the loop editor. The grid's view has both scroll
// bars; the row-name column, the ruler and the lane follow it (and it follows
// them when they are scrolled with the wheel), so that rows and times line up.
class NVLoopEditorViewport : public juce::Viewport
{
public:
    NVLoopEditorViewport(NVLoopEditor& editor, const juce::String& name);
    void visibleAreaChanged(const juce::Rectangle<int>&) override;

private:
    NVLoopEditor& editor;
};

// The ruler's view: no scroll bars; it scrolls with the grid.
class NVLoopEditorHeaderViewport : public juce::Viewport
{
public:
    explicit NVLoopEditorHeaderViewport(NVLoopEditor& editor);
    void visibleAreaChanged(const juce::Rectangle<int>&) override;

private:
    NVLoopEditor& editor;
};

// The lane's view: a vertical scroll bar when the lane is taller than the
// view (the pitch-bend lane); across, it scrolls with the grid.
class NVLoopEditorGraphViewport : public juce::Viewport
{
public:
    explicit NVLoopEditorGraphViewport(NVLoopEditor& editor);
    void visibleAreaChanged(const juce::Rectangle<int>&) override;

private:
    NVLoopEditor& editor;
};
