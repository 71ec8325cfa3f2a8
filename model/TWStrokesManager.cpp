/*
 * Keeps one detached copy of each sound and stroke, owned by mOwned, so equal objects read from
 * different places share a single instance. Sounds are keyed by name: Store looks in the requested
 * table (general, left or right), then in mSounds, copies the sound into mSounds on first sight
 * and enters that same copy into the requested table. Strokes are matched through mStrokes'
 * equality; a stroke already held is answered as is, and the incoming one is also kept as a copy
 * in mDuplicates. Clear empties every table before mOwned destroys the objects they point to.
 */
#include "model/TWStrokesManager.h"

#include "model/TWSound.h"
#include "model/TWSwar.h"
#include "persist/RWCollectableInt.h"
#include "persist/RWCollectableString.h"

TWSound* TWStrokesManager::Store(RWHashDictionary& table, const TWSound* sound)
{
    if (!sound)
        return nullptr;
    const RWCollectableString key(sound->GetName());
    // A table that already holds the name answers its entry, even when the incoming sound differs
    // from it.
    if (auto* held = static_cast<TWSound*>(table.findValue(&key)))
        return held;
    // Every table shares the one copy kept under the name.
    auto* copy = static_cast<TWSound*>(mSounds.findValue(&key));
    if (!copy)
    {
        copy = sound->DetachedCopy(mOwned);
        mSounds.insertKeyAndValue(mOwned.Adopt(new RWCollectableString(key)), copy);
    }
    // When the requested table is mSounds itself, the key was just inserted above and must not go
    // in twice.
    if (&table != &mSounds)
        table.insertKeyAndValue(mOwned.Adopt(new RWCollectableString(key)), copy);
    return copy;
}

TWSound* TWStrokesManager::StoreSound(const TWSound* sound)
{
    return Store(mSounds, sound);
}

TWSound* TWStrokesManager::StoreLeftSound(const TWSound* sound)
{
    return Store(mLeftSounds, sound);
}

TWSound* TWStrokesManager::StoreRightSound(const TWSound* sound)
{
    return Store(mRightSounds, sound);
}

TWSound* TWStrokesManager::GetSound(const RWCString& name) const
{
    const RWCollectableString key(name);
    return static_cast<TWSound*>(mSounds.findValue(&key));
}

TWAudibleStroke* TWStrokesManager::StoreStroke(const TWAudibleStroke* stroke)
{
    if (!stroke)
        return nullptr;
    // find matches by the set's equality, so the held stroke answered can be a different object
    // from the argument.
    if (auto* held = static_cast<TWAudibleStroke*>(mStrokes.find(stroke)))
    {
        StoreDuplicate(stroke);
        return held;
    }
    // The stroke's sound is stored first so the copy points at the shared sound, not at the
    // caller's.
    TWSound* sound = stroke->GetSound() ? StoreSound(stroke->GetSound()) : nullptr;
    TWAudibleStroke* copy = stroke->DetachedCopy(sound, mOwned);
    mStrokes.insert(copy);
    return copy;
}

void TWStrokesManager::StoreDuplicate(const TWAudibleStroke* stroke)
{
    // The duplicate is tied to the held sound whose name equals the stroke's own name, which is
    // null when no sound has that name.
    if (stroke)
        mDuplicates.insert(stroke->DetachedCopy(GetSound(stroke->GetName()), mOwned));
}

TWAudibleStroke* TWStrokesManager::GetTunedStroke(const RWCString& name, int a, int b, TWSwar* note) const
{
    TWSound* sound = GetSound(name);
    if (!sound)
        return nullptr;
    // The probe lives on the stack and points at local ints; it is only compared against mStrokes,
    // never inserted.
    RWCollectableInt first(a), second(b);
    TWTunedStroke probe;
    probe.mSound = sound;
    probe.mValues[0] = &first;
    probe.mValues[1] = &second;
    probe.mNote = note;
    return static_cast<TWAudibleStroke*>(mStrokes.find(&probe));
}

TWStroke* TWStrokesManager::AddTunedStroke(const RWCString& name, int a, int b, TWSwar* note)
{
    // A name equal to the placeholder's answers the placeholder itself, without any sound lookup.
    if (name == mPlaceholder.GetName())
        return &mPlaceholder;
    if (TWAudibleStroke* held = GetTunedStroke(name, a, b, note))
        return held;
    TWSound* sound = GetSound(name);
    if (!sound)
        return nullptr;
    // The new stroke and both of its values are adopted by mOwned, so Clear releases them with
    // everything else.
    auto* stroke = mOwned.Adopt(new TWTunedStroke);
    stroke->mSound = sound;
    stroke->mValues[0] = mOwned.Adopt(new RWCollectableInt(a));
    stroke->mValues[1] = mOwned.Adopt(new RWCollectableInt(b));
    stroke->mNote = note;
    mStrokes.insert(stroke);
    return stroke;
}

void TWStrokesManager::Clear()
{
    mSounds.clear();
    mLeftSounds.clear();
    mRightSounds.clear();
    mStrokes.clear();
    mDuplicates.clear();
    mOwned.DestroyAll();
}

TWStrokesManager* GetStrokesManager()
{
    // A function-local static: one manager for the program, built on the first call.
    static TWStrokesManager g_StrokesManager;
    return &g_StrokesManager;
}
