/*
 * Draws and handles the waveform area of the audio editor, plus the viewport that shows it. paint
 * works only on the clip region, drawing each channel's waveform, the shading outside the
 * selection and a time ruler along the top. The samples, selection and play cursor all come from
 * the owning editor. Presses in the ruler seek, and presses below it set selection edges through
 * the editor. The viewport hides its own scroll bars and reports every move to the editor, whose
 * scroll bar follows.
 */
#include "ui/audioeditor/NVAudioEditorArea.h"

#include "engine/NVManager.h"
#include "ui/NVImages.h"
#include "ui/audioeditor/NVAudioEditor.h"

namespace
{
    const juce::Colour waveColour(0xff29dd00);
    const juce::Colour centreColour(juce::Colours::green);
    const juce::Colour selectionColour(juce::Colours::orange);

    juce::Font proggyFont()
    {
        if (NVManager::exists())
            if (auto typeface = NVManager::getInstance()->getTypeface(1))
                return juce::Font(typeface).withHeight(10.0f);
        return juce::Font("ProggyTinyTT", 10.0f, juce::Font::plain);
    }
}

NVAudioEditorArea::NVAudioEditorArea(NVAudioEditor& owner)
    : editor(owner)
    , rulerImage(NVImages::get("topbar_middle"))
    , playedImage(NVImages::get("topbar_playing"))
    , tickImage(NVImages::get("tickmark"))
    , labelFont(proggyFont())
{
    setName("audioEditorArea");
    setWantsKeyboardFocus(true);
    setOpaque(true);
    setSize(520, 254);
}

juce::String NVAudioEditorArea::timeLabel(int tenths)
{
    // Tenths of a second as whole seconds, a double quote and the tenth: 25 gives 2"5.
    return juce::String(tenths / 10) + "\"" + juce::String(tenths % 10);
}

std::pair<double, double> NVAudioEditorArea::labelSpacing(double width, double tenths)
{
    // Starts with one label per tenth of a second. While labels would be under 40 pixels apart, it
    // steps through 2, 5, 10, 20 and so on. Example: 1000 pixels for 100 tenths gives 10 pixels,
    // then 20 at step 2, then 50 at step 5.
    double spacing = width / tenths, step = 1.0;
    if (spacing < 40.0)
    {
        spacing *= 2.0;
        step = 2.0;
        if (spacing < 40.0)
        {
            spacing *= 2.5;
            step = 5.0;
            while (spacing < 40.0)
            {
                spacing *= 2.0;
                step *= 2.0;
            }
        }
    }
    return { spacing, step };
}

// Everything is drawn relative to the left edge of the clip region, so that
// coordinates stay small however wide the zoom makes the area.
void NVAudioEditorArea::paint(juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const int cx = clip.getX(), cw = clip.getWidth();
    // Drawing relative to the clip's left edge means the draw calls below take x - cx.
    g.setOrigin({ cx, 0 });
    g.fillAll(juce::Colours::black);

    const int height = getHeight() - rulerHeight;
    const int channels = editor.getBuffer().getNumChannels();
    // With two or more channels only the first two are drawn, each in half the band and split by a
    // one-pixel grey line.
    if (channels >= 2)
    {
        const int half = height / 2;
        paintChannel(g, 0, rulerHeight, half - 1, cx, cw);
        g.setColour(juce::Colours::darkgrey);
        g.fillRect(0, rulerHeight + half, cw, 1);
        paintChannel(g, 1, rulerHeight + half + 1, half - 2, cx, cw);
    }
    else if (channels == 1)
        paintChannel(g, 0, rulerHeight, height, cx, cw);

    paintSelection(g, cx, cw);
    paintRuler(g, cx, cw);
}

void NVAudioEditorArea::paintChannel(juce::Graphics& g, int channel, int top, int height, int cx, int cw) const
{
    const auto& take = editor.getBuffer();
    const juce::int64 n = take.getNumSamples();
    const juce::int64 width = juce::jmax(1, getWidth());
    const int h2 = height / 2;
    const int centre = top + h2;
    const float bandTop = (float) top, bandBottom = (float) (top + height);
    g.setColour(waveColour);

    if (n > width)
    {
        // Zoomed out: each column shows the lowest and highest sample it covers.
        for (int x = cx; x < cx + cw; ++x)
        {
            // The columns share the samples out in proportion: with 100000 samples on 1000 pixels,
            // each column covers 100 samples.
            const juce::int64 from = (juce::int64) x * n / width, to = (juce::int64)(x + 1) * n / width;
            if (from >= n)
                break;
            const auto peaks = take.getPeaks(channel, from, to);
            // Screen y grows downwards, so the highest sample gives the top of the line; both ends
            // are kept inside the channel's band.
            float y0 = juce::jlimit(bandTop, bandBottom, (float) centre - peaks.getEnd() * (float) h2);
            float y1 = juce::jlimit(bandTop, bandBottom, (float) centre - peaks.getStart() * (float) h2 + 1.0f);
            // A quiet column still gets at least one pixel.
            if (y1 - y0 < 1.0f)
                y1 = juce::jmin(bandBottom, y0 + 1.0f);
            g.drawVerticalLine(x - cx, y0, y1);
        }
    }
    else if (n > 0)
    {
        // Zoomed in: a line joins the sample under each column to the one before.
        int previous = h2;
        // Starts one column left of the clip so that the first visible column has its previous
        // sample to join to.
        for (int x = juce::jmax(0, cx - 1); x < cx + cw; ++x)
        {
            const juce::int64 index = (juce::int64) x * n / width;
            if (index >= n)
                break;
            // The sample's height in the half band, 0 at the band's top for a full-scale positive
            // sample.
            const int y = h2 - (int) ((float) h2 * take.getSample(channel, (int) index));
            const float a = juce::jlimit(bandTop, bandBottom, (float) (top + juce::jmin(previous, y)));
            const float b = juce::jlimit(bandTop, bandBottom, (float) (top + juce::jmax(previous, y) + 1));
            if (b > a)
                g.drawVerticalLine(x - cx, a, b);
            previous = y;
        }
    }
    g.setColour(centreColour);
    g.fillRect(0, centre, cw, 1);
}

void NVAudioEditorArea::paintSelection(juce::Graphics& g, int cx, int cw) const
{
    // Only the visible part of each rectangle is drawn.
    const auto visible = [cx, cw](int x, int w) {
        // Each rectangle is cut to the clip with 2 pixels to spare on each side, so the 2-pixel
        // marks at the clip's edges are still drawn.
        return juce::Range<int>(x, x + w).getIntersectionWith({ cx - 2, cx + cw + 2 });
    };
    const int below = getHeight() - rulerHeight;
    const int start = editor.getSelectionStart(), end = editor.getSelectionEnd();
    // The start edge shades everything left of it and marks it 2 pixels wide; an edge at 0 or
    // unset draws nothing.
    if (start >= 1)
    {
        const auto shade = visible(0, start - 1), mark = visible(start - 1, 2);
        g.setColour(selectionColour.withAlpha(0.3f));
        g.fillRect(shade.getStart() - cx, rulerHeight, shade.getLength(), below);
        g.setColour(selectionColour);
        g.fillRect(mark.getStart() - cx, rulerHeight, mark.getLength(), below);
    }
    // The end edge shades everything to its right, and only when it lies inside the area.
    if (end >= 1 && end < getWidth())
    {
        const auto shade = visible(end + 1, getWidth() - end - 1), mark = visible(end, 2);
        g.setColour(selectionColour.withAlpha(0.3f));
        g.fillRect(shade.getStart() - cx, rulerHeight, shade.getLength(), below);
        g.setColour(selectionColour);
        g.fillRect(mark.getStart() - cx, rulerHeight, mark.getLength(), below);
    }
}

void NVAudioEditorArea::paintRuler(juce::Graphics& g, int cx, int cw) const
{
    if (rulerImage.isValid())
        g.drawImage(rulerImage, 0, 0, cw, rulerHeight, 0, 0, rulerImage.getWidth(), rulerImage.getHeight());

    auto* engine = NVManager::getInstance();
    const int cursor = editor.getPlayCursor();
    // The played part, up to the cursor and cut to the clip, is drawn only when the position is
    // not at 0.
    if (engine->getPlayPositionSamples() != 0 && cursor > cx)
    {
        const int w = juce::jmin(cursor, cx + cw) - cx;
        if (playedImage.isValid())
            g.drawImage(playedImage, 0, 0, w, rulerHeight, 0, 0, playedImage.getWidth(), playedImage.getHeight());
        g.setColour(juce::Colours::maroon.withAlpha(0.3f));
        g.fillRect(0, rulerHeight, w, getHeight() - rulerHeight);
    }

    const double rate = engine->getSampleRate() > 0.0 ? engine->getSampleRate() : 44100.0;
    // The take's length in tenths of a second; an empty take gets no labels.
    const double tenths = editor.getBuffer().getNumSamples() * 10.0 / rate;
    if (tenths <= 0.0)
        return;
    const auto [spacing, step] = labelSpacing((double) getWidth(), tenths);
    g.setFont(labelFont);
    g.setColour(juce::Colours::white);
    // Starts one label before the first visible one, so a label that begins left of the clip but
    // reaches into it is still drawn; there is no tick at the very start.
    for (auto k = juce::jmax((juce::int64) 0, (juce::int64)(cx / spacing) - 1);; ++k)
    {
        const auto x = (juce::int64)((double) k * spacing);
        if (x >= cx + cw)
            break;
        const int lx = (int) (x - cx);
        if (k >= 1 && tickImage.isValid())
            g.drawImage(tickImage, lx, 7, 2, 12, 0, 0, tickImage.getWidth(), tickImage.getHeight());
        // Label k stands at step × k tenths: with step 5, k = 3 is 15 tenths, drawn as 1"5.
        g.drawText(timeLabel((int) std::round(step * (double) k)), lx + 4, 7, 30, 12, juce::Justification::topLeft,
                   false);
    }
}

void NVAudioEditorArea::mouseDown(const juce::MouseEvent& e)
{
    // The press position is kept because mouseUp sets the selection edge at the press, not at the
    // release.
    downX = e.x;
    if (e.y <= rulerHeight)
        editor.seekToPixel(e.x);
}

void NVAudioEditorArea::mouseUp(const juce::MouseEvent& e)
{
    // Releases in the ruler leave the selection alone; the press there has already seeked.
    if (e.y <= rulerHeight)
        return;
    // Left and middle buttons set the start edge at the press point, unless the release is at or
    // right of a set end; a release at x 0 or less unsets it.
    if (e.mods.isLeftButtonDown() || e.mods.isMiddleButtonDown())
    {
        const int end = editor.getSelectionEnd();
        if (end >= 0 && e.x >= end)
            return;
        editor.setSelectionStart(e.x > 0 ? downX : -1);
    }
    else
    {
        const int start = editor.getSelectionStart() >= 0 ? editor.getSelectionStart() : -1;
        // Otherwise the end edge is set at the press point when the release is right of the start
        // and inside the area, and unset when it is not.
        editor.setSelectionEnd(e.x > start && e.x >= 0 && e.x < getWidth() ? downX : -1);
    }
}

bool NVAudioEditorArea::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::spaceKey)
        return false;
    editor.togglePlayback();
    return true;
}

NVAudioEditorViewport::NVAudioEditorViewport(NVAudioEditor& owner)
    : juce::Viewport("audioEditorViewport")
    , editor(owner)
{
    // The editor's own scroll bar replaces the viewport's.
    setScrollBarsShown(false, false);
}

void NVAudioEditorViewport::visibleAreaChanged(const juce::Rectangle<int>&)
{
    editor.viewChanged();
}
