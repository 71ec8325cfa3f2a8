/*
 * Keeps elements in 64 vectors, caching each hash beside its element. Lookups compare the cached
 * hash before calling isEqual. insert accepts duplicates; derived classes use findHashed and add
 * to keep keys unique. forEach, first and items all run bucket 0 to 63 in insertion order.
 */
#include "persist/RWHashTable.h"

RW_DEFINE_COLLECTABLE(RWHashTable, RWClassIDs::hashTable)

void RWHashTable::add(RWCollectable* p, unsigned h)
{
    // A hash of 130 goes to bucket 2 (130 % 64) and is appended after earlier entries there.
    buckets_[h % bucketCount].push_back({ h, p });
    ++count_;
}

RWCollectable* RWHashTable::findHashed(const RWCollectable* key, unsigned h) const
{
    for (const Entry& e : buckets_[h % bucketCount])
        if (e.hash == h && e.object->isEqual(key))
            return e.object;
    return nullptr;
}

RWCollectable* RWHashTable::findIdentical(const RWCollectable* p, unsigned h) const
{
    // Compares addresses only. h just selects the bucket, so it must be the hash p was added with.
    for (const Entry& e : buckets_[h % bucketCount])
        if (e.object == p)
            return e.object;
    return nullptr;
}

RWCollectable* RWHashTable::removeIdentical(const RWCollectable* p, unsigned h)
{
    std::vector<Entry>& bucket = buckets_[h % bucketCount];
    for (auto it = bucket.begin(); it != bucket.end(); ++it)
        if (it->object == p)
        {
            RWCollectable* found = it->object;
            // erase keeps the remaining entries of the bucket in order.
            bucket.erase(it);
            --count_;
            return found;
        }
    return nullptr;
}

RWCollectable* RWHashTable::insert(RWCollectable* p)
{
    if (!p)
        return nullptr;
    // The hash is taken once, here. An element whose hash changes while stored stays in its old
    // bucket and find no longer sees it.
    add(p, p->hash());
    return p;
}

RWCollectable* RWHashTable::find(const RWCollectable* key) const
{
    return key ? findHashed(key, key->hash()) : nullptr;
}

RWCollectable* RWHashTable::remove(const RWCollectable* key)
{
    if (!key)
        return nullptr;
    const unsigned h = key->hash();
    std::vector<Entry>& bucket = buckets_[h % bucketCount];
    for (auto it = bucket.begin(); it != bucket.end(); ++it)
        if (it->hash == h && it->object->isEqual(key))
        {
            RWCollectable* p = it->object;
            bucket.erase(it);
            --count_;
            return p;
        }
    return nullptr;
}

void RWHashTable::clear()
{
    // Elements are dropped, not deleted.
    for (auto& bucket : buckets_)
        bucket.clear();
    count_ = 0;
}

void RWHashTable::forEach(const Visitor& visit) const
{
    for (const auto& bucket : buckets_)
        for (const Entry& e : bucket)
            visit(e.object);
}

RWCollectable* RWHashTable::first() const
{
    // Answers the front of the lowest non-empty bucket.
    for (const auto& bucket : buckets_)
        if (!bucket.empty())
            return bucket.front().object;
    return nullptr;
}

std::vector<RWCollectable*> RWHashTable::items() const
{
    std::vector<RWCollectable*> out;
    // Reserving count_ avoids reallocation while collecting.
    out.reserve(count_);
    forEach([&](RWCollectable* p) { out.push_back(p); });
    return out;
}
