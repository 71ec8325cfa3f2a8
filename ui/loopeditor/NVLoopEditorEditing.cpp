// The loop editor's edits: moving notes, snapping, trim and delete, undo,
// and the events OK writes back.
#include "engine/NVManager.h"
#include "ui/loopeditor/NVGraphPanel.h"
#include "ui/loopeditor/NVLoopEditor.h"
#include "ui/loopeditor/NVLoopEditorArea.h"
#include "ui/loopeditor/NVLoopEditorHeader.h"
#include "ui/loopeditor/NVMidiEvent.h"
#include "ui/loopeditor/NVMidiNote.h"

// Without commit, nothing is recorded and only the drag's look changes; with commit, each selected
// note gets a MoveAction. dx is in pixels and rows in screen rows, both counted from the drag's
// start.
void NVLoopEditor::moveCurrentByOffset(int dx, int rows, bool commit, bool snap)
{
    if (!commit)
    {
        // Shown moved while the drag lasts; the guide marks where a lone note lands.
        for (auto* n : selectedNotes)
        {
            n->reposition();
            // The offset is added to the place reposition gives the note, so each call shows the
            // drag's whole offset instead of stacking it on the previous call's.
            n->setTopLeftPosition(n->getX() + dx, n->getY() + rows * rowHeight);
        }
        if (selectedNotes.size() == 1)
        {
            // Worked in ticks and clamped at 0: tick 960, dx -10 and ticksPerPixel 4 give 920, and
            // a drag past the left edge puts the guide at 0.
            auto t =
                juce::jmax<juce::int64>(0, (juce::int64) selectedNotes[0]->tick + (juce::int64) dx * ticksPerPixel);
            if (snap)
                t = juce::jmax<juce::int64>(0, quantizeNotePosition(t));
            setGuideX((int) (t / ticksPerPixel));
        }
        return;
    }
    // One transaction for every selected note, so a single undo brings back the whole move.
    undoManager.beginNewTransaction();
    // A copy is iterated, so the loop is unaffected if a performed action alters selectedNotes.
    for (auto* n : juce::Array<NVMidiNote*>(selectedNotes))
    {
        auto t = (juce::int64) n->tick + (juce::int64) dx * ticksPerPixel;
        if (snap)
            t = quantizeNotePosition(t);
        // Screen rows grow downward while note numbers grow upward, hence the subtraction; the
        // result is kept in 0..127.
        const int note = juce::jlimit(0, 127, n->note - rows);
        undoManager.perform(new NVMidiNote::MoveAction(*n, note, (juce::uint64) juce::jmax<juce::int64>(0, t)));
    }
    setGuideX(-1);
}

// Maps a loop tick into song ticks, snaps it with the song's grid, and maps it back. For example,
// loopStart 16, loopEnd 32 and maxTicks 960 give a span of 1920, and tick 300 becomes s = 1920 +
// 600 = 2520. If quantizeTime returns 2400, the result is (2400 - 1920) / 1920 * 960 = 240.
juce::int64 NVLoopEditor::quantizeNotePosition(juce::int64 tick) const
{
    const double span = (loopEnd - loopStart) * 120.0;
    // An empty span or zero loop length leaves the tick as it is, which avoids dividing by zero.
    if (span <= 0.0 || maxTicks <= 0)
        return tick;
    const juce::int64 start = (juce::int64) loopStart * 120;
    const juce::int64 s = start + (juce::int64)((double) tick / (double) maxTicks * span);
    // The song's grid, in song ticks (480 a beat) whatever the file's division.
    const juce::int64 q = engine().quantizeTime(s, 480);
    return (juce::int64)((double) (q - start) / span * (double) maxTicks);
}

void NVLoopEditor::removeTicksRange(juce::int64 from, juce::int64 to)
{
    if (to <= from)
        return;
    area->removeTicksRange(from, to);
    graph->removeTicksRange(from, to);
    graph->refreshLocal();
    // The negative amount shrinks the canvas by the removed length.
    resizeCanvas(from - to);
}

void NVLoopEditor::trimArea()
{
    stopPlayback();
    // The selection is in pixels and is turned into ticks; a negative start counts as 0, and a
    // negative end as the loop end.
    const juce::int64 start = (juce::int64) juce::jmax(selectionStart, 0) * ticksPerPixel;
    const juce::int64 end = selectionEnd >= 0 ? (juce::int64) selectionEnd * ticksPerPixel : maxTicks;
    const auto length = maxTicks;
    // Nothing happens when the range is empty or already covers the whole loop.
    if (end > start && (start > 0 || end < length))
    {
        undoManager.beginNewTransaction("Trim area");
        removeTicksRange(0, start);
        // The tail's bounds move left by start because the head is already gone. With maxTicks
        // 1000, start 200 and end 700, this removes 0..200 and then 500..800.
        removeTicksRange(end - start, length - start);
    }
    refreshAllPanes(false);
}

void NVLoopEditor::deleteArea()
{
    stopPlayback();
    const juce::int64 start = (juce::int64) juce::jmax(selectionStart, 0) * ticksPerPixel;
    // The end is clamped to the loop length, so a selection drawn past the loop end deletes only
    // up to it.
    const juce::int64 end =
        juce::jmin(selectionEnd >= 0 ? (juce::int64) selectionEnd * ticksPerPixel : maxTicks, maxTicks);
    // Deleting the whole loop would leave a loop without length.
    if (end > start && end - start < maxTicks)
    {
        undoManager.beginNewTransaction("Delete area");
        removeTicksRange(start, end);
    }
    refreshAllPanes(false);
}

void NVLoopEditor::deleteSelection()
{
    if (selectedNotes.isEmpty() && selectedEvents.isEmpty())
        return;
    undoManager.beginNewTransaction();
    for (auto* n : juce::Array<NVMidiNote*>(selectedNotes))
        undoManager.perform(new NVMidiNote::DeleteAction(*n));
    for (auto* p : juce::Array<NVMidiEvent*>(selectedEvents))
        undoManager.perform(new NVMidiEvent::DeleteAction(*p));
    // The selection is cleared after the actions, because the deleted items must not stay
    // selected.
    clearCurrentNotes();
    clearCurrentEvents();
    graph->repaint();
}

void NVLoopEditor::undo()
{
    if (!undoManager.canUndo())
        return;
    // Named transactions (trim and delete area) change the loop's length, so every pane is
    // rebuilt; unnamed ones only need a repaint.
    const bool structural = undoManager.getUndoDescription().isNotEmpty();
    undoManager.undo();
    clearSelectedRange();
    if (structural)
        refreshAllPanes(false);
    else
        area->repaint(), graph->repaint();
}

void NVLoopEditor::redo()
{
    if (!undoManager.canRedo())
        return;
    const bool structural = undoManager.getRedoDescription().isNotEmpty();
    undoManager.redo();
    clearSelectedRange();
    if (structural)
        refreshAllPanes(false);
    else
        area->repaint(), graph->repaint();
}

juce::MidiMessageSequence NVLoopEditor::buildSequence() const
{
    juce::MidiMessageSequence result;
    graph->updateMIDISequence(result, maxTicks);
    for (auto* n : area->getLiveNotes())
    {
        // Notes at or past the loop end are left out of the sequence.
        if ((juce::int64) n->tick >= maxTicks)
            continue;
        const int note = juce::jlimit(0, 127, n->note);
        const auto on = (double) n->tick;
        // Note-offs are cut at the loop end: tick 900 with length 200 and maxTicks 1000 ends at
        // 1000.
        const auto off = (double) juce::jmin<juce::int64>((juce::int64) n->tick + n->length, maxTicks);
        // Velocity is kept in 1..127, since a note-on with velocity 0 would act as a note-off.
        result.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) juce::jlimit(1, 127, n->velocity)), on);
        result.addEvent(juce::MidiMessage::noteOff(1, note), off);
    }
    // The loop ends with an all-notes-off, once: a loop edited again keeps the one it has.
    bool ended = false;
    for (const auto* holder : result)
        ended = ended
                || (holder->message.isAllNotesOff() && holder->message.getChannel() == 1
                    && (juce::int64) holder->message.getTimeStamp() == maxTicks);
    if (!ended)
        result.addEvent(juce::MidiMessage::allNotesOff(1), (double) maxTicks);
    // Re-links each note-on with its note-off after all events were added.
    result.updateMatchedPairs();
    return result;
}

void NVLoopEditor::ok()
{
    // finished makes OK and Cancel act at most once between them.
    if (finished)
        return;
    stopTimer();
    stopPlayback();
    sequence = buildSequence();
    // The events are written back with the file's own division.
    engine().setLoopEvents(trackIndex, loopIndex, sequence, ticksPerQuarter);
    finished = true;
    if (onFinished != nullptr)
        onFinished(true);
}

void NVLoopEditor::cancel()
{
    if (finished)
        return;
    stopTimer();
    stopPlayback();
    finished = true;
    if (onFinished != nullptr)
        onFinished(false);
}
