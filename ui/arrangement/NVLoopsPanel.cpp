/*
 * Builds and lays out one row per track of the engine's current song, and the viewport scrolls the
 * result. Each refresh deletes every row and builds new ones, so a row, or a loop inside it, must
 * not be used after a refresh it triggered. The rows are owned by this panel.
 */
#include "ui/arrangement/NVLoopsPanel.h"

#include "ui/arrangement/NVArrangement.h"
#include "ui/arrangement/NVTrackLoopsPanel.h"

NVLoopsPanel::NVLoopsPanel(NVTrackLoopsPanel& owner)
    : trackLoopsPanel(owner)
{
    setName("loopsPanel");
    // A press below the rows reaches the timeline behind the viewport.
    setInterceptsMouseClicks(false, true);
    // Keeps one pixel of height until the first refresh sets the real size.
    setSize(600, 1);
}

NVLoopsPanel::~NVLoopsPanel()
{
    rows.clear(true);
}

void NVLoopsPanel::refresh(NVSong*)
{
    // The argument is ignored; the song is always read from the engine.
    rows.clear(true);
    auto& engine = NVArrangement::engine();
    auto* song = engine.getCurrentSong();
    const int count = song != nullptr ? song->getNumTracks() : 0;
    // The extra pixel of height holds the bottom line: 3 tracks give 3 × 51 + 1 = 154 pixels.
    setSize(engine.getPlayCursorMax() + 10000, NVArrangement::rowHeight * count + 1);
    for (int i = 0; i < count; ++i)
    {
        auto* row = rows.add(new NVTrackLoopsRow(*this, i));
        addAndMakeVisible(row);
        row->setBounds(0, NVArrangement::rowHeight * i, getWidth(), NVArrangement::rowHeight);
        row->refresh();
    }
}

void NVLoopsPanel::repaintAll()
{
    trackLoopsPanel.repaint();
}

void NVLoopsPanel::resized()
{
    // Rows follow the panel's width and keep their height.
    for (auto* row : rows)
        row->setSize(getWidth(), row->getHeight());
}

void NVLoopsPanel::paint(juce::Graphics& g)
{
    const int total = NVArrangement::rowHeight * rows.size();
    // With no rows no line is drawn.
    if (total >= 1)
    {
        g.setColour(juce::Colour(0xff202020));
        g.drawHorizontalLine(total, 0.0f, (float) getWidth());
    }
}
