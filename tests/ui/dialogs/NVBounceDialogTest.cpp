/*
 * Tests the bounce dialog that exports a song to a file: plain audio targets, MP3 through an
 * external encoder, replacement of an older file, three ways of cancelling, and reports for
 * encoder errors and for missing, read-only and full folders. SetUp builds a song through the main
 * panel's New and Save As commands using scripted file choices, then clears the dialog record. The
 * encoder helper writes a shell script that logs its arguments, runs a chosen body, and becomes
 * the settings' encoder path. The bounce helper runs the dialog and, through a timer, lets a test
 * act while its window is modal. Leftovers lists any extra files in the export folder.
 */
#include "ui/dialogs/NVBounceDialog.h"
#include "tests/support/NVScratchDisk.h"
#include "tests/ui/dialogs/NVDialogFixture.h"
#include "ui/main/NVMainPanel.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    // Ignores the channel. A sine of amplitude 0.25 stepping 0.05 rad per sample repeats every 2π
    // / 0.05 ≈ 125.7 samples, about 351 Hz at 44100 Hz.
    float tone(int, int i)
    {
        return 0.25f * std::sin((float) i * 0.05f);
    }

    struct BounceDialog : NVDialogFixture
    {
        void SetUp() override
        {
            NVDialogFixture::SetUp();
            // The engine is prepared for 512-sample blocks at 44100 Hz before the song is made.
            engine->prepareToPlay(512, 44100.0);
            // A song with a two-second soundtrack, made as New makes it.
            const auto soundtrack = home.getChildFile("backing.wav");
            // Writes 2 channels of 88200 samples at 44100 Hz, which is 2 s of sound.
            ASSERT_TRUE(NVTest::writeAudioFile(soundtrack, 2, 88200, 44100.0, tone));
            window = std::make_unique<juce::Component>("Nadavo Recorder");
            panel = new NVMainPanel();
            window->addAndMakeVisible(panel);
            // The queued file answers New's question for a soundtrack, which becomes the single
            // loop on track 0.
            dialogs.chooseNext(soundtrack);
            panel->menuItemSelected(NVMainPanel::cmdNew, 0);
            ASSERT_EQ(engine->getCurrentSong()->getTrack(0)->getNumLoops(), 1);
            // Save As takes the song's name from the file name without its extension.
            dialogs.chooseNext(home.getChildFile("Evening Raga.nvz"));
            panel->menuItemSelected(NVMainPanel::cmdSaveAs, 0);
            ASSERT_EQ(engine->getCurrentSongName(), "Evening Raga");
            out = home.getChildFile("exports");
            out.createDirectory();
            // Clears what SetUp recorded, so each test counts only its own questions and file
            // requests.
            dialogs.clearRecord();
        }

        void TearDown() override
        {
            // The panel was created with new and is deleted before its parent component goes away.
            delete panel;
            window.reset();
            NVDialogFixture::TearDown();
        }

        // An encoder script: `body` runs with the arguments; it may write its last one.
        juce::File encoder(const juce::String& body)
        {
            // Each call writes a new numbered script, encoder-1, encoder-2 and so on.
            const auto script = home.getChildFile("encoder-" + juce::String(++encoders));
            // The loop leaves the last argument in $last. printf '%s\n' logs each argument on its
            // own line, so "-b 320 in out" gives four lines. The body runs after that.
            script.replaceWithText("#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\n"
                                       + juce::String("printf '%s\\n' \"$@\" > \"")
                                       + home.getChildFile("arguments.txt").getFullPathName() + "\"\n" + body + "\n",
                                   false, false, "\n");
            script.setExecutePermission(true);
            // The dialog finds the encoder through the settings, so every later MP3 bounce uses
            // this script.
            engine->getSettings().lamePath = script.getFullPathName();
            return script;
        }

        // Runs the dialog on `target`. While its window is up, `whileRunning`
        // is called every 10 ms until it answers true (it has done its part).
        NVBounceDialog::Outcome bounce(const juce::File& target,
                                       const std::function<bool(NVBounceDialog&)>& whileRunning = {})
        {
            NVBounceDialog dialog(target);
            struct Watcher : juce::Timer
            {
                NVBounceDialog* d = nullptr;
                std::function<bool(NVBounceDialog&)> act;
                void timerCallback() override
                {
                    // Acts only while the dialog's window exists and is modal. A false answer
                    // means the next tick tries again.
                    if (d->getWindow() != nullptr && d->getWindow()->isCurrentlyModal() && act(*d))
                        stopTimer();
                }
            } watcher;
            watcher.d = &dialog;
            watcher.act = whileRunning;
            // Without a callback, no timer runs.
            if (whileRunning)
                watcher.startTimer(10);
            // runThread blocks until the dialog ends and returns how it ended.
            const auto outcome = dialog.runThread(5);
            // The timer is stopped once the dialog has ended, so no later tick reaches it.
            watcher.stopTimer();
            // The title is kept for tests that check it after the dialog is gone.
            lastTitle = dialog.getTitle();
            return outcome;
        }

        // Files of the folder other than the ones named: temporary leftovers.
        juce::StringArray leftovers(const juce::StringArray& expected = {})
        {
            juce::StringArray names;
            // Lists only the folder's direct children, both files and directories.
            for (const auto& f : out.findChildFiles(juce::File::findFilesAndDirectories, false))
                if (!expected.contains(f.getFileName()))
                    names.add(f.getFileName());
            return names;
        }

        std::unique_ptr<juce::Component> window;
        NVMainPanel* panel = nullptr;
        juce::File out;
        juce::String lastTitle;
        int encoders = 0;
    };
}

TEST_F(BounceDialog, AnMp3NameGoesThroughTheEncoderAndOtherNamesDoNot)
{
    const struct
    {
        const char* name;
        bool encoded;
    } cases[] = { { "song.MP3", true }, { "song.mp3", true }, { "song.mp3.aif", false }, { "song.aiff", false } };
    for (const auto& c : cases)
    {
        // Each case gets a new encoder that writes "encoded" into its last argument.
        encoder("printf 'encoded' > \"$last\"");
        const auto arguments = home.getChildFile("arguments.txt");
        // The log is removed first, so its presence shows whether the encoder ran.
        arguments.deleteFile();
        const auto target = out.getChildFile(c.name);
        EXPECT_EQ(bounce(target), NVBounceDialog::Outcome::written) << c.name;
        EXPECT_EQ(lastTitle, juce::String("Bouncing Evening Raga into file ") + c.name + "...");
        EXPECT_EQ(arguments.exists(), c.encoded) << c.name;
        if (c.encoded)
        {
            EXPECT_EQ(target.loadFileAsString(), "encoded") << c.name;
            juce::StringArray args;
            // Splits the log into lines and drops blank ones, leaving one entry per argument.
            args.addLines(arguments.loadFileAsString());
            args.removeEmptyStrings();
            ASSERT_EQ(args.size(), 4) << c.name;
            // The first two arguments are joined for the check, "-b" and "320".
            EXPECT_EQ(args[0] + args[1], "-b320");
            EXPECT_EQ(args[2], engine->getMP3ScratchFile().getFullPathName());
            // The encoder writes beside the target, under another name.
            EXPECT_EQ(juce::File(args[3]).getParentDirectory(), out);
            // The target holds "encoded" and no other file remains, so the encoder's output is
            // moved onto the target.
            EXPECT_NE(args[3], target.getFullPathName());
            EXPECT_TRUE(args[3].endsWithIgnoreCase(".mp3"));
        }
        else
        {
            // Non-MP3 names are written straight out as stereo audio that can be read back.
            EXPECT_EQ(NVTest::readAudioFile(target).channels, 2) << c.name;
        }
        // Only the target remains in the export folder after each case.
        EXPECT_EQ(leftovers({ c.name }), juce::StringArray()) << c.name;
        target.deleteFile();
    }
    EXPECT_TRUE(dialogs.getQuestions().empty());
    // A finished bounce leaves the engine's processing unlocked.
    EXPECT_FALSE(engine->isProcessLocked());
}

TEST_F(BounceDialog, ANewFileReplacesAnOlderOneOnlyWhenComplete)
{
    const auto target = out.getChildFile("mix.aif");
    // The older content must be replaced only by a complete new file.
    target.replaceWithText("an older mix");
    EXPECT_EQ(bounce(target), NVBounceDialog::Outcome::written);
    const auto sound = NVTest::readAudioFile(target);
    EXPECT_EQ(sound.channels, 2);
    // At least the 88200 samples of the two-second soundtrack are written.
    EXPECT_GE(sound.samples.getNumSamples(), 88200);
    EXPECT_EQ(leftovers({ "mix.aif" }), juce::StringArray());
}

TEST_F(BounceDialog, CancelEndsTheEncoderAndLeavesTheOlderFile)
{
    // exec replaces the shell with a 60 s sleep after the partial write, so the encoder keeps
    // running until it is ended.
    encoder("printf 'partial' > \"$last\"\nexec sleep 60");
    const struct
    {
        const char* how;
        std::function<void(NVBounceDialog&)> press;
    } cases[] = {
        { "Cancel", [](NVBounceDialog& d) { d.getCancelButton()->triggerClick(); } },
        { "Escape", [](NVBounceDialog& d)
          { static_cast<juce::Component*>(d.getWindow())->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); } },
        { "the close button", [](NVBounceDialog& d) { clickCloseButton(*d.getWindow()); } },
    };
    for (const auto& c : cases)
    {
        const auto target = out.getChildFile("song.mp3");
        // Each case starts again with the older content in place.
        target.replaceWithText("an older export");
        juce::String status;
        double progress = 0.0;
        const auto started = juce::Time::getMillisecondCounter();
        const auto outcome = bounce(target,
                                    [&](NVBounceDialog& d)
                                    {
                                        // Once the encoder runs, cancel.
                                        if (d.getStatusText() != "Encoding the MP3 file...")
                                            return false;
                                        status = d.getStatusText();
                                        progress = d.getProgress();
                                        c.press(d);
                                        return true;
                                    });
        const auto took = juce::Time::getMillisecondCounter() - started;
        EXPECT_EQ(outcome, NVBounceDialog::Outcome::cancelled) << c.how;
        EXPECT_EQ(status, "Encoding the MP3 file...") << c.how;
        // Encoding is reached with the progress at 0.5 or more.
        EXPECT_GE(progress, 0.5) << c.how;
        // Under 10 s, far below the script's 60 s sleep, so cancelling must end the encoder rather
        // than wait for it.
        EXPECT_LT(took, 10000u) << c.how;
        EXPECT_EQ(target.loadFileAsString(), "an older export") << c.how;
        // The encoder's partial file beside the target is removed as well.
        EXPECT_EQ(leftovers({ "song.mp3" }), juce::StringArray()) << c.how;
    }
    EXPECT_TRUE(dialogs.getQuestions().empty()); // a cancel is no failure
    EXPECT_FALSE(engine->isProcessLocked());
}

TEST_F(BounceDialog, FailuresAreReportedWithTheirReasonAndLeaveNoFile)
{
    const auto target = out.getChildFile("song.mp3");
    // The script names its real output path on stderr, writes part of a file and exits 1.
    encoder("echo 'lame: Error writing \"'$last'\": broken pipe' >&2\nprintf 'half' > \"$last\"\nexit 1");
    target.replaceWithText("an older export");
    EXPECT_EQ(bounce(target), NVBounceDialog::Outcome::failed);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    const auto& report = dialogs.getQuestions()[0];
    EXPECT_EQ(report.title, "Export failed");
    EXPECT_TRUE(report.text.startsWith("The song could not be exported to " + target.getFullPathName()));
    EXPECT_TRUE(report.text.contains("The MP3 encoder failed (exit code 1)")) << report.text;
    // The encoder's own words name the target, not the file it really wrote.
    EXPECT_TRUE(report.text.contains("lame: Error writing \"" + target.getFullPathName())) << report.text;
    // A failed bounce keeps the older file and removes the half-written one.
    EXPECT_EQ(target.loadFileAsString(), "an older export");
    EXPECT_EQ(leftovers({ "song.mp3" }), juce::StringArray());

    // A folder that does not exist.
    dialogs.clearRecord();
    // The missing "gone" folder fails before any file is made.
    EXPECT_EQ(bounce(home.getChildFile("gone/song.aif")), NVBounceDialog::Outcome::failed);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_TRUE(dialogs.getQuestions()[0].text.contains("does not exist"));
}

TEST_F(BounceDialog, AReadOnlyFolderIsReportedAndGetsNoFile)
{
    // Tries to mount a 64 KB read-only disk on the folder.
    NVScratchDisk disk(out.getChildFile("read-only"), "ro,size=64k");
    juce::File folder = disk.getFolder();
    if (!disk.isMounted())
    {
        // Without the right to mount, a folder without write permission does (for anyone but root).
        folder.setReadOnly(true);
        // Root can still write despite the permission, and then no read-only case is possible.
        if (folder.hasWriteAccess())
            GTEST_SKIP() << "no read-only folder can be made here";
    }
    const auto target = folder.getChildFile("song.aif");
    EXPECT_EQ(bounce(target), NVBounceDialog::Outcome::failed);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_TRUE(dialogs.getQuestions()[0].text.contains("can't be written to")) << dialogs.getQuestions()[0].text;
    // Nothing, not even an empty target, is left in the folder.
    EXPECT_FALSE(target.exists());
    folder.setReadOnly(false);
}

TEST_F(BounceDialog, AFullDiskIsReportedAndGetsNoFile)
{
    // 128 KB is well below the mix's size, so writing must stop partway.
    NVScratchDisk disk(out.getChildFile("small"), "size=128k"); // the mix needs some 350 KB
    if (!disk.isMounted())
        GTEST_SKIP() << "no right to mount a small disk";
    const auto target = disk.getFolder().getChildFile("song.aif");
    EXPECT_EQ(bounce(target), NVBounceDialog::Outcome::failed);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    const auto& text = dialogs.getQuestions()[0].text;
    // The report names the target and the system's reason.
    EXPECT_TRUE(
        text.contains("Couldn't write all of the file " + target.getFullPathName() + ": No space left on device"))
        << text;
    // The partial file is removed, leaving the small disk empty.
    EXPECT_EQ(disk.getFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

TEST_F(BounceDialog, TheExportCommandsRunTheDialog)
{
    // Export > Audio with a name without extension: ".aif" is added; the
    // older file of that name stays until the new one is complete.
    const auto target = out.getChildFile("take.aif");
    target.replaceWithText("older");
    // The chosen name has no extension.
    dialogs.chooseNext(out.getChildFile("take"));
    panel->menuItemSelected(NVMainPanel::cmdExportAudio, 0);
    // At least 88200 samples show that the older text file was replaced by the new mix.
    EXPECT_GE(NVTest::readAudioFile(target).samples.getNumSamples(), 88200);

    // Export > MP3 through the encoder; its failure is reported.
    encoder("exit 2");
    dialogs.chooseNext(out.getChildFile("take.mp3"));
    panel->menuItemSelected(NVMainPanel::cmdExportMP3, 0);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Export failed");
    // The failed MP3 export leaves no file under the target name.
    EXPECT_FALSE(out.getChildFile("take.mp3").exists());
    EXPECT_FALSE(engine->isProcessLocked());
}
