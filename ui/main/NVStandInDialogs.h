#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class NVSong;

// Plain windows for the dialogs the menu commands open (song information,
// options, the effect browser, the about box). They do the same engine work
// as the finished dialogs will, with the framework's stock components.
namespace NVStandInDialogs
{
    // Edits the song's ten information texts; OK copies them into the song.
    void songInfo(NVSong& song, juce::Component& centreAround);
    // The audio device and the MP3 encoder path.
    void options();
    // The known-plug-in list with its scanner.
    void browseEffects();
    void about();
}
