/*
 * Draws the header column's strip level with the ruler and shows the track headers in a viewport
 * without scroll bars below it. That viewport is scrolled only from outside, so the headers stay
 * level with the rows.
 */
#include "ui/arrangement/NVTrackControlsPanel.h"

#include "ui/NVImages.h"
#include "ui/arrangement/NVArrangement.h"

NVTrackControlsPanel::NVTrackControlsPanel()
    : rightEnd(NVImages::get("topbar_right_end"))
    , middle(NVImages::get("topbar_middle"))
{
    setName("trackControlsPanel");
    controls = std::make_unique<NVTrackControls>();
    viewport.setScrollBarsShown(false, false);
    // The viewport does not own the headers; this panel keeps them in its own pointer.
    viewport.setViewedComponent(controls.get(), false);
    addAndMakeVisible(viewport);
    setSize(300, 700);
}

NVTrackControlsPanel::~NVTrackControlsPanel()
{
    // Detaches the headers before the pointer deletes them, so the viewport never holds a deleted
    // component.
    viewport.setViewedComponent(nullptr, false);
}

void NVTrackControlsPanel::refresh(NVSong* song)
{
    controls->refresh(song);
}

void NVTrackControlsPanel::refreshMeters()
{
    controls->refreshMeters();
}

void NVTrackControlsPanel::scrollVertically(int y)
{
    // Only the vertical position changes; the x stays 0.
    viewport.setViewPosition(0, y);
}

void NVTrackControlsPanel::paint(juce::Graphics& g)
{
    const int h = NVArrangement::rulerHeight;
    if (rightEnd.isValid())
        g.drawImage(rightEnd, 0, 0, 2, h, 0, 0, rightEnd.getWidth(), rightEnd.getHeight());
    if (middle.isValid())
        g.drawImage(middle, 2, 0, 298, h, 0, 0, middle.getWidth(), middle.getHeight());
}

void NVTrackControlsPanel::resized()
{
    // The viewport starts under the ruler and stops 15 pixels above the panel's bottom, since 21 +
    // 15 = 36.
    viewport.setBounds(0, NVArrangement::rulerHeight, 300, getHeight() - 36);
}
