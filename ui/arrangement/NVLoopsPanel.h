#pragma once
#include "ui/arrangement/NVTrackLoopsRow.h"

class NVSong;
class NVTrackLoopsPanel;

// What the viewport scrolls: one row per track, as wide as the song can be
// played plus 10000 pixels.
class NVLoopsPanel : public juce::Component
{
public:
    explicit NVLoopsPanel(NVTrackLoopsPanel& owner);
    ~NVLoopsPanel() override;

    // Deletes the rows and makes one per track of the engine's song, each with its loops.
    void refresh(NVSong* song);

    int getNumRows() const { return rows.size(); }
    NVTrackLoopsRow* getRow(int i) const { return rows[i]; }
    NVTrackLoopsPanel& getTrackLoopsPanel() { return trackLoopsPanel; }
    // Repaints the whole timeline, the ruler with it.
    void repaintAll();

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    NVTrackLoopsPanel& trackLoopsPanel;
    juce::OwnedArray<NVTrackLoopsRow> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVLoopsPanel)
};
