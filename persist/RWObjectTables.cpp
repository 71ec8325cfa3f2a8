/*
 * Keeps one save table and one restore table per thread, each with a nesting counter. The
 * outermost scope creates its table and the last to end destroys it, so nested scopes share one
 * numbering. RWStoreTable maps addresses to the numbers written, with 0 reserved for nil.
 */
#include "persist/RWObjectTables.h"

#include <memory>

namespace
{

    struct ThreadTables
    {
        int saveDepth = 0;
        std::unique_ptr<RWStoreTable> store;
        int restoreDepth = 0;
        std::unique_ptr<RWReadTable> read;
    };

    thread_local ThreadTables tables;

} // namespace

RWStoreTable::RWStoreTable()
{
    // nil takes number 0, matching "@0", so the first real object gets 1.
    add(nullptr);
}

int RWStoreTable::find(const RWCollectable* p) const
{
    auto it = numbers_.find(p);
    return it == numbers_.end() ? -1 : it->second;
}

int RWStoreTable::add(const RWCollectable* p)
{
    // Numbers only grow; adding an address again gives it a new number and overwrites its entry.
    const int number = next_++;
    numbers_[p] = number;
    return number;
}

void RWStoreTable::forget(const RWCollectable* p, int number)
{
    auto it = numbers_.find(p);
    // Erases only if the entry still holds that number. If p was re-added as 5, forget(p, 3)
    // leaves it.
    if (it != numbers_.end() && it->second == number)
        numbers_.erase(it);
}

RWSaveScope::RWSaveScope()
{
    // The post-increment tests the depth before this scope, so only the outermost scope creates
    // the table.
    if (tables.saveDepth++ == 0)
        tables.store = std::make_unique<RWStoreTable>();
}

RWSaveScope::~RWSaveScope()
{
    if (--tables.saveDepth == 0)
        tables.store.reset();
}

RWStoreTable& RWSaveScope::table()
{
    // Valid only while an RWSaveScope is alive on this thread; otherwise the table does not exist.
    return *tables.store;
}

RWRestoreScope::RWRestoreScope()
{
    if (tables.restoreDepth++ == 0)
        tables.read = std::make_unique<RWReadTable>();
}

RWRestoreScope::~RWRestoreScope()
{
    if (--tables.restoreDepth == 0)
        tables.read.reset();
}

RWReadTable& RWRestoreScope::table()
{
    return *tables.read;
}

int RWRestoreScope::depth() const
{
    // Counts the RWRestoreScope objects alive on this thread, with the outermost counting 1.
    return tables.restoreDepth;
}
