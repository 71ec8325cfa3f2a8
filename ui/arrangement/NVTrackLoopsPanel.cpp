/*
 * Draws the timeline ruler above a viewport that scrolls the loop rows, and turns presses in the
 * ruler into moves of the play cursor and drags of the loop range on the engine. The constructor
 * builds the rows panel and its viewport and starts a 20 ms timer. While the engine plays, that
 * timer scrolls forward so the cursor stays within half a width of the left edge. mouseDown starts
 * a range drag, mouseDrag moves its end, and mouseUp drops a range that is too short or puts its
 * ends in order; rangeDrag carries the drag across these three calls.
 */
#include "ui/arrangement/NVTrackLoopsPanel.h"

#include "ui/NVImages.h"
#include "ui/arrangement/NVArrangement.h"
#include "ui/main/NVMainPanel.h"

using NVArrangement::engine;
using NVArrangement::rulerHeight;

NVTrackLoopsPanel::NVTrackLoopsPanel(NVMainPanel& owner)
    : mainPanel(owner)
    , middle(NVImages::get("topbar_middle"))
    , end(NVImages::get("topbar_end"))
    , midSection(NVImages::get("topbar_mid_section"))
    , tickmark(NVImages::get("tickmark"))
    , playing(NVImages::get("topbar_playing"))
    , rangeOff(NVImages::get("topbar_rangeoff"))
    , rangeOn(NVImages::get("topbar_rangeon"))
{
    setName("trackLoopsPanel");
    setWantsKeyboardFocus(true);
    loopsPanel = std::make_unique<NVLoopsPanel>(*this);
    viewport = std::make_unique<NVLoopsPanelViewport>(mainPanel, *this);
    // false keeps ownership with loopsPanel's unique_ptr, so the viewport never deletes the rows
    // panel.
    viewport->setViewedComponent(loopsPanel.get(), false);
    addAndMakeVisible(*viewport);
    setSize(975, 400);
    startTimer(20);
}

NVTrackLoopsPanel::~NVTrackLoopsPanel()
{
    stopTimer();
    // The viewport lets go of the rows panel before either is destroyed, so it never holds a
    // pointer to a deleted component; the viewport goes first because it refers to the rows panel.
    viewport->setViewedComponent(nullptr, false);
    viewport.reset();
    loopsPanel.reset();
}

void NVTrackLoopsPanel::refresh(NVSong* song)
{
    loopsPanel->refresh(song);
    repaint();
}

void NVTrackLoopsPanel::scrollToPosition(int x)
{
    // Only the horizontal position changes; the vertical scroll of the rows is kept.
    viewport->setViewPosition(x, viewport->getViewPositionY());
}

int NVTrackLoopsPanel::getScrollX() const
{
    return mainPanel.getScrollX();
}

void NVTrackLoopsPanel::autoScroll(const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo(viewport.get()).getPosition();
    // Scrolls when the point is within 40 pixels of the viewport's edge, by at most 50 pixels per
    // step.
    viewport->autoScroll(p.x, p.y, 40, 50);
}

void NVTrackLoopsPanel::resized()
{
    // The top rulerHeight pixels stay free for the ruler that paint draws.
    viewport->setBounds(0, rulerHeight, getWidth(), getHeight() - rulerHeight);
}

void NVTrackLoopsPanel::repaintRuler()
{
    repaint(0, 0, getWidth(), rulerHeight);
}

// Following the cursor ------------------------------------------------------------------

void NVTrackLoopsPanel::timerCallback()
{
    if (!NVManager::exists() || engine().getPlaybackMode() != kPlaying)
        return;
    const int cursor = engine().getPlayCursorX();
    // The view only scrolls forward. Example: width 800, scroll 0, cursor 450: 450 > 400, so the
    // view moves to 50 and the cursor sits at the centre.
    if (cursor - getScrollX() > getWidth() / 2)
        viewport->setViewPosition(cursor - getWidth() / 2, viewport->getViewPositionY());
    repaint();
}

// Mouse and keys ------------------------------------------------------------------------

void NVTrackLoopsPanel::mouseDown(const juce::MouseEvent& e)
{
    auto& nv = engine();
    if (e.y >= rulerHeight)
    {
        // Below the rows: nothing is selected any more.
        nv.setSelectedTrack(-1);
        nv.getSelection().clearLoops();
        rangeDrag = false;
        repaint();
        return;
    }
    // Playback stops first, so the cursor set next is not overwritten by the running play
    // position.
    nv.setPlaybackMode(kStopped);
    // Converted to content coordinates, the same space as the engine's cursor and range positions.
    const int x = getScrollX() + e.x;
    nv.setPlayCursorX(x);
    // While a track is armed the range is where the take starts and stops: a press only moves the cursor.
    rangeDrag = nv.getRecordingAudioTrack() < 0;
    if (rangeDrag)
    {
        nv.setLoopRangeStartX(x);
        // An end of 0 means no end yet; mouseUp and paintRange treat any end below 1 as unset.
        nv.setLoopRangeEndX(0);
    }
    repaint();
}

void NVTrackLoopsPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (!rangeDrag)
        return;
    autoScroll(e);
    engine().setLoopRangeEndX(getScrollX() + e.x);
    repaintRuler();
}

void NVTrackLoopsPanel::mouseUp(const juce::MouseEvent&)
{
    if (!rangeDrag)
        return;
    auto& nv = engine();
    const int s = nv.getLoopRangeStartX(), e = nv.getLoopRangeEndX();
    // Example: start 100, end 102 differ by 2, so the range is dropped. Start 100, end 50 becomes
    // 50..100.
    if (e < 1 || s == e || std::abs(s - e) <= 2)
    {
        nv.setLoopRangeEndX(0);
    }
    else if (e < s)
    {
        nv.setLoopRangeStartX(e);
        nv.setLoopRangeEndX(s);
    }
    rangeDrag = false;
    repaintRuler();
}

bool NVTrackLoopsPanel::keyPressed(const juce::KeyPress& key)
{
    auto& nv = engine();
    if (key == juce::KeyPress::deleteKey)
    {
        // Returning false lets the key pass on when nothing is selected.
        if (nv.getSelectedLoops().isEmpty())
            return false;
        nv.deleteSelectedLoops();
        refresh(nv.getCurrentSong());
        return true;
    }
    if (key == juce::KeyPress::spaceKey)
    {
        mainPanel.togglePlayback(nv.getPlaybackMode() == kStopped);
        return true;
    }
    return false;
}

// Painting ------------------------------------------------------------------------------

std::vector<NVTrackLoopsPanel::Mark> NVTrackLoopsPanel::getRulerMarks() const
{
    std::vector<Mark> marks;
    if (!NVManager::exists())
        return marks;
    // Pixels per second, from the beat width and the tempo. Example: beat width 20, tempo 120
    // gives 40, so second i lies at 40·i.
    const double pps = engine().getBeatWidth() * (double) engine().getTempo() / 60.0;
    if (pps <= 0.0)
        return marks;
    const int sx = getScrollX();
    // Starts at the second at or just before the left edge, never below 1. Example: scroll 100, 40
    // px/s: i = 2 gives x 80 and is skipped; i = 3 gives a mark at 20 labelled 3. Labels wrap with
    // i % 60.
    for (int i = juce::jmax(1, (int) (sx / pps));; ++i)
    {
        const int x = (int) (i * pps);
        if (x > sx + getWidth())
            break;
        if (x >= sx)
            marks.push_back({ x - sx, i % 60 });
    }
    return marks;
}

void NVTrackLoopsPanel::paint(juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const auto draw = [&g](const juce::Image& image, int x, int y, int w, int h)
    {
        // Skips missing images and empty sizes, such as a played width below 2.
        if (image.isValid() && w > 0 && h > 0)
            g.drawImage(image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
    };
    draw(midSection, 0, 0, 2, rulerHeight);
    draw(middle, 2, 0, width - 4, rulerHeight);
    if (!NVManager::exists())
        return;

    // The part already played.
    const auto mode = engine().getPlaybackMode();
    // The played width in panel coordinates; in any other mode nothing shows as played.
    const int played = mode == kStopped || mode == kPlaying ? engine().getPlayCursorX() - getScrollX() : 0;
    if (played > 0)
    {
        draw(playing, 2, 0, played - 2, rulerHeight);
        g.setColour(juce::Colour(0x55880000));
        g.fillRect(0, rulerHeight, played, height - rulerHeight);
    }
    // The range is drawn over the played image, and the end cap after both.
    paintRange(g, played);
    draw(end, width - 2, 0, 2, rulerHeight);

    // Seconds.
    g.setFont(rulerFont);
    for (const auto& mark : getRulerMarks())
    {
        draw(tickmark, mark.x, 7, 2, 12);
        g.setColour(juce::Colours::white);
        g.drawText(juce::String(mark.number), mark.x + 4, 7, 30, 12, juce::Justification::topLeft, false);
        g.setColour(juce::Colour(0xff2a2a2a));
        // A grid line through the rows, from the ruler's bottom down to height − rulerHeight.
        g.drawVerticalLine(mark.x, (float) rulerHeight, (float) (height - rulerHeight));
    }
}

void NVTrackLoopsPanel::paintRange(juce::Graphics& g, int played)
{
    auto& nv = engine();
    const int sx = getScrollX();
    const int rangeEnd = nv.getLoopRangeEndX();
    // h and m become the range's left and right edges in panel coordinates; m stays 0 when there
    // is no end.
    int h = nv.getLoopRangeStartX() - sx;
    int m = rangeEnd;
    if (m > 0)
    {
        m -= sx;
        if (m < h)
            std::swap(h, m);
    }
    // Armed without an end: the take runs from its start on.
    if (nv.getRecordingAudioTrack() >= 0 && rangeEnd < 1)
    {
        h = juce::jmax(h, 0);
        if (m < 1)
            m = getWidth();
    }
    // Nothing is drawn when the range lies wholly left of the view or is empty.
    if (m <= 0 || m <= h)
        return;
    if (rangeOff.isValid())
        g.drawImage(rangeOff, h, 0, m - h, rulerHeight, 0, 0, rangeOff.getWidth(), rangeOff.getHeight());
    // The lit image covers the part of the range already played, cut off at the range's right
    // edge.
    if (h < played && rangeOn.isValid())
        g.drawImage(rangeOn, h, 0, juce::jmin(played, m) - h, rulerHeight, 0, 0, rangeOn.getWidth(),
                    rangeOn.getHeight());
}
