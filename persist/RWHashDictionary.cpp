/*
 * Stores each key and value in an RWCollectableAssociation that the dictionary allocates. The
 * association is hashed by its key's hash. Associations compare equal to a bare key, so the
 * inherited find(key) returns the association. clear and the destructor delete only associations,
 * removeAll deletes nothing, and clearAndDestroy deletes keys, values and associations.
 */
#include "persist/RWHashDictionary.h"

#include <unordered_set>
#include <vector>

RW_DEFINE_COLLECTABLE(RWHashDictionary, RWClassIDs::hashDictionary)

RWHashDictionary::RWHashDictionary(const RWHashDictionary& other)
    : RWSet()
{
    *this = other;
}

// Builds fresh associations that share the other dictionary's key and value pointers. Each
// dictionary then deletes only its own associations.
RWHashDictionary& RWHashDictionary::operator=(const RWHashDictionary& other)
{
    if (this != &other)
    {
        clear();
        other.forEachKeyAndValue([&](RWCollectable* k, RWCollectable* v) { insertKeyAndValue(k, v); });
    }
    return *this;
}

RWHashDictionary::~RWHashDictionary()
{
    // The dictionary allocated its associations, so it deletes them here.
    clear();
}

RWCollectable* RWHashDictionary::insert(RWCollectable* p)
{
    auto* a = dynamic_cast<RWCollectableAssociation*>(p);
    // Any other object, or an association without a key, is refused and left with the caller.
    if (!a || !a->key())
        return nullptr;
    // The stored association's isEqual unwraps a to its key. A second ("x", 2) after ("x", 1) is
    // therefore refused.
    const unsigned h = a->hash();
    if (findHashed(a, h))
        return nullptr;
    add(a, h);
    return a;
}

RWCollectable* RWHashDictionary::insertKeyAndValue(RWCollectable* key, RWCollectable* value)
{
    if (!key || find(key))
        return nullptr;
    // key->hash() equals the association's hash(), so later lookups by key or by association reach
    // this bucket.
    add(new RWCollectableAssociation(key, value), key->hash());
    return key;
}

RWCollectable* RWHashDictionary::findValue(const RWCollectable* key) const
{
    RWCollectable* value = nullptr;
    findKeyAndValue(key, value);
    return value;
}

RWCollectable* RWHashDictionary::findKeyAndValue(const RWCollectable* key, RWCollectable*& value) const
{
    // Relies on every element being an association, which both inserting paths here ensure.
    auto* a = static_cast<RWCollectableAssociation*>(find(key));
    if (!a)
        return nullptr;
    value = a->value();
    return a->key();
}

RWCollectable* RWHashDictionary::removeKeyAndValue(const RWCollectable* key, RWCollectable*& value)
{
    // The qualified call bypasses this class's remove override, which calls back into this method.
    auto* a = static_cast<RWCollectableAssociation*>(RWHashTable::remove(key));
    if (!a)
        return nullptr;
    value = a->value();
    RWCollectable* k = a->key();
    // Only the association is freed; the key and value go back to the caller.
    delete a;
    return k;
}

RWCollectable* RWHashDictionary::remove(const RWCollectable* key)
{
    RWCollectable* value = nullptr;
    return removeKeyAndValue(key, value);
}

void RWHashDictionary::forEachKeyAndValue(
    const std::function<void(RWCollectable* key, RWCollectable* value)>& visit) const
{
    forEach(
        [&](RWCollectable* p)
        {
            auto* a = static_cast<RWCollectableAssociation*>(p);
            visit(a->key(), a->value());
        });
}

void RWHashDictionary::clear()
{
    // Pointers are copied out first, because RWHashTable::clear empties the buckets.
    std::vector<RWCollectable*> associations = items();
    RWHashTable::clear();
    for (RWCollectable* a : associations)
        delete a;
}

void RWHashDictionary::clearAndDestroy()
{
    std::vector<RWCollectable*> objects;
    forEachKeyAndValue(
        [&](RWCollectable* k, RWCollectable* v)
        {
            objects.push_back(k);
            objects.push_back(v);
        });
    clear();
    // Seeding with this keeps a self-containing dictionary from being deleted from inside. The set
    // deletes an object used as both key and value only once, and nil values are skipped.
    std::unordered_set<RWCollectable*> deleted { this };
    for (RWCollectable* p : objects)
        if (p && deleted.insert(p).second)
            delete p;
}
