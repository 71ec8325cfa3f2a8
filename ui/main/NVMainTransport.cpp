// The transport buttons of the main panel: every x is a play-cursor pixel.
#include "engine/NVManager.h"
#include "ui/main/NVMainPanel.h"

namespace
{
    NVManager& engine()
    {
        return *NVManager::getInstance();
    }
    constexpr int jumpPixels = 240;
    constexpr int endMargin = 60;
}

// Moves the arrangement view to the play-cursor pixel and repaints the panel, so the panel's own
// drawing follows the cursor too.
void NVMainPanel::scrollTo(int x)
{
    scrollToPosition(x);
    repaint();
}

void NVMainPanel::startPressed()
{
    // Rewinds to pixel 0 by setting the engine's mode to stopped directly rather than going
    // through togglePlayback.
    engine().setPlaybackMode(kStopped);
    engine().setPlayCursorX(0);
    scrollTo(0);
}

void NVMainPanel::stopPressed()
{
    // Stopping goes through togglePlayback, then the play button is switched off without
    // notification, so buttonClicked is not called again.
    togglePlayback(false);
    if (auto* play = findButton("playButton"))
        play->setToggleState(false, juce::dontSendNotification);
    engine().setPlayCursorX(0);
    scrollTo(0);
}

void NVMainPanel::playPressed()
{
    // Asks to play only when the engine is not already playing; the button then shows the mode the
    // engine actually reports.
    togglePlayback(engine().getPlaybackMode() != kPlaying);
    if (auto* play = findButton("playButton"))
        play->setToggleState(engine().getPlaybackMode() == kPlaying, juce::dontSendNotification);
}

void NVMainPanel::backPressed()
{
    auto& e = engine();
    // The cursor is moved while the engine is stopped, and playback restarts only if it was
    // playing before.
    const auto mode = e.getPlaybackMode();
    e.setPlaybackMode(kStopped);
    // Clamped at 0: from pixel 100 the cursor goes to max(0, 100 - 240) = 0.
    const int x = juce::jmax(0, e.getPlayCursorX() - jumpPixels);
    e.setPlayCursorX(x);
    scrollTo(x);
    if (mode == kPlaying)
        e.setPlaybackMode(kPlaying);
}

void NVMainPanel::forwardPressed()
{
    auto& e = engine();
    const auto mode = e.getPlaybackMode();
    e.setPlaybackMode(kStopped);
    // With a cursor maximum of 5000 and the cursor at 4800, min(5040, 4940) puts the cursor at
    // 4940.
    const int x = juce::jmin(e.getPlayCursorX() + jumpPixels, e.getPlayCursorMax() - endMargin);
    e.setPlayCursorX(x);
    scrollTo(x);
    if (mode == kPlaying)
        e.setPlaybackMode(kPlaying);
}

void NVMainPanel::endPressed()
{
    auto& e = engine();
    e.setPlaybackMode(kStopped);
    const int x = e.getPlayCursorMax() - endMargin;
    e.setPlayCursorX(x);
    scrollTo(x);
}

void NVMainPanel::recordPressed()
{
    auto& e = engine();
    auto* song = e.getCurrentSong();
    // Recording needs a song with at least two tracks; otherwise the press does nothing.
    if (song == nullptr || song->getNumTracks() < 2)
        return;
    // A negative track means none is armed, so the first press arms track 1 and lights the record
    // button. A later press only stops playback.
    if (e.getRecordingAudioTrack() < 0)
    {
        e.setRecordingAudioTrack(1);
        if (auto* rec = findButton("recButton"))
            rec->setToggleState(true, juce::dontSendNotification);
        repaintLoopsPanel();
    }
    else
    {
        togglePlayback(false);
    }
}

void NVMainPanel::undoRedo(bool undo)
{
    auto& e = engine();
    auto& manager = e.getUndoManager();
    // Returns when there is no step to take. After a step, the MIDI events are rebuilt and the
    // panel is refreshed from the current song.
    if (undo ? !manager.canUndo() : !manager.canRedo())
        return;
    if (undo)
        manager.undo();
    else
        manager.redo();
    e.refreshMIDIEvents();
    refresh(e.getCurrentSong());
}
