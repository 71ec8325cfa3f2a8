/*
 * Draws the loop editor's ruler and row-name column, reading sizes, loop span, selection, cursor
 * and stroke names from the editor on each refresh or paint. Clicks go back to the editor: the
 * ruler moves the cursor, and the column sounds a note.
 */
#include "ui/loopeditor/NVLoopEditorHeader.h"

#include "ui/loopeditor/NVLoopEditor.h"

NVLoopEditorHeader::NVLoopEditorHeader(NVLoopEditor& e)
    : editor(e)
{
    setName("loopEditorHeader");
}

void NVLoopEditorHeader::refresh()
{
    setSize(editor.getCanvasWidth(), height);
    repaint();
}

void NVLoopEditorHeader::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1a1a1a));
    const int quarters = editor.getLoopEnd() - editor.getLoopStart();
    // Pixels per quarter mark: a loop width of 1600 over 16 quarters gives a step of 100.
    const double step = quarters > 0 ? (double) editor.getLoopWidth() / quarters : 0.0;
    g.setFont(juce::Font("PF Tempesta Five", 10.0f, juce::Font::plain));
    for (int i = 0; step > 0.0 && i * step < getWidth(); ++i)
    {
        const int x = (int) (i * step);
        const int index = editor.getLoopStart() + i;
        // Every sixteenth mark index is a bar. With loopStart 32, mark 0 has index 32 and is
        // labelled bar 3.
        const bool bar = index % 16 == 0;
        g.setColour(bar ? juce::Colour(0xffd0d0d0) : juce::Colour(0xff707070));
        g.drawVerticalLine(x, bar ? 4.0f : 13.0f, (float) height);
        if (bar)
            g.drawText(juce::String(index / 16 + 1), x + 3, 0, 40, 12, juce::Justification::left);
    }
    g.setColour(juce::Colour(0xffe0a020));
    if (editor.getSelectionStart() >= 0)
        g.fillRect(editor.getSelectionStart(), 0, 2, height);
    if (editor.getSelectionEnd() >= 0)
        g.fillRect(editor.getSelectionEnd(), 0, 2, height);
    g.setColour(juce::Colours::white);
    // The white line marks the loop end at the loop's pixel width.
    g.fillRect(editor.getLoopWidth(), 0, 1, height);
    g.setColour(juce::Colour(0xff40e040));
    const int c = editor.getCursor();
    juce::Path marker;
    // The cursor is a triangle pointing down from y 10 to the ruler's bottom.
    marker.addTriangle((float) c - 5.0f, 10.0f, (float) c + 5.0f, 10.0f, (float) c, (float) height);
    g.fillPath(marker);
}

void NVLoopEditorHeader::mouseDown(const juce::MouseEvent& e)
{
    editor.clearSelectedRange();
    editor.setCursor(juce::jmax(0, e.x));
}

NVLoopEditorStrokes::NVLoopEditorStrokes(NVLoopEditor& e)
    : editor(e)
{
    setName("loopEditorStrokes");
}

void NVLoopEditorStrokes::refresh()
{
    // 129 rows, matching the grid's 128 rows and its spare one.
    setSize(NVLoopEditor::columnWidth, editor.getRowHeight() * 129);
    repaint();
}

void NVLoopEditorStrokes::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff101010));
    const int rowHeight = editor.getRowHeight();
    const auto& names = editor.getStrokeNames();
    g.setFont(juce::Font("8bit", (float) juce::jlimit(6, 14, rowHeight - 2), juce::Font::plain));
    for (int r = 0; r < 128; ++r)
    {
        // Row 0 is the top row and holds note 127.
        const int note = 127 - r;
        const int y = r * rowHeight;
        const int n = note % 12;
        // These pitch classes are the black keys, shaded darker.
        const bool black = n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
        g.setColour(black ? juce::Colour(0xff202020) : juce::Colour(0xff2e2e2e));
        g.fillRect(0, y, getWidth(), rowHeight);
        g.setColour(juce::Colour(0xff3a3a3a));
        g.drawHorizontalLine(y + rowHeight - 1, 0.0f, (float) getWidth());
        // Names are drawn only when rows are at least 6 pixels tall and the row has a name.
        if (rowHeight >= 6 && note < names.size() && names[note].isNotEmpty())
        {
            g.setColour(juce::Colour(0xffe0e0e0));
            g.drawText(names[note], 4, y, getWidth() - 8, rowHeight, juce::Justification::centredLeft, true);
        }
    }
}

void NVLoopEditorStrokes::mouseDown(const juce::MouseEvent& e)
{
    // With rowHeight 10 and y 25, row 2 gives note 125. A click in the spare row gives -1 and is
    // ignored, and jmax avoids dividing by zero.
    const int note = 127 - e.y / juce::jmax(1, editor.getRowHeight());
    if (note >= 0 && note <= 127)
        editor.playNote(note, 120);
}
