/*
 * Keeps the MIDI patch list. Built-in patches are created first. The user's patches are then read
 * from a file in the data folder and applied over them: a patch with the same bank, sub-bank and
 * slot is overwritten in place, and any other is inserted by name. The user list holds owned
 * copies of what was read or added, and it is what gets saved; the main list is what lookups
 * search. When the file could not be read in full and is not empty, saving is refused so the file
 * is not overwritten. The single instance lives behind GetPlaybackMgr.
 */
#include "model/TWPlaybackMgr.h"

#include "model/LUAppFolders.h"
#include "model/TWBuiltinInstruments.h"
#include "model/TWFileWriting.h"
#include "model/TWStreamHelpers.h"
#include "persist/RWCreationLog.h"
#include "persist/RWpfstream.h"

#include <filesystem>
#include <system_error>

namespace
{
    // Set by SetMIDIRefresher; GenerateMIDIFile calls it only when it is not null.
    TWPlaybackMgr::MIDIRefresher g_MIDIRefresher = nullptr;
}

TWPlaybackMgr::TWPlaybackMgr()
{
    // Built-ins must exist before loading, so a user patch with a matching key replaces one
    // instead of being added beside it.
    CreateDefaultPatches();
    LoadPatches();
}

TWPlaybackMgr::~TWPlaybackMgr()
{
    ClearMIDIPatches();
}

TWMIDIPatch* TWPlaybackMgr::GetPatch(std::size_t index) const
{
    return static_cast<TWMIDIPatch*>(mMainList.at(index));
}

void TWPlaybackMgr::CreateDefaultPatches()
{
    for (const auto& b : kBuiltinInstruments)
        AddMIDIPatch(b.name, kBuiltinInstrumentBank, 0, b.slot, -1, "", b.drumKit, 0, 0, b.engineName, b.photo, "");
}

TWMIDIPatch* TWPlaybackMgr::AddMIDIPatch(const char* name, short bank, short subBank, short slot, short program,
                                         const char* folder, bool drumKit, short reservedShort, int reservedInt,
                                         const char* engineName, const char* photo, const char* extension)
{
    auto* patch = new TWMIDIPatch;
    patch->SetName(name);
    patch->mBank = bank;
    patch->mSubBank = subBank;
    patch->mSlot = slot;
    patch->mProgram = program;
    patch->mPluginFolder = folder;
    patch->mDrumKit = drumKit;
    patch->mReservedShort = reservedShort;
    patch->mReservedInt = reservedInt;
    patch->mEngineName = engineName;
    patch->mPhoto = photo;
    patch->mPluginExtension = extension;
    // The main list owns the new patch; ClearMIDIPatches destroys it.
    mMainList.insert(patch);
    return patch;
}

std::string TWPlaybackMgr::GetPatchesPath()
{
    return LUAppFolders::GetDataFolder() + kFileName;
}

bool TWPlaybackMgr::LoadPatches()
{
    return LoadPatchesFrom(GetPatchesPath());
}

bool TWPlaybackMgr::LoadPatchesFrom(const std::string& path)
{
    // Reset first, so a file that cannot be opened still leaves saving allowed.
    mKeepUnreadFile = false;
    RWpifstream s(path);
    if (!s.isOpen())
        return false;

    RWCollectableString tag;
    RWOrdered read;
    bool complete = false;
    {
        RWCreationLog log;
        try
        {
            TWStream::ReadTopLevelValue(s, tag);
            // Only a tag that compares no greater than kVersionTag is read; a newer tag leaves
            // complete false.
            if (tag.compareTo(kVersionTag) <= 0)
            {
                RWCollectable::recursiveRestoreFrom(s, &read);
                // Complete only when the stream has not failed after the whole list was read.
                complete = !s.fail();
            }
        }
        catch (const std::exception&)
        {
            // Damaged data, or a path that is no readable file.
            complete = false;
        }
        // The user list keeps copies of the entries; everything read goes.
        read.forEach(
            [this](RWCollectable* p)
            {
                // Only TWMIDIPatch entries are copied into the user list; other objects read are
                // dropped.
                if (auto* patch = dynamic_cast<TWMIDIPatch*>(p))
                    mUserList.insert(new TWMIDIPatch(*patch));
            });
        // The list is cleared without deleting, then the creation log deletes every object the
        // read made, patches included. This is why copies were taken.
        read.clear();
        log.destroyAll();
    }
    // An empty file holds no entries: nothing of the user's is lost.
    std::error_code ec;
    // A missing path, or any filesystem error, makes this false, so such a file does not count as
    // empty.
    const bool empty = std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0;
    // E.g. a damaged non-empty file sets the flag and SavePatchesTo refuses to overwrite it; a
    // missing or empty file leaves saving allowed.
    mKeepUnreadFile = !complete && !empty;

    // Every entry in the user list is applied, including any added before this load.
    for (RWCollectable* p : mUserList)
        ApplyUserPatch(*static_cast<TWMIDIPatch*>(p));
    return complete;
}

void TWPlaybackMgr::ApplyUserPatch(const TWMIDIPatch& patch)
{
    // The assignment copies the user patch over the matching entry, which keeps its place in the
    // main list.
    if (TWMIDIPatch* existing = GetMIDIPatch(patch.mBank, patch.mSubBank, patch.mSlot))
        *existing = patch;
    else
        InsertCustomPatchInList(patch);
}

void TWPlaybackMgr::AddUserPatch(const TWMIDIPatch& patch)
{
    // The copy is kept in the user list so it gets saved, and the patch is also applied to the
    // main list.
    mUserList.insert(new TWMIDIPatch(patch));
    ApplyUserPatch(patch);
}

bool TWPlaybackMgr::SavePatches() const
{
    return SavePatchesTo(GetPatchesPath());
}

bool TWPlaybackMgr::SavePatchesTo(const std::string& path) const
{
    // Refused while the unread file must be kept.
    if (mKeepUnreadFile)
        return false;
    return TWReplaceFile(path,
                         [this](RWvostream& s)
                         {
                             // The tag first, then the user list: the order LoadPatchesFrom reads
                             // them in.
                             RWCollectableString(kVersionTag).recursiveSaveOn(s);
                             mUserList.recursiveSaveOn(s);
                         });
}

TWMIDIPatch* TWPlaybackMgr::GetMIDIPatch(short bank, short subBank, short slot) const
{
    for (RWCollectable* p : mMainList)
    {
        auto* patch = static_cast<TWMIDIPatch*>(p);
        if (patch->HasKey(bank, subBank, slot))
            return patch;
    }
    return nullptr;
}

TWMIDIPatch* TWPlaybackMgr::GetDefaultPatch(const RWCString& name) const
{
    // An exact name match wins; failing that, the first name that contains the given name.
    for (RWCollectable* p : mMainList)
        if (static_cast<TWMIDIPatch*>(p)->mName == name)
            return static_cast<TWMIDIPatch*>(p);
    for (RWCollectable* p : mMainList)
        if (static_cast<TWMIDIPatch*>(p)->mName.contains(name))
            return static_cast<TWMIDIPatch*>(p);
    return nullptr;
}

TWMIDIPatch* TWPlaybackMgr::InsertCustomPatchInList(const TWMIDIPatch& patch)
{
    auto* copy = new TWMIDIPatch(patch);
    std::size_t i = 0;
    // Walks past each entry whose name is not greater, so a new patch goes after equal names. E.g.
    // with names A and C, a new B lands at index 1.
    while (i < mMainList.entries() && static_cast<TWMIDIPatch*>(mMainList.at(i))->mName.compareTo(patch.mName) <= 0)
        ++i;
    mMainList.insertAt(i, copy);
    return copy;
}

void TWPlaybackMgr::ClearMIDIPatches()
{
    mMainList.clearAndDestroy();
    mUserList.clearAndDestroy();
}

bool TWPlaybackMgr::GenerateMIDIFile(RWCollectable* composition, const std::string&, bool)
{
    // The path and flag are unused; only the composition is passed to the refresher.
    if (!composition)
        return false;
    if (g_MIDIRefresher)
        g_MIDIRefresher(composition);
    return true;
}

void TWPlaybackMgr::SetMIDIRefresher(MIDIRefresher refresher)
{
    g_MIDIRefresher = refresher;
}

TWPlaybackMgr* GetPlaybackMgr()
{
    // Built on the first call, and the patches are created and loaded then.
    static TWPlaybackMgr g_PlaybackMgr;
    return &g_PlaybackMgr;
}
