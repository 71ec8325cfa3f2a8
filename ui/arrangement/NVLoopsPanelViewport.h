#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class NVMainPanel;
class NVTrackLoopsPanel;

// Scrolls the rows. Every change of the visible area is reported to the main
// panel, which makes the headers follow; Shift with the arrows zooms.
class NVLoopsPanelViewport : public juce::Viewport
{
public:
    NVLoopsPanelViewport(NVMainPanel& mainPanel, NVTrackLoopsPanel& trackLoopsPanel);

    void visibleAreaChanged(const juce::Rectangle<int>& area) override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    NVMainPanel& mainPanel;
    NVTrackLoopsPanel& trackLoopsPanel;
};
