/*
 * The persistent song: global settings, an ordered list of instrument tracks, an ordered list of
 * loop ranges and a control track, with every object it makes or reads kept in the arena mObjects
 * and destroyed in its destructor. saveGuts writes the current version tag first, then the fields
 * in a fixed order; restoreGuts reads the tag, stops on a newer file, and reads each later field
 * only when the file's version is new enough. After a read, both lists are purged of foreign and
 * repeated objects, back-pointers are set, a pre-loop-range loop becomes loop range 0, and
 * alternate MIDI channels are recomputed. Channel helpers keep tracks off channel 9 and hand out
 * free channels in list order.
 */
#include "model/TWComposition.h"

#include "model/TWClassIDs.h"
#include "model/TWComponentsMgr.h"
#include "model/TWInstrument.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWLoopRange.h"
#include "model/TWSettings.h"
#include "model/TWStreamHelpers.h"
#include "persist/RWReadingVersion.h"

#include <algorithm>
#include <vector>

// A composition owns its graph and is never copied: copy() gives a new one.
RWCollectable* TWComposition::newSpecies() const
{
    return new TWComposition;
}
RWCollectable* TWComposition::copy() const
{
    return new TWComposition;
}
RWClassID TWComposition::isA() const
{
    return TWClassIDs::Composition;
}
RWCollectable* TWComposition::create()
{
    return new TWComposition;
}

TWComposition::TWComposition()
{
    mControlTrack.SetComposition(this);
}

TWComposition::~TWComposition()
{
    mObjects.DestroyAll();
}

void TWComposition::SetNewSongValues()
{
    // These differ from the member defaults (length 4, increase -1, third fraction 0), which stand
    // for fields a read then overwrites.
    mLength = 3000;
    mIncreaseBy = 0;
    mCyclesPerIncrease = 0;
    mMode = 3;
    mTempo = 120;
    mBarSize = 4;
    mThirdFraction = 16;
    // As after reading a file, so that a new song saves as it reads back.
    mLegacyLoopStart = 0;
    mLegacyLoopEnd = 0;
}

TWInstrumentTrack* TWComposition::GetTrack(int index) const
{
    // The cast yields nullptr for an entry that is not an instrument track.
    return index < 0 ? nullptr : dynamic_cast<TWInstrumentTrack*>(mTracks.at(static_cast<std::size_t>(index)));
}

int TWComposition::IndexOf(const TWTrack* track) const
{
    // Matches by pointer identity, not by name.
    for (std::size_t i = 0; i < mTracks.entries(); ++i)
        if (mTracks.at(i) == track)
            return static_cast<int>(i);
    return -1;
}

int TWComposition::AddInstrumentTrack(const RWCString& instrument, short channel, const RWCString& patch, int sa,
                                      int factor, int volume, int pan)
{
    // A fresh clone per track, so edits to a track's instrument never touch the library
    // instrument.
    TWInstrument* own = GetComponentsMgr()->GetNewInstrument(instrument);
    if (!own)
        return -1;
    // Instrument and track both go into the arena, so they outlive removal from the list and are
    // freed with the composition.
    Adopt(own);
    auto* track = Adopt(new TWInstrumentTrack(own->GetName()));
    track->SetComposition(this);
    track->SetInstrument(own);
    track->SetChannel(channel);
    track->SetMIDIPatch(patch);
    track->SetSa(sa);
    // A factor of 0 or below becomes 1.
    track->SetTrackFactor(LMFraction(factor > 0 ? factor : 1));
    track->SetVolume(volume);
    track->SetPan(pan);
    mTracks.insert(track);
    // The result is not checked: when the library has nothing to copy, the track is kept without a
    // track factory.
    GetComponentsMgr()->NewTrackFactory(track);
    mDirty = true;
    // The count after appending, i.e. the new track's index plus one: the first track added
    // answers 1.
    return static_cast<int>(mTracks.entries());
}

bool TWComposition::RemoveTrack(int index)
{
    // The removed track is only unlinked; the arena still owns it.
    if (index < 0 || !mTracks.removeAt(static_cast<std::size_t>(index)))
        return false;
    mDirty = true;
    return true;
}

bool TWComposition::MoveTrack(int from, int to)
{
    const int count = static_cast<int>(mTracks.entries());
    if (from < 0 || to < 0 || from >= count || to >= count)
        return false;
    RWCollectable* track = mTracks.removeAt(static_cast<std::size_t>(from));
    // The target index is computed before removal. With 4 tracks, from 0 to 3 removes index 0 and
    // inserts at 2; from 3 to 0 inserts at 0.
    mTracks.insertAt(static_cast<std::size_t>(from < to ? to - 1 : to), track);
    mDirty = true;
    return true;
}

std::vector<TWTrackItem> TWComposition::GetItemsInTrack(int index) const
{
    const TWInstrumentTrack* track = GetTrack(index);
    return track ? track->GetItemsInTrack() : std::vector<TWTrackItem>();
}

int TWComposition::GetMinimumNrOfBeats() const
{
    // 4 is the floor even with no tracks or with shorter ones.
    int beats = 4;
    for (RWCollectable* p : mTracks)
        beats = std::max(beats, static_cast<TWTrack*>(p)->GetMinimumNrOfBeats());
    return beats;
}

void TWComposition::TrimUnused()
{
    // Practice songs and empty songs are left as they are.
    if (mPractice || mTracks.isEmpty())
        return;
    const int beats = GetMinimumNrOfBeats();
    for (RWCollectable* p : mTracks)
        static_cast<TWTrack*>(p)->SetMaximumNrOfBeats(beats);
}

void TWComposition::AvoidChannel10()
{
    for (RWCollectable* p : mTracks)
    {
        auto* track = static_cast<TWInstrumentTrack*>(p);
        // Only tracks on zero-based channel 9 (MIDI channel 10) move.
        if (track->GetChannel() != 9)
            continue;
        // The search counts every track's channel, this one's included, so 9 is never picked.
        // Tracks moved earlier in the list have already claimed their new channel; with all 16 in
        // use, the track stays on 9.
        for (short channel = 0; channel < 16; ++channel)
        {
            const bool used = std::any_of(mTracks.begin(), mTracks.end(),
                                          [&](RWCollectable* q)
                                          { return static_cast<TWInstrumentTrack*>(q)->GetChannel() == channel; });
            if (!used)
            {
                track->SetChannel(channel);
                mDirty = true;
                break;
            }
        }
    }
}

void TWComposition::AssignAlternateChannels()
{
    // Every track's alternate first equals its own channel, so with the setting off, or with no
    // free channel, that is the result.
    for (RWCollectable* p : mTracks)
        static_cast<TWInstrumentTrack*>(p)->SetAlternateChannel(static_cast<TWInstrumentTrack*>(p)->GetChannel());
    if (!GetSettings()->GetAlternateChannels())
        return;
    for (RWCollectable* p : mTracks)
    {
        auto* track = static_cast<TWInstrumentTrack*>(p);
        if (!track->GetAlternateChannelAllowed())
            continue;
        for (short channel = 0; channel < 16; ++channel)
        {
            if (channel == 9)
                continue;
            // A channel is free only if no track has it as its channel or as its alternate, which
            // also rules out this track's own channel. Tracks earlier in the list choose first.
            const bool used =
                std::any_of(mTracks.begin(), mTracks.end(),
                            [&](RWCollectable* q)
                            {
                                const auto* other = static_cast<TWInstrumentTrack*>(q);
                                return other->GetChannel() == channel || other->GetAlternateChannel() == channel;
                            });
            if (!used)
            {
                track->SetAlternateChannel(channel);
                break;
            }
        }
    }
}

TWLoopRange* TWComposition::GetLoopRange(int index) const
{
    return index < 0 ? nullptr : dynamic_cast<TWLoopRange*>(mLoopRanges.at(static_cast<std::size_t>(index)));
}

TWLoopRange* TWComposition::AddLoopRange(unsigned long start, unsigned long end, unsigned long repeats)
{
    // Owned by the arena and appended at the end, so not sorted.
    auto* range = Adopt(new TWLoopRange(start, end, repeats, this));
    mLoopRanges.insert(range);
    return range;
}

void TWComposition::SortLoopRanges()
{
    // Copies out, stable-sorts by start tick, then refills the list, so ranges with equal starts
    // keep their relative order.
    std::vector<RWCollectable*> ranges(mLoopRanges.begin(), mLoopRanges.end());
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](RWCollectable* a, RWCollectable* b)
                     { return static_cast<TWLoopRange*>(a)->GetStart() < static_cast<TWLoopRange*>(b)->GetStart(); });
    mLoopRanges.clear();
    for (RWCollectable* p : ranges)
        mLoopRanges.insert(p);
}

void TWComposition::saveGuts(RWvostream& s) const
{
    // The tag is always the current one, whatever version was read; restoreGuts depends on it
    // coming first.
    RWCollectableString(kVersionTag).saveAsNewObject(s);
    mName.recursiveSaveOn(s);
    mTracks.recursiveSaveOn(s);
    s << mMode << mLength << mIncreaseBy << mCyclesPerIncrease;
    mControlTrack.recursiveSaveOn(s);
    mTempo.recursiveSaveOn(s);
    mBarSize.recursiveSaveOn(s);
    mThirdFraction.recursiveSaveOn(s);
    // The legacy loop fields are still written so the layout matches what restoreGuts reads for
    // versions from "QN306" on; after a read they hold zero.
    s << mLegacyLoopCount;
    LMFraction(mLegacyLoopStart).saveAsNewObject(s);
    LMFraction(mLegacyLoopEnd).saveAsNewObject(s);
    mLoopRanges.recursiveSaveOn(s);
    s << mVolume << mPitch;
    mStyle.recursiveSaveOn(s);
    mBeatsFactor.recursiveSaveOn(s);
}

void TWComposition::restoreGuts(RWvistream& s)
{
    using namespace TWStream;
    ReadMember(s, mVersionTag);
    // Set before anything else is read, so the objects read below can check the file's version
    // too.
    rwSetReadingVersion(mVersionTag);
    // A newer file is not read: the song starts empty.
    if (mVersionTag.compareTo(kVersionTag) > 0)
        return;
    ReadMember(s, mName);
    ReadMember(s, mTracks);
    Read(s, mMode);
    Read(s, mLength);
    Read(s, mIncreaseBy);
    Read(s, mCyclesPerIncrease);
    ReadMember(s, mControlTrack);
    ReadMember(s, mTempo);
    ReadMember(s, mBarSize);
    ReadMember(s, mThirdFraction);
    // Each version gate skips a field older files lack; the member keeps its default then, e.g.
    // volume 0.9 and beats factor 1 for files before "QN312".
    if (rwReadingVersionAtLeast("QN306"))
    {
        Read(s, mLegacyLoopCount);
        ReadMember(s, mLegacyLoopStart);
        ReadMember(s, mLegacyLoopEnd);
    }
    if (rwReadingVersionAtLeast("QN311"))
        ReadMember(s, mLoopRanges);
    // Runs before conversion so that loop range 0, if present, is a real loop range.
    if (!KeepOnlyTracksAndRanges())
        Fail(s); // something else where a track or a loop range belongs
    // Only files without loop ranges carry their loop in the legacy fields.
    if (!rwReadingVersionAtLeast("QN311"))
        ConvertLegacyLoop();
    if (rwReadingVersionAtLeast("QN312"))
    {
        Read(s, mVolume);
        Read(s, mPitch);
        ReadMember(s, mStyle);
        ReadMember(s, mBeatsFactor);
    }
    // Zeroing the legacy fields and taking the current tag make a later save write a file of this
    // version.
    mLegacyLoopCount = 0;
    mLegacyLoopStart = 0;
    mLegacyLoopEnd = 0;
    AssignAlternateChannels();
    mVersionTag = kVersionTag;
}

void TWComposition::FinishDamagedRead()
{
    // The result is ignored: a damaged read already counts as damaged, and nothing here fails the
    // stream.
    KeepOnlyTracksAndRanges();
    mLegacyLoopCount = 0;
    mLegacyLoopStart = 0;
    mLegacyLoopEnd = 0;
    AssignAlternateChannels();
    mVersionTag = kVersionTag;
}

bool TWComposition::KeepOnlyTracksAndRanges()
{
    bool allWanted = true;
    // A damaged file may put anything in these lists, even one object twice.
    auto keep = [&allWanted](RWOrdered& list, auto isWanted)
    {
        std::vector<RWCollectable*> kept;
        list.forEach(
            [&](RWCollectable* p)
            {
                if (!isWanted(p))
                    allWanted = false;
                else if (std::find(kept.begin(), kept.end(), p) == kept.end())
                    kept.push_back(p);
            });
        list.clear();
        for (RWCollectable* p : kept)
            list.insert(p);
    };
    keep(mTracks, [](RWCollectable* p) { return dynamic_cast<TWInstrumentTrack*>(p) != nullptr; });
    keep(mLoopRanges, [](RWCollectable* p) { return dynamic_cast<TWLoopRange*>(p) != nullptr; });
    // Objects read from a file may point at no composition or a different one, so every
    // back-pointer is set again, the control track's included.
    for (RWCollectable* p : mTracks)
        static_cast<TWTrack*>(p)->SetComposition(this);
    for (RWCollectable* p : mLoopRanges)
        static_cast<TWLoopRange*>(p)->SetComposition(this);
    mControlTrack.SetComposition(this);
    return allWanted;
}

void TWComposition::ConvertLegacyLoop()
{
    // A count of 0 means the file had no loop.
    if (mLegacyLoopCount == 0)
        return;
    if (mLoopRanges.isEmpty())
        AddLoopRange(0, 0, 0);
    // Beats become ticks at 480 per beat, truncated toward zero, negatives becoming 0: 3/2 beats
    // gives 720.
    auto tick = [](const LMFraction& beat)
    {
        const LMFraction ticks = beat * LMFraction(480);
        const long long value = static_cast<long long>(ticks.numerator()) / ticks.denominator();
        return value > 0 ? static_cast<unsigned long>(value) : 0ul;
    };
    // The legacy loop always overwrites loop range 0, which is made empty first when none exists.
    TWLoopRange* range = GetLoopRange(0);
    range->SetStart(tick(mLegacyLoopStart));
    range->SetEnd(tick(mLegacyLoopEnd));
    range->SetRepeatCount(mLegacyLoopCount);
}
