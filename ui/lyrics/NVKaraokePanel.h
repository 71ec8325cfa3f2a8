#pragma once
#include "ui/lyrics/NVKaraokePlayText.h"

// The karaoke panel under the tracks: black, holding one NVKaraokePlayText
// that always covers it. While it is more than 20 pixels tall it follows the
// song on a 20 ms tick. An UltraStar (.txt) or LRC (.lrc) file dropped on it
// is imported into the song as a new set, which is then chosen.
class NVKaraokePanel : public juce::Component, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    NVKaraokePanel();
    ~NVKaraokePanel() override;

    void refresh(NVSong* song);
    void refreshText() { playText.refreshText(); }
    void clearLyrics() { playText.clearLyrics(); }
    NVKaraokePlayText& getPlayText() { return playText; }

    // Imports lyrics files into the current song (reporting failures through
    // the engine's dialog host) and chooses the last set imported; the number
    // of files imported.
    int importFiles(const juce::StringArray& files);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    NVKaraokePlayText playText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVKaraokePanel)
};
