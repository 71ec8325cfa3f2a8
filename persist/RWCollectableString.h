// A persistent string: equal by bytes, hashed with the exact string hash.
#pragma once

#include "persist/RWCString.h"
#include "persist/RWCollectable.h"

// Is an RWCString and an RWCollectable at once, so it can be used directly as a string and also
// stored as a persistent object.
class RWCollectableString : public RWCollectable, public RWCString
{
    RW_DECLARE_COLLECTABLE(RWCollectableString)
public:
    RWCollectableString() = default;
    // Non-explicit constructors let const char* and RWCString values convert implicitly.
    RWCollectableString(const char* text)
        : RWCString(text)
    {
    }
    RWCollectableString(const char* data, std::size_t length)
        : RWCString(data, length)
    {
    }
    RWCollectableString(const RWCString& s)
        : RWCString(s)
    {
    }

    using RWCString::compareTo;
    using RWCString::hash;

    // The using-declarations above keep RWCString's compareTo and hash overloads visible; without
    // them these overrides would hide them.
    int compareTo(const RWCollectable* other) const override;
    unsigned hash() const override;
    bool isEqual(const RWCollectable* other) const override;
    void restoreGuts(RWvistream& s) override;
    void saveGuts(RWvostream& s) const override;
};
