#pragma once
#include "ui/loopeditor/NVMidiEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class NVLoopEditor;

// The controller lane under the loop editor's grid. It shows either the
// loop's pitch-wheel messages (the pitch-bend lane, 500 pixels high and
// scrolled) or its volume messages, controller 11 (the volume lane, as high as
// its view): points on stems from a base line. Points are added in add mode,
// selected, moved and deleted in either lane, each change undoable in the
// editor's history.
//
// The points of both lanes live for as long as the editor, the other lane's
// hidden: a lane switch only shows the other set, so the history stays valid
// across switches. Every other event of the loop that is not a note is kept
// in `otherEvents` and written back unchanged.
class NVGraphPanel : public juce::Component
{
public:
    static constexpr int pitchBendHeight = 500;
    static constexpr int volumeHeight = 128;
    static constexpr int maxLineY = 19;

    explicit NVGraphPanel(NVLoopEditor& editor);
    ~NVGraphPanel() override;

    void setViewport(juce::Viewport* v) { viewport = v; }
    // With `rebuild`, points and other events are made again from the editor's
    // sequence; then size, scroll and point positions follow the editor.
    void refresh(bool rebuild);
    // Pitch-wheel and controller-11 messages become points, every other event
    // that is not a note goes to `otherEvents`.
    void refreshMidi(const juce::MidiMessageSequence& events);
    // Before a lane switch: deselects and hides the points.
    void combineEvents();
    // After a lane switch: shows the points of the editor's lane.
    void refreshLocal();
    // Removes [from, to) from the points and other events, moving later ones
    // earlier, as undoable actions of the current transaction.
    void removeTicksRange(juce::int64 from, juce::int64 to);
    // Adds to `sequence` the other events and the live points at or before `maxTicks`.
    void updateMIDISequence(juce::MidiMessageSequence& sequence, juce::int64 maxTicks) const;
    // Adds to `audition` the live points and the controller and pitch-wheel
    // events among the other events, in `copies` copies `period` ticks apart.
    void auditionSequence(std::vector<juce::MidiMessage>& audition, juce::int64 period, int copies) const;

    // Height of the lane shown, and its base line.
    int getLaneHeight() const;
    int getBaseLine() const;
    // The live points of a lane, in time order.
    juce::Array<NVMidiEvent*> getLanePoints(int lane) const;
    const juce::OwnedArray<NVMidiEvent>& getPoints() const { return points; }
    const juce::MidiMessageSequence& getOtherEvents() const { return otherEvents; }
    NVLoopEditor& getEditor() const { return editor; }
    // Puts a point in time order (after the points of the same tick); the lane owns it.
    void insertPoint(NVMidiEvent* point);
    // Takes a point out of the lane and hands it over.
    std::unique_ptr<NVMidiEvent> takePoint(NVMidiEvent* point);
    // The selected points shown offset by a drag, or committed as moves.
    void dragSelected(juce::Point<int> offset);
    void moveSelected(juce::Point<int> offset);

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // Adds a point where the lane was clicked and selects it alone; undo
    // takes it out again, redo puts the same point back.
    class AddEventAction : public juce::UndoableAction
    {
    public:
        AddEventAction(NVGraphPanel& panel, juce::uint64 tick, int value, int maxValue)
            : panel(panel)
            , tick(tick)
            , value(value)
            , maxValue(maxValue)
        {
        }
        ~AddEventAction() override;
        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 4; }

    private:
        NVGraphPanel& panel;
        juce::uint64 tick;
        int value, maxValue;
        NVMidiEvent* point = nullptr;
        std::unique_ptr<NVMidiEvent> held; // while undone
    };

    // Replaces the other events; undo puts the old ones back.
    class OtherEventsAction : public juce::UndoableAction
    {
    public:
        OtherEventsAction(NVGraphPanel& panel, const juce::MidiMessageSequence& events)
            : panel(panel)
            , events(events)
        {
        }
        bool perform() override { return swap(); }
        bool undo() override { return swap(); }
        int getSizeInUnits() override { return 1 + events.getNumEvents(); }

    private:
        bool swap();
        NVGraphPanel& panel;
        juce::MidiMessageSequence events;
    };

private:
    NVLoopEditor& editor;
    juce::Viewport* viewport = nullptr;
    juce::OwnedArray<NVMidiEvent> points;
    juce::MidiMessageSequence otherEvents;
    bool banding = false;
    juce::Rectangle<int> rubberBand;

    JUCE_DECLARE_NON_COPYABLE(NVGraphPanel)
};
