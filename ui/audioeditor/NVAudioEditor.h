#pragma once
#include "ui/NVImages.h"
#include "ui/audioeditor/NVAudioEditBuffer.h"
#include "ui/audioeditor/NVAudioEditorArea.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The audio editor: cuts, trims, fades and changes the volume of one take of
// an audio track, plays the result and hands it back to the engine on OK.
//
// It works on its own copy of the take (the working buffer), which it lends
// the engine as the preview buffer while it is open. The selection is kept
// in pixels of the waveform area, -1 for an unset edge; edits go through the
// editor's own undo manager, in one transaction from the last undo or redo.
// Every edit, undo and redo stops the preview first, so the audio thread
// never reads the buffer while it changes.
class NVAudioEditor : public juce::Component,
                      private juce::Timer,
                      private juce::Button::Listener,
                      private juce::ScrollBar::Listener
{
public:
    static constexpr int defaultWidth = 800;
    static constexpr int defaultHeight = 580;
    // Zooming in stops at 8 pixels per sample (and at 2^28 pixels in all).
    static constexpr int maxPixelsPerSample = 8;
    static constexpr int maxAreaWidth = 1 << 28;
    // A cut fades across its join over at most this long.
    static constexpr double declickSeconds = 0.01;

    // `samples` is the take, with its own channel count; `start` and `end` are
    // where the loop lies on the track, in quarter beats.
    NVAudioEditor(int track, int loop, int start, int end, juce::AudioBuffer<float> samples);
    ~NVAudioEditor() override;

    // What the buttons do (each edit stops the preview first).
    // Trim: keeps only the selection. Delete: takes the selection out (all of
    // the take without one). The fades and the volume change apply to the
    // selection; the fades do nothing without one.
    void trim();
    void deleteSelection();
    void fade(bool in);
    // The volume dialog's change: the selection (or the whole take) times `gain`.
    void changeGain(float gain);
    void undoRedo(bool undo);
    void zoom(bool in);
    void viewAll();
    void viewSelection();

    // The selection as sample numbers of the working buffer, start .. end.
    std::pair<juce::int64, juce::int64> getSampleRange() const;
    int getSelectionStart() const { return selectionStart; }
    int getSelectionEnd() const { return selectionEnd; }
    void setSelectionStart(int x);
    void setSelectionEnd(int x);
    void clearSelection();
    int getPlayCursor() const { return playCursor; }

    // Moves the play position to a pixel of the waveform area (a press in the ruler).
    void seekToPixel(int x);
    // Space: preview when stopped, else stop.
    void togglePlayback();
    // The viewport moved or changed size: the scroll bar follows.
    void viewChanged();

    const NVAudioEditBuffer& getBuffer() const { return take; }
    juce::UndoManager& getUndoManager() { return undoManager; }
    NVAudioEditorArea& getArea() { return area; }
    juce::Viewport& getViewport() { return viewport; }
    juce::ScrollBar& getScrollBar() { return scrollBar; }
    juce::Button* findButton(const juce::String& name) const;
    juce::String getPositionText() const { return curPosLabel.getText(); }
    juce::String getSampleRateText() const { return sampleRateLabel.getText(); }
    int getTrack() const { return track; }
    int getLoop() const { return loop; }

    // The position display's text for a position in samples: m:ss:mmm.
    static juce::String positionText(juce::uint64 samples, double sampleRate);

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    void timerCallback() override;
    void buttonClicked(juce::Button* button) override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;

    juce::ImageButton& addButton(const NVImages::ButtonSpec& spec);
    // The area's new width (kept within the zoom limits); set edges scale with it.
    void setAreaWidth(juce::int64 width);
    int maxWidth() const;
    void openVolumeDialog();
    void perform(juce::UndoableAction* action);
    void stop();
    double sampleRate() const;
    void setPosition(juce::uint64 samples);
    void updateCursor(bool withLatency);
    void accept();
    void close();

    const int track, loop, loopStart, loopEnd;
    NVAudioEditBuffer take;
    int selectionStart = -1, selectionEnd = -1;
    int playCursor = 0;
    bool wasPreviewing = false;
    juce::UndoManager undoManager { 30000, 30 };
    NVAudioEditorViewport viewport { *this };
    NVAudioEditorArea area { *this };
    juce::ScrollBar scrollBar { false };
    juce::OwnedArray<juce::Button> buttons;
    juce::ImageButton* ticksBarRightEdge = nullptr;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
    juce::Label curPosLabel { "curPosLabel", "0:00:000" };
    juce::Label sampleRateLabel { "sampleRateLabel", {} };
    juce::Image topbarEnd, instrumentBox;
    // The song's position when the editor opened, given back when it closes.
    juce::uint64 songPosition = 0;
    double songBeats = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVAudioEditor)
};
