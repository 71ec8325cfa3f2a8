#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class NVGraphPanel;
class NVLoopEditorArea;
class NVLoopEditorGraphViewport;
class NVLoopEditorHeader;
class NVLoopEditorHeaderViewport;
class NVLoopEditorStrokes;
class NVLoopEditorViewport;
class NVMidiEvent;
class NVMidiNote;
class NVManager;

// The loop editor: the content of the modal window in which one MIDI loop of a
// track is edited note by note. A piano-roll grid whose rows are named by the
// track's strokes, a ruler, a pitch-bend and a volume lane, a preview
// transport that plays through the track's own sound engine (lent to the
// engine's audition track), and an undo history of its own. OK writes the
// edited events back into the loop; Cancel, Escape and the close button
// discard them.
//
// Time runs in the loop file's own ticks; x in pixels is ticks divided by
// ticksPerPixel. Row r shows note 127 - r.
class NVLoopEditor : public juce::Component, private juce::Timer
{
public:
    enum Mode
    {
        addMode = 0,
        selectMode = 1
    };
    enum Lane
    {
        pitchBendLane = 0,
        volumeLane = 1
    };
    static constexpr int defaultWidth = 800;
    static constexpr int defaultHeight = 580;
    static constexpr int columnWidth = 96;
    static constexpr int laneHeight = 128;

    // `events` is the loop file's first track, `start` and `end` the loop's
    // place on its track in quarter beats.
    NVLoopEditor(int trackIndex, int loopIndex, int loopStart, int loopEnd, const juce::MidiMessageSequence& events,
                 int ticksPerQuarter);
    ~NVLoopEditor() override;

    // Shows the editor for a loop in a modal window titled `title` and returns
    // when the window closes: true when OK wrote the loop back.
    static bool runModal(const juce::String& title, int trackIndex, int loopIndex, int loopStart, int loopEnd,
                         const juce::MidiMessageSequence& events, int ticksPerQuarter);
    // Where the window opens: `stored` when it is at least one pixel wide and
    // lies wholly in `screen`, else the default size centred in `screen`.
    static juce::Rectangle<int> windowBounds(juce::Rectangle<int> stored, juce::Rectangle<int> screen);

    // Called when OK (true) or Cancel (false) ends the edit.
    std::function<void(bool accepted)> onFinished;

    // Panes ------------------------------------------------------------------------------
    // Refits the scale, clears the selected range, refreshes grid, column, ruler
    // and lanes (rebuilding notes and points from `sequence` when asked) and
    // scrolls the grid to the top row.
    void refreshAllPanes(bool rebuild);
    // Halves ticksPerPixel until the loop is at least 421 pixels wide; at one
    // tick per pixel a wider margin makes up the rest.
    void refit();
    // Removes [from, to) from the notes and the lanes and shrinks the loop, as
    // undoable actions of the current transaction.
    void removeTicksRange(juce::int64 from, juce::int64 to);
    // Changes the loop length by `delta` ticks (undoable) and refits.
    void resizeCanvas(juce::int64 delta);

    // Selection ----------------------------------------------------------------------------
    void setCurrentNote(NVMidiNote* note);
    void addCurrentNote(NVMidiNote* note);
    bool isCurrentNote(const NVMidiNote* note) const { return selectedNotes.contains(const_cast<NVMidiNote*>(note)); }
    void removeCurrentNote(NVMidiNote* note);
    void clearCurrentNotes();
    void setCurrentEvent(NVMidiEvent* event);
    void addCurrentEvent(NVMidiEvent* event);
    bool isCurrentEvent(const NVMidiEvent* event) const
    {
        return selectedEvents.contains(const_cast<NVMidiEvent*>(event));
    }
    void removeCurrentEvent(NVMidiEvent* event);
    void clearCurrentEvents();
    const juce::Array<NVMidiNote*>& getSelectedNotes() const { return selectedNotes; }
    const juce::Array<NVMidiEvent*>& getSelectedEvents() const { return selectedEvents; }

    // Editing --------------------------------------------------------------------------------
    // Moves the selected notes by dx pixels and `rows` rows; with `commit`, as
    // one undo transaction, snapped unless `snap` is false.
    void moveCurrentByOffset(int dx, int rows, bool commit, bool snap);
    // A loop tick snapped to the song's quantize grid where the loop lies.
    juce::int64 quantizeNotePosition(juce::int64 tick) const;
    // Trim: keeps only the selected range. Delete: removes it.
    void trimArea();
    void deleteArea();
    // Deletes the selected notes and controller points as one transaction.
    void deleteSelection();
    void undo();
    void redo();
    void setMode(int newMode);
    void setLane(int newLane);
    void zoomVertically(bool zoomIn);
    void zoomHorizontally(bool zoomIn);
    void setSnap(int division);

    // Preview ----------------------------------------------------------------------------------
    void playNote(int note, int velocity);
    void startPlayback();
    void stopPlayback();
    void togglePlayback();
    // The transport buttons' actions.
    void goToStart();
    void loopPlayback();
    void moveCursorBy(int ticks);
    void goToEnd();
    void setTempo(int bpm);
    // The events the preview plays, before they go to the audition track.
    juce::MidiMessageSequence previewEvents() const;

    // OK and Cancel ------------------------------------------------------------------------
    // The events OK writes: the lanes' events, then the notes, an all-notes-off at the end.
    juce::MidiMessageSequence buildSequence() const;
    void ok();
    void cancel();

    // State ---------------------------------------------------------------------------------
    int getTrackIndex() const { return trackIndex; }
    int getLoopIndex() const { return loopIndex; }
    int getLoopStart() const { return loopStart; }
    int getLoopEnd() const { return loopEnd; }
    int getTicksPerQuarter() const { return ticksPerQuarter; }
    const juce::MidiMessageSequence& getSequence() const { return sequence; }
    juce::int64 getMaxTicks() const { return maxTicks; }
    int getRowHeight() const { return rowHeight; }
    int getTicksPerPixel() const { return ticksPerPixel; }
    int getCanvasMargin() const { return canvasMargin; }
    int getTopRow() const { return topRow; }
    // Width of the loop in pixels, and of the whole canvas.
    int getLoopWidth() const { return (int) (maxTicks / ticksPerPixel); }
    int getCanvasWidth() const { return getLoopWidth() + canvasMargin; }
    const juce::StringArray& getStrokeNames() const { return strokeNames; }
    int getMode() const { return mode; }
    int getLane() const { return lane; }
    int getSelectionStart() const { return selectionStart; }
    int getSelectionEnd() const { return selectionEnd; }
    void setSelectionStart(int x) { selectionStart = x; }
    void setSelectionEnd(int x) { selectionEnd = x; }
    void clearSelectedRange();
    int getCursor() const { return cursor; }
    void setCursor(int x);
    int getGuideX() const { return guideX; }
    void setGuideX(int x);
    bool isPlaying() const { return playing; }
    bool isNotePreview() const { return notePreview; }
    juce::UndoManager& getUndoManager() { return undoManager; }
    NVLoopEditorArea& getArea() { return *area; }
    NVGraphPanel& getGraph() { return *graph; }
    NVLoopEditorStrokes& getStrokes() { return *strokes; }
    NVLoopEditorHeader& getHeader() { return *header; }
    NVLoopEditorViewport& getViewport() { return *viewport; }
    NVLoopEditorGraphViewport& getGraphViewport() { return *graphViewport; }
    // A child button or label by component name ("playButton", "okButton", ...).
    juce::Component* findChild(const juce::String& name) const;

    // The viewports tell the editor when they scroll; the others follow.
    void viewScrolled(juce::Viewport& view);
    // Keeps the grid scrolled so that x is within 10 pixels of its centre.
    void followCursor();

    void resized() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;

    // Changes the loop length and refits; undo restores it.
    class ResizeCanvasAction : public juce::UndoableAction
    {
    public:
        ResizeCanvasAction(NVLoopEditor& editor, juce::int64 delta)
            : editor(editor)
            , delta(delta)
        {
        }
        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override { return 10; }

    private:
        NVLoopEditor& editor;
        juce::int64 delta;
    };

private:
    void timerCallback() override;
    void buildChildren();
    void layoutTop();
    void showSnapMenu();
    void updateModeButtons();
    void updateLaneCaptions();
    void updatePositionDisplay();
    void setMaxTicks(juce::int64 ticks);
    NVManager& engine() const;

    int trackIndex, loopIndex, loopStart, loopEnd, ticksPerQuarter;
    juce::MidiMessageSequence sequence;
    juce::int64 maxTicks = 480;
    int rowHeight = 12;
    int ticksPerPixel = 2;
    int canvasMargin = 100;
    int topRow = 60;
    juce::StringArray strokeNames;
    int mode = selectMode;
    int lane = pitchBendLane;
    int selectionStart = -1, selectionEnd = -1;
    int cursor = 0;
    int guideX = -1;
    bool playing = false;
    bool notePreview = false;
    bool finished = false;
    juce::Array<NVMidiNote*> selectedNotes;
    juce::Array<NVMidiEvent*> selectedEvents;
    juce::UndoManager undoManager { 30000, 30 };

    std::unique_ptr<NVLoopEditorArea> area;
    std::unique_ptr<NVLoopEditorStrokes> strokes;
    std::unique_ptr<NVLoopEditorHeader> header;
    std::unique_ptr<NVGraphPanel> graph;
    std::unique_ptr<NVLoopEditorViewport> viewport;
    std::unique_ptr<NVLoopEditorViewport> strokesViewport;
    std::unique_ptr<NVLoopEditorHeaderViewport> headerViewport;
    std::unique_ptr<NVLoopEditorGraphViewport> graphViewport;
    juce::OwnedArray<juce::Component> controls; // buttons, fields and captions
    juce::TooltipWindow tooltips { this, 700 }; // the tips of this window's buttons
    bool syncingViews = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVLoopEditor)
};
