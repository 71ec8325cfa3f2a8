/*
 * Draws a translucent dark area listing the captions of the song's tracks, one per line. refresh
 * rebuilds that text and repaints; a null song leaves it empty, and null tracks are skipped.
 */
#include "ui/main/NVSplitPanel.h"

#include "engine/NVSong.h"

NVSplitPanel::NVSplitPanel()
{
    setName("splitPanel");
    setOpaque(false);
}

void NVSplitPanel::refresh(NVSong* song)
{
    summary.clear();
    if (song != nullptr)
        for (int i = 0; i < song->getNumTracks(); ++i)
            if (auto* track = song->getTrack(i))
                summary << track->getCaption() << "\n";
    repaint();
}

void NVSplitPanel::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRect(getLocalBounds());
    g.setColour(juce::Colours::white.withAlpha(0.6f));
    g.setFont(14.0f);
    g.drawMultiLineText(summary, 12, 24, getWidth() - 24);
}
