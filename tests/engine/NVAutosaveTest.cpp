/*
 * Checks the pieces behind crash recovery: NVSessionLock, which claims a temp folder by an flock
 * on a file holding the process id; NVAtomicFile, which writes through a side file so a target is
 * either old or new; and NVAutosave as driven by NVManager. LiveHolder forks a child that keeps
 * the lock as a running program would, and leaveLockFile leaves an unlocked id as an unclean end
 * does. The Sessions fixture restarts the engine singleton in one home folder with scripted dialog
 * answers. It checks what reaches the temp folder, when recovery is offered, and what Yes, No and
 * a busy folder lead to.
 */
#include "engine/NVAutosave.h"
#include "engine/NVAtomicFile.h"
#include "engine/NVManager.h"
#include "engine/NVSessionLock.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // A 0.3 sine, so written takes hold real audio.
    float tone(int, int i)
    {
        return 0.3f * std::sin(0.02f * (float) i);
    }

    // A process that holds the lock of `folder` as a running program would,
    // until it is killed.
    struct LiveHolder
    {
        // The constructor returns only once the child holds the lock and has written its id, so
        // the test's own acquire cannot win a race. Closing the parent's write end of the pipe
        // lets read return 0 instead of blocking if the child exits early. The child uses _exit so
        // it never runs on into the test binary.
        explicit LiveHolder(const juce::File& folder)
        {
            const auto path = folder.getChildFile(NVSessionLock::fileName).getFullPathName().toStdString();
            int ready[2];
            EXPECT_EQ(::pipe(ready), 0);
            pid = ::fork();
            if (pid == 0)
            {
                const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                    ::_exit(1);
                char text[32];
                const int n = std::snprintf(text, sizeof(text), "%d\n", (int) ::getpid());
                (void) !::ftruncate(fd, 0);
                (void) !::write(fd, text, (size_t) n);
                (void) !::write(ready[1], "x", 1);
                for (;;)
                    ::pause();
            }
            ::close(ready[1]);
            char byte = 0;
            EXPECT_EQ(::read(ready[0], &byte, 1), 1);
            ::close(ready[0]);
        }
        ~LiveHolder() { end(); }
        // SIGKILL lets no cleanup run, so the file keeps the child's id while its flock goes with
        // the process. waitpid reaps the child, and pid = -1 makes a second end, as from the
        // destructor, do nothing.
        void end()
        {
            if (pid <= 0)
                return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        pid_t pid = -1;
    };

    // The file of a process that ended without a clean end: its id, unlocked.
    void leaveLockFile(const juce::File& folder, int process)
    {
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(folder.getChildFile(NVSessionLock::fileName).replaceWithText(juce::String(process) + "\n"));
    }
}

TEST(SessionLock, TellsALiveHolderFromOneThatIsGone)
{
    const auto folder = NVTest::freshHome().getChildFile("temp");
    struct Case
    {
        const char* what;
        int leftBy;      // a lock file left by this process id (0: none)
        bool liveHolder; // a running process holds it
        NVSessionLock::Outcome outcome;
        bool leftOver;
    };
    const Case cases[] = {
        { "no lock file: a first start", 0, false, NVSessionLock::Outcome::acquired, false },
        { "a file nobody holds: a session that did not end cleanly", 999999, false, NVSessionLock::Outcome::acquired,
          true },
        { "held by a running process", 0, true, NVSessionLock::Outcome::held, false },
    };
    // Each case starts from a deleted folder, so no file or lock carries over from the previous
    // case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.deleteRecursively();
        if (c.leftBy != 0)
        {
            ASSERT_NO_FATAL_FAILURE(leaveLockFile(folder, c.leftBy));
        }
        std::unique_ptr<LiveHolder> holder;
        if (c.liveHolder)
        {
            ASSERT_TRUE(folder.createDirectory());
            holder = std::make_unique<LiveHolder>(folder);
        }
        NVSessionLock lock;
        EXPECT_EQ(lock.acquire(folder), c.outcome);
        EXPECT_EQ(lock.wasLeftOver(), c.leftOver);
        if (c.liveHolder)
        {
            // While another process holds the lock, acquire reports its id from the file and does
            // not take the lock.
            EXPECT_EQ(lock.holderProcess(), holder->pid);
            EXPECT_FALSE(lock.isHeld());
            // Once the holder is gone (killed), its file is a leftover and the folder ours.
            holder->end();
            EXPECT_EQ(lock.acquire(folder), NVSessionLock::Outcome::acquired);
            EXPECT_TRUE(lock.wasLeftOver());
        }
        if (c.leftBy != 0)
        {
            EXPECT_EQ(lock.holderProcess(), c.leftBy);
        }
        // Holding the lock means the file now carries this test's own process id.
        if (lock.isHeld())
        {
            EXPECT_EQ(folder.getChildFile(NVSessionLock::fileName).loadFileAsString().trim().getIntValue(),
                      (int) ::getpid());
            EXPECT_TRUE(NVSessionLock::isHeldByAnyone(folder));
        }
        // A clean end removes the file; an unclean one leaves it, unheld.
        lock.release(false);
        EXPECT_FALSE(NVSessionLock::isHeldByAnyone(folder));
        EXPECT_TRUE(folder.getChildFile(NVSessionLock::fileName).existsAsFile());
        // A file left by release(false) is taken again as a plain acquire.
        ASSERT_EQ(lock.acquire(folder), NVSessionLock::Outcome::acquired);
        lock.release(true);
        EXPECT_FALSE(folder.getChildFile(NVSessionLock::fileName).exists());
    }
}

TEST(AtomicFile, LeavesTheOldFileOrTheNewOneWhole)
{
    const auto folder = NVTest::freshHome();
    const auto target = folder.getChildFile("Main.nvc");
    ASSERT_TRUE(target.replaceWithText("old state, longer than the new one"));
    // A hidden file left by a write cut off earlier is simply replaced.
    ASSERT_TRUE(NVAtomicFile::partialFileFor(target).replaceWithText("cut off"));

    EXPECT_TRUE(NVAtomicFile::write(target, juce::String("new")));
    EXPECT_EQ(target.loadFileAsString(), "new");
    EXPECT_FALSE(NVAtomicFile::partialFileFor(target).exists());
    EXPECT_FALSE(NVAtomicFile::partialFileFor(target).getFileName().endsWithIgnoreCase(".nvc"));

    struct Case
    {
        const char* what;
        juce::File target;
    };
    const auto inFolder = folder.getChildFile("Folder");
    ASSERT_TRUE(inFolder.createDirectory());
    ASSERT_TRUE(inFolder.getChildFile("keep").replaceWithText("x"));
    // Both failures must return false and leave no side file, and the existing folder's content
    // must stay untouched.
    const Case failures[] = {
        { "the folder is missing", folder.getChildFile("missing").getChildFile("Main.nvc") },
        { "a folder stands where the file goes", inFolder },
    };
    for (const auto& c : failures)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(NVAtomicFile::write(c.target, juce::String("new")));
        EXPECT_FALSE(NVAtomicFile::partialFileFor(c.target).exists());
    }
    EXPECT_EQ(inFolder.getChildFile("keep").loadFileAsString(), "x");

    // A write cut off half way (here by a file size limit, as by a full disk)
    // leaves the old file as it was.
    const auto before = target.loadFileAsString();
    const juce::String large = juce::String::repeatedString("0123456789", 1000);
    // The limit is 4096 bytes against the 10,000 bytes of `large`. SIGXFSZ is ignored so that
    // going past the limit makes the write fail instead of ending the test process. Both are
    // restored before the results are checked.
    struct rlimit limit
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto previous = limit;
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = NVAtomicFile::write(target, large);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(target.loadFileAsString(), before);
    EXPECT_FALSE(NVAtomicFile::partialFileFor(target).exists());
}

namespace
{
    // Sessions of the program one after the other in one home folder: each
    // engine ends as the program does (a quit that did not ask keeps its work).
    struct Sessions : ::testing::Test
    {
        void SetUp() override
        {
            home = NVTest::freshHome();
            source = home.getChildFile("take.wav");
            // One second of mono audio, 44100 samples.
            ASSERT_TRUE(NVTest::writeAudioFile(source, 1, 44100, 44100.0, tone));
        }
        void TearDown() override { NVManager::kill(); }

        // Kills any engine first, so each call is a fresh start in the same home. The dialog host
        // is set before startSession because the recovery question is asked there. The short delay
        // lets the message-loop runs below see the autosave; it is set only when the engine has an
        // autosave.
        NVAutosave::Start start()
        {
            NVManager::kill();
            engine = NVManager::getInstance();
            engine->setDialogHost(&dialogs);
            temp = juce::File(engine->getCurrentGroovesTempFolder(false));
            const auto started = engine->startSession();
            if (engine->getAutosave() != nullptr)
                engine->getAutosave()->setDelay(20);
            return started;
        }

        // Two audio tracks and a take on the second: a modified song.
        void makeSong()
        {
            ASSERT_EQ(engine->appendTrack("Audio"), 0);
            ASSERT_EQ(engine->appendTrack("Audio"), 1);
            engine->setTrackCaption(1, "YOUR VOICE");
            ASSERT_TRUE(engine->dragFileToTrack(1, 60, source.getFullPathName(), "Take 1", 0, true, false));
            ASSERT_TRUE(engine->isSongModified());
        }

        // Runs the message loop for the given time, so that delayed work such as the autosave can
        // happen in it.
        static void runMessages(int milliseconds)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
        }

        // -1 tells a missing track from a track with no loops.
        int loopsOn(int track) const
        {
            auto* t = engine->getTrack(track);
            return t != nullptr ? t->getNumLoops() : -1;
        }

        juce::File home, source, temp;
        NVManager* engine = nullptr;
        NVScriptedDialogs dialogs;
    };

    juce::StringArray questionTexts(const NVScriptedDialogs& dialogs)
    {
        juce::StringArray texts;
        for (const auto& q : dialogs.getQuestions())
            texts.add(q.text);
        return texts;
    }
}

TEST_F(Sessions, EveryChangeReachesTheTempFolderWithinTheDelay)
{
    ASSERT_EQ(start(), NVAutosave::Start::newSong);
    ASSERT_NO_FATAL_FAILURE(makeSong());
    runMessages(300);
    // What another program would read: the composition written, whole, with the take.
    auto composition = [this]
    {
        // Read into a slot of its own, as a second song would be.
        auto* manager = GetCompositionsMgr();
        const auto result = manager->OpenComposition(temp.getChildFile("Main.nvc").getFullPathName().toStdString(), 1);
        auto* read = manager->GetComposition(1);
        const int items = result == TWCompositionsMgr::OpenResult::whole && read != nullptr && read->GetTrackCount() > 1
                              ? (int) read->GetItemsInTrack(1).size()
                              : -1;
        return items;
    };
    EXPECT_EQ(composition(), 1);
    EXPECT_TRUE(temp.getChildFile(NVAutosave::stateFileName).existsAsFile());

    struct Step
    {
        const char* what;
        std::function<void(NVManager&)> change;
        int loops;
    };
    // Two undos take back the move and the drop (0 loops); one redo brings the drop back (1 loop).
    const Step steps[] = {
        { "an edit", [](NVManager& e) { e.moveLoopTo(1, 0, 80); }, 1 },
        { "undo of the drop and the move",
          [](NVManager& e)
          {
              e.getUndoManager().undo();
              e.getUndoManager().undo();
          },
          0 },
        { "redo", [](NVManager& e) { e.getUndoManager().redo(); }, 1 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        s.change(*engine);
        runMessages(300);
        EXPECT_EQ(composition(), s.loops);
    }
    // Song information goes with it.
    engine->getCurrentSong()->setInfo(0, "Autosaved title");
    engine->setSongModified(true);
    runMessages(300);
    EXPECT_TRUE(temp.getChildFile("SongInfo.nvc").loadFileAsString().contains("Autosaved title"));
}

TEST_F(Sessions, AQuitAfterNoKeepsNothingAndAQuitWithoutAskingKeepsTheWork)
{
    struct Case
    {
        const char* what;
        const char* answerAtQuit; // to "Song was modified"; null: the quit did not ask
        bool offeredNextTime;
    };
    // The first case answers No and ends cleanly, so the lock and state files go. The second kills
    // the engine while the song is modified, so both stay and the next start asks.
    const Case cases[] = {
        { "the user declined to save", "No", false },
        { "the system quit the program without asking", nullptr, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        dialogs.clearRecord();
        // Any question not scripted, including the recovery question of the second start, is
        // answered No.
        dialogs.setDefaultAnswer("No");
        start();
        ASSERT_NO_FATAL_FAILURE(makeSong());
        if (c.answerAtQuit != nullptr)
        {
            dialogs.answerNext(c.answerAtQuit);
            ASSERT_TRUE(engine->optionallySaveSong());
        }
        NVManager::kill();
        EXPECT_EQ(temp.getChildFile(NVSessionLock::fileName).exists(), c.offeredNextTime);
        EXPECT_EQ(temp.getChildFile(NVAutosave::stateFileName).exists(), c.offeredNextTime);

        dialogs.clearRecord();
        const auto started = start();
        EXPECT_EQ(questionTexts(dialogs).contains("Recover the unsaved song?"), c.offeredNextTime);
        EXPECT_EQ(started, c.offeredNextTime ? NVAutosave::Start::declined : NVAutosave::Start::newSong);
        EXPECT_EQ(loopsOn(1), -1);
        NVManager::kill();
        // Removes what a declined recovery moved aside, so the next case starts without it.
        home.getChildFile("Nadavo Recorder").getChildFile("Songs").getChildFile("Recovered").deleteRecursively();
    }
}

TEST_F(Sessions, RecoveryOpensTheSongOrMovesItAside)
{
    // The song was saved once, then changed, then the program ended uncleanly.
    const auto archive = home.getChildFile("Ballad.nvz");
    // Saves to Ballad.nvz through the scripted file choice, then moves the take and changes the
    // info after the save. flush writes the autosave at once, before the engine is killed while
    // still modified.
    auto leaveSession = [&]
    {
        start();
        makeSong();
        dialogs.chooseNext(archive);
        ASSERT_TRUE(engine->saveCurrentSong(false, false));
        engine->moveLoopTo(1, 0, 120);
        engine->getCurrentSong()->setInfo(0, "After the save");
        engine->getAutosave()->flush();
        NVManager::kill(); // modified: its work stays, as after a crash
    };

    // Yes: the song as it was, under its name and file, still to be saved.
    ASSERT_NO_FATAL_FAILURE(leaveSession());
    dialogs.clearRecord();
    dialogs.answerNext("Yes");
    // Yes restores the song as it stood after the save (loop at 120, new info), still modified and
    // still tied to its archive. So the plain Save at the end asks for no file.
    EXPECT_EQ(start(), NVAutosave::Start::recovered);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].buttons, juce::StringArray({ "Yes", "No" }));
    EXPECT_TRUE(engine->isSongModified());
    EXPECT_EQ(engine->getCurrentSongName(), "Ballad");
    EXPECT_EQ(engine->getSongFilePath(), archive.getFullPathName());
    ASSERT_EQ(loopsOn(1), 1);
    EXPECT_EQ(engine->getTrack(1)->getLoop(0)->start, 120);
    EXPECT_EQ(engine->getCurrentSong()->getInfo(0), "After the save");
    // A plain Save writes it back where it came from.
    EXPECT_TRUE(engine->saveCurrentSong(false, false));
    EXPECT_TRUE(dialogs.getFileRequests().empty());
    NVManager::kill();

    // No: the folder goes under "Recovered" whole, and the new song is empty.
    ASSERT_NO_FATAL_FAILURE(leaveSession());
    // Counted before the second start, while the folder holds only the leftover session's files.
    const auto leftFiles = temp.findChildFiles(juce::File::findFiles, false).size();
    dialogs.clearRecord();
    dialogs.answerNext("No");
    EXPECT_EQ(start(), NVAutosave::Start::declined);
    const auto aside = engine->getAutosave()->getLastMovedAside();
    EXPECT_EQ(aside.getParentDirectory().getFileName(), "Recovered");
    // Recovered sits beside the temp folder, in its parent. The moved folder keeps every file but
    // the lock, and the temp folder then holds only the new session's lock.
    EXPECT_EQ(aside.getParentDirectory().getParentDirectory(), temp.getParentDirectory());
    EXPECT_TRUE(aside.getChildFile("Main.nvc").existsAsFile());
    EXPECT_EQ(aside.findChildFiles(juce::File::findFiles, false).size(), leftFiles - 1); // all but the lock
    EXPECT_EQ(engine->getCurrentSong()->getNumTracks(), 0);
    EXPECT_FALSE(engine->isSongModified());
    EXPECT_EQ(temp.findChildFiles(juce::File::findFiles, false).size(), 1); // its own lock
}

TEST_F(Sessions, AskedOnlyWhenASessionEndedUncleanlyWithUnsavedWork)
{
    struct Case
    {
        const char* what;
        bool leftOver; // an unheld lock file
        bool modified; // the recovery state says so
        int takeTrack; // a take in progress, with audio when takeFrames > 0
        int takeFrames;
        bool asked;
    };
    // Recovery is worth offering only with a leftover lock, and then only if the state says
    // modified or a take has recorded frames. Case one is modified but has no leftover, so it is
    // not asked. The last case has a take track but 0 frames, so it is not asked either.
    const Case cases[] = {
        { "a clean end, though changed files remain", false, true, -1, 0, false },
        { "an unclean end of an unchanged song", true, false, -1, 0, false },
        { "an unclean end of a changed song", true, true, -1, 0, true },
        { "an unclean end during a take with audio", true, false, 1, 22050, true },
        { "an unclean end during a take that recorded nothing", true, false, 1, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto folder = NVTest::freshHome().getChildFile("temp");
        ASSERT_TRUE(folder.createDirectory());
        if (c.leftOver)
        {
            ASSERT_NO_FATAL_FAILURE(leaveLockFile(folder, 999999));
        }
        juce::XmlElement state("Recovery");
        state.setAttribute("modified", c.modified ? 1 : 0);
        state.setAttribute("takeTrack", c.takeTrack);
        ASSERT_TRUE(state.writeTo(folder.getChildFile(NVAutosave::stateFileName)));
        if (c.takeTrack >= 0)
        {
            ASSERT_TRUE(NVTest::writeAudioFile(folder.getChildFile("audio_input.aif"), 1, c.takeFrames, 44100.0, tone));
        }
        NVSessionLock lock;
        // The acquire comes after the files are written, so wasLeftOver reflects the unlocked file
        // left by leaveLockFile.
        ASSERT_EQ(lock.acquire(folder), NVSessionLock::Outcome::acquired);
        EXPECT_EQ(NVAutosave::worthRecovering(NVAutosave::inspect(folder, lock.wasLeftOver())), c.asked);
    }
}

TEST_F(Sessions, ATakeInProgressComesBackAsALoopWhereItStarted)
{
    start();
    ASSERT_NO_FATAL_FAILURE(makeSong());
    // The armed position 480 * 8 comes back as quarter beat 32, that is 120 of these units per
    // quarter beat. The recovered take becomes a second loop after Take 1, and the recorder's file
    // leaves the temp folder.
    engine->getAutosave()->takeArmed(1, 480 * 8);
    engine->getAutosave()->flush();
    // The recorder's file as a crash leaves it: what was flushed, with its header.
    ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("audio_input.aif"), 1, 22050, 44100.0, tone));
    NVManager::kill();

    dialogs.answerNext("Yes");
    ASSERT_EQ(start(), NVAutosave::Start::recovered);
    ASSERT_EQ(loopsOn(1), 2);
    EXPECT_EQ(engine->getTrack(1)->getLoop(1)->start, 32); // quarter beats: beat 8
    EXPECT_EQ(engine->getTrack(1)->getLoop(1)->name, "New recording");
    EXPECT_FALSE(temp.getChildFile("audio_input.aif").exists());
}

TEST_F(Sessions, ASecondProgramLeavesTheFolderOfARunningOneAlone)
{
    // A throwaway engine gives the temp folder's path and is killed before the holder takes the
    // folder.
    const juce::File folder(NVManager::getInstance()->getCurrentGroovesTempFolder(false));
    NVManager::kill();
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile("Main.nvc").replaceWithText("the running program's song"));
    LiveHolder running(folder);
    // A busy start asks nothing and reports the holder's id. After the kill, the folder still has
    // the other program's song and its lock file still names that program.
    EXPECT_EQ(start(), NVAutosave::Start::busy);
    EXPECT_EQ(engine->getAutosave()->getBusyProcess(), running.pid);
    EXPECT_TRUE(dialogs.getQuestions().empty());
    NVManager::kill();
    EXPECT_EQ(folder.getChildFile("Main.nvc").loadFileAsString(), "the running program's song");
    EXPECT_EQ(folder.getChildFile(NVSessionLock::fileName).loadFileAsString().trim().getIntValue(), running.pid);
}
