#pragma once
#include "ui/arrangement/NVTracksPanel.h"
#include "ui/lyrics/NVKaraokePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class NVMainPanel;
class NVSong;

// The arrangement area under the toolbar: the tracks panel above, a bar that
// can be dragged, and the karaoke panel below.
class NVSplitPanel : public juce::Component
{
public:
    explicit NVSplitPanel(NVMainPanel& mainPanel);
    ~NVSplitPanel() override;

    // Rebuilds the headers and rows from the engine and refreshes the lyrics.
    void refresh(NVSong* song);
    // Every header's meter, and the lyrics while their panel is more than 20 pixels tall.
    void refreshMeters();
    void repaintLoopsPanel();
    // Scrolls the rows to song pixel x (keeping the vertical position).
    void scrollToPosition(int x);
    // Makes the headers follow the rows.
    void scrollVertically(int y);
    void clearLyrics();

    void resized() override;

    NVTracksPanel& getTracksPanel() { return *tracksPanel; }
    NVKaraokePanel& getKaraokePanel() { return *karaokePanel; }
    juce::StretchableLayoutResizerBar& getBar() { return *bar; }

private:
    NVMainPanel& mainPanel;
    juce::StretchableLayoutManager layout;
    std::unique_ptr<NVTracksPanel> tracksPanel;
    std::unique_ptr<juce::StretchableLayoutResizerBar> bar;
    std::unique_ptr<NVKaraokePanel> karaokePanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVSplitPanel)
};
