/*
 * Exercises the engine's track and song containers directly, without an engine instance. Loops are
 * held in quarter beats with half-open bounds, and a track can look one up or find a free gap
 * after a position. MIDI messages are first collected, then published as a sorted snapshot that
 * playback searches by tick range. That snapshot survives clearing until the next publish. The
 * song renumbers its tracks on insert and remove and answers loop queries by track and range.
 */
#include "engine/NVMidiTrack.h"
#include "engine/NVSong.h"
#include "model/TWRuntimeTrackSink.h"

#include <gtest/gtest.h>

namespace
{
    // A track with loops at [0,8) [8,12) [20,24) quarter beats.
    struct LoopedTrack : ::testing::Test
    {
        // Loops are added in ascending start order, leaving a gap from 12 to 20 and nothing after
        // 24; the cases below depend on these exact bounds.
        void SetUp() override
        {
            track.addLoop(nullptr, "a", 0, 8);
            track.addLoop(nullptr, "b", 8, 12);
            track.addLoop(nullptr, "c", 20, 24);
        }
        NVMidiTrack track { 0 };
    };
}

TEST_F(LoopedTrack, GetLoopAtUsesHalfOpenBounds)
{
    struct Case
    {
        int q;
        const char* name;
    };
    // A loop covers start <= q < end, so 8 belongs to b and not a, while 12 and 24, the ends of b
    // and c, lie in no loop.
    const Case cases[] = { { 0, "a" },      { 7, "a" },  { 8, "b" },      { 11, "b" },    { 12, nullptr },
                           { 19, nullptr }, { 20, "c" }, { 24, nullptr }, { -1, nullptr } };
    for (const auto& c : cases)
    {
        auto* loop = track.getLoopAt(c.q);
        // Nullness is compared first, so a missing loop fails the test without being dereferenced.
        EXPECT_EQ(loop == nullptr, c.name == nullptr) << c.q;
        if (c.name != nullptr && loop != nullptr)
        {
            EXPECT_EQ(loop->name, c.name) << c.q;
        }
    }
}

TEST_F(LoopedTrack, NextFreeSignatureFindsAGapLongEnough)
{
    struct Case
    {
        int from;
        int length;
        int expected;
    };
    // The answer is the first start s >= from where [s, s + length) meets no loop: from 13, a
    // length of 7 ends at 20 and fits, but a length of 8 would overlap c, so it moves to 24.
    const Case cases[] = {
        { 12, 8, 12 },                // gap 12..20 is exactly 8
        { 12, 9, 24 },                // too short: after the last loop
        { 0, 4, 12 },                 // `from` lies inside a: the answer moves past a, then past b
        { 3, 4, 12 },  { 30, 4, 30 }, // past every loop
        { 13, 7, 13 }, { 13, 8, 24 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(track.getNextFreeSignature(c.from, c.length), c.expected) << c.from << "/" << c.length;
}

// range(from, to) returns the events with from <= tick < to; the 150 events sharing tick 10 must
// all come back together and in insertion order, which the velocities 1 + i % 127 check.
TEST(NVTrackEvents, ATicksEventsAreFoundTogetherInTheOrderAdded)
{
    // 150 events at tick 10: more than one tick's share of a key range of 100.
    NVMidiTrack track;
    track.addMessage(0, 0x90, 60, 100);
    for (int i = 0; i < 150; ++i)
        track.addMessage(10, 0x90, i % 128, 1 + i % 127);
    track.addMessage(11, 0x80, 60, 0);
    EXPECT_EQ(track.getPublishedEvents(), nullptr); // nothing plays before it is published
    track.publishEvents();

    const auto* list = track.getPublishedEvents();
    ASSERT_NE(list, nullptr);
    struct Case
    {
        juce::int64 from, to;
        int count;
        int firstTick;
    };
    // {5, 5} is an empty interval and {12, 99} lies past the last event, so both give first ==
    // last.
    const Case cases[] = {
        { 0, 10, 1, 0 }, { 10, 11, 150, 10 }, { 11, 12, 1, 11 }, { 5, 5, 0, -1 }, { 12, 99, 0, -1 }
    };
    for (const auto& c : cases)
    {
        const auto [first, last] = list->range(c.from, c.to);
        EXPECT_EQ(last - first, c.count) << c.from << ".." << c.to;
        if (c.count > 0)
        {
            EXPECT_EQ(first->tick, c.firstTick);
        }
    }
    const auto [first, last] = list->range(10, 11);
    // The loop is also bounded by last, so a short range cannot be read past its end; it already
    // fails the count check above.
    for (int i = 0; i < 150 && first + i < last; ++i)
        EXPECT_EQ(first[i].message.getVelocity(), 1 + i % 127) << i;
}

TEST(NVTrackEvents, NoteMessagesFollowStatusAndVelocity)
{
    struct Case
    {
        int status;
        int velocity;
        bool noteOn;
    };
    // A 0x90 status with velocity 0 counts as a note-off, and 0x80 to 0x8F always do; every note
    // comes back on channel 1 whatever the status's low nibble, and note-offs read back with
    // velocity 0.
    const Case cases[] = {
        { 0x90, 100, true }, { 0x90, 0, false }, { 0x80, 64, false }, { 0x8F, 64, false }, { 0x93, 50, true }
    };
    for (const auto& c : cases)
    {
        NVMidiTrack track;
        track.addMessage(5, c.status, 61, c.velocity);
        const auto& m = track.getEvents().getEventPointer(0)->message;
        EXPECT_EQ(m.isNoteOn(), c.noteOn) << std::hex << c.status;
        EXPECT_EQ(m.getChannel(), 1);
        EXPECT_EQ(m.getNoteNumber(), 61);
        EXPECT_EQ(m.getTimeStamp(), 5.0);
        EXPECT_EQ(m.getVelocity(), c.noteOn ? c.velocity : 0);
    }
}

TEST(NVTrackEvents, OutOfOrderEventsArePublishedSorted)
{
    NVMidiTrack track;
    track.addMessage(20, 0x90, 60, 100);
    track.addMessage(30, 0x90, 61, 100);
    track.addMessage(10, 0x90, 62, 100); // earlier than the last event
    track.publishEvents();
    const auto& events = track.getPublishedEvents()->events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].tick, 10);
    EXPECT_EQ(events[0].message.getNoteNumber(), 62);
    EXPECT_EQ(events[2].tick, 30);

    // Clearing builds anew; playback keeps the published events until the next publish.
    track.clearEvents();
    EXPECT_EQ(track.getEvents().getNumEvents(), 0);
    EXPECT_EQ(track.getPublishedEvents()->events.size(), 3u);
    // Publishing an empty collection gives an empty snapshot, not a null one.
    track.publishEvents();
    EXPECT_TRUE(track.getPublishedEvents()->empty());
}

// insertTrack returns the index used, and each insert or remove rewrites getIndex for every track
// after that point.
TEST(NVSongTracks, InsertAndRemoveRenumber)
{
    NVSong song;
    auto* a = new NVMidiTrack();
    auto* b = new NVMidiTrack();
    EXPECT_EQ(song.appendTrack(a), 0);
    EXPECT_EQ(song.appendTrack(b), 1);

    auto* c = new NVMidiTrack();
    EXPECT_EQ(song.insertTrack(c, 0), 0);
    EXPECT_EQ(c->getIndex(), 0);
    EXPECT_EQ(a->getIndex(), 1);
    EXPECT_EQ(b->getIndex(), 2);

    auto* d = new NVMidiTrack();
    EXPECT_EQ(song.insertTrack(d, 3), 3); // at the count: appends
    EXPECT_EQ(song.getTrack(3), d);

    // Removing c at 0 shifts a, b and d down by one, so d goes from 3 to 2.
    song.removeTrack(0);
    EXPECT_EQ(song.getTrack(0), a);
    EXPECT_EQ(a->getIndex(), 0);
    EXPECT_EQ(d->getIndex(), 2);

    song.removeTrack(7); // out of range: nothing happens
    song.removeTrack(-1);
    EXPECT_EQ(song.getNumTracks(), 3);
    // getTrack returns null for any index outside 0 to count - 1.
    EXPECT_EQ(song.getTrack(3), nullptr);
    EXPECT_EQ(song.getTrack(-1), nullptr);
}

// getLoopsInBounds writes the first and last indices of the track's loops that overlap [from, to),
// or -1 for both when none do; starting both at 99 shows that every case writes them.
TEST(NVSongTracks, LoopsInBounds)
{
    NVSong song;
    auto* track = new NVMidiTrack();
    song.appendTrack(track);
    track->addLoop(nullptr, "a", 0, 8);
    track->addLoop(nullptr, "b", 8, 12);
    track->addLoop(nullptr, "c", 20, 24);

    struct Case
    {
        int from, to, first, last;
    };
    const Case cases[] = {
        { 0, 4, 0, 0 },     { 8, 20, 1, 1 },    // a ends at 8: no overlap; c starts at 20: excluded
        { 7, 21, 0, 2 },    { 12, 20, -1, -1 }, // the gap
        { 24, 40, -1, -1 }, { 0, 100, 0, 2 },
    };
    for (const auto& c : cases)
    {
        int first = 99, last = 99;
        song.getLoopsInBounds(0, c.from, c.to, first, last);
        EXPECT_EQ(first, c.first) << c.from << ".." << c.to;
        EXPECT_EQ(last, c.last) << c.from << ".." << c.to;
    }

    int first = 0, last = 0;
    // Track 5 does not exist, so both come back -1.
    song.getLoopsInBounds(5, 0, 100, first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);

    // Renaming succeeds only for an existing loop: index 3 is past the three loops, and track 1
    // does not exist.
    EXPECT_TRUE(song.setLoopName(0, 1, "renamed"));
    EXPECT_EQ(song.GetLoop(0, 1)->name, "renamed");
    EXPECT_FALSE(song.setLoopName(0, 3, "x"));
    EXPECT_EQ(song.GetLoop(1, 0), nullptr);
}

// The composition model writes through TWRuntimeTrackSink, and NVMidiTrack is used here only
// through that interface.
TEST(NVTrackEvents, CompositionTracksFillRuntimeTracksThroughTheSink)
{
    NVMidiTrack midi;
    TWRuntimeTrackSink& sink = midi;
    sink.AddMIDIEvent(0, 0x99, 42, 100); // a note on channel 10 arrives on channel 1
    sink.AddMIDIEvent(10, 0xE1, 0, 64);  // a pitch wheel keeps its channel
    // FF 51 03 is the standard MIDI tempo meta-event header, followed by its three data bytes.
    const std::uint8_t tempo[] = { 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 };
    sink.AddMIDIMessage(20, tempo, sizeof(tempo));
    EXPECT_FALSE(sink.AddAudioLoop(0, 100, "/tmp/x.wav")); // not an audio track

    const auto& events = midi.getEvents();
    ASSERT_EQ(events.getNumEvents(), 3);
    EXPECT_TRUE(events.getEventPointer(0)->message.isNoteOn());
    EXPECT_EQ(events.getEventPointer(0)->message.getChannel(), 1);
    EXPECT_TRUE(events.getEventPointer(1)->message.isPitchWheel());
    // 0xE1's low nibble is channel 2 in JUCE's 1-based numbering, so only note messages are moved
    // to channel 1.
    EXPECT_EQ(events.getEventPointer(1)->message.getChannel(), 2);
    EXPECT_TRUE(events.getEventPointer(2)->message.isTempoMetaEvent());
    midi.publishEvents();
    EXPECT_EQ(midi.getPublishedEvents()->events.size(), 3u);
}
