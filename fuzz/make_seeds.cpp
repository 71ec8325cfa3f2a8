// Writes the seed corpus of the fuzz targets with the program's own writer.
// Usage: fuzz_make_seeds <folder>
#include "FuzzHolder.h"

#include "persist/RWCollectableInt.h"
#include "persist/RWFactory.h"
#include "persist/RWHashDictionary.h"
#include "persist/RWOrdered.h"
#include "persist/RWRarelyUsedCollections.h"
#include "persist/RWpfstream.h"

#include <cstdio>
#include <functional>
#include <string>

namespace
{

    // Returns false when the file can't be opened. Otherwise `fill` writes the seed and the result
    // of close is returned.
    bool writeSeed(const std::string& folder, const char* name, const std::function<void(RWpostream&)>& fill)
    {
        RWpofstream s(folder + "/" + name);
        if (!s.isOpen())
            return false;
        fill(s);
        return s.close();
    }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // `ok &= call` always evaluates the call, so every seed is attempted even after one fails.
    bool ok = true;

    ok &= writeSeed(folder, "tag_and_string",
                    [](RWpostream& s)
                    {
                        RWCollectableString tag("QN313");
                        s << &tag;
                        // A plain string after a collectable. It holds a quote, a backslash,
                        // braces and a byte above 0x7F.
                        s << RWCString("a \"\\{}\xe9");
                    });
    ok &= writeSeed(folder, "ordered_shared",
                    [](RWpostream& s)
                    {
                        RWCollectableString main("Main");
                        RWCollectableInt n(-42);
                        LMFraction f(3, 4);
                        RWOrdered list;
                        // `main` is inserted twice, so the list refers to one object at two
                        // places.
                        list.insert(&main);
                        list.insert(&n);
                        list.insert(&main);
                        list.insert(&f);
                        s << &list;
                    });
    ok &= writeSeed(folder, "set_and_dictionary",
                    [](RWpostream& s)
                    {
                        RWCollectableString a("Tabla"), b("Dholak"), c("Bells"), k("tempo");
                        RWCollectableInt v(120);
                        RWSet set;
                        // The strings `a`, `b` and `c` go into the set. The set is written on its
                        // own and then again as a dictionary value, under `a` as its key.
                        set.insert(&a);
                        set.insert(&b);
                        set.insert(&c);
                        RWHashDictionary dict;
                        dict.insertKeyAndValue(&k, &v);
                        dict.insertKeyAndValue(&a, &set);
                        s << &set;
                        s << &dict;
                    });
    ok &= writeSeed(folder, "holder_members",
                    [](RWpostream& s)
                    {
                        FuzzHolder inner, outer;
                        // A 120-character name and a negative fraction for the inner holder.
                        inner.name = RWCString(std::string(120, 'w'));
                        inner.length = LMFraction(-7, 8);
                        outer.name = RWCString("outer");
                        outer.length = LMFraction(5);
                        outer.link = &inner;
                        // The two holders point at each other, so the graph written from `outer`
                        // contains a cycle.
                        inner.link = &outer;
                        outer.volume = 0.25f;
                        outer.flag = 1;
                        s << &outer;
                    });
    ok &= writeSeed(folder, "rare_collections",
                    [](RWpostream& s)
                    {
                        RWCollectableString a("x");
                        RWIdentitySet ids;
                        ids.insert(&a);
                        RWBag bag;
                        bag.insert(&a);
                        // The same string goes into the identity set once and into the bag twice.
                        // The bag keeps the repeat.
                        bag.insert(&a);
                        RWSlistCollectables list;
                        list.insert(&ids);
                        list.insert(&bag);
                        RWHashTable table;
                        table.insert(&list);
                        s << &table;
                        // A wide character is written after the nested collections, outside any
                        // object.
                        s << L'\x263a';
                    });
    // The exit status is 0 only when every seed was opened, filled and closed without error.
    return ok ? 0 : 1;
}
