/*
 * Saves and restores cycles, patterns and the older loop sequences. It also defines the bar-mark
 * set's insert, which keeps equal but distinct marks apart.
 */
#include "model/TWRhythmicCycle.h"

#include "model/TWClassIDs.h"
#include "model/TWStreamHelpers.h"

RW_DEFINE_COLLECTABLE(TWRhythmicCycle, TWClassIDs::RhythmicCycle)
RW_DEFINE_COLLECTABLE(TWRhythmicPattern, TWClassIDs::RhythmicPattern)
RW_DEFINE_COLLECTABLE(TWLoopSequence, TWClassIDs::LoopSequence)

RWCollectable* TWBarMarks::insert(RWCollectable* p)
{
    if (!p)
        return nullptr;
    // findIdentical looks for this very object under its hash; an equal but distinct mark is added
    // beside it, and only a repeat of the same object is collapsed to the one already held.
    const unsigned h = p->hash();
    if (RWCollectable* present = findIdentical(p, h))
        return present;
    add(p, h);
    return p;
}

void TWRhythmicCycle::saveGuts(RWvostream& s) const
{
    // The base sequence first, then the marks, then the fraction; restoreGuts reads them in the
    // same order.
    TWRhythmicSequence::saveGuts(s);
    mBarMarks.recursiveSaveOn(s);
    mCycleFraction.recursiveSaveOn(s);
}

void TWRhythmicCycle::restoreGuts(RWvistream& s)
{
    TWRhythmicSequence::restoreGuts(s);
    TWStream::ReadMember(s, mBarMarks);
    TWStream::ReadMember(s, mCycleFraction);
}

// A member object of unknown class is held by pointer; a missing one is
// written as the nil reference.
void TWLoopSequence::saveGuts(RWvostream& s) const
{
    // Values 0 to 2, both members as references (nil when null), then value 3; restoreGuts mirrors
    // this order.
    s << mValues[0] << mValues[1] << mValues[2];
    s << mMembers[0] << mMembers[1];
    s << mValues[3];
}

void TWLoopSequence::restoreGuts(RWvistream& s)
{
    using namespace TWStream;
    Read(s, mValues[0]);
    Read(s, mValues[1]);
    Read(s, mValues[2]);
    mMembers[0] = ReadRef(s);
    mMembers[1] = ReadRef(s);
    Read(s, mValues[3]);
}
