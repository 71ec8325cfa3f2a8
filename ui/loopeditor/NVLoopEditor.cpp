// The loop editor: construction, layout, panes, selection and the view's commands.
#include "ui/loopeditor/NVLoopEditor.h"

#include "engine/NVManager.h"
#include "ui/NVImages.h"
#include "ui/loopeditor/NVGraphPanel.h"
#include "ui/loopeditor/NVLoopEditorArea.h"
#include "ui/loopeditor/NVLoopEditorControls.h"
#include "ui/loopeditor/NVLoopEditorHeader.h"
#include "ui/loopeditor/NVLoopEditorViewports.h"
#include "ui/loopeditor/NVMidiEvent.h"
#include "ui/loopeditor/NVMidiNote.h"

namespace
{
    // The loop's length: the time of its last event, 480 when it has none
    // (or when every event lies at 0, which would leave no loop to edit).
    juce::int64 lengthOf(const juce::MidiMessageSequence& events)
    {
        const auto last = (juce::int64) events.getEndTime();
        return events.getNumEvents() > 0 && last >= 1 ? last : 480;
    }

    // The row shown at the top at opening.
    int topRowFor(const juce::MidiMessageSequence& events, const juce::StringArray& names)
    {
        int highest = -1;
        if (events.getNumEvents() >= 3)
            for (const auto* holder : events)
                if (holder->message.isNoteOn())
                    highest = juce::jmax(highest, holder->message.getNoteNumber());
        if (highest >= 0)
            return 127 - highest;
        for (int note = 127; note >= 0; --note)
            if (note < names.size() && names[note].isNotEmpty())
                return note == 127 ? 60 : 127 - note;
        return 60;
    }
}

NVLoopEditor::NVLoopEditor(int track, int loop, int start, int end, const juce::MidiMessageSequence& events,
                           int division)
    : trackIndex(track)
    , loopIndex(loop)
    , loopStart(start)
    , loopEnd(end)
    , ticksPerQuarter(division > 0 ? division : 480)
    , sequence(events)
{
    setName("loopEditor");
    setWantsKeyboardFocus(true);
    sequence.updateMatchedPairs();
    strokeNames = engine().getStrokesMapping(trackIndex);
    // maxTicks and topRow are read from the sequence here, before buildChildren and
    // refreshAllPanes, because refit divides maxTicks by ticksPerPixel.
    maxTicks = lengthOf(sequence);
    topRow = topRowFor(sequence, strokeNames);
    engine().getAuditionPlayHead().setNewBPM((double) engine().getTempo());

    // The panes and controls must exist first: refreshAllPanes, setMode, setLane and setCursor all
    // reach through area, graph, header or the child buttons.
    buildChildren();
    setSize(defaultWidth, defaultHeight);
    // The scale is set back to 12-pixel rows and 2 ticks per pixel just before refreshAllPanes,
    // whose refit may then halve ticksPerPixel for a short loop.
    rowHeight = 12;
    ticksPerPixel = 2;
    refreshAllPanes(true);
    setMode(selectMode);
    setLane(pitchBendLane);
    setCursor(0);
    startTimer(50);
}

NVLoopEditor::~NVLoopEditor()
{
    stopTimer();
    // engine() dereferences the manager's instance without a check, so playback is stopped only
    // while that instance still exists.
    if (NVManager::exists())
        stopPlayback();
    // The history's actions point into the panes: they go first.
    undoManager.clearUndoHistory();
    // The selections hold raw pointers to notes and points owned by the panes, so they are emptied
    // before the panes are destroyed.
    selectedNotes.clear();
    selectedEvents.clear();
    // Each viewport lets go of its pane here, before the members that own them are destroyed.
    viewport->setViewedComponent(nullptr, false);
    strokesViewport->setViewedComponent(nullptr, false);
    headerViewport->setViewedComponent(nullptr, false);
    graphViewport->setViewedComponent(nullptr, false);
}

NVManager& NVLoopEditor::engine() const
{
    return *NVManager::getInstance();
}

juce::Component* NVLoopEditor::findChild(const juce::String& name) const
{
    // Linear search by component name; the first match wins, and nullptr comes back when nothing
    // matches, which every caller guards with dynamic_cast.
    for (auto* c : controls)
        if (c->getName() == name)
            return c;
    return nullptr;
}

// Panes -------------------------------------------------------------------------------------

void NVLoopEditor::refit()
{
    // Each call starts again from a 100-pixel margin. For 480 ticks at 2 ticks per pixel, 240
    // pixels is too narrow, so the scale becomes 1 and 480 pixels is enough. For 300 ticks, the
    // scale reaches 1 with 300 pixels, and the margin becomes 222, so the canvas is 522 pixels
    // wide.
    canvasMargin = 100;
    while (maxTicks / ticksPerPixel < 421)
    {
        if (ticksPerPixel <= 1)
        {
            canvasMargin = (int) (522 - maxTicks);
            break;
        }
        ticksPerPixel /= 2;
    }
}

void NVLoopEditor::refreshAllPanes(bool rebuild)
{
    refit();
    clearSelectedRange();
    if (rebuild)
    {
        // Notes are deselected before rebuildNotes clears the area's notes, so the selection never
        // keeps pointers to them.
        clearCurrentNotes();
        area->rebuildNotes(sequence);
    }
    area->refresh();
    strokes->refresh();
    header->refresh();
    graph->refresh(rebuild);
    // topRow is fixed at construction, so every refresh scrolls back to it: at 12-pixel rows and
    // row 60, to y 720.
    viewport->setViewPosition(viewport->getViewPositionX(), rowHeight * topRow);
    repaint();
}

void NVLoopEditor::setMaxTicks(juce::int64 ticks)
{
    // The length never drops below 1 tick, so refit always has something to measure. The column is
    // not refreshed, because the rows do not change.
    maxTicks = juce::jmax<juce::int64>(1, ticks);
    refit();
    area->refresh();
    header->refresh();
    graph->refresh(false);
}

void NVLoopEditor::resizeCanvas(juce::int64 delta)
{
    undoManager.perform(new ResizeCanvasAction(*this, delta));
}

bool NVLoopEditor::ResizeCanvasAction::perform()
{
    editor.setMaxTicks(editor.maxTicks + delta);
    return true;
}

bool NVLoopEditor::ResizeCanvasAction::undo()
{
    // Undo subtracts the same delta that perform added.
    editor.setMaxTicks(editor.maxTicks - delta);
    return true;
}

void NVLoopEditor::viewScrolled(juce::Viewport& view)
{
    if (syncingViews)
        return;
    // Setting a view position calls back into this method; the guard stops that recursion.
    const juce::ScopedValueSetter<bool> guard(syncingViews, true);
    const auto at = view.getViewPosition();
    // The stroke column drives only the grid's vertical scroll, and the ruler or lane drives only
    // its horizontal scroll. The grid itself then sets all three followers.
    if (&view == strokesViewport.get())
        viewport->setViewPosition(viewport->getViewPositionX(), at.y);
    else if (&view != viewport.get())
        viewport->setViewPosition(at.x, viewport->getViewPositionY());
    const auto grid = viewport->getViewPosition();
    strokesViewport->setViewPosition(0, grid.y);
    headerViewport->setViewPosition(grid.x, 0);
    // The lane keeps its own vertical position, because the 500-pixel pitch-bend lane scrolls on
    // its own.
    graphViewport->setViewPosition(grid.x, graphViewport->getViewPositionY());
}

void NVLoopEditor::followCursor()
{
    const int width = viewport->getMaximumVisibleWidth();
    const int centre = viewport->getViewPositionX() + width / 2;
    // With a 600-pixel view at x 0, the centre is 300. A cursor at 320 is 20 pixels away, so the
    // view moves to x 20. A cursor near the start clamps the view to 0.
    if (std::abs(cursor - centre) > 10)
        viewport->setViewPosition(juce::jmax(0, cursor - width / 2), viewport->getViewPositionY());
}

// Selection -------------------------------------------------------------------------------

void NVLoopEditor::setCurrentNote(NVMidiNote* note)
{
    clearCurrentNotes();
    addCurrentNote(note);
}

void NVLoopEditor::addCurrentNote(NVMidiNote* note)
{
    // addIfNotAlreadyThere returns false for a duplicate, so only a newly selected note is
    // repainted.
    if (note != nullptr && selectedNotes.addIfNotAlreadyThere(note))
        note->repaint();
}

void NVLoopEditor::removeCurrentNote(NVMidiNote* note)
{
    selectedNotes.removeAllInstancesOf(note);
    if (note != nullptr)
        note->repaint();
}

void NVLoopEditor::clearCurrentNotes()
{
    // The old list is copied before clearing, so each repainted note already sees itself as
    // deselected.
    const auto old = selectedNotes;
    selectedNotes.clear();
    for (auto* n : old)
        n->repaint();
}

void NVLoopEditor::setCurrentEvent(NVMidiEvent* event)
{
    clearCurrentEvents();
    addCurrentEvent(event);
}

void NVLoopEditor::addCurrentEvent(NVMidiEvent* event)
{
    if (event != nullptr && selectedEvents.addIfNotAlreadyThere(event))
        event->repaint();
}

void NVLoopEditor::removeCurrentEvent(NVMidiEvent* event)
{
    selectedEvents.removeAllInstancesOf(event);
    if (event != nullptr)
        event->repaint();
}

void NVLoopEditor::clearCurrentEvents()
{
    const auto old = selectedEvents;
    selectedEvents.clear();
    for (auto* e : old)
        e->repaint();
}

void NVLoopEditor::clearSelectedRange()
{
    selectionStart = selectionEnd = -1;
    // Unlike setCursor, this checks each pane for null before repainting it.
    if (area != nullptr)
        area->repaint();
    if (header != nullptr)
        header->repaint();
}

void NVLoopEditor::setCursor(int x)
{
    // Negative positions clamp to 0.
    cursor = juce::jmax(0, x);
    updatePositionDisplay();
    area->repaint();
    header->repaint();
}

void NVLoopEditor::setGuideX(int x)
{
    // Repaints only on a real change. A value of -1 hides the guide, because the area draws it
    // only when it is 0 or more.
    if (guideX != x)
    {
        guideX = x;
        area->repaint();
    }
}

// View commands --------------------------------------------------------------------------------

void NVLoopEditor::setMode(int newMode)
{
    // Any value other than addMode falls back to selectMode.
    mode = newMode == addMode ? addMode : selectMode;
    updateModeButtons();
}

void NVLoopEditor::setLane(int newLane)
{
    // The old lane's points are hidden and deselected before lane changes. refresh(false) then
    // shows the new lane's points without rebuilding them.
    graph->combineEvents();
    lane = newLane == volumeLane ? volumeLane : pitchBendLane;
    updateLaneCaptions();
    graph->refresh(false);
}

void NVLoopEditor::zoomVertically(bool zoomIn)
{
    // Rows double up to 48 pixels or halve down to 3: 12 gives 24, then 48, then 48 again; or 6,
    // then 3, then 3.
    rowHeight = zoomIn ? juce::jmin(48, rowHeight * 2) : juce::jmax(3, rowHeight / 2);
    refreshAllPanes(false);
}

void NVLoopEditor::zoomHorizontally(bool zoomIn)
{
    // The scale stays between 1 and 16. refreshAllPanes refits afterwards, so for a 480-tick loop
    // a zoom-out from 1 to 2 is halved back to 1.
    ticksPerPixel = zoomIn ? juce::jmax(1, ticksPerPixel / 2) : juce::jmin(16, ticksPerPixel * 2);
    refreshAllPanes(false);
}

void NVLoopEditor::setSnap(int division)
{
    engine().setQuantizeGrid(division);
    if (auto* field = dynamic_cast<juce::Label*>(findChild("snapField")))
        field->setText("1/" + juce::String(division), juce::dontSendNotification);
}

void NVLoopEditor::showSnapMenu()
{
    juce::PopupMenu menu;
    // Each item's id is its division, and the current grid is ticked.
    for (int id : { 1, 2, 4, 6, 8, 12, 16, 24, 48 })
        menu.addItem(id, "1/" + juce::String(id), true, engine().getQuantizeGrid() == id);
    // The menu answers asynchronously, so the callback checks that the editor still exists. An id
    // of 0 means the menu was dismissed.
    juce::Component::SafePointer<NVLoopEditor> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(findChild("snapField")),
                       [self](int id)
                       {
                           if (self != nullptr && id > 0)
                               self->setSnap(id);
                       });
}

void NVLoopEditor::updateModeButtons()
{
    if (auto* b = dynamic_cast<juce::Button*>(findChild("selectModeButton")))
        b->setToggleState(mode == selectMode, juce::dontSendNotification);
    if (auto* b = dynamic_cast<juce::Button*>(findChild("addModeButton")))
        b->setToggleState(mode == addMode, juce::dontSendNotification);
}

void NVLoopEditor::updateLaneCaptions()
{
    const juce::Colour active(0xffa03c00), inactive(0xff323232);
    if (auto* c = dynamic_cast<juce::Label*>(findChild("pitchBendCaption")))
        c->setColour(juce::Label::textColourId, lane == pitchBendLane ? active : inactive);
    if (auto* c = dynamic_cast<juce::Label*>(findChild("volumeCaption")))
        c->setColour(juce::Label::textColourId, lane == volumeLane ? active : inactive);
}

bool NVLoopEditor::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
        togglePlayback();
    else if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
        deleteSelection();
    else if (key == juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0))
        undo();
    else if (key == juce::KeyPress('y', juce::ModifierKeys::ctrlModifier, 0)
             || key == juce::KeyPress('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0))
        redo();
    else
        return false;
    // Unhandled keys return false above, so they pass on to the parent components.
    return true;
}
