#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class NVLoopEditor;

// One note of the loop editor's grid, owned by the grid. A deleted note stays
// in the grid, dead (zero bounds, not painted), so that undo can bring it back.
//
// A press on its right edge (the last 2 pixels) resizes it, a press within 2
// pixels of its velocity line re-voices it, any other press moves every
// selected note; the release commits the change as an undoable action.
class NVMidiNote : public juce::Component
{
public:
    static constexpr int edge = 2;

    NVMidiNote(NVLoopEditor& editor, juce::uint64 tick, int note, int length, int velocity);

    juce::uint64 tick;
    int note;
    int length;
    int velocity;
    bool alive = true;

    // Bounds from tick, note, length and the editor's scale (zero when dead).
    void reposition();
    // Where the velocity line lies, from the note's top.
    int velocityLineY() const;
    // The velocity a drag to y (from the note's top) gives: 1..127.
    int velocityAt(int y) const;
    bool isResizing() const { return resizing; }
    bool isRevoicing() const { return revoicing; }

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    class MoveAction : public juce::UndoableAction
    {
    public:
        MoveAction(NVMidiNote& n, int newNote, juce::uint64 newTick)
            : target(n)
            , note(newNote)
            , tick(newTick)
        {
        }
        bool perform() override { return swap(); }
        bool undo() override { return swap(); }
        int getSizeInUnits() override { return 2; }

    private:
        bool swap();
        NVMidiNote& target;
        int note;
        juce::uint64 tick;
    };

    class ResizeAction : public juce::UndoableAction
    {
    public:
        ResizeAction(NVMidiNote& n, int newLength)
            : target(n)
            , length(newLength)
        {
        }
        bool perform() override { return swap(); }
        bool undo() override { return swap(); }
        int getSizeInUnits() override { return 2; }

    private:
        bool swap();
        NVMidiNote& target;
        int length;
    };

    class ChangeVelocityAction : public juce::UndoableAction
    {
    public:
        ChangeVelocityAction(NVMidiNote& n, int newVelocity)
            : target(n)
            , velocity(newVelocity)
        {
        }
        bool perform() override { return swap(); }
        bool undo() override { return swap(); }
        int getSizeInUnits() override { return 2; }

    private:
        bool swap();
        NVMidiNote& target;
        int velocity;
    };

    // Hides the note; undo shows it again.
    class DeleteAction : public juce::UndoableAction
    {
    public:
        explicit DeleteAction(NVMidiNote& n)
            : target(n)
        {
        }
        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 2; }

    private:
        NVMidiNote& target;
    };

private:
    NVLoopEditor& editor;
    juce::Point<int> downPoint, currentPoint;
    bool resizing = false;
    bool revoicing = false;
    int rowOffset = 0;
    int newVelocity = 0;

    JUCE_DECLARE_NON_COPYABLE(NVMidiNote)
};
