/*
 * Tests the note table, reading notes and strokes from persisted text, and the shared symbol
 * tables. NotesTest::Read restores objects into mArena under a reading-version tag and records in
 * mGood whether the stream failed. Notes read from a stream are swapped for canonical table
 * entries, and the shift applied depends on the tag in force when ReplaceByCurrentNote runs.
 * StrokesTest clears the strokes manager before and after each test, because the tables it checks
 * are kept apart from the arena's objects.
 */
#include "ModelTestSupport.h"

#include "model/TWObjectArena.h"
#include "model/TWSound.h"
#include "model/TWStroke.h"
#include "model/TWStrokesManager.h"
#include "model/TWSwarManager.h"
#include "model/TWSymbolManager.h"
#include "persist/RWCollectableInt.h"
#include "persist/RWCollectableString.h"
#include "persist/RWGraphIO.h"
#include "persist/RWOrdered.h"
#include "persist/RWReadingVersion.h"
#include "persist/RWpistream.h"

namespace
{
    class NotesTest : public UserFolderTest
    {
    protected:
        // The tag is active only during the restore, and mGood is set from the stream's state once
        // the restore ends. Callers that replace notes afterwards open their own scope.
        RWCollectable* Read(const std::string& text, const char* tag)
        {
            RWReadingVersionScope scope(tag);
            std::istringstream in(text);
            RWpistream s(in);
            RWCollectable* p = TWRestoreObjects(s, mArena);
            mGood = !s.fail();
            return p;
        }
        // The arena owns every restored object. Calling DestroyAll shows which tables do not
        // depend on these objects.
        TWObjectArena mArena;
        bool mGood = false;
    };

    TEST_F(NotesTest, TheTableHoldsOneCanonicalNotePerIndex)
    {
        TWSwarManager* notes = GetSwarManager();
        notes->CreateAllNotes();
        // The table holds 132 notes, with index = (octave + 5) * 12 + position - 1. Index 0 is
        // octave -5, position 1, and index 131 is octave 5, position 12.
        for (unsigned long i = 0; i < 132; ++i)
        {
            const TWSwar* note = notes->GetNote(i);
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->GetIndex(), i);
            EXPECT_EQ((note->GetOctave() + 5) * 12 + note->GetPosition() - 1, static_cast<long>(i));
            const int p = note->GetPosition();
            // Positions 2, 4, 9 and 11 are komal, and position 7 is tivra.
            EXPECT_EQ(note->isKomal(), p == 2 || p == 4 || p == 9 || p == 11) << i;
            EXPECT_EQ(note->isTivra(), p == 7) << i;
        }
        EXPECT_EQ(notes->GetNote(0)->GetOctave(), -5);
        EXPECT_EQ(notes->GetNote(131)->GetOctave(), 5);
        EXPECT_EQ(notes->GetNote(131)->GetPosition(), 12);
        // Index 132 is one past the end of the table.
        EXPECT_EQ(notes->GetNote(132), nullptr);
    }

    TEST_F(NotesTest, ALegacyNoteIsReadAndReplacedByTheShiftedCanonicalNote)
    {
        // Legacy layout: object, object, komal, index, object, position, octave,
        // object, tivra, object, object.
        const std::string text = WriteText(
            [](RWvostream& s)
            {
                s << ':' << static_cast<unsigned short>(160) << '{';
                RWCollectableInt(1).saveAsNewObject(s);
                RWCollectableString("x").saveAsNewObject(s);
                s << 1 << 3ul;
                RWCollectableInt(2).saveAsNewObject(s);
                s << static_cast<short>(4) << static_cast<short>(-2);
                RWCollectableInt(3).saveAsNewObject(s);
                s << 0;
                RWCollectableInt(4).saveAsNewObject(s);
                RWCollectableInt(5).saveAsNewObject(s);
                s << '}';
            });
        // This outer scope keeps QN1 in force after Read returns, so ReplaceByCurrentNote applies
        // the legacy shift.
        RWReadingVersionScope scope("QN1");
        auto* legacy = dynamic_cast<TWSwar*>(Read(text, "QN1"));
        ASSERT_TRUE(mGood);
        ASSERT_NE(legacy, nullptr);
        EXPECT_TRUE(legacy->isKomal());
        EXPECT_FALSE(legacy->isTivra());
        EXPECT_EQ(legacy->GetIndex(), 3u);
        EXPECT_EQ(legacy->GetPosition(), 4);
        EXPECT_EQ(legacy->GetOctave(), -2);
        TWSwar* canonical = GetSwarManager()->ReplaceByCurrentNote(legacy);
        // The legacy index 3 is shifted by 36, giving canonical note 39, which also matches (-2 +
        // 5) * 12 + 4 - 1.
        EXPECT_EQ(canonical, GetSwarManager()->GetNote(39));
        // The replaced legacy note stays reachable through GetPreviousNote at the canonical index.
        ASSERT_NE(GetSwarManager()->GetPreviousNote(39), nullptr);
        EXPECT_EQ(GetSwarManager()->GetPreviousNote(39)->GetOctave(), -2);
    }

    TEST_F(NotesTest, ReplacementFollowsTheTagOfTheFileBeingRead)
    {
        struct Case
        {
            const char* tag;
            unsigned long index;
            long expected;
        };
        // An expected value of -1 means no canonical note. Legacy tags shift the index by 36, so
        // 95 maps to 131 and 96 falls past the table. QN300 and QN313 keep the index, and
        // out-of-range indices give null.
        const Case cases[] = {
            { "", 0, 36 },                           // a legacy note: octave -2, Sa
            { "QN1", 95, 131 },   { "QN1", 96, -1 }, // beyond the table after the shift
            { "QN300", 0, 0 },    { "QN313", 131, 131 },
            { "QN313", 132, -1 }, { "QN313", static_cast<unsigned long>(-20), -1 },
        };
        TWSwarManager* notes = GetSwarManager();
        for (const auto& c : cases)
        {
            // Each failure is labelled with its tag and index.
            SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.index));
            const std::string text = WriteText(
                [&](RWvostream& s)
                {
                    s << ':' << static_cast<unsigned short>(160) << '{' << c.index << static_cast<short>(1)
                      << static_cast<short>(0) << 0 << 0 << '}';
                });
            // The current layout is read from QN300 on; the legacy cases only
            // need the shift, so a current-layout note is read under QN313.
            auto* note = dynamic_cast<TWSwar*>(Read(text, "QN313"));
            ASSERT_NE(note, nullptr);
            // The tag in force at replacement decides the shift, not the QN313 tag used while
            // reading.
            RWReadingVersionScope scope(c.tag);
            TWSwar* canonical = notes->ReplaceByCurrentNote(note);
            if (c.expected < 0)
                EXPECT_EQ(canonical, nullptr);
            else
                EXPECT_EQ(canonical, notes->GetNote(static_cast<unsigned long>(c.expected)));
        }
    }

    // Stroke counts start at zero, and no strokes are left over for later tests.
    class StrokesTest : public NotesTest
    {
    protected:
        void SetUp() override
        {
            NotesTest::SetUp();
            GetStrokesManager()->Clear();
        }
        void TearDown() override
        {
            GetStrokesManager()->Clear();
            NotesTest::TearDown();
        }
    };

    // first and second hold equal values (2, 3) in separate objects, and third differs (4).
    // Reading them gives 2 strokes, 1 duplicate and 1 sound.
    TEST_F(StrokesTest, EqualTunedStrokesReadFromAFileAreHeldOnce)
    {
        TWSound dha;
        RWCollectableString name("Dha");
        dha.mMembers[0] = &name;
        RWCollectableInt a(2), b(3), a2(2), b2(3), c(4);
        TWTunedStroke first, second, third;
        for (TWTunedStroke* s : { &first, &second, &third })
            s->mSound = &dha;
        first.mValues[0] = &a;
        first.mValues[1] = &b;
        second.mValues[0] = &a2;
        second.mValues[1] = &b2;
        third.mValues[0] = &a;
        third.mValues[1] = &c;
        first.mNote = second.mNote = third.mNote = GetSwarManager()->GetNote(60);
        RWOrdered list;
        list.insert(&first);
        list.insert(&second);
        list.insert(&third);
        const std::string text = rwSaveToString(&list);

        auto* read = dynamic_cast<RWOrdered*>(Read(text, "QN313"));
        ASSERT_TRUE(mGood);
        ASSERT_NE(read, nullptr);
        TWStrokesManager* strokes = GetStrokesManager();
        EXPECT_EQ(strokes->GetStrokeCount(), 2u);
        EXPECT_EQ(strokes->GetDuplicateCount(), 1u);
        EXPECT_EQ(strokes->GetSoundCount(), 1u);
        // The note read is the canonical one.
        EXPECT_EQ(static_cast<TWTunedStroke*>(read->at(0))->mNote, GetSwarManager()->GetNote(60));

        // Lookup is by sound name, the two values and the note. A different note or an unknown
        // sound finds nothing.
        TWAudibleStroke* shared = strokes->GetTunedStroke("Dha", 2, 3, GetSwarManager()->GetNote(60));
        ASSERT_NE(shared, nullptr);
        EXPECT_TRUE(shared->isEqual(read->at(0)));
        EXPECT_TRUE(shared->isEqual(read->at(1)));
        // Adding an existing combination returns the shared stroke. A sound not in the table gives
        // nullptr. An empty name with a null note gives the placeholder.
        EXPECT_EQ(strokes->AddTunedStroke("Dha", 2, 3, GetSwarManager()->GetNote(60)), shared);
        EXPECT_EQ(strokes->GetTunedStroke("Dha", 2, 3, GetSwarManager()->GetNote(61)), nullptr);
        EXPECT_EQ(strokes->GetTunedStroke("Na", 2, 3, GetSwarManager()->GetNote(60)), nullptr);
        EXPECT_EQ(strokes->AddTunedStroke("Na", 2, 3, GetSwarManager()->GetNote(60)), nullptr);
        EXPECT_EQ(strokes->AddTunedStroke("", 0, 0, nullptr), strokes->GetPlaceholder());
        TWStroke* added = strokes->AddTunedStroke("Dha", 9, 9, GetSwarManager()->GetNote(1));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(strokes->GetTunedStroke("Dha", 9, 9, GetSwarManager()->GetNote(1)), added);

        // The table outlives the file's objects.
        mArena.DestroyAll();
        // The shared stroke is still found and named after the arena's objects are destroyed.
        EXPECT_EQ(strokes->GetTunedStroke("Dha", 2, 3, GetSwarManager()->GetNote(60)), shared);
        EXPECT_EQ(shared->GetName(), "Dha");
    }

    // The embedded note carries index 140, past the 132-entry table. The read fails and no stroke
    // is registered.
    TEST_F(StrokesTest, ATunedStrokeWithANoteOutsideTheTableIsBadData)
    {
        const std::string text = WriteText(
            [](RWvostream& s)
            {
                s << ':' << static_cast<unsigned short>(161) << '{' << static_cast<RWCollectable*>(nullptr)
                  << static_cast<RWCollectable*>(nullptr) << static_cast<RWCollectable*>(nullptr);
                s << ':' << static_cast<unsigned short>(160) << '{' << 140ul << static_cast<short>(1)
                  << static_cast<short>(0) << 0 << 0 << '}' << '}';
            });
        Read(text, "QN313");
        EXPECT_FALSE(mGood);
        EXPECT_EQ(GetStrokesManager()->GetStrokeCount(), 0u);
    }

    // One sound used by a left and a right stroke is counted once in each side's table and once in
    // the overall sound table.
    TEST_F(StrokesTest, LeftAndRightSoundsGoToTheirTables)
    {
        TWSound na;
        RWCollectableString name("Na");
        na.mMembers[0] = &name;
        TWLeftStroke left;
        TWRightStroke right;
        left.mSound = right.mSound = &na;
        RWOrdered list;
        list.insert(&left);
        list.insert(&right);
        ASSERT_NE(Read(rwSaveToString(&list), "QN313"), nullptr);
        TWStrokesManager* strokes = GetStrokesManager();
        EXPECT_EQ(strokes->GetLeftSoundCount(), 1u);
        EXPECT_EQ(strokes->GetRightSoundCount(), 1u);
        EXPECT_EQ(strokes->GetSoundCount(), 1u);
        EXPECT_EQ(strokes->GetStrokeCount(), 2u);
    }

    // Symbols are shared per kind: equal text returns the same pointer, but another kind gets its
    // own. Kinds 7 and -1 are refused with nullptr.
    TEST(SymbolManager, SharesEqualTextsPerKind)
    {
        TWSymbolManager symbols;
        RWCollectableString* teental = symbols.AddSymbol(TWSymbolManager::Cycle, "Teental");
        ASSERT_NE(teental, nullptr);
        EXPECT_EQ(symbols.AddSymbol(TWSymbolManager::Cycle, "Teental"), teental);
        EXPECT_NE(symbols.AddSymbol(TWSymbolManager::Style, "Teental"), teental);
        EXPECT_EQ(symbols.AddSymbol(7, "x"), nullptr);
        EXPECT_EQ(symbols.AddSymbol(-1, "x"), nullptr);
        RWCollectableString read("Teental");
        // AddSymbolRef returns the held equal string if there is one. Otherwise it keeps and
        // returns the one passed in.
        EXPECT_EQ(symbols.AddSymbolRef(TWSymbolManager::Cycle, &read), teental);
        RWCollectableString fresh("Jhaptal");
        EXPECT_EQ(symbols.AddSymbolRef(TWSymbolManager::Cycle, &fresh), &fresh);
        EXPECT_EQ(symbols.GetSymbolsSet(TWSymbolManager::Cycle).entries(), 2u);
        symbols.AddSymbol(TWSymbolManager::SoundName, "Dha");
        // Kind 42 gives back the same set as SoundName.
        EXPECT_EQ(&symbols.GetSymbolsSet(42), &symbols.GetSymbolsSet(TWSymbolManager::SoundName));
        EXPECT_EQ(symbols.GetAllSymbols(6).size(), 1u);
        symbols.Clear();
        EXPECT_TRUE(symbols.GetSymbolsSet(TWSymbolManager::Cycle).isEmpty());
    }
} // namespace
