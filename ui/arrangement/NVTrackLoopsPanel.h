#pragma once
#include "ui/arrangement/NVLoopsPanel.h"
#include "ui/arrangement/NVLoopsPanelViewport.h"

#include <vector>

class NVMainPanel;
class NVSong;

// The timeline: the ruler (seconds, the played part, the loop range) along
// the top, the time grid behind the rows, and the viewport that scrolls the
// rows. Its 20 ms timer follows the play cursor while the song plays.
class NVTrackLoopsPanel : public juce::Component, private juce::Timer
{
public:
    explicit NVTrackLoopsPanel(NVMainPanel& mainPanel);
    ~NVTrackLoopsPanel() override;

    void refresh(NVSong* song);
    void scrollToPosition(int x);
    // The horizontal scroll position the viewport last reported.
    int getScrollX() const;
    // Scrolls the viewport when a mouse event (of any component) comes near its edge.
    void autoScroll(const juce::MouseEvent& e);

    // A second mark of the ruler: where it lies in this panel and its number.
    struct Mark
    {
        int x;
        int number;
    };
    std::vector<Mark> getRulerMarks() const;
    bool isDraggingRange() const { return rangeDrag; }

    NVMainPanel& getMainPanel() { return mainPanel; }
    NVLoopsPanelViewport& getViewport() { return *viewport; }
    NVLoopsPanel& getLoopsPanel() { return *loopsPanel; }

    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void paintRange(juce::Graphics& g, int played);
    void repaintRuler();

    NVMainPanel& mainPanel;
    std::unique_ptr<NVLoopsPanel> loopsPanel;
    std::unique_ptr<NVLoopsPanelViewport> viewport;
    juce::Image middle, end, midSection, tickmark, playing, rangeOff, rangeOn;
    juce::Font rulerFont { 10.0f, juce::Font::plain };
    bool rangeDrag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVTrackLoopsPanel)
};
