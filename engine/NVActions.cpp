/*
 * Carries out and reverses the arrangement edits declared in the header. Each perform first
 * snapshots the song-modified flag, finds its loop in the current song by track and loop number,
 * changes the item in composition 0 through GetCompositionsMgr, then calls refreshTrackLoops so
 * the run-time loops of that track are rebuilt from the composition. Loop numbers can differ after
 * that rebuild, so actions that add or move a loop look the number up again with findLoop and tell
 * the selection about the removal and the insertion. Undo reverses the change and restores the
 * snapshot.
 */
#include "engine/NVActions.h"

#include "engine/NVManager.h"
#include "engine/NVText.h"
#include "engine/NVTracks.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWRhythmicCycle.h"

// Taken at each perform, so a redo snapshots the flag afresh; undo writes it back, which returns a
// song saved just before the edit to unmodified.
void NVArrangementAction::storeModified()
{
    storedModified = engine.isSongModified();
}
void NVArrangementAction::restoreModified()
{
    engine.setSongModified(storedModified);
}

// Null when there is no song, no such loop, or a loop without a sequence; every edit starts here,
// so a stale number makes the action return false.
TWRhythmicSequence* NVArrangementAction::itemOf(int loopNumber) const
{
    auto* song = engine.getCurrentSong();
    auto* l = song != nullptr ? song->GetLoop(track, loopNumber) : nullptr;
    return l != nullptr ? l->sequence : nullptr;
}

// Move ------------------------------------------------------------------------------------------

bool MoveLoopAction::moveTo(int start)
{
    auto* song = engine.getCurrentSong();
    item = itemOf(loop);
    if (item == nullptr)
        return false;
    // The instance is read by the loop's current number, so it must be taken before the move and
    // the rebuild renumber the loops.
    const int instance = song->getLoopInstance(track, loop);
    engine.getSelection().loopWasRemoved(track, loop);
    GetCompositionsMgr()->MoveTrackItemToUnit(track, item, instance, start);
    engine.refreshTrackLoops(track);
    // The loop's number after the rebuild is looked up by its item and new start; -1 when not
    // found, which makes the move report failure.
    loop = song->findLoop(track, item, start);
    engine.getSelection().loopWasInserted(track, loop, true);
    return loop >= 0;
}

bool MoveLoopAction::perform()
{
    storeModified();
    auto* l = engine.getCurrentSong() != nullptr ? engine.getCurrentSong()->GetLoop(track, loop) : nullptr;
    if (l == nullptr)
        return false;
    // Recorded on every perform, so undo moves the loop back to where it was just before this
    // edit.
    oldStart = l->start;
    const bool done = moveTo(newStart);
    engine.setSongModified(true);
    return done;
}

bool MoveLoopAction::undo()
{
    // Uses `loop` as moveTo left it, i.e. the loop's number after the move.
    const bool done = moveTo(oldStart);
    restoreModified();
    return done;
}

// Resize ----------------------------------------------------------------------------------------

bool ResizeLoopAction::resizeTo(int length)
{
    auto* song = engine.getCurrentSong();
    auto* item = itemOf(loop);
    if (item == nullptr)
        return false;
    GetCompositionsMgr()->SetTrackItemUnits(track, item, song->getLoopInstance(track, loop), length);
    engine.refreshTrackLoops(track);
    return true;
}

bool ResizeLoopAction::perform()
{
    storeModified();
    auto* l = engine.getCurrentSong() != nullptr ? engine.getCurrentSong()->GetLoop(track, loop) : nullptr;
    if (l == nullptr)
        return false;
    // A loop spanning units 8 to 24 gives an old length of 16.
    oldLength = l->end - l->start;
    const bool done = resizeTo(newLength);
    engine.setSongModified(true);
    return done;
}

bool ResizeLoopAction::undo()
{
    const bool done = resizeTo(oldLength);
    restoreModified();
    return done;
}

// Add -------------------------------------------------------------------------------------------

bool AddLoopAction::perform()
{
    storeModified();
    auto* song = engine.getCurrentSong();
    // Nothing is added without a current song.
    auto* cycle = song != nullptr ? GetCompositionsMgr()->AddTrackItem(track, start, length) : nullptr;
    if (cycle == nullptr)
        return false;
    item = cycle;
    item->SetUnderlyingName(NVText::toModel(fileName));
    engine.refreshTrackLoops(track);
    // The new loop has a number only once the rebuild has run.
    loop = song->findLoop(track, item, start);
    GetCompositionsMgr()->RenameTrackItem(track, item, 1, NVText::toModel(loopName));
    // The name goes both to the composition item and to the run-time loop.
    song->setLoopName(track, loop, loopName);
    engine.getSelection().loopWasInserted(track, loop, false);
    engine.setSongModified(true);
    return loop >= 0;
}

bool AddLoopAction::undo()
{
    // Found again by number rather than through `item`, so the undo works on whatever item now
    // sits at that number.
    auto* current = itemOf(loop);
    if (current != nullptr)
        GetCompositionsMgr()->RemoveTrackItem(track, current, engine.getCurrentSong()->getLoopInstance(track, loop));
    item = nullptr;
    engine.getSelection().loopWasRemoved(track, loop);
    // getLoop reports -1 after an undo.
    loop = -1;
    engine.refreshTrackLoops(track);
    restoreModified();
    // The flag is restored and the track rebuilt even when the loop could not be found.
    return current != nullptr;
}

// Delete ----------------------------------------------------------------------------------------

bool DeleteLoopAction::perform()
{
    storeModified();
    auto* song = engine.getCurrentSong();
    auto* l = song != nullptr ? song->GetLoop(track, loop) : nullptr;
    if (l == nullptr || l->sequence == nullptr)
        return false;
    // Everything needed to rebuild the loop on undo is captured before it is removed.
    start = l->start;
    length = l->end - l->start;
    loopName = l->name;
    fileName = NVText::fromModel(l->sequence->GetUnderlyingName());
    // Asked before the removal, while the number still names this loop; the answer is replayed on
    // undo.
    wasSelected = engine.getSelection().loopWasRemoved(track, loop);
    GetCompositionsMgr()->RemoveTrackItem(track, l->sequence, song->getLoopInstance(track, loop));
    engine.refreshTrackLoops(track);
    engine.setSongModified(true);
    return true;
}

bool DeleteLoopAction::undo()
{
    auto* song = engine.getCurrentSong();
    auto* cycle = song != nullptr ? GetCompositionsMgr()->AddTrackItem(track, start, length) : nullptr;
    if (cycle != nullptr)
    {
        cycle->SetUnderlyingName(NVText::toModel(fileName));
        engine.getSelection().loopWasInserted(track, loop, wasSelected);
        engine.refreshTrackLoops(track);
        const int found = song->findLoop(track, cycle, start);
        GetCompositionsMgr()->RenameTrackItem(track, cycle, 1, NVText::toModel(loopName));
        song->setLoopName(track, found, loopName);
    }
    // Cleared after the undo; a redo captures them again from the song.
    start = length = 0;
    fileName.clear();
    loopName.clear();
    wasSelected = false;
    restoreModified();
    return cycle != nullptr;
}

// Replace the file ------------------------------------------------------------------------------

bool ReplaceUnderlyingAction::replace(const juce::String& from, const juce::String& to)
{
    auto* song = engine.getCurrentSong();
    auto* item = itemOf(loop);
    if (item == nullptr)
        return false;
    item->SetUnderlyingName(NVText::toModel(to));
    if (updateAll)
    {
        auto* t = song->getTrack(track);
        for (int i = 0; i < t->getNumLoops(); ++i)
        {
            auto* other = t->getLoop(i)->sequence;
            // Names are compared ignoring case, so "Beat.wav" and "beat.WAV" both count as the old
            // name.
            if (other != nullptr && other != item
                && NVText::fromModel(other->GetUnderlyingName()).equalsIgnoreCase(from))
                other->SetUnderlyingName(NVText::toModel(to));
        }
    }
    return true;
}

bool ReplaceUnderlyingAction::perform()
{
    storeModified();
    auto* item = itemOf(loop);
    if (item == nullptr)
        return false;
    // The old name is kept for undo; with "update all", replace also renames every other item of
    // the track that carried it.
    oldName = NVText::fromModel(item->GetUnderlyingName());
    replace(oldName, newName);
    engine.setSongModified(true);
    return true;
}

bool ReplaceUnderlyingAction::undo()
{
    auto* item = itemOf(loop);
    if (item != nullptr)
    {
        // The current name is read back so that undo passes it as `from`, renaming the items that
        // now carry it back to the old name.
        newName = NVText::fromModel(item->GetUnderlyingName());
        replace(newName, oldName);
    }
    restoreModified();
    return item != nullptr;
}

// Rename ----------------------------------------------------------------------------------------

bool RenameLoopAction::rename(const juce::String& name)
{
    auto* song = engine.getCurrentSong();
    auto* item = itemOf(loop);
    if (item == nullptr)
        return false;
    GetCompositionsMgr()->RenameTrackItem(track, item, song->getLoopInstance(track, loop), NVText::toModel(name));
    song->setLoopName(track, loop, name);
    return true;
}

bool RenameLoopAction::perform()
{
    storeModified();
    auto* l = engine.getCurrentSong() != nullptr ? engine.getCurrentSong()->GetLoop(track, loop) : nullptr;
    if (l == nullptr)
        return false;
    // The run-time loop's name is the one restored on undo.
    oldName = l->name;
    rename(newName);
    engine.setSongModified(true);
    return true;
}

bool RenameLoopAction::undo()
{
    const bool done = rename(oldName);
    restoreModified();
    return done;
}

// Append a track --------------------------------------------------------------------------------

bool AppendTrackAction::perform()
{
    storeModified();
    // A negative index marks a failed append; the index is kept so undo removes that same track.
    track = tracks.appendTrack(instrumentName);
    return track >= 0;
}

bool AppendTrackAction::undo()
{
    const bool done = tracks.removeTrack(track);
    restoreModified();
    return done;
}
