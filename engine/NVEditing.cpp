/*
 * Turns the arrangement view's drops and edits into undoable changes to the current song, each
 * made as one transaction on the engine's undo manager. A dropped file is first checked by
 * canDragToTrack. Its place is then settled against the loops already in its range: it moves to a
 * free spot, or the user chooses to resize it or shift the other loops. Next it is copied into the
 * temp folder, through importAudioFile for audio tracks or as a binary copy plus any quantized
 * twin for instrument tracks. Only then are the actions performed. Pixel-based forms convert to
 * grid units once and call the unit forms. Most edits stop playback first.
 */
#include "engine/NVEditing.h"

#include "engine/NVActions.h"
#include "engine/NVAudioFiles.h"
#include "engine/NVLoopContent.h"
#include "engine/NVManager.h"
#include "engine/NVMidiFiles.h"
#include "engine/NVText.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWLoopFiles.h"

namespace
{
    bool isMidiName(const juce::String& path)
    {
        // Only names ending in ".mid", in any letter case, count as MIDI here.
        return path.endsWithIgnoreCase(".mid");
    }

    // A header that promises more sample data than the file holds is a cut-off file.
    bool holdsItsSamples(const juce::AudioFormatReader& reader, const juce::File& file)
    {
        // Counts only the sample bytes, not the header. For example, 44100 stereo 16-bit frames
        // need 44100 * 2 * 2 = 176400 bytes, so a file of that header shorter than 176400 bytes is
        // refused.
        const auto bytes =
            reader.lengthInSamples * (juce::int64) reader.numChannels * (juce::int64)(reader.bitsPerSample / 8);
        // A header with no frames at all is refused as well.
        return reader.lengthInSamples > 0 && bytes <= file.getSize();
    }
}

bool NVEditing::canDragToTrack(int trackIndex, int, const juce::String& path) const
{
    auto* track = owner.getTrack(trackIndex);
    const juce::File file(path);
    // Refused when there is no such track, no such file, or an extension TWLoopFiles does not
    // accept.
    if (track == nullptr || !file.existsAsFile() || !TWLoopFiles::allowFileType(file.getFileExtension().toStdString()))
        return false;
    if (isMidiName(path))
    {
        // Only a file that really is MIDI: an empty or broken one would give a silent loop.
        juce::MidiFile midi;
        // A MIDI file goes only on a non-audio track, and it must parse and hold at least one
        // track.
        return !track->isAudioTrack() && NVMidiFiles::read(file, midi) && midi.getNumTracks() > 0;
    }
    // Any file that is not MIDI is refused on an instrument track.
    if (!track->isAudioTrack())
        return false;
    auto reader = NVLoopContent::openAudioFile(file);
    // A file at another rate than the device's is resampled when it is copied in.
    return reader != nullptr && reader->numChannels <= 2 && reader->sampleRate > 0.0 && holdsItsSamples(*reader, file);
}

NVEditing::Fit NVEditing::askForSpace()
{
    const int answer = owner.getDialogHost().showMessageBox(
        NVDialogHost::Icon::warning, "Insufficient space",
        "There isn't sufficient free space for inserting your loop(s). Press Resize for fitting the loop in the "
        "available space, Shift for pushing the other loops to the right and Cancel to abort.",
        { "Resize", "Shift", "Cancel" });
    // Button 0 is Resize and button 1 is Shift; any other answer, including a dismissed box, is
    // taken as Cancel.
    return answer == 0 ? Fit::resize : (answer == 1 ? Fit::shift : Fit::cancel);
}

bool NVEditing::dragFileToTrack(int trackIndex, int x, const juce::String& path, const juce::String& name, int length,
                                bool refresh, bool findFreePlace)
{
    // The beat width is clamped to at least 1, so a zero width cannot divide by zero. A pixel
    // becomes quarter beats by rounding down: with a beat width of 40, x = 100 gives 400 / 40 =
    // 10.
    const int beatWidth = juce::jmax(1, owner.getBeatWidth());
    return dragFileToTrackAt(trackIndex, x * 4 / beatWidth, path, name, length, refresh, findFreePlace);
}

bool NVEditing::dragFileToTrackAt(int trackIndex, int start, const juce::String& path, const juce::String& name,
                                  int length, bool refresh, bool findFreePlace)
{
    // Playback stops before the song changes under it.
    owner.setPlaybackMode(kStopped);
    if (!canDragToTrack(trackIndex, 0, path))
        return false;
    auto* song = owner.getCurrentSong();
    auto* track = owner.getTrack(trackIndex);
    // A length of zero or less is replaced by an estimate read from the file itself.
    if (length <= 0)
        length = content.getSignaturesEstimate(path);

    int first = -1, last = -1;
    // first stays -1 when no loop lies in [start, start + length); otherwise the new loop would
    // collide with loops first..last.
    song->getLoopsInBounds(trackIndex, start, start + length, first, last);
    int shiftBy = 0;
    if (first >= 0)
    {
        if (findFreePlace)
        {
            // The loop keeps its length and moves to the track's next free spot.
            start = track->getNextFreeSignature(start, length);
        }
        else
        {
            const int firstStart = track->getLoop(first)->start;
            // The drop point lies inside or at the start of an existing loop, so no answer to the
            // question could make room.
            if (firstStart <= start)
                return false; // a file cannot be dropped onto a loop
            const auto fit = askForSpace();
            if (fit == Fit::cancel)
                return false;
            // The part of the new loop that runs into the first loop in its way. For example,
            // start 8, length 8 and a loop at 12 give an overlap of 4: Resize shortens the new
            // loop to 4, while Shift moves every loop from `first` on 4 units to the right.
            const int overlap = start + length - firstStart;
            if (fit == Fit::resize)
                length -= overlap;
            else
                shiftBy = overlap;
        }
    }

    const auto folder = owner.getCurrentGroovesTempFolder(false).toStdString();
    // An empty copy name means the copy failed, so nothing is added.
    const auto copy = track->isAudioTrack() ? audioFiles.importAudioFile(path).toStdString()
                                            : TWLoopFiles::dragBinaryFileCopy(path.toStdString(), folder);
    if (copy.empty())
        return false;
    if (!track->isAudioTrack())
    {
        // The quantized twin of a MIDI source goes beside its copy. Any file already at the twin's
        // name is deleted first, so a stale twin cannot stay.
        const juce::File twin(NVText::fromModel(TWLoopFiles::getQuantizedFilePath(NVText::toPath(path))));
        if (twin.existsAsFile())
        {
            const juce::File copyTwin(NVText::fromModel(TWLoopFiles::getQuantizedFilePath(folder + "/" + copy)));
            copyTwin.deleteFile();
            twin.copyFileTo(copyTwin);
        }
    }

    auto& undo = owner.getUndoManager();
    // The shifts and the add share one transaction, so a single undo takes back the whole drop.
    undo.beginNewTransaction();
    if (shiftBy > 0)
        for (int i = track->getNumLoops() - 1; i >= first; --i)
            undo.perform(new MoveLoopAction(owner, trackIndex, i, track->getLoop(i)->start + shiftBy));
    // The loop refers to the copy in the temp folder, not to the dropped file.
    const bool added = undo.perform(new AddLoopAction(owner, trackIndex, start, length, NVText::fromModel(copy), name));
    // With refresh false the caller must refresh the MIDI events itself, for example after a batch
    // of drops.
    if (refresh)
        owner.refreshMIDIEvents();
    return added;
}

void NVEditing::moveLoop(int track, int loop, int x)
{
    // The pixel becomes grid units here, once; the action then works in units only.
    moveLoopTo(track, loop, GetCompositionsMgr()->ViewPositionToUnits(track, x));
}

void NVEditing::moveLoopTo(int track, int loop, int start)
{
    owner.setPlaybackMode(kStopped);
    auto& undo = owner.getUndoManager();
    undo.beginNewTransaction();
    undo.perform(new MoveLoopAction(owner, track, loop, start));
    owner.refreshMIDIEvents();
}

void NVEditing::resizeLoop(int trackIndex, int loop, int width, bool keepContent)
{
    resizeLoopTo(trackIndex, loop, GetCompositionsMgr()->ViewLengthToUnits(trackIndex, width), keepContent);
}

void NVEditing::resizeLoopTo(int trackIndex, int loop, int length, bool keepContent)
{
    owner.setPlaybackMode(kStopped);
    auto* song = owner.getCurrentSong();
    auto* l = song != nullptr ? song->GetLoop(trackIndex, loop) : nullptr;
    if (l == nullptr)
        return;
    // The length before the resize is kept, because it gives the stretch ratio below.
    const int oldLength = l->end - l->start;
    // The loop's file path is taken before the resize action runs.
    const auto ownPath = content.getLoopFilePath(trackIndex, loop);

    auto& undo = owner.getUndoManager();
    undo.beginNewTransaction();
    undo.perform(new ResizeLoopAction(owner, trackIndex, loop, length));

    auto* track = owner.getTrack(trackIndex);
    // An instrument loop that should not keep its content gets a fresh MIDI copy stretched to the
    // new length. Audio loops are only resized.
    if (!track->isAudioTrack() && !keepContent && ownPath.isNotEmpty())
    {
        const auto copy = TWLoopFiles::dragBinaryFileCopy(ownPath.toStdString(),
                                                          owner.getCurrentGroovesTempFolder(false).toStdString());
        if (!copy.empty())
        {
            const auto copyName = NVText::fromModel(copy);
            // The length is read back after the action, which gives the length the loop actually
            // took.
            const int newLength = song->GetLoop(trackIndex, loop)->end - song->GetLoop(trackIndex, loop)->start;
            // For example, going from 8 to 12 units stretches the MIDI by 1.5. An old length of 0
            // skips the stretch and so avoids dividing by zero.
            if (newLength != oldLength && oldLength > 0)
                NVMidiFiles::expandMidiFile(juce::File(owner.getCurrentGroovesTempFolder(false)).getChildFile(copyName),
                                            (double) newLength / oldLength);
            // This is performed in the same transaction as the resize, so one undo reverts both
            // the length and the file.
            undo.perform(new ReplaceUnderlyingAction(owner, trackIndex, loop, copyName, false));
        }
    }
    owner.refreshMIDIEvents();
}

void NVEditing::deleteLoop(int track, int loop)
{
    // Loops on track 0 are never deleted here, and playback keeps running in that case.
    if (track == 0)
        return;
    owner.setPlaybackMode(kStopped);
    auto* song = owner.getCurrentSong();
    // A missing song or a loop index that no longer exists is ignored.
    if (song == nullptr || song->GetLoop(track, loop) == nullptr)
        return;
    auto& undo = owner.getUndoManager();
    undo.beginNewTransaction();
    undo.perform(new DeleteLoopAction(owner, track, loop));
    owner.refreshMIDIEvents();
}

void NVEditing::deleteSelectedLoops()
{
    // Highest codes first: deleting a loop renumbers only the loops after it.
    auto codes = owner.getSelection().getSelectedLoops();
    // Each code is track * trackFactor + loop. Sorting them and walking from the end deletes
    // higher loop indices of a track before lower ones.
    codes.sort();
    for (int i = codes.size(); --i >= 0;)
        deleteLoop(codes[i] / NVSelection::trackFactor, codes[i] % NVSelection::trackFactor);
    // The selection is cleared afterwards, since its codes no longer match the renumbered loops.
    owner.getSelection().clearLoops();
}

void NVEditing::renameLoop(int track, int loop, const juce::String& name)
{
    // Renaming neither stops playback nor refreshes the MIDI events.
    auto& undo = owner.getUndoManager();
    undo.beginNewTransaction();
    undo.perform(new RenameLoopAction(owner, track, loop, name));
}

int NVEditing::appendTrack(const juce::String& instrumentName)
{
    owner.setPlaybackMode(kStopped);
    auto& undo = owner.getUndoManager();
    undo.beginNewTransaction();
    auto* action = new AppendTrackAction(owner, tracks, instrumentName);
    // The action is deleted by the undo manager when performing fails.
    int index = -1;
    // action is read only after a successful perform. On failure the result is -1.
    if (undo.perform(action))
        index = action->getTrack();
    return index;
}
