/*
 * Keeps a library's folders and items in its container, finds them by path, and creates folders
 * and items into both the container's sets and their folder's sets. Objects it makes are taken by
 * the factory through Adopt. ReadingScope sets a per-thread pointer to the library being read,
 * which folders take while restoring from a stream. MoveItem brings items in from this or another
 * library; for another library, CopyIn and MoveItemAt call each other to bring along the items a
 * sequence's cells use, with the depth of that recursion bounded.
 */
#include "model/TWFactory.h"

#include "model/LUFilePath.h"
#include "model/TWFolder.h"
#include "model/TWInstrument.h"
#include "model/TWLoopFiles.h"
#include "model/TWMelodicStroke.h"
#include "model/TWRhythmicCycle.h"

namespace
{
    // Each thread has its own current reading factory; ReadingScope saves the previous one and
    // puts it back, so nested reads unwind in order.
    thread_local TWFactory* g_ReadingFactory = nullptr;
    constexpr int kMaxFolderDepth = 256;
} // namespace

TWFactory::TWFactory(TWInstrument* instrument)
    : mInstrument(instrument)
{
    // The container points back at its factory so that its restoreGuts can take the factory's
    // version tag.
    mContainer.SetFactory(this);
    if (instrument)
    {
        mContainer.SetName(instrument->GetName());
        mContainer.SetRhythmic(instrument->isRhythmic());
    }
}

bool TWFactory::isTrackFactory() const
{
    // Without an instrument this is false; otherwise it depends on whether the instrument has a
    // track owner.
    return mInstrument && mInstrument->GetTrackOwner();
}

TWFolder* TWFactory::GetFolder(const RWCString& path) const
{
    const TWFolderKey key(path);
    // The set is searched with a key built from the path; folders compare and equal keys by folder
    // path, so this finds the folder whose GetFolderPath equals `path` exactly, trailing backslash
    // included.
    return dynamic_cast<TWFolder*>(mContainer.GetFolders().find(&key));
}

TWRhythmicItem* TWFactory::GetItem(const RWCString& path) const
{
    const TWItemKey key(path);
    return dynamic_cast<TWRhythmicItem*>(mContainer.GetItems().find(&key));
}

TWRootFolder* TWFactory::GetRootFolder() const
{
    for (RWCollectable* p : mContainer.GetRoots().items())
        if (auto* root = dynamic_cast<TWRootFolder*>(p))
            return root;
    return nullptr;
}

TWRootFolder* TWFactory::GetRootFolder(const RWCString& path) const
{
    // Roots of a rhythmic library have no name and an empty path, so the root part of `path` is
    // ignored.
    if (mContainer.isRhythmic())
        return GetRootFolder();
    const RWCString rootName = LUFilePath(path).GetRootOnly();
    for (RWCollectable* p : mContainer.GetRoots().items())
        if (auto* root = dynamic_cast<TWRootFolder*>(p))
            if (root->GetRootName() == rootName)
                return root;
    return nullptr;
}

RWCollectable* TWFactory::GetDefaultStroke(const TWFolder* folder) const
{
    if (mContainer.isRhythmic())
        return mContainer.GetDefaultStroke();
    const TWFolder* f = folder;
    // Climbs parent links until a root is reached; a folder that is neither a sub-folder nor a
    // root, or a chain deeper than the bound, ends with no root and answers nil.
    for (int depth = 0; f && !f->isRoot() && depth < kMaxFolderDepth; ++depth)
    {
        const auto* sub = dynamic_cast<const TWSubFolder*>(f);
        f = sub ? sub->GetParent() : nullptr;
    }
    const auto* root = dynamic_cast<const TWRootFolder*>(f);
    // The first root is used only when no folder was given at all.
    if (!root && !folder)
        root = GetRootFolder();
    return root ? root->GetDefaultStroke() : nullptr;
}

TWRootFolder* TWFactory::AddRootFolder()
{
    auto* root = Adopt(new TWRootFolder(this));
    // The root is in both sets before the stroke is made, so the stroke's AddItem can enter it in
    // the root's items.
    mContainer.GetFolders().insert(root);
    mContainer.GetRoots().insert(root);
    TWMelodicStroke* silence = CreateMelodicStroke("S", "Silence", root);
    silence->SetDisplayTexts("-", "D");
    if (mContainer.isRhythmic())
        mContainer.SetDefaultStroke(silence);
    else
        root->SetDefaultStroke(silence);
    return root;
}

TWSubFolder* TWFactory::CreateSubFolder(const RWCString& name, TWFolder* parent)
{
    auto* sub = Adopt(new TWSubFolder(this, name, parent));
    // A folder with the same path already in the set is answered instead; the new object is then
    // entered in no set.
    if (auto* held = dynamic_cast<TWSubFolder*>(mContainer.GetFolders().find(sub)))
        return held;
    mContainer.GetFolders().insert(sub);
    if (parent)
        parent->GetSubFolders().insert(sub);
    return sub;
}

TWFolder* TWFactory::CreateSubFolder(const RWCString& path)
{
    TWFolder* folder = GetRootFolder(path);
    if (!folder)
        return nullptr;
    const LUFilePath filePath(path);
    const RWCString root = filePath.GetRootOnly();
    // Lookups use full paths, so the path is rebuilt one component at a time from the root part
    // and ":".
    std::string partial = root.isNull() ? std::string() : root.str() + ":";
    const std::string rest = filePath.GetPathWithoutRoot().str();
    std::size_t start = 0;
    // With a rest of "Cycles\\Teental", partial grows to "Cycles\\" and then to
    // "Cycles\\Teental\\" (after any root prefix), and each step either finds that folder or
    // creates it under the folder found before it.
    while (start < rest.size())
    {
        std::size_t end = rest.find('\\', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string component = rest.substr(start, end - start);
        start = end + 1;
        // Empty components, from doubled or trailing backslashes, add nothing to the path.
        if (component.empty())
            continue;
        partial += component + "\\";
        TWFolder* next = GetFolder(partial);
        folder = next ? next : CreateSubFolder(component.c_str(), folder);
    }
    return folder;
}

TWRhythmicCycle* TWFactory::CreateRhythmicCycle(const RWCString& name, const RWCString& alias, TWFolder* folder,
                                                const LMFraction& fraction, int count, const LMFraction& beats,
                                                const LMFraction& wrap)
{
    auto* cycle = Adopt(new TWRhythmicCycle(name, alias, folder, fraction, count, beats, wrap));
    // AddItem enters the new item in the container's items and in its folder's items.
    AddItem(cycle);
    return cycle;
}

TWRhythmicPattern* TWFactory::CreateRhythmicPattern(const RWCString& name, const RWCString& alias, TWFolder* folder,
                                                    int count, const LMFraction& beats, const LMFraction& wrap)
{
    auto* pattern = Adopt(new TWRhythmicPattern(name, alias, folder, count, beats, wrap));
    AddItem(pattern);
    return pattern;
}

TWMelodicStroke* TWFactory::CreateMelodicStroke(const RWCString& name, const RWCString& alias, TWFolder* folder)
{
    auto* stroke = Adopt(new TWMelodicStroke(name, alias, folder));
    AddItem(stroke);
    return stroke;
}

void TWFactory::AddItem(TWRhythmicItem* item)
{
    // A null item is ignored.
    if (!item)
        return;
    Adopt(item);
    mContainer.GetItems().insert(item);
    // An item without a folder is entered only in the container's items.
    if (TWFolder* folder = item->GetFolder())
        folder->GetItems().insert(item);
}

TWFactory* TWFactory::GetReadingFactory()
{
    return g_ReadingFactory;
}

TWFactory::ReadingScope::ReadingScope(TWFactory* factory)
    : mPrevious(g_ReadingFactory)
{
    g_ReadingFactory = factory;
}

TWFactory::ReadingScope::~ReadingScope()
{
    g_ReadingFactory = mPrevious;
}

namespace
{
    // How deep items that use other items are brought along.
    constexpr int kMaxMoveDepth = 16;
} // namespace

RWCString TWFactory::ProvideUniqueName(const RWCString& name, const TWFolder* folder) const
{
    const RWCString path = folder ? folder->GetFolderPath() : RWCString();
    auto isFree = [&](const RWCString& candidate)
    { return !GetItem(path + candidate) && !GetFolder(path + candidate + RWCString("\\")); };
    // A candidate counts as taken when either an item or a folder of that name exists in the
    // folder, since both share one path space.
    if (isFree(name))
        return name;
    RWCString candidate = RWCString("Copy of ") + name;
    // The counter starts at 1 and the loop ends at the first free candidate, so with "Copy of X"
    // and "Copy(1) of X" taken the answer is "Copy(2) of X".
    for (unsigned long n = 1; !isFree(candidate); ++n)
        candidate = RWCString("Copy(" + std::to_string(n) + ") of ") + name;
    return candidate;
}

TWFolder* TWFactory::AddNewComponentFolder()
{
    TWRootFolder* root = GetRootFolder();
    if (!root)
        return nullptr;
    const RWCString rootPath = root->GetFolderPath();
    // Each number costs one folder lookup; with Comp#1 to Comp#3 taken the loop answers a new
    // Comp#4.
    for (unsigned long n = 1;; ++n)
    {
        const RWCString name("Comp#" + std::to_string(n));
        if (!GetFolder(rootPath + name + RWCString("\\")))
            return CreateSubFolder(name, root);
    }
}

TWRhythmicItem* TWFactory::MoveItem(TWRhythmicItem* item, TWFolder* target, const RWCString& name)
{
    return MoveItemAt(item, target, name, 0);
}

TWRhythmicItem* TWFactory::MoveItemAt(TWRhythmicItem* item, TWFolder* target, const RWCString& name, int depth)
{
    // The target must be a folder of this library; an item without a target is refused.
    if (!item || !target || target->GetFactory() != this)
        return nullptr;
    const RWCString wanted = name.isNull() ? item->GetName() : name;
    const bool sameLibrary = item->GetFactory() == this;
    // Answering the item already at that path lets several cells that use the same source item end
    // up sharing one copy.
    if (TWRhythmicItem* existing = GetItem(target->GetFolderPath() + wanted))
        return sameLibrary ? nullptr : existing;
    // The item path is already free here, so the unique name differs from `wanted` only when a
    // sub-folder of that name exists.
    const RWCString unique = ProvideUniqueName(wanted, target);
    if (!sameLibrary)
        return CopyIn(item, target, unique, depth);
    TWFolder* folder = item->GetFolder();
    // The sets are keyed by path, so the item leaves them under its old folder and name and
    // re-enters under the new ones; renaming it while still inside would leave it unfindable.
    mContainer.GetItems().remove(item);
    if (folder)
        folder->GetItems().remove(item);
    item->SetFolder(target);
    item->SetName(unique);
    mContainer.GetItems().insert(item);
    target->GetItems().insert(item);
    return item;
}

TWRhythmicItem* TWFactory::CopyIn(TWRhythmicItem* item, TWFolder* target, const RWCString& name, int depth)
{
    TWRhythmicItem* copy = item->Clone();
    if (!copy)
        return nullptr;
    TWFactory* source = item->GetFactory();
    // Folder and name are set before AddItem so that the copy enters the sets under its target
    // path.
    copy->SetFolder(target);
    copy->SetName(name);
    AddItem(copy);
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(copy);
    if (!sequence)
        return copy;
    const auto* original = static_cast<const TWRhythmicSequence*>(item);
    // The texts join this library's symbols.
    auto text = [](const RWCollectableString* p) { return p ? RWCString(*p) : RWCString(); };
    sequence->SetGharana(text(original->GetGharana()));
    sequence->SetComposer(text(original->GetComposer()));
    sequence->SetReporter(text(original->GetReporter()));
    sequence->SetCycle(text(original->GetCycle()));
    sequence->ClearStyles();
    original->GetStyles().forEach(
        [&](RWCollectable* p)
        {
            if (auto* style = dynamic_cast<RWCollectableString*>(p))
                sequence->AddStyle(*style);
        });
    // Only a self-link carries over, pointing the copy at itself; a link to any other item is
    // cleared.
    sequence->SetTrackLink(original->GetTrackLink() == item ? copy : nullptr);
    // The items the cells use come along; the silent stroke becomes this
    // library's.
    RWCollectable* sourceSilence = source ? source->GetDefaultStroke(item->GetFolder()) : nullptr;
    RWCollectable* silence = GetDefaultStroke(target);
    const int count = static_cast<int>(sequence->GetCellCount());
    for (int i = 0; i < count; ++i)
    {
        TWSequencedItem* cell = sequence->GetSequencedItem(i);
        TWRhythmicItem* used = cell->GetItem();
        // Only cells that use an item of the source library are redirected; empty cells and items
        // from elsewhere stay as they are.
        if (!used || !source || used->GetFactory() != source)
            continue;
        TWRhythmicItem* replacement = nullptr;
        // The source's silent stroke maps to this library's default stroke instead of being
        // copied.
        if (used == sourceSilence)
            replacement = dynamic_cast<TWRhythmicItem*>(silence);
        else if (depth < kMaxMoveDepth)
            replacement = MoveItemAt(used, target, used->GetName(), depth + 1);
        if (replacement)
        {
            // The old item drops the sequence as its client before the cell is pointed at the
            // replacement.
            used->RemoveClient(sequence);
            cell->SetItem(replacement);
        }
    }
    // Runs after every cell has been redirected.
    sequence->ImpactChanges();
    if (source && !source->isTrackFactory() && !sequence->GetUnderlyingName().isNull())
    {
        const std::string copied = TWLoopFiles::dragBinaryFileCopy(item->GetUnderlyingPath());
        // When the copy answers an empty name the sequence keeps its underlying name.
        if (!copied.empty())
            sequence->SetUnderlyingName(copied);
    }
    return copy;
}

TWRhythmicItem* TWFactory::DuplicateItem(TWRhythmicItem* item)
{
    // Only items of this library can be duplicated.
    if (!item || item->GetFactory() != this)
        return nullptr;
    TWRhythmicItem* copy = item->Clone();
    if (!copy)
        return nullptr;
    copy->SetName(ProvideUniqueName(item->GetName(), item->GetFolder()));
    AddItem(copy);
    return copy;
}

bool TWFactory::RenameItem(TWRhythmicItem* item, const RWCString& name)
{
    if (!item || item->GetFactory() != this || name.isNull())
        return false;
    // The same name succeeds without touching the sets.
    if (item->GetName() == name)
        return true;
    TWFolder* folder = item->GetFolder();
    // An item without a folder cannot be renamed; a name already used by another item in the
    // folder is refused.
    if (!folder || GetItem(folder->GetFolderPath() + name))
        return false;
    // Leaves and re-enters both sets because they are keyed by path.
    mContainer.GetItems().remove(item);
    folder->GetItems().remove(item);
    item->SetName(name);
    mContainer.GetItems().insert(item);
    folder->GetItems().insert(item);
    return true;
}

TWFactory* TWFactory::MinimalClone(TWInstrument* instrument) const
{
    auto* clone = new TWFactory(instrument);
    clone->mContainer.SetRhythmic(mContainer.isRhythmic());
    clone->mContainer.SetName(mContainer.GetName());
    auto* root = clone->Adopt(new TWRootFolder(clone));
    TWRootFolder* sourceRoot = GetRootFolder();
    // In a rhythmic library the root keeps no name, because its path is empty either way.
    if (sourceRoot && !mContainer.isRhythmic())
        root->SetRootName(sourceRoot->GetRootName());
    clone->mContainer.GetFolders().insert(root);
    clone->mContainer.GetRoots().insert(root);
    auto* stroke = dynamic_cast<TWRhythmicItem*>(GetDefaultStroke(sourceRoot));
    // The clone is another library, so MoveItem makes a copy through CopyIn; a null stroke gives
    // no copy and no default stroke is set.
    if (TWRhythmicItem* copied = clone->MoveItem(stroke, root, ""))
    {
        if (clone->mContainer.isRhythmic())
            clone->mContainer.SetDefaultStroke(copied);
        else
            root->SetDefaultStroke(copied);
    }
    // Only items held directly by the first root are copied, along with the items their cells use;
    // when the default stroke is among them, MoveItem answers the copy already made instead of
    // making a second one.
    if (sourceRoot)
        for (RWCollectable* p : sourceRoot->GetItems().items())
            if (auto* item = dynamic_cast<TWRhythmicItem*>(p))
                clone->MoveItem(item, root, "");
    return clone;
}
