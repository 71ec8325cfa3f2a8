// Object encoding, shared references, the factory and the reading errors.
#include "StreamTestUtil.h"

#include "persist/RWCollectableInt.h"
#include "persist/RWCollectableString.h"
#include "persist/RWCreationLog.h"
#include "persist/RWFactory.h"
#include "persist/RWGraphIO.h"
#include "persist/RWOrdered.h"
#include "persist/RWReadingVersion.h"
#include "persist/RWxmsg.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{

    // Identifier under which the test class is defined and registered with the factory.
    constexpr RWClassID kTestSongID = 5001;

    // A small model-like class: a member object, a pointer field and a number.
    class TestSong : public RWCollectable
    {
        RW_DECLARE_COLLECTABLE(TestSong)
    public:
        // Saved inline as a member object, not through a pointer.
        RWCollectableString name;
        // Written as a pointer, so it can refer back to an object already written, such as name.
        RWCollectable* other = nullptr;
        int tempo = 0;

        // The order name, other, tempo must be matched exactly by restoreGuts, because the stream
        // carries no field labels.
        void saveGuts(RWvostream& s) const override
        {
            name.recursiveSaveOn(s);
            s << other;
            s << tempo;
        }
        void restoreGuts(RWvistream& s) override
        {
            // Reads into the existing member instead of creating a new object. The following
            // pointer read goes through the shared reference table, so a back reference to name
            // resolves to this member.
            recursiveRestoreFrom(s, &name);
            other = recursiveRestoreFrom(s);
            s >> tempo;
        }
    };

    // Binds TestSong to kTestSongID. The registration that follows runs during static
    // initialisation, so the factory can create 5001 objects before any test reads one.
    RW_DEFINE_COLLECTABLE(TestSong, kTestSongID)

    const bool registered = rwAddToFactory(&TestSong::create, kTestSongID);

    std::string saved(const RWCollectable* p)
    {
        return rwSaveToString(p);
    }

    TEST(ObjectWrite, FirstReferenceIsWrittenInFull)
    {
        RWCollectableString main("Main");
        // The first write of an object gives ":" and its class identifier, then its contents
        // between "\\[" and "\\]"; a string writes its length and its quoted bytes.
        EXPECT_EQ(saved(&main), ":32779\n\\[4\n\"Main\"\\]");
    }

    TEST(ObjectWrite, NilIsAtZero)
    {
        // nil is written as back reference number 0.
        EXPECT_EQ(saved(nullptr), "@0\n");
    }

    TEST(ObjectWrite, SecondReferenceToTheSameObjectIsABackReference)
    {
        RWCollectableString main("Main");
        RWOrdered list;
        list.insert(&main);
        list.insert(&main);
        // Objects are numbered in write order from 1: the list is 1 and "Main" is 2, so the second
        // insert is written as "@2".
        EXPECT_EQ(saved(&list), ":32808\n\\[2\n:32779\n\\[4\n\"Main\"\\]@2\n\\]");
    }

    TEST(ObjectWrite, EqualValuesAreStillDistinctObjects)
    {
        RWCollectableString a("x"), b("x");
        RWOrdered list;
        list.insert(&a);
        list.insert(&b);
        // References go by address, so two equal strings at different addresses are both written
        // in full.
        EXPECT_EQ(saved(&list), ":32808\n\\[2\n:32779\n\\[1\n\"x\"\\]:32779\n\\[1\n\"x\"\\]\\]");
    }

    TEST(ObjectWrite, NumberingStartsAfreshInEveryOutermostCall)
    {
        RWCollectableInt seven(7);
        const std::string text = writeText(
            [&](RWpostream& s)
            {
                // Each << at this level is an outermost call with a fresh numbering, so the second
                // write of seven is in full instead of "@2".
                s << &seven;
                s << &seven;
            });
        EXPECT_EQ(text, ":32778\n\\[7\n\\]:32778\n\\[7\n\\]");
    }

    TEST(ObjectWrite, MemberObjectsAndPointerFields)
    {
        TestSong song;
        song.name = RWCString("Raga");
        song.other = &song.name;
        song.tempo = 96;
        // The song is number 1 and its member name is number 2, so other, which points at name, is
        // written "@2".
        EXPECT_EQ(saved(&song), ":5001\n\\[:32779\n\\[4\n\"Raga\"\\]@2\n96\n\\]");
    }

    TEST(ObjectWrite, TemporariesAreWrittenAsNewObjects)
    {
        // Two temporaries that share one address are both written in full, and
        // numbered, so that the reader's numbering stays in step.
        RWCollectableString keep("k");
        const std::string text = writeText(
            [&](RWpostream& s)
            {
                RWOrdered holder;
                holder.insert(&keep);
                // Writer does not override isA, so it is written with the base identifier 32775
                // seen at the start of the expected text.
                struct Writer : RWCollectable
                {
                    const RWCollectable* kept;
                    void saveGuts(RWvostream& st) const override
                    {
                        for (int i = 0; i < 2; ++i)
                        {
                            RWCollectableInt temporary(i);
                            // Each temporary is destroyed at the end of its iteration, so the
                            // second may reuse the first's address. saveAsNewObject writes it in
                            // full and still gives it a number.
                            temporary.saveAsNewObject(st);
                        }
                        // holder is never saved, so keep has not been written yet in this call and
                        // is written in full here.
                        st << kept;
                    }
                } writer;
                writer.kept = &keep;
                s << &writer;
                // A separate outermost call starts the numbering again, so keep is written in full
                // a second time.
                s << &keep;
            });
        EXPECT_EQ(text, ":32775\n\\[:32778\n\\[0\n\\]:32778\n\\[1\n\\]:32779\n\\[1\n\"k\"\\]\\]:32779\n\\[1\n\"k\"\\]");
    }

    TEST(ObjectRead, SharedReferencesComeBackAsOneObject)
    {
        RWCollectableString main("Main");
        RWOrdered list;
        list.insert(&main);
        list.insert(&main);
        std::unique_ptr<RWCollectable> back(rwRestoreFromString(saved(&list)));
        auto* read = dynamic_cast<RWOrdered*>(back.get());
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->entries(), 2u);
        // Both positions hold the single object rebuilt from "@2", which is why it is deleted only
        // once, through at(0).
        EXPECT_EQ(read->at(0), read->at(1));
        EXPECT_TRUE(read->at(0)->isEqual(&main));
        delete read->at(0);
    }

    TEST(ObjectRead, MemberObjectIsReadIntoItsOwner)
    {
        TestSong song;
        song.name = RWCString("Raga");
        song.other = &song.name;
        song.tempo = 96;
        std::unique_ptr<RWCollectable> back(rwRestoreFromString(saved(&song)));
        auto* read = dynamic_cast<TestSong*>(back.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(static_cast<const RWCString&>(read->name), "Raga");
        // The back reference resolves to the member inside the newly read song, not to a separate
        // string.
        EXPECT_EQ(read->other, &read->name);
        EXPECT_EQ(read->tempo, 96);
    }

    TEST(ObjectRead, NilAndEmptyInput)
    {
        // nil, an empty input and an input of only blanks and line feeds all read as nullptr.
        EXPECT_EQ(rwRestoreFromString("@0\n"), nullptr);
        EXPECT_EQ(rwRestoreFromString(""), nullptr);
        EXPECT_EQ(rwRestoreFromString(" \n\n "), nullptr);
    }

    TEST(ObjectRead, LiteralBraceIsAcceptedAsTheObjectBrace)
    {
        // Plain braces are accepted as well as the escaped forms.
        std::unique_ptr<RWCollectable> p(rwRestoreFromString(":32778\n{4\n}"));
        auto* i = dynamic_cast<RWCollectableInt*>(p.get());
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->value(), 4);
    }

    TEST(ObjectRead, MarkersAfterWrapLineFeeds)
    {
        // Line feeds may come before and between markers and tokens, and line feeds inside the
        // quoted text are dropped, so "o\nk" with length 2 reads as "ok".
        std::unique_ptr<RWCollectable> p(rwRestoreFromString("\n\n:\n32779\n\n\\[\n2\n\n\"o\nk\"\n\\]"));
        auto* s = dynamic_cast<RWCollectableString*>(p.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(static_cast<const RWCString&>(*s), "ok");
    }

    struct FormatErrorCase
    {
        const char* text;
    };

    TEST(ObjectRead, FormatErrorsSetFailAndAnswerNil)
    {
        const FormatErrorCase cases[] = {
            { ":32779\n4\n\"Main\"\\]" }, // missing left brace
            { "#32779\n" },               // unexpected marker
            { ":x\\[" },                  // malformed class identifier
            { ":70000\n\\[" },            // class identifier beyond 16 bits
            { "@x" },
        };
        for (const FormatErrorCase& c : cases)
        {
            TextIn in(c.text);
            EXPECT_EQ(RWCollectable::recursiveRestoreFrom(in.s), nullptr) << c.text;
            EXPECT_TRUE(in.s.fail()) << c.text;
            // Once the stream has failed it stays failed, and a further read also answers nil.
            EXPECT_EQ(RWCollectable::recursiveRestoreFrom(in.s), nullptr);
        }
    }

    TEST(ObjectRead, BackReferenceBeyondTheReadTable)
    {
        // The list is object 1 and its strings 2 to 4: number 5 was never read.
        const char* text = ":32808\n\\[4\n:32779\n\\[1\n\"a\"\\]:32779\n\\[1\n\"b\"\\]:32779\n\\[1\n\"c\"\\]@5\n\\]";
        try
        {
            rwRestoreFromString(text);
            FAIL() << "no error raised";
        }
        catch (const RWInternalErr& e)
        {
            // The message text is compared exactly.
            EXPECT_STREQ(e.what(), "[REF] Bad persistence reference");
        }
        // A negative number is rejected too. "@1" at top level fails because the read table then
        // holds only the nil entry.
        EXPECT_THROW(rwRestoreFromString(":32808\n\\[1\n@-1\n\\]"), RWInternalErr);
        EXPECT_THROW(rwRestoreFromString("@1\n"), RWInternalErr);
    }

    // A member read must produce the member itself. A back reference to any other object, the
    // owner included, or to nil raises RWInternalErr.
    TEST(ObjectRead, BackReferenceThatIsNotTheMember)
    {
        // The member name is read from "@1", which is the song itself.
        EXPECT_THROW(rwRestoreFromString(":5001\n\\[@1\n@0\n5\n\\]"), RWInternalErr);
        // Nil is never a member either.
        EXPECT_THROW(rwRestoreFromString(":5001\n\\[@0\n@0\n5\n\\]"), RWInternalErr);
    }

    TEST(ObjectRead, MemberReadIgnoresTheClassIdentifier)
    {
        // The file names class 12345, which is not registered, yet the member is read as a string:
        // the member's own type decides how it is read.
        std::unique_ptr<RWCollectable> p(rwRestoreFromString(":5001\n\\[:12345\n\\[2\n\"ab\"\\]@0\n5\n\\]"));
        auto* song = dynamic_cast<TestSong*>(p.get());
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(static_cast<const RWCString&>(song->name), "ab");
        EXPECT_EQ(song->tempo, 5);
    }

    TEST(ObjectRead, UnregisteredClass)
    {
        struct Case
        {
            const char* text;
            const char* error;
        };
        // Each message gives the identifier in decimal and in hex.
        const Case cases[] = {
            { ":999\n\\[\\]", "[NOCREATE] RWFactory: no create function for class with ID 999 (0x3e7)" },
            // The abstract base holds nothing: an object of it would leave its
            // guts to be read as what follows.
            { ":32775\n\\[5\n\\]", "[NOCREATE] RWFactory: no create function for class with ID 32775 (0x8007)" },
        };
        for (const Case& c : cases)
        {
            try
            {
                std::unique_ptr<RWCollectable> p(rwRestoreFromString(c.text));
                ADD_FAILURE() << "no error raised for " << c.text;
            }
            catch (const RWInternalErr& e)
            {
                EXPECT_STREQ(e.what(), c.error);
            }
        }
    }

    TEST(ObjectRead, TruncatedInputGivesAPartlyRestoredGraph)
    {
        TestSong song;
        song.name = RWCString("Raga");
        song.tempo = 96;
        const std::string text = saved(&song);
        // Every prefix of a full save is read. A prefix may give no song or a partly read one,
        // whose tempo is 0 if the number was not reached, 9 if the cut falls after the first digit
        // of "96", or 96.
        for (size_t cut = 0; cut < text.size(); ++cut)
        {
            std::unique_ptr<RWCollectable> p(rwRestoreFromString(text.substr(0, cut)));
            if (auto* s = dynamic_cast<TestSong*>(p.get()))
            {
                EXPECT_TRUE(s->tempo == 0 || s->tempo == 9 || s->tempo == 96);
            }
        }
    }

    // Builds depth nested lists, each holding one element, with nil innermost, and closes every
    // list.
    std::string nested(int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += ":32808\n\\[1\n";
        text += "@0\n";
        for (int i = 0; i < depth; ++i)
            text += "\\]";
        return text;
    }

    TEST(ObjectRead, NestingDepthIsBounded)
    {
        RWCreationLog log;
        // Exactly maxNestingDepth levels still read. The returned root is dropped, so the log
        // frees that graph.
        EXPECT_NO_THROW(rwRestoreFromString(nested(RWCollectable::maxNestingDepth)));
        log.destroyAll();
        try
        {
            // One level more raises RWExternalErr with the limit in its message, and a much deeper
            // input does the same.
            rwRestoreFromString(nested(RWCollectable::maxNestingDepth + 1));
            FAIL() << "no error raised";
        }
        catch (const RWExternalErr& e)
        {
            EXPECT_STREQ(e.what(), "[NESTING] Objects nested deeper than 256 levels");
        }
        EXPECT_THROW(rwRestoreFromString(nested(100000)), RWExternalErr);
    }

    TEST(ObjectRead, TablesAreDiscardedAfterAnError)
    {
        // The failed read leaves no table behind: the next outermost read again starts with only
        // the nil entry, so "@1" fails, and a normal read then succeeds.
        EXPECT_THROW(rwRestoreFromString(":32808\n\\[1\n@7\n\\]"), RWInternalErr);
        // A fresh read starts with only the nil entry again.
        EXPECT_THROW(rwRestoreFromString("@1\n"), RWInternalErr);
        std::unique_ptr<RWCollectable> p(rwRestoreFromString(":32778\n\\[3\n\\]"));
        EXPECT_NE(p, nullptr);
    }

    TEST(CreationLog, RecordsWhatTheFactoryCreated)
    {
        RWCreationLog log;
        TextIn in(":32808\n\\[2\n:32778\n\\[1\n\\]@2\n\\]");
        RWCollectable* root = RWCollectable::recursiveRestoreFrom(in.s);
        // The log holds each created object once, in creation order with the list first; "@2"
        // reuses the int and creates nothing.
        ASSERT_EQ(log.objects().size(), 2u);
        EXPECT_EQ(log.objects()[0], root);
        // destroyAll deletes the logged objects and empties the list.
        log.destroyAll();
        EXPECT_TRUE(log.objects().empty());
    }

    TEST(Factory, FirstRegistrationWins)
    {
        struct A : RWCollectable
        {
            RWClassID isA() const override { return 6001; }
        };
        struct B : RWCollectable
        {
            RWClassID isA() const override { return 6002; }
        };
        // The factory returns whatever the creator makes, so registration 6000 yields an A with
        // identifier 6001. The second registration under 6000 is refused and the first creator
        // stays.
        EXPECT_TRUE(rwAddToFactory([]() -> RWCollectable* { return new A; }, 6000));
        EXPECT_FALSE(rwAddToFactory([]() -> RWCollectable* { return new B; }, 6000));
        std::unique_ptr<RWCollectable> p(rwCreateFromFactory(6000));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->isA(), 6001);
        EXPECT_EQ(rwCreateFromFactory(6999), nullptr);
        // A null creator is refused and leaves the identifier unregistered, and an unregistered
        // identifier creates nothing.
        EXPECT_FALSE(rwAddToFactory(nullptr, 6998));
        EXPECT_FALSE(RWFactory::instance().isRegistered(6998));
    }

    TEST(Factory, LayerClassesAreRegistered)
    {
        const RWClassID ids[] = { 0x8007, 0x8008, 0x800A, 0x800B, 0x801B, 0x8022, 0x8025,
                                  0x8028, 0x802B, 0x8033, 0x805E, 0x805F, 40 };
        for (RWClassID id : ids)
        {
            std::unique_ptr<RWCollectable> p(rwCreateFromFactory(id));
            ASSERT_NE(p, nullptr) << id;
            // Each created object reports the identifier it was created under, and newSpecies
            // makes another object of the same class.
            EXPECT_EQ(p->isA(), id);
            std::unique_ptr<RWCollectable> species(p->newSpecies());
            EXPECT_EQ(species->isA(), id);
        }
        // A layer class cannot be replaced.
        EXPECT_FALSE(rwAddToFactory([]() -> RWCollectable* { return new RWOrdered; }, 0x800B));
    }

    TEST(Factory, ConcurrentRegistrationKeepsOneCreator)
    {
        std::vector<std::thread> threads;
        std::atomic<int> wins { 0 };
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&]
                {
                    // Four threads race on the same 200 identifiers. Exactly one registration per
                    // identifier may succeed, so wins must total 200.
                    for (RWClassID id = 7000; id < 7200; ++id)
                        if (rwAddToFactory([]() -> RWCollectable* { return new RWCollectableInt; }, id))
                            ++wins;
                });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(wins.load(), 200);
    }

    TEST(ThreadTables, ThreadsSaveAndReadIndependently)
    {
        std::vector<std::thread> threads;
        std::atomic<int> good { 0 };
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&, t]
                {
                    // Each thread saves and reads back its own list holding one element twice. The
                    // numbering must give "@2" and rebuild one shared object in every thread, so
                    // one thread's reference table must not disturb another's. 4 threads × 50
                    // rounds gives 200.
                    for (int round = 0; round < 50; ++round)
                    {
                        RWCollectableInt value(t);
                        RWOrdered list;
                        list.insert(&value);
                        list.insert(&value);
                        const std::string text = rwSaveToString(&list);
                        std::unique_ptr<RWCollectable> back(rwRestoreFromString(text));
                        auto* l = dynamic_cast<RWOrdered*>(back.get());
                        if (text == ":32808\n\\[2\n:32778\n\\[" + std::to_string(t) + "\n\\]@2\n\\]" && l
                            && l->entries() == 2 && l->at(0) == l->at(1))
                            ++good;
                        if (l)
                            delete l->at(0);
                    }
                });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(good.load(), 200);
    }

    TEST(ReadingVersion, TagsCompareExactly)
    {
        RWReadingVersionScope scope("QN3000");
        EXPECT_EQ(rwGetReadingVersion(), "QN3000");
        // Tags compare byte by byte as strings, not as numbers. "QN3000" is at least "QN300", its
        // prefix, but below "QN304" because '0' precedes '4' at the fifth byte.
        EXPECT_TRUE(rwReadingVersionAtLeast("QN300"));
        EXPECT_FALSE(rwReadingVersionAtLeast("QN304"));
        // Setting the tag inside a scope replaces the current one; "QN313" is at least itself and
        // at least "QN312".
        rwSetReadingVersion("QN313");
        EXPECT_TRUE(rwReadingVersionAtLeast("QN312"));
        EXPECT_TRUE(rwReadingVersionAtLeast("QN313"));
        EXPECT_FALSE(rwReadingVersionAtLeast("QN314"));
    }

    TEST(ReadingVersion, ScopeRestoresAndThreadsAreSeparate)
    {
        // A thread starts with the empty tag.
        EXPECT_EQ(rwGetReadingVersion(), "");
        {
            RWReadingVersionScope scope("QN308");
            RWCString seenByOtherThread("unset");
            // A new thread does not see the tag set here, and leaving the scope restores the empty
            // tag.
            std::thread([&] { seenByOtherThread = rwGetReadingVersion(); }).join();
            EXPECT_EQ(seenByOtherThread, "");
            EXPECT_EQ(rwGetReadingVersion(), "QN308");
        }
        EXPECT_EQ(rwGetReadingVersion(), "");
    }

    TEST(FileIO, SaveAndRestoreAFile)
    {
        const std::string path = ::testing::TempDir() + "persist_file_io.dat";
        RWCollectableString tag("QN313");
        ASSERT_TRUE(rwSaveToFile(path, &tag));
        std::unique_ptr<RWCollectable> back(rwRestoreFromFile(path));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEqual(&tag));
        // A missing file reads as nullptr instead of raising an error.
        EXPECT_EQ(rwRestoreFromFile(path + ".missing"), nullptr);
        EXPECT_EQ(rwRestoreFromFile(::testing::TempDir()), nullptr); // a folder reads as nothing
        std::remove(path.c_str());
    }

} // namespace
