// Makes the song the loop editor's end-to-end test opens:
//
//   loopeditor_song_helper OUT.nvz SOUNDTRACK
//
// a song as New makes it from SOUNDTRACK, but with a "Tabla" track in place of
// "YOUR VOICE" (so that it shows under the soundtrack in a window of the
// default size), holding one loop of four beats from quarter beat 0 to 16:
// DHA, NA, GE, NA on the beats.
#include "engine/NVManager.h"
#include "tests/support/NVSaveAnswers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    bool writeLoop(const juce::File& file)
    {
        juce::MidiMessageSequence track;
        const int strokes[] = { 36, 38, 42, 38 };
        for (int beat = 0; beat < 4; ++beat)
        {
            track.addEvent(juce::MidiMessage::noteOn(1, strokes[beat], (juce::uint8) 100), beat * 480);
            track.addEvent(juce::MidiMessage::noteOff(1, strokes[beat]), beat * 480 + 200);
        }
        track.addEvent(juce::MidiMessage::endOfTrack(), 1920);
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote(480);
        midi.addTrack(track);
        file.deleteFile();
        juce::FileOutputStream out(file);
        return out.openedOk() && midi.writeTo(out, 0);
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: loopeditor_song_helper OUT.nvz SOUNDTRACK\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    NVSaveAnswers answers;
    answers.target = cwd.getChildFile(argv[1]);
    const auto loop = answers.target.getSiblingFile("Teental.mid");
    auto& engine = *NVManager::getInstance();
    engine.setDialogHost(&answers);
    engine.prepareToPlay(512, 44100.0);
    bool done = writeLoop(loop) && engine.newSoundtrackSong(cwd.getChildFile(argv[2]).getFullPathName());
    done = done && engine.removeTrack(1) && engine.appendTrack("Tabla") == 1;
    done = done && engine.dragFileToTrackAt(1, 0, loop.getFullPathName(), "Teental", 0, true, false);
    done = done && engine.saveCurrentSong(true, false);
    engine.setDialogHost(nullptr);
    NVManager::kill();
    if (!done)
        std::cerr << "loopeditor_song_helper: the song could not be made\n";
    return done ? 0 : 1;
}
