/*
 * Forwards every scroll of the rows to the main panel, which keeps the headers level with them. It
 * also turns Shift with the left or right arrow into a horizontal zoom, followed by a full
 * refresh.
 */
#include "ui/arrangement/NVLoopsPanelViewport.h"

#include "ui/arrangement/NVArrangement.h"
#include "ui/arrangement/NVTrackLoopsPanel.h"
#include "ui/main/NVMainPanel.h"

NVLoopsPanelViewport::NVLoopsPanelViewport(NVMainPanel& owner, NVTrackLoopsPanel& loops)
    : mainPanel(owner)
    , trackLoopsPanel(loops)
{
    setName("loopsViewport");
    // A horizontal bar only; the wheel still scrolls a song with more rows than fit.
    setScrollBarsShown(false, true, true, false);
    setScrollBarThickness(15);
}

void NVLoopsPanelViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    mainPanel.scrollToCoordinates(area.getX(), area.getY());
    // The engine is asked only when a manager exists. The timeline is repainted here only while
    // playback is stopped.
    if (NVManager::exists() && NVArrangement::engine().getPlaybackMode() == kStopped)
        trackLoopsPanel.repaint();
}

bool NVLoopsPanelViewport::keyPressed(const juce::KeyPress& key)
{
    const bool zoomIn = key == juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0);
    const bool zoomOut = key == juce::KeyPress(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0);
    if (!zoomIn && !zoomOut)
        return juce::Viewport::keyPressed(key);
    auto& engine = NVArrangement::engine();
    engine.zoomHorizontally(zoomIn);
    // The zoom changes the song's scale, so the whole main panel is rebuilt from the engine.
    mainPanel.refresh(engine.getCurrentSong());
    return true;
}
