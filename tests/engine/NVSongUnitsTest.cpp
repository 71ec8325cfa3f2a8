// Positions stay in song units at every zoom: a kept take, a Shift-drop and the
// undo and redo of a move or a resize give back exact quarter beats, whatever
// the beat width (10 to 200 pixels, where a quarter beat is rarely a whole pixel).
#include "NVEditingFixture.h"

#include "model/TWSettings.h"

namespace
{
    struct SongUnitsTest : NVEditingFixture
    {
        void TearDown() override
        {
            GetSettings()->SetTVBeatWidth(60);
            NVEditingFixture::TearDown();
        }

        // A new song with the fixture's tracks, at beat width `width`.
        void freshSong(int width)
        {
            GetSettings()->SetTVBeatWidth(width);
            engine->setSongModified(false);
            ASSERT_NE(engine->newSong(), nullptr);
            ASSERT_EQ(engine->appendTrack("Audio"), 0);
            ASSERT_EQ(engine->appendTrack("Audio"), 1);
            engine->getUndoManager().clearUndoHistory();
            engine->setSongModified(false);
        }

        // The view's pixel for a quarter beat: the first pixel inside it.
        int pixelOf(int quarterBeats) const
        {
            const int width = engine->getBeatWidth();
            return (quarterBeats * width + 3) / 4;
        }

        bool dropAt(int track, int quarterBeat, const juce::File& file, int length)
        {
            return engine->dragFileToTrackAt(track, quarterBeat, file.getFullPathName(),
                                             file.getFileNameWithoutExtension(), length, true, false);
        }

        juce::File takeFile() const { return temp.getChildFile("audio_input.aif"); }
        bool writeAudioFileAt(const juce::File& file, int quarterBeats)
        {
            return NVTest::writeAudioFile(file, 1, (int) (quarterBeats * rate / 8.0), rate, ramp);
        }
    };
}

TEST_F(SongUnitsTest, EditsComeBackExactAtEveryBeatWidth)
{
    const auto first = audioFile("first.wav", 5);
    const auto second = audioFile("second.wav", 5);
    const auto pushed = audioFile("pushed.wav", 7);
    for (int width = 10; width <= 200; width += 10)
    {
        SCOPED_TRACE("beat width " + std::to_string(width));
        freshSong(width);

        // Record, stop, record again from the cursor: the take starts at the odd
        // quarter beat where the loop before it ends.
        ASSERT_TRUE(dropAt(1, 0, first, 5));
        ASSERT_TRUE(writeAudioFileAt(takeFile(), 6));
        const int takeLength = engine->getSignaturesEstimate(takeFile().getFullPathName());
        engine->getPlayback().setRecordingTicks(5 * 120, 0);
        ASSERT_TRUE(engine->saveAudioRecording(1, false));
        EXPECT_FALSE(takeFile().exists());
        auto kept = loops(1);
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0].start, 0);
        EXPECT_EQ(kept[0].end, 5);
        EXPECT_EQ(kept[1].start, 5);
        EXPECT_EQ(kept[1].end, 5 + takeLength);
        EXPECT_EQ(kept[1].name, "New recording");
        EXPECT_TRUE(temp.getChildFile(kept[1].file).existsAsFile());

        // Move the take to quarter beat 13 in pixels, as the view does.
        {
            const auto before = state();
            engine->moveLoop(1, 1, pixelOf(13));
            const auto after = state();
            ASSERT_EQ(after.song[1].size(), 2u);
            EXPECT_EQ(after.song[1][1].start, 13);
            EXPECT_EQ(after.song[1][1].end, 13 + takeLength);
            expectUndoRedo(before, after, { 10001 });
            engine->getUndoManager().undo();
        }
        // The same in song units.
        {
            const auto before = state();
            engine->moveLoopTo(1, 1, 11);
            const auto after = state();
            EXPECT_EQ(after.song[1][1].start, 11);
            expectUndoRedo(before, after, { 10001 });
            engine->getUndoManager().undo();
        }

        // Resize the first loop (5 quarter beats, rarely a whole number of pixels) to 3.
        {
            const auto before = state();
            engine->resizeLoop(1, 0, pixelOf(3), true);
            const auto after = state();
            EXPECT_EQ(after.song[1][0].start, 0);
            EXPECT_EQ(after.song[1][0].end, 3);
            expectUndoRedo(before, after);
            engine->getUndoManager().undo();
            EXPECT_EQ(loops(1)[0].end, 5);
        }
        {
            const auto before = state();
            engine->resizeLoopTo(1, 0, 1, true);
            const auto after = state();
            EXPECT_EQ(after.song[1][0].end, 1);
            expectUndoRedo(before, after);
            engine->getUndoManager().undo();
        }

        // Shift-drop: a loop at 7..12 on track 0, a 7 quarter-beat file dropped at
        // 2 pushes it 2 quarter beats right, to an odd position.
        ASSERT_TRUE(dropAt(0, 7, second, 5));
        engine->getUndoManager().clearUndoHistory();
        {
            const auto before = state();
            dialogs.answerNext("Shift");
            ASSERT_TRUE(engine->dragFileToTrack(0, pixelOf(2), pushed.getFullPathName(), "pushed", 7, true, false));
            const auto after = state();
            ASSERT_EQ(after.song[0].size(), 2u);
            EXPECT_EQ(after.song[0][0].start, 2);
            EXPECT_EQ(after.song[0][0].end, 9);
            EXPECT_EQ(after.song[0][1].start, 9);
            EXPECT_EQ(after.song[0][1].end, 14);
            expectUndoRedo(before, after, { 0 });
        }
    }
}
