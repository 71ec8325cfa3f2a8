#pragma once
#include "ui/arrangement/NVTrackControlsPanel.h"
#include "ui/arrangement/NVTrackLoopsPanel.h"

class NVMainPanel;
class NVSong;

// The tracks: the header column on the left, the ruler and the rows of loops
// on the right.
class NVTracksPanel : public juce::Component
{
public:
    explicit NVTracksPanel(NVMainPanel& mainPanel);
    ~NVTracksPanel() override;

    void refresh(NVSong* song);
    void refreshMeters();

    NVTrackControlsPanel& getControlsPanel() { return *controlsPanel; }
    NVTrackLoopsPanel& getLoopsPanel() { return *loopsPanel; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<NVTrackControlsPanel> controlsPanel;
    std::unique_ptr<NVTrackLoopsPanel> loopsPanel;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVTracksPanel)
};
