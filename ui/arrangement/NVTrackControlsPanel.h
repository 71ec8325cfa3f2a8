#pragma once
#include "ui/arrangement/NVTrackControls.h"

class NVSong;

// The header column: a strip level with the ruler, and below it a viewport
// without scroll bars that shows the headers and follows the rows vertically.
class NVTrackControlsPanel : public juce::Component
{
public:
    NVTrackControlsPanel();
    ~NVTrackControlsPanel() override;

    void refresh(NVSong* song);
    void refreshMeters();
    void scrollVertically(int y);

    NVTrackControls& getControls() { return *controls; }
    juce::Viewport& getViewport() { return viewport; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Viewport viewport { "new viewport" };
    std::unique_ptr<NVTrackControls> controls;
    juce::Image rightEnd, middle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVTrackControlsPanel)
};
