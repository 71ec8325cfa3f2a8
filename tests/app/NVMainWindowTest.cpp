/*
 * Tests two static helpers of the main window that need no window on screen. The first decides
 * which stored bounds may be restored on a display. The second decides how closing treats playback
 * and a modified song.
 */
#include "app/NVMainWindow.h"
#include "engine/NVManager.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

TEST(NVMainWindowPlacement, StoredBoundsMustLieWhollyInsideTheUserArea)
{
    const juce::Rectangle<int> area(0, 0, 1280, 800);
    struct Case
    {
        juce::Rectangle<int> stored;
        bool used;
    };
    // Each rectangle is x, y, width, height, and it is used only when it lies wholly inside the
    // 1280x800 area. For example, x 491 plus width 790 reaches 1281, past the right edge, while x
    // 490 ends exactly at 1280.
    const Case cases[] = {
        { { 100, 100, 700, 500 }, true },  { { 0, 0, 1280, 800 }, true }, // exactly the user area
        { { 491, 100, 790, 539 }, false },                                // one pixel past the right edge
        { { 490, 100, 790, 539 }, true },                                 // touching the right edge
        { { -1, 100, 790, 539 }, false },                                 // left of the display
        { { 100, -1, 790, 539 }, false },                                 // above it
        { { 100, 262, 790, 539 }, false },                                // one pixel below the bottom
        { { 100, 100, 0, 539 }, false },                                  // no width: never stored
        { { 0, 0, 0, 0 }, false },
    };
    for (const auto& c : cases)
    {
        const auto result = NVMainWindow::usableStoredBounds(c.stored, area);
        EXPECT_EQ(result.has_value(), c.used) << c.stored.toString();
        // Bounds that are used come back unchanged, neither clipped nor moved.
        if (result)
        {
            EXPECT_EQ(*result, c.stored);
        }
    }

    // A display whose user area does not start at the origin.
    const juce::Rectangle<int> offset(0, 30, 1280, 770);
    // Against the area that starts at y 30, a top of 10 lies above it and is refused, while a top
    // of 30 fits.
    EXPECT_FALSE(NVMainWindow::usableStoredBounds({ 10, 10, 100, 100 }, offset));
    EXPECT_TRUE(NVMainWindow::usableStoredBounds({ 10, 30, 100, 100 }, offset));
}

TEST(NVMainWindowClose, StopsPlaybackAndAsksAboutAModifiedSong)
{
    NVTest::freshHome();
    // The scripted dialogs answer with the queued button text and record each question, so the
    // test can count them.
    NVScriptedDialogs dialogs;
    auto& engine = *NVManager::getInstance();
    engine.setDialogHost(&dialogs);
    engine.newSong();

    engine.setPlaybackMode(kPlaying);
    EXPECT_TRUE(NVMainWindow::confirmClose(engine)); // unmodified: no question
    EXPECT_EQ(engine.getPlaybackMode(), kStopped);
    EXPECT_TRUE(dialogs.getQuestions().empty());

    engine.setSongModified(true);
    dialogs.answerNext("Cancel");
    EXPECT_FALSE(NVMainWindow::confirmClose(engine));
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Song was modified");

    // Answering "No" still allows closing; the second recorded question shows that each call asks
    // again.
    dialogs.answerNext("No");
    EXPECT_TRUE(NVMainWindow::confirmClose(engine));
    EXPECT_EQ(dialogs.getQuestions().size(), 2u);
    // Destroys the singleton so later tests start from a new manager.
    NVManager::kill();
}
