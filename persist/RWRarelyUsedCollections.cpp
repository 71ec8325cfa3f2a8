/*
 * Gives RWIdentitySet and RWCollectableIDAssociation matching by object address instead of by
 * value, using one address hash. RWIdentitySet routes insert, find and remove through the
 * identity-based lookups of its base.
 */
#include "persist/RWRarelyUsedCollections.h"

#include <cstdint>

RW_DEFINE_COLLECTABLE(RWIdentitySet, RWClassIDs::identitySet)
RW_DEFINE_COLLECTABLE(RWBag, RWClassIDs::bag)
RW_DEFINE_COLLECTABLE(RWSlistCollectables, RWClassIDs::slistCollectables)
RW_DEFINE_COLLECTABLE(RWCollectableIDAssociation, RWClassIDs::collectableIDAssociation)

namespace
{

    // Mixes the address with itself shifted right by 3, then truncates it to unsigned.
    unsigned addressHash(const void* p)
    {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        return static_cast<unsigned>(a ^ (a >> 3));
    }

} // namespace

RWCollectable* RWIdentitySet::insert(RWCollectable* p)
{
    if (!p)
        return nullptr;
    // An identical object already present is answered and nothing is added, so each address
    // appears at most once.
    if (RWCollectable* present = find(p))
        return present;
    add(p, addressHash(p));
    return p;
}

RWCollectable* RWIdentitySet::find(const RWCollectable* key) const
{
    return key ? findIdentical(key, addressHash(key)) : nullptr;
}

RWCollectable* RWIdentitySet::remove(const RWCollectable* key)
{
    return key ? removeIdentical(key, addressHash(key)) : nullptr;
}

// Hashes the key's address, so it agrees with RWIdentitySet's hashing of the same key.
unsigned RWCollectableIDAssociation::hash() const
{
    return addressHash(key_);
}

bool RWCollectableIDAssociation::isEqual(const RWCollectable* other) const
{
    const RWCollectable* k = keyOf(other);
    // A null key_ never matches anything, not even another null key.
    return key_ && key_ == k;
}
