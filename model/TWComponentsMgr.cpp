/*
 * Keeps the built-in instrument library: named aliases and one instrument per alias, all made in
 * the constructor and destroyed with the manager. Lookups take a name to its alias, then to the
 * instrument under the alias's instrument name, falling back to the instrument under its family
 * name. Tracks get their own clone of such an instrument, and NewTrackFactory gives the track a
 * factory cut down from the library instrument's factory, with a main sequence split into equal
 * cells. One process-wide manager is reached through GetComponentsMgr.
 */
#include "model/TWComponentsMgr.h"

#include "model/TWFactory.h"
#include "model/TWFolder.h"
#include "model/TWInstrument.h"
#include "model/TWInstrumentAlias.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWRhythmicCycle.h"
#include "model/TWTrackArrangement.h"

#include <algorithm>

namespace
{
    // Each name here becomes an alias of family "GM" with its second flag false, unlike the "GM"
    // and "Audio" aliases themselves.
    const char* const kGMAliases[] = { "Tabla",   "Dholak", "Manjeera",    "Dhol",   "Bells",  "Gunghroo",
                                       "Duff",    "Duggis", "Tambourines", "Chimta", "Tumbi",  "Ghatam",
                                       "Tanpura", "Drums",  "Bass",        "Guitar", "General" };
}

TWComponentsMgr::TWComponentsMgr()
{
    CreateBuiltins();
}

TWComponentsMgr::~TWComponentsMgr()
{
    // Instruments go first, then the aliases, the two dictionaries owning their keys and values.
    Clear();
    mAliases.clearAndDestroy();
}

void TWComponentsMgr::CreateBuiltins()
{
    // Each alias is keyed by its own name and uses that name as its instrument name too.
    auto addAlias = [this](const char* name, const char* family, bool first, bool second)
    {
        mAliases.insertKeyAndValue(new RWCollectableString(name),
                                   new TWInstrumentAlias(name, name, family, first, second));
    };
    addAlias("GM", "GM", true, true);
    addAlias("Audio", "Audio", true, true);
    for (const char* name : kGMAliases)
        addAlias(name, "GM", true, false);

    // One instrument per alias, keyed by the alias's instrument name: family "Audio" makes an
    // audio instrument, any other family a GM one. Each gets a "Main" part spanning 0 to 127, a
    // factory and a root folder.
    for (TWInstrumentAlias* alias : GetAliases())
    {
        const RWCString& name = alias->GetInstrumentName();
        TWInstrument* instrument = alias->GetFamily() == "Audio"
                                       ? static_cast<TWInstrument*>(new TWAudioInstrument(name))
                                       : new TWGMInstrument(name);
        instrument->AddInstrumentPart("Main", 0, 127, 0, false);
        instrument->AddFactory()->AddRootFolder();
        mInstruments.insertKeyAndValue(new RWCollectableString(name), instrument);
        // The index is the instrument's 0-based position at insertion: the first instrument added
        // gets 0.
        instrument->SetIndex(static_cast<int>(mInstruments.entries()) - 1);
    }
}

TWInstrumentAlias* TWComponentsMgr::GetInstrumentAlias(const RWCString& name) const
{
    const RWCollectableString key(name);
    return static_cast<TWInstrumentAlias*>(mAliases.findValue(&key));
}

TWInstrument* TWComponentsMgr::GetAbsoluteInstrument(const RWCString& name) const
{
    const TWInstrumentAlias* alias = GetInstrumentAlias(name);
    // An unknown name has no alias and so no instrument.
    if (!alias)
        return nullptr;
    const RWCollectableString key(alias->GetInstrumentName());
    return static_cast<TWInstrument*>(mInstruments.findValue(&key));
}

TWInstrument* TWComponentsMgr::GetInstrument(const RWCString& name) const
{
    // Falls back to the instrument keyed by the alias's family, so "Tabla" reaches "GM" when no
    // instrument is stored under "Tabla" itself.
    if (TWInstrument* instrument = GetAbsoluteInstrument(name))
        return instrument;
    const TWInstrumentAlias* alias = GetInstrumentAlias(name);
    if (!alias)
        return nullptr;
    const RWCollectableString key(alias->GetFamily());
    return static_cast<TWInstrument*>(mInstruments.findValue(&key));
}

TWInstrument* TWComponentsMgr::GetNewInstrument(const RWCString& name) const
{
    const TWInstrument* instrument = GetInstrument(name);
    // The caller owns the clone; the library instrument stays in the manager.
    return instrument ? instrument->Clone() : nullptr;
}

std::vector<TWInstrument*> TWComponentsMgr::GetInstruments() const
{
    std::vector<TWInstrument*> instruments;
    mInstruments.forEachKeyAndValue([&](RWCollectable*, RWCollectable* value)
                                    { instruments.push_back(static_cast<TWInstrument*>(value)); });
    return instruments;
}

std::vector<TWInstrumentAlias*> TWComponentsMgr::GetAliases() const
{
    std::vector<TWInstrumentAlias*> aliases;
    mAliases.forEachKeyAndValue([&](RWCollectable*, RWCollectable* value)
                                { aliases.push_back(static_cast<TWInstrumentAlias*>(value)); });
    return aliases;
}

TWFactory* TWComponentsMgr::GetCurrentFactory() const
{
    // Whatever factory TWFactory reports as being read at the moment, not one kept by this
    // manager.
    return TWFactory::GetReadingFactory();
}

TWFactory* TWComponentsMgr::NewTrackFactory(TWInstrumentTrack* track) const
{
    // A null track, an instrument-less track or one whose instrument name isn't in the library
    // gives nullptr with nothing changed.
    TWInstrument* own = track ? track->GetInstrument() : nullptr;
    const TWInstrument* library = own ? GetInstrument(own->GetName()) : nullptr;
    if (!library)
        return nullptr;
    // The loops-and-cycles folder is preferred; without it, the library factory's root folder
    // serves as the source.
    TWFolder* folder = library->GetFolder("All:Loops\\Cycles\\");
    if (!folder && library->GetFactory())
        folder = library->GetFactory()->GetRootFolder();
    TWFactory* source = folder ? folder->GetFactory() : nullptr;
    if (!source)
        return nullptr;
    // The track's own instrument adopts the cut-down clone, so the factory lives as long as that
    // instrument.
    TWFactory* factory = source->MinimalClone(own);
    own->AdoptFactory(factory);
    TWRootFolder* root = factory->GetRootFolder();
    TWRhythmicCycle* main =
        factory->CreateRhythmicCycle("MainSequence", "Track sequence", root, LMFraction(1), 300, 300, 300);
    track->SetMainSequence(main);
    track->SetMainFolder(root);
    // The main sequence starts as one 300-unit item, then is split into floor(trackFactor * 300)
    // cells, clamped to 1 .. 2^20. Factor 1 gives 300 cells; factor 2 gives 600.
    const long long cells = TWTrackArrangement::Floor(track->GetTrackFactor() * LMFraction(300));
    main->MergeItems(main->GetSequencedItem(0), 300);
    main->SplitItem(main->GetSequencedItem(0), static_cast<int>(std::max(1LL, std::min(cells, 1LL << 20))));
    return factory;
}

void TWComponentsMgr::Clear()
{
    // Destroys instruments only; the aliases stay until the destructor.
    mInstruments.clearAndDestroy();
}

TWComponentsMgr* GetComponentsMgr()
{
    // Built on the first call and destroyed at program exit.
    static TWComponentsMgr g_ComponentsMgr;
    return &g_ComponentsMgr;
}
