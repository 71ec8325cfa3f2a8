/*
 * Keeps one map from class identifier to creator function, guarded by one mutex. The constructor
 * seeds it with the layer's own classes. instance() builds it on first use as a function-local
 * static. addFunction never replaces an entry. create looks up under the lock and calls the
 * creator outside it.
 */
#include "persist/RWFactory.h"

#include "persist/LMFraction.h"
#include "persist/RWCollectableAssociation.h"
#include "persist/RWCollectableInt.h"
#include "persist/RWCollectableString.h"
#include "persist/RWHashDictionary.h"
#include "persist/RWOrdered.h"
#include "persist/RWRarelyUsedCollections.h"
#include "persist/RWSet.h"

namespace
{

    // Gives each built-in class a plain function pointer of type RWuserCreator.
    template <class T>
    RWCollectable* make()
    {
        return new T;
    }

} // namespace

RWFactory& RWFactory::instance()
{
    static RWFactory factory;
    return factory;
}

RWFactory::RWFactory()
{
    using namespace RWClassIDs;
    // Seeded before any user call can run, so registering one of these identifiers later, e.g.
    // collectableInt, returns false.
    creators_ = {
        { collectable, &make<RWCollectable> },
        { collectableAssociation, &make<RWCollectableAssociation> },
        { collectableInt, &make<RWCollectableInt> },
        { collectableString, &make<RWCollectableString> },
        { bag, &make<RWBag> },
        { hashDictionary, &make<RWHashDictionary> },
        { identitySet, &make<RWIdentitySet> },
        { ordered, &make<RWOrdered> },
        { set, &make<RWSet> },
        { slistCollectables, &make<RWSlistCollectables> },
        { hashTable, &make<RWHashTable> },
        { collectableIDAssociation, &make<RWCollectableIDAssociation> },
        { fraction, &make<LMFraction> },
    };
}

bool RWFactory::addFunction(RWuserCreator creator, RWClassID id)
{
    // A nil creator is refused before locking and never enters the map.
    if (!creator)
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    // emplace leaves an existing entry untouched and reports false through .second.
    return creators_.emplace(id, creator).second;
}

RWCollectable* RWFactory::create(RWClassID id) const
{
    RWuserCreator creator = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = creators_.find(id);
        if (it != creators_.end())
            creator = it->second;
    }
    // The creator runs after the lock is released. A constructor that itself calls the factory
    // then does not lock the non-recursive mutex twice.
    return creator ? creator() : nullptr;
}

bool RWFactory::isRegistered(RWClassID id) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return creators_.count(id) != 0;
}

bool rwAddToFactory(RWuserCreator creator, RWClassID id)
{
    return RWFactory::instance().addFunction(creator, id);
}

RWCollectable* rwCreateFromFactory(RWClassID id)
{
    return RWFactory::instance().create(id);
}
