/*
 * Implements an association whose ordering, hash and equality all come from its key. A lookup can
 * therefore pass either a bare key or another association. restoreGuts reads the key and then the
 * value as object references. It refuses a key that reaches back to this association, and saveGuts
 * writes the two in the same order.
 */
#include "persist/RWCollectableAssociation.h"

#include "persist/RWvistream.h"
#include "persist/RWvostream.h"

RW_DEFINE_COLLECTABLE(RWCollectableAssociation, RWClassIDs::collectableAssociation)

RWCollectable* RWCollectableAssociation::value(RWCollectable* v)
{
    RWCollectable* old = value_;
    value_ = v;
    return old;
}

const RWCollectable* RWCollectableAssociation::keyOf(const RWCollectable* other)
{
    // Unwraps an association to its key and passes anything else through, so an association keyed
    // "a" equals both the string "a" and another association keyed "a".
    auto* a = dynamic_cast<const RWCollectableAssociation*>(other);
    return a ? a->key_ : other;
}

int RWCollectableAssociation::compareTo(const RWCollectable* other) const
{
    const RWCollectable* k = keyOf(other);
    // Two nil keys compare as 0, and a nil key sorts before any key: key_ nil against "a" gives
    // -1.
    if (!key_ || !k)
        return key_ == k ? 0 : (key_ ? 1 : -1);
    return key_->compareTo(k);
}

unsigned RWCollectableAssociation::hash() const
{
    return key_ ? key_->hash() : 0;
}

bool RWCollectableAssociation::isEqual(const RWCollectable* other) const
{
    const RWCollectable* k = keyOf(other);
    // Unlike compareTo, two nil keys are not equal.
    return key_ && k && key_->isEqual(k);
}

bool RWCollectableAssociation::keyLeadsBack(const RWCollectable* key) const
{
    int steps = 0;
    // Walks key to key while each object is an association, and stops at a non-association or a
    // nil key. Beyond 100000 steps the chain is treated as leading back.
    for (const RWCollectable* k = key; k; k = keyOf(k) == k ? nullptr : keyOf(k))
        if (k == this || ++steps > 100000) // a cycle elsewhere counts too
            return true;
    return false;
}

void RWCollectableAssociation::restoreGuts(RWvistream& s)
{
    // Any hash() or isEqual() on this object during the nested read sees no key rather than the
    // previous one.
    key_ = nullptr;
    RWCollectable* key = recursiveRestoreFrom(s, nullptr);
    // A key that is, or leads through association keys back to, this
    // association would make hash() and isEqual() recurse without end.
    if (keyLeadsBack(key))
    {
        key = nullptr;
        // The value is still read, so the stream stays in step.
        s.setstate(std::ios_base::failbit);
    }
    key_ = key;
    value_ = recursiveRestoreFrom(s, nullptr);
}

void RWCollectableAssociation::saveGuts(RWvostream& s) const
{
    s << key_;
    s << value_;
}
