#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

class NVGraphPanel;

// One point of a controller lane: a pitch-wheel message (maxValue 16383) or
// a volume message, controller 11 (maxValue 150, the value at the lane's top).
// It keeps the channel of the message it came from. A deleted point stays in
// the lane, dead (zero bounds, not painted), so that undo can restore it.
class NVMidiEvent : public juce::Component
{
public:
    static constexpr int pitchBendMax = 16383;
    static constexpr int volumeMax = 150;
    static constexpr int size = 5;

    NVMidiEvent(NVGraphPanel& panel, juce::uint64 tick, int value, int maxValue, int channel = 1);

    juce::uint64 tick;
    int value;
    int maxValue;
    int channel;
    bool alive = true;
    bool hover = false;

    // The lane the point belongs to (NVLoopEditor::Lane).
    int getLane() const { return maxValue == pitchBendMax ? 0 : 1; }
    // The message the point stands for, at its tick.
    juce::MidiMessage toMessage() const;
    // The value a point centred at `y` has in a lane `height` pixels high,
    // kept within the values its lane writes (0..16383, 0..127).
    int valueAt(int y, int height) const;
    // Bounds from tick and value: 5 x 5 pixels centred on the point.
    void reposition();

    void paint(juce::Graphics&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    // Swaps tick and value with the ones it holds.
    class MoveAction : public juce::UndoableAction
    {
    public:
        MoveAction(NVMidiEvent& e, juce::uint64 newTick, int newValue)
            : target(e)
            , tick(newTick)
            , value(newValue)
        {
        }
        bool perform() override { return swap(); }
        bool undo() override { return swap(); }
        int getSizeInUnits() override { return 2; }

    private:
        bool swap();
        NVMidiEvent& target;
        juce::uint64 tick;
        int value;
    };

    // Hides the point; undo shows it again.
    class DeleteAction : public juce::UndoableAction
    {
    public:
        explicit DeleteAction(NVMidiEvent& e)
            : target(e)
        {
        }
        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 2; }

    private:
        NVMidiEvent& target;
    };

private:
    NVGraphPanel& panel;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE(NVMidiEvent)
};
