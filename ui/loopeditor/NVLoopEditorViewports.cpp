/*
 * Three viewports that differ only in their scroll bars, each passing every change of its visible
 * area to the editor's viewScrolled with itself, so the editor can bring the other views into
 * line. The header view shows no bars and scrolls only sideways; the graph view shows a vertical
 * bar when needed and scrolls both ways without a horizontal bar.
 */
#include "ui/loopeditor/NVLoopEditorViewports.h"

#include "ui/loopeditor/NVLoopEditor.h"

NVLoopEditorViewport::NVLoopEditorViewport(NVLoopEditor& e, const juce::String& name)
    : editor(e)
{
    setName(name);
}

void NVLoopEditorViewport::visibleAreaChanged(const juce::Rectangle<int>&)
{
    editor.viewScrolled(*this);
}

NVLoopEditorHeaderViewport::NVLoopEditorHeaderViewport(NVLoopEditor& e)
    : editor(e)
{
    setName("headerViewport");
    setScrollBarsShown(false, false, false, true);
}

void NVLoopEditorHeaderViewport::visibleAreaChanged(const juce::Rectangle<int>&)
{
    editor.viewScrolled(*this);
}

NVLoopEditorGraphViewport::NVLoopEditorGraphViewport(NVLoopEditor& e)
    : editor(e)
{
    setName("graphViewport");
    setScrollBarsShown(true, false, true, true);
}

void NVLoopEditorGraphViewport::visibleAreaChanged(const juce::Rectangle<int>&)
{
    editor.viewScrolled(*this);
}
