/*
 * Instruments own their parts and a list of libraries (factories), one of which, mFactory, is the
 * current library. Parts are created or copied through mOwned and kept in mParts. Factories join
 * through AdoptFactory and are deleted with the instrument. Folder lookup searches every factory
 * in list order. Saving writes the name, the parts, a flag for a current factory, the option, then
 * that factory's container. Reading mirrors this, building and adopting a fresh factory inside a
 * ReadingScope. The exclusive flag is recomputed from the name after construction and after
 * reading.
 */
#include "model/TWInstrument.h"

#include "model/TWClassIDs.h"
#include "model/TWFactory.h"
#include "model/TWInstrumentPart.h"
#include "model/TWStreamHelpers.h"
#include "persist/RWReadingVersion.h"

RW_DEFINE_COLLECTABLE(TWInstrument, TWClassIDs::Instrument)
RW_DEFINE_COLLECTABLE(TWAudioInstrument, TWClassIDs::AudioInstrument)
RW_DEFINE_COLLECTABLE(TWGMInstrument, TWClassIDs::AudioInstrument)
RW_DEFINE_COLLECTABLE(TWSSInstrument, TWClassIDs::AudioInstrument)
RW_DEFINE_COLLECTABLE(TWRhythmicInstrument, TWClassIDs::RhythmicInstrument)
RW_DEFINE_COLLECTABLE(TWMelodicInstrument, TWClassIDs::MelodicInstrument)
RW_DEFINE_COLLECTABLE(TWStringsInstrument, TWClassIDs::StringsInstrument)
RW_DEFINE_COLLECTABLE(TWWindInstrument, TWClassIDs::WindInstrument)
RW_DEFINE_COLLECTABLE(TWDroneInstrument, TWClassIDs::DroneInstrument)

TWInstrument::TWInstrument(const RWCString& name)
    : mName(name)
{
    // Derived from the name, so it must be refreshed whenever mName changes.
    UpdateExclusive();
}

// The clone gets deep copies of the parts, owned by its own mOwned. Factories and the current
// factory are not copied and keep their member defaults.
TWInstrument::TWInstrument(const TWInstrument& other)
    : RWCollectable(other)
    , mName(other.mName)
    , mExclusive(other.mExclusive)
    , mOption(other.mOption)
{
    // Entries that are not TWInstrumentPart are dropped from the copy.
    for (RWCollectable* p : other.mParts)
        if (auto* part = dynamic_cast<TWInstrumentPart*>(p))
            mParts.insert(mOwned.Adopt(new TWInstrumentPart(*part)));
}

TWInstrument::~TWInstrument()
{
    // Every adopted factory is deleted here; parts are released through mOwned.
    mFactories.clearAndDestroy();
}

TWInstrumentPart* TWInstrument::GetInstrumentPart(const RWCString& name) const
{
    for (RWCollectable* p : mParts)
        if (auto* part = dynamic_cast<TWInstrumentPart*>(p))
            if (part->GetName() == name)
                return part;
    return nullptr;
}

TWInstrumentPart* TWInstrument::AddInstrumentPart(const RWCString& name, short first, short second, short third,
                                                  bool flag)
{
    // Names must be unique: a duplicate adds nothing and answers nil.
    if (GetInstrumentPart(name))
        return nullptr;
    auto* part = mOwned.Adopt(new TWInstrumentPart(name, first, second, third, flag));
    mParts.insert(part);
    return part;
}

TWFactory* TWInstrument::AddFactory()
{
    auto* factory = new TWFactory(this);
    AdoptFactory(factory);
    return factory;
}

// Takes ownership. A nil factory is ignored. A factory already in the list is not inserted twice
// but still becomes the current one.
void TWInstrument::AdoptFactory(TWFactory* factory)
{
    if (!factory)
        return;
    if (mFactories.index(factory) == RW_NPOS)
        mFactories.insert(factory);
    mFactory = factory;
}

TWFolder* TWInstrument::GetFolder(const RWCString& path) const
{
    // The first factory whose GetFolder finds the path wins.
    for (RWCollectable* p : mFactories)
        if (TWFolder* folder = static_cast<TWFactory*>(p)->GetFolder(path))
            return folder;
    return nullptr;
}

TWSymbolManager* TWInstrument::GetSymbolManager() const
{
    return mFactory ? &mFactory->GetSymbolManager() : nullptr;
}

void TWInstrument::UpdateExclusive()
{
    // substr keeps a shorter name whole, so "Ekt" is not exclusive. "Tumbi Lead" gives "Tumbi",
    // which is.
    const std::string prefix = mName.str().substr(0, 5);
    mExclusive = prefix == "Duggi" || prefix == "Tumbi" || prefix == "Ektar";
}

void TWInstrument::saveGuts(RWvostream& s) const
{
    mName.recursiveSaveOn(s);
    mParts.recursiveSaveOn(s);
    // Written as 1 or 0; restoreGuts reads the container only when it is set.
    s << (mFactory ? 1 : 0);
    s << mOption;
    if (mFactory)
        mFactory->GetContainer().saveGuts(s);
}

void TWInstrument::restoreGuts(RWvistream& s)
{
    using namespace TWStream;
    ReadMember(s, mName);
    ReadMember(s, mParts);
    int hasFactory = 0;
    Read(s, hasFactory);
    // Files older than "QN308" have no option, and mOption keeps its value.
    if (rwReadingVersionAtLeast("QN308"))
        Read(s, mOption);
    // A failed stream gets no factory.
    if (hasFactory && s.good())
    {
        auto* factory = new TWFactory(this);
        factory->SetVersionTag(rwGetReadingVersion());
        AdoptFactory(factory);
        // Marks this factory as the one being read while its container restores, for objects such
        // as folders that take the reading factory.
        TWFactory::ReadingScope scope(factory);
        factory->GetContainer().restoreGuts(s);
    }
    // The name was just read, so the flag may have changed.
    UpdateExclusive();
}
