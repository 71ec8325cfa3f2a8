// The strokes of older songs: cells that refer to strokes, and sequences of
// strokes without a file, play their notes through the track's instrument.
#include "engine/NVManager.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWFactory.h"
#include "model/TWFolder.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWMelodicStroke.h"
#include "model/TWRhythmicCycle.h"
#include "model/TWSound.h"
#include "model/TWStroke.h"
#include "tests/engine/NVSongFixture.h"

#include <gtest/gtest.h>

namespace
{
    struct Event
    {
        int tick;
        int note;
        int velocity; // 0: a note-off
        bool operator==(const Event& o) const { return tick == o.tick && note == o.note && velocity == o.velocity; }
    };
    std::ostream& operator<<(std::ostream& out, const Event& e)
    {
        return out << "{" << e.tick << ", " << e.note << ", " << e.velocity << "}";
    }

    // Makes the strokes of an older library in a track's library: strokes
    // named after a tabla's bols, and one whose name is no bol but whose single
    // stroke's sound is.
    struct OlderStrokes
    {
        explicit OlderStrokes(TWInstrumentTrack& track)
        {
            factory = track.GetTrackFactory();
            root = factory->GetRootFolder();
            silence = dynamic_cast<TWRhythmicItem*>(factory->GetDefaultStroke(root));
        }
        TWMelodicStroke* named(const char* name, const char* alias = "")
        {
            return factory->CreateMelodicStroke(name, alias, root);
        }
        // A stroke whose only single stroke is a right-hand stroke of `sound`.
        TWMelodicStroke* bySound(const char* name, const char* sound)
        {
            auto* stroke = named(name);
            auto* s = factory->Adopt(new TWSound);
            s->mMembers[0] = factory->Adopt(new RWCollectableString(sound));
            auto* single = factory->Adopt(new TWRightStroke);
            single->mSound = s;
            stroke->GetMultiStroke().GetStrokes().insert(single);
            return stroke;
        }
        TWFactory* factory = nullptr;
        TWFolder* root = nullptr;
        TWRhythmicItem* silence = nullptr;
    };

    struct StrokeEvents : NVSongFixture
    {
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE(startSong({ "Tabla" }));
            track = GetCompositionsMgr()->GetComposition(0)->GetTrack(0);
            ASSERT_NE(track, nullptr);
            main = track->GetMainSequence();
            ASSERT_NE(main, nullptr);
            strokes = std::make_unique<OlderStrokes>(*track);
            ASSERT_NE(strokes->silence, nullptr);
        }

        // The main sequence's cell at quarter beat `q` plays `item`.
        void put(int q, TWRhythmicItem* item) { main->GetSequencedItem(q)->SetItem(item); }

        std::vector<Event> notes()
        {
            EXPECT_TRUE(engine->refreshTrackEvents(0));
            std::vector<Event> result;
            for (auto* holder : engine->getTrack(0)->getEvents())
            {
                const auto& m = holder->message;
                if (m.isNoteOnOrOff())
                {
                    EXPECT_EQ(m.getChannel(), 1);
                    result.push_back({ (int) m.getTimeStamp(), m.getNoteNumber(), m.isNoteOn() ? m.getVelocity() : 0 });
                }
            }
            return result;
        }

        // The tick where the main sequence ends: 480 ticks per beat over its cells.
        int endTick() const
        {
            const auto n = main->GetCellCountFraction();
            return (int) (480LL * n.numerator() / n.denominator());
        }

        TWInstrumentTrack* track = nullptr;
        TWRhythmicSequence* main = nullptr;
        std::unique_ptr<OlderStrokes> strokes;
    };
}

TEST_F(StrokeEvents, StrokeCellsPlayTheNotesTheirNamesGiveAndTheLastEndsWithTheSequence)
{
    // Tabla.def names 36 DHA, 38 NA, 40 TIN, 42 GE.
    put(4, strokes->named("DHA"));
    put(8, strokes->named("na"));                   // case ignored
    put(12, strokes->named("Thirakita", "GE"));     // by its alias
    put(16, strokes->bySound("Bayan open", "TIN")); // by its single stroke's sound
    put(20, strokes->named("Foo"));                 // no row of that name: silent
    put(24, strokes->silence);                      // the library's silent stroke
    const std::vector<Event> expected = {
        { 480, 36, 100 },  { 960, 36, 0 },  { 960, 38, 100 },  { 1440, 38, 0 },
        { 1440, 42, 100 }, { 1920, 42, 0 }, { 1920, 40, 100 }, { endTick(), 40, 0 },
    };
    EXPECT_EQ(notes(), expected);
    // A second generation starts again from parts holding no note.
    EXPECT_EQ(notes(), expected);
}

TEST_F(StrokeEvents, ASongOfSilentStrokesOnlyAddsNothing)
{
    EXPECT_TRUE(notes().empty());
}

TEST_F(StrokeEvents, ASequenceOfStrokesPlaysItsCellsOverItsInstance)
{
    struct Case
    {
        const char* what;
        int clipArea; // -1: none; else start * 1000 + end, in hundredths
        std::vector<Event> expected;
    };
    // Four cells DHA, silence, NA, DHA placed from quarter beat 8 to 16 (ticks 960 to 1920),
    // 240 ticks each.
    const Case cases[] = {
        { "the whole sequence",
          -1,
          { { 960, 36, 100 }, { 1440, 36, 0 }, { 1440, 38, 100 }, { 1680, 38, 0 }, { 1680, 36, 100 }, { 0, 36, 0 } } },
        { "its second half, stretched", 50100, { { 960, 38, 100 }, { 1440, 38, 0 }, { 1440, 36, 100 }, { 0, 36, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* dha = strokes->named("DHA");
        auto* na = strokes->named("NA");
        auto* pattern = GetCompositionsMgr()->AddTrackItem(0, 8, 8);
        ASSERT_NE(pattern, nullptr);
        const LMFraction quarter(1, 4);
        pattern->ReplaceItems(0, (int) pattern->GetCellCount() - 1,
                              { pattern->NewCell(dha, 0, quarter), pattern->NewCell(strokes->silence, 0, quarter),
                                pattern->NewCell(na, 0, quarter), pattern->NewCell(dha, 0, quarter) });
        if (c.clipArea >= 0)
            pattern->SetClipArea(LMFraction(c.clipArea));
        auto expected = c.expected;
        expected.back().tick = endTick();
        EXPECT_EQ(notes(), expected);
        NVManager::kill(); // the next case starts from a new song
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
}

namespace
{
    float silence(int, int)
    {
        return 0.0f;
    }

    // Mean square of both channels over [from, from + length).
    double power(const juce::AudioBuffer<float>& b, int from, int length)
    {
        double sum = 0.0;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = juce::jmax(0, from); i < juce::jmin(b.getNumSamples(), from + length); ++i)
                sum += (double) b.getSample(c, i) * b.getSample(c, i);
        return sum / (b.getNumChannels() * (double) length);
    }
}

// An older song, built from the saved forms of its strokes (strokes and sounds
// this program never makes), kept as an archive, opened again and bounced: the
// tabla sounds where its stroke cells lie and nowhere else.
TEST(OlderSongStrokes, AnArchiveWithStrokeCellsRendersTheStrokesAtTheirTicks)
{
    const auto home = NVTest::freshHome();
    NVScriptedDialogs dialogs;
    auto* engine = NVManager::getInstance();
    engine->setDialogHost(&dialogs);
    engine->prepareToPlay(512, 44100.0);
    // A silent three-second soundtrack gives the song its length.
    const auto soundtrack = home.getChildFile("quiet.wav");
    ASSERT_TRUE(NVTest::writeAudioFile(soundtrack, 2, 3 * 44100, 44100.0, silence));
    ASSERT_TRUE(engine->newSoundtrackSong(soundtrack.getFullPathName()));
    const int tabla = engine->appendTrack("Tabla");
    ASSERT_EQ(tabla, 2);
    auto* track = GetCompositionsMgr()->GetComposition(0)->GetTrack(tabla);
    ASSERT_NE(track, nullptr);
    OlderStrokes strokes(*track);
    const int quarterBeats[] = { 2, 10, 18 };
    track->GetMainSequence()->GetSequencedItem(quarterBeats[0])->SetItem(strokes.named("DHA"));
    track->GetMainSequence()->GetSequencedItem(quarterBeats[1])->SetItem(strokes.bySound("Dayan", "NA"));
    track->GetMainSequence()->GetSequencedItem(quarterBeats[2])->SetItem(strokes.named("Ge"));
    const auto archive = home.getChildFile("older.nvz");
    dialogs.chooseNext(archive);
    ASSERT_TRUE(engine->saveCurrentSong(true, false));

    engine->setSongModified(false);
    engine->newSong();
    ASSERT_NE(engine->loadSong(archive.getFullPathName()), nullptr);
    const auto mix = home.getChildFile("mix.aif");
    ASSERT_TRUE(engine->bounceSongAsAudioFile(mix, true, 44100.0, 512)) << engine->getExportError();
    const auto sound = NVTest::readAudioFile(mix).samples;
    ASSERT_GT(sound.getNumSamples(), 3 * 44100 - 1000);

    // 120 beats per minute: a quarter beat is 5512.5 samples.
    EXPECT_EQ(power(sound, 0, 11025 - 16), 0.0) << "nothing sounds before the first stroke";
    for (int q : quarterBeats)
    {
        SCOPED_TRACE("stroke at quarter beat " + std::to_string(q));
        const int at = (int) (q * 5512.5);
        const double before = power(sound, at - 2000, 2000 - 16);
        const double after = power(sound, at, 2000);
        EXPECT_GT(after, 1.0e-5);
        EXPECT_GT(after, 20.0 * before);
    }
    engine->setDialogHost(nullptr);
    NVManager::kill();
}
