/*
 * Holds the 132 canonical notes, octaves -5..5 by positions 1..12 in index order, and lets reading
 * code swap each note read from a file for the canonical note with the same index. TWShareNote is
 * the hook for that swap: it passes non-note objects through and fails the stream when a note has
 * no canonical match. The first differing note read for each index is kept as a copy in
 * mPreviousNotes.
 */
#include "model/TWSwarManager.h"

#include "model/TWStreamHelpers.h"
#include "persist/RWReadingVersion.h"

TWSwarManager::TWSwarManager()
    : mPreviousNotes(TWSwar::kNoteCount)
{
    CreateAllNotes();
}

void TWSwarManager::CreateAllNotes()
{
    // Keeps a second call from appending another 132 notes.
    if (!mNotes.empty())
        return;
    for (short octave = -5; octave <= 5; ++octave)
        for (short position = 1; position <= 12; ++position)
            mNotes.push_back(std::make_unique<TWSwar>(octave, position));
}

TWSwar* TWSwarManager::GetNote(unsigned long index) const
{
    return index < mNotes.size() ? mNotes[index].get() : nullptr;
}

TWSwar* TWSwarManager::ReplaceByCurrentNote(const TWSwar* note)
{
    if (!note)
        return nullptr;
    unsigned long i = note->GetIndex();
    // The range check uses the index as stored, before the shift for older files.
    if (i >= TWSwar::kNoteCount)
        return nullptr;
    // Files before QN300 are shifted by 36: a stored index of 24 maps to canonical note 60.
    if (!rwReadingVersionAtLeast("QN300"))
        i += 36;
    TWSwar* canonical = GetNote(i);
    if (!canonical)
        return nullptr;
    // The note read belongs to its file; the table keeps a copy of it.
    if (note != canonical && !mPreviousNotes[i])
        mPreviousNotes[i] = std::make_unique<TWSwar>(*note);
    return canonical;
}

const TWSwar* TWSwarManager::GetPreviousNote(unsigned long index) const
{
    return index < mPreviousNotes.size() ? mPreviousNotes[index].get() : nullptr;
}

TWSwarManager* GetSwarManager()
{
    static TWSwarManager g_SwarManager;
    return &g_SwarManager;
}

RWCollectable* TWShareNote(RWvistream& s, RWCollectable* p)
{
    const auto* note = dynamic_cast<const TWSwar*>(p);
    if (!note)
        return p;
    TWSwar* canonical = GetSwarManager()->ReplaceByCurrentNote(note);
    // The stream is failed and null is still answered, so the caller gets no note.
    if (!canonical)
        TWStream::Fail(s);
    return canonical;
}
