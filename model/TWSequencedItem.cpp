/*
 * Implements one cell of a rhythmic sequence: a reference to a rhythmic item, a cell index, a
 * duration and an optional specific-sequence reference. The references are held as plain
 * RWCollectable pointers, and GetItem and GetSpecific check their types with dynamic_cast,
 * answering null on a mismatch.
 */
#include "model/TWSequencedItem.h"

#include "model/TWClassIDs.h"
#include "model/TWFactory.h"
#include "model/TWRhythmicItem.h"
#include "model/TWSpecificSequence.h"
#include "model/TWStreamHelpers.h"
#include "persist/RWReadingVersion.h"

RW_DEFINE_COLLECTABLE(TWSequencedItem, TWClassIDs::SequencedItem)

TWSequencedItem::TWSequencedItem(TWRhythmicItem* item, unsigned short cellIndex, const LMFraction& duration)
    : mItem(item)
    , mCellIndex(cellIndex)
    , mDuration(duration)
{
}

TWRhythmicItem* TWSequencedItem::GetItem() const
{
    return dynamic_cast<TWRhythmicItem*>(mItem);
}

void TWSequencedItem::SetItem(TWRhythmicItem* item)
{
    mItem = item;
}

TWSpecificSequence* TWSequencedItem::GetSpecific() const
{
    return dynamic_cast<TWSpecificSequence*>(mSpecific);
}

void TWSequencedItem::saveGuts(RWvostream& s) const
{
    s << mItem;
    s << mCellIndex;
    mDuration.recursiveSaveOn(s);
    s << mSpecific;
}

void TWSequencedItem::restoreGuts(RWvistream& s)
{
    mItem = TWStream::ReadRef(s);
    TWStream::Read(s, mCellIndex);
    TWStream::ReadMember(s, mDuration);
    mSpecific = TWStream::ReadRef(s);
    const TWFactory* factory = TWFactory::GetReadingFactory();
    const bool named = factory && !factory->GetContainer().isRhythmic();
    // Files before "QN300" read by a factory whose container is not rhythmic hold one more
    // reference. It is kept in mLegacyLink, and saveGuts never writes it.
    if (named && !rwReadingVersionAtLeast("QN300"))
        mLegacyLink = TWStream::ReadRef(s);
}
