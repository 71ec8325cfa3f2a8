/*
 * Drives the real main panel, placed in a parent window, through button clicks, key presses and
 * menu commands on a real engine. It checks the song's tracks and loops, the window title, the
 * transport state, exports, the engine's process lock and the questions recorded by the scripted
 * dialogs. SetUp gives each test a fresh home, a new song and a new panel, and TearDown takes them
 * down in reverse order. The last tests check widgets on their own: the position text, the level
 * meter images and the slider thumb.
 */
#include "ui/main/NVMainPanel.h"
#include "engine/NVAudioTrack.h"
#include "engine/NVLyrics.h"
#include "engine/NVManager.h"
#include "tests/engine/NVFakeAudioDevice.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/NVImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Ignores the channel, so both channels carry the same sine: amplitude 0.25, 0.06 radians per
    // sample, a period of about 105 samples.
    float tone(int, int i)
    {
        return 0.25f * std::sin((float) i * 0.06f);
    }

    // The real main panel in a window, on a real engine in a fresh home; file
    // choosers and message boxes are answered from a script.
    class MainPanelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fresh home per test keeps files written by one test away from the next.
            home = NVTest::freshHome();
            engine = NVManager::getInstance();
            // The script is attached before the new song, so any question the engine asks from
            // here on goes to the script and not to a real window.
            engine->setDialogHost(&dialogs);
            engine->newSong();
            // The window stands in for the main window: the panel names its parent.
            window = std::make_unique<juce::Component>("Nadavo Recorder");
            // Held as a raw pointer and deleted in TearDown, because a parent component does not
            // delete its children.
            panel = new NVMainPanel();
            window->addAndMakeVisible(panel);
        }

        void TearDown() override
        {
            // The panel is deleted while its parent still exists. The dialog host is detached
            // before the engine goes, so the engine never keeps a pointer to the fixture's script.
            delete panel;
            window.reset();
            engine->setDialogHost(nullptr);
            NVManager::kill();
        }

        // Writes a stereo 44100 Hz file of the given length; 3.0 seconds gives 132300 frames.
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        juce::File writeSoundtrack(const juce::String& name, double seconds)
        {
            auto file = home.getChildFile(name);
            EXPECT_TRUE(NVTest::writeAudioFile(file, 2, (int) (seconds * 44100), 44100.0, tone));
            return file;
        }

        // New through the file button, with the soundtrack chosen in the chooser.
        void newSong(const juce::File& soundtrack)
        {
            // Soundtracks are taken at the device's rate: a device at 44100 Hz.
            engine->prepareToPlay(512, 44100.0);
            // The chooser's answer is queued before the click that opens the chooser.
            dialogs.chooseNext(soundtrack);
            click("fileNewButton");
        }

        // A click as the framework delivers it: the button's own click message.
        void click(const juce::String& buttonName)
        {
            auto* button = panel->findButton(buttonName);
            // In a helper, the ASSERT only leaves the helper. The message names the button that
            // was not found.
            ASSERT_NE(button, nullptr) << buttonName;
            // The framework delivers this click as a message, so it has no effect until the loop
            // below runs.
            button->triggerClick();
            // 30 ms of dispatch lets the click message, and anything it posts, be handled before
            // the test reads the state.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        }

        bool menuItemEnabled(int menu, int id)
        {
            // Menu index 0 holds the lyrics import and index 1 the loop editor item. The
            // iterator's second argument makes it search submenus too.
            const auto popup = panel->getMenuForIndex(menu, {});
            for (juce::PopupMenu::MenuItemIterator it(popup, true); it.next();)
                if (it.getItem().itemID == id)
                    return it.getItem().isEnabled;
            // A missing item counts as a failure but returns false, so the calling test goes on.
            ADD_FAILURE() << "no item " << id;
            return false;
        }

        juce::File home;
        NVScriptedDialogs dialogs;
        NVManager* engine = nullptr;
        std::unique_ptr<juce::Component> window;
        NVMainPanel* panel = nullptr;
    };
}

TEST_F(MainPanelTest, NewSongFromAWavHasTheSoundtrackAndTheVoiceTrack)
{
    newSong(writeSoundtrack("Backing Track.wav", 3.0));
    // Exactly one chooser was opened, and none was opened for anything else.
    ASSERT_EQ(dialogs.getFileRequests().size(), 1u);
    EXPECT_EQ(dialogs.getFileRequests()[0].title, "Choose the soundtrack file...");
    auto* song = engine->getCurrentSong();
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(song->getNumTracks(), 2);
    EXPECT_EQ(song->getTrack(0)->getCaption(), "SOUNDTRACK");
    EXPECT_EQ(song->getTrack(1)->getCaption(), "YOUR VOICE");
    EXPECT_EQ(song->getTrack(0)->getNumLoops(), 1);
    // The title is the window's base name, " - ", and the soundtrack's file name without its
    // extension.
    EXPECT_EQ(window->getName(), "Nadavo Recorder - Backing Track");
    // The engine's lock is released once the load ends.
    EXPECT_FALSE(engine->isProcessLocked());
}

TEST_F(MainPanelTest, ASoundtrackAtAnotherRateIsResampledToTheDevice)
{
    // A 48000 Hz device with a 44100 Hz file, so one second of 44100 frames should come out as
    // about 48000 samples.
    engine->prepareToPlay(512, 48000.0);
    dialogs.chooseNext(writeSoundtrack("at44100.wav", 1.0));
    click("fileNewButton");
    // A difference in rate raises no question.
    EXPECT_TRUE(dialogs.getQuestions().empty());
    ASSERT_EQ(engine->getCurrentSong()->getTrack(0)->getNumLoops(), 1);
    auto* soundtrack = dynamic_cast<NVAudioTrack*>(engine->getTrack(0));
    ASSERT_NE(soundtrack, nullptr);
    ASSERT_EQ(soundtrack->getNumClips(), 1);
    ASSERT_NE(soundtrack->getClip(0).samples, nullptr);
    EXPECT_NEAR(soundtrack->getClip(0).samples->getNumSamples(), 48000, 2); // one second at the device's rate
}

TEST_F(MainPanelTest, ASoundtrackThatIsNotAudioIsReported)
{
    auto bad = home.getChildFile("noise.wav");
    // A file with a .wav name whose content is text.
    bad.replaceWithText("not audio at all");
    newSong(bad);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Soundtrack not loaded");
    // The new song still exists, with an empty soundtrack track.
    EXPECT_EQ(engine->getCurrentSong()->getTrack(0)->getNumLoops(), 0);
    EXPECT_FALSE(engine->isProcessLocked());
}

TEST_F(MainPanelTest, AnMp3ThatCannotBeReadLeavesTheSongAlone)
{
    newSong(writeSoundtrack("first.wav", 2.0));
    auto bad = home.getChildFile("broken.MP3");
    bad.replaceWithText("not an mp3 at all");
    // Drops the first song's records, so only what the failed MP3 load asks is counted.
    dialogs.clearRecord();
    newSong(bad);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Conversion error");
    EXPECT_EQ(dialogs.getQuestions()[0].text, "Couldn't read the MP3 file");
    // The title and the soundtrack loop of the earlier song are unchanged.
    EXPECT_EQ(window->getName(), "Nadavo Recorder - first");
    EXPECT_EQ(engine->getCurrentSong()->getTrack(0)->getNumLoops(), 1);
}

TEST_F(MainPanelTest, LoopEditorItemOnlyWithExactlyOneSelectedLoop)
{
    // Each code is track * 10000 + loop: 10001 selects loop 1 of track 1, and { 0, 1, 2 } selects
    // three loops of track 0. The item is enabled only with exactly one selected loop.
    const struct
    {
        juce::Array<int> loops;
        bool enabled;
    } cases[] = {
        { {}, false }, { { 0 }, true }, { { 10001 }, true }, { { 0, 10001 }, false }, { { 0, 1, 2 }, false }
    };
    for (const auto& c : cases)
    {
        // Clearing between cases keeps the selections from piling up.
        engine->getSelection().clearLoops();
        for (int code : c.loops)
            engine->setSelectedLoop(code / 10000, code % 10000, true);
        EXPECT_EQ(menuItemEnabled(1, NVMainPanel::cmdLoopEditor), c.enabled) << c.loops.size() << " loops";
    }
}

TEST_F(MainPanelTest, TransportButtonsMoveTheCursorAndResumeOnlyWhereTheyShould)
{
    // Forty seconds makes the cursor range long enough for the middle cases below.
    newSong(writeSoundtrack("long.wav", 40.0));
    const int max = engine->getPlayCursorMax();
    // With more than 600, stepping from 100 or 500 never reaches either end of the range.
    ASSERT_GT(max, 600);
    const struct
    {
        const char* button;
        int from;
        bool playing;
        int expectedX;
        TLPlaybackMode expectedMode;
    } cases[] = {
        { "bwdButton", 100, false, 0, kStopped },
        { "bwdButton", 500, false, 260, kStopped },
        { "bwdButton", 500, true, 260, kPlaying },
        { "fwdButton", 100, false, 340, kStopped },
        { "fwdButton", max - 100, false, max - 60, kStopped },
        { "fwdButton", 100, true, 340, kPlaying },
        { "endButton", 100, true, max - 60, kStopped },
        { "startButton", 300, true, 0, kStopped },
        { "stopButton", 300, true, 0, kStopped },
    };
    for (const auto& c : cases)
    {
        // Stopping first places the cursor while nothing plays; the wanted mode is set afterwards.
        engine->setPlaybackMode(kStopped);
        engine->setPlayCursorX(c.from);
        engine->setPlaybackMode(c.playing ? kPlaying : kStopped);
        click(c.button);
        EXPECT_EQ(engine->getPlayCursorX(), c.expectedX) << c.button << " from " << c.from;
        EXPECT_EQ(engine->getPlaybackMode(), c.expectedMode) << c.button << " from " << c.from;
    }
    // Leaves the engine stopped for TearDown.
    engine->setPlaybackMode(kStopped);
}

TEST_F(MainPanelTest, SpaceAndThePlayButtonToggleplayback)
{
    newSong(writeSoundtrack("short.wav", 3.0));
    const juce::KeyPress space(juce::KeyPress::spaceKey);
    // The panel toggles playback on Space but still reports the key as not consumed.
    EXPECT_FALSE(panel->keyPressed(space)); // never consumed
    EXPECT_EQ(engine->getPlaybackMode(), kPlaying);
    panel->keyPressed(space);
    EXPECT_EQ(engine->getPlaybackMode(), kStopped);
    click("playButton");
    EXPECT_EQ(engine->getPlaybackMode(), kPlaying);
    // The play button's toggle state follows the engine's mode.
    EXPECT_TRUE(panel->findButton("playButton")->getToggleState());
    click("playButton");
    EXPECT_EQ(engine->getPlaybackMode(), kStopped);
    EXPECT_FALSE(panel->findButton("playButton")->getToggleState());
}

TEST_F(MainPanelTest, RecordNeedsTwoTracksAndSavesTheTakeWhenPressedAgain)
{
    // Before a soundtrack song exists, the record click arms nothing and the button stays off.
    engine->appendTrack("Audio");
    click("recButton");
    EXPECT_EQ(engine->getRecordingAudioTrack(), -1);
    EXPECT_FALSE(panel->findButton("recButton")->getToggleState());

    // Marks the song unmodified, so the new song that follows asks no save question.
    engine->setSongModified(false);
    newSong(writeSoundtrack("backing.wav", 10.0));
    ASSERT_EQ(engine->getCurrentSong()->getNumTracks(), 2);
    NVFakeAudioDevice device(44100.0, 512);
    // Starts the recorder on the fake device, so it has a rate and block size before recording is
    // armed.
    engine->getAudioRecorder().audioDeviceAboutToStart(&device);
    click("recButton");
    // Track 1, the voice track, is armed.
    EXPECT_EQ(engine->getRecordingAudioTrack(), 1);
    EXPECT_TRUE(panel->findButton("recButton")->getToggleState());

    // The song plays for a second with the device's input recorded, as the
    // device manager calls the recorder and the engine.
    click("playButton");
    juce::AudioBuffer<float> input(2, 512), output(2, 512);
    // 90 blocks of 512 frames is 46080 frames, about 1.04 seconds at 44100 Hz.
    for (int block = 0; block < 90; ++block)
    {
        for (int i = 0; i < 512; ++i)
            for (int c = 0; c < 2; ++c)
                input.setSample(c, i, tone(c, block * 512 + i));
        // The recorder gets the input first, as the device calls it.
        engine->getAudioRecorder().audioDeviceIOCallbackWithContext(input.getArrayOfReadPointers(), 2,
                                                                    output.getArrayOfWritePointers(), 2, 512, {});
        // The engine writes into the block it is given, so it gets a copy of the input and not the
        // recorder's buffer.
        juce::AudioBuffer<float> engineBlock(input);
        engine->getNextAudioBlock(juce::AudioSourceChannelInfo(&engineBlock, 0, 512));
        juce::Thread::sleep(1);
    }
    // A second press stops recording and playback, saves the take as a loop on the voice track and
    // returns the cursor to 0.
    click("recButton");
    EXPECT_EQ(engine->getRecordingAudioTrack(), -1);
    EXPECT_EQ(engine->getPlaybackMode(), kStopped);
    EXPECT_FALSE(panel->findButton("recButton")->getToggleState());
    EXPECT_EQ(engine->getCurrentSong()->getTrack(1)->getNumLoops(), 1);
    EXPECT_EQ(engine->getPlayCursorX(), 0);
}

TEST_F(MainPanelTest, PlaybackStopsPastTheEndUnlessATrackIsArmed)
{
    newSong(writeSoundtrack("short.wav", 3.0));
    auto& controls = panel->getGlobalControls();
    // The same overrun is tried without and then with an armed track.
    for (const bool armed : { false, true })
    {
        engine->setRecordingAudioTrack(armed ? 1 : -1);
        engine->setPlaybackMode(kStopped);
        // 30 past the end, set while stopped.
        engine->setPlayCursorX(engine->getPlayCursorMax() + 30);
        engine->setPlaybackMode(kPlaying);
        // Starting playback must not pull the cursor back into range, or the check below would
        // test nothing.
        ASSERT_GT(engine->getPlayCursorX(), engine->getPlayCursorMax());
        // The panel's timer is what stops playback past the end.
        controls.timerCallback();
        EXPECT_EQ(engine->getPlaybackMode(), armed ? kPlaying : kStopped) << "armed " << armed;
    }
    // Disarms and stops, so TearDown finds an idle engine.
    engine->setRecordingAudioTrack(-1);
    engine->setPlaybackMode(kStopped);
}

TEST_F(MainPanelTest, PositionText)
{
    const struct
    {
        juce::uint64 samples;
        double rate;
        const char* text;
    } cases[] = {
        { 0, 44100.0, "0 00 000" },
        { 60 * 44100, 44100.0, "1 00 000" },
        { 60 * 48000, 48000.0, "1 00 000" },
        { 83 * 44100 + 22050, 44100.0, "1 23 500" },
        { 60 * 44100, 0.0, "1 00 000" },
        { 3723 * 44100 + 441, 44100.0, "62 03 010" },
        { 59 * 44100 + 44099, 44100.0, "0 59 999" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NVGlobalControls::positionText(c.samples, c.rate), c.text) << c.samples << " at " << c.rate;

    // The display itself follows the engine's position at the device's rate.
    EXPECT_EQ(panel->getGlobalControls().getPositionText(), "0 00 000");
    // The rate changes to 48000, so the display must use the device's rate and not the file's.
    engine->prepareToPlay(512, 48000.0);
    engine->setCurrentPos(120.0); // 120 beats at 120 bpm: one minute
    // One minute at 48000 Hz is 2880000 samples.
    ASSERT_EQ(engine->getPlayPositionSamples(), 60u * 48000u);
    // The display only refreshes on the timer.
    panel->getGlobalControls().timerCallback();
    EXPECT_EQ(panel->getGlobalControls().getPositionText(), "1 00 000");
}

TEST_F(MainPanelTest, AudioExportNames)
{
    newSong(writeSoundtrack("short.wav", 1.0));
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = { { "song.AIFF", "song.AIFF" },
                  { "song", "song.aif" },
                  { "song.wav", "song.wav.aif" },
                  { "other.aif", "other.aif" } };
    const auto out = home.getChildFile("exports");
    out.createDirectory();
    for (const auto& c : cases)
    {
        // The name rule is checked directly, then through the real command with the chosen name.
        EXPECT_EQ(NVMainPanel::audioExportFile(out.getChildFile(c.chosen)), out.getChildFile(c.written));
        dialogs.chooseNext(out.getChildFile(c.chosen));
        panel->menuItemSelected(NVMainPanel::cmdExportAudio, 0);
        EXPECT_TRUE(out.getChildFile(c.written).existsAsFile()) << c.chosen;
        // A one-second song must give more than half a second of written audio.
        EXPECT_GT(NVTest::readAudioFile(out.getChildFile(c.written)).samples.getNumSamples(), 44100 / 2) << c.chosen;
    }
    EXPECT_EQ(dialogs.getFileRequests().back().title, "Choose the name of the audio file...");
    // The export released the engine's lock.
    EXPECT_FALSE(engine->isProcessLocked());
}

TEST_F(MainPanelTest, Mp3ExportWithoutTheEncoderSaysLameNotFound)
{
    newSong(writeSoundtrack("short.wav", 1.0));
    // Points the encoder path at a file that does not exist.
    engine->getSettings().lamePath = home.getChildFile("no-such-lame").getFullPathName();
    dialogs.clearRecord();
    panel->menuItemSelected(NVMainPanel::cmdExportMP3, 0);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "LAME not found");
    EXPECT_EQ(dialogs.getQuestions()[0].text, "You need the LAME component for exporting to MP3. Please download "
                                              "it and select it in Tools | Options, then try again.");
    // The missing encoder is reported before any file chooser opens.
    EXPECT_TRUE(dialogs.getFileRequests().empty());
}

TEST_F(MainPanelTest, SaveAsThenOpenShowsTheSongsName)
{
    newSong(writeSoundtrack("short.wav", 1.0));
    const auto archive = home.getChildFile("My Song.nvz");
    dialogs.chooseNext(archive);
    // Save As writes the archive, and the title takes the archive's name.
    click("fileSaveAsButton");
    ASSERT_TRUE(archive.existsAsFile());
    EXPECT_EQ(window->getName(), "Nadavo Recorder - My Song");

    newSong(writeSoundtrack("other.wav", 1.0));
    dialogs.answerNext("No"); // do not save "other"
    // Queued in the order of asking: first the save question, then the chooser.
    dialogs.chooseNext(archive);
    click("fileOpenButton");
    // The opened archive restores the name, both tracks and the soundtrack loop.
    EXPECT_EQ(window->getName(), "Nadavo Recorder - My Song");
    ASSERT_EQ(engine->getCurrentSong()->getNumTracks(), 2);
    EXPECT_EQ(engine->getCurrentSong()->getTrack(0)->getNumLoops(), 1);
    EXPECT_FALSE(engine->isProcessLocked());
}

TEST_F(MainPanelTest, AnUpperCaseMp3SoundtrackIsDecodedAndNamesTheSong)
{
    const auto lame = juce::File("/usr/bin/lame");
    // An MP3 can only be made when the encoder exists at this path.
    if (!lame.existsAsFile())
        GTEST_SKIP() << "no LAME to make an MP3 with";
    const auto wav = writeSoundtrack("source.wav", 2.0);
    // The upper-case extension checks that the extension is matched without regard to case.
    const auto mp3 = home.getChildFile("Evening Song.MP3");
    juce::ChildProcess encoder;
    ASSERT_TRUE(encoder.start(
        juce::StringArray { lame.getFullPathName(), "--quiet", wav.getFullPathName(), mp3.getFullPathName() }));
    // Waits up to 30 seconds for the encoder.
    encoder.waitForProcessToFinish(30000);
    ASSERT_TRUE(mp3.existsAsFile());

    newSong(mp3);
    // Decoding succeeded without a question.
    EXPECT_TRUE(dialogs.getQuestions().empty());
    EXPECT_EQ(window->getName(), "Nadavo Recorder - Evening Song");
    auto* soundtrack = engine->getCurrentSong()->getTrack(0);
    ASSERT_EQ(soundtrack->getNumLoops(), 1);
    // The loop is named after the file without its extension.
    EXPECT_EQ(soundtrack->getLoop(0)->name, "Evening Song");
}

TEST_F(MainPanelTest, ShiftArrowsZoomWithinTheirLimitsAndReturnTheCursor)
{
    const juce::KeyPress in(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress out(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0);
    // Shift+Right widens each beat by 10 and moves the cursor back to 0, and Shift+Left narrows it
    // again; neither key is consumed. Thirty steps in stop at 200, and thirty steps out stop at
    // 10.
    const int start = engine->getBeatWidth();
    engine->setPlayCursorX(40);
    EXPECT_FALSE(panel->keyPressed(in));
    EXPECT_EQ(engine->getBeatWidth(), start + 10);
    EXPECT_EQ(engine->getPlayCursorX(), 0);
    panel->keyPressed(out);
    EXPECT_EQ(engine->getBeatWidth(), start);
    for (int i = 0; i < 30; ++i)
        panel->keyPressed(in);
    EXPECT_EQ(engine->getBeatWidth(), 200);
    for (int i = 0; i < 30; ++i)
        panel->menuItemSelected(NVMainPanel::cmdZoomOut, 0);
    EXPECT_EQ(engine->getBeatWidth(), 10);
    // Without Shift, the arrow leaves the zoom alone.
    panel->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)); // no Shift: nothing
    EXPECT_EQ(engine->getBeatWidth(), 10);
}

TEST_F(MainPanelTest, UndoAndRedoButtonsReplayTheLastEdit)
{
    newSong(writeSoundtrack("short.wav", 1.0));
    // The first undo removes the soundtrack's placement made by the new song.
    click("undoButton"); // the soundtrack's placement
    EXPECT_EQ(engine->getCurrentSong()->getTrack(0)->getNumLoops(), 0);
    click("redoButton");
    EXPECT_EQ(engine->getCurrentSong()->getTrack(0)->getNumLoops(), 1);
    click("redoButton"); // nothing to redo: nothing happens
    EXPECT_EQ(engine->getCurrentSong()->getTrack(0)->getNumLoops(), 1);

    // With an empty history, undo must not even move the cursor.
    engine->getUndoManager().clearUndoHistory();
    engine->setPlayCursorX(50);
    click("undoButton"); // nothing to undo: not even the cursor moves
    EXPECT_EQ(engine->getPlayCursorX(), 50);
}

TEST_F(MainPanelTest, Mp3ExportNamesAndTheEncoderRun)
{
    const auto lame = juce::File("/usr/bin/lame");
    if (!lame.existsAsFile())
        GTEST_SKIP() << "no LAME";
    newSong(writeSoundtrack("short.wav", 1.0));
    engine->getSettings().lamePath = lame.getFullPathName();
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = { { "take", "take.mp3" }, { "loud.MP3", "loud.MP3" }, { "mix.aif", "mix.aif.mp3" } };
    for (const auto& c : cases)
    {
        const auto written = home.getChildFile(c.written);
        EXPECT_EQ(NVMainPanel::mp3ExportFile(home.getChildFile(c.chosen)), written);
        dialogs.chooseNext(home.getChildFile(c.chosen));
        panel->menuItemSelected(NVMainPanel::cmdExportMP3, 0);
        EXPECT_EQ(dialogs.getFileRequests().back().title, "Choose the name of the MP3 file...");
        // The encoder runs on after the command returns.
        for (int i = 0; i < 200 && written.getSize() == 0; ++i)
            juce::Thread::sleep(50);
        EXPECT_GT(written.getSize(), 0) << c.chosen;
    }
}

TEST_F(MainPanelTest, AnArchiveThatCannotBeOpenedLeavesAnUntitledEmptySong)
{
    newSong(writeSoundtrack("short.wav", 1.0));
    // No save question is asked before the open.
    engine->setSongModified(false);
    const auto broken = home.getChildFile("broken.nvz");
    broken.replaceWithText("this is not a zip");
    dialogs.chooseNext(broken);
    click("fileOpenButton");
    // A failed open leaves the bare window title, and the song is either gone or has no tracks.
    EXPECT_EQ(window->getName(), "Nadavo Recorder");
    EXPECT_FALSE(engine->isProcessLocked());
    auto* song = engine->getCurrentSong();
    EXPECT_TRUE(song == nullptr || song->getNumTracks() == 0);
}

TEST(NVGlobalMeter, UnlitRowsCoverTheLitImageAboveTheAmplitude)
{
    const auto lit = NVImages::get("vuStereofullMeterBig");
    const auto unlit = NVImages::get("vuStereonoMeterBig");
    // The check only makes sense for 11 x 70 images of the same size.
    if (lit.getBounds() != juce::Rectangle<int>(11, 70) || unlit.getBounds() != lit.getBounds())
        GTEST_SKIP() << "the meter images are not 11 x 70";
    // Rows where column 3 differs between the two images. Too few of them would let a wrong
    // painting pass.
    int differingRows = 0;
    for (int y = 0; y < 70; ++y)
        differingRows += lit.getPixelAt(3, y) != unlit.getPixelAt(3, y) ? 1 : 0;
    ASSERT_GT(differingRows, 10); // otherwise the check below shows nothing
    NVGlobalMeter meter;
    // The amplitude is clamped to 0..70: -3 shows nothing lit, and 500 shows all 70 rows lit.
    for (const int amplitude : { 0, 1, 35, 69, 70, 500, -3 })
    {
        meter.setAmplitude(amplitude);
        const int shown = juce::jlimit(0, 70, amplitude);
        EXPECT_EQ(meter.getAmplitude(), shown);
        juce::Image out(juce::Image::ARGB, 11, 70, true);
        {
            juce::Graphics g(out);
            meter.paintEntireComponent(g, true);
        }
        for (int y = 0; y < 70; ++y)
        {
            // The top 70 - shown rows come from the unlit image and the rest from the lit one. At
            // 35, rows 0 to 34 are unlit and rows 35 to 69 are lit.
            const auto& source = y < 70 - shown ? unlit : lit;
            ASSERT_EQ(out.getPixelAt(3, y), source.getPixelAt(3, y)) << "amplitude " << amplitude << " row " << y;
        }
    }
}

TEST(NVImageSlider, TheThumbTravelsWithTheValue)
{
    NVImageSlider slider("mainGain");
    slider.setRange(0.0, 1.0, 0.01);
    const struct
    {
        bool horizontal;
        double value;
        juce::Point<int> thumb;
    } cases[] = { { false, 0.0, { 0, 52 } }, { false, 1.0, { 0, 0 } },  { false, 0.5, { 0, 26 } },
                  { true, 0.0, { 0, 12 } },  { true, 1.0, { 52, 12 } }, { true, 0.25, { 13, 12 } } };
    for (const auto& c : cases)
    {
        // Re-initialised per case, so the orientation can change between cases.
        slider.InitializeSlider(NVImages::get("sliderVertical"), 52, c.horizontal);
        slider.setValue(c.value, juce::dontSendNotification);
        EXPECT_EQ(slider.getThumbPosition(), c.thumb) << c.horizontal << " " << c.value;
    }
}

TEST_F(MainPanelTest, TheLyricsItemImportsTheChosenFileAsTheShownSet)
{
    newSong(writeSoundtrack("short.wav", 1.0));
    EXPECT_TRUE(menuItemEnabled(0, NVMainPanel::cmdImportLyrics));
    auto& playText = panel->getSplitPanel().getKaraokePanel().getPlayText();

    const struct
    {
        const char* name;
        const char* text;
        bool imported;
    } cases[] = { { "Evening Song.lrc", "[00:01.00]first line\n[00:02.50]second\n", true },
                  { "nothing.lrc", "no times at all\n", false } };
    for (const auto& c : cases)
    {
        const auto file = home.getChildFile(c.name);
        ASSERT_TRUE(file.replaceWithText(c.text));
        dialogs.clearRecord();
        dialogs.chooseNext(file);
        panel->menuItemSelected(NVMainPanel::cmdImportLyrics, 0);
        ASSERT_EQ(dialogs.getFileRequests().size(), 1u) << c.name;
        EXPECT_EQ(dialogs.getFileRequests()[0].title, "Choose the lyrics file...");
        if (c.imported)
        {
            ASSERT_NE(playText.getSelectedLyrics(), nullptr) << c.name;
            EXPECT_EQ(playText.getSelectedLyrics()->name, file.getFileNameWithoutExtension());
            EXPECT_TRUE(dialogs.getQuestions().empty()) << c.name;
        }
        else
        {
            ASSERT_EQ(dialogs.getQuestions().size(), 1u) << c.name;
            EXPECT_EQ(dialogs.getQuestions()[0].title, "Lyrics not imported");
        }
    }
    // A cancelled chooser imports nothing and asks nothing.
    dialogs.clearRecord();
    // No file was queued, so the chooser comes back empty.
    panel->menuItemSelected(NVMainPanel::cmdImportLyrics, 0);
    EXPECT_TRUE(dialogs.getQuestions().empty());
    // The set from the first case is still shown, so neither the failed import nor the cancelled
    // one replaced it.
    EXPECT_EQ(playText.getSelectedLyrics()->name, "Evening Song");
}
