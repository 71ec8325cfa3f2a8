/*
 * Checks what the arrangement view draws and how it lays itself out: panel bounds, ruler marks,
 * soundtrack waveform, the armed row while recording, track meters and the header controls. Pixels
 * are taken from painted images and sorted by loose colour thresholds, so small changes in shading
 * do not break the tests. Each painted image is also saved through keepShot.
 */
#include "tests/ui/arrangement/NVArrangementFixture.h"

using Arrangement = NVArrangementFixture;

namespace
{
    // Each helper matches a broad band of one colour rather than an exact value, so antialiased or
    // shaded pixels still count.
    bool isTickmark(juce::Colour c)
    {
        return c.getRed() > 200 && c.getGreen() > 180 && c.getBlue() > 120;
    }
    bool isGreen(juce::Colour c)
    {
        return c.getGreen() > 100 && c.getRed() < 40 && c.getBlue() < 40;
    }
    bool isWhite(juce::Colour c)
    {
        return c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230;
    }
    bool isMaroon(juce::Colour c)
    {
        return c.getRed() > 100 && c.getGreen() < 20 && c.getBlue() < 20;
    }
}

TEST_F(Arrangement, TheSplitPanelGivesTheTracksTwoRowsAndTheLyricsTheRest)
{
    auto& split = panel->getSplitPanel();
    // The split panel's numbers add up: 138 for the tracks, then an 8-pixel bar, then the lyrics
    // from 146 down to 520. The timeline starts at 175, which is the header width. Its viewport
    // starts 21 pixels down, below the ruler.
    EXPECT_EQ(split.getBounds(), juce::Rectangle<int>(8, 172, 1184, 520));
    EXPECT_EQ(split.getTracksPanel().getBounds(), juce::Rectangle<int>(0, 0, 1184, 138));
    EXPECT_EQ(split.getBar().getBounds(), juce::Rectangle<int>(0, 138, 1184, 8));
    EXPECT_EQ(split.getKaraokePanel().getBounds(), juce::Rectangle<int>(0, 146, 1184, 520 - 146));
    EXPECT_EQ(timeline().getBounds(), juce::Rectangle<int>(175, 0, 1184 - 175, 138));
    EXPECT_EQ(timeline().getViewport().getBounds(), juce::Rectangle<int>(0, 21, 1184 - 175, 138 - 21));
    // The loops panel is 10000 pixels wider than the cursor's maximum. It is two 51-pixel rows
    // high, plus one pixel.
    EXPECT_EQ(timeline().getLoopsPanel().getWidth(), engine->getPlayCursorMax() + 10000);
    EXPECT_EQ(timeline().getLoopsPanel().getHeight(), 2 * 51 + 1);
    EXPECT_EQ(row(1).getBounds(), juce::Rectangle<int>(0, 51, timeline().getLoopsPanel().getWidth(), 51));
    EXPECT_EQ(header(1).getBounds(), juce::Rectangle<int>(0, 51, 175, 51));
}

// At 120 BPM and 40 pixels a beat, one second is 80 pixels. The ruler numbers count seconds modulo
// 60. For example, scroll 4620 puts the first mark at view x 20, which is song x 4640 or second
// 58, and the marks then read 58, 59, 0. Scroll 9520 is second 119, which is drawn as 59 at x 0.
TEST_F(Arrangement, TheRulerMarksEverySecondAndCountsToFiftyNine)
{
    setBeatWidth(40); // 120 BPM: 80 pixels a second
    panel->refresh(engine->getCurrentSong());
    const struct
    {
        int scroll;
        std::vector<int> numbers;
        int firstX;
    } cases[] = {
        { 0, { 1, 2, 3, 4 }, 80 },
        { 59 * 80 - 100, { 58, 59, 0, 1, 2 }, 20 },
        { 119 * 80, { 59, 0, 1 }, 0 },
    };
    // The loops panel is wide enough to scroll that far.
    engine->setMinimumNrOfBeats(400);
    panel->refresh(engine->getCurrentSong());
    for (const auto& c : cases)
    {
        timeline().scrollToPosition(c.scroll);
        ASSERT_EQ(timeline().getScrollX(), c.scroll);
        const auto marks = timeline().getRulerMarks();
        ASSERT_GE(marks.size(), c.numbers.size());
        EXPECT_EQ(marks[0].x, c.firstX) << c.scroll;
        for (size_t i = 0; i < c.numbers.size(); ++i)
        {
            EXPECT_EQ(marks[i].number, c.numbers[i]) << c.scroll << " mark " << i;
            EXPECT_EQ(marks[i].x, c.firstX + 80 * (int) i) << c.scroll << " mark " << i;
        }
        EXPECT_LE(marks.back().x, timeline().getWidth());
        // The tick marks are painted there, and nowhere between.
        const auto image = paint(timeline());
        keepShot(image, "ruler-" + juce::String(c.scroll) + ".png");
        for (const auto& mark : marks)
        {
            // Marks whose next pixel falls outside the image are skipped.
            if (mark.x + 1 >= image.getWidth())
                continue;
            EXPECT_TRUE(isTickmark(image.getPixelAt(mark.x, 10))) << c.scroll << " at " << mark.x;
            // 40 pixels is half a second, halfway between two marks, where no tick may be painted.
            EXPECT_FALSE(isTickmark(image.getPixelAt(mark.x + 40, 10))) << c.scroll << " at " << mark.x + 40;
        }
    }
}

// The soundtrack is 10 seconds at 120 pixels a second, so 1200 pixels wide, and its silence ends
// at x 600. The test samples every 4th column, leaving 8 pixels out at each end, which gives (1200
// − 16) / 4 = 296 columns. Each column must have a bar through the middle. The silent part may be
// at most one pixel tall, and the loud part at least 70% of the height. Columns before the cursor
// are maroon and columns after it white. A 4-pixel margin around x 600 and x 900 allows for the
// column at each boundary.
TEST_F(Arrangement, TheSoundtrackIsDrawnFromItsPeaksMaroonWhereItWasPlayed)
{
    // A new soundtrack: silent for 5 seconds, then loud.
    engine->setSongModified(false);
    ASSERT_TRUE(engine->newSoundtrackSong(
        audioFile("Steps.wav", 10.0, 2, [](int, int i) { return i < 5 * 44100 ? 0.0f : (i % 2 ? 0.8f : -0.8f); })
            .getFullPathName()));
    panel->refresh(engine->getCurrentSong());
    engine->setPlayCursorX(900); // past the silence, which ends at x = 600
    auto& soundtrack = loopUI(0, 0);
    ASSERT_EQ(soundtrack.getWidth(), 10 * 120);
    const auto image = paint(soundtrack);
    keepShot(image, "soundtrack.png");
    const int middle = image.getHeight() / 2;
    int silentTall = 0, loudShort = 0, maroonAfter = 0, whiteBefore = 0, bars = 0;
    for (int x = 8; x < soundtrack.getWidth() - 8; x += 4)
    {
        int height = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto c = image.getPixelAt(x, y);
            height += isMaroon(c) || isWhite(c) ? 1 : 0;
        }
        const auto c = image.getPixelAt(x, middle);
        bars += isMaroon(c) || isWhite(c) ? 1 : 0;
        maroonAfter += x >= 904 && isMaroon(c) ? 1 : 0;
        whiteBefore += x < 896 && isWhite(c) ? 1 : 0;
        silentTall += x < 596 && height > 1 ? 1 : 0;
        loudShort += x > 604 && height < image.getHeight() * 7 / 10 ? 1 : 0;
    }
    EXPECT_EQ(bars, (soundtrack.getWidth() - 16) / 4);
    EXPECT_EQ(silentTall, 0);
    EXPECT_EQ(loudShort, 0);
    EXPECT_EQ(maroonAfter, 0);
    EXPECT_EQ(whiteBefore, 0);
}

TEST_F(Arrangement, AnArmedRowBlinksAndShowsTheTakeAsItIsRecorded)
{
    // Between the first two takes (x 480 to 720).
    engine->setPlayCursorX(600);
    // Arming a track starts the loop range at the cursor (600).
    engine->setRecordingAudioTrack(1);
    const int start = engine->getLoopRangeStartX();
    ASSERT_EQ(start, 600);
    auto& armed = row(1);
    const bool blink = armed.isBlinkOn();
    // Each timer call flips the armed row's blink; an unarmed row never blinks.
    armed.timerCallback();
    EXPECT_NE(armed.isBlinkOn(), blink);
    row(0).timerCallback();
    EXPECT_FALSE(row(0).isBlinkOn());

    // 0.8 seconds of a loud input while playing: the device calls the engine
    // with the input in its buffer.
    engine->setPlaybackMode(kPlaying);
    juce::AudioBuffer<float> block(2, 512);
    // 68 blocks of 512 samples at 44.1 kHz are about 0.79 s. The asserts then require the cursor
    // to have moved more than 80 pixels but to stay short of the next take at 720.
    for (int n = 0; n < 68; ++n)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                block.setSample(c, i, 0.6f * std::sin((float) (n * 512 + i) * 0.1f));
        engine->getNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, 512));
    }
    const int cursor = engine->getPlayCursorX();
    ASSERT_GT(cursor, start + 80);
    ASSERT_LT(cursor, 720);
    const auto image = paint(armed);
    keepShot(image, "recording.png");
    const int middle = image.getHeight() / 2;
    // Green from the start to the cursor (where no loop covers the row), white level lines near the cursor.
    EXPECT_TRUE(isGreen(image.getPixelAt(start + 5, 5)));
    EXPECT_TRUE(isGreen(image.getPixelAt(start + 50, 5)));
    EXPECT_FALSE(isGreen(image.getPixelAt(start - 5, 5)));
    EXPECT_FALSE(isGreen(image.getPixelAt(cursor + 300, 5)));
    EXPECT_TRUE(isWhite(image.getPixelAt(start + 10, middle)));
    int levelLines = 0;
    for (int x = cursor - 40; x < cursor - 1; ++x)
        levelLines += isWhite(image.getPixelAt(x, middle - 8)) ? 1 : 0;
    EXPECT_GT(levelLines, 30);
    EXPECT_FALSE(isWhite(image.getPixelAt(cursor + 5, middle - 8)));

    // Stopped: the take is no longer drawn.
    engine->setPlaybackMode(kStopped);
    EXPECT_FALSE(isGreen(paint(armed).getPixelAt(start + 50, 5)));
}

TEST_F(Arrangement, MetersShowTheLevelOnlyWhilePlayingAndNotMuted)
{
    auto* voice = engine->getTrack(1);
    const struct
    {
        TLPlaybackMode mode;
        bool muted;
        int level, shown;
    } cases[] = {
        { kStopped, false, 30, 0 },  { kPlaying, false, 30, 30 },         { kPlaying, true, 30, 0 },
        { kPlaying, false, 90, 42 }, { kPlayingNoRecord, false, 12, 12 },
    };
    for (const auto& c : cases)
    {
        // The mute is clicked only when it differs from the row's value, and the message loop then
        // runs so the click reaches the engine before the asserts.
        if (engine->getMuteTrack(1) != c.muted)
            header(1).getMuteButton().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        ASSERT_EQ(engine->getMuteTrack(1), c.muted);
        EXPECT_EQ(header(1).getMuteButton().getToggleState(), c.muted);
        engine->setPlaybackMode(c.mode);
        voice->setLevel(c.level);
        panel->refreshMeters();
        EXPECT_EQ(header(1).getMeter().getAmplitude(), c.shown) << c.mode << " " << c.muted << " " << c.level;
        // Stopping after each row puts the next row back at a known playback mode.
        engine->setPlaybackMode(kStopped);
    }
}

TEST_F(Arrangement, HeadersSetVolumeAndOpenTheTrackProperties)
{
    EXPECT_EQ(header(1).getInstrumentLabel().getText(), "YOUR VOICE");
    EXPECT_EQ(header(0).getInstrumentLabel().getText(), "SOUNDTRACK");
    header(1).getVolumeSlider().setValue(0.42, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(engine->getTrackVolume(1), 0.42f);
    // Per the comment, the slider has 80 pixels of travel. 0.42 × 80 is 33.6, and the thumb lands
    // at x 33.
    EXPECT_EQ(header(1).getVolumeSlider().getThumbPosition(), juce::Point<int>(33, 12)); // 80 pixels of travel

    EXPECT_EQ(header(1).getPropertiesWindow(), nullptr);
    header(1).getFxButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    auto* properties = header(1).getPropertiesWindow();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->getName(), "Properties");
    ASSERT_NE(header(1).getPropertiesPanel(), nullptr);
    EXPECT_EQ(header(1).getPropertiesPanel()->getInstrumentLabel(), "YOUR VOICE");
    EXPECT_EQ(header(1).getPropertiesPanel()->getTrackIndex(), 1);
    EXPECT_TRUE(properties->isVisible());
    EXPECT_TRUE(properties->escapeKeyPressed());
    EXPECT_FALSE(properties->isVisible());
    header(1).getFxButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // The Fx button reuses the one properties window; it is shown again rather than created again.
    EXPECT_EQ(header(1).getPropertiesWindow(), properties); // the same window again
    EXPECT_TRUE(properties->isVisible());

    // A press on the header, or a mute, hides it.
    press(header(1), { 60, 4 });
    EXPECT_FALSE(properties->isVisible());
    header(1).showProperties();
    header(0).getMuteButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(properties->isVisible());
    EXPECT_TRUE(engine->getMuteTrack(0));
}
