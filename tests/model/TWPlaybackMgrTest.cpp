/*
 * Exercises TWPlaybackMgr, which on construction builds the built-in instrument table and then
 * merges user patches read from Instruments.dat in the fixture's data folder. Lookups go by a
 * bank, sub-bank and slot key or by name. A user entry that carries a built-in key replaces that
 * entry where it stands, and any other user entry is inserted by name. The fixture writes the file
 * as a collectable string tag followed by an RWOrdered of patches, and each test reads it back
 * through a new manager. SavePatches writes only the user list and returns false rather than
 * overwrite a file that did not load fully.
 */
#include "ModelTestSupport.h"

#include "model/TWBuiltinInstruments.h"
#include "model/TWPlaybackMgr.h"
#include "persist/RWCollectableString.h"
#include "persist/RWOrdered.h"

#include <filesystem>

namespace
{
    class PlaybackMgrTest : public UserFolderTest
    {
    protected:
        // Each TWPlaybackMgr constructed in a test reads this file, so writing it before
        // construction sets what the manager loads.
        std::string PatchesPath() const { return DataPath("Instruments.dat"); }

        // Only the name, bank and slot vary. Every other field differs from the built-in values
        // (program -1, empty plugin folder and extension), so a test can tell a loaded user entry
        // from a built-in one.
        static TWMIDIPatch Patch(const char* name, short bank, short slot)
        {
            TWMIDIPatch patch;
            patch.SetName(name);
            patch.mBank = bank;
            patch.mSlot = slot;
            patch.mEngineName = "MyEngine";
            patch.mDrumKit = true;
            patch.mProgram = 5;
            patch.mPluginFolder = "/opt/engines/";
            patch.mPluginExtension = ".so";
            patch.mPhoto = "Tabla";
            return patch;
        }

        // "Instruments.dat" with the tag and the entries, written field by field.
        void WritePatches(const char* tag, const std::vector<TWMIDIPatch>& patches)
        {
            // The tag and the list go into one stream in that order. The list holds pointers to
            // the caller's patches, which stay alive because the save finishes inside this call.
            WriteFile(PatchesPath(), WriteText(
                                         [&](RWvostream& s)
                                         {
                                             RWCollectableString(tag).recursiveSaveOn(s);
                                             RWOrdered list;
                                             for (const auto& p : patches)
                                                 list.insert(const_cast<TWMIDIPatch*>(&p));
                                             list.recursiveSaveOn(s);
                                         }));
        }

        // The cast takes every main-list member to be a TWMIDIPatch. The names come out in list
        // order, and the insertion tests index into that order.
        static std::vector<std::string> Names(const TWPlaybackMgr& mgr)
        {
            std::vector<std::string> names;
            for (RWCollectable* p : mgr.GetMainList())
                names.push_back(static_cast<TWMIDIPatch*>(p)->mName.str());
            return names;
        }
    };
} // namespace

TEST_F(PlaybackMgrTest, AFreshStartHasTheBuiltinTable)
{
    TWPlaybackMgr mgr;
    // This is asserted rather than expected because the loop below fetches one patch per table row
    // and would read past a shorter list.
    ASSERT_EQ(mgr.GetPatchCount(), 42u);
    EXPECT_EQ(mgr.GetPatch(0)->mName, "Audio");
    std::size_t i = 0;
    for (const auto& b : kBuiltinInstruments)
    {
        const TWMIDIPatch* p = mgr.GetPatch(i++);
        SCOPED_TRACE(b.name);
        EXPECT_EQ(p->mName, b.name);
        EXPECT_EQ(p->mNameCopy, b.name);
        EXPECT_EQ(p->mSlot, b.slot);
        EXPECT_EQ(p->mDrumKit, b.drumKit);
        EXPECT_EQ(p->mEngineName, b.engineName);
        EXPECT_EQ(p->mPhoto, b.photo);
        EXPECT_EQ(p->mBank, 108);
        EXPECT_EQ(p->mSubBank, 0);
        EXPECT_EQ(p->mProgram, -1);
        EXPECT_EQ(p->mPluginFolder, "");
        EXPECT_EQ(p->mPluginExtension, "");
    }
    EXPECT_TRUE(mgr.GetUserList().isEmpty());
}

TEST_F(PlaybackMgrTest, LooksUpByKeyAndByName)
{
    TWPlaybackMgr mgr;
    // The key is bank, sub-bank and slot: 108/0/39 finds Dulcimer, and the same bank and slot
    // under sub-bank 1 finds nothing.
    EXPECT_EQ(mgr.GetMIDIPatch(108, 0, 39)->mName, "Dulcimer");
    EXPECT_EQ(mgr.GetMIDIPatch(108, 1, 39), nullptr);
    struct Case
    {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        { "Guitar", "Guitar" },                              // exact beats "Clean Guitar", which comes first
        { "Strings", "Slow Strings" },                       // first containing the text, in list order
        { "Synth", "Synth Lead" },     { "tabla", nullptr }, // case-sensitive
        { "Flute", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TWMIDIPatch* p = mgr.GetDefaultPatch(c.name);
        if (c.found)
        {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->mName, c.found);
        }
        else
        {
            EXPECT_EQ(p, nullptr);
        }
    }
}

TEST_F(PlaybackMgrTest, UserEntriesOverrideInPlaceOrAreInsertedByName)
{
    // "My Tabla" carries the built-in Tabla key 108/0/30. The other three use bank 109 keys that
    // no built-in has.
    WritePatches("QN313", { Patch("My Tabla", 108, 30), Patch("Banjo", 109, 1), Patch("Zither", 109, 2),
                            Patch("Accordion", 109, 3) });
    TWPlaybackMgr mgr;
    // 42 built-ins, with one replaced in place and three inserted, give 45. The user list still
    // counts all four file entries.
    ASSERT_EQ(mgr.GetPatchCount(), 45u);
    ASSERT_EQ(mgr.GetUserList().entries(), 4u);
    // The built-in Tabla entry is replaced where it stood.
    const std::vector<std::string> names = Names(mgr);
    EXPECT_EQ(names[36], "My Tabla");
    const TWMIDIPatch* tabla = mgr.GetMIDIPatch(108, 0, 30);
    EXPECT_EQ(tabla->mName, "My Tabla");
    EXPECT_EQ(tabla->mEngineName, "MyEngine");
    EXPECT_EQ(tabla->mPluginFolder, "/opt/engines/");
    EXPECT_EQ(tabla->mProgram, 5);
    // Others go before the first entry whose name compares greater, in the
    // order of the file: "Banjo" before "Bansuri", "Zither" at the end and
    // "Accordion" before "Audio", the first greater name of the list.
    EXPECT_EQ(names[0], "Accordion");
    // Two entries named Accordion now coexist: bank 109 marks the user one at 0 and bank 108 the
    // built-in one at 2. A matching name alone therefore neither replaces an entry nor places the
    // new one next to its namesake.
    EXPECT_EQ(mgr.GetPatch(0)->mBank, 109);
    EXPECT_EQ(names[1], "Audio");
    EXPECT_EQ(names[2], "Accordion");
    EXPECT_EQ(mgr.GetPatch(2)->mBank, 108);
    EXPECT_EQ(names[3], "Banjo");
    EXPECT_EQ(names[4], "Bansuri");
    EXPECT_EQ(names.back(), "Zither");
}

TEST_F(PlaybackMgrTest, SavedUserListReadsBack)
{
    {
        TWPlaybackMgr mgr;
        mgr.AddUserPatch(Patch("Banjo", 109, 1));
        ASSERT_TRUE(mgr.SavePatches());
    }
    const std::string first = ReadFile(PatchesPath());
    TWPlaybackMgr mgr;
    // Only the user list was saved, so the reload gives the 42 built-ins plus Banjo.
    EXPECT_EQ(mgr.GetPatchCount(), 43u);
    const TWMIDIPatch* banjo = mgr.GetDefaultPatch("Banjo");
    ASSERT_NE(banjo, nullptr);
    EXPECT_EQ(banjo->mBank, 109);
    EXPECT_TRUE(banjo->mDrumKit);
    EXPECT_EQ(banjo->mPluginExtension, ".so");
    ASSERT_TRUE(mgr.SavePatches());
    // A second save of what was loaded gives the same bytes, so load and save agree on every field
    // written.
    EXPECT_EQ(ReadFile(PatchesPath()), first);
}

// The patch count shows how much each file gave: 42 means nothing was taken, and 43 means only
// Banjo was.
TEST_F(PlaybackMgrTest, NewerDamagedOrForeignFilesAddNothingAndAreNotOverwritten)
{
    const std::string good = WriteText(
        [](RWvostream& s)
        {
            RWCollectableString("QN313").recursiveSaveOn(s);
            RWOrdered list;
            TWMIDIPatch a = Patch("Banjo", 109, 1), b = Patch("Zither", 109, 2);
            list.insert(&a);
            list.insert(&b);
            list.recursiveSaveOn(s);
        });
    struct Case
    {
        std::string name;
        std::string text;
        std::size_t patches;
        bool complete;
    };
    std::vector<Case> cases = {
        { "newer tag", WriteText([](RWvostream& s) { RWCollectableString("QN314").recursiveSaveOn(s); }), 42, false },
        { "garbage", "not a model file", 42, false },
        { "unknown class",
          WriteText(
              [](RWvostream& s)
              {
                  RWCollectableString("QN313").recursiveSaveOn(s);
                  // A hand-written record with class id 999 after the tag, the unknown class of
                  // this case.
                  s << ':' << static_cast<unsigned short>(999) << '{';
              }),
          42, false },
        { "bad reference",
          WriteText(
              [](RWvostream& s)
              {
                  RWCollectableString("QN313").recursiveSaveOn(s);
                  // A back reference to object 7, where no object was written before it.
                  s << '@' << 7;
              }),
          42, false },
    };
    // A damaged second entry keeps the first.
    cases.push_back({ "second entry cut", good.substr(0, good.rfind("Zither")), 43, false });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(PatchesPath(), c.text);
        TWPlaybackMgr mgr;
        EXPECT_EQ(mgr.GetPatchCount(), c.patches);
        // A file read only in part, or not at all, is never replaced, and the byte comparison
        // below confirms that it was left untouched.
        EXPECT_FALSE(mgr.SavePatches());
        EXPECT_EQ(ReadFile(PatchesPath()), c.text);
    }
    // A list holding something else than entries: the entries stand.
    WriteFile(PatchesPath(), WriteText(
                                 [](RWvostream& s)
                                 {
                                     RWCollectableString("QN313").recursiveSaveOn(s);
                                     RWOrdered list;
                                     RWCollectableString stranger("stranger");
                                     TWMIDIPatch banjo = Patch("Banjo", 109, 1);
                                     list.insert(&stranger);
                                     list.insert(&banjo);
                                     list.recursiveSaveOn(s);
                                 }));
    TWPlaybackMgr mgr;
    // The string member is passed over, and the Banjo after it still loads: 42 + 1.
    EXPECT_EQ(mgr.GetPatchCount(), 43u);
    EXPECT_EQ(mgr.GetUserList().entries(), 1u);
}

TEST_F(PlaybackMgrTest, EveryPrefixOfTheFileLoadsWithoutHarm)
{
    // One new name and one built-in key: whatever prefix is read, Banjo can add at most one entry,
    // and My Tabla replaces Tabla without adding one. Hence the range is 42 to 43.
    WritePatches("QN313", { Patch("Banjo", 109, 1), Patch("My Tabla", 108, 30) });
    const std::string full = ReadFile(PatchesPath());
    for (std::size_t length = 0; length < full.size(); ++length)
    {
        WriteFile(PatchesPath(), full.substr(0, length));
        TWPlaybackMgr mgr;
        EXPECT_GE(mgr.GetPatchCount(), 42u);
        EXPECT_LE(mgr.GetPatchCount(), 43u);
    }
}

TEST_F(PlaybackMgrTest, NoFileSavesAnEmptyUserList)
{
    TWPlaybackMgr mgr;
    // With no file, saving succeeds and writes an empty user list, which the reload below reads
    // back as empty.
    ASSERT_TRUE(mgr.SavePatches());
    TWPlaybackMgr again;
    EXPECT_EQ(again.GetPatchCount(), 42u);
    EXPECT_TRUE(again.GetUserList().isEmpty());
}

TEST_F(PlaybackMgrTest, PlaybackCallsGiveTheirFixedAnswers)
{
    // The shared manager from the test support. Each call below is pinned to a constant result,
    // and GenerateMIDIFile fails only for a null composition.
    TWPlaybackMgr& mgr = *GetPlaybackMgr();
    EXPECT_TRUE(mgr.StopCurrentComposition());
    EXPECT_TRUE(mgr.PreparePlayback());
    EXPECT_TRUE(mgr.StartPlaybackSession());
    EXPECT_TRUE(mgr.AllNotesOff());
    EXPECT_TRUE(mgr.PlayComposition());
    EXPECT_TRUE(mgr.StopComposition());
    EXPECT_FALSE(mgr.isPlaying());
    EXPECT_FALSE(mgr.isTrackPlaying(0));
    EXPECT_EQ(mgr.SaveMIDIParms(), 0);
    EXPECT_FALSE(mgr.GenerateMIDIFile(nullptr, "x.mid", false));
    RWCollectableString composition("song");
    EXPECT_TRUE(mgr.GenerateMIDIFile(&composition, "x.mid", false));
}
