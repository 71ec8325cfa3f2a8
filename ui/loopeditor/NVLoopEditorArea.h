#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

class NVLoopEditor;
class NVMidiNote;

// The loop editor's note grid: 128 rows of `rowHeight` pixels (and one spare
// row), the loop's time from left to right, a margin past the loop end. It
// owns the notes. In add mode a click adds a note; in select mode a drag
// selects notes with a rubber band and clicks set the selected range (left
// button: its start, right button: its end). The loop end is dragged from
// the grid's right edge.
class NVLoopEditorArea : public juce::Component
{
public:
    static constexpr int borderTolerance = 2;

    explicit NVLoopEditorArea(NVLoopEditor& editor);
    ~NVLoopEditorArea() override;

    // One note per note-on of `events` (matched pairs), 10 ticks long when it has no note-off.
    void rebuildNotes(const juce::MidiMessageSequence& events);
    // Sizes the grid to the editor's scale and repositions every note.
    void refresh();
    // A new live note owned by the grid.
    NVMidiNote* createNote(juce::uint64 tick, int note, int velocity, int length);
    const juce::OwnedArray<NVMidiNote>& getNotes() const { return notes; }
    juce::Array<NVMidiNote*> getLiveNotes() const;
    // The notes' part of a range removal, as actions of the current transaction.
    void removeTicksRange(juce::int64 from, juce::int64 to);
    // Whether x is the loop end, where the border is dragged.
    bool isOnBorder(int x) const;
    // The row a y position falls in, as a note number (-1 below note 0).
    int noteAt(int y) const;
    juce::Rectangle<int> getRubberBand() const { return rubberBand; }

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    void paintBeatLines(juce::Graphics&);
    void finishBorderDrag(int x);
    void clickSetsRange(const juce::MouseEvent&);

    NVLoopEditor& editor;
    juce::OwnedArray<NVMidiNote> notes;
    bool banding = false;
    juce::Rectangle<int> rubberBand;
    bool draggingBorder = false;
    int borderDragX = -1;

    JUCE_DECLARE_NON_COPYABLE(NVLoopEditorArea)
};

// Adds a note at a clicked place and selects it alone; undo hides it and
// deselects it, redo shows it again.
class AddNoteAction : public juce::UndoableAction
{
public:
    AddNoteAction(NVLoopEditor& editor, juce::uint64 tick, int note, int velocity, int length)
        : editor(editor)
        , tick(tick)
        , note(note)
        , velocity(velocity)
        , length(length)
    {
    }
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 4; }
    NVMidiNote* getNote() const { return added; }

private:
    NVLoopEditor& editor;
    juce::uint64 tick;
    int note, velocity, length;
    NVMidiNote* added = nullptr; // owned by the grid
};
