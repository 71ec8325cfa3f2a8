/*
 * Drives the karaoke panel against a fresh engine and a new 120 BPM song whose lyric sets are read
 * from the inline CSV below. The fixture builds the panel for each test and destroys it before the
 * engine is killed. The tests check which sets the chooser offers, the limits of the size buttons,
 * that the current word follows the song position and is painted red, that dropped lyrics files
 * are imported and chosen, and that replacing the song clears the panel. Painted results are
 * judged from component snapshots, by bounding the red pixels and counting the near-white ones.
 */
#include "ui/lyrics/NVKaraokePanel.h"
#include "engine/NVManager.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
    // Two sets, the first without a name; the second at 60 BPM lyrics tempo:
    // with the song at 120 BPM its positions are reached at twice the song beat.
    const char* const kLyrics = "CSV;60\n"
                                "1;;Sans;1;hidden;1;1\n"
                                "2;Second;Sans;10;Sun;1;0\n"
                                "2;Second;Sans;11;rise;1;1\n"
                                "2;Second;Sans;12;Noon;1;1\n"
                                "2;Second;Sans;13;Dusk;1;1\n"
                                "2;Second;Sans;14;Night;1;1\n";

    struct Karaoke : ::testing::Test
    {
        void SetUp() override
        {
            // Each test starts from a fresh home folder and a new song.
            NVTest::freshHome();
            engine = NVManager::getInstance();
            // Dialogs go to the scripted host, which records the questions asked; the drop test
            // reads them.
            engine->setDialogHost(&dialogs);
            ASSERT_NE(engine->newSong(), nullptr);
            auto* song = engine->getCurrentSong();
            // read fills the song's lyric sets and returns the tempo from the CSV's first line,
            // 60.
            song->lyricsTempo = NVLyricsFile::read(kLyrics, song->lyrics);
            ASSERT_EQ(song->getTempo(), 120);
            panel = std::make_unique<NVKaraokePanel>();
            panel->refresh(song);
        }
        void TearDown() override
        {
            // The panel is destroyed and playback is stopped before the engine is killed.
            panel.reset();
            engine->setPlaybackMode(kStopped);
            NVManager::kill();
        }

        NVKaraokePlayText& text() { return panel->getPlayText(); }

        // The bounds of the red pixels of the painted panel (empty when none).
        juce::Rectangle<int> redArea()
        {
            const auto image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
            juce::Rectangle<int> area;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = image.getPixelAt(x, y);
                    // A pixel counts as red when its red channel is above 200 and its green and
                    // blue are below 60; the first such pixel starts the area and each later one
                    // widens it.
                    if (c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60)
                        area = area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                              : area.getUnion(juce::Rectangle<int>(x, y, 1, 1));
                }
            return area;
        }
        // Counts near-white pixels, with every channel above 220, leaving out the top 40 rows, the
        // left 140 columns and a 4-pixel strip at the right and bottom; the tests read 0 as no
        // text painted.
        int whitePixels()
        {
            const auto image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
            int count = 0;
            for (int y = 40; y < image.getHeight() - 4; ++y)
                for (int x = 140; x < image.getWidth() - 4; ++x)
                {
                    const auto c = image.getPixelAt(x, y);
                    count += c.getRed() > 220 && c.getGreen() > 220 && c.getBlue() > 220 ? 1 : 0;
                }
            return count;
        }
        // With NADAVO_SHOTS naming a folder, the painted panel is kept there as a PNG.
        void saveShot(const juce::String& name)
        {
            const auto folder = juce::SystemStats::getEnvironmentVariable("NADAVO_SHOTS", {});
            if (folder.isEmpty())
                return;
            juce::FileOutputStream out(juce::File(folder).getChildFile(name));
            // setPosition(0) and truncate make the PNG replace any earlier file of that name,
            // instead of writing over only its start.
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(
                panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f), out);
        }
        void click(juce::Button& button, int times)
        {
            // triggerClick only posts the click, so the message loop is run for 50 ms afterwards
            // to let the clicks be handled.
            for (int i = 0; i < times; ++i)
                button.triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        }
        juce::Button& button(const char* name)
        {
            // Buttons are found by component name among the play text's direct children; a missing
            // name throws, which fails the test with that name.
            for (auto* child : text().getChildren())
                if (child->getName() == name)
                    return *dynamic_cast<juce::Button*>(child);
            throw std::runtime_error(name);
        }

        NVManager* engine = nullptr;
        NVScriptedDialogs dialogs;
        std::unique_ptr<NVKaraokePanel> panel;
    };
}

// The unnamed first set is left out, so the chooser holds "< No Lyrics >" and "Second", which is
// set 1 of the song; with no set chosen, nothing white is painted.
TEST_F(Karaoke, ChooserOffersNamedSetsOnly)
{
    auto& chooser = text().getChooser();
    ASSERT_EQ(chooser.getNumItems(), 2);
    EXPECT_EQ(chooser.getItemText(0), "< No Lyrics >");
    EXPECT_EQ(chooser.getItemText(1), "Second");
    EXPECT_EQ(text().getSelectedLyrics(), nullptr);
    EXPECT_EQ(whitePixels(), 0);

    chooser.setSelectedItemIndex(1, juce::sendNotificationSync);
    EXPECT_EQ(text().getSelectedLyrics(), engine->getCurrentSong()->getLyrics(1));
    EXPECT_GT(whitePixels(), 100); // the first three lines, before any word is red
    EXPECT_TRUE(redArea().isEmpty());

    // The selection survives a refresh by index; clearing goes back to no lyrics.
    panel->refresh(engine->getCurrentSong());
    // refresh keeps the chosen item by its index, and clearLyrics returns to no set.
    EXPECT_EQ(text().getSelectedLyrics(), engine->getCurrentSong()->getLyrics(1));
    panel->clearLyrics();
    EXPECT_EQ(text().getSelectedLyrics(), nullptr);

    // An empty song offers nothing but "< No Lyrics >".
    engine->getCurrentSong()->lyrics.clear();
    panel->refresh(engine->getCurrentSong());
    EXPECT_EQ(text().getChooser().getNumItems(), 1);
}

// The size starts at 35 and moves by 5 a click: four clicks out give 15, four more stop at 10,
// twenty in stop at 90, and one out from there gives 85. With "< No Lyrics >" chosen, the buttons
// leave 35 as it is.
TEST_F(Karaoke, SizeButtonsStopAt10And90AndNeedASet)
{
    auto& zoomOut = button("zoomOutButton");
    auto& zoomIn = button("zoomInButton");
    const struct
    {
        bool withSet;
        juce::Button* button;
        int clicks;
        float size;
    } cases[] = {
        { false, &zoomIn, 3, 35.0f }, { false, &zoomOut, 3, 35.0f }, // "< No Lyrics >": nothing happens
        { true, &zoomOut, 4, 15.0f }, { true, &zoomOut, 4, 10.0f },  // stops at 10
        { true, &zoomIn, 20, 90.0f }, { true, &zoomIn, 1, 90.0f },   // stops at 90
        { true, &zoomOut, 1, 85.0f },
    };
    for (const auto& c : cases)
    {
        // Each case selects its set before clicking, so the cases without a set really run without
        // one.
        text().getChooser().setSelectedItemIndex(c.withSet ? 1 : 0, juce::sendNotificationSync);
        click(*c.button, c.clicks);
        EXPECT_EQ(text().getFontSize(), c.size) << c.button->getName() << " x" << c.clicks;
    }
    // Choosing another set keeps the size.
    text().getChooser().setSelectedItemIndex(0, juce::sendNotificationSync);
    text().getChooser().setSelectedItemIndex(1, juce::sendNotificationSync);
    EXPECT_EQ(text().getFontSize(), 85.0f);
}

// At 60 BPM lyrics tempo and a 120 BPM song, "Sun" (10) is current from song
// beat 20 and "rise" (11) from 22: the red word moves right along the line.
TEST_F(Karaoke, FollowsTheSongAndPaintsTheCurrentWordRed)
{
    // The moments are song beats, and lyric position p is reached at beat 2p: 19.9 is before "Sun"
    // at 20, 23.5 is still "rise" (from 22 to 24), and 100 is long after "Night" at 28, which
    // stays current.
    text().getChooser().setSelectedItemIndex(1, juce::sendNotificationSync);
    const struct
    {
        double songBeat;
        const char* word;
    } moments[] = { { 19.9, nullptr }, { 20.0, "Sun" }, { 23.5, "rise" }, { 24.0, "Noon" }, { 100.0, "Night" } };

    engine->setPlaybackMode(kPlayingNoRecord);
    juce::Rectangle<int> previous;
    for (const auto& m : moments)
    {
        SCOPED_TRACE(m.songBeat);
        // refreshText reads the song position at once, instead of waiting for the panel's timer.
        engine->setCurrentPos(m.songBeat);
        panel->refreshText();
        const auto* current = text().getCurrentItem();
        const auto red = redArea();
        if (m.word == nullptr)
        {
            EXPECT_EQ(current, nullptr);
            EXPECT_TRUE(red.isEmpty());
            continue;
        }
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->text, m.word);
        saveShot(juce::String("karaoke-") + m.word + ".png");
        ASSERT_FALSE(red.isEmpty());
        // Each new word moves the red area, and "rise" must lie to the right of "Sun".
        EXPECT_NE(red, previous);
        if (juce::String(m.word) == "rise")
        {
            EXPECT_GE(red.getX(), previous.getRight()); // the next word on the same line
        }
        previous = red;
    }

    // The panel's own 20 ms tick follows the song too.
    engine->setCurrentPos(20.0);
    // Running the message loop for 100 ms lets the panel's timer refresh the text without a direct
    // call.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    ASSERT_NE(text().getCurrentItem(), nullptr);
    EXPECT_EQ(text().getCurrentItem()->text, "Sun");

    // Stopping forgets the current word.
    engine->setPlaybackMode(kStopped);
    panel->refreshText();
    EXPECT_EQ(text().getCurrentItem(), nullptr);
}

TEST_F(Karaoke, DroppedLyricsFilesAreImportedAndChosen)
{
    // Three files are used: an LRC with timed words, a text file with no lyrics, and a WAV that is
    // never written.
    const auto folder = NVTest::currentHome();
    const auto lrc = folder.getChildFile("Evening.lrc");
    lrc.replaceWithText("[00:20.00]<00:20.00>Sun<00:22.00>set\n");
    const auto empty = folder.getChildFile("Empty.txt");
    empty.replaceWithText("no lyrics here\n");
    const auto other = folder.getChildFile("song.wav");

    // The panel accepts a drag that holds a .lrc or .txt file, even beside a WAV; the WAV alone is
    // refused.
    EXPECT_TRUE(panel->isInterestedInFileDrag({ lrc.getFullPathName() }));
    EXPECT_TRUE(panel->isInterestedInFileDrag({ other.getFullPathName(), empty.getFullPathName() }));
    EXPECT_FALSE(panel->isInterestedInFileDrag({ other.getFullPathName() }));

    // Of the three dropped files, only Empty.txt raises a question, since it yields no lyrics, and
    // the WAV is skipped without one. Evening.lrc becomes set 2, named after the file; it is
    // chosen, and the song is marked modified.
    panel->filesDropped({ empty.getFullPathName(), lrc.getFullPathName(), other.getFullPathName() }, 300, 200);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Lyrics not imported");
    auto* song = engine->getCurrentSong();
    ASSERT_EQ(song->lyrics.size(), 3);
    EXPECT_TRUE(engine->isSongModified());
    EXPECT_EQ(text().getSelectedLyrics(), song->getLyrics(2));
    EXPECT_EQ(text().getChooser().getText(), "Evening");

    // 20 s at the lyrics tempo of 60 is position 20, song beat 40.
    engine->setPlaybackMode(kPlayingNoRecord);
    engine->setCurrentPos(40.0);
    panel->refreshText();
    ASSERT_NE(text().getCurrentItem(), nullptr);
    EXPECT_EQ(text().getCurrentItem()->text, "Sun");
}

// A song replaced under the panel leaves it without a set, not with a deleted one.
TEST_F(Karaoke, ReplacedSongLeavesNothingDangling)
{
    // A word is made current at beat 30, and then playback is stopped and newSong replaces the
    // song. The panel must then hold neither the old set nor its word, and paint neither text nor
    // red.
    text().getChooser().setSelectedItemIndex(1, juce::sendNotificationSync);
    engine->setPlaybackMode(kPlayingNoRecord);
    engine->setCurrentPos(30.0);
    panel->refreshText();
    ASSERT_NE(text().getCurrentItem(), nullptr);
    engine->setPlaybackMode(kStopped);
    ASSERT_NE(engine->newSong(), nullptr);
    EXPECT_EQ(text().getSelectedLyrics(), nullptr);
    EXPECT_EQ(text().getCurrentItem(), nullptr);
    EXPECT_TRUE(redArea().isEmpty());
    EXPECT_EQ(whitePixels(), 0);
}
