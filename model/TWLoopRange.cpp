/*
 * Defines a loop range: a span of ticks from start to end in a composition, played a set number of
 * times. InLoop is called with each tick. At the end tick it sends playback back to the start
 * until the repeats are used up, and it can raise the composition's tempo on the way. Files store
 * the ticks shifted by kFileOffset, and restoreGuts shifts them back and resets the initial start
 * and end to what was read.
 */
#include "model/TWLoopRange.h"

#include "model/TWClassIDs.h"
#include "model/TWComposition.h"
#include "model/TWStreamHelpers.h"

RW_DEFINE_COLLECTABLE(TWLoopRange, TWClassIDs::LoopRange)

TWLoopRange::TWLoopRange(unsigned long start, unsigned long end, unsigned long repeats, TWComposition* composition)
    : mStart(start)
    , mEnd(end)
    , mRepeats(repeats)
    , mComposition(composition)
    , mInitialStart(start)
    , mInitialEnd(end)
{
}

TWComposition* TWLoopRange::GetComposition() const
{
    return dynamic_cast<TWComposition*>(mComposition);
}

void TWLoopRange::SetComposition(TWComposition* composition)
{
    mComposition = composition;
}

double TWLoopRange::GetDuration() const
{
    // Duration in units of 480 ticks, worked in doubles so an end before the start gives a
    // negative value; e.g. start 960 and end 2400 give 3.0.
    return (static_cast<double>(mEnd) - static_cast<double>(mStart)) / 480.0;
}

unsigned long TWLoopRange::InLoop(unsigned long tick)
{
    // Only the end tick jumps back, and only while passes remain; any other tick, and every tick
    // once mPlayed reaches mRepeats, passes through unchanged.
    if (tick != mEnd || mPlayed >= mRepeats)
        return tick;
    ++mPlayed;
    if (TWComposition* composition = GetComposition())
    {
        const long long increase = composition->GetIncreaseBy();
        // The tempo rises once every 4 * (cycles + 1) passes; e.g. with cycles 1 it rises on
        // passes 8, 16 and so on, and with increase 5 a tempo of 120 becomes 120 * 105 / 100 =
        // 126. The result is cut to a whole number by dividing numerator by denominator.
        const long long period = 4LL * (static_cast<long long>(composition->GetCyclesPerIncrease()) + 1);
        if (increase > 0 && period > 0 && mPlayed % static_cast<unsigned long long>(period) == 0)
        {
            const LMFraction raised = composition->GetTempo() * LMFraction(increase + 100, 100);
            composition->SetTempo(LMFraction(raised.numerator() / static_cast<long long>(raised.denominator())));
        }
    }
    return mStart;
}

void TWLoopRange::saveGuts(RWvostream& s) const
{
    s << mFirstInt;
    mName.recursiveSaveOn(s);
    // The composition is written as an object reference, which restoreGuts reads back with
    // ReadRef.
    s << mComposition;
    s << mPlayed;
    s << mSecondInt;
    // Ticks are written shifted by kFileOffset; restoreGuts subtracts it again.
    s << static_cast<unsigned long>(mStart + kFileOffset);
    s << mFlag;
    s << mRepeats;
    s << static_cast<unsigned long>(mEnd + kFileOffset);
}

void TWLoopRange::restoreGuts(RWvistream& s)
{
    using namespace TWStream;
    Read(s, mFirstInt);
    ReadMember(s, mName);
    mComposition = ReadRef(s);
    Read(s, mPlayed);
    Read(s, mSecondInt);
    unsigned long start = mStart + kFileOffset;
    unsigned long end = mEnd + kFileOffset;
    Read(s, start);
    char flag = static_cast<char>(mFlag); // one escaped character
    Read(s, flag);
    mFlag = static_cast<unsigned char>(flag);
    Read(s, mRepeats);
    Read(s, end);
    // A value below the offset (a damaged file) reads as tick 0.
    mStart = start >= kFileOffset ? start - kFileOffset : 0;
    mEnd = end >= kFileOffset ? end - kFileOffset : 0;
    // The initial ticks follow the values read, not the ones the constructor was given.
    mInitialStart = mStart;
    mInitialEnd = mEnd;
}
