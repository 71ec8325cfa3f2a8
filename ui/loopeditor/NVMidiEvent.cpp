/*
 * Draws and edits one controller-lane point. Its tick and value place it in the lane, and
 * converting it back gives a pitch-wheel message in lane 0, or controller 11 otherwise, on its own
 * channel. A press selects the point and a drag asks the panel to drag the selection, then on
 * release to move it. The undo actions either swap the stored tick and value in or toggle alive,
 * then reposition and repaint.
 */
#include "ui/loopeditor/NVMidiEvent.h"

#include "ui/loopeditor/NVGraphPanel.h"
#include "ui/loopeditor/NVLoopEditor.h"

NVMidiEvent::NVMidiEvent(NVGraphPanel& p, juce::uint64 t, int v, int max, int ch)
    : tick(t)
    , value(v)
    , maxValue(max)
    , channel(juce::jlimit(1, 16, ch))
    , panel(p)
{
    setName("point");
}

juce::MidiMessage NVMidiEvent::toMessage() const
{
    auto m = getLane() == 0 ? juce::MidiMessage::pitchWheel(channel, juce::jlimit(0, pitchBendMax, value))
                            : juce::MidiMessage::controllerEvent(channel, 11, juce::jlimit(0, 127, value));
    return m.withTimeStamp((double) tick);
}

int NVMidiEvent::valueAt(int y, int height) const
{
    const int h = juce::jmax(1, height);
    // Inverts the y mapping. In a 100-pixel lane, y = 25 gives 75 * 16383 / 100 = 12287 for pitch
    // bend; results outside the lane's message range are clamped.
    const int v = (int) ((double) (h - y) * maxValue / h);
    return juce::jlimit(0, getLane() == 0 ? pitchBendMax : 127, v);
}

void NVMidiEvent::reposition()
{
    if (!alive)
    {
        setBounds(0, 0, 0, 0);
        return;
    }
    const int h = panel.getLaneHeight();
    const int x = (int) (tick / (juce::uint64) juce::jmax(1, panel.getEditor().getTicksPerPixel()));
    // Value 0 sits one pixel above the bottom and maxValue one pixel above the top. The
    // ticks-per-pixel divisor is kept at 1 or above.
    const int y = (int) (h - (double) value / maxValue * h) - 1;
    setBounds(x - size / 2, y - size / 2, size, size);
}

void NVMidiEvent::paint(juce::Graphics& g)
{
    if (!alive)
        return;
    const bool selected = panel.getEditor().isCurrentEvent(this);
    if (!selected && !hover)
        return; // the lane draws the stem
    g.setColour(selected ? juce::Colour(0xffe8a030) : juce::Colour(0xff70b0ff));
    g.fillRect(size / 2, 0, 1, size);
    g.fillRect(0, size / 2, size, 1);
}

void NVMidiEvent::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void NVMidiEvent::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void NVMidiEvent::mouseDown(const juce::MouseEvent&)
{
    auto& editor = panel.getEditor();
    if (!editor.isCurrentEvent(this))
        editor.setCurrentEvent(this);
    dragging = true;
}

void NVMidiEvent::mouseDrag(const juce::MouseEvent& e)
{
    if (dragging)
        panel.dragSelected(e.getOffsetFromDragStart());
}

void NVMidiEvent::mouseUp(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    dragging = false;
    // A click without movement only selects; no move is sent to the panel.
    if (e.mouseWasDraggedSinceMouseDown())
        panel.moveSelected(e.getOffsetFromDragStart());
}

bool NVMidiEvent::MoveAction::swap()
{
    std::swap(target.tick, tick);
    std::swap(target.value, value);
    target.reposition();
    target.panel.repaint();
    return true;
}

bool NVMidiEvent::DeleteAction::perform()
{
    target.alive = false;
    target.panel.getEditor().removeCurrentEvent(&target);
    target.reposition();
    target.panel.repaint();
    return true;
}

bool NVMidiEvent::DeleteAction::undo()
{
    target.alive = true;
    target.reposition();
    target.panel.repaint();
    return true;
}
