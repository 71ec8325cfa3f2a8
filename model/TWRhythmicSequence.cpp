/*
 * Keeps an ordered list of cells (TWSequencedItem), each referring to a rhythmic item with a cell
 * index and a duration, and edits that list by inserting, removing, replacing, splitting and
 * merging cells. Consecutive cells that refer to one sequence item, with cell indexes counting up
 * by one, form an instance; InstanceAt finds an instance, and split and merge act on whole
 * instances. Every edit ends in ImpactChanges. ImpactChanges resequences the cells, giving each
 * its owner, its start offset and its instance's total duration, and registers this sequence as a
 * client of each referenced item. ForgetUnused drops that registration once no cell refers to an
 * item any more. saveGuts and restoreGuts keep one field order, and reading skips the fields that
 * older file versions lack.
 */
#include "model/TWRhythmicSequence.h"

#include "model/TWFactory.h"
#include "model/TWFolder.h"
#include "model/TWStreamHelpers.h"
#include "persist/RWReadingVersion.h"

#include <algorithm>

namespace
{
    // More cells than a sequence may be split into at once.
    constexpr long kMaxCells = 1L << 20;
}

// Builds `count` cells of cell index 0 and duration 1/count each, so together they last one unit;
// count 4 gives four cells of 1/4. Each cell refers to the factory's default stroke for the
// folder, or to null when there is no factory or that stroke is no rhythmic item. With count 0 or
// less no cell is made.
TWRhythmicSequence::TWRhythmicSequence(const RWCString& name, const RWCString& alias, TWFolder* folder, int count,
                                       const LMFraction& beats, const LMFraction& wrap)
    : TWRhythmicItem(name, alias, folder)
    , mBeats(beats)
    , mCellCount(count)
    , mWrapAt(wrap)
{
    TWFactory* factory = GetFactory();
    auto* stroke = factory ? dynamic_cast<TWRhythmicItem*>(factory->GetDefaultStroke(folder)) : nullptr;
    for (int i = 0; i < count; ++i)
        mCells.insert(NewCell(stroke, 0, LMFraction(1, count)));
    // Runs only once the cells exist, so each gets its offset and the sequence becomes a client of
    // the stroke.
    ImpactChanges();
}

TWRhythmicSequence::TWRhythmicSequence(const TWRhythmicSequence& other)
    : TWRhythmicItem(other)
    , mBeats(other.mBeats)
    , mCellCount(other.mCellCount)
    , mWrapAt(other.mWrapAt)
    , mSecondFraction(other.mSecondFraction)
    , mGharana(other.mGharana)
    , mComposer(other.mComposer)
    , mReporter(other.mReporter)
    , mCycle(other.mCycle)
    , mTempo(other.mTempo)
    , mThirdSet(other.mThirdSet)
    , mTempoFrom(other.mTempoFrom)
    , mTempoTo(other.mTempoTo)
    , mFourthList(other.mFourthList)
    , mDisplayValue(other.mDisplayValue)
    , mStyles(other.mStyles)
    , mThirdFraction(other.mThirdFraction)
    , mUnderlying(other.mUnderlying)
    , mFourthFraction(other.mFourthFraction)
    , mTrackLink(other.mTrackLink)
    , mReadWithTrackLink(other.mReadWithTrackLink)
{
    // The copy starts with no clients, so objects registered with the source are not carried over
    // to it.
    mClients.clear();
    // Gives the copy its own cell objects, so editing one sequence's cells does not touch the
    // other's.
    CopyCellsFrom(other);
}

// Each copied cell is adopted by mOwned. ImpactChanges then resequences the new list and registers
// this sequence with the items it refers to.
void TWRhythmicSequence::CopyCellsFrom(const TWRhythmicSequence& other)
{
    mCells.clear();
    for (RWCollectable* p : other.mCells)
    {
        auto* cell = mOwned.Adopt(new TWSequencedItem(*static_cast<TWSequencedItem*>(p)));
        mCells.insert(cell);
    }
    ImpactChanges();
}

TWSequencedItem* TWRhythmicSequence::GetSequencedItem(int index) const
{
    // A negative index answers null, but an index past the end is not checked here, so callers
    // keep it below entries().
    return index < 0 ? nullptr : static_cast<TWSequencedItem*>(mCells.at(static_cast<std::size_t>(index)));
}

// Compares by address, so an equal cell of another sequence is not found. Answers -1 when the cell
// is absent.
int TWRhythmicSequence::IndexOf(const TWSequencedItem* cell) const
{
    for (std::size_t i = 0; i < mCells.entries(); ++i)
        if (mCells.at(i) == cell)
            return static_cast<int>(i);
    return -1;
}

// Sums every cell's duration; an empty sequence answers a default fraction.
LMFraction TWRhythmicSequence::GetTotalDuration() const
{
    LMFraction total;
    for (RWCollectable* p : mCells)
        total += static_cast<TWSequencedItem*>(p)->GetDuration();
    return total;
}

TWSequencedItem* TWRhythmicSequence::NewCell(TWRhythmicItem* item, unsigned short cellIndex, const LMFraction& duration)
{
    // Cells made here are adopted by mOwned, unlike cells handed in to AddItem or ReplaceItems.
    return mOwned.Adopt(new TWSequencedItem(item, cellIndex, duration));
}

void TWRhythmicSequence::AddItem(TWSequencedItem* cell, int index)
{
    if (!cell)
        return;
    // Clamps the position to 0..entries(): with 3 cells, index -1 inserts at the front and index
    // 10 appends at position 3.
    const std::size_t at = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), mCells.entries());
    mCells.insertAt(at, cell);
    ImpactChanges();
}

// Answers the removed cell to the caller, or null for a negative index. The sequence stays a
// client of the cell's item only while another cell still refers to it.
TWSequencedItem* TWRhythmicSequence::RemoveItem(int index)
{
    if (index < 0)
        return nullptr;
    auto* cell = static_cast<TWSequencedItem*>(mCells.removeAt(static_cast<std::size_t>(index)));
    if (cell)
    {
        ForgetUnused({ cell->GetItemRef() });
        ImpactChanges();
    }
    return cell;
}

void TWRhythmicSequence::InsertItems(int index, int count)
{
    // Refuses counts that are not positive and counts that would take the list past kMaxCells;
    // e.g. with 1048570 cells, inserting 10 does nothing.
    if (count <= 0 || count > kMaxCells || static_cast<long>(mCells.entries()) + count > kMaxCells)
        return;
    TWFactory* factory = GetFactory();
    auto* stroke = factory ? dynamic_cast<TWRhythmicItem*>(factory->GetDefaultStroke(GetFolder())) : nullptr;
    // New cells last 1/mCellCount each, so with a cell count of 8 each new cell lasts 1/8; a cell
    // count with no positive numerator gives cells of 1.
    const LMFraction unit = mCellCount.numerator() > 0 ? LMFraction(1) / mCellCount : LMFraction(1);
    // The first cell goes at the clamped index and each further one right after it, so the block
    // keeps its order.
    std::size_t at = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), mCells.entries());
    for (int i = 0; i < count; ++i)
        mCells.insertAt(at++, NewCell(stroke, 0, unit));
    ImpactChanges();
}

// Puts `cells` in place of positions first..last. last is clamped to n-1, and when last < first
// nothing is removed and the cells go in at first. first may equal n, which appends. E.g. n=5,
// first=1, last=2 and three new cells give 0, new, new, new, 3, 4.
void TWRhythmicSequence::ReplaceItems(int first, int last, const std::vector<TWSequencedItem*>& cells)
{
    const int n = static_cast<int>(mCells.entries());
    if (first < 0 || first > n)
        return;
    last = std::min(last, n - 1);
    const int removed = last >= first ? last - first + 1 : 0;
    if (n - removed + static_cast<long>(cells.size()) > kMaxCells)
        return;
    // Takes a snapshot of the old order, because mCells is cleared before it is rebuilt.
    std::vector<RWCollectable*> all(mCells.begin(), mCells.end());
    std::vector<RWCollectable*> items;
    for (int i = first; i <= last; ++i)
    {
        RWCollectable* item = static_cast<TWSequencedItem*>(all[static_cast<std::size_t>(i)])->GetItemRef();
        // Each removed item is listed once, however many of its cells went.
        if (std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    }
    mCells.clear();
    for (int i = 0; i < first; ++i)
        mCells.insert(all[static_cast<std::size_t>(i)]);
    for (TWSequencedItem* cell : cells)
        mCells.insert(cell);
    for (int i = first + removed; i < n; ++i)
        mCells.insert(all[static_cast<std::size_t>(i)]);
    // Runs after the rebuild, so an item still referred to by a kept or new cell keeps its
    // registration.
    ForgetUnused(items);
    ImpactChanges();
}

void TWRhythmicSequence::InstanceAt(int index, int& first, int& last) const
{
    // A missing cell, or one whose item is no sequence, is an instance of one cell at `index`.
    first = last = index;
    const TWSequencedItem* cell = GetSequencedItem(index);
    const TWRhythmicItem* item = cell ? cell->GetItem() : nullptr;
    if (!item || !item->isSequence())
        return;
    const int n = static_cast<int>(mCells.entries());
    // Walks back while the previous cell refers to the same item with a cell index one lower. A
    // cell of index 0 starts a new instance even if the same item precedes it.
    while (first > 0)
    {
        const TWSequencedItem* cur = GetSequencedItem(first);
        const TWSequencedItem* prev = GetSequencedItem(first - 1);
        if (prev->GetItemRef() == cur->GetItemRef() && cur->GetCellIndex() > 0
            && prev->GetCellIndex() + 1 == cur->GetCellIndex())
            --first;
        else
            break;
    }
    // Walks forward the same way. E.g. item A at positions 2, 3 and 4 with cell indexes 0, 1 and 2
    // gives 2..4 for index 3.
    while (last + 1 < n)
    {
        const TWSequencedItem* cur = GetSequencedItem(last);
        const TWSequencedItem* next = GetSequencedItem(last + 1);
        if (next->GetItemRef() == cur->GetItemRef() && next->GetCellIndex() == cur->GetCellIndex() + 1)
            ++last;
        else
            break;
    }
}

// Answers false, leaving first and last untouched, when `cell` is not in this sequence.
bool TWRhythmicSequence::GetBoundSequences(const TWSequencedItem* cell, int& first, int& last) const
{
    const int index = IndexOf(cell);
    if (index < 0)
        return false;
    InstanceAt(index, first, last);
    return true;
}

// Finds the k-th instance of `item`, counting from 1. A null item or a k of 0 or less answers
// false.
bool TWRhythmicSequence::GetInstanceBoundaries(const TWRhythmicItem* item, int k, int& first, int& last) const
{
    if (!item || k <= 0)
        return false;
    int found = 0;
    const int n = static_cast<int>(mCells.entries());
    for (int i = 0; i < n; ++i)
    {
        if (GetSequencedItem(i)->GetItemRef() != item)
            continue;
        int f = 0, l = 0;
        InstanceAt(i, f, l);
        if (++found == k)
        {
            first = f;
            last = l;
            return true;
        }
        // Skips to the instance's last cell, so a multi-cell instance counts once. With A at 0..1
        // (indexes 0, 1) and A at 4, k=2 gives 4..4.
        i = l;
    }
    return false;
}

// Divides the instance holding `cell` into `parts` equal repeats, so the total duration stays the
// same. Two cells of 1/4 split in 3 become six cells of 1/12. parts 1 changes nothing but still
// reruns ImpactChanges.
bool TWRhythmicSequence::SplitItem(const TWSequencedItem* cell, int parts)
{
    int first = 0, last = 0;
    if (parts <= 0 || !GetBoundSequences(cell, first, last))
        return false;
    const long size = last - first + 1;
    // Counts the (parts-1)*size cells about to be added.
    if ((parts - 1) * size + static_cast<long>(mCells.entries()) > kMaxCells)
        return false;
    const LMFraction share(1, parts);
    for (int i = first; i <= last; ++i)
        GetSequencedItem(i)->SetDuration(GetSequencedItem(i)->GetDuration() * share);
    // Copies are taken from the already shortened cells and inserted after `last`, so positions
    // first..last stay valid while copying.
    std::size_t at = static_cast<std::size_t>(last) + 1;
    for (int copy = 1; copy < parts; ++copy)
        for (int i = first; i <= last; ++i)
            mCells.insertAt(at++, mOwned.Adopt(new TWSequencedItem(*GetSequencedItem(i))));
    ImpactChanges();
    return true;
}

// Removes the cells after the instance up to position first+count-1, clamped to the list end, and
// hands their duration to the instance. A count no larger than the instance removes nothing.
bool TWRhythmicSequence::MergeItems(const TWSequencedItem* cell, int count)
{
    int first = 0, last = 0;
    if (count <= 0 || !GetBoundSequences(cell, first, last))
        return false;
    const int n = static_cast<int>(mCells.entries());
    const int end = std::min(n - 1, first + count - 1);
    LMFraction removed;
    std::vector<RWCollectable*> items;
    for (int r = last; r < end; ++r)
    {
        // Each removal shifts the next cell into position last+1, so the same position is removed
        // each time.
        auto* gone = static_cast<TWSequencedItem*>(mCells.removeAt(static_cast<std::size_t>(last) + 1));
        removed += gone->GetDuration();
        items.push_back(gone->GetItemRef());
    }
    if (removed.numerator() != 0)
    {
        LMFraction instance;
        for (int i = first; i <= last; ++i)
            instance += GetSequencedItem(i)->GetDuration();
        if (instance.numerator() != 0)
        {
            // Stretches the cells but keeps their proportions: an instance of two 1/8 cells that
            // absorbs a 1/4 cell gets stretch 2, and each cell becomes 1/4.
            const LMFraction stretch = (instance + removed) / instance;
            for (int i = first; i <= last; ++i)
                GetSequencedItem(i)->SetDuration(GetSequencedItem(i)->GetDuration() * stretch);
        }
        else
        {
            // An instance of total zero cannot be scaled, so the removed duration is shared out
            // equally instead.
            const LMFraction each = removed / LMFraction(last - first + 1);
            for (int i = first; i <= last; ++i)
                GetSequencedItem(i)->SetDuration(each);
        }
    }
    ForgetUnused(items);
    ImpactChanges();
    return true;
}

// Sums the durations before `index`: an index past the end gives the total, and a negative one
// gives a default fraction.
LMFraction TWRhythmicSequence::GetItemOffset(int index) const
{
    LMFraction offset;
    const int n = std::min(index, static_cast<int>(mCells.entries()));
    for (int i = 0; i < n; ++i)
        offset += GetSequencedItem(i)->GetDuration();
    return offset;
}

// Finds the cell whose span [start, end) holds `offset`, and sets `rest` to the distance into it.
// With durations 1/4 and 1/4, an offset of 3/8 answers 1 with rest 1/8. Zero-length cells are
// never answered. A negative offset, or one at or past the total, answers -1 and leaves rest
// unchanged.
int TWRhythmicSequence::GetItemAtOffset(const LMFraction& offset, LMFraction& rest) const
{
    if (offset < LMFraction(0))
        return -1;
    LMFraction start;
    const int n = static_cast<int>(mCells.entries());
    for (int i = 0; i < n; ++i)
    {
        const LMFraction end = start + GetSequencedItem(i)->GetDuration();
        if (offset < end)
        {
            rest = offset - start;
            return i;
        }
        start = end;
    }
    return -1;
}

void TWRhythmicSequence::Resequence()
{
    const int n = static_cast<int>(mCells.entries());
    LMFraction offset;
    // last starts at -1, so the first cell looks up its instance.
    int first = 0, last = -1;
    LMFraction instance;
    for (int i = 0; i < n; ++i)
    {
        // Looks up an instance's bounds and total only when the loop passes its last cell, so each
        // instance is measured once.
        if (i > last)
        {
            InstanceAt(i, first, last);
            instance = LMFraction();
            for (int j = first; j <= last; ++j)
                instance += GetSequencedItem(j)->GetDuration();
        }
        TWSequencedItem* cell = GetSequencedItem(i);
        cell->SetOwner(this);
        cell->SetAncestor(offset, instance);
        offset += cell->GetDuration();
    }
}

// Any change to mCells must end here, because offsets, owners and client registrations are derived
// from the list, not stored.
void TWRhythmicSequence::ImpactChanges()
{
    Resequence();
    for (RWCollectable* p : mCells)
        if (TWRhythmicItem* item = static_cast<TWSequencedItem*>(p)->GetItem())
            item->AddClient(this);
}

// Compares item references by address.
bool TWRhythmicSequence::StillUsed(const RWCollectable* item) const
{
    for (RWCollectable* p : mCells)
        if (static_cast<TWSequencedItem*>(p)->GetItemRef() == item)
            return true;
    return false;
}

// Must run after the cells are gone from mCells, or StillUsed would still find them. References
// that are no TWRhythmicItem are skipped.
void TWRhythmicSequence::ForgetUnused(const std::vector<RWCollectable*>& items)
{
    for (RWCollectable* p : items)
        if (auto* item = dynamic_cast<TWRhythmicItem*>(p))
            if (!StillUsed(p))
                item->RemoveClient(this);
}

RWCollectable* TWRhythmicSequence::Symbol(int kind, const RWCString& text)
{
    // A null text makes no symbol, so nothing is added.
    if (text.isNull())
        return nullptr;
    if (TWFactory* factory = GetFactory())
        return factory->GetSymbolManager().AddSymbol(kind, text);
    // Without a factory the string is private to this sequence and adopted by mOwned.
    return mOwned.Adopt(new RWCollectableString(text));
}

void TWRhythmicSequence::AddStyle(const RWCString& text)
{
    // Uses the same symbol kind that restoreGuts uses when it registers styles read from a file.
    if (RWCollectable* style = Symbol(3, text))
        mStyles.insert(style);
}

void TWRhythmicSequence::RegisterSymbol(int kind, RWCollectable* p) const
{
    // Only applies while a factory is reading. References that are not strings are skipped.
    TWFactory* factory = TWFactory::GetReadingFactory();
    auto* text = AsString(p);
    if (factory && text)
        factory->GetSymbolManager().AddSymbolRef(kind, text);
}

void TWRhythmicSequence::saveGuts(RWvostream& s) const
{
    TWRhythmicItem::saveGuts(s);
    mBeats.recursiveSaveOn(s);
    mCells.recursiveSaveOn(s);
    mCellCount.recursiveSaveOn(s);
    mWrapAt.recursiveSaveOn(s);
    mSecondFraction.recursiveSaveOn(s);
    s << mComposer << mCycle << mGharana << mReporter;
    // Fills the slot from which restoreGuts reads the single style of older files; the styles
    // themselves are written later as a collection.
    s << static_cast<const RWCollectable*>(nullptr);
    mTempo.recursiveSaveOn(s);
    mThirdSet.recursiveSaveOn(s);
    s << mTempoFrom << mTempoTo;
    mFourthList.recursiveSaveOn(s);
    s << mDisplayValue;
    mStyles.recursiveSaveOn(s);
    mThirdFraction.recursiveSaveOn(s);
    mUnderlying.recursiveSaveOn(s);
    mFourthFraction.recursiveSaveOn(s);
    const TWFactory* factory = GetFactory();
    // The link is written only for a track factory, or when the sequence was read with one.
    // restoreGuts reads it from files of "QN313" on.
    if ((factory && factory->isTrackFactory()) || mReadWithTrackLink)
        s << mTrackLink;
}

void TWRhythmicSequence::restoreGuts(RWvistream& s)
{
    using namespace TWStream;
    TWRhythmicItem::restoreGuts(s);
    ReadMember(s, mBeats);
    ReadMember(s, mCells);
    ReadMember(s, mCellCount);
    ReadMember(s, mWrapAt);
    ReadMember(s, mSecondFraction);
    mComposer = ReadRef(s);
    mCycle = ReadRef(s);
    mGharana = ReadRef(s);
    mReporter = ReadRef(s);
    // Symbols are registered once their references are read, so names read from a file are known
    // to the reading factory's symbol manager.
    RegisterSymbol(1, mComposer);
    RegisterSymbol(4, mCycle);
    RegisterSymbol(0, mGharana);
    RegisterSymbol(2, mReporter);
    // Files before "QN311" hold their one style here; it becomes the only entry of mStyles.
    RWCollectable* legacyStyle = ReadRef(s);
    ReadMember(s, mTempo);
    ReadMember(s, mThirdSet);
    // Fields missing in older files keep the values they held before reading.
    if (rwReadingVersionAtLeast("QN300"))
    {
        Read(s, mTempoFrom);
        Read(s, mTempoTo);
        ReadMember(s, mFourthList);
    }
    if (rwReadingVersionAtLeast("QN310"))
        Read(s, mDisplayValue);
    if (!rwReadingVersionAtLeast("QN311"))
    {
        mStyles.clear();
        if (legacyStyle)
            mStyles.insert(legacyStyle);
    }
    else
    {
        ReadMember(s, mStyles);
        ReadMember(s, mThirdFraction);
        ReadMember(s, mUnderlying);
        ReadMember(s, mFourthFraction);
    }
    // Registers each style, whether it came from the legacy slot or the collection.
    mStyles.forEach([this](RWCollectable* style) { RegisterSymbol(3, style); });
    if (rwReadingVersionAtLeast("QN313"))
    {
        mTrackLink = ReadRef(s);
        // Makes saveGuts write the link again even without a track factory, so the field order of
        // the file is kept.
        mReadWithTrackLink = true;
    }
    // Only cells make a sequence: anything else a damaged file puts in the
    // list is dropped.
    std::vector<RWCollectable*> cells;
    // Keeps the cells in their stored order.
    mCells.forEach(
        [&](RWCollectable* p)
        {
            if (dynamic_cast<TWSequencedItem*>(p))
                cells.push_back(p);
        });
    mCells.clear();
    for (RWCollectable* p : cells)
        mCells.insert(p);
    // Offsets, owners and client registrations are not stored in the file, so they are rebuilt
    // here.
    ImpactChanges();
}
