/*
 * Tests the components manager's instrument set and the per-instrument libraries it builds. A
 * fresh manager makes nineteen instruments in alias-dictionary order, each with one part named
 * Main and one library holding a single folder and the silent stroke S. The tests check that
 * layout, the alias lookups, instrument copies made by GetNewInstrument, Clear, the process-wide
 * manager and adding parts by name. UserFolderTest gives every test its own temporary user folder.
 */
#include "ModelTestSupport.h"

#include "model/TWComponentsMgr.h"
#include "model/TWFactory.h"
#include "model/TWFolder.h"
#include "model/TWInstrument.h"
#include "model/TWInstrumentAlias.h"
#include "model/TWInstrumentPart.h"
#include "model/TWMelodicStroke.h"

#include <memory>
#include <set>

namespace
{
    // Only the temporary user folder is needed, so the fixture adds nothing.
    class ComponentsTest : public UserFolderTest
    {
    };

    TEST_F(ComponentsTest, AFreshStartHasTheNineteenInstrumentsEachWithOneSilentLibrary)
    {
        TWComponentsMgr mgr;
        const std::vector<TWInstrument*> instruments = mgr.GetInstruments();
        // One instrument per alias.
        ASSERT_EQ(instruments.size(), 19u);
        const std::vector<TWInstrumentAlias*> aliases = mgr.GetAliases();
        ASSERT_EQ(aliases.size(), 19u);
        std::set<std::string> names;
        for (std::size_t i = 0; i < instruments.size(); ++i)
        {
            TWInstrument* instrument = instruments[i];
            SCOPED_TRACE(instrument->GetName().str());
            names.insert(instrument->GetName().str());
            // Made in the order of the alias dictionary.
            EXPECT_EQ(instrument->GetName(), aliases[i]->GetInstrumentName());
            // Each instrument's index is its position in that order.
            EXPECT_EQ(instrument->GetIndex(), static_cast<int>(i));
            // Only Audio is an audio instrument; every other one is a GM instrument.
            const bool audio = instrument->GetName() == "Audio";
            EXPECT_EQ(dynamic_cast<TWAudioInstrument*>(instrument) != nullptr, audio);
            EXPECT_EQ(dynamic_cast<TWGMInstrument*>(instrument) != nullptr, !audio);
            EXPECT_EQ(instrument->isA(), 302);
            EXPECT_TRUE(instrument->isRhythmic());
            EXPECT_EQ(instrument->GetOption(), 1);

            ASSERT_EQ(instrument->GetParts().entries(), 1u);
            const TWInstrumentPart* main = instrument->GetMainInstrumentPart();
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->GetName(), "Main");
            EXPECT_EQ(main->GetShort(0), 0);
            EXPECT_EQ(main->GetShort(1), 127);
            EXPECT_EQ(main->GetShort(2), 0);
            EXPECT_FALSE(main->GetFlag());
            EXPECT_EQ(main->GetNewerInt(2), -1);

            // One library per instrument; its container is named after the instrument and holds
            // one root, one folder and one item.
            ASSERT_EQ(instrument->GetFactories().entries(), 1u);
            const TWFactory* factory = instrument->GetFactory();
            ASSERT_NE(factory, nullptr);
            EXPECT_EQ(factory->GetVersionTag(), "QN312");
            const TWContainer& container = factory->GetContainer();
            EXPECT_TRUE(container.isRhythmic());
            EXPECT_EQ(container.GetName(), instrument->GetName());
            EXPECT_EQ(container.GetRoots().entries(), 1u);
            EXPECT_EQ(container.GetFolders().entries(), 1u);
            ASSERT_EQ(container.GetItems().entries(), 1u);
            const TWRootFolder* root = factory->GetRootFolder();
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->GetFolderPath(), "");
            EXPECT_EQ(root->GetRootName(), "Root");
            // That one item is the silent stroke S, kept in the root folder and reachable by path,
            // as the folder's default stroke and as the container's.
            auto* silence = dynamic_cast<TWMelodicStroke*>(container.GetDefaultStroke());
            ASSERT_NE(silence, nullptr);
            EXPECT_EQ(silence->GetName(), "S");
            EXPECT_EQ(silence->GetAlias(nullptr), "Silence");
            EXPECT_EQ(silence->GetText(0), "-");
            EXPECT_EQ(silence->GetText(1), "D");
            EXPECT_EQ(silence->GetFolder(), root);
            EXPECT_EQ(factory->GetItem("S"), silence);
            EXPECT_EQ(factory->GetDefaultStroke(root), silence);
            EXPECT_TRUE(root->GetItems().contains(silence));
            // Only Duggis and Tumbi are exclusive.
            EXPECT_EQ(instrument->isExclusive(), instrument->GetName() == "Duggis" || instrument->GetName() == "Tumbi");
        }
        const std::set<std::string> expected = { "GM",          "Audio",  "Tabla",    "Dholak", "Manjeera",
                                                 "Dhol",        "Bells",  "Gunghroo", "Duff",   "Duggis",
                                                 "Tambourines", "Chimta", "Tumbi",    "Ghatam", "Tanpura",
                                                 "Drums",       "Bass",   "Guitar",   "General" };
        EXPECT_EQ(names, expected);
    }

    TEST_F(ComponentsTest, AliasesLeadToTheirInstruments)
    {
        TWComponentsMgr mgr;
        const TWInstrumentAlias* gm = mgr.GetInstrumentAlias("GM");
        ASSERT_NE(gm, nullptr);
        EXPECT_TRUE(gm->GetFirstFlag());
        EXPECT_TRUE(gm->GetSecondFlag());
        const TWInstrumentAlias* tabla = mgr.GetInstrumentAlias("Tabla");
        ASSERT_NE(tabla, nullptr);
        EXPECT_EQ(tabla->GetFamily(), "GM");
        EXPECT_TRUE(tabla->GetFirstFlag());
        EXPECT_FALSE(tabla->GetSecondFlag());
        // A name with no alias answers null here and in the instrument lookups below.
        EXPECT_EQ(mgr.GetInstrumentAlias("Sitar"), nullptr);

        EXPECT_EQ(mgr.GetAbsoluteInstrument("Tabla")->GetName(), "Tabla");
        EXPECT_EQ(mgr.GetInstrument("Audio")->GetName(), "Audio");
        EXPECT_EQ(mgr.GetInstrument("Sitar"), nullptr);

        // GetNewInstrument returns a fresh instrument, here held by unique_ptr, with its own main
        // part but no library and index -1.
        std::unique_ptr<TWInstrument> copy(mgr.GetNewInstrument("Dholak"));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy.get(), mgr.GetInstrument("Dholak"));
        EXPECT_NE(dynamic_cast<TWGMInstrument*>(copy.get()), nullptr);
        EXPECT_EQ(copy->GetName(), "Dholak");
        EXPECT_EQ(copy->GetFactory(), nullptr);
        ASSERT_NE(copy->GetMainInstrumentPart(), nullptr);
        EXPECT_NE(copy->GetMainInstrumentPart(), mgr.GetInstrument("Dholak")->GetMainInstrumentPart());
        EXPECT_EQ(copy->GetIndex(), -1);
        EXPECT_EQ(mgr.GetNewInstrument("Sitar"), nullptr);

        // Clear empties the manager, after which lookups answer null.
        mgr.Clear();
        EXPECT_EQ(mgr.GetInstrumentCount(), 0u);
        EXPECT_EQ(mgr.GetInstrument("Tabla"), nullptr);
    }

    TEST_F(ComponentsTest, TheProcessWideManagerExists)
    {
        TWComponentsMgr* mgr = GetComponentsMgr();
        // Repeated calls give the same manager, which already holds all nineteen instruments and
        // no current library.
        EXPECT_EQ(mgr, GetComponentsMgr());
        EXPECT_EQ(mgr->GetInstrumentCount(), 19u);
        EXPECT_EQ(mgr->GetCurrentFactory(), nullptr);
    }

    TEST_F(ComponentsTest, AnInstrumentPartIsAddedOncePerName)
    {
        TWGMInstrument instrument("Sitar");
        // Parts are unique by name: a second Main is refused with null whatever its values, while
        // a new name is added.
        ASSERT_NE(instrument.AddInstrumentPart("Main", 0, 127, 0, false), nullptr);
        EXPECT_EQ(instrument.AddInstrumentPart("Main", 1, 2, 3, true), nullptr);
        EXPECT_NE(instrument.AddInstrumentPart("Chikari", 1, 2, 3, true), nullptr);
        EXPECT_EQ(instrument.GetParts().entries(), 2u);
    }
} // namespace
