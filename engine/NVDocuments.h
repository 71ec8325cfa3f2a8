#pragma once
#include "engine/NVSongArchive.h"

#include <juce_core/juce_core.h>

class NVAudioFiles;
class NVTracks;
class NVManager;
class NVSong;

// Song documents: creating a new song, asking before a modified one is
// discarded, saving the song temp folder as a song archive (".nvz") and
// opening one.
class NVDocuments
{
public:
    NVDocuments(NVManager& engine, NVTracks& tracks, NVAudioFiles& audioFiles)
        : owner(engine)
        , tracks(tracks)
        , audioFiles(audioFiles)
    {
    }

    static constexpr const char* archiveExtension = ".nvz";

    // The new song, or the current one when the user cancels; none when the
    // temp folder could not be recreated (the current song then stays, and
    // its next Save asks for a file, as its files may be incomplete).
    NVSong* newSong();
    // False when the user cancels, and when the user chose to save and the
    // save failed or was cancelled: the song is then still modified and must
    // not be discarded.
    bool optionallySaveSong();
    // Save (false, false), Save as... (true, false), compressed export (true, true).
    // A plain Save writes the file the song was opened from or last saved to;
    // after a damaged song was opened it asks for a file, like Save as.
    // True once the archive is written in full; false when the user cancelled
    // the file dialog or the archive could not be written, the song then
    // staying modified and any previous archive untouched.
    bool saveCurrentSong(bool saveAs, bool compressed);
    // The New command's work once a soundtrack file is chosen: an MP3 is first
    // decoded to WAV ("Conversion error" when it can't be); a modified song is
    // offered for saving; then a new song gets two audio tracks, "SOUNDTRACK"
    // and "YOUR VOICE", and the file is dropped on track 0 under its own name.
    // False when the user declined, the file couldn't be decoded, or the
    // soundtrack doesn't suit the audio track (see canDragToTrack): the song
    // is then empty.
    bool newSoundtrackSong(const juce::String& path);
    // Opens an archive into the (freshly emptied) temp folder and returns the
    // new song. An archive that can't be opened, or whose song was made by a
    // newer version, gives a warning and a new empty song; a damaged song
    // opens with what could be read, after a warning. None, with nothing
    // unpacked, when the last reset of the temp folder failed.
    NVSong* loadSong(const juce::String& path);
    // Opens the song left in the temp folder by a session that did not end
    // cleanly, in place, as song `name` from the archive `source` (either may
    // be empty). Null when its composition can't be read; the folder is then
    // left as it was.
    NVSong* recoverSong(const juce::String& name, const juce::String& source, bool mustSaveAs);
    bool mustSaveAsNext() const { return mustSaveAs; }
    // The file name of the document without extension; empty for a new song.
    juce::String getCurrentSongName() const { return songName; }

    // The archive writer, exposed so tests can make writes fail.
    NVSongArchive& getArchive() { return archive; }

    // The sample rate audio files are written with: the device's, or 44100
    // when no device is open.
    double getFileSampleRate() const;

private:
    // The full paths of the files the song's loops play (and their quantized twins).
    juce::StringArray referencedFiles() const;
    // Whether a temp-folder file goes into the archive.
    static bool isArchived(const juce::File& file, const juce::StringArray& referenced);
    // The second half of an open: the song from the composition and files in
    // the temp folder. When recovering, an unreadable composition gives null
    // instead of a new song. Archive entries whose checksum failed
    // (`damagedEntries`) make the song one to be saved under a new name.
    NVSong* openTempFolder(const juce::File& file, const juce::String& name, bool recovering,
                           const juce::StringArray& damagedEntries);
    // Gives up a load: warns, makes a new song and returns it.
    NVSong* songNotFound();
    // Gives up a load of a song made by a newer version.
    NVSong* songTooNew();

    NVManager& owner;
    NVTracks& tracks;
    NVAudioFiles& audioFiles;
    NVSongArchive archive;
    juce::String songName;
    // The next plain Save must ask for a file: the song in memory is not all
    // of the file it came from.
    bool mustSaveAs = false;
    // False after a failed reset of the temp folder: nothing may be unpacked
    // into it until a reset succeeds.
    bool tempFolderReady = true;
};
