/*
 * Lays out the tracks panel, a draggable bar and the karaoke panel from top to bottom. It also
 * passes refreshes, meter updates and scrolling on to the two panels.
 */
#include "ui/arrangement/NVSplitPanel.h"

namespace
{
    // The tracks panel and the bar are laid out over this height; the karaoke
    // panel takes whatever lies below the bar.
    constexpr int layoutHeight = 147;
    constexpr int barThickness = 8;
}

NVSplitPanel::NVSplitPanel(NVMainPanel& owner)
    : mainPanel(owner)
{
    setName("splitPanel");
    // Negative sizes are proportions of the 147-pixel layout height: the tracks panel takes at
    // least 40% and prefers all of it, the bar is exactly 8 pixels, and the third item lies
    // between 1 pixel and 60%.
    layout.setItemLayout(0, -0.4, -1.0, -1.0);
    layout.setItemLayout(1, barThickness, barThickness, barThickness);
    layout.setItemLayout(2, 1, -0.6, 1);

    tracksPanel = std::make_unique<NVTracksPanel>(mainPanel);
    addAndMakeVisible(*tracksPanel);
    bar = std::make_unique<juce::StretchableLayoutResizerBar>(&layout, 1, false);
    addAndMakeVisible(*bar);
    karaokePanel = std::make_unique<NVKaraokePanel>();
    addAndMakeVisible(*karaokePanel);
    setSize(1168, 536);
}

NVSplitPanel::~NVSplitPanel()
{
    // The parts are released in the reverse order of their creation.
    karaokePanel.reset();
    bar.reset();
    tracksPanel.reset();
}

void NVSplitPanel::resized()
{
    // The third item has no component; the layout only gives its position, where the karaoke panel
    // starts.
    juce::Component* items[] = { tracksPanel.get(), bar.get(), nullptr };
    layout.layOutComponents(items, 3, 0, 0, getWidth(), layoutHeight, true, true);
    const int y2 = layout.getItemCurrentPosition(2);
    // The karaoke panel runs from that position to the bottom, with a height of at least 0.
    karaokePanel->setBounds(0, y2, getWidth(), juce::jmax(0, getHeight() - y2));
}

void NVSplitPanel::refresh(NVSong* song)
{
    tracksPanel->refresh(song);
    karaokePanel->refresh(song);
}

void NVSplitPanel::refreshMeters()
{
    tracksPanel->refreshMeters();
    // Lyrics are refreshed only while their panel is more than 20 pixels tall.
    if (karaokePanel->getHeight() > 20)
        karaokePanel->refreshText();
}

void NVSplitPanel::repaintLoopsPanel()
{
    tracksPanel->getLoopsPanel().repaint();
}

void NVSplitPanel::scrollToPosition(int x)
{
    tracksPanel->getLoopsPanel().scrollToPosition(x);
}

void NVSplitPanel::scrollVertically(int y)
{
    tracksPanel->getControlsPanel().scrollVertically(y);
}

void NVSplitPanel::clearLyrics()
{
    karaokePanel->clearLyrics();
}
