/*
 * Each note is a component that reposition places from its tick, pitch and length at the editor's
 * scale, with pitch 127 in the top row. On press, the mouse handlers pick one of three gestures.
 * Resizing and re-voicing show only locally while dragging and are committed through the undo
 * manager on release. Moving goes through the editor's moveCurrentByOffset on every drag and once
 * more on release. Each undo action swaps its stored value with the note's, so perform and undo
 * are the same step.
 */
#include "ui/loopeditor/NVMidiNote.h"

#include "ui/loopeditor/NVLoopEditor.h"
#include "ui/loopeditor/NVLoopEditorArea.h"
#include "ui/loopeditor/NVLoopEditorViewports.h"

NVMidiNote::NVMidiNote(NVLoopEditor& e, juce::uint64 t, int n, int len, int vel)
    : tick(t)
    , note(n)
    , length(len)
    , velocity(vel)
    , editor(e)
{
    setName("note");
    reposition();
}

void NVMidiNote::reposition()
{
    if (!alive)
    {
        setBounds(0, 0, 0, 0);
        return;
    }
    // At 10 ticks per pixel and 8-pixel rows, note 60 at tick 480 with length 120 gets bounds (48,
    // 536, 12, 8).
    const int tpp = editor.getTicksPerPixel();
    const int rowHeight = editor.getRowHeight();
    // At least two pixels, so that a short note at a coarse scale can still be seen and taken.
    setBounds((int) (tick / (juce::uint64) tpp), (127 - note) * rowHeight, juce::jmax(2, length / tpp), rowHeight);
}

int NVMidiNote::velocityLineY() const
{
    const int h = editor.getRowHeight();
    return (int) (h - velocity / 127.0 * h);
}

int NVMidiNote::velocityAt(int y) const
{
    const int h = juce::jmax(1, getHeight());
    // The +1 lets the top rows reach 127. In a 16-pixel note, y = 0 gives 134, clamped to 127, and
    // y = 8 gives 71.
    const double v = (double) (h - y + 1) / h * 127.0;
    return juce::jlimit(1, 127, (int) v);
}

void NVMidiNote::paint(juce::Graphics& g)
{
    if (!alive)
        return;
    const bool selected = editor.isCurrentNote(this);
    const auto body = selected ? juce::Colour(0xffe8a030) : juce::Colour(0xff3070c0);
    g.fillAll(body.withMultipliedBrightness(0.55f + 0.45f * (float) velocity / 127.0f));
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.drawRect(getLocalBounds());
    // The velocity line, and the right edge that resizes.
    g.setColour(juce::Colours::white.withAlpha(0.85f));
    // While re-voicing, the line follows the pointer instead of the stored velocity, which changes
    // only on release.
    const int y = revoicing ? juce::jlimit(0, getHeight() - 1, currentPoint.y) : velocityLineY();
    g.drawHorizontalLine(juce::jlimit(0, juce::jmax(0, getHeight() - 1), y), 1.0f, (float) getWidth() - 1.0f);
    g.fillRect(juce::jmax(0, getWidth() - edge), 0, edge, getHeight());
}

void NVMidiNote::mouseMove(const juce::MouseEvent& e)
{
    if (e.x >= getWidth() - edge)
        setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
    else if (std::abs(e.y - velocityLineY()) <= edge)
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    else
        setMouseCursor(juce::MouseCursor::NormalCursor);
}

void NVMidiNote::mouseDown(const juce::MouseEvent& e)
{
    if (!editor.isCurrentNote(this))
        editor.setCurrentNote(this);
    downPoint = currentPoint = e.getPosition();
    // Where the two overlap, the resize edge wins over the velocity line. Every press also sounds
    // the note at its current velocity, whatever the gesture.
    resizing = e.x >= getWidth() - edge;
    revoicing = !resizing && std::abs(e.y - velocityLineY()) <= edge;
    rowOffset = 0;
    newVelocity = velocity;
    editor.playNote(note, velocity);
}

void NVMidiNote::mouseDrag(const juce::MouseEvent& e)
{
    currentPoint = e.getPosition();
    const int dx = e.getDistanceFromDragStartX();
    if (resizing)
    {
        // The width follows the pointer live. The length itself changes only through the
        // ResizeAction on release, which converts dx back to ticks.
        setSize(juce::jmax(1, length / editor.getTicksPerPixel() + dx), getHeight());
    }
    else if (revoicing)
    {
        newVelocity = velocityAt(e.y);
        repaint();
    }
    else
    {
        auto& viewport = editor.getViewport();
        const auto inViewport = e.getEventRelativeTo(&viewport);
        viewport.autoScroll(inViewport.x, inViewport.y, 20, 10);
        // Integer division truncates toward zero, so with 10-pixel rows a drag of 15 pixels is one
        // row and -9 is none. Dragging down lowers the pitch, and a new note is sounded only when
        // the row count changes.
        const int rows = e.getDistanceFromDragStartY() / editor.getRowHeight();
        if (rows != rowOffset)
        {
            rowOffset = rows;
            editor.playNote(juce::jlimit(0, 127, note - rows), velocity);
        }
        // Holding Ctrl or Command turns snapping off, both here and on release.
        editor.moveCurrentByOffset(dx, rows, false, !(e.mods.isCtrlDown() || e.mods.isCommandDown()));
    }
}

void NVMidiNote::mouseUp(const juce::MouseEvent& e)
{
    const bool dragged = e.mouseWasDraggedSinceMouseDown();
    const int dx = e.getDistanceFromDragStartX();
    auto& undo = editor.getUndoManager();
    if (resizing)
    {
        resizing = false;
        if (dragged)
        {
            undo.beginNewTransaction();
            // The length stays at 1 tick or more. At 10 ticks per pixel, a drag of -3 pixels on
            // length 120 gives 90.
            undo.perform(new ResizeAction(*this, juce::jmax(1, length + dx * editor.getTicksPerPixel())));
        }
        reposition();
    }
    else if (revoicing)
    {
        revoicing = false;
        if (dragged)
        {
            undo.beginNewTransaction();
            undo.perform(new ChangeVelocityAction(*this, velocityAt(e.y)));
        }
        repaint();
    }
    else if (dragged)
    {
        const bool snap = !(e.mods.isCtrlDown() || e.mods.isCommandDown());
        editor.moveCurrentByOffset(dx, e.getDistanceFromDragStartY() / editor.getRowHeight(), true, snap);
    }
    // The guide position is reset to -1 at the end of every gesture, whether or not anything
    // changed.
    editor.setGuideX(-1);
}

bool NVMidiNote::MoveAction::swap()
{
    std::swap(target.note, note);
    std::swap(target.tick, tick);
    target.reposition();
    return true;
}

bool NVMidiNote::ResizeAction::swap()
{
    std::swap(target.length, length);
    target.reposition();
    return true;
}

bool NVMidiNote::ChangeVelocityAction::swap()
{
    std::swap(target.velocity, velocity);
    target.repaint();
    return true;
}

bool NVMidiNote::DeleteAction::perform()
{
    target.alive = false;
    target.editor.removeCurrentNote(&target);
    target.reposition();
    return true;
}

bool NVMidiNote::DeleteAction::undo()
{
    target.alive = true;
    target.reposition();
    return true;
}
