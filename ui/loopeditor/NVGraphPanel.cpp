/*
 * Shows and edits one automation lane of the loop editor's MIDI, either pitch bend or volume
 * (controller 11). refresh(true) rebuilds the lane from the editor's sequence: pitch-wheel and
 * controller-11 messages become NVMidiEvent child components held in `points`, sorted by tick.
 * Note on/off messages are dropped, and all other messages go to otherEvents. Edits run as actions
 * on the editor's undo manager: adding, moving and deleting points, and replacing otherEvents.
 * Readers skip points whose alive flag is false. updateMIDISequence and auditionSequence turn
 * points and otherEvents back into messages.
 */
#include "ui/loopeditor/NVGraphPanel.h"

#include "ui/loopeditor/NVLoopEditor.h"
#include "ui/loopeditor/NVLoopEditorViewports.h"
#include "ui/loopeditor/NVMidiEvent.h"

namespace
{
    bool isPitchWheel(const juce::MidiMessage& m)
    {
        return m.isPitchWheel();
    }
    bool isVolume(const juce::MidiMessage& m)
    {
        return m.isController() && m.getControllerNumber() == 11;
    }
}

NVGraphPanel::NVGraphPanel(NVLoopEditor& e)
    : editor(e)
{
    setName("graphPanel");
}

NVGraphPanel::~NVGraphPanel() = default;

int NVGraphPanel::getLaneHeight() const
{
    // Pitch bend uses a fixed height. Volume fills the viewport when one is known and has height,
    // and falls back to volumeHeight otherwise.
    if (editor.getLane() == NVLoopEditor::pitchBendLane)
        return pitchBendHeight;
    return viewport != nullptr && viewport->getHeight() > 0 ? viewport->getHeight() : volumeHeight;
}

int NVGraphPanel::getBaseLine() const
{
    // The baseline is the centre for pitch bend and the bottom row for volume; with h = 100 these
    // are 50 and 99.
    return editor.getLane() == NVLoopEditor::pitchBendLane ? getLaneHeight() / 2 : getLaneHeight() - 1;
}

void NVGraphPanel::refresh(bool rebuild)
{
    if (rebuild)
    {
        // The selection is cleared before the points are deleted, because the editor holds
        // pointers to them.
        editor.clearCurrentEvents();
        points.clear();
        otherEvents.clear();
        refreshMidi(editor.getSequence());
    }
    setSize(editor.getCanvasWidth(), getLaneHeight());
    if (viewport != nullptr)
    {
        // Centres the lane vertically and follows the main viewport's horizontal scroll. Example:
        // a 200-pixel lane in a 100-pixel viewport scrolls to y 50; a shorter lane stays at 0.
        const int middle = juce::jmax(0, (getHeight() - viewport->getHeight()) / 2);
        viewport->setViewPosition(editor.getViewport().getViewPositionX(), middle);
    }
    refreshLocal();
}

void NVGraphPanel::refreshMidi(const juce::MidiMessageSequence& events)
{
    for (const auto* holder : events)
    {
        const auto& m = holder->message;
        if (m.isNoteOnOrOff())
            continue;
        // Negative timestamps clamp to tick 0.
        const auto tick = (juce::uint64) juce::jmax(0.0, m.getTimeStamp());
        if (isPitchWheel(m))
            insertPoint(
                new NVMidiEvent(*this, tick, m.getPitchWheelValue(), NVMidiEvent::pitchBendMax, m.getChannel()));
        else if (isVolume(m))
            insertPoint(new NVMidiEvent(*this, tick, m.getControllerValue(), NVMidiEvent::volumeMax, m.getChannel()));
        else
            otherEvents.addEvent(m);
    }
}

void NVGraphPanel::combineEvents()
{
    // Clears the selection and hides every point; refreshLocal shows the current lane's points
    // again.
    editor.clearCurrentEvents();
    for (auto* p : points)
        p->setVisible(false);
}

void NVGraphPanel::refreshLocal()
{
    // Resizes only when the lane height changed, as on a lane switch.
    if (getHeight() != getLaneHeight())
        setSize(editor.getCanvasWidth(), getLaneHeight());
    for (auto* p : points)
    {
        p->setVisible(p->getLane() == editor.getLane());
        p->reposition();
    }
    repaint();
}

void NVGraphPanel::insertPoint(NVMidiEvent* point)
{
    int at = 0;
    // Inserts after every point with an equal tick, so ties keep insertion order. Example:
    // inserting tick 10 into ticks 0, 10, 10, 20 lands at index 3.
    while (at < points.size() && points[at]->tick <= point->tick)
        ++at;
    points.insert(at, point);
    addChildComponent(point);
    point->setVisible(point->getLane() == editor.getLane());
    point->reposition();
    repaint();
}

std::unique_ptr<NVMidiEvent> NVGraphPanel::takePoint(NVMidiEvent* point)
{
    // Unlinks the point from the selection, the children and the array, and hands ownership to the
    // caller.
    editor.removeCurrentEvent(point);
    removeChildComponent(point);
    repaint();
    return std::unique_ptr<NVMidiEvent>(points.removeAndReturn(points.indexOf(point)));
}

juce::Array<NVMidiEvent*> NVGraphPanel::getLanePoints(int lane) const
{
    juce::Array<NVMidiEvent*> result;
    for (auto* p : points)
        if (p->alive && p->getLane() == lane)
            result.add(p);
    return result;
}

void NVGraphPanel::removeTicksRange(juce::int64 from, juce::int64 to)
{
    // The range is half-open [from, to). Example: with from 100 and to 200, a point at 150 is
    // deleted, one at 250 moves to 150 and one at 50 stays. No new transaction is begun, so the
    // caller's transaction groups these actions.
    combineEvents();
    auto& undo = editor.getUndoManager();
    const auto length = to - from;
    for (auto* p : points)
    {
        if (!p->alive)
            continue;
        const auto t = (juce::int64) p->tick;
        if (t >= from && t < to)
            undo.perform(new NVMidiEvent::DeleteAction(*p));
        else if (t >= to)
            undo.perform(new NVMidiEvent::MoveAction(*p, (juce::uint64)(t - length), p->value));
    }
    juce::MidiMessageSequence kept;
    for (const auto* holder : otherEvents)
    {
        const auto t = (juce::int64) holder->message.getTimeStamp();
        if (t >= from && t < to)
            continue;
        kept.addEvent(holder->message.withTimeStamp((double) (t >= to ? t - length : t)));
    }
    // otherEvents is replaced by one undoable action.
    undo.perform(new OtherEventsAction(*this, kept));
}

void NVGraphPanel::updateMIDISequence(juce::MidiMessageSequence& sequence, juce::int64 maxTicks) const
{
    // maxTicks is inclusive for both kinds of event.
    for (const auto* holder : otherEvents)
        if (holder->message.getTimeStamp() <= (double) maxTicks)
            sequence.addEvent(holder->message);
    for (const auto* p : points)
        if (p->alive && (juce::int64) p->tick <= maxTicks)
            sequence.addEvent(p->toMessage());
    sequence.updateMatchedPairs();
}

void NVGraphPanel::auditionSequence(std::vector<juce::MidiMessage>& audition, juce::int64 period, int copies) const
{
    for (int k = 0; k < copies; ++k)
    {
        // Copy k is shifted by k * period; with period 960 and 2 copies, the offsets are 0 and
        // 960.
        const double offset = (double) (k * period);
        for (const auto* p : points)
            if (p->alive)
                audition.push_back(p->toMessage().withTimeStamp((double) p->tick + offset));
        // From otherEvents, only controllers and pitch-wheel messages are auditioned.
        for (const auto* holder : otherEvents)
            if (holder->message.isController() || holder->message.isPitchWheel())
                audition.push_back(holder->message.withTimeStamp(holder->message.getTimeStamp() + offset));
    }
}

void NVGraphPanel::dragSelected(juce::Point<int> offset)
{
    for (auto* p : editor.getSelectedEvents())
    {
        // Each point is first reset to its stored tick and value, so the offset is measured from
        // the drag start and does not accumulate.
        p->reposition();
        p->setTopLeftPosition(p->getPosition() + offset);
    }
}

void NVGraphPanel::moveSelected(juce::Point<int> offset)
{
    auto& undo = editor.getUndoManager();
    undo.beginNewTransaction();
    const int h = getLaneHeight();
    const int tpp = editor.getTicksPerPixel();
    for (auto* p : editor.getSelectedEvents())
    {
        p->reposition();
        // The new value is read at the moved point's centre.
        const int value = p->valueAt(p->getY() + offset.y + NVMidiEvent::size / 2, h);
        // The pixel offset becomes ticks at the editor's scale, clamped at 0. Example: tick 100,
        // -20 pixels, 10 ticks per pixel gives -100, which clamps to 0.
        const auto tick = juce::jmax<juce::int64>(0, (juce::int64) p->tick + (juce::int64) offset.x * tpp);
        undo.perform(new NVMidiEvent::MoveAction(*p, (juce::uint64) tick, value));
    }
    editor.clearCurrentEvents();
    refreshLocal();
}

void NVGraphPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1e1e1e));
    const int h = getLaneHeight();
    g.setFont(juce::Font(10.0f));
    if (editor.getLane() == NVLoopEditor::volumeLane)
    {
        g.setColour(juce::Colour(0xff606060));
        g.drawHorizontalLine(maxLineY, 0.0f, (float) getWidth());
        g.setColour(juce::Colour(0xffa0a0a0));
        g.drawText("max", 2, maxLineY - 11, 30, 10, juce::Justification::left);
    }
    else
    {
        // Sixteen bands of one semitone each: +8 at the top to -7 at the bottom.
        for (int i = 0; i < 16; ++i)
        {
            // Each band is h/16 high; the centre line at i = 8 is brighter and carries no label.
            const int y = i * h / 16;
            g.setColour(i == 8 ? juce::Colour(0xff808080) : juce::Colour(0xff3c3c3c));
            g.drawHorizontalLine(y, 0.0f, (float) getWidth());
            if (i == 8)
                continue;
            const int semitones = 8 - i;
            g.setColour(juce::Colour(0xff909090));
            g.drawText((semitones > 0 ? "+" : "") + juce::String(semitones), 2, y + 1, 30, 10,
                       juce::Justification::left);
        }
    }
    const int base = getBaseLine();
    g.setColour(juce::Colour(0xff808080));
    g.drawHorizontalLine(base, 0.0f, (float) getWidth());
    g.setColour(juce::Colour(0xff50a0e0));
    for (auto* p : getLanePoints(editor.getLane()))
    {
        // Each point on the current lane gets a stem from the baseline to its centre and a 3x3
        // dot.
        const auto centre = p->getBounds().getCentre();
        g.drawLine((float) centre.x, (float) base, (float) centre.x, (float) centre.y, 1.0f);
        g.fillRect(centre.x - 1, centre.y - 1, 3, 3);
    }
    g.setColour(juce::Colours::white.withAlpha(0.5f));
    // A one-pixel marker at the loop's end.
    g.fillRect(editor.getLoopWidth(), 0, 1, getHeight());
    if (banding)
    {
        g.setColour(juce::Colours::white);
        g.drawRect(rubberBand);
    }
}

void NVGraphPanel::mouseDown(const juce::MouseEvent& e)
{
    if (editor.getMode() == NVLoopEditor::addMode)
    {
        const bool volume = editor.getLane() == NVLoopEditor::volumeLane;
        // Volume clicks above the max line clamp to it. The value is the fraction of height above
        // y: with h = 100 and y = 25, it is 75% of maxValue, then clamped to 0..limit.
        const int y = volume ? juce::jmax(maxLineY, e.y) : e.y;
        const int maxValue = volume ? NVMidiEvent::volumeMax : NVMidiEvent::pitchBendMax;
        const int h = getLaneHeight();
        const int limit = volume ? 127 : NVMidiEvent::pitchBendMax;
        const int value = juce::jlimit(0, limit, (int) ((double) (h - y) * maxValue / h));
        auto& undo = editor.getUndoManager();
        undo.beginNewTransaction();
        // Negative x clamps to 0, and the tick is x times the ticks per pixel.
        const auto tick = (juce::uint64) juce::jmax(0, e.x) * (juce::uint64) editor.getTicksPerPixel();
        undo.perform(new AddEventAction(*this, tick, value, maxValue));
        return;
    }
    // Outside add mode, a press clears the selection and starts a rubber band.
    editor.clearCurrentEvents();
    banding = true;
    rubberBand = { e.x, e.y, 0, 0 };
}

void NVGraphPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (!banding)
        return;
    rubberBand = juce::Rectangle<int>(e.getMouseDownPosition(), e.getPosition());
    repaint();
}

void NVGraphPanel::mouseUp(const juce::MouseEvent& e)
{
    if (!banding)
        return;
    banding = false;
    // Only points lying wholly inside the band are selected; a plain click leaves the selection
    // empty.
    if (e.mouseWasDraggedSinceMouseDown())
    {
        rubberBand = juce::Rectangle<int>(e.getMouseDownPosition(), e.getPosition());
        editor.clearCurrentEvents();
        for (auto* p : getLanePoints(editor.getLane()))
            if (rubberBand.contains(p->getBounds()))
                editor.addCurrentEvent(p);
    }
    repaint();
}

NVGraphPanel::AddEventAction::~AddEventAction() = default;

bool NVGraphPanel::AddEventAction::perform()
{
    // Redo reinserts the same held object, so pointers to it stay valid; only the first perform
    // creates a point.
    if (held != nullptr)
        panel.insertPoint(held.release());
    else
        panel.insertPoint(point = new NVMidiEvent(panel, tick, value, maxValue));
    panel.getEditor().setCurrentEvent(point);
    return true;
}

bool NVGraphPanel::AddEventAction::undo()
{
    // Refuses when no point was created or when it is already undone.
    if (point == nullptr || held != nullptr)
        return false;
    held = panel.takePoint(point);
    return true;
}

bool NVGraphPanel::OtherEventsAction::swap()
{
    // Exchanges the panel's list with the stored one, so a second call restores the earlier list.
    std::swap(panel.otherEvents, events);
    return true;
}
