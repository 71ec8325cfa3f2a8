/*
 * Shows one track's loops as child NVLoopUI components placed by their beat positions, accepts
 * audio or MIDI files dropped onto the row, and marks the track while it records. refresh rebuilds
 * the children from the engine's track. While this track is the recording track, a 500 ms timer
 * flips blink. paint uses blink, and during playback paintRecording draws the take growing from
 * the range start to the play cursor, with a level trace read from the playback's level ring.
 */
#include "ui/arrangement/NVTrackLoopsRow.h"

#include "ui/arrangement/NVArrangement.h"
#include "ui/arrangement/NVLoopsPanel.h"
#include "ui/arrangement/NVTrackLoopsPanel.h"

#include <array>

using NVArrangement::engine;

NVTrackLoopsRow::NVTrackLoopsRow(NVLoopsPanel& owner, int track)
    : loopsPanel(owner)
    , trackIndex(track)
{
    setName("trackLoopsRow");
    setSize(600, NVArrangement::rowHeight);
    // The blink period.
    startTimer(500);
}

NVTrackLoopsRow::~NVTrackLoopsRow()
{
    stopTimer();
    // true deletes the loop components as well as removing them.
    loops.clear(true);
}

void NVTrackLoopsRow::refresh()
{
    loops.clear(true);
    auto& nv = engine();
    auto* track = nv.getTrack(trackIndex);
    if (track == nullptr)
        return;
    const int beatWidth = nv.getBeatWidth();
    for (int i = 0; i < track->getNumLoops(); ++i)
    {
        const auto* loop = track->getLoop(i);
        auto* ui = loops.add(new NVLoopUI(*this, trackIndex, i, loop->name));
        addAndMakeVisible(ui);
        // Loop positions count quarter beats. Example: beat width 40, start 8, end 24 gives x 80
        // and width 160.
        const int x = loop->start * beatWidth / 4;
        ui->setBounds(x, 0, loop->end * beatWidth / 4 - x, getHeight());
        // Each new loop goes on top, so later loops cover earlier ones where they overlap.
        ui->toFront(false);
    }
}

// Files from the desktop -----------------------------------------------------------------

juce::String NVTrackLoopsRow::findDroppableFile(const juce::StringArray& files) const
{
    auto* track = engine().getTrack(trackIndex);
    // Track 0 takes no files at all.
    if (trackIndex == 0 || track == nullptr)
        return {};
    for (const auto& file : files)
    {
        const bool suits = track->isAudioTrack() ? file.endsWithIgnoreCase(".wav") || file.endsWithIgnoreCase(".aif")
                                                       || file.endsWithIgnoreCase(".aiff")
                                                 : file.endsWithIgnoreCase(".mid");
        if (suits)
            return file;
    }
    return {};
}

bool NVTrackLoopsRow::isInterestedInFileDrag(const juce::StringArray& files)
{
    return findDroppableFile(files).isNotEmpty();
}

void NVTrackLoopsRow::filesDropped(const juce::StringArray& files, int x, int)
{
    const auto path = findDroppableFile(files);
    if (path.isEmpty())
        return;
    auto& nv = engine();
    auto* song = nv.getCurrentSong();
    if (song == nullptr)
        return;
    // Dropped onto a loop, the file goes to the next free place; dropped into a
    // gap too short for it, the user is asked whether to shorten it or push
    // the loops after it along.
    const int start = x * 4 / juce::jmax(1, nv.getBeatWidth());
    const int length = nv.getSignaturesEstimate(path);
    int first = -1, last = -1;
    song->getLoopsInBounds(trackIndex, start, start + length, first, last);
    // A loop found in the span that begins after the drop point means the file would run into it.
    const bool intoShortGap = first >= 0 && nv.getTrack(trackIndex)->getLoop(first)->start > start;
    if (!nv.dragFileToTrack(trackIndex, x, path, juce::File(path).getFileNameWithoutExtension(), 0, true,
                            !intoShortGap))
        return;
    // Deletes this row: nothing may follow.
    loopsPanel.refresh(song);
}

// Mouse and timer --------------------------------------------------------------------------

void NVTrackLoopsRow::mouseDown(const juce::MouseEvent&)
{
    // Selects this track alone, then repaints the whole rows panel so other rows lose their
    // highlight.
    engine().getSelection().selectTrackOnly(trackIndex);
    loopsPanel.repaint();
}

void NVTrackLoopsRow::timerCallback()
{
    if (!NVManager::exists())
        return;
    // Only the recording row toggles; every other row resets to dark, so it starts dark when it is
    // next armed.
    if (engine().getRecordingAudioTrack() == trackIndex)
    {
        blink = !blink;
        repaint();
    }
    else
    {
        blink = false;
    }
}

// Painting ----------------------------------------------------------------------------------

void NVTrackLoopsRow::paint(juce::Graphics& g)
{
    auto& nv = engine();
    // The recording row shows the red blink; otherwise a selected track other than track 0 gets a
    // faint shade.
    if (nv.getRecordingAudioTrack() == trackIndex)
    {
        if (blink)
        {
            g.setColour(juce::Colour(0x55880000));
            g.fillRect(getLocalBounds());
        }
        if (nv.getPlaybackMode() == kPlaying)
            paintRecording(g);
    }
    else if (trackIndex > 0 && nv.getSelectedTrack() == trackIndex)
    {
        g.setColour(juce::Colour(0x22000000));
        g.fillRect(getLocalBounds());
    }
    if (trackIndex > 0)
    {
        g.setColour(juce::Colour(0xff202020));
        g.drawHorizontalLine(0, 0.0f, (float) getWidth());
    }
    g.setColour(juce::Colour(0xff787878));
    g.drawHorizontalLine(getHeight() - 1, 0.0f, (float) getWidth());
}

void NVTrackLoopsRow::paintRecording(juce::Graphics& g)
{
    auto& nv = engine();
    int s = nv.getLoopRangeStartX(), e = nv.getLoopRangeEndX();
    const int c = nv.getPlayCursorX();
    // An end before the start is swapped; an end of 0 leaves the take open-ended.
    if (e > 0 && e < s)
        std::swap(s, e);
    // Nothing is drawn until the cursor passes the range start.
    if (s >= c)
        return;
    // Example: start 100, end 300: a cursor at 250 fills 100..250, and a cursor at 400 stops at
    // 300.
    const int right = e > s ? juce::jmin(c, e) : c;
    const int height = getHeight();
    g.setColour(juce::Colours::green);
    g.fillRect(s, 0, right - s, height);

    auto* track = nv.getTrack(trackIndex);
    if (track == nullptr || !track->isAudioTrack())
        return;
    g.setColour(juce::Colours::white);
    const float centre = (float) height / 2.0f;
    g.drawHorizontalLine((int) centre, (float) s, (float) right);

    // The level ring, copied in one go: one value per pixel, the newest at the right.
    auto& playback = nv.getPlayback();
    constexpr int size = NVPlayback::levelRingSize;
    std::array<float, size> ring;
    const int next = playback.getLevelRingIndex();
    for (int k = 0; k < size; ++k)
        ring[(size_t) k] = playback.getLevelRingEntry(next + k);
    // Drawing stops at the range start or at the visible left edge, whichever is further right.
    const int leftmost = juce::jmax(s, loopsPanel.getTrackLoopsPanel().getScrollX());
    const float half = (float) (height / 2);
    for (int k = 0; k < size; ++k)
    {
        // The k-th newest level goes k pixels left of the right edge.
        const int x = right - 1 - k;
        if (x < leftmost)
            break;
        // Each level is clamped to 0..1 and scaled to half the row height, drawn above and below
        // the centre.
        const float length = half * juce::jlimit(0.0f, 1.0f, ring[(size_t) (size - 1 - k)]);
        if (length > 0.0f)
            g.drawVerticalLine(x, centre - length, centre + length);
    }
}
