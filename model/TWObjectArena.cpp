/*
 * Holds each adopted object once: a vector keeps adoption order and a set answers membership.
 * DestroyAll, which the destructor calls, deletes every object together. TWRestoreObjects passes
 * every object that a stream read creates into an arena, or deletes them all when the read throws.
 */
#include "model/TWObjectArena.h"

#include "persist/RWCollection.h"
#include "persist/RWCreationLog.h"

void TWObjectArena::AdoptObject(RWCollectable* p)
{
    // The set insert rejects an object already held, so each object is pushed, and later deleted,
    // only once.
    if (p && mSet.insert(p).second)
        mObjects.push_back(p);
}

void TWObjectArena::AdoptAll(const std::vector<RWCollectable*>& objects)
{
    for (RWCollectable* p : objects)
        AdoptObject(p);
}

void TWObjectArena::DestroyAll()
{
    std::vector<RWCollectable*> objects;
    // The arena is emptied before any deletion, so it no longer holds any object being deleted.
    objects.swap(mObjects);
    mSet.clear();
    // Every collection is emptied in a first pass before the second pass deletes anything.
    for (RWCollectable* p : objects)
        if (auto* c = dynamic_cast<RWCollection*>(p))
            c->removeAll();
    for (RWCollectable* p : objects)
        delete p;
}

bool TWObjectArena::Release(const RWCollectable* p)
{
    if (!p || mSet.erase(p) == 0)
        return false;
    // The set erase has already shown the object is held, so this linear search finds it and
    // removes it from the order vector.
    for (auto it = mObjects.begin(); it != mObjects.end(); ++it)
        if (*it == p)
        {
            mObjects.erase(it);
            break;
        }
    return true;
}

void TWObjectArena::TakeAll(TWObjectArena& other)
{
    if (&other == this)
        return;
    std::vector<RWCollectable*> objects;
    // The other arena is emptied before adoption; AdoptObject skips objects this arena already
    // holds.
    objects.swap(other.mObjects);
    other.mSet.clear();
    AdoptAll(objects);
}

RWCollectable* TWRestoreObjects(RWvistream& s, TWObjectArena& arena, RWCollectable* into)
{
    RWCreationLog log;
    RWCollectable* result = nullptr;
    try
    {
        result = RWCollectable::recursiveRestoreFrom(s, into);
    }
    catch (...)
    {
        // On a throw the log deletes every object the read created so far, then the exception
        // passes on.
        log.destroyAll();
        throw;
    }
    // On success the arena takes all logged objects and the log is released, so it deletes none of
    // them.
    arena.AdoptAll(log.objects());
    log.release();
    return result;
}
