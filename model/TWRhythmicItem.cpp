/*
 * A rhythmic item is named within a folder. Its item path (folder path plus name) decides
 * comparison and equality, both against other items and against TWItemKey lookups; the hash uses
 * the name alone. An item keeps a list of client sequences with no duplicates. It resolves its
 * underlying file to the compositions temp folder or the binaries folder, depending on the kind of
 * its factory. Restoring an item also inserts it into its folder's items.
 */
#include "model/TWRhythmicItem.h"

#include "model/TWFactory.h"
#include "model/TWFolder.h"
#include "model/TWInstrument.h"
#include "model/TWRhythmicSequence.h"
#include "model/TWSettings.h"
#include "model/TWStreamHelpers.h"

#include <algorithm>

namespace
{
    // Gives the path of an item or a key; false for any other object, which sends callers to their
    // fallback.
    bool ItemPathOf(const RWCollectable* p, RWCString& path)
    {
        if (const auto* item = dynamic_cast<const TWRhythmicItem*>(p))
        {
            path = item->GetItemPath();
            return true;
        }
        if (const auto* key = dynamic_cast<const TWItemKey*>(p))
        {
            path = key->GetItemPath();
            return true;
        }
        return false;
    }
} // namespace

TWRhythmicItem::TWRhythmicItem(const RWCString& name, const RWCString& alias, TWFolder* folder)
    : mFolder(folder)
    , mName(name)
    , mAlias(alias)
{
}

void TWRhythmicItem::SetFolder(TWFolder* folder)
{
    mFolder = folder;
}

TWFolder* TWRhythmicItem::GetFolder() const
{
    return dynamic_cast<TWFolder*>(mFolder);
}

TWFactory* TWRhythmicItem::GetFactory() const
{
    const TWFolder* folder = GetFolder();
    return folder ? folder->GetFactory() : nullptr;
}

RWCString TWRhythmicItem::GetItemPath() const
{
    const TWFolder* folder = GetFolder();
    return folder ? folder->GetFolderPath() + mName : RWCString(mName);
}

void TWRhythmicItem::AddClient(TWRhythmicSequence* sequence)
{
    // The sequence is cast to its TWRhythmicItem base, so the pointer compared and stored is that
    // same base.
    RWCollectable* client = static_cast<TWRhythmicItem*>(sequence);
    // A null sequence is ignored, and one already listed is not added again.
    if (sequence && std::find(mClients.begin(), mClients.end(), client) == mClients.end())
        mClients.insert(client);
}

void TWRhythmicItem::RemoveClient(TWRhythmicSequence* sequence)
{
    RWCollectable* client = static_cast<TWRhythmicItem*>(sequence);
    for (std::size_t i = 0; i < mClients.entries(); ++i)
        if (mClients.at(i) == client)
        {
            // Removes the first match only.
            mClients.removeAt(i);
            return;
        }
}

std::string TWRhythmicItem::GetUnderlyingPath() const
{
    const RWCString name = GetUnderlyingName();
    // Non-sequences and items with no underlying name get an empty string.
    if (!isSequence() || name.isNull())
        return std::string();
    const TWFactory* factory = GetFactory();
    const bool trackItem = factory && factory->isTrackFactory();
    const TWSettings* settings = GetSettings();
    // Items of a track factory resolve into the compositions temp folder, all others into the
    // binaries folder; e.g. the name RZ100000.mid gives that folder followed by /RZ100000.mid.
    const std::string folder =
        trackItem ? settings->GetDefaultCompositionsTempPath() : settings->GetDefaultBinariesPath();
    return folder + "/" + name.str();
}

int TWRhythmicItem::compareTo(const RWCollectable* other) const
{
    RWCString path;
    if (!ItemPathOf(other, path))
        return RWCollectable::compareTo(other);
    return GetItemPath().compareTo(path);
}

unsigned TWRhythmicItem::hash() const
{
    // Only the name is hashed; items with the same item path have the same name, so equal items
    // hash alike.
    return mName.hash(RWCString::exact);
}

bool TWRhythmicItem::isEqual(const RWCollectable* other) const
{
    RWCString path;
    // Equal only to an item or a key with the same path.
    return ItemPathOf(other, path) && path == GetItemPath();
}

void TWRhythmicItem::saveGuts(RWvostream& s) const
{
    s << mFolder;
    // A spare int written as zero; restoreGuts reads it and drops it.
    s << 0;
    mName.recursiveSaveOn(s);
    mAlias.recursiveSaveOn(s);
    mItemVersion.recursiveSaveOn(s);
}

void TWRhythmicItem::restoreGuts(RWvistream& s)
{
    mFolder = TWStream::ReadRef(s);
    int spare = 0;
    s >> spare;
    TWStream::ReadMember(s, mName);
    TWStream::ReadMember(s, mAlias);
    // The item adds itself to the folder it was read with, so the folder's item set is rebuilt as
    // items are read.
    if (TWFolder* folder = GetFolder())
        folder->GetItems().insert(this);
    TWStream::ReadMember(s, mItemVersion);
    // Whatever version was read, the item takes the current kItemVersion and is saved with it.
    mItemVersion = kItemVersion;
}

RWCString TWItemKey::GetName() const
{
    return TWKeyName(mPath, false);
}

unsigned TWItemKey::hash() const
{
    // Hashes the key name derived from the stored path, not the path itself.
    return GetName().hash();
}

bool TWItemKey::isEqual(const RWCollectable* other) const
{
    RWCString path;
    return ItemPathOf(other, path) && path == mPath;
}
