/*
 * The panel drives its one NVKaraokePlayText. A 20 ms timer asks it to follow playback while the
 * panel is more than 20 pixels tall, refresh rebuilds its list of lyric sets, and dropped files go
 * through importFiles. Import works file by file: it skips any file the engine cannot import,
 * reports each failure in a message box and carries on, and at the end chooses the set of the last
 * success.
 */
#include "ui/lyrics/NVKaraokePanel.h"

#include "engine/NVManager.h"

NVKaraokePanel::NVKaraokePanel()
{
    setName("NVKaraokePanel");
    addAndMakeVisible(playText);
    setSize(600, 400);
    startTimer(20);
}

NVKaraokePanel::~NVKaraokePanel()
{
    stopTimer();
}

void NVKaraokePanel::refresh(NVSong*)
{
    // The sets are always read from the engine's current song.
    playText.refreshLyrics();
}

void NVKaraokePanel::timerCallback()
{
    if (getHeight() > 20)
        playText.refreshText();
}

bool NVKaraokePanel::isInterestedInFileDrag(const juce::StringArray& files)
{
    for (const auto& file : files)
        if (NVManager::canImportLyrics(file))
            return true;
    return false;
}

void NVKaraokePanel::filesDropped(const juce::StringArray& files, int, int)
{
    importFiles(files);
}

int NVKaraokePanel::importFiles(const juce::StringArray& files)
{
    if (!NVManager::exists())
        return 0;
    auto* engine = NVManager::getInstance();
    int imported = 0, last = -1;
    for (const auto& path : files)
    {
        if (!NVManager::canImportLyrics(path))
            continue;
        juce::String error;
        // A negative index means failure, with the reason left in error.
        const int index = engine->importLyrics(path, error);
        if (index < 0)
        {
            engine->getDialogHost().showMessageBox(
                NVDialogHost::Icon::warning, "Lyrics not imported",
                "The lyrics in " + juce::File(path).getFileName() + " could not be imported: " + error + ".", { "OK" });
            continue;
        }
        ++imported;
        last = index;
    }
    // The list is rebuilt before choosing, so the entry for the new set exists.
    if (imported > 0)
    {
        playText.refreshLyrics();
        playText.selectLyrics(last);
    }
    return imported;
}

void NVKaraokePanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void NVKaraokePanel::resized()
{
    playText.setBounds(getLocalBounds());
}
