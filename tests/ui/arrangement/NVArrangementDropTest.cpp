/*
 * Drives the arrangement's loop rows as a file drop would, on the fixture's song. Row queries
 * decide whether a drag is wanted and which file of several is used. filesDropped then adds the
 * loop through the engine, asks a question when the gap is too short, and resamples a file
 * recorded at another rate.
 */
#include "tests/ui/arrangement/NVArrangementFixture.h"

using Arrangement = NVArrangementFixture;

TEST_F(Arrangement, FilesDroppedOnARowBecomeLoopsWhereTheySuit)
{
    const int tabla = engine->appendTrack("Tabla");
    panel->refresh(engine->getCurrentSong());
    const auto take = audioFile("take.WAV", 1.0, 1).getFullPathName();
    const auto aiff = audioFile("other.aiff", 1.0, 2).getFullPathName();
    const auto beat = midiFile("beat.mid").getFullPathName();
    const auto text = home.getChildFile("notes.txt");
    text.replaceWithText("not a loop");

    // Track 0 refuses audio, and track 1 refuses MIDI. From a mixed list, track 1 chooses the
    // AIFF, the first audio file listed. The new track "Tabla" refuses audio alone and chooses the
    // MIDI file from a list.
    const struct
    {
        int track;
        juce::StringArray files;
        bool interested;
        juce::String chosen;
    } cases[] = {
        { 0, { take }, false, {} },
        { 1, { take }, true, take },
        { 1, { text.getFullPathName(), beat, aiff, take }, true, aiff },
        { 1, { beat }, false, {} },
        { tabla, { take }, false, {} },
        { tabla, { take, beat }, true, beat },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(row(c.track).isInterestedInFileDrag(c.files), c.interested) << c.track << " " << c.files[0];
        EXPECT_EQ(row(c.track).findDroppableFile(c.files), c.chosen) << c.track << " " << c.files[0];
    }

    // take.WAV at x = 1200 on track 1 (quarter beat 80) becomes the loop "take" there.
    row(1).filesDropped({ take }, 1200, 20);
    ASSERT_EQ(loops(1).size(), 4u);
    // Loops are ordered by start: 16, 48, 80, 96, so the new loop is at index 2, named after the
    // file without its extension.
    EXPECT_EQ(loops(1)[2], std::make_pair(80, 88));
    EXPECT_EQ(engine->getCurrentSong()->GetLoop(1, 2)->name, "take");
    ASSERT_EQ(row(1).getNumLoops(), 4);
    EXPECT_EQ(row(1).getLoop(2)->getX(), 1200);
    EXPECT_EQ(row(1).getLoop(2)->getLoopName(), "take");

    // Refused where it does not suit: nothing changes.
    row(0).filesDropped({ take }, 1200, 20);
    EXPECT_EQ(loops(0).size(), 1u);
    row(tabla).filesDropped({ take }, 0, 20);
    EXPECT_TRUE(loops(tabla).empty());
    // x 120 is quarter beat 8, and the one-beat MIDI file spans 4 quarter beats, giving 8 to 12.
    row(tabla).filesDropped({ beat }, 120, 20);
    EXPECT_EQ(loops(tabla), (std::vector<std::pair<int, int>> { { 8, 12 } }));
    EXPECT_TRUE(dialogs.getQuestions().empty());
}

TEST_F(Arrangement, ADropOntoALoopGoesToTheNextFreePlace)
{
    // Onto take48 (quarter beats 48..64): a one-second file lands in the first gap long enough after it.
    row(1).filesDropped({ audioFile("late.wav", 1.0, 1).getFullPathName() }, 50 * 15, 20);
    EXPECT_TRUE(dialogs.getQuestions().empty());
    EXPECT_EQ(loops(1), (std::vector<std::pair<int, int>> { { 16, 32 }, { 48, 64 }, { 64, 72 }, { 96, 112 } }));
}

TEST_F(Arrangement, ADropIntoAGapTooShortAsksForSpace)
{
    // Two seconds (16 quarter beats) dropped at quarter beat 36, 12 before take48.
    const auto file = audioFile("long.wav", 2.0, 1).getFullPathName();
    const struct
    {
        const char* answer;
        std::vector<std::pair<int, int>> after;
    } cases[] = {
        { "Cancel", { { 16, 32 }, { 48, 64 }, { 96, 112 } } },
        { "Resize", { { 16, 32 }, { 36, 48 }, { 48, 64 }, { 96, 112 } } },
        { "Shift", { { 16, 32 }, { 36, 52 }, { 52, 68 }, { 100, 116 } } },
    };
    for (const auto& c : cases)
    {
        dialogs.clearRecord();
        dialogs.answerNext(c.answer);
        row(1).filesDropped({ file }, 36 * 15, 20);
        ASSERT_EQ(dialogs.getQuestions().size(), 1u) << c.answer;
        EXPECT_EQ(dialogs.getQuestions()[0].title, "Insufficient space");
        EXPECT_EQ(loops(1), c.after) << c.answer;
        EXPECT_EQ(row(1).getNumLoops(), (int) c.after.size()) << c.answer;
        // Only answers that added a loop are undone, so each case starts from the three original
        // takes.
        if (engine->getUndoManager().canUndo() && loops(1).size() == 4)
        {
            engine->getUndoManager().undo();
            panel->refresh(engine->getCurrentSong());
        }
    }
}

TEST_F(Arrangement, AFileAtAnotherRateIsResampledWhenDropped)
{
    const auto file = home.getChildFile("at48k.wav");
    // One second is 48000 samples at 48 kHz, with a small repeating ramp from 0 to 0.2475.
    ASSERT_TRUE(NVTest::writeAudioFile(file, 1, 48000, 48000.0, [](int, int i) { return (float) (i % 100) / 400.0f; }));
    row(1).filesDropped({ file.getFullPathName() }, 1200, 20);
    ASSERT_EQ(loops(1).size(), 4u);
    EXPECT_EQ(loops(1)[2], std::make_pair(80, 88));
    const auto waveform = engine->getLoopWaveform(1, 2);
    ASSERT_NE(waveform.peaks, nullptr);
    // Converted to the engine's 44.1 kHz, the same second becomes about 44100 samples, within 2
    // for rounding. The loop still spans 8 quarter beats.
    EXPECT_NEAR((double) waveform.peaks->getNumSamples(), 44100.0, 2.0);
}
