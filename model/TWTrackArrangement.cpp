/*
 * Places and removes loop instances in a track's main sequence, measuring in units where the whole
 * sequence is GetCellCountFraction times the track factor, so one unit is UnitShare of its total
 * duration share. A run of consecutive cells that point to the same item with cell indexes rising
 * by one forms an Instance; cells whose item is null or not a sequence are silent. Place lengthens
 * the sequence when needed, splits silent cells at the start and end boundaries and replaces the
 * silent run between them with one cell for the item; MakeSilent turns an instance back into
 * one-unit silent cells. Offsets is rebuilt from the cells on each call, so it reflects every edit
 * already made.
 */
#include "model/TWTrackArrangement.h"

#include "model/TWFactory.h"
#include "model/TWRhythmicSequence.h"

#include <algorithm>

namespace
{
    // The most cells a main sequence may grow to: 65536 beats of quarter beats,
    // hours of music at any tempo.
    constexpr long long kMaxCells = 1LL << 18;
} // namespace

long long TWTrackArrangement::Floor(const LMFraction& f)
{
    const long long n = f.numerator();
    const long long d = f.denominator();
    // Rounds toward minus infinity for a positive denominator: 7/2 gives 3, and -7/2 gives
    // -((7+2-1)/2) = -4.
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

long long TWTrackArrangement::Ceil(const LMFraction& f)
{
    // Uses ceil(x) = -floor(-x): 7/2 gives -floor(-7/2) = 4.
    return -Floor(LMFraction(0) - f);
}

TWTrackArrangement::TWTrackArrangement(TWRhythmicSequence* sequence, const LMFraction& trackFactor)
    : mSequence(sequence)
    , mFactor(trackFactor)
{
    // mSilence is the library's default stroke for the sequence's folder; the cast yields null
    // when that stroke is not a TWRhythmicItem.
    if (TWFactory* factory = sequence ? sequence->GetFactory() : nullptr)
        mSilence = dynamic_cast<TWRhythmicItem*>(factory->GetDefaultStroke(sequence->GetFolder()));
}

bool TWTrackArrangement::IsUsable() const
{
    // The unit arithmetic multiplies and divides by cell count and factor, so both must be
    // positive.
    return mSequence && mSequence->GetCellCountFraction() > LMFraction(0) && mFactor > LMFraction(0);
}

LMFraction TWTrackArrangement::UnitShare() const
{
    // With 16 cells and factor 1/4 the sequence is 4 units long and each unit is a 1/4 share.
    return LMFraction(1) / (mSequence->GetCellCountFraction() * mFactor);
}

LMFraction TWTrackArrangement::ToUnits(const LMFraction& share) const
{
    return share * mSequence->GetCellCountFraction() * mFactor;
}

LMFraction TWTrackArrangement::GetLengthInUnits() const
{
    return IsUsable() ? ToUnits(mSequence->GetTotalDuration()) : LMFraction();
}

bool TWTrackArrangement::IsSilent(int index) const
{
    const TWSequencedItem* cell = mSequence->GetSequencedItem(index);
    const TWRhythmicItem* item = cell ? cell->GetItem() : nullptr;
    // Empty cells and strokes are both silent; only an item that is a sequence occupies its cell.
    return !item || !item->isSequence();
}

std::vector<LMFraction> TWTrackArrangement::Offsets() const
{
    const int n = static_cast<int>(mSequence->GetCellCount());
    std::vector<LMFraction> offsets;
    // n+1 positions: offsets[i] is where cell i starts in units, and the last entry is the total
    // length.
    offsets.reserve(static_cast<std::size_t>(n) + 1);
    LMFraction share;
    offsets.push_back(LMFraction());
    for (int i = 0; i < n; ++i)
    {
        share += mSequence->GetSequencedItem(i)->GetDuration();
        offsets.push_back(ToUnits(share));
    }
    return offsets;
}

std::vector<TWTrackArrangement::Instance> TWTrackArrangement::GetInstances() const
{
    std::vector<Instance> instances;
    if (!IsUsable())
        return instances;
    const int n = static_cast<int>(mSequence->GetCellCount());
    LMFraction share;
    for (int i = 0; i < n;)
    {
        const TWSequencedItem* cell = mSequence->GetSequencedItem(i);
        TWRhythmicItem* item = cell->GetItem();
        if (!item || !item->isSequence())
        {
            share += cell->GetDuration();
            ++i;
            continue;
        }
        Instance instance;
        instance.item = item;
        instance.first = i;
        instance.start = ToUnits(share);
        LMFraction duration = cell->GetDuration();
        int last = i;
        while (last + 1 < n)
        {
            const TWSequencedItem* cur = mSequence->GetSequencedItem(last);
            const TWSequencedItem* next = mSequence->GetSequencedItem(last + 1);
            // The run ends at a different item reference or at a cell index that does not follow
            // on, so back-to-back placements of one item stay separate when the second restarts at
            // index 0, as Place's cells do.
            if (next->GetItemRef() != cur->GetItemRef() || next->GetCellIndex() != cur->GetCellIndex() + 1)
                break;
            duration += next->GetDuration();
            ++last;
        }
        instance.last = last;
        instance.length = ToUnits(duration);
        instances.push_back(instance);
        share += duration;
        i = last + 1;
    }
    return instances;
}

bool TWTrackArrangement::FindInstance(const TWRhythmicItem* item, int k, Instance& instance) const
{
    if (!item || k <= 0)
        return false;
    int found = 0;
    // k counts from 1 among the instances of the same item, in sequence order.
    for (const Instance& candidate : GetInstances())
        if (candidate.item == item && ++found == k)
        {
            instance = candidate;
            return true;
        }
    return false;
}

int TWTrackArrangement::GetLastLoopEndInBeats() const
{
    const std::vector<Instance> instances = GetInstances();
    if (instances.empty())
        return 0;
    const Instance& last = instances.back();
    // The end in units is turned back into beats by dividing by the factor, rounded up, then
    // clamped to 0..2^30 so it fits an int.
    const long long beats = Ceil((last.start + last.length) / mFactor);
    return beats < 0 ? 0 : static_cast<int>(std::min<long long>(beats, 1LL << 30));
}

LMFraction TWTrackArrangement::FindPlace(const LMFraction& position, const LMFraction& length) const
{
    const std::vector<LMFraction> offsets = Offsets();
    const int n = static_cast<int>(offsets.size()) - 1;
    const LMFraction& total = offsets.back();
    // A position at or past the end is answered unchanged.
    if (position >= total)
        return position;
    // The end of the silent run each silent cell belongs to.
    std::vector<LMFraction> runEnd(static_cast<std::size_t>(n));
    // Walking backwards lets each silent cell take the end of the run after it: if cells 2, 3 and
    // 4 are silent and cell 4 ends at 6, all three get runEnd 6.
    for (int i = n - 1; i >= 0; --i)
        if (IsSilent(i))
            runEnd[i] = (i + 1 < n && IsSilent(i + 1)) ? runEnd[i + 1] : offsets[i + 1];
    for (int i = 0; i < n; ++i)
        if (IsSilent(i) && offsets[i] >= position && (runEnd[i] - offsets[i] >= length || runEnd[i] == total))
            return offsets[i];
    return total;
}

bool TWTrackArrangement::IsFree(const LMFraction& start, const LMFraction& length, const Instance* ignored) const
{
    if (!IsUsable())
        return false;
    const std::vector<LMFraction> offsets = Offsets();
    const int n = static_cast<int>(offsets.size()) - 1;
    const LMFraction end = start + length;
    for (int i = 0; i < n; ++i)
    {
        // Offsets rise, so once a cell starts at or after end no later cell can overlap the range.
        if (offsets[i] >= end)
            break;
        if (offsets[i + 1] <= start || IsSilent(i))
            continue;
        // Cells of the ignored instance count as free, so a range overlapping only that instance
        // still tests free.
        if (ignored && i >= ignored->first && i <= ignored->last)
            continue;
        return false;
    }
    return true;
}

std::vector<TWSequencedItem*> TWTrackArrangement::SilentCells(const LMFraction& units,
                                                              const LMFraction& unitShare) const
{
    std::vector<TWSequencedItem*> cells;
    if (units <= LMFraction(0))
        return cells;
    const long long whole = Floor(units);
    // Beyond kMaxCells whole units a single cell spans all units instead of one cell per unit.
    if (whole > kMaxCells)
    {
        // Far beyond any real song: one silent cell keeps the time.
        cells.push_back(mSequence->NewCell(mSilence, 0, units * unitShare));
        return cells;
    }
    // 2.5 units give two one-unit cells and a third of half a unit.
    for (long long i = 0; i < whole; ++i)
        cells.push_back(mSequence->NewCell(mSilence, 0, unitShare));
    const LMFraction rest = units - LMFraction(whole);
    if (rest > LMFraction(0))
        cells.push_back(mSequence->NewCell(mSilence, 0, rest * unitShare));
    return cells;
}

int TWTrackArrangement::BoundaryAt(const LMFraction& units)
{
    const std::vector<LMFraction> offsets = Offsets();
    const int n = static_cast<int>(offsets.size()) - 1;
    for (int i = 0; i <= n; ++i)
    {
        // An exact offset is already a boundary; the total length answers n.
        if (offsets[i] == units)
            return i;
        if (i < n && offsets[i] < units && units < offsets[i + 1])
        {
            // A cut inside a sounding cell would split an instance, so it is refused.
            if (!IsSilent(i))
                return -1;
            TWSequencedItem* cell = mSequence->GetSequencedItem(i);
            // The silent cell is split into two cells with the same item, the first covering units
            // - offsets[i] units and the second the rest, so the total duration stays the same;
            // the second cell's index is the new boundary.
            const LMFraction first = (units - offsets[i]) * UnitShare();
            std::vector<TWSequencedItem*> parts { mSequence->NewCell(cell->GetItem(), 0, first),
                                                  mSequence->NewCell(cell->GetItem(), 0, cell->GetDuration() - first) };
            mSequence->ReplaceItems(i, i, parts);
            return i + 1;
        }
    }
    return -1;
}

bool TWTrackArrangement::Place(TWRhythmicItem* item, const LMFraction& start, const LMFraction& length)
{
    if (!IsUsable() || !item || length <= LMFraction(0) || start < LMFraction(0) || !IsFree(start, length))
        return false;
    if (!LengthenTo(start + length))
        return false;
    const LMFraction end = start + length;
    // end is split here only to check it; splitting at start can move the end's index by one, so
    // it is looked up again below.
    if (BoundaryAt(end) < 0)
        return false;
    const int first = BoundaryAt(start);
    const int last = BoundaryAt(end) - 1;
    if (first < 0 || last < first)
        return false;
    // Every cell between the boundaries must still be silent before the run is replaced by one
    // cell of length*UnitShare.
    for (int i = first; i <= last; ++i)
        if (!IsSilent(i))
            return false;
    mSequence->ReplaceItems(first, last, { mSequence->NewCell(item, 0, length * UnitShare()) });
    return true;
}

void TWTrackArrangement::MakeSilent(const Instance& instance)
{
    if (!IsUsable() || instance.first < 0 || instance.last < instance.first)
        return;
    // The silent cells cover the instance's length in units, so later offsets keep their places.
    mSequence->ReplaceItems(instance.first, instance.last, SilentCells(instance.length, UnitShare()));
}

LMFraction TWTrackArrangement::SilenceAfter(const LMFraction& start, bool& reachesEnd) const
{
    reachesEnd = false;
    if (!IsUsable())
        return LMFraction();
    const std::vector<LMFraction> offsets = Offsets();
    const int n = static_cast<int>(offsets.size()) - 1;
    for (int i = 0; i < n; ++i)
    {
        // Cells ending at or before start are passed; the first sounding cell after start bounds
        // the silence, giving zero when start lies inside it.
        if (offsets[i + 1] <= start)
            continue;
        if (!IsSilent(i))
            return offsets[i] > start ? offsets[i] - start : LMFraction();
    }
    // No sounding cell follows start, so the silence runs to the end of the sequence.
    reachesEnd = true;
    return offsets.back() > start ? offsets.back() - start : LMFraction();
}

bool TWTrackArrangement::LengthenTo(const LMFraction& units)
{
    if (!IsUsable())
        return false;
    const LMFraction current = GetLengthInUnits();
    if (units <= current)
        return true;
    const LMFraction n = mSequence->GetCellCountFraction();
    const LMFraction currentBeats = current / mFactor;
    // The sequence grows in whole beats: the target units are turned into beats and rounded up.
    const LMFraction neededBeats(Ceil(units / mFactor));
    // A sequence of zero length has nothing to rescale, so it cannot be lengthened.
    if (currentBeats <= LMFraction(0))
        return false;
    // With factor 4, 8 current units (2 beats) and a target of 10 units: needed beats ceil(10/4) =
    // 3, added (3-2)*4 = 4 units.
    const LMFraction added = (neededBeats - currentBeats) * mFactor;
    if (Floor(added) + static_cast<long long>(mSequence->GetCellCount()) > kMaxCells)
        return false;
    // Existing cells shrink by ratio so they cover the same time in the longer sequence; with
    // ratio 2/3 a 1/2 share becomes 1/3.
    const LMFraction ratio = currentBeats / neededBeats;
    const int count = static_cast<int>(mSequence->GetCellCount());
    for (int i = 0; i < count; ++i)
    {
        TWSequencedItem* cell = mSequence->GetSequencedItem(i);
        cell->SetDuration(cell->GetDuration() * ratio);
    }
    // Cell count and beats grow by 1/ratio so a unit keeps its length, and UnitShare below is
    // already that of the new length.
    mSequence->SetCellCountFraction(n / ratio);
    mSequence->SetNumberOfBeats(mSequence->GetNumberOfBeats() / ratio);
    mSequence->ReplaceItems(count, count - 1, SilentCells(added, UnitShare()));
    return true;
}
