/*
 * Supplies the base-class defaults, which compare, hash and equate objects by address and hold no
 * guts, and the reference-tracking stream format for collectables. Writing an object not yet in
 * the save scope's table gives ':', its class id, '{', its guts and '}'; writing one already there
 * gives '@' and its number. Reading mirrors this: each object read is appended to the restore
 * scope's table, and '@' numbers index that table.
 */
#include "persist/RWCollectable.h"

#include "persist/RWCreationLog.h"
#include "persist/RWFactory.h"
#include "persist/RWObjectTables.h"
#include "persist/RWvistream.h"
#include "persist/RWvostream.h"
#include "persist/RWxmsg.h"

#include <cstdint>

RWCollectable::~RWCollectable() = default;

RWCollectable* RWCollectable::newSpecies() const
{
    return new RWCollectable;
}

RWCollectable* RWCollectable::copy() const
{
    return new RWCollectable(*this);
}

RWClassID RWCollectable::isA() const
{
    return RWClassIDs::collectable;
}

unsigned RWCollectable::binaryStoreSize() const
{
    return 0;
}

int RWCollectable::compareTo(const RWCollectable* other) const
{
    const auto a = reinterpret_cast<std::uintptr_t>(this);
    const auto b = reinterpret_cast<std::uintptr_t>(other);
    return a == b ? 0 : (a < b ? -1 : 1);
}

unsigned RWCollectable::hash() const
{
    const auto a = reinterpret_cast<std::uintptr_t>(this);
    // Folds higher address bits into the low ones, which alignment tends to leave zero.
    return static_cast<unsigned>(a ^ (a >> 3));
}

bool RWCollectable::isEqual(const RWCollectable* other) const
{
    return this == other;
}

void RWCollectable::restoreGuts(RWvistream&) {}

void RWCollectable::saveGuts(RWvostream&) const {}

namespace
{

    void saveReference(RWvostream& s, const RWCollectable* p, bool asNew)
    {
        RWSaveScope scope;
        RWStoreTable& table = scope.table();
        // saveAsNewObject skips the lookup, so the object is written in full even if it was
        // written before.
        if (!p || !asNew)
        {
            const int number = table.find(p);
            if (number >= 0)
            {
                s << '@';
                s << number;
                return;
            }
        }
        const int number = table.add(p);
        s << ':';
        s << static_cast<unsigned short>(p->isA());
        s << '{';
        p->saveGuts(s);
        s << '}';
        // Forgetting the entry afterwards makes a later reference to the same object write it in
        // full again instead of an '@' back-reference.
        if (asNew)
            table.forget(p, number);
    }

} // namespace

void RWCollectable::recursiveSaveOn(RWvostream& s) const
{
    saveReference(s, this, false);
}

void RWCollectable::saveAsNewObject(RWvostream& s) const
{
    saveReference(s, this, true);
}

RWCollectable* RWCollectable::recursiveRestoreFrom(RWvistream& s, RWCollectable* into)
{
    RWRestoreScope scope;
    if (!s.good())
        return nullptr;
    char marker = 0;
    s >> marker;
    if (!s.good())
        return nullptr;
    RWReadTable& table = scope.table();
    if (marker == '@')
    {
        int number = 0;
        s >> number;
        if (s.fail())
            return nullptr;
        // A back-reference outside the table, or one that names a different object when restoring
        // into a given one, throws RWInternalErr.
        if (number < 0 || static_cast<std::size_t>(number) >= table.size()
            || (into && table.at(static_cast<std::size_t>(number)) != into))
            throw RWInternalErr(RWMessages::badReference());
        return table.at(static_cast<std::size_t>(number));
    }
    if (marker != ':')
    {
        s.setstate(std::ios_base::failbit);
        return nullptr;
    }
    // Checked before any object is created, so overly nested input stops with RWExternalErr.
    if (scope.depth() > maxNestingDepth)
        throw RWExternalErr(RWMessages::nestingTooDeep(maxNestingDepth));
    unsigned short id = 0;
    s >> id;
    char brace = 0;
    s >> brace;
    if (!s.good() || brace != '{')
    {
        s.setstate(std::ios_base::failbit);
        return nullptr;
    }
    RWCollectable* object = into;
    if (!object)
    {
        // The base class holds nothing of its own: an object of it would read
        // nothing and leave the rest of its guts to desynchronise the stream.
        object = id == RWClassIDs::collectable ? nullptr : rwCreateFromFactory(id);
        if (!object)
            throw RWInternalErr(RWMessages::noCreate(id));
        RWCreationLog::record(object);
    }
    // Appended before restoreGuts so that guts referring back to this object, directly or through
    // a cycle, read an '@' number that already resolves to it.
    table.append(object);
    object->restoreGuts(s);
    char closing = 0;
    s >> closing; // the closing brace, not compared
    return object;
}

RWvostream& operator<<(RWvostream& s, const RWCollectable* p)
{
    saveReference(s, p, false);
    return s;
}

RWvostream& operator<<(RWvostream& s, const RWCollectable& obj)
{
    obj.recursiveSaveOn(s);
    return s;
}

RWvistream& operator>>(RWvistream& s, RWCollectable*& p)
{
    p = RWCollectable::recursiveRestoreFrom(s, nullptr);
    return s;
}

RWvistream& operator>>(RWvistream& s, RWCollectable& obj)
{
    RWCollectable::recursiveRestoreFrom(s, &obj);
    return s;
}
