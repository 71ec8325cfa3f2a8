/*
 * Lays out the track controls column, headerWidth wide, on the left and the timeline panel over
 * the rest. refresh goes to both panels, and meter refreshes go only to the controls.
 */
#include "ui/arrangement/NVTracksPanel.h"

#include "ui/NVImages.h"
#include "ui/arrangement/NVArrangement.h"

NVTracksPanel::NVTracksPanel(NVMainPanel& mainPanel)
    : background(NVImages::get("trackcontrolsbg"))
{
    setName("tracksPanel");
    controlsPanel = std::make_unique<NVTrackControlsPanel>();
    addAndMakeVisible(*controlsPanel);
    loopsPanel = std::make_unique<NVTrackLoopsPanel>(mainPanel);
    addAndMakeVisible(*loopsPanel);
    setSize(1168, 416);
}

NVTracksPanel::~NVTracksPanel()
{
    // The controls column is destroyed first, then the timeline, in an explicit order rather than
    // reverse declaration order.
    controlsPanel.reset();
    loopsPanel.reset();
}

void NVTracksPanel::refresh(NVSong* song)
{
    controlsPanel->refresh(song);
    loopsPanel->refresh(song);
}

void NVTracksPanel::refreshMeters()
{
    controlsPanel->refreshMeters();
}

void NVTracksPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff373737));
    // The header background is drawn 9 pixels up, at its own height and headerWidth wide.
    if (background.isValid())
        g.drawImage(background, 0, -9, NVArrangement::headerWidth, background.getHeight(), 0, 0, background.getWidth(),
                    background.getHeight());
}

void NVTracksPanel::resized()
{
    controlsPanel->setBounds(0, 0, NVArrangement::headerWidth, getHeight());
    loopsPanel->setBounds(NVArrangement::headerWidth, 0, getWidth() - NVArrangement::headerWidth, getHeight());
}
