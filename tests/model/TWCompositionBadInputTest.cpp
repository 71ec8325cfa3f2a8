/*
 * Feeds hand-built and damaged composition files to the compositions manager and checks that
 * loading fails without crashing and leaves a usable state. Track, Composition and WithTracks
 * write the current stream layout through the Obj, Str and Frac helpers, nested as composition,
 * then track list, then track, so a case can swap in one bad element. After each Load or
 * OpenComposition, the test reads every track's items, adds a loop and saves, and all of this must
 * work whatever was read. The last test also checks that a cut file keeps every track read before
 * the cut.
 */
#include "CompositionTestSupport.h"

#include "model/TWInstrumentTrack.h"
#include "persist/RWpostream.h"

namespace
{
    // A track of the current layout; `refs` writes the instrument, folder and
    // sequence references of an instrument track.
    void Track(RWvostream& s, unsigned short id, const std::function<void()>& refs = {})
    {
        // Only class 315 writes the instrument-track tail, so refs is called only for that id and
        // every 315 caller must pass it.
        Obj(s, id,
            [&]
            {
                Str(s, "T");
                s << 0;
                Frac(s, 4);
                s << 0 << 0 << 0 << '@' << 1 << 100 << 0 << 1;
                for (int i = 0; i < 11; ++i)
                    s << 0;
                // An empty ordered collection: its element count is 0.
                Obj(s, RWClassIDs::ordered, [&] { s << 0ul; });
                if (id != 315)
                    return;
                refs();
                s << short(108) << short(0) << short(0) << short(0);
                Str(s, "");
                for (int i = 0; i < 12; ++i)
                    s << 0.0f;
                s << 0;
            });
    }

    // A composition of the current layout whose track list `tracks` writes.
    std::string Composition(const std::function<void(RWvostream&)>& tracks)
    {
        return WriteText(
            [&](RWvostream& s)
            {
                // Class 313 with version tag QN313; the newer-file case in the last test swaps
                // this tag for QN314.
                Obj(s, 313,
                    [&]
                    {
                        Str(s, "QN313");
                        Str(s, "Hostile");
                        // The track list comes right after the name, so a bad element there is
                        // read before the control track that Track(s, 314) writes.
                        tracks(s);
                        s << 3 << 4 << 0 << 0;
                        Track(s, 314);
                        Frac(s, 120);
                        Frac(s, 4);
                        Frac(s, 16);
                        s << 0ul;
                        Frac(s, 0);
                        Frac(s, 0);
                        Obj(s, RWClassIDs::ordered, [&] { s << 0ul; });
                        s << 0.9f << 0.0f;
                        Str(s, "");
                        Frac(s, 1);
                    });
            });
    }

    // The count is written as given and need not match what elements writes, so a case can claim
    // far more tracks than follow.
    std::string WithTracks(const std::function<void(RWvostream&)>& elements, unsigned long count = 1)
    {
        return Composition(
            [&](RWvostream& s)
            {
                Obj(s, RWClassIDs::ordered,
                    [&]
                    {
                        s << count;
                        elements(s);
                    });
            });
    }

    class BadInputTest : public CompositionTest
    {
    protected:
        // Loads `text` as "Main.nvc" into slot 1 (left empty) and slot 0 (a new
        // song); answers whether slot 0 loaded.
        bool Load(const std::string& text)
        {
            WriteFile(SongPath("Main.nvc"), text);
            // An empty file must never load, even into slot 1.
            EXPECT_FALSE(Mgr().LoadComposition(SongPath("Main.nvc"), 1) && text.empty());
            const bool loaded = Mgr().LoadComposition(SongPath("Main.nvc"), 0);
            // On failure, slot 1 stays empty and slot 0 holds a new song with no tracks and tempo
            // 120.
            if (!loaded)
            {
                EXPECT_EQ(Mgr().GetComposition(1), nullptr);
                EXPECT_NE(Mgr().GetComposition(0), nullptr);
                EXPECT_EQ(Song().GetTrackCount(), 0u);
                EXPECT_EQ(Song().GetTempo(), LMFraction(120));
            }
            // Whatever was read can be used and saved.
            for (std::size_t t = 0; t < Song().GetTrackCount(); ++t)
                Song().GetItemsInTrack(static_cast<int>(t));
            // After a failed load there is no track 0, so this call runs against an empty song.
            Mgr().AddTrackItem(0, 0, 4);
            Mgr().SaveComposition(SongPath("Out.nvc"));
            return loaded;
        }
    };

    TEST_F(BadInputTest, HostileFilesLeaveTheSlotEmptyAndSlotZeroANewSong)
    {
        // The same helpers with three '@' 0 references load, so each case below differs from a
        // valid file only in what it puts in one place.
        const std::string valid =
            WithTracks([](RWvostream& s) { Track(s, 315, [&] { s << '@' << 0 << '@' << 0 << '@' << 0; }); });
        ASSERT_TRUE(Load(valid));
        ASSERT_EQ(Song().GetTrackCount(), 1u);

        struct Case
        {
            const char* what;
            std::string text;
        };
        // Each case breaks one thing: a reference past the objects read, a class id with no class,
        // an object of the wrong class in a track or reference slot, the composition listed as its
        // own track, a count of four billion with nothing after it, or ordered collections nested
        // 301 deep.
        const Case cases[] = {
            { "no file at all", "" },
            { "a reference out of range", WithTracks([](RWvostream& s) { s << '@' << 77; }) },
            { "an unknown class", WithTracks([](RWvostream& s) { Obj(s, 9999, [] {}); }) },
            { "an effect where a track belongs", WithTracks(
                                                     [](RWvostream& s)
                                                     {
                                                         Obj(s, 322,
                                                             [&]
                                                             {
                                                                 Str(s, "a");
                                                                 Str(s, "b");
                                                             });
                                                     }) },
            { "the composition itself in the track list", WithTracks([](RWvostream& s) { s << '@' << 1; }) },
            { "an effect where the main sequence belongs", WithTracks(
                                                               [](RWvostream& s)
                                                               {
                                                                   Track(s, 315,
                                                                         [&]
                                                                         {
                                                                             s << '@' << 0 << '@' << 0;
                                                                             Obj(s, 322,
                                                                                 [&]
                                                                                 {
                                                                                     Str(s, "a");
                                                                                     Str(s, "b");
                                                                                 });
                                                                         });
                                                               }) },
            { "a string where the instrument belongs", WithTracks(
                                                           [](RWvostream& s)
                                                           {
                                                               Track(s, 315,
                                                                     [&]
                                                                     {
                                                                         Str(s, "GM");
                                                                         s << '@' << 0 << '@' << 0;
                                                                     });
                                                           }) },
            { "a track as the whole file", WriteText([](RWvostream& s) { Track(s, 314); }) },
            { "a count far beyond the input", WithTracks([](RWvostream&) {}, 4000000000ul) },
            { "objects nested beyond the limit", WithTracks(
                                                     [](RWvostream& s)
                                                     {
                                                         std::function<void(int)> nest = [&](int depth)
                                                         {
                                                             Obj(s, RWClassIDs::ordered,
                                                                 [&]
                                                                 {
                                                                     s << 1ul;
                                                                     if (depth < 300)
                                                                         nest(depth + 1);
                                                                 });
                                                         };
                                                         nest(0);
                                                     }) },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            EXPECT_FALSE(Load(c.text));
        }
    }

    TEST_F(BadInputTest, TruncatedAndCorruptedSongsNeverCrash)
    {
        // The saved song has two tracks, an effect, a saved engine state and a loop range, so cuts
        // and damage land in every part of the layout.
        MakeSoundtrackSong();
        Song().GetTrack(1)->AddTrackEffect("Reverb");
        Song().GetTrack(1)->SetSavedEngineState("M?AAAA");
        Song().AddLoopRange(0, 960, 2);
        ASSERT_TRUE(Mgr().SaveComposition(SongPath("Main.nvc")));
        const std::string full = ReadFile(SongPath("Main.nvc"));
        // About 150 cuts and 150 damaged places spread over the file.
        const std::size_t step = full.size() / 150 + 1;
        // The condition length + 1 < size stops short of the full file, so every prefix tried
        // lacks at least two bytes.
        for (std::size_t length = 0; length + 1 < full.size(); length += step)
        {
            SCOPED_TRACE(length);
            EXPECT_FALSE(Load(full.substr(0, length)));
        }
        int loaded = 0;
        for (std::size_t at = 0; at < full.size(); at += step)
            for (char c : { '@', ':', '9', '"', '}' })
            {
                std::string damaged = full;
                damaged[at] = c;
                loaded += Load(damaged);
            }
        EXPECT_GT(loaded, 0); // many bytes are not structural
        // The undamaged file still loads with both tracks, so the failures above come from the
        // damage.
        EXPECT_TRUE(Load(full));
        EXPECT_EQ(Song().GetTrackCount(), 2u);
    }

    TEST_F(BadInputTest, OpeningADamagedSongKeepsTheTracksReadInFull)
    {
        using Result = TWCompositionsMgr::OpenResult;
        MakeSoundtrackSong();
        // A second loop on track 1, so track 1 holds two items and track 0 one, which the cut loop
        // checks.
        ASSERT_NE(AddLoop(1, 8, 4, "Take 2", "RZ100002.wav"), nullptr);
        Song().GetTrack(1)->AddTrackEffect("Reverb");
        Song().AddLoopRange(0, 960, 2);
        ASSERT_TRUE(Mgr().SaveComposition(SongPath("Main.nvc")));
        const std::string full = ReadFile(SongPath("Main.nvc"));

        // Whole, newer and foreign files.
        struct Case
        {
            const char* what;
            std::string text;
            Result result;
            std::size_t tracks;
        };
        std::string newer = full;
        // The same file with a newer version tag is refused as newer and yields no tracks.
        newer.replace(newer.find("QN313"), 5, "QN314");
        const Case cases[] = {
            { "whole", full, Result::whole, 2 },
            { "newer", newer, Result::newer, 0 },
            { "a track as the whole file", WriteText([](RWvostream& s) { Track(s, 314); }), Result::unreadable, 0 },
            { "nothing", "", Result::unreadable, 0 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            WriteFile(SongPath("Main.nvc"), c.text);
            EXPECT_EQ(Mgr().OpenComposition(SongPath("Main.nvc")), c.result);
            // Slot 0 always holds a song afterwards; only a whole read keeps the version tag.
            ASSERT_NE(Mgr().GetComposition(0), nullptr);
            EXPECT_EQ(Song().GetTrackCount(), c.tracks);
            EXPECT_EQ(Song().GetVersionTag(), c.result == Result::whole ? "QN313" : "");
        }

        // Cut anywhere: the tracks read in full, never more as the cut comes
        // earlier, and what was read can be edited, saved and read whole.
        const std::size_t step = full.size() / 120 + 1;
        // Track count from the previous, shorter cut; a longer prefix must not yield fewer tracks.
        std::size_t previous = 0;
        for (std::size_t length = 0; length + 1 < full.size(); length += step)
        {
            SCOPED_TRACE(length);
            WriteFile(SongPath("Main.nvc"), full.substr(0, length));
            const Result result = Mgr().OpenComposition(SongPath("Main.nvc"));
            // A proper prefix is never whole: it reads as either damaged or unreadable.
            EXPECT_TRUE(result == Result::damaged || result == Result::unreadable);
            const std::size_t tracks = Song().GetTrackCount();
            EXPECT_GE(tracks, previous);
            previous = tracks;
            for (std::size_t t = 0; t < tracks; ++t)
            {
                const auto items = Song().GetItemsInTrack(static_cast<int>(t));
                // Every track that is read is read in full: one item on track 0, two on track 1.
                EXPECT_EQ(items.size(), t == 0 ? 1u : 2u);
            }
            // Adding a loop at 40 and saving must give a file that reopens whole with the same
            // tracks.
            Mgr().AddTrackItem(0, 40, 4);
            ASSERT_TRUE(Mgr().SaveComposition(SongPath("Out.nvc")));
            EXPECT_EQ(Mgr().OpenComposition(SongPath("Out.nvc")), Result::whole);
            EXPECT_EQ(Song().GetTrackCount(), tracks);
        }
        // Damaged in place: whatever opens can be used, saved and read whole.
        for (std::size_t at = 0; at < full.size(); at += step)
            for (char c : { '@', ':', '9', '"', '}' })
            {
                SCOPED_TRACE(std::to_string(at) + c);
                std::string damaged = full;
                damaged[at] = c;
                WriteFile(SongPath("Main.nvc"), damaged);
                // The result is not checked, because a damaged byte may give any result.
                Mgr().OpenComposition(SongPath("Main.nvc"));
                const std::size_t tracks = Song().GetTrackCount();
                for (std::size_t t = 0; t < tracks; ++t)
                    Song().GetItemsInTrack(static_cast<int>(t));
                Mgr().AddTrackItem(0, 40, 4);
                ASSERT_TRUE(Mgr().SaveComposition(SongPath("Out.nvc")));
                EXPECT_EQ(Mgr().OpenComposition(SongPath("Out.nvc")), Result::whole);
                EXPECT_EQ(Song().GetTrackCount(), tracks);
            }

        // Cut at the control track, after the track list: both tracks are read.
        const std::size_t control = full.rfind(":314");
        ASSERT_NE(control, std::string::npos);
        WriteFile(SongPath("Main.nvc"), full.substr(0, control));
        // Losing only what follows the track list still counts as damaged.
        EXPECT_EQ(Mgr().OpenComposition(SongPath("Main.nvc")), Result::damaged);
        EXPECT_EQ(Song().GetTrackCount(), 2u);
        EXPECT_EQ(Song().GetItemsInTrack(1).size(), 2u);
    }
} // namespace
