/*
 * Creates, saves, opens and recovers songs through the owner's temp folder, which holds the
 * unpacked song: the composition file, song info, lyrics and audio. newSong empties that folder
 * under the song lock. saveCurrentSong writes the composition and info into it and archives the
 * .nvc files and referenced audio on the dialog host's long-work path. loadSong unpacks an archive
 * into it, and loadSong and recoverSong both rebuild the song from it through openTempFolder.
 * tempFolderReady and mustSaveAs carry state between these calls: the first stops loads into a
 * folder that could not be emptied, and the second forces the next save to ask for a new file.
 */
#include "engine/NVDocuments.h"

#include "engine/NVAudioFiles.h"
#include "engine/NVBackgroundWriter.h"
#include "engine/NVLog.h"
#include "engine/NVManager.h"
#include "engine/NVText.h"
#include "engine/NVTracks.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWLoopFiles.h"
#include "model/TWRhythmicSequence.h"
#include "model/TWSettings.h"

namespace
{
    const char* const kCompositionFile = "Main.nvc";
    const char* const kInfoFile = "SongInfo.nvc";

    // A path as juce::File spells it, without doubled separators.
    juce::String normalisedPath(juce::String path)
    {
        // Repeats until none are left, since one pass can leave a pair behind. For example,
        // "a///b" becomes "a//b" and then "a/b".
        while (path.contains("//"))
            path = path.replace("//", "/");
        return juce::File(path).getFullPathName();
    }

    bool isUncompressedAudio(const juce::File& file)
    {
        const auto name = file.getFileName();
        // Only these two name endings are compressed when a compressed save is asked for; every
        // other file is archived as it is.
        return name.endsWithIgnoreCase(".wav") || name.endsWithIgnoreCase(".aif");
    }
}

double NVDocuments::getFileSampleRate() const
{
    // Falls back to 44100 while the owner reports no rate (0 or below).
    return owner.getSampleRate() > 0.0 ? owner.getSampleRate() : 44100.0;
}

bool NVDocuments::optionallySaveSong()
{
    if (!owner.isSongModified())
        return true;
    const int answer = owner.getDialogHost().showMessageBox(
        NVDialogHost::Icon::warning, "Song was modified", "The current song was modified. Do you wish to save changes?",
        { "Yes", "No", "Cancel" });
    // Answer 0 is "Yes", 1 is "No", 2 is "Cancel" and -1 is a dismissed box.
    if (answer != 0 && answer != 1)
        return false; // Cancel, or the box was dismissed
    // A save that fails or is cancelled keeps the song: it must not be discarded unsaved.
    if (answer == 0 && !saveCurrentSong(false, false))
        return false;
    // After "No" the changes are dropped, so the flag is cleared and later callers don't ask
    // again.
    owner.setSongModified(false);
    return true;
}

NVSong* NVDocuments::newSong()
{
    // The song stays current when the user declines, so callers get it back rather than null.
    if (!optionallySaveSong())
        return owner.getCurrentSong();

    owner.getUndoManager().clearUndoHistory();

    std::unique_ptr<NVSong> song;
    {
        const juce::ScopedLock sl(owner.getSongLock());
        // A folder that can't be emptied would mix the files of two songs.
        tempFolderReady = owner.getCurrentGroovesTempFolder(true).isNotEmpty();
        if (!tempFolderReady)
        {
            // The kept song's files may now sit beside other files, so its next save must ask for
            // a new archive instead of overwriting its own.
            mustSaveAs = owner.getCurrentSong() != nullptr;
            return nullptr;
        }
        mustSaveAs = false;
        // The song goes before the composition is cleared, because its loops point into that
        // composition.
        owner.setCurrentSong(nullptr);
        GetSettings()->SetAlternateChannels(false);
        GetSettings()->SetMIDIHeader(false);
        GetCompositionsMgr()->ClearComposition(0);
        owner.songFilePath.clear();
        songName.clear();

        auto* composition = GetCompositionsMgr()->GetComposition(0);
        if (composition == nullptr)
            return nullptr;
        // Tempo and bar size are truncated to whole numbers.
        song = std::make_unique<NVSong>(composition->GetVolume(), songName, composition->GetPitch(),
                                        (int) composition->GetTempo().toDouble(),
                                        (int) composition->GetBarSize().toDouble());
        owner.setCurrentSong(std::move(song));
        owner.reinitVariables();
    }
    owner.setSongModified(false);
    return owner.getCurrentSong();
}

juce::StringArray NVDocuments::referencedFiles() const
{
    juce::StringArray paths;
    auto add = [&paths](const TWRhythmicSequence* loop)
    {
        if (loop == nullptr)
            return;
        const auto path = loop->GetUnderlyingPath();
        if (path.empty())
            return;
        // Duplicates are dropped without regard to case, so a loop used on several tracks is
        // listed once.
        paths.addIfNotAlreadyThere(normalisedPath(NVText::fromModel(path)), true);
        const auto twin = TWLoopFiles::getQuantizedFilePath(path);
        if (!twin.empty())
            paths.addIfNotAlreadyThere(normalisedPath(NVText::fromModel(twin)), true);
    };

    // The loops of the song's tracks, and of the composition being saved with it.
    if (auto* song = owner.getCurrentSong())
        for (auto* track : song->getTracks())
            for (int i = 0; i < track->getNumLoops(); ++i)
                add(track->getLoop(i)->sequence);
    // Composition 0 is also the composition that saveCurrentSong writes.
    if (auto* composition = GetCompositionsMgr()->GetComposition(0))
        for (int t = 0; t < (int) composition->GetTrackCount(); ++t)
            for (const auto& item : composition->GetItemsInTrack(t))
                add(item.item);
    return paths;
}

bool NVDocuments::isArchived(const juce::File& file, const juce::StringArray& referenced)
{
    // Every .nvc file goes into the archive. Other files go in only if a loop references them, and
    // the paths are compared without regard to case.
    return file.getFileName().endsWithIgnoreCase(".nvc") || referenced.contains(file.getFullPathName(), true);
}

bool NVDocuments::saveCurrentSong(bool saveAs, bool compressed)
{
    auto* song = owner.getCurrentSong();
    auto& dialogs = owner.getDialogHost();
    if (song == nullptr)
        return false;

    const juce::File songsFolder(owner.getCurrentGroovesFolder());
    juce::String name = songName;
    // Where the song came from: the songs folder may hold another song of that name.
    juce::File target = owner.songFilePath.isNotEmpty() ? juce::File(owner.songFilePath)
                                                        : songsFolder.getChildFile(name + archiveExtension);
    // The user is asked for a file on Save As, when the song has no name yet, and when mustSaveAs
    // bars writing over the file it came from.
    if (saveAs || name.isEmpty() || mustSaveAs)
    {
        const auto chosen =
            dialogs.chooseFile(true, "Choose a file to save...", songsFolder, juce::String("*") + archiveExtension);
        if (chosen == juce::File())
            return false;
        // A missing extension is appended, so "Take" becomes "Take" + archiveExtension.
        target = chosen.getFileName().endsWithIgnoreCase(archiveExtension)
                     ? chosen
                     : juce::File(chosen.getFullPathName() + archiveExtension);
        // The name the archive opens with again, so that a later plain Save writes the same file.
        name = target.getFileNameWithoutExtension();
    }

    const juce::File temp(owner.getCurrentGroovesTempFolder(false));
    // Effects state is saved before the composition file is written.
    owner.saveEffectsState();
    if (!song->saveInfo(temp.getChildFile(kInfoFile).getFullPathName())
        || !GetCompositionsMgr()->SaveComposition(temp.getChildFile(kCompositionFile).getFullPathName().toStdString()))
    {
        dialogs.showMessageBox(NVDialogHost::Icon::warning, "Song not saved",
                               "The song could not be written to the temp folder.", { "OK" });
        return false;
    }
    // Imported lyrics are written into the lyrics file; otherwise it is archived as it came.
    if (song->lyricsChanged)
    {
        if (!song->saveLyrics(temp.getChildFile(NVLyricsFile::fileName).getFullPathName()))
        {
            dialogs.showMessageBox(NVDialogHost::Icon::warning, "Song not saved",
                                   "The song could not be written to the temp folder.", { "OK" });
            return false;
        }
        song->lyricsChanged = false;
    }
    const auto referenced = referencedFiles();

    dialogs.showProgress("Saving song...", "Saving song " + name + "...");

    auto files = temp.findChildFiles(juce::File::findFiles, false);
    // Sorting by name fixes the numbers shown in progress for the same folder contents.
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    // Every listed file takes a number; those the archive holds become entries.
    juce::Array<NVSongArchive::Entry> entries;
    // Runs parallel to `entries`: numbers[i] is the folder position of entry i.
    juce::Array<int> numbers;
    for (int number = 0; number < files.size(); ++number)
    {
        const auto& file = files.getReference(number);
        if (!isArchived(file, referenced))
            continue;
        // Every file keeps its own rate: audio is never relabelled.
        entries.add({ file, file.getFileName(), compressed && isUncompressedAudio(file) });
        numbers.add(number);
    }

    juce::String error;
    bool written = false;
    // The default host runs this on the calling thread; the lambdas capture locals by reference,
    // so each runLongWork must return before they go out of scope.
    dialogs.runLongWork(
        [&](const NVDialogHost::Report& report)
        {
            // Files still being written since the song was opened go in whole.
            if (!NVBackgroundWriter::global().waitForAll(&error))
                return;
            written =
                archive.write(entries, target, error,
                              [&](int i, bool)
                              {
                                  const int number = numbers[i];
                                  report((entries.getReference(i).toOgg ? "Compressing file # " : "Processing file # ")
                                             + juce::String(number),
                                         (number + 1) / (double) files.size());
                              });
        });
    if (written)
        dialogs.setProgress("Saving complete", 1.0);
    dialogs.hideProgress();
    if (!written)
    {
        dialogs.showMessageBox(NVDialogHost::Icon::warning, "Song not saved",
                               "The song could not be saved to " + target.getFullPathName() + " (" + error + ").",
                               { "OK" });
        return false;
    }

    NVLog::write("Saved the song to " + target.getFullPathName());
    // Undo history is cleared after each successful save.
    owner.getUndoManager().clearUndoHistory();
    owner.setSongModified(false);
    mustSaveAs = false;
    // The target is remembered, so the next plain Save writes the same archive without asking.
    owner.songFilePath = target.getFullPathName();
    songName = name;
    song->setName(name);
    return true;
}

NVSong* NVDocuments::songNotFound()
{
    owner.getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "Song not found",
                                         "The song you tried to open wasn't found.", { "OK" });
    // The flag is cleared first, so newSong doesn't ask to save the song that failed to open.
    owner.setSongModified(false);
    return newSong();
}

NVSong* NVDocuments::songTooNew()
{
    owner.getDialogHost().showMessageBox(
        NVDialogHost::Icon::warning, "Newer song",
        "The song you tried to open was made by a newer version of Nadavo Recorder and can't be opened.", { "OK" });
    owner.setSongModified(false);
    return newSong();
}

NVSong* NVDocuments::loadSong(const juce::String& path)
{
    if (!tempFolderReady)
        return nullptr; // the reset already warned; unpacking now would mix two songs
    auto& dialogs = owner.getDialogHost();
    // A relative path is resolved against the working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    const juce::File temp(owner.getCurrentGroovesTempFolder(false));
    const auto name = file.getFileNameWithoutExtension();
    songName = name;

    dialogs.showProgress("Loading song...", "Loading song " + name + "...");

    // Into memory and the clip cache; the audio files reach the disk behind.
    NVSongArchive::UnpackResult unpacked;
    // The report is unused: unpacking gives no progress, and the window keeps its message.
    dialogs.runLongWork([&](const NVDialogHost::Report&) { unpacked = NVSongArchive::unpack(file, temp); });
    owner.getUndoManager().clearUndoHistory();

    // An archive that could not be unpacked in full, or holds no readable
    // composition, opens nothing: what was unpacked goes with the new song.
    const auto compositionFile = temp.getChildFile(kCompositionFile);
    if (!unpacked.opened || unpacked.error.isNotEmpty() || !compositionFile.existsAsFile())
    {
        dialogs.hideProgress();
        return songNotFound();
    }
    // Damaged entries still open, but they mark the song so that its next save asks for a new
    // file.
    return openTempFolder(file, name, false, unpacked.damaged);
}

NVSong* NVDocuments::recoverSong(const juce::String& name, const juce::String& source, bool mustSaveAsBefore)
{
    const juce::File temp(owner.getCurrentGroovesTempFolder(false));
    if (!temp.getChildFile(kCompositionFile).existsAsFile())
        return nullptr;
    songName = name;
    owner.getDialogHost().showProgress("Loading song...", "Loading song " + name + "...");
    owner.getUndoManager().clearUndoHistory();
    // An empty source gives a default File, so the song has no archive path.
    auto* song = openTempFolder(source.isEmpty() ? juce::File() : juce::File(source), name, true, {});
    if (song != nullptr)
        mustSaveAs = mustSaveAs || mustSaveAsBefore;
    return song;
}

NVSong* NVDocuments::openTempFolder(const juce::File& file, const juce::String& name, bool recovering,
                                    const juce::StringArray& damagedEntries)
{
    auto& dialogs = owner.getDialogHost();
    const juce::File temp(owner.getCurrentGroovesTempFolder(false));
    const auto compositionFile = temp.getChildFile(kCompositionFile);

    GetSettings()->SetAlternateChannels(false);
    GetSettings()->SetMIDIHeader(false);
    dialogs.setProgress("Initializing...", 0.1);

    TWComposition* composition = nullptr;
    using Result = TWCompositionsMgr::OpenResult;
    Result read = Result::unreadable;
    {
        const juce::ScopedLock sl(owner.getSongLock());
        owner.setCurrentSong(nullptr); // its loops point into the composition about to go
        read = GetCompositionsMgr()->OpenComposition(compositionFile.getFullPathName().toStdString());
        // The path is recorded even when the composition fails to open; songNotFound and
        // songTooNew then start a new song, which clears it unless the temp folder can't be
        // emptied.
        owner.songFilePath = file.getFullPathName();
        owner.reinitVariables();
        if (read == Result::whole || read == Result::damaged)
            composition = GetCompositionsMgr()->GetComposition(0);
    }
    if (composition == nullptr)
    {
        // Opening an unreadable or newer composition as an empty song under the
        // archive's name would let a plain Save overwrite the archive with nothing.
        dialogs.hideProgress();
        // Recovery fails without any box or replacement song, and the caller decides what follows.
        if (recovering)
            return nullptr;
        return read == Result::newer ? songTooNew() : songNotFound();
    }
    // What could be read opens; the file it came from is never overwritten by it.
    mustSaveAs = read == Result::damaged || !damagedEntries.isEmpty();
    if (!damagedEntries.isEmpty())
        NVLog::write("Damaged entries (checksum) in " + file.getFullPathName() + ": "
                     + damagedEntries.joinIntoString(", "));
    if (mustSaveAs)
        dialogs.showMessageBox(NVDialogHost::Icon::warning, "Song damaged",
                               "Part of the song could not be read. It was opened with what could be read; it will "
                               "be saved under a new name, so the original file is kept.",
                               { "OK" });
    composition->SortLoopRanges();
    auto created =
        std::make_unique<NVSong>(composition->GetVolume(), name, composition->GetPitch(),
                                 (int) composition->GetTempo().toDouble(), (int) composition->GetBarSize().toDouble());
    created->setStyle(NVText::fromModel(composition->GetStyle()));
    auto* song = created.get();
    owner.setCurrentSong(std::move(created));

    const int trackCount = (int) composition->GetTrackCount();
    juce::StringArray droppedEffects;
    for (int k = 0; k < trackCount; ++k)
    {
        // The tracks fill 0.2 to 1.0 of the bar. For example, with 4 tracks, the steps are 0.2,
        // 0.4, 0.6 and 0.8.
        dialogs.setProgress("Refreshing track #" + juce::String(k + 1), 0.2 + 0.8 * k / trackCount);
        auto* stored = composition->GetTrack(k);
        owner.loadTrack(*song, stored != nullptr ? NVText::fromModel(stored->GetPatchName()) : juce::String(), stored,
                        k);
        owner.refreshTrackLoops(k);
        // Dropped effect names are gathered across all tracks, so the user sees one warning at the
        // end.
        droppedEffects.addArray(tracks.restoreEffects(k));
    }

    // A fraction below 0 changes only the message.
    dialogs.setProgress("Finalizing...", -1.0);
    // Audio made at another rate than the song plays at is resampled, under the same names.
    const double rate = audioFiles.getSongRate();
    // Resampling rewrites files, so it runs as long work.
    if (audioFiles.needsConforming(rate))
        dialogs.runLongWork([&](const NVDialogHost::Report&) { audioFiles.conformLoopFiles(rate); });
    owner.refreshTrackEvents(0);
    owner.refreshMIDIEvents();

    dialogs.setProgress("Loading complete", 1.0);
    // Playback is prepared only when the device rate is known.
    if (owner.getSampleRate() > 0.0)
        song->prepareToPlay(owner.getSampleRate(), owner.getBlockSize());

    // Cleared before lyrics and info are restored.
    owner.setSongModified(false);
    // "Lyrics.nvc" stays in the temp folder as it came and is archived again
    // on save, unless a set is imported meanwhile.
    song->restoreLyrics(temp.getChildFile(NVLyricsFile::fileName).getFullPathName());
    song->restoreInfo(temp.getChildFile(kInfoFile).getFullPathName());
    dialogs.hideProgress();
    NVLog::write("Opened the song " + file.getFullPathName()
                 + (mustSaveAs ? " (damaged: saved under a new name)" : ""));
    if (!droppedEffects.isEmpty())
        dialogs.showMessageBox(NVDialogHost::Icon::warning, "Effects not found",
                               "The song was opened without these effects, whose plug-ins were not found: "
                                   + droppedEffects.joinIntoString(", ") + ".",
                               { "OK" });
    return song;
}

bool NVDocuments::newSoundtrackSong(const juce::String& chosen)
{
    const juce::File chosenFile(chosen);
    const auto name = chosenFile.getFileNameWithoutExtension();
    auto path = chosen;
    if (path.endsWithIgnoreCase(".mp3"))
    {
        // The MP3 is decoded to another file; from here on, `path` differs from `chosen` exactly
        // when that file must be deleted.
        path = owner.uncompressMP3(path);
        if (path.isEmpty())
        {
            owner.getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "Conversion error",
                                                 "Couldn't read the MP3 file", { "OK" });
            return false;
        }
    }
    if (!optionallySaveSong())
    {
        // A declined save still removes the decoded file.
        if (path != chosen)
            juce::File(path).deleteFile();
        return false;
    }

    // All song building, from the new song to the dropped file, runs between lockProcess and
    // unlockProcess.
    owner.lockProcess();
    bool dropped = false;
    // Tracks are set up only when the new song gets its two tracks at indices 0 and 1.
    if (newSong() != nullptr && owner.appendTrack("Audio") == 0 && owner.appendTrack("Audio") == 1)
    {
        owner.setTrackCaption(0, "SOUNDTRACK");
        owner.setTrackCaption(1, "YOUR VOICE");
        owner.getSelection().selectTrackOnly(0);
        // The return value of this call becomes the function's result.
        dropped = owner.dragFileToTrack(0, 0, path, name, 0, true, true);
        owner.refreshTrackEvents(0);
    }
    owner.unlockProcess();
    if (path != chosen)
        juce::File(path).deleteFile(); // the decoded MP3: the song keeps its own copy
    NVLog::write((dropped ? "New song from the soundtrack " : "New song: the soundtrack could not be placed: ")
                 + chosen);
    return dropped;
}
