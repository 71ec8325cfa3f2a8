#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class NVAudioEditor;

// The audio editor's waveform, as wide as the zoom makes it, under a ruler
// of seconds 21 pixels deep. A press in the ruler moves the play position
// there; below it a left (or middle) click sets the start of the selection
// and a right click its end. Space plays and stops.
class NVAudioEditorArea : public juce::Component
{
public:
    static constexpr int rulerHeight = 21;

    explicit NVAudioEditorArea(NVAudioEditor& owner);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // The ruler's time labels: a tenth-of-a-second count as whole seconds, a
    // double-quote character and the tenths digit (125 gives 12"5).
    static juce::String timeLabel(int tenths);
    // Pixels between labels and tenths of a second per label, for a take of
    // `tenths` tenths of a second shown `width` pixels wide: at least 40
    // pixels apart, in steps of 1, 2, 5, 10, 20, 50 ... tenths.
    static std::pair<double, double> labelSpacing(double width, double tenths);

private:
    void paintChannel(juce::Graphics& g, int channel, int top, int height, int cx, int cw) const;
    void paintSelection(juce::Graphics& g, int cx, int cw) const;
    void paintRuler(juce::Graphics& g, int cx, int cw) const;

    NVAudioEditor& editor;
    juce::Image rulerImage, playedImage, tickImage;
    juce::Font labelFont;
    int downX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVAudioEditorArea)
};

// The viewport the waveform scrolls in; it tells the editor whenever what it
// shows changes, so that the editor's own scroll bar follows.
class NVAudioEditorViewport : public juce::Viewport
{
public:
    explicit NVAudioEditorViewport(NVAudioEditor& owner);
    void visibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    NVAudioEditor& editor;
};
