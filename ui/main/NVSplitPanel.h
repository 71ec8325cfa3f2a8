#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class NVSong;

// The arrangement area under the toolbar: the tracks above, the lyrics below.
// For now an empty area that takes the calls the main panel makes.
class NVSplitPanel : public juce::Component
{
public:
    NVSplitPanel();

    void refresh(NVSong* song);
    void refreshMeters() {}
    void scrollToPosition(int) {}
    void setVerticalScroll(int) {}
    void clearLyrics() {}
    void repaintLoopsPanel() {}

    void paint(juce::Graphics& g) override;

private:
    juce::String summary; // what the area shows until the arrangement view exists
};
