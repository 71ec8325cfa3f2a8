/*
 * Draws the loop editor's note grid and handles its mouse input. The grid has 129 rows (row r is
 * note 127 - r), beat and bar lines, shading over the played part up to the cursor, over the
 * margin past the loop's end and outside the selected range, plus a guide line and a rubber band.
 * It owns the NVMidiNote children built from the editor's sequence. A note taken out by undo stays
 * as a child with `alive` false, and getLiveNotes filters such notes out. A drag on the loop's end
 * border changes the length through the editor's removeTicksRange or resizeCanvas, in one
 * transaction. In add mode a click adds a note through AddNoteAction; in select mode a drag
 * rubber-bands notes and a click sets the range's start or end.
 */
#include "ui/loopeditor/NVLoopEditorArea.h"

#include "ui/loopeditor/NVLoopEditor.h"
#include "ui/loopeditor/NVLoopEditorHeader.h"
#include "ui/loopeditor/NVMidiNote.h"

namespace
{
    const juce::Colour background(0xff2c2c2c);
    const juce::Colour rowLine(0xff3a3a3a);
    const juce::Colour beatLine(0xff4e4e4e);
    const juce::Colour barLine(0xff888888);
    const juce::Colour rangeMark(0xffe0a020);
}

NVLoopEditorArea::NVLoopEditorArea(NVLoopEditor& e)
    : editor(e)
{
    setName("loopEditorArea");
}

NVLoopEditorArea::~NVLoopEditorArea() = default;

void NVLoopEditorArea::rebuildNotes(const juce::MidiMessageSequence& events)
{
    // The notes from an earlier build are deleted by the owning array.
    notes.clear();
    for (const auto* holder : events)
    {
        const auto& m = holder->message;
        if (!m.isNoteOn())
            continue;
        const auto start = (juce::int64) m.getTimeStamp();
        // A note-on with no matched note-off gets 10 ticks.
        int length = 10;
        if (holder->noteOffObject != nullptr)
            length = (int) ((juce::int64) holder->noteOffObject->message.getTimeStamp() - start);
        // Negative times and negative lengths are clamped to 0.
        createNote((juce::uint64) juce::jmax<juce::int64>(0, start), m.getNoteNumber(), m.getVelocity(),
                   juce::jmax(0, length));
    }
}

NVMidiNote* NVLoopEditorArea::createNote(juce::uint64 tick, int note, int velocity, int length)
{
    auto* n = notes.add(new NVMidiNote(editor, tick, note, length, velocity));
    addAndMakeVisible(n);
    return n;
}

void NVLoopEditorArea::refresh()
{
    // 129 rows for 128 notes: at 12-pixel rows the area is 1548 pixels high. The extra row maps to
    // note -1, which noteAt rejects.
    setSize(editor.getCanvasWidth(), editor.getRowHeight() * 129);
    for (auto* n : notes)
        n->reposition();
    repaint();
}

juce::Array<NVMidiNote*> NVLoopEditorArea::getLiveNotes() const
{
    juce::Array<NVMidiNote*> live;
    for (auto* n : notes)
        if (n->alive)
            live.add(n);
    return live;
}

void NVLoopEditorArea::removeTicksRange(juce::int64 from, juce::int64 to)
{
    auto& undo = editor.getUndoManager();
    for (auto* n : getLiveNotes())
    {
        const auto start = (juce::int64) n->tick;
        // From 100 to 200: a note at 50 ending at 130 is shortened to 49 ticks, ending at 99; a
        // note at 150 is deleted; a note at 250 moves to 150. A note ending exactly at 100 is also
        // shortened by one tick. Actions join the caller's open transaction.
        if (start < from && start + n->length >= from)
            undo.perform(new NVMidiNote::ResizeAction(*n, (int) (from - start - 1)));
        else if (start >= from && start < to)
            undo.perform(new NVMidiNote::DeleteAction(*n));
        else if (start >= to)
            undo.perform(new NVMidiNote::MoveAction(*n, n->note, (juce::uint64)(start - (to - from))));
    }
}

bool NVLoopEditorArea::isOnBorder(int x) const
{
    return std::abs(x - editor.getLoopWidth()) <= borderTolerance;
}

int NVLoopEditorArea::noteAt(int y) const
{
    // At 12-pixel rows, y 30 is row 2, which is note 125. jmax keeps a zero row height from
    // dividing by zero.
    const int note = 127 - y / juce::jmax(1, editor.getRowHeight());
    return y >= 0 && note >= 0 ? note : -1;
}

void NVLoopEditorArea::paintBeatLines(juce::Graphics& g)
{
    const int quarters = editor.getLoopEnd() - editor.getLoopStart();
    if (quarters <= 0)
        return;
    // Pixels per quarter beat. Counting from the loop's start on its track, every sixteenth
    // quarter draws a bar line. Lines continue into the margin past the loop.
    const double step = (double) editor.getLoopWidth() / quarters;
    if (step <= 0.0)
        return;
    for (int i = 0; i * step < getWidth(); ++i)
    {
        const bool bar = (editor.getLoopStart() + i) % 16 == 0;
        g.setColour(bar ? barLine : beatLine);
        g.drawVerticalLine((int) (i * step), 0.0f, (float) getHeight());
    }
}

void NVLoopEditorArea::paint(juce::Graphics& g)
{
    g.fillAll(background);
    const int rowHeight = editor.getRowHeight();
    const int loopWidth = editor.getLoopWidth();
    // Rows of black keys a little darker, a line under every row.
    for (int r = 0; r < 129; ++r)
    {
        // Pitch classes 1, 3, 6, 8 and 10 are the black keys.
        const int n = (127 - r) % 12;
        if (n == 1 || n == 3 || n == 6 || n == 8 || n == 10)
            g.setColour(juce::Colour(0xff262626)), g.fillRect(0, r * rowHeight, getWidth(), rowHeight);
        g.setColour(rowLine);
        g.drawHorizontalLine(r * rowHeight + rowHeight - 1, 0.0f, (float) getWidth());
    }
    paintBeatLines(g);

    // Played time, the margin past the loop end, the time outside the selected range.
    g.setColour(juce::Colours::white.withAlpha(0.07f));
    g.fillRect(0, 0, editor.getCursor(), getHeight());
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillRect(loopWidth, 0, getWidth() - loopWidth, getHeight());
    const int start = editor.getSelectionStart(), end = editor.getSelectionEnd();
    if (start >= 0 || end >= 0)
    {
        // With only an end set, the range runs from 0. With only a start set, it runs to the
        // loop's end.
        const int from = juce::jmax(0, start), to = end >= 0 ? end : loopWidth;
        g.setColour(juce::Colours::black.withAlpha(0.3f));
        g.fillRect(0, 0, from, getHeight());
        g.fillRect(to, 0, juce::jmax(0, loopWidth - to), getHeight());
        g.setColour(rangeMark);
        if (start >= 0)
            g.fillRect(start, 0, 2, getHeight());
        if (end >= 0)
            g.fillRect(end, 0, 2, getHeight());
    }
    g.setColour(juce::Colours::white.withAlpha(0.6f));
    g.fillRect(loopWidth, 0, 1, getHeight());
    if (draggingBorder)
        g.fillRect(borderDragX, 0, 2, getHeight());
    if (editor.getGuideX() >= 0)
    {
        g.setColour(juce::Colours::yellow.withAlpha(0.8f));
        g.drawVerticalLine(editor.getGuideX(), 0.0f, (float) getHeight());
    }
    if (banding)
    {
        g.setColour(juce::Colours::white.withAlpha(0.15f));
        g.fillRect(rubberBand);
        g.setColour(juce::Colours::white);
        g.drawRect(rubberBand);
    }
}

void NVLoopEditorArea::mouseMove(const juce::MouseEvent& e)
{
    setMouseCursor(isOnBorder(e.x) ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void NVLoopEditorArea::mouseDown(const juce::MouseEvent& e)
{
    // The border takes priority over both modes, except for a popup-menu click.
    if (isOnBorder(e.x) && !e.mods.isPopupMenu())
    {
        draggingBorder = true;
        borderDragX = e.x;
        return;
    }
    if (editor.getMode() == NVLoopEditor::addMode)
    {
        const int note = noteAt(e.y);
        if (note < 0 || e.x < 0)
            return;
        auto& undo = editor.getUndoManager();
        // Each added note is its own undo step. It lands at x times the ticks per pixel,
        // unsnapped.
        undo.beginNewTransaction();
        undo.perform(
            new AddNoteAction(editor, (juce::uint64) e.x * (juce::uint64) editor.getTicksPerPixel(), note, 100, 100));
        return;
    }
    // A new rubber band replaces the note selection instead of adding to it.
    editor.clearCurrentNotes();
    banding = true;
    rubberBand = { e.x, e.y, 0, 0 };
}

void NVLoopEditorArea::mouseDrag(const juce::MouseEvent& e)
{
    if (draggingBorder)
    {
        // The border cannot be dragged below 1 pixel.
        borderDragX = juce::jmax(1, e.x);
        repaint();
        return;
    }
    if (!banding)
        return;
    rubberBand = juce::Rectangle<int>(e.getMouseDownPosition(), e.getPosition());
    editor.clearSelectedRange();
    repaint();
}

void NVLoopEditorArea::mouseUp(const juce::MouseEvent& e)
{
    if (draggingBorder)
    {
        draggingBorder = false;
        if (e.mouseWasDraggedSinceMouseDown())
            finishBorderDrag(e.x);
        repaint();
        return;
    }
    if (!banding)
        return;
    banding = false;
    if (e.mouseWasDraggedSinceMouseDown())
    {
        rubberBand = juce::Rectangle<int>(e.getMouseDownPosition(), e.getPosition());
        // Only notes lying wholly inside the band are selected.
        for (auto* n : getLiveNotes())
            if (rubberBand.contains(n->getBounds()))
                editor.addCurrentNote(n);
    }
    else
    {
        clickSetsRange(e);
    }
    repaint();
}

void NVLoopEditorArea::clickSetsRange(const juce::MouseEvent& e)
{
    const int x = e.x;
    // The left and middle buttons set the start, any other button the end.
    const bool other = e.mods.isRightButtonDown() && !e.mods.isLeftButtonDown() && !e.mods.isMiddleButtonDown();
    if (!other)
    {
        // A start click at or to the right of an existing end is ignored. A click at x 0 clears
        // the start.
        if (editor.getSelectionEnd() >= 0 && x >= editor.getSelectionEnd())
            return;
        editor.setSelectionStart(x > 0 ? x : -1);
    }
    else if (x > editor.getSelectionStart())
    {
        // An end click only counts to the right of the start, and a click past the loop's end
        // clears the end.
        editor.setSelectionEnd(x <= editor.getLoopWidth() ? x : -1);
    }
    editor.getHeader().repaint();
}

void NVLoopEditorArea::finishBorderDrag(int x)
{
    // At 2 ticks per pixel, x 200 gives 400 ticks. Against an old length of 480, the span 400 to
    // 480 is removed; against 300, the loop grows by 100.
    const auto newEnd = (juce::int64) juce::jmax(1, x) * editor.getTicksPerPixel();
    const auto oldEnd = editor.getMaxTicks();
    if (newEnd == oldEnd)
        return;
    auto& undo = editor.getUndoManager();
    undo.beginNewTransaction("Drag border");
    if (newEnd < oldEnd)
        editor.removeTicksRange(newEnd, oldEnd);
    else
        editor.resizeCanvas(newEnd - oldEnd);
    editor.refreshAllPanes(false);
}

bool AddNoteAction::perform()
{
    // Only the first perform creates the note; redo reuses the same object. The note is selected
    // alone.
    if (added == nullptr)
        added = editor.getArea().createNote(tick, note, velocity, length);
    added->alive = true;
    added->reposition();
    editor.setCurrentNote(added);
    return true;
}

bool AddNoteAction::undo()
{
    if (added == nullptr)
        return false;
    // The note is hidden and deselected rather than deleted, so the area keeps it and redo can
    // show it again.
    added->alive = false;
    editor.removeCurrentNote(added);
    added->reposition();
    return true;
}
