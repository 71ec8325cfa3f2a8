/*
 * Holds the open compositions in numbered slots, with slot 0 being the one the track-editing calls
 * act on, plus one undo copy of a rhythmic item. Reading makes every object through a creation log
 * and hands them to an arena, so that whether the read succeeds, is damaged or is rejected, each
 * object ends up owned by the composition or destroyed. Load and Open empty the slot and drop the
 * undo copy before reading, then Install sets path, practice mode and channels and stops playback.
 * The edit calls map view pixel values to track units through the track factor, the view fraction
 * and the beat width, and mark the song edited first. The constructor registers a MIDI refresher
 * with the playback manager; one manager is reached through GetCompositionsMgr.
 */
#include "model/TWCompositionsMgr.h"

#include "model/TWComposition.h"
#include "model/TWFactory.h"
#include "model/TWFileWriting.h"
#include "model/TWFolder.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWLoopRange.h"
#include "model/TWPlaybackMgr.h"
#include "model/TWRhythmicCycle.h"
#include "model/TWSettings.h"
#include "model/TWTrackArrangement.h"
#include "persist/RWCreationLog.h"
#include "persist/RWReadingVersion.h"
#include "persist/RWpfstream.h"

#include <algorithm>

namespace
{
    // Given to the playback manager: anything other than a composition answers false; otherwise
    // each track rebuilds its MIDI from tick 0.
    bool RefreshTracks(RWCollectable* p)
    {
        auto* composition = dynamic_cast<TWComposition*>(p);
        if (!composition)
            return false;
        for (std::size_t i = 0; i < composition->GetTrackCount(); ++i)
        {
            unsigned long tick = 0;
            composition->GetTrack(static_cast<int>(i))->RefreshMIDITrack(tick, 0);
        }
        return true;
    }

    // ASCII-only uppercasing, used for case-insensitive extension checks.
    std::string Upper(std::string text)
    {
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return text;
    }

    // A detached copy: not a client of the items its cells use.
    TWRhythmicItem* DetachedCopy(const TWRhythmicItem* item)
    {
        TWRhythmicItem* copy = item->Clone();
        // Cells with no item are skipped.
        if (auto* sequence = dynamic_cast<TWRhythmicSequence*>(copy))
            for (std::size_t i = 0; i < sequence->GetCellCount(); ++i)
                if (TWRhythmicItem* used = sequence->GetSequencedItem(static_cast<int>(i))->GetItem())
                    used->RemoveClient(sequence);
        return copy;
    }
} // namespace

TWCompositionsMgr::TWCompositionsMgr()
{
    TWPlaybackMgr::SetMIDIRefresher(&RefreshTracks);
}

TWCompositionsMgr::~TWCompositionsMgr()
{
    // The undo copy goes first, as it may use items of the compositions.
    mUndoCopy.reset();
    mCompositions.clear();
}

TWComposition* TWCompositionsMgr::GetComposition(int index) const
{
    // Any index outside the slots, negative included, gives nullptr.
    return index >= 0 && static_cast<std::size_t>(index) < mCompositions.size()
               ? mCompositions[static_cast<std::size_t>(index)].get()
               : nullptr;
}

void TWCompositionsMgr::SetSlot(int index, TWComposition* composition)
{
    // Grows the slots as needed: with one slot, index 2 makes three, slot 1 staying empty.
    if (mCompositions.size() <= static_cast<std::size_t>(index))
        mCompositions.resize(static_cast<std::size_t>(index) + 1);
    // The undo copy may use items of the composition that goes.
    mUndoCopy.reset();
    // Deletes the composition that was in the slot.
    mCompositions[static_cast<std::size_t>(index)].reset(composition);
}

bool TWCompositionsMgr::ClearComposition(int index)
{
    if (index < 0)
        return false;
    auto* composition = new TWComposition;
    composition->SetNewSongValues();
    SetSlot(index, composition);
    // Playback stops after the slot holds the new song.
    GetPlaybackMgr()->StopCurrentComposition();
    return true;
}

bool TWCompositionsMgr::SaveComposition(const std::string& path, int index)
{
    TWComposition* composition = GetComposition(index);
    if (!composition)
        return false;
    // An empty path means the composition's own path; with neither, nothing is saved.
    std::string target = path.empty() ? composition->GetFilePath() : path;
    if (target.empty())
        return false;
    // ".nvc" is appended unless ".NVC" appears anywhere in the uppercased path: "song" becomes
    // "song.nvc", "a.nvc.bak" stays.
    if (Upper(target).find(".NVC") == std::string::npos)
        target += ".nvc";
    // The new path is stored and unused beats are trimmed even when the save below fails.
    composition->SetFilePath(target);
    composition->TrimUnused();
    // A practice song is saved only when its first three tracks exist and each has a main
    // sequence.
    if (composition->isPractice())
        for (int i = 0; i < 3; ++i)
            if (!composition->GetTrack(i) || !composition->GetTrack(i)->GetMainSequence())
                return false;
    if (!TWReplaceFile(target, [composition](RWvostream& s) { s << composition; }))
        return false;
    // Dirty is cleared only after the file was replaced.
    composition->SetDirty(false);
    return true;
}

TWComposition* TWCompositionsMgr::ReadComposition(const std::string& path, bool keepDamaged, bool& damaged)
{
    damaged = false;
    // damaged is reset to false on every path, this early return included.
    RWpifstream s(path);
    if (!s.isOpen())
        return nullptr;
    TWObjectArena arena;
    RWCollectable* root = nullptr;
    {
        // The reading version starts empty for this read; restoreGuts sets it from the file's tag.
        RWReadingVersionScope scope("");
        RWCreationLog log;
        try
        {
            root = RWCollectable::recursiveRestoreFrom(s, nullptr);
        }
        catch (...)
        {
            // Damaged or hostile data. The first object made is the root; the
            // lists it holds took only the elements read in full.
            damaged = true;
            // The composition is made before its contents, so the log's first object is taken as
            // the root.
            root = log.objects().empty() ? nullptr : log.objects().front();
        }
        // The arena takes every object made, whether the read finished or not; release stops the
        // log from holding them too.
        arena.AdoptAll(log.objects());
        log.release();
    }
    auto* composition = dynamic_cast<TWComposition*>(root);
    // A stream left failed, e.g. by a composition that dropped foreign objects, also counts as
    // damaged.
    damaged = damaged || s.fail();
    if (!composition || (damaged && !keepDamaged))
    {
        // Rejected reads free every object made, and report damaged as false with nullptr.
        arena.DestroyAll();
        damaged = false;
        return nullptr;
    }
    // The composition leaves the arena before taking the rest, so it never owns itself.
    arena.Release(composition);
    composition->TakeObjects(arena);
    return composition;
}

void TWCompositionsMgr::Install(int index, TWComposition* composition, const std::string& path)
{
    SetSlot(index, composition);
    composition->SetFilePath(path);
    // ".QNP" anywhere in the uppercased path marks a practice song.
    if (Upper(path).find(".QNP") != std::string::npos)
        composition->SetPractice(true);
    composition->AvoidChannel10();
    // Channel changes made while installing don't count as edits.
    composition->SetDirty(false);
    GetPlaybackMgr()->StopCurrentComposition();
}

bool TWCompositionsMgr::LoadComposition(const std::string& path, int index)
{
    if (index < 0)
        return false;
    PrepareUndo(nullptr, false, false);
    // The old composition is deleted before reading, so a failed load leaves the slot empty.
    SetSlot(index, nullptr);
    bool damaged = false;
    // Damaged files are rejected here, unlike OpenComposition.
    TWComposition* composition = ReadComposition(path, false, damaged);
    if (!composition)
    {
        // Slot 0 always ends up holding a song: a new empty one on failure.
        if (index == 0)
            ClearComposition(0);
        return false;
    }
    Install(index, composition, path);
    return true;
}

TWCompositionsMgr::OpenResult TWCompositionsMgr::OpenComposition(const std::string& path, int index)
{
    if (index < 0)
        return OpenResult::unreadable;
    PrepareUndo(nullptr, false, false);
    SetSlot(index, nullptr);
    bool damaged = false;
    TWComposition* composition = ReadComposition(path, true, damaged);
    // A newer file's composition holds only its tag, so it is deleted rather than installed.
    const bool newer = composition && composition->isNewerThanProgram();
    if (!composition || newer)
    {
        delete composition;
        if (index == 0)
            ClearComposition(0);
        return newer ? OpenResult::newer : OpenResult::unreadable;
    }
    // A damaged read is finished before installing; the caller learns of it from the result.
    if (damaged)
        composition->FinishDamagedRead();
    Install(index, composition, path);
    return damaged ? OpenResult::damaged : OpenResult::whole;
}

const RWCString& TWCompositionsMgr::GetCurrentReadingVersion() const
{
    return rwGetReadingVersion();
}

bool TWCompositionsMgr::Edited(TWComposition* composition)
{
    // Any edit drops the undo copy, then marks the song edited; the answer is always true.
    PrepareUndo(nullptr, false, false);
    composition->SetDirty(true);
    return true;
}

TWRhythmicCycle* TWCompositionsMgr::AddTrackItem(int track, int position, int length)
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    if (!t)
        return nullptr;
    // Edited runs before the track call, so the song is marked edited even when that call fails.
    Edited(composition);
    return t->AddTrackItem(position, length);
}

bool TWCompositionsMgr::MoveTrackItem(int track, TWRhythmicItem* item, int instance, int position)
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    const int width = GetSettings()->GetTVBeatWidth();
    // A beat width of 0 or below is rejected before it can divide.
    if (!t || width <= 0)
        return false;
    Edited(composition);
    // Pixels to units: position * track factor * view fraction / beat width. Position 120, width
    // 40, factor 1, view fraction 1 gives 3.
    const LMFraction units =
        LMFraction(position) * t->GetTrackFactor() * GetSettings()->GetViewFraction() / LMFraction(width);
    return t->MoveTrackItem(item, instance, units);
}

bool TWCompositionsMgr::SetTrackItemDuration(int track, TWRhythmicItem* item, int instance, int length)
{
    // -1 means no track or no usable beat width; 0 is a valid length.
    const int units = ViewLengthToUnits(track, length);
    return units >= 0 && SetTrackItemUnits(track, item, instance, units);
}

bool TWCompositionsMgr::MoveTrackItemToUnit(int track, TWRhythmicItem* item, int instance, int unit)
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    if (!t)
        return false;
    Edited(composition);
    return t->MoveTrackItem(item, instance, LMFraction(unit));
}

bool TWCompositionsMgr::SetTrackItemUnits(int track, TWRhythmicItem* item, int instance, int units)
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    if (!t)
        return false;
    Edited(composition);
    return t->SetTrackItemDuration(item, instance, units);
}

int TWCompositionsMgr::ViewPositionToUnits(int track, int position) const
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    const int width = GetSettings()->GetTVBeatWidth();
    if (!t || width <= 0)
        return 0;
    const LMFraction units =
        LMFraction(position) * t->GetTrackFactor() * GetSettings()->GetViewFraction() / LMFraction(width);
    // Floored and clamped to ±2^30 so the int cast cannot overflow; 0 when there is no track or
    // usable beat width.
    return static_cast<int>(std::clamp<long long>(TWTrackArrangement::Floor(units), -(1 << 30), 1 << 30));
}

int TWCompositionsMgr::ViewLengthToUnits(int track, int length) const
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    const int width = GetSettings()->GetTVBeatWidth();
    if (!t || width <= 0)
        return -1;
    // Unlike positions, lengths ignore the view fraction: length 100, width 40, factor 1 gives
    // floor(2.5) = 2, clamped to 0 .. 2^30.
    const LMFraction units = LMFraction(length) * t->GetTrackFactor() / LMFraction(width);
    return static_cast<int>(std::clamp<long long>(TWTrackArrangement::Floor(units), 0, 1 << 30));
}

bool TWCompositionsMgr::RemoveTrackItem(int track, TWRhythmicItem* item, int instance)
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    if (!t)
        return false;
    Edited(composition);
    return t->RemoveTrackItem(item, instance);
}

// The instance argument is unused; renaming acts on the item itself.
bool TWCompositionsMgr::RenameTrackItem(int track, TWRhythmicItem* item, int, const RWCString& name)
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    if (!t)
        return false;
    Edited(composition);
    return t->RenameTrackItem(item, name);
}

bool TWCompositionsMgr::SetTrackPatch(int track, const RWCString& patchName)
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    if (!t)
        return false;
    // Unlike the item edits, a patch change keeps the undo copy.
    t->SetMIDIPatch(patchName);
    composition->SetDirty(true);
    return true;
}

bool TWCompositionsMgr::ReplaceTrackItem(int track, int range, TWRhythmicSequence* sequence, const RWCString& name, int)
{
    TWComposition* composition = GetComposition(0);
    TWInstrumentTrack* t = composition ? composition->GetTrack(track) : nullptr;
    const TWLoopRange* loopRange = composition ? composition->GetLoopRange(range) : nullptr;
    TWFactory* factory = t ? t->GetTrackFactory() : nullptr;
    // The loop range must be non-empty, its end after its start, for the sequence to fill it.
    if (!factory || !loopRange || !sequence || loopRange->GetEnd() <= loopRange->GetStart())
        return false;
    Edited(composition);
    TWRhythmicItem* placed = sequence;
    // A sequence from another factory is moved into a new component folder of the track's factory
    // under `name`; one already there is renamed to a unique name unless `name` is null.
    if (sequence->GetFactory() != factory)
    {
        TWFolder* folder = factory->AddNewComponentFolder();
        placed = folder ? factory->MoveItem(sequence, folder, name) : nullptr;
    }
    else if (!name.isNull())
    {
        factory->RenameItem(sequence, factory->ProvideUniqueName(name, sequence->GetFolder()));
    }
    auto* placedSequence = dynamic_cast<TWRhythmicSequence*>(placed);
    if (!placedSequence)
        return false;
    // Ticks become units at 480 per beat times the track factor: start 960 and end 1920 with
    // factor 2 give start 4 and length 4.
    const LMFraction start = LMFraction(static_cast<long long>(loopRange->GetStart()), 480) * t->GetTrackFactor();
    const LMFraction end = LMFraction(static_cast<long long>(loopRange->GetEnd()), 480) * t->GetTrackFactor();
    return t->ReplaceTrackItem(start, end - start, placedSequence);
}

void TWCompositionsMgr::PrepareUndo(TWRhythmicItem* item, bool flag1, bool flag2)
{
    // Only one undo copy exists; any call drops the previous one.
    mUndoCopy.reset();
    if (item)
    {
        mUndoCopy.reset(DetachedCopy(item));
        const TWFactory* factory = item->GetFactory();
        // Changing an item of a track factory is a change to the song in slot 0.
        if (factory && factory->isTrackFactory())
            if (TWComposition* composition = GetComposition(0))
                composition->SetDirty(true);
    }
    mUndoFlags[0] = flag1;
    mUndoFlags[1] = flag2;
}

TWCompositionsMgr* GetCompositionsMgr()
{
    // Built on the first call, which also registers the MIDI refresher with the playback manager.
    static TWCompositionsMgr g_CompositionsMgr;
    return &g_CompositionsMgr;
}
