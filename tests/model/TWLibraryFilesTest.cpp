/*
 * Tests reading and writing instrument libraries through the RW object streams. Current libraries
 * must round trip byte for byte under several version tags. Older layouts, written by hand, must
 * land in today's fields with the right defaults, and old values must be converted. Damaged input
 * must either throw RWxmsg or be read without failing. LibraryFilesTest::Read holds the version
 * tag in a scope, restores one object into an arena, and can then read a trailing string. Obj,
 * Str, Ref and Trailer write the stream shape directly. The numbered comments count objects in
 * write order, which is what a "@n" reference points back to; "@0" is written where there is no
 * object.
 */
#include "ModelTestSupport.h"

#include "LibraryFixture.h"
#include "model/TWBar.h"
#include "model/TWFactory.h"
#include "model/TWFolder.h"
#include "model/TWInstrumentPart.h"
#include "model/TWLibraryContent.h"
#include "model/TWMelodicStroke.h"
#include "model/TWObjectArena.h"
#include "model/TWRhythmicCycle.h"
#include "model/TWSound.h"
#include "model/TWSpecificSequence.h"
#include "model/TWStroke.h"
#include "model/TWSwarManager.h"
#include "persist/RWCollectableInt.h"
#include "persist/RWGraphIO.h"
#include "persist/RWReadingVersion.h"
#include "persist/RWpistream.h"
#include "persist/RWxmsg.h"

namespace
{
    // The fixture keeps restored objects in mArena and records in mGood whether the stream was
    // still good after the last Read.
    class LibraryFilesTest : public UserFolderTest
    {
    protected:
        // Reads one object with `tag` as the file's tag; then, when `trailer`,
        // the string that follows it.
        RWCollectable* Read(const std::string& text, const char* tag, std::string* trailer = nullptr)
        {
            // The tag stays in effect only while this call runs, so every Read can be given its
            // own version.
            RWReadingVersionScope scope(tag);
            std::istringstream in(text);
            RWpistream s(in);
            // The restored objects are placed in mArena.
            RWCollectable* p = TWRestoreObjects(s, mArena);
            if (trailer)
            {
                RWCollectableString end;
                // The trailer is read after the object, so a reader that takes too many or too few
                // fields leaves a wrong trailer; the "END" checks rely on this.
                RWCollectable::recursiveRestoreFrom(s, &end);
                *trailer = end.str();
            }
            // This checks the stream after both reads. If a read throws, this line is never
            // reached and mGood keeps its earlier value.
            mGood = !s.fail();
            return p;
        }
        TWObjectArena mArena;
        bool mGood = false;
    };

    // ":" id "{" ... "}" written by hand.
    void Obj(RWvostream& s, unsigned short id, const std::function<void()>& guts)
    {
        s << ':' << id << '{';
        guts();
        s << '}';
    }
    void Str(RWvostream& s, const char* text)
    {
        // The string is written as a full collectable, so it takes an object number, as the
        // numbered comments count.
        RWCollectableString(text).recursiveSaveOn(s);
    }
    void Ref(RWvostream& s, int number)
    {
        // Refers back to an object already written; 0 is used where there is none.
        s << '@' << number;
    }
    void Trailer(RWvostream& s)
    {
        // A sentinel after the object, which Read hands back as `trailer`.
        Str(s, "END");
    }

    TEST_F(LibraryFilesTest, ALibraryRoundTripsByteForByte)
    {
        struct Case
        {
            const char* tag;
            bool track;
        };
        // Only the "QN313" case gives the fixture a track owner.
        const Case cases[] = { { "QN312", false }, { "QN313", true }, { "QN311", false } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.tag);
            RWCollectableString track("track");
            LibraryFixture fixture(c.track ? &track : nullptr);
            const std::string first = rwSaveToString(&fixture.Instrument());
            auto* read = dynamic_cast<TWInstrument*>(Read(first, c.tag));
            ASSERT_TRUE(mGood);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(rwSaveToString(read), first);
            // The factory of the object read keeps the tag it was read with.
            EXPECT_EQ(read->GetFactory()->GetVersionTag(), c.tag);
        }
    }

    TEST_F(LibraryFilesTest, EqualBarMarksOfACycleAllSurviveASave)
    {
        // Two taalis at one position, as an older editor could leave them.
        LibraryFixture fixture;
        auto* teental =
            dynamic_cast<TWRhythmicCycle*>(fixture.Instrument().GetFactory()->GetItem("Loops\\Cycles\\Teental"));
        ASSERT_NE(teental, nullptr);
        // A second mark equal to one already in the fixture's cycle, which holds 3.
        auto* twin = fixture.Instrument().GetFactory()->Adopt(new TWTali(LMFraction(1, 4)));
        teental->GetBarMarks().insert(twin);
        ASSERT_EQ(teental->GetBarMarks().entries(), 4u);
        const std::string first = rwSaveToString(&fixture.Instrument());

        auto* read = dynamic_cast<TWInstrument*>(Read(first, "QN312"));
        ASSERT_TRUE(mGood);
        ASSERT_NE(read, nullptr);
        auto* back = dynamic_cast<TWRhythmicCycle*>(read->GetFactory()->GetItem("Loops\\Cycles\\Teental"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetBarMarks().entries(), 4u);
        EXPECT_EQ(rwSaveToString(read), first);
        // The same object twice is still one mark.
        back->GetBarMarks().insert(back->GetBarMarks().find(twin));
        EXPECT_EQ(back->GetBarMarks().entries(), 4u);
    }

    TEST_F(LibraryFilesTest, AReadLibraryHoldsWhatWasWritten)
    {
        LibraryFixture fixture;
        auto* read = dynamic_cast<TWAudioInstrument*>(Read(rwSaveToString(&fixture.Instrument()), "QN312"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetName(), "Tabla");
        EXPECT_FALSE(read->isExclusive());
        TWFactory* f = read->GetFactory();
        ASSERT_NE(f, nullptr);
        // The fixture's library holds five folders, the root included.
        EXPECT_EQ(f->GetContainer().GetFolders().entries(), 5u);
        TWFolder* cycles = f->GetFolder("Loops\\Cycles\\");
        ASSERT_NE(cycles, nullptr);
        EXPECT_EQ(cycles->GetFactory(), f);

        // The silent stroke stays the default stroke.
        auto* silence = dynamic_cast<TWMelodicStroke*>(f->GetContainer().GetDefaultStroke());
        ASSERT_NE(silence, nullptr);
        EXPECT_EQ(silence->GetName(), "S");
        EXPECT_EQ(silence->GetAlias(nullptr), "Silence");
        EXPECT_EQ(silence->GetText(0), "-");
        EXPECT_EQ(silence->GetText(1), "D");
        EXPECT_EQ(f->GetItem("S"), silence);
        EXPECT_TRUE(f->GetRootFolder()->GetItems().contains(silence));

        auto* teental = dynamic_cast<TWRhythmicCycle*>(f->GetItem("Loops\\Cycles\\Teental"));
        ASSERT_NE(teental, nullptr);
        EXPECT_TRUE(cycles->GetItems().contains(teental));
        EXPECT_EQ(teental->GetUnderlyingName(), "RZ100001.mid");
        EXPECT_EQ(teental->GetClipArea(), LMFraction(1, 2));
        EXPECT_EQ(teental->GetTempoTo(), 180u);
        EXPECT_EQ(teental->GetBarMarks().entries(), 3u);
        const TWKhali khali(LMFraction(1, 2));
        // contains() matches by value, so a stack mark built at 1/2 finds the stored one.
        EXPECT_TRUE(teental->GetBarMarks().contains(&khali));
        ASSERT_EQ(teental->GetStyles().entries(), 2u);
        EXPECT_EQ(teental->GetItemVersion(), "QN3000");
        // Texts are shared through the library's symbols.
        EXPECT_EQ(f->GetSymbolManager().GetSymbolsSet(3).entries(), 2u);
        // Asking for the symbol "Ustad" again returns the object the cycle already uses, so equal
        // texts are shared and not copied.
        EXPECT_EQ(f->GetSymbolManager().AddSymbol(1, "Ustad"), teental->GetComposer());

        auto* main = dynamic_cast<TWRhythmicCycle*>(f->GetItem("Main"));
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(main->GetCellCount(), 9u);
        EXPECT_EQ(main->GetTotalDuration(), LMFraction(1));
        EXPECT_EQ(main->GetSequencedItem(2)->GetDuration(), LMFraction(1, 6));
        EXPECT_EQ(main->GetSequencedItem(5)->GetDuration(), LMFraction(1, 24));
        EXPECT_EQ(main->GetSequencedItem(3)->GetOwner(), main);
        int first = 0, last = 0;
        // first and last are out parameters; for the teental instance asked for, they come back as
        // cells 2 to 4.
        ASSERT_TRUE(main->GetInstanceBoundaries(teental, 1, first, last));
        EXPECT_EQ(first, 2);
        EXPECT_EQ(last, 4);
        // Every item a cell refers to lists the sequence as a client.
        EXPECT_NE(teental->GetClients().index(main), RW_NPOS);
        EXPECT_NE(silence->GetClients().index(main), RW_NPOS);
        EXPECT_NE(silence->GetClients().index(teental), RW_NPOS);

        const TWSpecificSequence* specific = main->GetSequencedItem(0)->GetSpecific();
        ASSERT_NE(specific, nullptr);
        EXPECT_EQ(specific->mValues[3], 6);
        EXPECT_EQ(specific->mText, "glide");
        EXPECT_NE(dynamic_cast<TWLeftStroke*>(specific->mLeft), nullptr);

        RWOrdered& extra = f->GetContainer().GetExtraList();
        ASSERT_EQ(extra.entries(), 11u);
        auto* any = dynamic_cast<TWAnyStroke*>(extra.at(0));
        ASSERT_NE(any, nullptr);
        EXPECT_EQ(any->mNote, GetSwarManager()->GetNote(50));
        EXPECT_EQ(any->mValueTwo, -3);
        EXPECT_EQ(dynamic_cast<TWStrokeSign*>(extra.at(3))->mValue, 100);
        EXPECT_EQ(dynamic_cast<TWStrokeSign*>(extra.at(4))->mValue, 200);
        EXPECT_EQ(dynamic_cast<TWRaagProperties*>(extra.at(5))->mName, "Yaman");
        EXPECT_EQ(dynamic_cast<TWInstrumentPart*>(read->GetParts().at(0))->GetSounds().entries(), 1u);
    }

    // An instrument as older writers wrote it: `option` says whether the option
    // int is there, `newerInts` whether the parts hold their four newer ints.
    std::string OldInstrument(bool option, bool newerInts)
    {
        // The part fields and container guts follow the order a reader of that age takes them in.
        // Objects are numbered from 2 on because the instrument object itself is the first.
        return WriteText(
            [&](RWvostream& s)
            {
                Obj(s, 302,
                    [&]
                    {
                        Str(s, "Dholak");                 // 2
                        Obj(s, RWClassIDs::ordered, [&] { // 3
                            s << 1ul;
                            Obj(s, 310, [&] {   // 4
                                Str(s, "Main"); // 5
                                s << short(1) << short(120) << short(2);
                                Obj(s, RWClassIDs::ordered, [&] { s << 0ul; }); // 6
                                // Read back as GetValue(2) of 9 and a set flag.
                                s << 7ul << 8ul << 9ul << 1;
                                Ref(s, 0);
                                // Read back in this order: GetNewerInt(2) is 14 and GetNewerInt(3)
                                // is 13.
                                if (newerInts)
                                    s << 11 << 12 << 14 << 13;
                            });
                        });
                        s << 1;
                        // The test expects GetOption() to be 5 when this int is written, and 1
                        // otherwise.
                        if (option)
                            s << 5;
                        // Container guts.
                        s << 1;
                        Str(s, "Dholak");             // 7
                        Obj(s, RWClassIDs::set, [&] { // 8
                            s << 1ul;
                            Obj(s, 110, [&] {                               // 9
                                Str(s, "Root");                             // 10
                                Obj(s, RWClassIDs::set, [&] { s << 0ul; }); // 11
                            });
                        });
                        // The set refers back to the "Root" folder, object 9, instead of writing
                        // it again.
                        Obj(s, RWClassIDs::set,
                            [&]
                            {
                                s << 1ul;
                                Ref(s, 9);
                            });                                     // 12
                        Obj(s, RWClassIDs::set, [&] { s << 0ul; }); // 13
                        Ref(s, 0);
                        Obj(s, RWClassIDs::ordered, [&] { s << 0ul; }); // 14
                    });
                Trailer(s);
            });
    }

    TEST_F(LibraryFilesTest, OlderInstrumentsReadTheirOwnLayouts)
    {
        struct Case
        {
            const char* tag;
            bool option;
            bool newerInts;
        };
        const Case cases[] = {
            { "QN304", false, false }, { "QN306", false, true }, { "QN308", true, true }, { "QN300", false, false }
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.tag);
            std::string trailer;
            auto* instrument = dynamic_cast<TWInstrument*>(Read(OldInstrument(c.option, c.newerInts), c.tag, &trailer));
            ASSERT_TRUE(mGood);
            ASSERT_NE(instrument, nullptr);
            EXPECT_EQ(trailer, "END");
            EXPECT_EQ(instrument->GetOption(), c.option ? 5 : 1);
            const TWInstrumentPart* part = instrument->GetMainInstrumentPart();
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->GetShort(1), 120);
            EXPECT_EQ(part->GetValue(2), 9u);
            EXPECT_TRUE(part->GetFlag());
            // Parts without the newer ints read them as 0, 0, -1, -1.
            const int expected[2][4] = { { 0, 0, -1, -1 }, { 11, 12, 14, 13 } };
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(part->GetNewerInt(i), expected[c.newerInts][i]);
            const TWFactory* factory = instrument->GetFactory();
            ASSERT_NE(factory, nullptr);
            EXPECT_EQ(factory->GetVersionTag(), c.tag);
            // The root folder is found by the empty path.
            EXPECT_NE(factory->GetFolder(""), nullptr);
            // Written back in the current layout.
            const std::string current = rwSaveToString(instrument);
            // After writing in the current layout, reading with "QN313" must keep the option and
            // the converted ints.
            auto* again = dynamic_cast<TWInstrument*>(Read(current, "QN313"));
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->GetOption(), instrument->GetOption());
            EXPECT_EQ(again->GetMainInstrumentPart()->GetNewerInt(3), part->GetNewerInt(3));
        }
    }

    TEST_F(LibraryFilesTest, TheOldestContainerLayoutKeepsTheFoldersAndTheDefaultStroke)
    {
        const std::string text = WriteText(
            [](RWvostream& s)
            {
                Obj(s, 302,
                    [&]
                    {
                        Str(s, "Tabla");                                // 2
                        Obj(s, RWClassIDs::ordered, [&] { s << 0ul; }); // 3
                        s << 1;
                        // Object 4 is an int collectable, the first of several in this layout's
                        // container.
                        RWCollectableInt(1).recursiveSaveOn(s); // 4
                        s << 2 << 3;
                        Str(s, "Tabla"); // 5
                        s << 4ul;
                        // Four objects of id 152, numbered 6 to 9, each made of null references
                        // around three ints.
                        for (int font = 0; font < 4; ++font) // 6..9
                            Obj(s, 152,
                                [&]
                                {
                                    for (int i = 0; i < 5; ++i)
                                        Ref(s, 0);
                                    s << 1 << 0 << 1;
                                    for (int i = 0; i < 7; ++i)
                                        Ref(s, 0);
                                });
                        Str(s, "Bols");               // 10
                        Obj(s, RWClassIDs::set, [&] { // 11
                            s << 1ul;
                            Obj(s, 110, [&] {                               // 12
                                Str(s, "Root");                             // 13
                                Obj(s, RWClassIDs::set, [&] { s << 0ul; }); // 14
                            });
                        });
                        Obj(s, RWClassIDs::set,
                            [&]
                            {
                                s << 1ul;
                                // Refers back to the "Root" folder, object 12.
                                Ref(s, 12);
                            });                       // 15
                        Obj(s, RWClassIDs::set, [&] { // 16
                            s << 1ul;
                            Obj(s, 158, [&] { // 17
                                Ref(s, 12);
                                s << 0;
                                Str(s, "S");                                                      // 18
                                Str(s, "Silence");                                                // 19
                                Str(s, "3.0");                                                    // 20
                                Obj(s, 159, [&] { Obj(s, RWClassIDs::set, [&] { s << 0ul; }); }); // 21, 22
                                for (const char* t : { "-", "D", "", "" })                        // 23..26
                                    Str(s, t);
                            });
                        });
                        // The container's default stroke refers back to the "S" stroke, object 17.
                        Ref(s, 17);
                        RWCollectableInt(5).recursiveSaveOn(s);
                        RWCollectableInt(6).recursiveSaveOn(s);
                        s << 7ul << 8ul;
                        Ref(s, 0);
                        RWCollectableInt(9).recursiveSaveOn(s);
                        RWCollectableInt(10).recursiveSaveOn(s);
                        s << 11ul << 12 << 13 << 14;
                    });
                Trailer(s);
            });
        std::string trailer;
        // The oldest layout is read under the tag "3.0".
        auto* instrument = dynamic_cast<TWInstrument*>(Read(text, "3.0", &trailer));
        ASSERT_TRUE(mGood);
        ASSERT_NE(instrument, nullptr);
        EXPECT_EQ(trailer, "END");
        const TWFactory* factory = instrument->GetFactory();
        ASSERT_NE(factory, nullptr);
        EXPECT_TRUE(factory->GetContainer().isRhythmic());
        EXPECT_EQ(factory->GetContainer().GetName(), "Tabla");
        auto* silence = dynamic_cast<TWMelodicStroke*>(factory->GetItem("S"));
        ASSERT_NE(silence, nullptr);
        EXPECT_EQ(factory->GetContainer().GetDefaultStroke(), silence);
        // The stroke was written with "3.0", yet its item version is expected to read back as
        // "QN3000".
        EXPECT_EQ(silence->GetItemVersion(), "QN3000");
        EXPECT_EQ(factory->GetRootFolder(), silence->GetFolder());

        // Saved in the current layout, it reads back the same.
        const std::string current = rwSaveToString(instrument);
        auto* again = dynamic_cast<TWInstrument*>(Read(current, "QN313"));
        ASSERT_NE(again, nullptr);
        // Comparing the current write with a write of its read-back copy checks that nothing from
        // the old layout is lost or added.
        EXPECT_EQ(rwSaveToString(again), current);
    }

    // A cycle as older writers wrote it, with a single style.
    std::string OldCycle(bool tempoRange, bool displayValue)
    {
        // A cycle body in the older order: one cell, fractions, composer and cycle texts, no
        // gharana or reporter, one style string, tempo 90, then fields that depend on the version.
        return WriteText(
            [&](RWvostream& s)
            {
                Obj(s, 105,
                    [&]
                    {
                        Ref(s, 0);
                        s << 0;
                        Str(s, "Rupak");                  // 2
                        Str(s, "");                       // 3
                        Str(s, "QN310");                  // 4
                        LMFraction(7).recursiveSaveOn(s); // 5
                        Obj(s, RWClassIDs::ordered, [&] { // 6
                            s << 1ul;
                            Obj(s, 111, [&] { // 7
                                Ref(s, 0);
                                s << static_cast<unsigned short>(0);
                                LMFraction(1).recursiveSaveOn(s); // 8
                                Ref(s, 0);
                            });
                        });
                        LMFraction(7).recursiveSaveOn(s);           // 9
                        LMFraction(7).recursiveSaveOn(s);           // 10
                        LMFraction(1).recursiveSaveOn(s);           // 11
                        Str(s, "Ustad");                            // 12 composer
                        Str(s, "Rupak");                            // 13 cycle
                        Ref(s, 0);                                  // gharana
                        Ref(s, 0);                                  // reporter
                        Str(s, "Punjab");                           // 14 single style
                        LMFraction(90).recursiveSaveOn(s);          // 15
                        Obj(s, RWClassIDs::set, [&] { s << 0ul; }); // 16
                        // The tempo range and its list exist only in the newer layouts. The test
                        // expects GetTempoTo() to be 120 when they are written and 0 otherwise.
                        if (tempoRange)
                        {
                            s << 40ul << 120ul;
                            Obj(s, RWClassIDs::ordered, [&] { s << 0ul; }); // 17
                        }
                        // Without this int, the display value reads as 1.
                        if (displayValue)
                            s << 3;
                        Obj(s, RWClassIDs::set,
                            [&]
                            {
                                s << 1ul;
                                // One bar mark at position 0; the test expects exactly one mark.
                                Obj(s, 117, [&] { LMFraction(0).recursiveSaveOn(s); });
                            });
                        LMFraction(1).recursiveSaveOn(s);
                    });
                Trailer(s);
            });
    }

    TEST_F(LibraryFilesTest, OlderSequencesTakeTheSingleStyleAndHaveNoUnderlyingFile)
    {
        struct Case
        {
            const char* tag;
            bool tempoRange;
            bool displayValue;
        };
        const Case cases[] = { { "QN310", true, true }, { "QN308", true, false }, { "QN1", false, false } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.tag);
            TWGMInstrument instrument("Tabla");
            TWFactory* factory = instrument.AddFactory();
            std::string trailer;
            TWRhythmicCycle* cycle = nullptr;
            {
                // Objects read inside this block are tied to `factory`; the block ends the scope
                // before the checks run.
                TWFactory::ReadingScope scope(factory);
                cycle = dynamic_cast<TWRhythmicCycle*>(Read(OldCycle(c.tempoRange, c.displayValue), c.tag, &trailer));
            }
            ASSERT_TRUE(mGood);
            ASSERT_NE(cycle, nullptr);
            EXPECT_EQ(trailer, "END");
            ASSERT_EQ(cycle->GetStyles().entries(), 1u);
            EXPECT_EQ(*static_cast<RWCollectableString*>(cycle->GetStyles().at(0)), "Punjab");
            EXPECT_EQ(cycle->GetUnderlyingName(), "");
            EXPECT_EQ(cycle->GetUnderlyingPath(), "");
            // Older cycles have no clip area, and it reads as -1.
            EXPECT_EQ(cycle->GetClipArea(), LMFraction(-1));
            EXPECT_EQ(cycle->GetTempo(), LMFraction(90));
            EXPECT_EQ(cycle->GetTempoTo(), c.tempoRange ? 120u : 0u);
            EXPECT_EQ(cycle->GetDisplayValue(), c.displayValue ? 3 : 1);
            EXPECT_EQ(cycle->GetBarMarks().entries(), 1u);
            EXPECT_EQ(*cycle->GetComposer(), "Ustad");
            EXPECT_EQ(factory->GetSymbolManager().GetSymbolsSet(3).entries(), 1u);
            EXPECT_EQ(factory->GetSymbolManager().GetSymbolsSet(4).entries(), 1u);
            // The cell read from the stream has the cycle as its owner.
            EXPECT_EQ(cycle->GetSequencedItem(0)->GetOwner(), cycle);
        }
    }

    TEST_F(LibraryFilesTest, OldestSpecificSequencesKeepTheirValues)
    {
        const std::string text = WriteText(
            [](RWvostream& s)
            {
                Obj(s, 157,
                    [&]
                    {
                        Str(s, "meend");
                        Ref(s, 0);
                        Ref(s, 0);
                        // The test expects mFirst 700 and mSecond 800 from these four values.
                        s << 5 << 700ul << 6 << 800ul;
                        Ref(s, 0);
                    });
                Trailer(s);
            });
        std::string trailer;
        auto* specific = dynamic_cast<TWSpecificSequence*>(Read(text, "QN1", &trailer));
        ASSERT_NE(specific, nullptr);
        EXPECT_EQ(trailer, "END");
        EXPECT_EQ(specific->mFirst, 700);
        EXPECT_EQ(specific->mSecond, 800);
        // Written in the current layout, read back unchanged.
        auto* again = dynamic_cast<TWSpecificSequence*>(Read(rwSaveToString(specific), "QN313"));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->mFirst, 700);
        EXPECT_EQ(again->mSecond, 800);
        // The oldest layout has no text, so after the round trip it is empty.
        EXPECT_EQ(again->mText, "");
    }

    TEST(AnyStroke, OlderValuesMoveToTheCurrentScale)
    {
        // The cases fit this rule: the size is divided by four, rounded up and capped at 30, and
        // the sign is kept. So 5 gives 2 and 121 gives 30. INT32_MIN must give -30 and not
        // overflow.
        const std::pair<int, int> cases[] = { { 0, 0 },    { 1, 1 },    { 4, 1 },       { 5, 2 },          { -5, -2 },
                                              { 120, 30 }, { 121, 30 }, { -1000, -30 }, { INT32_MIN, -30 } };
        for (const auto& c : cases)
            EXPECT_EQ(TWAnyStroke::ConvertOldValue(c.first), c.second) << c.first;
    }

    TEST_F(LibraryFilesTest, AnOlderAnyStrokeIsConverted)
    {
        struct Case
        {
            bool partAllows;
            int valueOne;
            int expectedOne;
        };
        // Each case is the part's allow flag, the old value, and the value expected after reading:
        // with the flag set, 50 reads as 30 and -7 stays -7; with it clear, the value reads as 0.
        const Case cases[] = { { true, 50, 30 }, { true, -7, -7 }, { false, 12, 0 } };
        for (const auto& c : cases)
        {
            // Written as before "QN306": the part has no newer ints.
            const std::string text = WriteText(
                [&](RWvostream& s)
                {
                    Obj(s, 312,
                        [&]
                        {
                            Obj(s, 311,
                                [&]
                                {
                                    Str(s, "Bayan");
                                    Ref(s, 0);
                                    Ref(s, 0);
                                    Obj(s, 310,
                                        [&]
                                        {
                                            Str(s, "Main");
                                            s << short(0) << short(127) << short(0);
                                            Obj(s, RWClassIDs::ordered, [&] { s << 0ul; });
                                            // The last int is the part's allow flag; no newer ints
                                            // follow, as in files before "QN306".
                                            s << 0ul << 0ul << 0ul << (c.partAllows ? 1 : 0);
                                            Ref(s, 0);
                                        });
                                    s << short(1);
                                });
                            // The old value, converted or cleared on read as the cases expect.
                            s << c.valueOne;
                            Str(s, "Ge");
                            Ref(s, 0);
                            s << 9;
                        });
                    Trailer(s);
                });
            std::string trailer;
            auto* read = dynamic_cast<TWAnyStroke*>(Read(text, "QN304", &trailer));
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(trailer, "END");
            // Read back as 3 in every case, whatever the part flag.
            EXPECT_EQ(read->mValueTwo, 3);
            EXPECT_EQ(read->mValueOne, c.expectedOne);
        }
    }

    TEST_F(LibraryFilesTest, DamagedLibrariesGiveDocumentedErrorsOrNothing)
    {
        LibraryFixture fixture;
        const std::string full = rwSaveToString(&fixture.Instrument());
        int errors = 0;
        // Truncates the full library at every seventh length, including the empty string.
        for (std::size_t length = 0; length < full.size(); length += 7)
        {
            try
            {
                // Read() may return an object or throw RWxmsg; any other exception fails the test.
                Read(full.substr(0, length), "QN313");
            }
            catch (const RWxmsg&)
            {
                ++errors;
            }
        }
        // Characters that mark references, objects, numbers, line breaks and quoted strings, so
        // each replacement is likely to change how the stream parses.
        const char replacements[] = { '@', ':', '0', '9', '\n', '"' };
        for (std::size_t at = 0; at < full.size(); at += 13)
            for (char c : replacements)
            {
                std::string damaged = full;
                damaged[at] = c;
                // Each damaged text is read under three tags, so the older reading paths see the
                // same damage.
                for (const char* tag : { "QN313", "QN304", "3.0" })
                {
                    try
                    {
                        Read(damaged, tag);
                    }
                    catch (const RWxmsg&)
                    {
                        ++errors;
                    }
                }
            }
        // At least one damaged input must have been reported as an RWxmsg.
        EXPECT_GT(errors, 0);
        // Releases every object the partial and failed reads left in the arena.
        mArena.DestroyAll();
    }
} // namespace
